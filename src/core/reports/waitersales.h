#pragma once
// The waiter sales statistics: per waiter code of the receipts in a
// receipt-time window the amount received (refunds taken off), a totals row,
// and the 服务员对账单 printout.
#include "reports/reportcommon.h"

namespace waitersales {

// Rows ywyno, ywymc, ys by waiter code (receipts without a waiter form one
// row with an empty code; a code unknown to ywy_info has no name), then the
// totals row "合计:" (its amount empty when no receipt falls in the window).
// waiter: only that waiter's receipts when not empty.
db::Result run(const reports::Period& period, const QString& waiter = QString());

// The waiter chosen in the list: the text before "-->", trimmed; empty when
// the text has none (all waiters).
QString waiterOf(const QString& listText);

// The printout: rows (ywyno, ywymc, ys) in the grid's order.
QStringList printLines(const QList<QStringList>& rows, const reports::Period& period, const QString& storeName);

}  // namespace waitersales
