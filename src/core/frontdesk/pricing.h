#pragma once
// Pricing of an order sheet: which price a line is charged, its amount and
// points, and the sheet's totals (the recalculation the cashier screen runs
// after every change), and the member points of a sale.
#include "frontdesk/orderline.h"

#include "common/decimal.h"

#include <QDateTime>
#include <QString>
#include <vector>

namespace pricing {

// What the recalculation reads besides the lines.
struct Context {
    bool member = false;    // the sheet has a member card (hykno not empty)
    bool refund = false;    // the screen is in 退货
    QString fenset;         // pos_set.fenset
    QString categoryNames;  // "lbno:lbmc." for every category (edt_lbmc)
};

// What the recalculation gives the screen's fields.
struct Totals {
    QString total;          // hjje and zhjje: after the 四舍五入 rule
    QString rawTotal;       // the unrounded total, shortest form
    int lineCount = 0;      // zsl
    QString points;         // zjfz: sum of the lines' points
    QString portions;       // hj: "name:count份 " per category digit 1–9
    QString totalLabel;     // lzj: " 合计：" + unrounded total + "元 "
    QString memberPoints;   // l_bcjf: "本次积分:" + SalePoints with a member card, else empty
};

// The unit price charged for a line: the special price for everyone when it is
// set and below the regular price; with a member card the member special price
// when it is set and below that special price, or when there is no special.
QString unitPrice(const QString& regular, const QString& special, const QString& memberSpecial, bool member);

// The sheet total as shown: with "四舍五入" one decimal, a second decimal of 5
// rounding up; otherwise the shortest form.
QString totalText(const Decimal& total, const QString& fenset);

// The name of category `digit` in the "lbno:lbmc." list: the text after the
// first "digit:" up to the next "."; empty when the list has none.
QString categoryName(const QString& names, int digit);

// Recomputes cells 0, 5, 7 and 11 of every line (and clears the kitchen marks
// of a refund sheet) and returns the totals. A quantity or price with more
// than four decimals is first rounded to four (half away from zero), as it
// is recorded.
Totals recalc(orderline::Lines& lines, const Context& context);

// One line's share of the totals, as the recalculation leaves the line.
struct LineTotals {
    Decimal amount, points, portion;
    Decimal regularAmount;  // the amount when sold at the regular price (member points)
    int category = 0;       // the dish number's first digit 1–9, 0 for none
    bool last = false;      // computed as the sheet's last line
};
// Recomputes line i of n lines as recalc() does and gives its share.
LineTotals recalcLine(orderline::Line& line, int i, int n, const Context& context);
Totals totalsOf(const std::vector<LineTotals>& shares, const Context& context);

// The recalculation of a sheet that keeps each line's share: a line its owner
// has not reported changed since the last run is not computed again (on a long
// sheet a ring-up then prices one line, not all). Same cells and totals as
// recalc().
class Recalculation {
public:
    void lineChanged(int i);     // the cells of line i changed
    void linesMovedFrom(int i);  // lines from i on went or moved up
    void reset();                // any line may have changed
    Totals run(orderline::Lines& lines, const Context& context);

private:
    std::vector<LineTotals> shares_;
    std::vector<bool> known_;
    bool ran_ = false, member_ = false, refund_ = false;
};

// This sale's member points: the amounts of the lines sold at their regular
// price, divided by 10, integer part.
QString salePoints(const orderline::Lines& lines);
// A line's part of them (nothing for a component line) and the points of a sum of such parts.
Decimal regularAmount(const orderline::Line& line);
QString pointsOfRegular(const Decimal& sum);

// The quantity rule of the order grid: a quantity longer than 11 characters or
// above 9999 is wrong; one that begins like a scanned barcode ("69", "0000")
// is reported twice.
enum class QuantityCheck { Ok, Wrong, WrongScanned };
QuantityCheck checkQuantity(const QString& quantity);

}  // namespace pricing
