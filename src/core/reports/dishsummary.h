#pragma once
// The dish sales summary: per dish the quantity, cost amount and sales amount
// of the lines of the sheets dated in a range (refund lines negative), narrowed
// to sales or refunds, one cashier, one dish or a sheet-number prefix; lines
// charged at 0 (set-meal parts) are left out.
#include "reports/reportcommon.h"

#include <QDate>

namespace dishsummary {

struct Filter {
    QDate from, to;        // sheet dates, both days included
    bool refunds = true;   // 退货 ticked
    bool sales = true;     // 销售 ticked
    QString cashier;       // operator id; empty: all
    QString spno;          // dish number; empty: all
    QString sheetPrefix;   // the sheet number starts with it (taken literally); empty: all
};

// Rows spno, spmc, spgg, spdw, spsl, jjje, sjje, tiaoma by dish number. A dish
// no longer on the menu is listed without its name, specification and unit.
db::Result run(const Filter& filter);

// The cashier chosen in the list: the trimmed text before "-->"; empty (all)
// when the text has none.
QString cashierOf(const QString& listText);

// The footer's form of a total: thousands separators and two decimals
// ("1234.5" -> "1,234.50", "-0.005" -> "-0.01").
QString footerText(const Decimal& value);

}  // namespace dishsummary
