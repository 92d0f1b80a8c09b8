/*
 * Builds one select over pos_payflow, left-joined to ywy_info for the waiter's name, and adds each
 * bind in the same order as its `?`. `statement` writes the fixed columns first, then adds one
 * condition for each filter that is set. `run` resets the rows with `fields()` and `sumFields()`
 * and only then checks the statement's error, so a rejected filter leaves an empty grid that still
 * has its columns. Otherwise the rows stream into `QueryRows` through `querystatement::run`.
 */
#include "reports/paymentquery.h"

#include "db/db.h"

namespace paymentquery {

namespace {
// The amount negated on a refund row, its "退货" bound into s.
QString signedAmount(Statement& s, const char* column) {
    // The bind is added as the text is made. Every call adds the same "退货", so only the number of
    // calls has to match the number of placeholders, not their order.
    s.binds << QStringLiteral("退货");
    // coalesce turns a null amount into 0, so a refund's null is 0 rather than null. For example,
    // fs 退货 with zje 12.5 gives -12.5.
    return QStringLiteral("case when a.fs=? then -coalesce(a.%1,0) else coalesce(a.%1,0) end as %1")
        .arg(QLatin1String(column));
}
}  // namespace

// `QueryRows` stores cells by position, so these names must follow the select's column order one
// for one (ywymc is w.usermc's alias).
QStringList fields() {
    return {QStringLiteral("sheetno"), QStringLiteral("zje"),    QStringLiteral("yh"),
            QStringLiteral("ml"),      QStringLiteral("ys"),     QStringLiteral("qk"),
            QStringLiteral("xj"),      QStringLiteral("zq"),     QStringLiteral("dq"),
            QStringLiteral("lkje"),    QStringLiteral("czkhjje"), QStringLiteral("zh"),
            QStringLiteral("ywyno"),   QStringLiteral("operid"), QStringLiteral("ywymc"),
            QStringLiteral("bcjf"),    QStringLiteral("hykno"),  QStringLiteral("operdate"),
            QStringLiteral("moneycard"), QStringLiteral("cardje"), QStringLiteral("fs")};
}

// `QueryRows::reset` looks these up among `fields()` without regard to case, and keeps a running
// sum for each one it finds.
QStringList sumFields() {
    return {QStringLiteral("zje"), QStringLiteral("yh"),   QStringLiteral("ml"),     QStringLiteral("ys"),
            QStringLiteral("qk"),  QStringLiteral("xj"),   QStringLiteral("lkje"),   QStringLiteral("czkhjje"),
            QStringLiteral("zq"),  QStringLiteral("dq")};
}

Statement statement(const Filter& f) {
    Statement s;
    const QString refund = QStringLiteral("退货");
    s.sql = QStringLiteral("select a.sheetno, ") + signedAmount(s, "zje") + QStringLiteral(", ") +
            signedAmount(s, "yh") + QStringLiteral(", -coalesce(a.ml,0) as ml, ");
    // The order here fixes both the column order and the order of these binds, after the two from
    // zje and yh.
    for (const char* column : {"ys", "qk", "xj", "zq", "dq", "lkje", "czkhjje"})
        s.sql += signedAmount(s, column) + QStringLiteral(", ");
    s.sql += QStringLiteral(
        "a.zh, a.ywyno, a.operid,"
        " w.usermc as ywymc,"
        " a.bcjf, a.hykno, a.operdate, a.moneycard, a.cardje, a.fs"
        " from pos_payflow a left join ywy_info w on w.userid=a.ywyno"  // one waiter a number
        " where a.operdate>=? and a.operdate<=?");
    s.binds << querystatement::day(f.from) << querystatement::day(f.to);
    // `listCode` gives an empty code for text without "-->", and an empty code adds no condition.
    const QString waiter = querytext::listCode(f.waiter);
    if (!waiter.isEmpty()) {
        s.sql += QStringLiteral(" and a.ywyno=?");
        s.binds << waiter;
    }
    const QString cashier = querytext::listCode(f.cashier);
    if (!cashier.isEmpty()) {
        s.sql += QStringLiteral(" and a.operid=?");
        s.binds << cashier;
    }
    const QString prefix = f.sheetPrefix.trimmed();
    if (!prefix.isEmpty()) {
        // The C++ text `'\\'` reaches SQL as the escape character `\`. `likeLiteral` escapes with
        // the same character, so a prefix "A_1" binds as `A\_1%` and its underscore matches only
        // an underscore.
        s.sql += QStringLiteral(" and a.sheetno like ? escape '\\'");
        s.binds << querytext::likeLiteral(prefix) + QLatin1Char('%');
    }
    const QString member = f.memberCard.trimmed();
    if (!member.isEmpty()) {
        s.sql += QStringLiteral(" and a.hykno like ? escape '\\'");
        s.binds << QLatin1Char('%') + querytext::likeLiteral(member) + QLatin1Char('%');
    }
    const QString stored = f.storedCard.trimmed();
    if (!stored.isEmpty()) {
        s.sql += QStringLiteral(" and a.moneycard like ? escape '\\'");
        // This matches a moneycard in which "#" is followed by the typed text, anywhere in the
        // value.
        s.binds << QStringLiteral("%#") + querytext::likeLiteral(stored) + QLatin1Char('%');
    }
    const QString amount = f.amount.trimmed();
    if (!amount.isEmpty()) {
        bool ok = false;
        // An amount that does not parse stops the build here. The sql and binds are left
        // unfinished, and `run` never executes them.
        const Decimal d = Decimal::parse(amount, &ok);
        if (!ok) {
            s.error = QStringLiteral("小票金额\"%1\"不是数字,请重新输入!").arg(amount);
            return s;
        }
        s.sql += QStringLiteral(" and a.ys=?");
        s.binds << querystatement::number(d);
    }
    // Unticking both boxes excludes 退货 and 销售 alike, yet rows of any other fs value still pass.
    if (!f.refunds) {
        s.sql += QStringLiteral(" and a.fs<>?");
        s.binds << refund;
    }
    if (!f.sales) {
        s.sql += QStringLiteral(" and a.fs<>?");
        s.binds << QStringLiteral("销售");
    }
    const QString table = f.table.trimmed();
    if (!table.isEmpty()) {
        s.sql += QStringLiteral(" and a.zh=?");
        s.binds << table;
    }
    s.sql += QStringLiteral(" order by a.sheetno, a.operid");
    return s;
}

bool run(const Filter& f, QueryRows* rows, QString* error) {
    const Statement s = statement(f);
    // Reset comes before the error check, so a failure still leaves the grid's columns in place.
    rows->reset(fields(), sumFields());
    if (!s.error.isEmpty()) {
        if (error) *error = s.error;
        return false;
    }
    return querystatement::run(s.sql, s.binds, rows, error);
}

}  // namespace paymentquery
