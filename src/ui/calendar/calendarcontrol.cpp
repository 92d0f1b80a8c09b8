// 日历 control: draws one month page (title with arrows, week names, 42 day
// cells with lunar text and festivals), moves the date by mouse and keys and
// shows the day's details in the floating hint.
#include "calendar/calendarcontrol.h"

#include "calendar/calendarhint.h"
#include "calendar/lunar.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

using calendar::Arrow;
using calendar::Move;

namespace {

// Faces that suit the calendar on a Linux desktop: a heavy sans for numbers and
// the title, the CJK face the program uses for Chinese, a serif for the big
// month number behind the days.
const QString kHeavySans = QStringLiteral("DejaVu Sans");
const QString kChinese = QStringLiteral("WenQuanYi Micro Hei");
const QString kSerif = QStringLiteral("DejaVu Serif");

QFont makeFont(const QStringList& families, bool bold, bool italic = false)
{
    // The family list is the fallback order for missing glyphs. 12 pixels is only a starting size;
    // fitFonts() resizes every font when AutoFontSize is on.
    QFont f;
    f.setFamilies(families);
    f.setBold(bold);
    f.setItalic(italic);
    f.setPixelSize(12);
    return f;
}

// The largest pixel size from 5 up (at most 1000) at which the sample fits
// the box in width and height; 5 when none does. Text grows with the size,
// so the search starts from an estimate taken at 100 pixels and steps from
// there instead of measuring every size from 5 on.
void fitFont(QFont& font, const QString& sample, const QSize& box)
{
    // fits() changes the font's pixel size as a side effect, so the last line sets the chosen size
    // again after probing.
    auto fits = [&](int px) {
        font.setPixelSize(px);
        const QFontMetrics fm(font);
        return fm.horizontalAdvance(sample) <= box.width() && fm.height() <= box.height();
    };
    font.setPixelSize(100);
    const QFontMetrics at100(font);
    const int w = qMax(1, at100.horizontalAdvance(sample));
    const int h = qMax(1, at100.height());
    // Example: a 60×20 box and a sample 200 pixels wide and 120 high at 100 pixels give ratios 0.3
    // and 0.167, so the estimate is 16. The loops then correct it by single steps.
    int px = qBound(5, int(100.0 * qMin(double(box.width()) / w, double(box.height()) / h)), 1000);
    // The first loop grows while one pixel more still fits. The second shrinks while the current
    // size does not fit, which handles an estimate that was too large.
    while (px < 1000 && fits(px + 1))
        ++px;
    while (px > 5 && !fits(px))
        --px;
    font.setPixelSize(px);
}

// Painting and hit-testing both walk the arrows in this order.
constexpr Arrow kArrows[4] = {Arrow::PrevYear, Arrow::PrevMonth, Arrow::NextMonth, Arrow::NextYear};

}  // namespace

TPelmCalColors TPelmCalColors::standard(const QPalette& pal)
{
    TPelmCalColors c;
    // The title bar and highlighted day both take the palette's active Highlight colour, and the
    // week names are drawn in it too.
    const QColor activeCaption = pal.color(QPalette::Active, QPalette::Highlight);
    const QColor window = pal.color(QPalette::Base);
    const QColor windowText = pal.color(QPalette::Text);
    c.TitleBackColor = activeCaption;
    c.WeekBackColor = window;
    c.DayBackColor = window;
    c.TrailingTextColor = pal.color(QPalette::Disabled, QPalette::Text);
    c.LunarTermColor = QColor(0, 0, 128);  // navy
    c.SundayColor = Qt::red;
    c.SaturdayColor = QColor(128, 0, 0);   // maroon
    c.HightlightBackColor = activeCaption;
    c.HightlightTextColor = Qt::white;
    c.ArrowColor = Qt::white;

    c.TitleTextFont = makeFont({kHeavySans, kChinese}, true);
    c.TitleTextColor = Qt::white;
    c.WeekTextFont = makeFont({kChinese}, false);
    c.WeekTextColor = activeCaption;
    c.DayTextFont = makeFont({kHeavySans}, true);
    c.DayTextColor = windowText;
    c.LunarTextFont = makeFont({kChinese}, false);
    c.LunarTextColor = windowText;
    c.FtvTextFont = makeFont({kChinese}, false);
    c.FtvTextColor = Qt::red;
    c.BackMonthTextFont = makeFont({kSerif}, true, true);
    c.BackMonthTextColor = QColor(192, 192, 192);  // silver
    return c;
}

