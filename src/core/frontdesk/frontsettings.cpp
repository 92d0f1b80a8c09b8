/*
 * Loads and saves the front-desk settings window's values: open brings pos_set up to date, makes a
 * default row when there is none and reads the first rows of pos_set and server; save writes every
 * pos_set row, the server name and the given codes in one transaction and only then updates the
 * session's print switch. Stored texts map to booleans by exact comparison, so any other stored
 * text reads as the off choice.
 */
#include "frontdesk/frontsettings.h"

#include "app/accesscodes.h"
#include "app/session.h"
#include "db/db.h"
#include "db/schema.h"

namespace frontsettings {

bool open(Values* values, QString* error) {
    // The upgrades run before the select so that the columns read below are there.
    schema::upgradePrintSwitch();
    schema::upgradeKitchenTicketType();
    schema::upgradeCheckoutKitchen();
    schema::upgradeKitchenMark();

    db::Result r = db::query(QStringLiteral("select * from pos_set"));
    if (!r.ok()) {
        if (error) *error = r.error();
        return false;
    }
    if (r.isEmpty()) {
        // The default row sets only these five columns; the others keep the table's defaults.
        if (!db::exec(QStringLiteral("insert into pos_set(ym,hyk_ks,hyk_ws,cdlx,dykg) values(?,?,?,?,?)"),
                      {QString(), QStringLiteral("1"), QStringLiteral("5"), QString::fromUtf8(schema::kDefaultKitchenTicket),
                       QString::fromUtf8(schema::kDefaultPrintSwitch)},
                      error))
            return false;
        r = db::query(QStringLiteral("select * from pos_set"));
        if (!r.ok()) {
            if (error) *error = r.error();
            return false;
        }
    }
    // Every value is taken from row 0; with several rows the first one wins.
    auto v = [&](const char* c) { return r.value(0, QString::fromLatin1(c)); };
    Values& out = *values;
    out = Values();
    out.ym = v("ym").trimmed();
    out.yj1 = v("yj1");
    out.yj2 = v("yj2");
    out.yj3 = v("yj3");
    out.hykKs = v("hyk_ks").trimmed();
    out.hykWs = v("hyk_ws").trimmed();
    out.jfbl = v("jfbl").trimmed();
    out.czkKs = v("czk_ks").trimmed();
    out.czkWs = v("czk_ws").trimmed();
    out.printBalance = v("printye").trimmed() == QStringLiteral("打印");
    // Only "金额" turns weight off; an empty tmlx counts as weight.
    out.weight = v("tmlx").trimmed() != QStringLiteral("金额");
    out.tmksbz = v("tmksbz").trimmed();
    out.fenset = v("fenset").trimmed();
    out.maxml = v("maxml").trimmed();
    // As the till composes kitchen tickets: per category only for
    // "按类别厨打"; "统一厨打" and an empty value both mean one ticket.
    out.byCategory = v("cdlx").trimmed() == QStringLiteral("按类别厨打");
    out.kitchenAtCheckout = v("jzcd").trimmed() == QStringLiteral("打印");
    // dykg "关" means printing off; any other value, the empty one included, means on.
    out.printingOff = v("dykg").trimmed() == QStringLiteral("关");
    out.ckno = v("ckno").trimmed();

    const db::Result s = db::query(QStringLiteral("select * from server"));
    if (!s.ok()) {
        if (error) *error = s.error();
        return false;
    }
    out.storeName = s.value(0, QStringLiteral("dm")).trimmed();
    return true;
}

bool save(Values v, const Codes& codes, QString* error) {
    if (v.maxml.trimmed().isEmpty()) v.maxml = QStringLiteral("0");
    QString ckno = v.ckno.trimmed();
    const int arrow = ckno.indexOf(QStringLiteral("-->"));
    // "01 --> main" is stored as "01"; a text without the arrow stays whole.
    if (arrow >= 0) ckno = ckno.left(arrow).trimmed();

    // An older database may not have the codes' table yet: made before the
    // transaction starts.
    if ((codes.salesPurge || codes.reprint) && !accesscodes::ensureTable(error)) return false;

    // Every early return below leaves tx uncommitted, which the all-or-nothing save rests on.
    db::Transaction tx;
    if (!tx.active()) {
        if (error) *error = QStringLiteral("数据库忙或未连接");
        return false;
    }
    // Booleans go back as the texts open reads: printingOff writes "关" or an empty text,
    // kitchenAtCheckout "打印" or an empty text.
    if (!db::exec(QStringLiteral("update pos_set set ym=?,ckno=?,yj1=?,yj2=?,yj3=?,hyk_ks=?,hyk_ws=?,czk_ks=?,"
                                 "czk_ws=?,fenset=?,maxml=?,tmksbz=?,jfbl=?,jzcd=?,cdlx=?,tmlx=?,printye=?,dykg=?"),
                  {v.ym.trimmed(), ckno, v.yj1, v.yj2, v.yj3, v.hykKs.trimmed(), v.hykWs.trimmed(), v.czkKs.trimmed(),
                   v.czkWs.trimmed(), v.fenset.trimmed(), v.maxml.trimmed(), v.tmksbz.trimmed(), v.jfbl.trimmed(),
                   v.kitchenAtCheckout ? QStringLiteral("打印") : QString(),
                   v.byCategory ? QStringLiteral("按类别厨打") : QStringLiteral("统一厨打"),
                   v.weight ? QStringLiteral("重量") : QStringLiteral("金额"),
                   v.printBalance ? QStringLiteral("打印") : QStringLiteral("不打印"),
                   v.printingOff ? QStringLiteral("关") : QString()},
                  error))
        return false;
    // The store name goes into every row; a database without a row gets one,
    // so the name is not lost.
    const db::Result n = db::query(QStringLiteral("select count(*) from server"));
    if (!n.ok()) {
        if (error) *error = n.error();
        return false;
    }
    // A count above 0 chooses update, so with three server rows all three get the name; with none,
    // one row is inserted.
    const QString sql = n.value(0, 0).toLongLong() > 0 ? QStringLiteral("update server set dm=?")
                                                       : QStringLiteral("insert into server(dm) values(?)");
    if (!db::exec(sql, {v.storeName.trimmed()}, error)) return false;
    if (codes.salesPurge && !accesscodes::set(accesscodes::Code::SalesPurge, *codes.salesPurge, error)) return false;
    if (codes.reprint && !accesscodes::set(accesscodes::Code::Reprint, *codes.reprint, error)) return false;
    if (!tx.commit(error)) return false;
    // Set only after the commit, so a failed save leaves the session switch as it was.
    session().dyj = v.printingOff ? QStringLiteral("关") : QString();
    return true;
}

}  // namespace frontsettings
