// The time-slot analysis (see timeslots.h).
#include "reports/timeslots.h"

namespace timeslots {

db::Result run(const QDate& from, const QDate& to) {
    // Characters 9–10 of the sheet number are the hour. Grouping and ordering on that text puts
    // "08" before "16". An hour with no receipt in the range gives no row.
    const QString sql =
        QStringLiteral("select SUBSTR(sheetno,9,2) as hours, %1 as jine from pos_payflow"
                       " where operdate between ? and ? group by SUBSTR(sheetno,9,2) order by SUBSTR(sheetno,9,2)")
            .arg(reports::exactSum(QStringLiteral("CASE WHEN fs='退货' THEN -ys ELSE ys END")));
    db::Result r = db::queryHistory(sql, {db::dateText(from), db::dateText(to)});
    if (!r.ok()) return r;
    // Column 1 comes back in exactSum's raw form. sumValue turns it into the amount, e.g. SQLite's
    // "123450" becomes "12.345".
    for (QStringList& row : r.rows_) row[1] = reports::sumValue(row[1]).toString();
    return r;
}

QString title(const QDate& from, const QDate& to) {
    return db::dateText(from) + QStringLiteral(" 至 ") + db::dateText(to);
}

}  // namespace timeslots
