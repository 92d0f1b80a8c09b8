// The dish sales summary (see dishsummary.h).
#include "reports/dishsummary.h"

namespace dishsummary {

db::Result run(const Filter& f) {
    const QString qty = QStringLiteral("(CASE WHEN p.fs='退货' THEN -COALESCE(a.spsl,0) ELSE COALESCE(a.spsl,0) END)");
    QString sql = QStringLiteral("select a.spno, %1 as spsl, %2 as jjje, %3 as sjje, max(c.spmc) as spmc,"
                                 " max(c.spgg) as spgg, max(c.spdw) as spdw, max(c.tiaoma) as tiaoma"
                                 " from pos_saleflow a join pos_payflow p on p.sheetno=a.sheetno"
                                 " left join spxx_info c on c.spno=a.spno where p.operdate between ? and ?")
                      .arg(reports::exactSum(qty), reports::exactSum(qty + QStringLiteral("*COALESCE(a.spjj,0)"), 8),
                           reports::exactSum(qty + QStringLiteral("*COALESCE(a.yhj,0)"), 8));
    QVariantList binds{db::dateText(f.from), db::dateText(f.to)};
    if (!f.refunds) sql += QStringLiteral(" and p.fs<>'退货'");
    if (!f.sales) sql += QStringLiteral(" and p.fs<>'销售'");
    if (!f.cashier.isEmpty()) {
        sql += QStringLiteral(" and p.operid=?");
        binds << f.cashier;
    }
    if (!f.spno.trimmed().isEmpty()) {
        sql += QStringLiteral(" and a.spno=?");
        binds << f.spno.trimmed();
    }
    if (!f.sheetPrefix.trimmed().isEmpty()) {
        QString p = f.sheetPrefix.trimmed();
        p.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('%'), QStringLiteral("\\%"))
            .replace(QLatin1Char('_'), QStringLiteral("\\_"));
        sql += QStringLiteral(" and a.sheetno like ? escape '\\'");
        binds << p + QLatin1Char('%');
    }
    sql += QStringLiteral(" and a.yhj<>0 group by a.spno order by a.spno");
    db::Result r = db::query(sql, binds);
    if (!r.ok()) return r;
    const int sl = r.column(QStringLiteral("spsl")), jj = r.column(QStringLiteral("jjje")),
              sj = r.column(QStringLiteral("sjje"));
    for (QStringList& row : r.rows_) {
        row[sl] = reports::sumValue(row[sl]).toString();
        row[jj] = reports::sumValue(row[jj], 8).toString();
        row[sj] = reports::sumValue(row[sj], 8).toString();
    }
    return r;
}

QString cashierOf(const QString& listText) {
    const int arrow = listText.indexOf(QStringLiteral("-->"));
    return arrow < 0 ? QString() : listText.left(arrow).trimmed();
}

QString footerText(const Decimal& value) {
    QString t = value.toFixed(2);
    const bool negative = t.startsWith(QLatin1Char('-'));
    if (negative) t.remove(0, 1);
    const int dot = t.indexOf(QLatin1Char('.'));
    for (int i = dot - 3; i > 0; i -= 3) t.insert(i, QLatin1Char(','));
    return negative ? QLatin1Char('-') + t : t;
}

}  // namespace dishsummary