QString TFestivalList::textOf(const QDate& date) const { return lunar::festivalText(date); }

TPelmCalendar::TPelmCalendar(QWidget* parent)
    : QWidget(parent), CalColors(TPelmCalColors::standard(palette()))
{
    setObjectName(QStringLiteral("PelmCalendar1"));
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    // Qt skips erasing the background because paintEvent fills the whole rectangle first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    hint_ = new TCalendarHint(this);
    hint_->hide();
    date_ = QDate::currentDate();
    first_ = calendar::firstShownDay(date_);
    // first_ must be set before relayout() and paintCell, since every cell's day is first_ plus
    // its index.
    relayout();
}

TPelmCalendar::~TPelmCalendar() = default;

void TPelmCalendar::setDate(const QDate& date)
{
    // Returning on an equal date means dateChanged is emitted only for a real change.
    if (!calendar::acceptsDate(date) || date == date_)
        return;
    const QDate old = date_;
    const QDate first = calendar::firstShownDay(date);
    date_ = date;
    if (first != first_) {
        first_ = first;
        // A new page repaints everything. On the same page only the old and new cells are
        // repainted; for example, moving from the 3rd to the 4th updates just those two cells.
        hoverCell_ = -1;  // the cell under the pointer now holds another day
        update();
    } else {
        // The old date lies on this same page because first_ did not change, so its index
        // first_.daysTo(old) is inside the grid.
        update(layout_.cell(int(first_.daysTo(old))));
        update(layout_.cell(int(first_.daysTo(date_))));
    }
    emit dateChanged(date_);
}

QRect TPelmCalendar::arrowRect(Arrow a) const { return arrows_[int(a)]; }

QString TPelmCalendar::cellFestivalText(const QDate& date) const
{
    return calendar::fitFestivalText(FtvList.textOf(date), ftvLimit_);
}

// ---- Layout -------------------------------------------------------------------

void TPelmCalendar::relayout()
{
    // Fonts are fitted before the festival limit is measured, because the limit is taken with the
    // festival font.
    layout_ = calendar::layoutFor(size(), HorizonScale, VerticalScale);
    if (AutoFontSize)
        fitFonts();

    const QFontMetrics ftv(CalColors.FtvTextFont);
    const QSize ftvBox = layout_.festivalArea(0).size();
    // The limit is measured once against cell 0's festival area in the current festival font, and
    // that one limit is used for every cell.
    ftvLimit_ = calendar::festivalByteLimit([&](const QString& text) {
        return ftv.horizontalAdvance(text) <= ftvBox.width() && ftv.height() <= ftvBox.height();
    });

    // Arrows at 3/5 of the title size: "《" 5 pixels from the left with "〈"
    // 1 pixel after it, "》" 5 pixels from the right with "〉" just before it.
    QFont arrowFont = CalColors.TitleTextFont;
    // 3/5 of the title size, at least 1 pixel; for example, a 30-pixel title gives 18-pixel
    // arrows. paintTitle uses the same rule, so the drawn arrows match these rectangles.
    arrowFont.setPixelSize(qMax(1, CalColors.TitleTextFont.pixelSize() * 3 / 5));
    const QFontMetrics fm(arrowFont);
    const int h = fm.height();
    const int top = layout_.title.top() + (layout_.title.height() - h) / 2;
    auto widthOf = [&](Arrow a) { return fm.horizontalAdvance(calendar::arrowText(a)); };
    const int w0 = widthOf(Arrow::PrevYear), w1 = widthOf(Arrow::PrevMonth);
    const int w2 = widthOf(Arrow::NextMonth), w3 = widthOf(Arrow::NextYear);
    // QRect::right() is left + width − 1, so +1 gives the pixel just past the title.
    const int right = layout_.title.right() + 1;
    arrows_[int(Arrow::PrevYear)] = QRect(5, top, w0, h);
    arrows_[int(Arrow::PrevMonth)] = QRect(5 + w0 + 1, top, w1, h);
    arrows_[int(Arrow::NextYear)] = QRect(right - 5 - w3, top, w3, h);
    // NextYear is placed first from the right edge, then NextMonth 1 pixel to its left.
    arrows_[int(Arrow::NextMonth)] = QRect(right - 5 - w3 - 1 - w2, top, w2, h);
}

