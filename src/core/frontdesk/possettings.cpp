/*
 * Loads the cashier screen's settings from the first row of pos_set, trimming the fields it
 * compares or shows and keeping footers and card-number settings as stored.
 */
#include "frontdesk/possettings.h"

#include "db/db.h"

namespace frontdesk {

bool PosSettings::load(QString* error) {
    *this = PosSettings();
    maxml = QStringLiteral("0");
    const db::Result r = db::query(QStringLiteral("select * from pos_set"));
    if (!r.ok()) {
        if (error) *error = r.error();
        return false;
    }
    if (r.isEmpty()) return true;
    auto v = [&](const char* column) { return r.value(0, QString::fromLatin1(column)); };
    ym = v("ym").trimmed();
    yj1 = v("yj1");
    yj2 = v("yj2");
    yj3 = v("yj3");
    fenset = v("fenset").trimmed();
    maxml = v("maxml").trimmed();
    // A blank or all-space column still gives the "0" default.
    if (maxml.isEmpty()) maxml = QStringLiteral("0");
    printye = v("printye").trimmed();
    cdlx = v("cdlx").trimmed();
    jzcd = v("jzcd").trimmed();
    hyk_ks = v("hyk_ks");
    hyk_ws = v("hyk_ws");
    czk_ks = v("czk_ks");
    czk_ws = v("czk_ws");
    tmlx = v("tmlx");
    tmksbz = v("tmksbz");
    return true;
}

}  // namespace frontdesk
