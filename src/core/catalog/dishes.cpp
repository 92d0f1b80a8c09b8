/*
 * Writes dish rows of spxx_info and builds the dish queries of the menu screens. The category
 * arrives as a node label; nodelabel::code takes the code out of it, and categoryExists must find
 * that code before anything is written. Typed prices go through priceText, and the cost and member
 * price loaded with the dish go through keptText. An insert stores cost 0 and the typed price as
 * both sj and hyj, while an update keeps the loaded cost and member price. proposeNumber suggests
 * the next number inside the category's prefix, and the query builders return SQL with its binds
 * for the caller to run.
 */
#include "catalog/dishes.h"

#include "catalog/categories.h"
#include "catalog/rowwrite.h"
#include "common/decimal.h"
#include "common/nodelabel.h"

#include <limits>

namespace catalog {

namespace {
const QString kOne = QStringLiteral("1");
const QString kZero = QStringLiteral("0");

// A price as written: empty counts as 0; false when it is not a number.
// Bound as a Decimal: a price beyond what a number column keeps is refused
// the same way on every engine.
bool priceText(const QString& typed, QVariant* out) {
    bool ok = false;
    const Decimal d = Decimal::parse(typed.trimmed(), &ok);
    if (!ok) return false;
    *out = QVariant::fromValue(d);
    return true;
}

// A price kept as stored (never typed here): at the column's four decimals.
bool keptText(const QString& stored, QVariant* out) {
    bool ok = false;
    const Decimal d = Decimal::parse(stored.trimmed(), &ok);
    if (!ok) return false;
    *out = QVariant::fromValue(d.rounded(Decimal::kStoredDecimals));
    return true;
}

QString notANumber(const QString& typed) { return QStringLiteral("“%1”不是有效的数字。").arg(typed.trimmed()); }
}  // namespace

// Checks run in a fixed order: category present, number present, category known, number free, then
// price. So a bad price is reported only once the keys pass.
DishSave insertDish(const Dish& d, QString* error) {
    const QString category = d.category.trimmed();
    const QString number = d.number.trimmed();
    if (category.isEmpty()) return DishSave::NoCategory;
    if (number.isEmpty()) return DishSave::NoNumber;
    const QString code = nodelabel::code(category);
    if (!categoryExists(code)) return DishSave::UnknownCategory;
    if (!db::query(QStringLiteral("select spno from spxx_info where spno=?"), {number}).isEmpty())
        return DishSave::Exists;
    QVariant price;
    if (!priceText(d.price, &price)) {
        if (error) *error = notANumber(d.price);
        return DishSave::Failed;
    }
    // jj (cost) starts at 0. sj and hyj both take the typed price.
    if (!db::exec(QStringLiteral("insert into spxx_info(spno,spmc,jj,sj,hyj,spdw,tc,lbno) "
                                 "values(?,?,CAST(? AS NUMERIC),CAST(? AS NUMERIC),CAST(? AS NUMERIC),?,?,?)"),
                  {number, d.name.trimmed(), kZero, price, price, d.unit.trimmed(), d.setMeal ? kOne : kZero, code},
                  error))
        return DishSave::Failed;
    return DishSave::Ok;
}

// Unlike insertDish, this has no NoNumber or Exists check. An empty number, or a number that
// matches no row, comes back as Failed.
DishSave updateDish(const Dish& d, QString* error) {
    const QString category = d.category.trimmed();
    if (category.isEmpty()) return DishSave::NoCategory;
    const QString code = nodelabel::code(category);
    if (!categoryExists(code)) return DishSave::UnknownCategory;
    QVariant price;
    if (!priceText(d.price, &price)) {
        if (error) *error = notANumber(d.price);
        return DishSave::Failed;
    }
    // The member price is set once, when the dish is created.
    QVariant cost = kZero;
    QVariant member = price;
    // A blank or unparsable kept cost is written as 0. A blank or unparsable kept member price
    // falls back to the typed price. Example: a kept member price of "12.5" with a typed price of
    // "15" leaves hyj at 12.5 and sets sj to 15.
    if (!d.keptCost.trimmed().isEmpty() && !keptText(d.keptCost, &cost)) cost = kZero;
    if (!d.keptMemberPrice.trimmed().isEmpty() && !keptText(d.keptMemberPrice, &member)) member = price;
    const QString number = d.number.trimmed();
    if (number.isEmpty()) return DishSave::Failed;
    if (writeRow(QStringLiteral("update spxx_info set spmc=?,spdw=?,lbno=?,tc=?,jj=CAST(? AS NUMERIC),"
                                "sj=CAST(? AS NUMERIC),hyj=CAST(? AS NUMERIC) where spno=?"),
                 {d.name.trimmed(), d.unit.trimmed(), code, d.setMeal ? kOne : kZero, cost, price, member, number},
                 error) != RowWrite::Written)
        return DishSave::Failed;
    return DishSave::Ok;
}

bool deleteDish(const QString& number, QString* error) {
    return writeRow(QStringLiteral("delete from spxx_info where spno=?"), {number.trimmed()}, error) ==
           RowWrite::Written;
}

NumberProposal proposeNumber(const QString& categoryCode) {
    NumberProposal p;
    const QString c = categoryCode.trimmed();
    if (c.isEmpty()) return p;
    // Reads every dish whose number starts with the category code.
    const db::Result r =
        db::query(QStringLiteral("select spno from spxx_info where substr(spno,1,?)=?"), {int(c.size()), c});
    // The greatest number compared as text: 3100 comes before 399.
    QString greatest;
    bool any = false;
    for (int i = 0; i < r.size(); ++i) {
        const QString n = r.value(i, 0);
        if (!any || n > greatest) greatest = n;
        any = true;
    }
    QString next;
    // With no dish yet, the number is the code followed by "01"; code "3" gives "301".
    if (!any) {
        next = c + QStringLiteral("01");
    } else {
        bool ok = false;
        // If the greatest number is not an integer, NotInteger is returned with that number, for
        // notIntegerText.
        const qlonglong n = greatest.trimmed().toLongLong(&ok);
        if (!ok) {
            p.kind = NumberProposal::Kind::NotInteger;
            p.number = greatest;
            return p;
        }
        // The greatest possible value has no next number, so Full is returned before n + 1 could
        // overflow.
        if (n == std::numeric_limits<qlonglong>::max()) {
            p.kind = NumberProposal::Kind::Full;
            return p;
        }
        next = QString::number(n + 1);
    }
    while (next.size() < 3) next.prepend(QLatin1Char('0'));
    // The proposal must keep the category prefix. Example: for code "3" with "399" stored, 399 + 1
    // is "400", which does not start with "3", so the result is Full.
    if (!next.startsWith(c)) {
        p.kind = NumberProposal::Kind::Full;
        return p;
    }
    p.kind = NumberProposal::Kind::Proposed;
    p.number = next;
    return p;
}

QString notIntegerText(const QString& number) {
    return QStringLiteral("“%1”不是有效的整数，无法自动生成菜品编号，请手工填写菜品编号。").arg(number);
}

Query allDishesQuery() { return {QStringLiteral("select * from spxx_info order by spno"), {}}; }

// The code is matched as a prefix and not trimmed. The join leaves out dishes whose lbno names no
// category, and otherDishesQuery lists those.
Query categoryDishesQuery(const QString& code) {
    return {QStringLiteral("select a.*,b.lbmc from spxx_info a,splb_info b where a.lbno=b.lbno and substr(a.lbno,1,?)=?"),
            {int(code.size()), code}};
}

Query otherDishesQuery() {
    return {QStringLiteral("select a.* from spxx_info a where a.lbno is null or a.lbno not in (select lbno from splb_info)"),
            {}};
}

// Backslashes are doubled first, so the backslashes added for % and _ are not doubled again.
// Example: "50%_off" becomes "%50\%\_off%".
QString containsPattern(const QString& text) {
    QString t = text.toLower();
    t.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    t.replace(QLatin1Char('%'), QStringLiteral("\\%"));
    t.replace(QLatin1Char('_'), QStringLiteral("\\_"));
    return QLatin1Char('%') + t + QLatin1Char('%');
}

// The text must equal spno or tiaoma exactly, or appear anywhere in the lowercased name, spec or
// unit. An empty text therefore matches every dish whose name, spec or unit is not null.
Query lookupQuery(const LookupConditions& c) {
    const QString t = c.text.trimmed();
    const QString like = containsPattern(t);
    Query q;
    q.sql = QStringLiteral(
        "select a.*,b.lbmc from spxx_info a,splb_info b where a.lbno=b.lbno and "
        "(a.spno=? or a.tiaoma=? or lower(a.spmc) like ? escape '\\' or lower(a.spgg) like ? escape '\\'"
        " or lower(a.spdw) like ? escape '\\')");
    q.binds = {t, t, like, like, like};
    // A typed cost or price filters for an equal numeric value, read through Decimal::fromText.
    if (!c.cost.trimmed().isEmpty()) {
        q.sql += QStringLiteral(" and a.jj=CAST(? AS NUMERIC)");
        q.binds << Decimal::fromText(c.cost).toString();
    }
    if (!c.price.trimmed().isEmpty()) {
        q.sql += QStringLiteral(" and a.sj=CAST(? AS NUMERIC)");
        q.binds << Decimal::fromText(c.price).toString();
    }
    const QString category = c.category.trimmed();
    if (!category.isEmpty()) {
        // The category is matched as a prefix of lbno, and the supplier below as an exact
        // last_gys.
        q.sql += QStringLiteral(" and substr(a.lbno,1,?)=?");
        q.binds << int(category.size()) << category;
    }
    if (!c.supplier.trimmed().isEmpty()) {
        q.sql += QStringLiteral(" and a.last_gys=?");
        q.binds << c.supplier.trimmed();
    }
    q.sql += QStringLiteral(" order by a.spno");
    return q;
}

}  // namespace catalog
