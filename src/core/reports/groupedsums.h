#pragma once
// Exact sums per key over the sales history. SQLite answers GROUP BY by
// sorting every row it groups: for a year of sale lines (900,000 rows, 2,000
// dishes) the sort costs several times the reading. There the rows are read
// once and added into a table of the few thousand keys in the program.
#include "common/decimal.h"
#include "db/db.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariantList>
#include <map>
#include <vector>

namespace reports {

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
// (" from … where …"), each row's terms taken off instead of added where the
// condition takeOff holds (a refund), as a statement over the sales history:
// SQLite reads the rows once and adds them up here, PostgreSQL groups them
// itself. parts: the values of fromWhere for each part of the rows (disjoint
// parts of a long period, read at once where the database allows).
KeyTotals totalsPerKey(const QString& key, const QList<Term>& terms, const QString& takeOff,
                       const QString& fromWhere, const QList<QVariantList>& parts);

}  // namespace reports
