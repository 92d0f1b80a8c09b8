// Sums per key added up in the program (see groupedsums.h).
#include "reports/groupedsums.h"

#include "reports/reportcommon.h"

#include <algorithm>
#include <charconv>
#include <string>
#include <string_view>
#include <unordered_map>

namespace reports {

namespace {

// Adds b into a, column by column; false on overflow.
bool addSums(std::vector<qint64>* a, const std::vector<qint64>& b) {
    if (a->size() < b.size()) a->resize(b.size(), 0);
    for (size_t i = 0; i < b.size(); ++i)
        if (__builtin_add_overflow((*a)[i], b[i], &(*a)[i])) return false;
    return true;
}

// A table of keys looked up by the bytes of a row's cell, without making a
// text of each.
struct ViewHash {
    using is_transparent = void;
    size_t operator()(std::string_view v) const { return std::hash<std::string_view>()(v); }
};
struct ViewEqual {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const { return a == b; }
};

struct GroupedSums {
    bool ok = false;
    QString error;
    // Per key, the sums of the other columns, in the order of the keys' bytes.
    std::map<QByteArray, std::vector<qint64>> groups;
};

// Runs sql for each part's values (db::queryHistoryParts) and adds up per key
// (its first column) the whole numbers of its columns from the third on
// (exactTerm()), taking them off instead where the second column is 1. A sum
// that leaves the range of a 64-bit integer fails as SQLite's SUM does.
GroupedSums groupedSums(const QString& sql, const QList<QVariantList>& parts) {
    constexpr int first = 2;  // the first number's column
    using Table = std::unordered_map<std::string, std::vector<qint64>, ViewHash, ViewEqual>;
    // Each part adds into its own table (parts may run on threads of their own).
    struct Part {
        Table groups;
        bool overflow = false, notNumber = false;
    };
    std::vector<Part> done(size_t(parts.size()));
    std::vector<db::RowSink> sinks;
    for (Part& part : done) {
        sinks.push_back([&part](const db::RowView& row) {
            const QByteArrayView cell0 = row.cell(0);
            const std::string_view key(cell0.data(), size_t(cell0.size()));
            auto it = part.groups.find(key);
            if (it == part.groups.end())
                it = part.groups
                         .emplace(std::string(key), std::vector<qint64>(size_t(std::max(row.size() - first, 0)), 0))
                         .first;
            std::vector<qint64>& sums = it->second;
            const bool off = row.cell(1) == QByteArrayView("1");
            for (int c = first; c < row.size(); ++c) {
                const QByteArrayView cell = row.cell(c);
                qint64 v = 0;
                if (!cell.isEmpty()) {
                    const auto [end, ec] = std::from_chars(cell.data(), cell.data() + cell.size(), v);
                    if (ec != std::errc() || end != cell.data() + cell.size()) {
                        part.notNumber = true;
                        return false;
                    }
                }
                qint64& sum = sums[size_t(c - first)];
                if (off ? __builtin_sub_overflow(sum, v, &sum) : __builtin_add_overflow(sum, v, &sum)) {
                    part.overflow = true;
                    return false;
                }
            }
            return true;
        });
    }
    GroupedSums out;
    QString why;
    if (!db::queryHistoryParts(sql, parts, sinks, &why)) {
        out.error = why;
        return out;
    }
    for (Part& part : done) {
        if (part.overflow || part.notNumber) {
            out.error = part.overflow ? QStringLiteral("integer overflow") : QStringLiteral("a sum of something not a number");
            out.groups.clear();
            return out;
        }
        for (auto& [key, sums] : part.groups) {
            std::vector<qint64>& into = out.groups[QByteArray(key.data(), qsizetype(key.size()))];
            if (!addSums(&into, sums)) {
                out.error = QStringLiteral("integer overflow");
                out.groups.clear();
                return out;
            }
        }
    }
    out.ok = true;
    return out;
}

}  // namespace

KeyTotals totalsPerKey(const QString& key, const QList<Term>& terms, const QString& takeOff,
                       const QString& fromWhere, const QList<QVariantList>& parts) {
    KeyTotals out;
    QString select = QStringLiteral("select ") + key;
    const bool sqlite = db::engine() == db::Engine::SQLite;
    // SQLite: the condition once per row beside the plain terms (cheaper
    // than a signed expression per term); PostgreSQL: signed terms.
    if (sqlite) select += QStringLiteral(", CASE WHEN %1 THEN 1 ELSE 0 END").arg(takeOff);
    for (const Term& t : terms)
        select += QStringLiteral(", ") +
                  (sqlite ? exactTerm(t.expression, t.places)
                          : exactSum(QStringLiteral("CASE WHEN %1 THEN -(%2) ELSE %2 END").arg(takeOff, t.expression),
                                     t.places));
    if (sqlite) {
        const GroupedSums sums = groupedSums(select + fromWhere, parts);
        if (!sums.ok) {
            out.error = sums.error;
            return out;
        }
        for (const auto& [k, values] : sums.groups) {
            std::vector<Decimal>& d = out.groups[k];
            for (int i = 0; i < terms.size(); ++i)
                d.push_back(i < int(values.size()) ? sumValue(QString::number(values[size_t(i)]), terms[i].places) : Decimal());
        }
    } else {
        // The server reads a part with its own workers: the parts one by one.
        for (const QVariantList& binds : parts) {
            const db::Result r = db::queryHistory(select + fromWhere + QStringLiteral(" group by ") + key, binds);
            if (!r.ok()) {
                out.error = r.error();
                out.groups.clear();
                return out;
            }
            for (int row = 0; row < r.size(); ++row) {
                std::vector<Decimal>& d = out.groups[r.value(row, 0).toUtf8()];
                d.resize(size_t(terms.size()));
                for (int i = 0; i < terms.size(); ++i) d[size_t(i)] += sumValue(r.value(row, i + 1), terms[i].places);
            }
        }
    }
    out.ok = true;
    return out;
}

}  // namespace reports