void TPelmCalendar::fitFonts()
{
    const int w = layout_.colWidth, h = layout_.rowHeight;
    // A zero-sized grid (before the widget has a size) would give no usable box, so fitting is
    // skipped.
    if (w <= 0 || h <= 0)
        return;
    // The month is padded to two digits, so the fitted title size does not jump between single-
    // and double-digit months.
    fitFont(CalColors.TitleTextFont,
            QStringLiteral("%1年%2月").arg(date_.year()).arg(date_.month(), 2, 10, QLatin1Char('0')),
            QSize(layout_.title.width(), h * 8 / 10));
    // Each sample is the widest text its area holds: a three-character week name, a two-digit day,
    // three lunar characters and six festival characters.
    fitFont(CalColors.WeekTextFont, QStringLiteral("星期三"), QSize(w * 9 / 10, h));
    fitFont(CalColors.DayTextFont, QStringLiteral("28"), layout_.dayArea(0).size());
    fitFont(CalColors.LunarTextFont, QStringLiteral("九九九"), layout_.lunarArea(0).size());
    fitFont(CalColors.FtvTextFont, QStringLiteral("九九九九九九"), layout_.festivalArea(0).size());
    fitFont(CalColors.BackMonthTextFont, QStringLiteral("9"),
            QSize(layout_.grid.width(), layout_.grid.height() * 9 / 10));
}

void TPelmCalendar::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    relayout();
    update();
}

// ---- Painting -----------------------------------------------------------------

void TPelmCalendar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // The full fill is what WA_OpaquePaintEvent relies on.
    p.fillRect(rect(), CalColors.DayBackColor);
    paintTitle(p);
    paintWeek(p);
    if (ShowBackMonth) {
        p.setFont(CalColors.BackMonthTextFont);
        p.setPen(CalColors.BackMonthTextColor);
        // The big month number is drawn before the cells, so day text paints over it.
        p.drawText(layout_.grid, Qt::AlignCenter, QString::number(date_.month()));
    }
    for (int i = 0; i < calendar::kCells; ++i)
        paintCell(p, i);
}

void TPelmCalendar::paintTitle(QPainter& p)
{
    p.fillRect(layout_.title, CalColors.TitleBackColor);
    p.setFont(CalColors.TitleTextFont);
    p.setPen(CalColors.TitleTextColor);
    p.drawText(layout_.title, Qt::AlignCenter,
               QStringLiteral("%1年%2月").arg(date_.year()).arg(date_.month()));
    if (!ShowArrow)
        return;
    QFont arrowFont = CalColors.TitleTextFont;
    arrowFont.setPixelSize(qMax(1, CalColors.TitleTextFont.pixelSize() * 3 / 5));
    p.setFont(arrowFont);
    p.setPen(CalColors.ArrowColor);
    for (Arrow a : kArrows)
        p.drawText(arrows_[int(a)], Qt::AlignCenter, calendar::arrowText(a));
}

