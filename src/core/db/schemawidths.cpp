#include "db/schemawidths.h"

#include <QHash>

namespace schema {

namespace {

struct Width {
    const char* column;  // table.column
    int characters;
};

// The widths of the store's text columns. Open in the first schema and fixed
// here: a member card number (20, as the card columns of the sale and the
// wallet it is copied to), the receipt's title and footers (a line of the
// paper, two lines for a Chinese text) and the store name (a statement's
// title line).
constexpr Width kWidths[] = {
    {"userinfo.userid", 10},  // pos_payflow.operid
    {"userinfo.usermc", 30},
    {"pos_set.ym", 32},
    {"pos_set.yj1", 32},
    {"pos_set.yj2", 32},
    {"pos_set.yj3", 32},
    {"pos_set.hyk_ks", 2},
    {"pos_set.hyk_ws", 2},
    {"pos_set.czk_ks", 2},
    {"pos_set.czk_ws", 2},
    {"pos_set.tmksbz", 10},
    {"server.dm", 20},
    {"pos_payflow.sheetno", 20},
    {"pos_payflow.moneycard", 40},
    {"pos_payflow.cardje", 40},
    {"pos_payflow.fs", 10},
    {"pos_payflow.hykno", 20},
    {"pos_payflow.ywyno", 20},
    {"pos_payflow.operid", 10},
    {"pos_payflow.zh", 10},
    {"pos_saleflow.sheetno", 20},
    {"pos_saleflow.spno", 20},
    {"pos_saleflow.cdbz", 50},
    {"splb_info.lbno", 1},
    {"splb_info.lbmc", 40},
    {"splb_info.lbbz", 50},
    {"spdw_info.lbmc", 6},  // spxx_info.spdw
    {"spdw_info.lbbz", 50},
    {"spxx_info.spno", 20},  // pos_saleflow.spno
    {"spxx_info.spmc", 64},
    {"spxx_info.spdw", 6},
    {"spxx_info.tiaoma", 20},
    {"spxx_info.spgg", 30},
    {"cpbz.lbno", 30},
    {"cpbz.lbmc", 30},
    {"cpbz.lbbz", 30},
    {"hyk_info.hykno", 20},  // czk_info.czkno, pos_payflow.hykno
    {"hyk_info.xm", 20},     // czk_info.xm
    {"hyk_info.jtzz", 50},
    {"hyk_info.sfz", 20},
    {"hyk_info.dh", 40},
    {"hyk_info.gzdw", 50},
    {"hyk_info.bz", 50},
    {"hyk_info.zt", 50},
    {"hyk_jjf.bz", 50},
    {"czk_info.czkno", 20},
    {"czk_info.xm", 20},
    {"czk_info.mm", 50},
    {"czk_info.zt", 10},
    {"czk_info.xb", 10},
    {"czk_info.jtzz", 50},
    {"czk_info.sfz", 20},
    {"czk_info.dh", 40},
    {"czk_info.gzdw", 50},
    {"czk_info.bz", 50},
    {"czk_jjq.bz", 50},
    {"tjd_pos.sheetno", 20},
    {"tjd_pos.spno", 20},
    {"ywy_info.userid", 20},  // pos_payflow.ywyno
    {"ywy_info.usermc", 30},
    {"gys_info.gysmc", 60},
};

const QHash<QString, int>& widths() {
    static const QHash<QString, int> table = [] {
        QHash<QString, int> t;
        for (const Width& w : kWidths) t.insert(QString::fromLatin1(w.column), w.characters);
        return t;
    }();
    return table;
}

}  // namespace

int textWidth(const QString& table, const QString& column) {
    return widths().value(table.toLower() + QLatin1Char('.') + column.toLower(), 0);
}

}  // namespace schema
