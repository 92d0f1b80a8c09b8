// The text boxes' maxima from the columns they are stored in (see textlimits.h).
#include "common/textlimits.h"

#include "db/schemawidths.h"

#include <QLineEdit>
#include <QMetaObject>
#include <QString>
#include <QWidget>

namespace textlimits {

namespace {

struct Box {
    const char* window;  // the window's class (or a class it is made from)
    const char* box;     // the box's object name
    const char* column;  // table.column its text is stored in
};

// Number and amount boxes have their own rule (numeric entry) and are not here.
constexpr Box kBoxes[] = {
    // 用户添加
    {"Tform_user", "edt_mc", "userinfo.userid"},
    {"Tform_user", "mc", "userinfo.usermc"},
    // 服务员信息
    {"Tform_ywy", "edt_mc", "ywy_info.userid"},
    {"Tform_ywy", "mc", "ywy_info.usermc"},
    // 菜品类别
    {"TForm_splb", "edt_bh", "splb_info.lbno"},
    {"TForm_splb", "edt_mc", "splb_info.lbmc"},
    {"TForm_splb", "edt_bz", "splb_info.lbbz"},
    // 单位规格
    {"Tform_spdw", "edt_bh", "pos_saleflow.spno"},
    {"Tform_spdw", "edt_mc", "spdw_info.lbmc"},
    {"Tform_spdw", "edt_bz", "spdw_info.lbbz"},
    // 菜品备注
    {"Tform_cpbz", "edt_bh", "cpbz.lbno"},
    {"Tform_cpbz", "edt_mc", "cpbz.lbmc"},
    {"Tform_cpbz", "edt_bz", "cpbz.lbbz"},
    // 菜品信息 and its new-dish dialog
    {"Tform_spxx", "edt_bh", "spxx_info.spno"},
    {"Tform_spxx", "edt_mc", "spxx_info.spmc"},
    {"Tform_spxx_tj", "edt_bh", "spxx_info.spno"},
    {"Tform_spxx_tj", "edt_mc", "spxx_info.spmc"},
    // 会员卡信息 (the card is also a wallet: czk_info)
    {"Tform_hyk", "edt_bh", "hyk_info.hykno"},
    {"Tform_hyk", "edt_mc", "hyk_info.xm"},
    {"Tform_hyk", "edt_ss", "hyk_info.jtzz"},
    {"Tform_hyk", "edt_wtr", "hyk_info.sfz"},
    {"Tform_hyk", "edt_dh", "hyk_info.dh"},
    {"Tform_hyk", "edt_dz", "hyk_info.gzdw"},
    {"Tform_hyk", "edt_bz", "hyk_info.bz"},
    {"Tform_hyk", "edt_mm", "czk_info.mm"},
    // 储值卡发放
    {"Tform_czk", "edt_bh", "czk_info.czkno"},
    {"Tform_czk", "edt_mm", "czk_info.mm"},
    {"Tform_czk", "edt_mc", "czk_info.xm"},
    {"Tform_czk", "edt_ss", "czk_info.jtzz"},
    {"Tform_czk", "edt_wtr", "czk_info.sfz"},
    {"Tform_czk", "edt_dh", "czk_info.dh"},
    {"Tform_czk", "edt_dz", "czk_info.gzdw"},
    {"Tform_czk", "edt_bz", "czk_info.bz"},
    // 会员加分, 会员减分, 储值卡加钱, 储值卡减钱
    {"PointsAdjustWindow", "Edit1", "hyk_info.hykno"},
    {"PointsAdjustWindow", "Edit2", "hyk_jjf.bz"},
    {"PrepaidCardAdjustWindow", "Edit1", "czk_info.czkno"},
    {"PrepaidCardAdjustWindow", "Edit2", "czk_jjq.bz"},
    // The cashier screen's card dialogs
    {"Tform_hyk_qt", "edt_kh", "hyk_info.hykno"},
    {"Tform_czk_qt", "edt_kh", "czk_info.czkno"},
    {"Tform_czk_qt", "edt_mm", "czk_info.mm"},
    // 前台设置
    {"Tform_qtsz", "edt_bt", "pos_set.ym"},
    {"Tform_qtsz", "edt_yjy", "pos_set.yj1"},
    {"Tform_qtsz", "edt_yje", "pos_set.yj2"},
    {"Tform_qtsz", "edt_yjs", "pos_set.yj3"},
    {"Tform_qtsz", "edt_ks", "pos_set.hyk_ks"},
    {"Tform_qtsz", "edt_ws", "pos_set.hyk_ws"},
    {"Tform_qtsz", "edt_czks", "pos_set.czk_ks"},
    {"Tform_qtsz", "edt_czws", "pos_set.czk_ws"},
    {"Tform_qtsz", "edt_bz", "pos_set.tmksbz"},
    {"Tform_qtsz", "Edit3", "server.dm"},
};

}  // namespace

int limitFor(const char* windowClass, const QString& box) {
    for (const Box& b : kBoxes) {
        if (qstrcmp(b.window, windowClass) != 0 || box != QLatin1String(b.box)) continue;
        const QString column = QString::fromLatin1(b.column);
        return schema::textWidth(column.section(QLatin1Char('.'), 0, 0), column.section(QLatin1Char('.'), 1));
    }
    return 0;
}

void apply(QWidget* window) {
    if (!window) return;
    const QList<QLineEdit*> boxes = window->findChildren<QLineEdit*>();
    for (QLineEdit* e : boxes) {
        if (e->isReadOnly() || e->objectName().isEmpty()) continue;
        int limit = 0;
        for (const QMetaObject* m = window->metaObject(); m && !limit; m = m->superClass())
            limit = limitFor(m->className(), e->objectName());
        if (limit > 0 && limit < e->maxLength()) e->setMaxLength(limit);
    }
}

}  // namespace textlimits
