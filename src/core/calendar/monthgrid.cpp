/*
 * Pure calculations behind the month calendar control, with no widgets. acceptsDate limits dates
 * to the year range, and firstShownDay fixes the first of the 42 cells of a page. moved and
 * arrowMove turn keys and title arrows into new dates. layoutFor cuts a client size into the title
 * band, the week-name band and the day grid, and Layout then maps cell indexes to rectangles and
 * points back to indexes. festivalByteLimit and fitFestivalText measure and cut festival text in
 * GBK bytes.
 */
#include "calendar/monthgrid.h"

#include "common/gbk.h"

#include <QtMath>

namespace calendar {

bool acceptsDate(const QDate& date)
{
    return date.isValid() && date.year() >= kFirstYear && date.year() <= kLastYear;
}

QDate firstShownDay(const QDate& date)
{
    if (!date.isValid())
        return {};
    const QDate first(date.year(), date.month(), 1);
    // QDate::dayOfWeek gives Monday 1 .. Sunday 7, so the modulo makes Sunday 0 and gives the
    // number of days back to the Sunday before. For example, a 1st that falls on a Wednesday (3)
    // starts the page three days earlier.
    const int back = first.dayOfWeek() % 7;  // 0 on a Sunday
    return first.addDays(back == 0 ? -7 : -back);
}

QDate moved(const QDate& date, Move move)
{
    if (!date.isValid())
        return {};
    // Qt's addMonths and addYears clamp the day to the target month's length, so Jan 31 moved by
    // NextMonth becomes the last day of February.
    switch (move) {
    case Move::PrevYear: return date.addYears(-1);
    case Move::PrevMonth: return date.addMonths(-1);
    case Move::NextMonth: return date.addMonths(1);
    case Move::NextYear: return date.addYears(1);
    case Move::MonthStart: return QDate(date.year(), date.month(), 1);
    case Move::MonthEnd: return QDate(date.year(), date.month(), date.daysInMonth());
    case Move::PrevDay: return date.addDays(-1);
    case Move::NextDay: return date.addDays(1);
    case Move::PrevWeek: return date.addDays(-7);
    case Move::NextWeek: return date.addDays(7);
    }
    // Reached only for a value outside the enumerators.
    return {};
}

QRect Layout::cell(int index) const
{
    if (index < 0 || index >= kCells)
        return {};
    // Cells run row by row, seven to a row: index 9 is column 2 of row 1.
    return QRect(grid.left() + (index % 7) * colWidth, grid.top() + (index / 7) * rowHeight,
                 colWidth, rowHeight);
}

QRect Layout::dayArea(int index) const
{
    const QRect c = cell(index);
    if (c.isNull())
        return {};
    // The day number keeps the top-left part, with the lunar strip taken off the right and the
    // festival strip taken off the bottom.
    return QRect(c.left(), c.top(), c.width() - lunarWidth, c.height() - festivalHeight);
}

QRect Layout::lunarArea(int index) const
{
    const QRect c = cell(index);
    if (c.isNull())
        return {};
    // QRect::right() is left + width - 1, so the +1 gives the right edge past the last pixel and
    // the area ends exactly at the cell's edge.
    return QRect(c.right() + 1 - lunarWidth, c.top(), lunarWidth, c.height() - festivalHeight);
}

QRect Layout::festivalArea(int index) const
{
    const QRect c = cell(index);
    if (c.isNull())
        return {};
    return QRect(c.left(), c.bottom() + 1 - festivalHeight, c.width(), festivalHeight);
}

QRect Layout::weekColumn(int column) const
{
    if (column < 0 || column > 6)
        return {};
    return QRect(week.left() + column * colWidth, week.top(), colWidth, week.height());
}

int Layout::cellAt(const QPoint& p) const
{
    // The zero checks keep the divisions below from dividing by zero before layoutFor has run on a
    // real size.
    if (colWidth <= 0 || rowHeight <= 0 || p.x() < grid.left() || p.y() < grid.top())
        return -1;
    const int col = (p.x() - grid.left()) / colWidth;
    const int row = (p.y() - grid.top()) / rowHeight;
    if (col > 6 || row > 5)
        return -1;
    return row * 7 + col;
}

// All sizes use integer division, so up to six pixels on the right and seven at the bottom belong
// to no cell. For example, 700x400 with hScale 3 and vScale 4 gives columns 100 wide, rows 50
// high, a lunar strip 33 wide, a festival strip 13 high and a grid starting at y 100. A scale of 0
// or less leaves that strip empty.
Layout layoutFor(const QSize& client, double hScale, double vScale)
{
    Layout l;
    l.colWidth = qMax(0, client.width()) / 7;
    l.rowHeight = qMax(0, client.height()) / 8;
    l.lunarWidth = hScale > 0 ? qRound(l.colWidth / hScale) : 0;
    l.festivalHeight = vScale > 0 ? qRound(l.rowHeight / vScale) : 0;
    l.title = QRect(0, 0, qMax(0, client.width()), l.rowHeight);
    l.week = QRect(0, l.rowHeight, qMax(0, client.width()), l.rowHeight);
    l.grid = QRect(0, 2 * l.rowHeight, 7 * l.colWidth, 6 * l.rowHeight);
    return l;
}

int festivalByteLimit(const std::function<bool(const QString&)>& fits)
{
    const QChar nine(0x4E5D);  // 九
    QString text(3, nine);
    // A huge area would take any text; 200 characters are more than a cell
    // ever shows.
    while (text.size() < 200 && fits(text))
        text += nine;
    // The text now holds one 九 more than the longest text that fitted. For example, if five fit
    // and six do not, the six characters take 12 GBK bytes and the limit is 10. If even three do
    // not fit, the limit is 4.
    return gbk::length(text) - 2;
}

QString fitFestivalText(const QString& text, int limit)
{
    if (gbk::length(text) <= limit)
        return text;
    // The kept part is two bytes shorter than the limit, which leaves room for the ellipsis. With
    // a limit of 10 and a 14-byte text, 8 bytes are kept.
    return gbk::leftBytes(text, qMax(0, limit - 2)) + QChar(0x2026);  // …
}

QString arrowText(Arrow a)
{
    switch (a) {
    case Arrow::PrevYear: return QStringLiteral("《");
    case Arrow::PrevMonth: return QStringLiteral("〈");
    case Arrow::NextMonth: return QStringLiteral("〉");
    case Arrow::NextYear: return QStringLiteral("》");
    }
    return {};
}

QString arrowHint(Arrow a)
{
    switch (a) {
    case Arrow::PrevYear: return QStringLiteral("上一年");
    case Arrow::PrevMonth: return QStringLiteral("上一月");
    case Arrow::NextMonth: return QStringLiteral("下一月");
    case Arrow::NextYear: return QStringLiteral("下一年");
    }
    return {};
}

Move arrowMove(Arrow a)
{
    switch (a) {
    case Arrow::PrevYear: return Move::PrevYear;
    case Arrow::PrevMonth: return Move::PrevMonth;
    case Arrow::NextMonth: return Move::NextMonth;
    case Arrow::NextYear: return Move::NextYear;
    }
    // Fallback for a value outside the enumerators.
    return Move::NextMonth;
}

}  // namespace calendar
