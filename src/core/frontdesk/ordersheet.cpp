/*
 * Builds the cashier's order sheet: lookupDish reads one dish with its category marks, today's
 * special prices and any set-meal components, and OrderSheet::enter checks the typed code and
 * quantity, looks the dish up and hands it to addDish, which writes the dish's cells plus one line
 * per component. Every edit of lines_ is reported to recalc_ (lineChanged, linesMovedFrom or
 * reset), so that a later recalc() prices only what changed. The sheet keeps at least one line; an
 * empty sheet is one line with an empty name, which addDish fills instead of appending after it.
 */
#include "frontdesk/ordersheet.h"
#include "frontdesk/lookups.h"

#include "common/decimal.h"
#include "db/db.h"

namespace frontdesk {

using namespace orderline;

namespace {
const QString kKitchen = QStringLiteral("厨打");
const QString kSetMeal = QStringLiteral("(套菜)");
const QString kSetMealPrice = QStringLiteral("套菜");
const QString kOne = QStringLiteral("1");
const QString kZero = QStringLiteral("0");

// Gives "厨打" only when the category's cd trims to "1" and the line is a sale; for example cd " 1"
// gives "厨打" on a sale and an empty mark on a refund.
QString kitchenMark(const QString& cd, bool refund) {
    return !refund && cd.trimmed() == kOne ? kKitchen : QString();
}
}  // namespace

// *dish is reset first, so NotFound leaves it default; a later failing statement returns Failed
// with *dish partly filled from the steps already done.
Lookup lookupDish(const QString& code, const QDate& today, DishInfo* dish, QString* error) {
    *dish = DishInfo();
    // The dish joined to its own category, by number or barcode (both indexed);
    // a number match comes first. The category's points ratio comes along.
    const db::Result r = db::query(lookups::dishByCode(), {code, code, code});
    if (!r.ok()) {
        if (error) *error = r.error();
        return Lookup::Failed;
    }
    if (r.isEmpty()) return Lookup::NotFound;
    dish->tc = r.value(0, "tc");
    dish->spno = r.value(0, "spno");
    dish->tiaoma = r.value(0, "tiaoma");
    dish->spmc = r.value(0, "spmc");
    dish->sj = r.value(0, "sj");
    dish->lbno = r.value(0, "lbno");
    dish->jj = r.value(0, "jj");
    dish->cd = r.value(0, "cd");
    dish->zf = r.value(0, "zf");
    dish->jfbl = r.value(0, "jfbl");

    // Today's special prices: "D" sheets for everybody, "H" sheets for members.
    // The daily times of a special-price sheet are not consulted.
    const QString day = db::dateText(today);
    const db::Result s = db::query(lookups::specialPricesOfDay(), {dish->spno, day, day});
    if (!s.ok()) {
        if (error) *error = s.error();
        return Lookup::Failed;
    }
    // The rows come ordered by sheet number, so the first valid "D" sheet and the first valid "H"
    // sheet in that order win; for example, with D001 and D002 both valid today, D001's price is
    // taken.
    bool haveD = false, haveH = false;
    for (int i = 0; i < s.size(); ++i) {
        const QString sheet = s.value(i, "sheetno");
        if (!haveD && sheet.startsWith(QLatin1Char('D'))) {
            dish->special = s.value(i, "sptj");
            haveD = true;
        } else if (!haveH && sheet.startsWith(QLatin1Char('H'))) {
            dish->memberSpecial = s.value(i, "sptj");
            haveH = true;
        }
    }

    // Components are read only when tc trims to "1"; they come in component-number order, which is
    // the order their lines are appended.
    if (dish->isSetMeal()) {
        const db::Result c = db::query(lookups::setMealComponents(), {dish->spno});
        if (!c.ok()) {
            if (error) *error = c.error();
            return Lookup::Failed;
        }
        for (int i = 0; i < c.size(); ++i)
            dish->components.append({c.value(i, "cfno"), c.value(i, "spmc"), c.value(i, "sl"), c.value(i, "cd")});
    }
    return Lookup::Found;
}

// Added and Failed give an empty text; for Failed the reason is the statement error already in
// *error.
QString entryMessage(Entry e) {
    switch (e) {
    case Entry::NoCode: return QStringLiteral("没有菜品！");
    case Entry::NoQuantity: return QStringLiteral("数量不能为空！");
    case Entry::NotFound: return QStringLiteral("无此商品！");
    case Entry::NoPrice: return QStringLiteral("该商品售价为零，不能销售！");
    case Entry::Added:
    case Entry::Failed: break;
    }
    return QString();
}

// Starting from clear() puts the one empty line in place before any other call.
OrderSheet::OrderSheet() { clear(); }

QString OrderSheet::cell(int i, int column) const {
    if (i < 0 || i >= lines_.size() || column < 0 || column >= ColumnCount) return QString();
    return lines_[i][column];
}

void OrderSheet::setCell(int i, int column, const QString& text) {
    if (i < 0 || i >= lines_.size() || column < 0 || column >= ColumnCount) return;
    lines_[i][column] = text;
    recalc_.lineChanged(i);
}

void OrderSheet::setLines(const Lines& lines) {
    lines_ = lines;
    // Short lines are padded with empty cells and long ones cut to 16, so every cell access by
    // column stays in range.
    for (Line& l : lines_) l.resize(ColumnCount);
    if (lines_.isEmpty()) lines_.append(emptyLine());
    // Every line is new, so the pending change marks are dropped.
    recalc_.reset();
    // Re-clamps the old current index to the new line count.
    setCurrent(current_);
}

void OrderSheet::clear() {
    lines_ = Lines{emptyLine()};
    recalc_.reset();
    current_ = 0;
    column_ = DishNo;
}

// lines_ is never empty, so the upper bound is at least 0; with 3 lines, 7 becomes 2 and -1
// becomes 0.
void OrderSheet::setCurrent(int i) { current_ = qBound(0, i, int(lines_.size()) - 1); }

int OrderSheet::addDish(const DishInfo& dish, const QString& quantity, bool refund) {
    // The one empty line of an empty sheet is filled; otherwise a line is added.
    if (!(lines_.size() == 1 && lines_[current_][Name].isEmpty())) {
        // Appending happens unless the sheet is exactly one line with an empty name; that single
        // line has index 0, the only value current_ can then have.
        lines_.append(emptyLine());
        current_ = int(lines_.size()) - 1;
    } else {
        lines_[current_] = emptyLine();
    }
    const int at = current_;
    recalc_.lineChanged(at);
    Line& l = lines_[at];
    // A zf of "1" shows as "支付"; any other value is copied as it is.
    const QString zf = dish.zf == kOne ? QStringLiteral("支付") : dish.zf;
    // A ratio that reads as zero (including the empty text when lbjf has no row) becomes "1", so
    // the points, amount divided by ratio, never divide by zero.
    const QString ratio = Decimal::fromText(dish.jfbl).isZero() ? kOne : dish.jfbl;
    l[DishNo] = dish.spno;
    l[Name] = dish.isSetMeal() ? dish.spmc + kSetMeal : dish.spmc;
    l[PayMark] = zf;
    l[RegularPrice] = Decimal::fromText(dish.sj).toString();
    l[Quantity] = quantity;
    l[CostPrice] = Decimal::fromText(dish.jj).toString();
    l[Category] = dish.lbno;
    l[PointsRatio] = ratio;
    // Special is "0" without a "D" price; the member special goes through Decimal, so its empty
    // text becomes Decimal's text for zero.
    l[Special] = dish.special.isEmpty() ? kZero : dish.special;
    l[MemberSpecial] = Decimal::fromText(dish.memberSpecial).toString();
    l[Kitchen] = kitchenMark(dish.cd, refund);
    if (dish.isSetMeal()) {
        const Decimal q = Decimal::fromText(quantity);
        for (const DishInfo::Component& c : dish.components) {
            Line part = emptyLine();
            part[DishNo] = c.cfno;
            part[Name] = c.spmc;
            part[UnitPrice] = kSetMealPrice;
            // Kept with four decimals, as it is recorded.
            part[Quantity] = (q * Decimal::fromText(c.sl)).rounded(4).toString();
            part[Kitchen] = kitchenMark(c.cd, refund);
            lines_.append(part);
        }
    }
    // The dish line's index is returned and stays current; the component lines follow it.
    return at;
}

Entry OrderSheet::enter(const QString& code, const QString& quantity, bool refund, const QDate& today,
                        QString* error, QString* dishNo) {
    const QString c = code.trimmed();
    const QString q = quantity.trimmed();
    // Both texts are trimmed, and an empty code is reported before an empty quantity.
    if (c.isEmpty()) return Entry::NoCode;
    if (q.isEmpty()) return Entry::NoQuantity;
    DishInfo dish;
    switch (lookupDish(c, today, &dish, error)) {
    case Lookup::Failed: return Entry::Failed;
    case Lookup::NotFound: return Entry::NotFound;
    case Lookup::Found: break;
    }
    // Set before the price check, so the caller can name a dish refused for its zero price.
    if (dishNo) *dishNo = dish.spno;
    // A sale price that reads as zero refuses the dish before anything is added.
    if (Decimal::fromText(dish.sj).isZero()) return Entry::NoPrice;
    addDish(dish, q, refund);
    return Entry::Added;
}

bool OrderSheet::removeLine(int i) {
    // A line without a name counts as nothing to remove, so on an empty sheet this fails.
    if (i < 0 || i >= lines_.size() || lines_[i][Name].isEmpty()) return false;
    // The only line is emptied instead of removed, keeping at least one line.
    if (lines_.size() == 1) {
        lines_[0] = emptyLine();
    } else {
        lines_.remove(i);
    }
    // Every line from i on has a new index (or, for the only line, new content).
    recalc_.linesMovedFrom(i);
    setCurrent(i);
    return true;
}

int OrderSheet::removeWithComponents(int i) {
    if (i < 0 || i >= lines_.size()) return 0;
    // Read before the removal, since the line at i changes once it goes.
    const bool setMeal = lines_[i][Name].contains(kSetMeal);
    if (!removeLine(i)) return 0;
    int removed = 1;
    // A set meal takes its component lines along; the line now at i is the next.
    while (setMeal && i < lines_.size() && isComponent(lines_[i]) && removeLine(i)) ++removed;
    return removed;
}

bool OrderSheet::setPrice(const QString& price) {
    // hasLines looks only at the first line's name; component lines keep their "套菜" price.
    if (!hasLines() || isComponent(lines_[current_])) return false;
    lines_[current_][UnitPrice] = price;
    lines_[current_][RegularPrice] = price;
    recalc_.lineChanged(current_);
    return true;
}

bool OrderSheet::setQuantity(const QString& quantity) {
    // Unlike the price key, this also changes a component line.
    if (!hasLines()) return false;
    lines_[current_][Quantity] = quantity;
    recalc_.lineChanged(current_);
    return true;
}

bool OrderSheet::toggleKitchen(int i) {
    if (i < 0 || i >= lines_.size() || lines_[i][DishNo].isEmpty()) return false;
    QString& k = lines_[i][Kitchen];
    // Switches between "厨打" and empty; the "√" of cell 15 is not touched.
    k = k.isEmpty() ? kKitchen : QString();
    recalc_.lineChanged(i);
    return true;
}

}  // namespace frontdesk
