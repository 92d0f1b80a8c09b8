#pragma once
// The category sales statistics: per dish category the sales, cost and profit
// of the lines of the receipts in a receipt-time window (refunds taken off), a
// totals row, the payment totals of the same receipts, and the 对账单
// printout.
#include "reports/reportcommon.h"

namespace categorysales {

// Rows lbno, lbmc, lbsj, lbjj, lr by category code, and the totals row
// "合计:" last (its sums empty when no line falls in the window). Lines whose
// dish is unknown are left out.
db::Result run(const reports::Period& period);

// The payment totals of the receipts in the window, refunds negated, as
// shortest decimal texts ("0" when none).
struct Payments {
    QString czk, qk, xj, ml, lk, dq, zq, ys, yh;
};
bool payments(const reports::Period& period, Payments* out, QString* error);

// The boxes the printout reads, as shown.
struct Boxes {
    QString ml, ss, qk, xyk, czk, lj, mj, xj;
};
// The printout: rows as shown (the grid's order), storeName the store's name.
QStringList printLines(const QList<QStringList>& rows, const reports::Period& period, const Boxes& boxes,
                       const QString& storeName);

// A name padded with blanks on the right to at least 17 columns.
QString paddedName(const QString& name);

}  // namespace categorysales