void TPelmCalendar::paintWeek(QPainter& p)
{
    p.fillRect(layout_.week, CalColors.WeekBackColor);
    p.setFont(CalColors.WeekTextFont);
    for (int col = 0; col < 7; ++col) {
        const QColor c = col == 0 ? CalColors.SundayColor
                                  : col == 6 ? CalColors.SaturdayColor : CalColors.WeekTextColor;
        p.setPen(c);
        // Column names come from the first shown days, so each label matches the weekday of the
        // cells below it.
        p.drawText(layout_.weekColumn(col), Qt::AlignCenter,
                   lunar::weekdayName(first_.addDays(col)));
    }
    p.setPen(CalColors.WeekTextColor);
    // A rule 2 pixels above the week strip's bottom, inset 2 pixels at each end.
    const int y = layout_.week.bottom() - 2;
    p.drawLine(layout_.week.left() + 2, y, layout_.week.right() - 2, y);
}

void TPelmCalendar::paintCell(QPainter& p, int index)
{
    const QDate day = dayOfCell(index);
    const QRect cell = layout_.cell(index);
    // The year is compared too, so the same month of a neighbouring year counts as trailing.
    const bool inMonth = day.month() == date_.month() && day.year() == date_.year();
    // dayOfWeek() runs 1 (Monday) to 7 (Sunday); % 7 maps Sunday to 0 and Saturday to 6, which
    // matches the week columns.
    const int weekday = day.dayOfWeek() % 7;

    QColor numberColor = weekday == 0   ? CalColors.SundayColor
                         : weekday == 6 ? CalColors.SaturdayColor
                                        : CalColors.DayTextColor;
    if (!inMonth)
        numberColor = CalColors.TrailingTextColor;
    // The selected day overrides the trailing colour and is marked with a dotted inner frame.
    if (day == date_) {
        p.fillRect(cell, CalColors.HightlightBackColor);
        numberColor = CalColors.HightlightTextColor;
        QPen focus(CalColors.HightlightTextColor, 1, Qt::DotLine);
        p.setPen(focus);
        p.drawRect(cell.adjusted(2, 2, -3, -3));
    }
    // Today's red frame is drawn after the highlight, so it shows even on the selected day.
    if (day == QDate::currentDate()) {
        p.setPen(Qt::red);
        p.drawRect(cell.adjusted(0, 0, -1, -1));
    }

    p.setFont(CalColors.DayTextFont);
    p.setPen(numberColor);
    p.drawText(layout_.dayArea(index), Qt::AlignCenter, QString::number(day.day()));

    p.save();
    // Clipping to the cell keeps lunar and festival text out of neighbouring cells; restore()
    // undoes the clip for the next cell.
    p.setClipRect(cell);
    bool term = false;
    const QString lunarText = lunar::cellLunarText(day, &term);
    if (!lunarText.isEmpty()) {
        p.setFont(CalColors.LunarTextFont);
        p.setPen(!inMonth ? CalColors.TrailingTextColor
                 : term  ? CalColors.LunarTermColor
                         : CalColors.LunarTextColor);
        const QRect area = layout_.lunarArea(index);
        // The lunar area is widened to the cell's right edge so longer text can use the full
        // width.
        p.drawText(area.adjusted(0, 0, cell.right() - area.right(), 0),
                   Qt::AlignVCenter | Qt::AlignLeft, lunarText);
    }
    const QString festivals = cellFestivalText(day);
    if (!festivals.isEmpty()) {
        // The festival entries carry no colour of their own: black text.
        p.setFont(CalColors.FtvTextFont);
        p.setPen(inMonth ? QColor(Qt::black) : CalColors.TrailingTextColor);
        p.drawText(layout_.festivalArea(index), Qt::AlignHCenter | Qt::AlignVCenter, festivals);
    }
    p.restore();
}

// ---- Mouse, keys and hint -----------------------------------------------------

