#pragma once
// The cashier reconciliation: for a receipt-time window and one cashier or
// all, per user and in total, sales, refunds, amounts waived, discounts, net
// takings and their split by means of payment; and its printout.
#include "reports/reportcommon.h"

namespace reconciliation {

// The result columns, in the grid's order.
QStringList fields();
QStringList titles();

// One row per user (by id; all users, or only the chosen one) and the total
// row "合计:" last. Sales count once, refunds are taken off (退货金额 shows
// them as they are). Every amount is exact. A failed statement gives a result
// that is not ok, with the reason.
db::Result run(const reports::Period& period, const QString& cashier = QString());

// The cashier id chosen in the drop-down list: the text before "-->",
// trimmed; empty (all cashiers) for "所有收银员" or nothing chosen.
QString cashierOf(const QString& listText);

// The printout for the rows shown, storeName the store's name: title, period,
// one framed block per row, eleven empty lines of paper feed.
QStringList printLines(const db::Result& rows, const reports::Period& period, const QString& storeName);

}  // namespace reconciliation
