#pragma once
// 日结: deletes the front-desk sales of a date range (both ends included):
// the sale lines of the range's sheets and the sheets themselves, in one
// transaction, so that a failure leaves both tables as they were. Member
// points and stored-value balances are not touched.
#include <QDate>
#include <QString>

namespace purge {

bool salesBetween(const QDate& from, const QDate& to, QString* error = nullptr);

}  // namespace purge
