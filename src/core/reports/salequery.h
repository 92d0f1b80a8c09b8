#pragma once
// 前台菜品销售查询: the statement that lists the dishes sold, one row per sale
// line with its receipt's kind, cashier and day, for a date range and the
// window's filters. On a refund the quantity and the amounts come back
// negated, so that a column's total is the net of sales and refunds.
#include "reports/queryrows.h"

namespace salequery {

struct Filter {
    QDate from, to;          // the receipt's operdate, both days included
    QString cashier;         // list entry "syyno-->name"; no "-->": every cashier
    QString dish;            // spno equal
    QString sheetPrefix;     // sheetno begins with it
    bool refunds = true;     // 退货 listed
    bool sales = true;       // 销售 listed
};

// The result columns in the grid's order; sl (quantity), je (amount) and rl
// (discount) are summed.
QStringList fields();
QStringList sumFields();

struct Statement {
    QString sql;
    QVariantList binds;
};
Statement statement(const Filter& f);

bool run(const Filter& f, QueryRows* rows, QString* error, const querystatement::FirstRows& firstRows = {},
         const querystatement::Between& between = {});

}  // namespace salequery
