/*
 * Fills in and reads the category points ratios, and writes edited ones back. openRatios first
 * gives ratio 1 to each splb_info category missing from lbjf, then lists them all. saveRatios
 * updates each typed ratio inside one transaction.
 */
#include "catalog/pointsratios.h"

#include "common/decimal.h"

namespace catalog {

db::Result openRatios() {
    QString error;
    if (!db::exec(QStringLiteral("insert into lbjf(lbno,jfbl) select lbno,1 from splb_info"
                                 " where lbno not in (select lbno from lbjf)"),
                  {}, &error)) {
        // A failed insert is reported as a result carrying only the error, so the caller sees the
        // failure rather than a list.
        db::Result failed;
        failed.error_ = error;
        return failed;
    }
    return db::query(QStringLiteral("select a.lbno,a.jfbl,b.lbmc from lbjf a left join splb_info b on a.lbno=b.lbno"
                                    " order by a.lbno"));
}

bool saveRatios(const RatioRows& rows, QString* error) {
    db::Transaction tx;
    if (!tx.active()) {
        if (error) *error = QStringLiteral("数据库忙或未连接。");
        return false;
    }
    for (const auto& [code, typed] : rows) {
        bool ok = true;
        // Decimal::parse treats an empty text as 0 with ok true, so a cleared cell stores 0.
        const Decimal ratio = Decimal::parse(typed.trimmed(), &ok);
        if (!ok) {
            if (error) *error = QStringLiteral("积分比例“%1”不是数字。").arg(typed.trimmed());
            return false;
        }
        if (!db::exec(QStringLiteral("update lbjf set jfbl=CAST(? AS NUMERIC) where lbno=?"),
                      {QVariant::fromValue(ratio), code.trimmed()}, error))
            return false;
    }
    return tx.commit(error);
}

}  // namespace catalog
