// The waiter sales statistics (see waitersales.h).
#include "reports/waitersales.h"

#include "reports/categorysales.h"

namespace waitersales {

db::Result run(const reports::Period& period, const QString& waiter) {
    QVariantList binds;
    // Rows are grouped only by ywyno, so max() picks the single name each code has in ywy_info; it
    // is null when the code is unknown.
    QString sql = QStringLiteral("select p.ywyno, max(y.usermc) as ywymc, %1 as ys from pos_payflow p"
                                 " left join ywy_info y on y.userid=p.ywyno where ")
                      .arg(reports::exactSum(QStringLiteral("CASE WHEN p.fs='退货' THEN -p.ys ELSE p.ys END")));
    // periodCondition appends its binds first, so the waiter's bind added below lines up with the
    // last placeholder.
    sql += reports::periodCondition(QStringLiteral("p.sheetno"), period, &binds);
    if (!waiter.isEmpty()) {
        sql += QStringLiteral(" and p.ywyno=?");
        binds << waiter;
    }
    // A null waiter code sorts as the empty text, placing the receipts without a waiter first.
    sql += QStringLiteral(" group by p.ywyno order by COALESCE(p.ywyno,'')");
    const db::Result sums = db::queryHistory(sql, binds);
    db::Result out;
    // The columns and their index are set before the error check, so a failed result still carries
    // the column names.
    out.columns_ = QStringList{"ywyno", "ywymc", "ys"};
    for (int i = 0; i < out.columns_.size(); ++i) out.index_.insert(out.columns_[i], i);
    if (!sums.ok()) {
        out.error_ = sums.error();
        return out;
    }
    Decimal total;
    // The total adds the converted Decimals, so it equals the exact sum of the rows shown.
    for (int r = 0; r < sums.size(); ++r) {
        const Decimal v = reports::sumValue(sums.value(r, "ys"));
        total += v;
        out.rows_ << QStringList{sums.value(r, "ywyno"), sums.value(r, "ywymc"), v.toString()};
    }
    // The totals row is always added. Its amount stays empty only when the query returned no
    // waiter rows.
    out.rows_ << QStringList{QStringLiteral("合计:"), QString(), sums.isEmpty() ? QString() : total.toString()};
    out.ok_ = true;
    return out;
}

QString waiterOf(const QString& listText) {
    const int arrow = listText.indexOf(QStringLiteral("-->"));
    // "A01 -->x" gives "A01". Text without the arrow means all waiters.
    return arrow < 0 ? QString() : listText.left(arrow).trimmed();
}

QStringList printLines(const QList<QStringList>& rows, const reports::Period& period, const QString& storeName) {
    const QString dash(32, QLatin1Char('-'));
    QStringList lines{reports::centredTitle(storeName + QStringLiteral("服务员对账单")), QString()};
    lines << reports::periodLines(period);
    lines << QStringLiteral("  服务员           销售金额     ") << dash;
    for (const QStringList& row : rows) {
        // The totals row's code "合计:" and empty name join to "合计:-", which is how it is recognised
        // below. A waiter row with both parts empty becomes "-".
        QString name = (row.value(0) + QLatin1Char('-') + row.value(1)).trimmed();
        const QString amount = row.value(2).trimmed();
        if (name == QStringLiteral("合计:-")) {
            // The totals row gets a separating dash line and is printed as plain "合计".
            lines << dash << QStringLiteral("  ") + categorysales::paddedName(QStringLiteral("合计")) + amount;
        } else {
            lines << QStringLiteral("  ") + categorysales::paddedName(name) + amount;
        }
    }
    for (int i = 0; i < 11; ++i) lines << QString();
    return lines;
}

}  // namespace waitersales
