#pragma once
// Sums per key added up in the program. SQLite answers GROUP BY by sorting
// every row it groups: for a year of sale lines (900,000 rows, 2,000 dishes)
// the sort costs several times the reading. Reading the rows once and adding
// them into a table of the few thousand keys gives the same sums.
#include "common/decimal.h"
#include "db/db.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariantList>
#include <map>
#include <vector>

namespace reports {

struct GroupedSums {
    bool ok = false;
    QString error;
    // Per key (the first column's text), the sums of the other columns, in
    // the order of the keys' bytes as SQLite orders text.
    std::map<QByteArray, std::vector<qint64>> groups;
};

// Runs sql, whose first column is the key and whose other columns are whole
// numbers (exactTerm()), and adds the numbers up per key; with signed, the
// second column is 1 for a row whose numbers are taken off instead. A sum
// that leaves the range of a 64-bit integer fails as SQLite's SUM does
// ("integer overflow").
// The parts (sets of values for the same statement, as db::queryHistoryParts
// runs them) are added up together.
GroupedSums groupedSums(const QString& sql, const QList<QVariantList>& parts, bool withSign = false);

// Adds b into a, column by column; false on overflow.
bool addSums(std::vector<qint64>* a, const std::vector<qint64>& b);

// A money or quantity expression summed exactly to so many decimals.
struct Term {
    QString expression;
    int places = 4;
};

struct KeyTotals {
    bool ok = false;
    QString error;
    std::map<QByteArray, std::vector<Decimal>> groups;  // in the order of the keys' bytes
};

// The exact sums of the terms per value of key over the rows of fromWhere
// (" from … where …", its values in binds), each row's terms taken off
// instead of added where the condition takeOff holds (a refund), as a
// statement over the sales history: SQLite reads the rows once and adds them
// up here (groupedSums), PostgreSQL groups them itself.
// parts: the values of fromWhere for each part of the rows (disjoint parts of
// a long period, read at once where the database allows).
KeyTotals totalsPerKey(const QString& key, const QList<Term>& terms, const QString& takeOff,
                       const QString& fromWhere, const QList<QVariantList>& parts);

}  // namespace reports
