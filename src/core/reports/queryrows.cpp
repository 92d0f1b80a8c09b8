/*
 * Holds a query's rows as UTF-8 cells joined by 0x1f, packed into blocks of at least 4 MiB. A
 * `Row` records a row's block, offset and length, and `value` finds a cell by walking the
 * separators. `reset` must come before `append`: it sets the columns and picks which columns are
 * summed, and both `append` forms add those cells to `sums_` as each row arrives.
 * `querystatement::run` feeds the rows of a history query into a `QueryRows` through a sink. It
 * can show the first screenful early, pause between blocks, and on a stop or a failure resets the
 * rows.
 */
#include "reports/queryrows.h"

#include "db/db.h"

#include <algorithm>
#include <cstring>

namespace {
// Any of these bytes inside a cell becomes a space, so splitting a row on them always gives back
// its own cells.
constexpr char kSeparator = '\x1f';
// A row longer than 4 MiB gets a block of exactly its own size.
constexpr qsizetype kBlockBytes = 4 << 20;
}  // namespace

void QueryRows::reset(const QStringList& columns, const QStringList& sumFields) {
    columns_ = columns;
    index_.clear();
    // Names are stored lower-case, which makes `column` case-insensitive. If two columns share a
    // name, the later index wins.
    for (int i = 0; i < columns.size(); ++i) index_.insert(columns[i].toLower(), i);
    blocks_.clear();
    rows_.clear();
    rows_.shrink_to_fit();
    sumColumns_.clear();
    sums_.clear();
    for (const QString& f : sumFields) {
        // A sum field that is not one of the columns is silently dropped, and `sum` of it is 0.
        const int c = column(f);
        if (c >= 0) {
            sumColumns_.push_back(c);
            sums_.push_back(Decimal());
        }
    }
}

void QueryRows::append(const QStringList& row) {
    QByteArray text;
    for (int i = 0; i < row.size(); ++i) {
        if (i) text += kSeparator;
        QByteArray cell = row[i].toUtf8();
        cell.replace(kSeparator, ' ');
        text += cell;
    }
    // A new block starts whenever the row would go past the current block's reserved capacity, so
    // a block never grows after its first reserve.
    if (blocks_.empty() || blocks_.back().size() + text.size() > blocks_.back().capacity()) {
        blocks_.emplace_back();
        blocks_.back().reserve(std::max(kBlockBytes, text.size()));
    }
    QByteArray& block = blocks_.back();
    rows_.push_back(Row{quint32(blocks_.size() - 1), quint32(block.size()), quint32(text.size())});
    block.append(text);
    for (size_t i = 0; i < sumColumns_.size(); ++i) sums_[i] += Decimal::fromText(row.value(sumColumns_[i]));
}

void QueryRows::append(const db::RowView& row) {
    // The length is the separators plus the cells' bytes. Cells "ab", "" and "c" give 2 + 3 = 5.
    qsizetype length = row.size() > 0 ? row.size() - 1 : 0;
    for (int i = 0; i < row.size(); ++i) length += row.cell(i).size();
    if (blocks_.empty() || blocks_.back().size() + length > blocks_.back().capacity()) {
        blocks_.emplace_back();
        blocks_.back().reserve(std::max(kBlockBytes, length));
    }
    QByteArray& block = blocks_.back();
    const qsizetype start = block.size();
    block.resize(start + length);  // within the capacity reserved: no copy
    char* out = block.data() + start;
    for (int i = 0; i < row.size(); ++i) {
        if (i) *out++ = kSeparator;
        const QByteArrayView cell = row.cell(i);
        if (cell.isEmpty()) continue;
        std::memcpy(out, cell.data(), size_t(cell.size()));
        // The copy is scanned first, so the replace pass runs only for a cell that actually holds
        // a separator.
        if (std::memchr(out, kSeparator, size_t(cell.size()))) std::replace(out, out + cell.size(), kSeparator, ' ');
        out += cell.size();
    }
    rows_.push_back(Row{quint32(blocks_.size() - 1), quint32(start), quint32(length)});
    for (size_t i = 0; i < sumColumns_.size(); ++i) {
        const int c = sumColumns_[i];
        // A row shorter than the columns adds nothing to a sum it lacks.
        if (c < row.size()) sums_[i] += Decimal::fromUtf8(row.cell(c).data(), row.cell(c).size());
    }
}

