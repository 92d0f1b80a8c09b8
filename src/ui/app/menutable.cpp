/*
 * Holds the fixed tables from which Tform_main builds its menu bar and tool bar. A target
 * beginning with @ is a command handled in Tform_main::run; any other is a screen class looked up
 * in the screens registry, and one not found there opens nothing. Names become the actions' object
 * names, which the visibility passes find with findChild. Captions are what a user's permission
 * list is matched against.
 */
#include "app/menutable.h"

namespace menutable {

const QList<Menu>& menus() {
    // Each menu is name, caption, hidden at start, items and, for a menu with no items such as
    // N53, the target of a bar action. Each item is name, caption, target, hidden at start and,
    // when true, administrator only. N8 carries no administrator flag because applyUser hides it
    // by name, so renaming it would leave it to the permission pass alone.
    static const QList<Menu> m = {
        {"N1", "系统管理", false, {
            {"N11", "背景图片设置", "@background", false},
            {"N102", "执行语句", "Tform_zxyj", false},
            {"N54", "服务员信息", "Tform_ywy", false},
            {"N8", "添加用户", "Tform_user", false},
            {"N13", "切换用户", "@switchUser", false},
            {"N14", "密码修改", "Tform_xg_mima", false},
            {"N15", "用户权限设置", "Tform_user_qx", false},
            {"N16", "数据备份", "@backup", false},
            {"N106", "数据恢复", "@restore", false, true},
            {"N107", "自动备份设置", "Tform_zdbf", false, true},
            {"N66", "日历", "TForm2", false},
            {"N18", "安装厨打控件", "@kitchenPort", false},
            {"N22", "帮助", "@help", false},
            {"N17", "退出系统", "@quit", false},
        }, nullptr},
        {"N2", "菜品设置", false, {
            {"N3", "菜品类别", "TForm_splb", false},
            {"N4", "菜品信息", "Tform_spxx", false},
            {"N6", "套菜信息", "Tform_tcxx", false},
            {"N9", "菜品规格", "Tform_spdw", false},
        }, nullptr},
        {"N10", "前台管理", false, {
            {"N12", "前台设置", "Tform_qtsz", false},
            {"N52", "收银", "@pos", false},
            {"N59", "菜品备注", "Tform_cpbz", false},
        }, nullptr},
        {"N19", "会员卡管理", false, {
            {"N23", "会员卡登记", "Tform_hyk", false},
            {"N24", "会员卡加分", "Tform_hyk_jia", false},
            {"N25", "会员卡减分", "Tform_hyk_jian", false},
            {"N26", "会员卡积分查询", "Tform_hyk_jfcx", false},
            {"N27", "会员卡综合查询", "Tform_hyk_zhcx", false},
            {"N29", "菜品积分设置", "Tform_jfbl", true},
            {"N61", "储值卡加钱", "Tform_czk_jia", false},
            {"N62", "储值卡减钱", "Tform_czk_jian", false},
            {"N63", "储值卡消费查询", "Tform_czk_yecx", false},
            {"N64", "储值卡综合查询", "Tform_czk_zhcx", false},
        }, nullptr},
        {"N58", "特价管理", false, {
            {"N57", "特价管理", "Tform_tj_cx", false},
        }, nullptr},
        {"N21", "储值卡管理", true, {
            {"N30", "储值卡发放", "Tform_czk", false},
            {"N31", "储值卡加钱", "Tform_czk_jia", false},
            {"N32", "储值卡扣钱", "Tform_czk_jian", false},
            {"N33", "储值卡消费查询", "Tform_czk_yecx", false},
            {"N34", "储值卡综合查询", "Tform_czk_zhcx", false},
        }, nullptr},
        {"N20", "报表", false, {
            {"N35", "收银员对帐", "Tform_qtdz", false},
            {"N55", "服务员销售报表", "Tform_ywy_tj", false},
            {"N36", "前台付款查询", "Tform_pay_cx", false},
            {"N37", "前台菜品销售查询", "Tform_sale_cx", false},
            {"N39", "销售时段分析", "Tform_sd_fx", false},
            {"N40", "菜品销售汇总查询", "Tform_lshz_cx", false},
            {"N41", "类别销售汇总", "Tform_lbxs_tj", false},
        }, nullptr},
        {"N100", "窗体", false, {
            {"N101", "前后排列", "@cascade", false},
            {"N103", "全部最小化", "@minimizeAll", false},
            {"N104", "左右排列", "@tileSideBySide", false},
            {"N105", "上下排列", "@tileStacked", false},
        }, nullptr},
        {"N53", "销售查询", false, {}, "@salesPurge"},
    };
    // A function-local static is built once on the first call, so the returned reference stays
    // valid for the whole run.
    return m;
}

const QList<Button>& buttons() {
    // Buttons carry no hidden flag: resetVisibility shows them all, and only the permission pass
    // hides one, by its caption. iconFor picks each button's icon from its target.
    static const QList<Button> b = {
        {"SpeedButton6", "收银", "@pos"},
        {"SpeedButton1", "菜品类别", "TForm_splb"},
        {"SpeedButton4", "菜品信息", "Tform_spxx"},
        {"SpeedButton5", "类别销售汇总", "Tform_lbxs_tj"},
        {"SpeedButton3", "会员卡登记", "Tform_hyk"},
        {"SpeedButton9", "日历", "TForm2"},
        {"SpeedButton11", "备份", "@backup"},
        {"SpeedButton7", "安装厨打控件", "@kitchenPort"},
        {"SpeedButton8", "帮助", "@help"},
        {"SpeedButton2", "退出系统", "@quit"},
    };
    return b;
}

}  // namespace menutable
