#pragma once
// The month calendar's arithmetic without widgets: which dates it accepts,
// the 42 days of a month page, how keys and title arrows move the date, the
// cell layout of the control and the cutting of festival texts to their area.
#include <QDate>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <functional>

namespace calendar {

// The calendar shows years 1900..2100 only.
constexpr int kFirstYear = 1900;
constexpr int kLastYear = 2100;
bool acceptsDate(const QDate& date);

// First day of the page of a date's month: the Sunday on or before the 1st,
// or the Sunday a week earlier when the 1st is itself a Sunday, so that the
// page always opens with a few days of the previous month.
QDate firstShownDay(const QDate& date);
constexpr int kCells = 42;  // six weeks of seven days, Sunday first

// Moves of the date by the keys and the title arrows. Month and year moves keep
// the day of the month, or take the month's last day when it is shorter. The
// result may lie outside the accepted years; the control refuses it then.
enum class Move {
    PrevYear, PrevMonth, NextMonth, NextYear,  // title arrows, Page Up/Down
    MonthStart, MonthEnd,                       // Home, End
    PrevDay, NextDay, PrevWeek, NextWeek,       // Left, Right, Up, Down
};
QDate moved(const QDate& date, Move move);

// Where things are in a control of the given client size: seven columns of
// width W = width div 7 and eight rows of height H = height div 8; the title
// band, the week-name band, then six rows of days. Within a cell the lunar
// text takes the right part (W / hScale wide), the festival text the bottom
// strip (H / vScale high) and the day number the rest.
struct Layout {
    int colWidth = 0;
    int rowHeight = 0;
    int lunarWidth = 0;
    int festivalHeight = 0;
    QRect title, week, grid;

    QRect cell(int index) const;          // index 0..41
    QRect dayArea(int index) const;
    QRect lunarArea(int index) const;
    QRect festivalArea(int index) const;
    QRect weekColumn(int column) const;   // column 0 (Sunday) .. 6
    int cellAt(const QPoint& p) const;    // -1 outside the day grid
};
Layout layoutFor(const QSize& client, double hScale, double vScale);

// How many bytes of festival text a cell's festival area holds: from "九九九",
// one "九" more while the text still fits; the bytes of the first text that no
// longer fits, minus 2. `fits` tells whether a text fits the area.
int festivalByteLimit(const std::function<bool(const QString&)>& fits);
// A festival text longer than the limit (in GBK bytes) is cut to limit - 2
// bytes without splitting a character, and "…" is appended.
QString fitFestivalText(const QString& text, int limit);

// The title's four arrows, "《" "〈" "〉" "》", and what their hints say.
enum class Arrow { PrevYear, PrevMonth, NextMonth, NextYear };
QString arrowText(Arrow a);
QString arrowHint(Arrow a);  // "上一年", "上一月", "下一月", "下一年"
Move arrowMove(Arrow a);

}  // namespace calendar