int TPelmCalendar::arrowAt(const QPoint& pos) const
{
    // Hidden arrows cannot be hit, so clicks and hints fall through to the cells.
    if (!ShowArrow)
        return -1;
    for (Arrow a : kArrows) {
        if (arrows_[int(a)].contains(pos))
            return int(a);
    }
    return -1;
}

void TPelmCalendar::mousePressEvent(QMouseEvent* e)
{
    // Only the left button selects; other buttons go to QWidget.
    if (e->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(e);
        return;
    }
    setFocus(Qt::MouseFocusReason);
    const QPoint pos = e->position().toPoint();
    const int arrow = arrowAt(pos);
    // Arrows are checked before cells, so a click on an arrow never also selects a day.
    if (arrow >= 0) {
        setDate(calendar::moved(date_, calendar::arrowMove(Arrow(arrow))));
        return;
    }
    const int cell = layout_.cellAt(pos);
    if (cell >= 0)
        setDate(dayOfCell(cell));
}

void TPelmCalendar::mouseMoveEvent(QMouseEvent* e)
{
    const QPoint pos = e->position().toPoint();
    // Dragging with the left button held keeps selecting the day under the pointer.
    if (e->buttons() & Qt::LeftButton) {
        const int cell = layout_.cellAt(pos);
        if (cell >= 0)
            setDate(dayOfCell(cell));
    }
    if (ShowHint)
        showHintAt(pos);
}

void TPelmCalendar::leaveEvent(QEvent* e)
{
    hideHint();
    QWidget::leaveEvent(e);
}

void TPelmCalendar::hideEvent(QHideEvent* e)
{
    hideHint();
    QWidget::hideEvent(e);
}

void TPelmCalendar::showHintAt(const QPoint& pos)
{
    const QPoint global = mapToGlobal(pos);
    const int arrow = arrowAt(pos);
    if (arrow >= 0) {
        hoverCell_ = -1;
        // The arrow hint is shown again only when the arrow changes or the hint was hidden, so it
        // does not follow the pointer within one arrow.
        if (arrow != hoverArrow_ || !hint_->isVisible()) {
            hoverArrow_ = arrow;
            hint_->showLines({calendar::arrowHint(Arrow(arrow))}, global);
        }
        return;
    }
    hoverArrow_ = -1;
    const int cell = layout_.cellAt(pos);
    if (cell < 0) {
        hideHint();
        return;
    }
    // The text is built when the pointer enters a new cell; within the cell
    // the window follows the pointer.
    if (cell != hoverCell_ || !hint_->isVisible()) {
        hoverCell_ = cell;
        hint_->showLines(lunar::hintLines(dayOfCell(cell)), global);
    } else {
        // The same lines are shown at the new position, so within a cell the hint moves without
        // rebuilding its text.
        hint_->showLines(hint_->lines(), global);
    }
}

void TPelmCalendar::hideHint()
{
    hoverCell_ = -1;
    hoverArrow_ = -1;
    // The null check covers calls made before hint_ is created.
    if (hint_)
        hint_->hide();
}

void TPelmCalendar::keyPressEvent(QKeyEvent* e)
{
    // Keys with Shift, Ctrl or Alt are left to QWidget.
    if (e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) {
        QWidget::keyPressEvent(e);
        return;
    }
    Move move;
    switch (e->key()) {
    case Qt::Key_PageUp: move = Move::PrevMonth; break;
    case Qt::Key_PageDown: move = Move::NextMonth; break;
    case Qt::Key_Home: move = Move::MonthStart; break;
    case Qt::Key_End: move = Move::MonthEnd; break;
    case Qt::Key_Left: move = Move::PrevDay; break;
    case Qt::Key_Right: move = Move::NextDay; break;
    case Qt::Key_Up: move = Move::PrevWeek; break;
    case Qt::Key_Down: move = Move::NextWeek; break;
    default: QWidget::keyPressEvent(e); return;
    }
    // The moved date goes through setDate(), which ignores dates outside the accepted range, so
    // paging past the limit does nothing.
    setDate(calendar::moved(date_, move));
}
