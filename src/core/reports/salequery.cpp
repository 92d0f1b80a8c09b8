/*
 * Builds the dish-sales query for the 前台菜品销售查询 window and runs it into a QueryRows. statement()
 * starts from a SELECT that joins each sale line to its receipt header and its dish name, then
 * appends one condition per active filter. Every condition pushes its bind values in the same
 * order as its placeholders. run() first resets the rows with fields() and sumFields(), then hands
 * the SQL and binds to querystatement::run with the caller's paging callbacks. fields() lists the
 * select's aliases in the same order.
 */
#include "reports/salequery.h"

namespace salequery {

QStringList fields() {
    return {QStringLiteral("sheetno"), QStringLiteral("idno"), QStringLiteral("spno"),   QStringLiteral("spmc"),
            QStringLiteral("sl"),      QStringLiteral("spsj"), QStringLiteral("yhj"),    QStringLiteral("je"),
            QStringLiteral("rl"),      QStringLiteral("fs"),   QStringLiteral("operid"), QStringLiteral("operdate"),
            QStringLiteral("hykno")};
}

QStringList sumFields() { return {QStringLiteral("sl"), QStringLiteral("je"), QStringLiteral("rl")}; }

Statement statement(const Filter& f) {
    Statement s;
    // The refund kind is bound, not written into the SQL: three times for the three CASE
    // expressions, and once more if refunds are excluded.
    const QString refund = QStringLiteral("退货");
    // The quantity is negated on a refund. je is that signed quantity times yhj, and rl is the
    // signed quantity times (spsj − yhj). A refund of 2 at spsj 10 and yhj 8 gives sl −2, je −16
    // and rl −4.
    s.sql = QStringLiteral(
        "select a.sheetno, a.idno, a.spno, c.spmc,"
        " case when b.fs=? then -coalesce(a.spsl,0) else coalesce(a.spsl,0) end as sl,"
        " a.spsj, a.yhj,"
        " case when b.fs=? then -coalesce(a.spsl,0) else coalesce(a.spsl,0) end * coalesce(a.yhj,0) as je,"
        " case when b.fs=? then -coalesce(a.spsl,0) else coalesce(a.spsl,0) end"
        " * (coalesce(a.spsj,0)-coalesce(a.yhj,0)) as rl,"
        " b.fs, b.operid, b.operdate, b.hykno"
        " from pos_saleflow a join pos_payflow b on b.sheetno=a.sheetno"
        " left join spxx_info c on c.spno=a.spno"
        " where b.operdate>=? and b.operdate<=?");
    // The bind order must follow the placeholders: the three refund texts, then the first and last
    // day.
    s.binds << refund << refund << refund << querystatement::day(f.from) << querystatement::day(f.to);
    // An empty code from the list text adds no cashier condition, so every cashier is listed.
    const QString cashier = querytext::listCode(f.cashier);
    if (!cashier.isEmpty()) {
        s.sql += QStringLiteral(" and b.operid=?");
        s.binds << cashier;
    }
    const QString dish = f.dish.trimmed();
    if (!dish.isEmpty()) {
        s.sql += QStringLiteral(" and a.spno=?");
        s.binds << dish;
    }
    const QString prefix = f.sheetPrefix.trimmed();
    if (!prefix.isEmpty()) {
        // The prefix is passed through likeLiteral, and a trailing % is added, so sheet numbers
        // that begin with it match. Backslash is the escape character.
        s.sql += QStringLiteral(" and a.sheetno like ? escape '\\'");
        s.binds << querytext::likeLiteral(prefix) + QLatin1Char('%');
    }
    // With both boxes cleared, both kinds are excluded. Receipts of any other fs value still
    // appear.
    if (!f.refunds) {
        s.sql += QStringLiteral(" and b.fs<>?");
        s.binds << refund;
    }
    if (!f.sales) {
        s.sql += QStringLiteral(" and b.fs<>?");
        s.binds << QStringLiteral("销售");
    }
    // Lines come grouped by receipt, in line order within each receipt.
    s.sql += QStringLiteral(" order by a.sheetno, a.idno");
    return s;
}

bool run(const Filter& f, QueryRows* rows, QString* error, const querystatement::FirstRows& firstRows,
         const querystatement::Between& between) {
    const Statement s = statement(f);
    // The reset comes before the run, so a failed query leaves the rows empty but with the right
    // columns.
    rows->reset(fields(), sumFields());
    return querystatement::run(s.sql, s.binds, rows, error, firstRows, between);
}

}  // namespace salequery
