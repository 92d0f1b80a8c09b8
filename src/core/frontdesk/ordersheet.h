#pragma once
// The order sheet of the cashier screen without widgets: its lines of 16 text
// cells (as the order grid shows them), the current line, adding a dish with
// its set-meal components, the price and quantity keys, the kitchen mark,
// deleting lines, and the recalculation.
//
// Lines are indexed from 0; line i is row i + 1 of the order grid (row 0 is
// the title row). An empty sheet has one line whose name (cell 2) is empty.
#include "frontdesk/orderline.h"
#include "frontdesk/pricing.h"

#include <QDate>
#include <QString>
#include <QVector>

namespace frontdesk {

// A dish as the Enter action reads it: the dish joined to its own category,
// the category's points ratio, today's special prices, and for a set meal its
// components.
struct DishInfo {
    QString spno, spmc, tc, tiaoma, sj, jj, lbno;
    QString cd, zf;           // of the dish's category
    QString jfbl;             // lbjf.jfbl of the category; empty when none
    QString special;          // tjd_pos.sptj of a "D" sheet valid today; empty when none
    QString memberSpecial;    // tjd_pos.sptj of an "H" sheet valid today; empty when none
    struct Component {
        QString cfno, spmc, sl, cd;
    };
    QVector<Component> components;  // set meals only

    bool isSetMeal() const { return tc.trimmed() == QLatin1String("1"); }
};

enum class Lookup { Found, NotFound, Failed };

// Finds the dish whose number or barcode is `code` (a number match is taken
// before a barcode match). `today` decides which special prices are valid.
Lookup lookupDish(const QString& code, const QDate& today, DishInfo* dish, QString* error = nullptr);

// What the Enter action did.
enum class Entry {
    Added,
    NoCode,      // "没有菜品！"
    NoQuantity,  // "数量不能为空！"
    NotFound,    // "无此商品！"
    NoPrice,     // "该商品售价为零，不能销售！"
    Failed,      // a statement failed (the reason in *error)
};
// The message shown for an entry that added nothing (empty for Added/Failed).
QString entryMessage(Entry e);

class OrderSheet {
public:
    OrderSheet();

    // Lines (grid rows after the title row); always at least one.
    int lineCount() const { return int(lines_.size()); }
    const orderline::Lines& lines() const { return lines_; }
    const orderline::Line& line(int i) const { return lines_.at(i); }
    QString cell(int i, int column) const;
    void setCell(int i, int column, const QString& text);
    // Replaces every line (a recalled sheet); no lines gives an empty sheet.
    void setLines(const orderline::Lines& lines);
    // The sheet has lines: cell 2 of line 1 is not empty.
    bool hasLines() const { return !lines_.first().at(orderline::Name).isEmpty(); }
    // Empties the sheet: one empty line, current line 0, column 1.
    void clear();

    int current() const { return current_; }
    void setCurrent(int i);  // clamped to the lines
    int currentColumn() const { return column_; }
    void setCurrentColumn(int column) { column_ = column; }

    // Adds a dish as the Enter action does (after its checks): fills the one
    // empty line or appends a line, which becomes current, then a component
    // line per component of a set meal. Returns the index of the dish's line.
    // Cells 0, 5, 7 and 11 are left to recalc().
    int addDish(const DishInfo& dish, const QString& quantity, bool refund);
    // The whole Enter action without its screen part: checks, lookup, add.
    // *dishNo receives the number of the dish found (also when it has no price).
    Entry enter(const QString& code, const QString& quantity, bool refund, const QDate& today,
                QString* error = nullptr, QString* dishNo = nullptr);

    // Removes line i: nothing for a line without a name; the only line is
    // emptied; otherwise the lines below move up. The current line becomes
    // line i (or the last line). Does not recalc. True when a line went.
    bool removeLine(int i);
    // 删菜Del: removes line i and, when it is a set meal, the component lines
    // that follow it. Returns the number of lines removed.
    int removeWithComponents(int i);

    // The price key: cells 5 and 4 of the current line become `price`. False
    // (nothing changed) on an empty sheet or a component line.
    bool setPrice(const QString& price);
    // The quantity key: cell 6 of the current line. False on an empty sheet.
    bool setQuantity(const QString& quantity);
    // Switches the kitchen mark of line i; false for a line without a dish number.
    bool toggleKitchen(int i);

    // Prices the lines changed since the last recalculation and gives the totals.
    pricing::Totals recalc(const pricing::Context& context) { return recalc_.run(lines_, context); }
    QString salePoints() const { return pricing::salePoints(lines_); }

private:
    orderline::Lines lines_;
    pricing::Recalculation recalc_;  // told of every change to the lines
    int current_ = 0;
    int column_ = orderline::DishNo;
};

}  // namespace frontdesk
