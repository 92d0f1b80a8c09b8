#pragma once
// 前台付款查询: the statement that lists receipt headers with their payment,
// one row per receipt, for a date range and the window's filters. Amounts of
// a refund (due, discount, received, owed, cash, vouchers, credit card,
// stored-value cards) come back negated so that every column's total is the
// net of sales and refunds; the waived amount is negated on every row.
#include "reports/queryrows.h"

#include <QDate>
#include <QVariantList>

namespace paymentquery {

struct Filter {
    QDate from, to;          // operdate, both days included
    QString cashier;         // list entry "userid-->name"; no "-->": every cashier
    QString waiter;          // list entry "code-->name"; no "-->": every waiter
    QString memberCard;      // hykno contains it
    QString storedCard;      // moneycard contains "#" + it
    QString table;           // zh equal
    QString sheetPrefix;     // sheetno begins with it
    QString amount;          // ys equal (as stored); must be a number
    bool refunds = true;     // 退货 listed
    bool sales = true;       // 销售 listed
};

struct Statement {
    QString sql;
    QVariantList binds;
    QString error;  // the filter cannot be run (a 小票金额 that is not a number)
};

// The result columns, in the grid's order, and those summed in the footer.
QStringList fields();
QStringList sumFields();

Statement statement(const Filter& f);

// Runs the query into rows (with their sums). False with a reason for the
// user when the amount is not a number or the statement failed.
bool run(const Filter& f, QueryRows* rows, QString* error);

}  // namespace paymentquery
