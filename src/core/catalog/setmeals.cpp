/*
 * Reads set meals and their components (tccf joined to spxx_info), totals a component list, and
 * writes component additions, removals and grid edits. Updates and deletes go through writeRow, so
 * an edit whose row has vanished fails instead of passing silently. Typed numbers pass through
 * cellNumber before any statement runs.
 */
#include "catalog/setmeals.h"
#include "frontdesk/lookups.h"

#include "catalog/dishes.h"
#include "catalog/rowwrite.h"
#include "common/decimal.h"

namespace catalog {

namespace {
// A number as typed into a grid cell: empty is null.
bool cellNumber(const QString& typed, QVariant* out, QString* error) {
    const QString t = typed.trimmed();
    // A blank cell becomes a null QVariant, so the update binds null instead of 0.
    if (t.isEmpty()) {
        *out = QVariant();
        return true;
    }
    bool ok = false;
    const Decimal d = Decimal::parse(t, &ok);
    if (!ok) {
        if (error) *error = QStringLiteral("“%1”不是有效的数字。").arg(t);
        return false;
    }
    *out = QVariant::fromValue(d);  // refused by the db module beyond what the column keeps
    return true;
}
}  // namespace

db::Result setMeals() { return db::query(lookups::setMeals()); }

db::Result components(const QString& setMeal) {
    return db::query(QStringLiteral("select a.cfno,b.spmc,a.sl,b.sj from tccf a,spxx_info b where a.cfno=b.spno"
                                    " and a.spno=? order by a.cfno"),
                     {setMeal});
}

ComponentTotals componentTotals(const QList<QPair<QString, QString>>& lines) {
    ComponentTotals t;
    for (const auto& [quantity, price] : lines) {
        const Decimal sl = Decimal::fromText(quantity);
        // Decimal::fromText turns an empty or unparsable text into 0, so such a line adds nothing.
        // For example, lines (2, 12.5) and (1, empty) give quantity 3 and amount 25.
        t.quantity += sl;
        t.amount += sl * Decimal::fromText(price);
    }
    return t;
}

ComponentTotals componentTotals(const db::Result& r) {
    QList<QPair<QString, QString>> lines;
    // Columns are read by name, so the order of the result's columns does not matter.
    for (int i = 0; i < r.size(); ++i) lines.append({r.value(i, "sl"), r.value(i, "sj")});
    return componentTotals(lines);
}

QString totalsCaption(const ComponentTotals& t) {
    return QStringLiteral("成分     数量:") + t.quantity.toString() + QStringLiteral("     金额:") + t.amount.toString();
}

db::Result componentCandidates(const QString& text) {
    // One pattern is bound twice, once for the number and once for the name. The coalesce keeps
    // dishes whose tc is null, which a plain <> '1' would drop.
    const QString like = containsPattern(text.trimmed());
    return db::query(
        QStringLiteral("select spxx_info.spno,spxx_info.spmc,spxx_info.spdw,spxx_info.sj,splb_info.lbmc as lbno"
                       " from spxx_info left join splb_info on spxx_info.lbno=splb_info.lbno"
                       " where coalesce(spxx_info.tc,'')<>'1'"
                       " and (lower(spxx_info.spno) like ? escape '\\' or lower(spxx_info.spmc) like ? escape '\\')"
                       " order by spxx_info.spno"),
        {like, like});
}

AddComponent addComponent(const QString& setMeal, const QString& dish, QString* error) {
    // The existence check runs before the insert, so a duplicate is reported as Duplicate rather
    // than as a database error.
    if (!db::query(QStringLiteral("select cfno from tccf where spno=? and cfno=?"), {setMeal, dish}).isEmpty())
        return AddComponent::Duplicate;
    if (!db::exec(QStringLiteral("insert into tccf(spno,cfno,sl) values(?,?,1)"), {setMeal, dish}, error))
        return AddComponent::Failed;
    return AddComponent::Added;
}

bool removeComponent(const QString& setMeal, const QString& dish, QString* error) {
    return writeRow(QStringLiteral("delete from tccf where spno=? and cfno=?"), {setMeal, dish}, error) ==
           RowWrite::Written;
}

bool setDishPrice(const QString& dish, const QString& price, QString* error) {
    QVariant v;
    // A number that is refused returns before any write, leaving cellNumber's message in *error.
    if (!cellNumber(price, &v, error)) return false;
    return writeRow(QStringLiteral("update spxx_info set sj=CAST(? AS NUMERIC) where spno=?"), {v, dish}, error) ==
           RowWrite::Written;
}

bool setComponentQuantity(const QString& setMeal, const QString& dish, const QString& quantity, QString* error) {
    QVariant v;
    if (!cellNumber(quantity, &v, error)) return false;
    return writeRow(QStringLiteral("update tccf set sl=CAST(? AS NUMERIC) where spno=? and cfno=?"),
                    {v, setMeal, dish}, error) == RowWrite::Written;
}

}  // namespace catalog