QString QueryRows::value(int row, int column) const {
    if (row < 0 || row >= size() || column < 0) return {};
    const Row& r = rows_[size_t(row)];
    const char* p = blocks_[r.block].constData() + r.offset;
    const char* end = p + r.length;
    // Skips one separator per column. For "a␟b␟c", column 2 skips two and yields "c". A column
    // past the row's cells yields empty.
    for (int c = 0; c < column; ++c) {
        while (p < end && *p != kSeparator) ++p;
        if (p == end) return {};
        ++p;
    }
    const char* stop = p;
    while (stop < end && *stop != kSeparator) ++stop;
    return QString::fromUtf8(p, stop - p);
}

Decimal QueryRows::sum(const QString& name) const {
    const int c = column(name);
    for (size_t i = 0; i < sumColumns_.size(); ++i)
        if (sumColumns_[i] == c) return sums_[i];
    return {};
}

qint64 QueryRows::bytes() const {
    // Capacity is counted, not size, because reserved block space is held even when unused.
    qint64 n = qint64(rows_.capacity() * sizeof(Row));
    for (const QByteArray& b : blocks_) n += b.capacity();
    return n;
}

namespace querytext {

QString listCode(const QString& entry) {
    const int at = int(entry.indexOf(QLatin1String("-->")));
    // For example, " 001 -->Li" gives "001".
    return at < 0 ? QString() : entry.left(at).trimmed();
}

QString likeLiteral(const QString& text) {
    QString out;
    for (const QChar c : text) {
        // For example, "5%_a\" becomes "5\%\_a\\".
        if (c == QLatin1Char('%') || c == QLatin1Char('_') || c == QLatin1Char('\\')) out += QLatin1Char('\\');
        out += c;
    }
    return out;
}

QString money(const Decimal& d) {
    const QString fixed = d.toFixed(2);
    const bool negative = fixed.startsWith(QLatin1Char('-'));
    const QString digits = negative ? fixed.mid(1) : fixed;
    const int point = int(digits.indexOf(QLatin1Char('.')));
    QString whole = digits.left(point);
    // Commas go in every three digits from the right: "1234567" becomes "1234,567" and then
    // "1,234,567". The sign is kept aside so it never counts as a digit.
    for (int i = int(whole.size()) - 3; i > 0; i -= 3) whole.insert(i, QLatin1Char(','));
    return (negative ? QStringLiteral("-") : QString()) + whole + digits.mid(point);
}

}  // namespace querytext

namespace querystatement {

QString day(const QDate& d) { return db::dateText(d); }

QString number(const Decimal& d) { return d.toString(); }

bool run(const QString& sql, const QVariantList& binds, QueryRows* rows, QString* error, const FirstRows& firstRows,
         const Between& between) {
    constexpr int kScreenful = 100;
    // The columns are copied so that a failed or stopped run can reset to them. That reset sets no
    // sum fields.
    const QStringList columns = rows->columns();
    bool stopped = false;
    const auto sink = [&](const db::RowView& row) {
        rows->append(row);
        const int n = rows->size();
        // The count only grows, so this equality holds exactly once, and never for fewer than 100
        // rows.
        if (firstRows && n == kScreenful) firstRows();
        // Runs after every 4096 rows. A false answer sets `stopped`, so the caller gets an empty
        // error rather than the database's.
        if (between && n % kBlockRows == 0 && !between()) {
            stopped = true;
            return false;
        }
        return true;
    };
    const db::Result r = db::queryHistoryEach(sql, binds, sink);
    if (!r.ok() || stopped) {
        rows->reset(columns);
        if (error) *error = stopped ? QString() : r.error();
        return false;
    }
    return true;
}

}  // namespace querystatement
