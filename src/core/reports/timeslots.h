#pragma once
// The time-slot analysis: per hour of sale (characters 9–10 of the sheet
// number) the amount received over the sheets dated in a range, refunds taken
// off as in every other report.
#include "reports/reportcommon.h"

#include <QDate>

namespace timeslots {

// Rows hours ("08"), jine (exact, shortest form) in hour order.
db::Result run(const QDate& from, const QDate& to);

// The chart's title: "yyyy-mm-dd 至 yyyy-mm-dd".
QString title(const QDate& from, const QDate& to);

}  // namespace timeslots
