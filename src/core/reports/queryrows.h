#pragma once
// The rows of a back-office query held compactly (a year of sale lines is
// close to a million rows): each row's cells as one UTF-8 text in large
// blocks, read back as QString only for the cells on screen. Chosen columns
// are summed exactly as the rows arrive, once per query. Also the few rules
// the query windows share: filter-list entries "code-->name", LIKE patterns
// taken literally and the footer's money format.
#include "common/decimal.h"
#include "db/db.h"

#include <QByteArray>
#include <QDate>
#include <QVariantList>
#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class QueryRows {
public:
    // Empties the rows and sets the columns; sums are kept for sumFields.
    void reset(const QStringList& columns, const QStringList& sumFields = {});
    void append(const QStringList& row);
    void append(const db::RowView& row);

    int size() const { return int(rows_.size()); }
    const QStringList& columns() const { return columns_; }
    int column(const QString& name) const { return index_.value(name.toLower(), -1); }
    QString value(int row, int column) const;
    QString value(int row, const QString& column) const { return value(row, this->column(column)); }
    // The exact total of a summed column (0 for any other).
    Decimal sum(const QString& column) const;
    // Bytes held by the rows (blocks and row index).
    qint64 bytes() const;

private:
    struct Row {
        quint32 block, offset, length;
    };
    QStringList columns_;
    QHash<QString, int> index_;
    std::vector<QByteArray> blocks_;
    std::vector<Row> rows_;
    std::vector<int> sumColumns_;
    std::vector<Decimal> sums_;
};

namespace querytext {

// The code of a filter-list entry "code-->name" (trimmed); empty when the
// text has no "-->" (the "all" entry or a text typed by hand): no filter.
QString listCode(const QString& entry);

// A LIKE pattern with % _ and \ of text taken literally (written with escape '\').
QString likeLiteral(const QString& text);

// Two decimals with thousands separators: "1,234,567.50", "-12.50".
QString money(const Decimal& d);

}  // namespace querytext

namespace querystatement {

// A day as bound against operdate.
QString day(const QDate& d);
// A number as bound against a money column.
QString number(const Decimal& d);
// Runs a select into rows (already reset with their columns) without keeping
// the database's own copy of the result, as a statement over the sales history
// (db::queryHistory). False with a reason for the user when it failed (no rows
// then).
// firstRows, when given, is called once as soon as a screenful of rows has
// arrived (not at all for a shorter result), so that a long list shows its
// first rows while the rest is read.
// between, when given, is called after every block of kBlockRows further
// rows, so that a window can show what has arrived and answer its input while
// the rest is read; it returns false to stop reading (run then returns false
// with an empty error and no rows).
using FirstRows = std::function<void()>;
using Between = std::function<bool()>;
inline constexpr int kBlockRows = 4096;
bool run(const QString& sql, const QVariantList& binds, QueryRows* rows, QString* error,
         const FirstRows& firstRows = {}, const Between& between = {});

}  // namespace querystatement
