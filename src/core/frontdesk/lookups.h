#pragma once
// The lookups the till runs per key press or window open, in one place: the
// code runs them from here, and the tests check that each finds its rows
// through a key or an index and never reads a whole table.
#include <QList>
#include <QString>

namespace lookups {

// A dish by number or barcode (number first), with its category's kitchen
// marks and points ratio. Binds: code, code, code.
inline QString dishByCode() {
    return QStringLiteral("select a.tc,a.spno,a.tiaoma,a.spmc,a.sj,a.lbno,a.jj,a.hyj,b.cd,b.zf,c.jfbl"
                          " from spxx_info a inner join splb_info b on a.lbno=b.lbno"
                          " left join lbjf c on c.lbno=a.lbno"
                          " where a.spno=? or a.tiaoma=?"
                          " order by case when a.spno=? then 0 else 1 end limit 1");
}
// A dish's special prices on a day ("D" sheets for everybody, "H" for
// members). Binds: dish, day, day.
inline QString specialPricesOfDay() {
    return QStringLiteral("select sheetno,sptj from tjd_pos where spno=? and ksdate<=? and jsdate>=?"
                          " and (sheetno like 'D%' or sheetno like 'H%') order by sheetno");
}
// A set meal's components with their kitchen marks. Binds: set meal.
inline QString setMealComponents() {
    return QStringLiteral("select a.cfno,b.spmc,a.sl,c.cd,c.zf from spxx_info b,tccf a,splb_info c where"
                          " a.cfno=b.spno and b.lbno=c.lbno and a.spno=? order by a.cfno");
}
// Every set meal.
inline QString setMeals() { return QStringLiteral("select * from spxx_info where tc='1' order by spno"); }
// The dishes of a category (the touch pad). Binds: category.
inline QString dishesOfCategory() {
    return QStringLiteral("select spno,spmc,sj from spxx_info where lbno=? order by spno");
}
// A category. Binds: category.
inline QString category() { return QStringLiteral("select * from splb_info where lbno=?"); }
// A member card. Binds: card.
inline QString memberCard() { return QStringLiteral("select * from hyk_info where hykno=?"); }
// A member's points. Binds: card.
inline QString memberPoints() { return QStringLiteral("select dqjf from hyk_fen where hykno=?"); }
// A stored-value card. Binds: card.
inline QString wallet() { return QStringLiteral("select * from czk_info where czkno=?"); }
// Is a sheet number used by a payment row or a sale line? Binds: number, number.
inline QString sheetNumberTaken() {
    return QStringLiteral("select (select count(*) from pos_payflow where sheetno=?)"
                          " + (select count(*) from pos_saleflow where sheetno=?) as n");
}
// Is a waiter number taken? Binds: number.
inline QString waiterTaken() { return QStringLiteral("select userid from ywy_info where userid=?"); }
// A user at the login. Binds: user id.
inline QString login() {
    return QStringLiteral("select userid,pass,quanxian,case when pass is null then 1 else 0 end as nopass "
                          "from userinfo where userid=?");
}

struct Named {
    const char* what;
    QString sql;
};
// Every lookup above, named.
inline QList<Named> all() {
    return {{"dish by number or barcode", dishByCode()},
            {"special prices of the day", specialPricesOfDay()},
            {"set meal components", setMealComponents()},
            {"set meals", setMeals()},
            {"dishes of a category", dishesOfCategory()},
            {"category", category()},
            {"member card", memberCard()},
            {"member points", memberPoints()},
            {"wallet", wallet()},
            {"sheet number taken", sheetNumberTaken()},
            {"waiter", waiterTaken()},
            {"user", login()}};
}

}  // namespace lookups
