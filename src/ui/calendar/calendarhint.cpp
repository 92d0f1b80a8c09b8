// The calendar's floating hint window: the day's details under the pointer.
#include "calendar/calendarhint.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QToolTip>

namespace {

// A line's label (trimmed, followed by ":") and value, split at its first "=";
// a line without "=" has no label.
struct HintLine {
    bool hasLabel = false;
    QString label, value;
};

// The value keeps its spaces and any later "=", so "a = b=c" gives label "a:" and value " b=c".
HintLine split(const QString& line)
{
    const int eq = line.indexOf(QLatin1Char('='));
    if (eq < 0)
        return {false, {}, line};
    return {true, line.left(eq).trimmed() + QLatin1Char(':'), line.mid(eq + 1)};
}

}  // namespace

// A ToolTip window shown without activating keeps keyboard focus in the calendar while the hint
// follows the pointer.
TCalendarHint::TCalendarHint(QWidget* parent)
    : QWidget(parent, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("CalendarHint"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setPalette(QToolTip::palette());
    setFont(QToolTip::font());
}

// Every labelled value starts this many pixels after the left padding, so values line up in one
// column; with no labelled lines it is 0.
int TCalendarHint::labelWidth() const
{
    const QFontMetrics fm(font());
    int w = 0;
    for (const QString& line : lines_) {
        const HintLine l = split(line);
        if (l.hasLabel)
            w = qMax(w, fm.horizontalAdvance(l.label));
    }
    return w;
}

void TCalendarHint::showLines(const QStringList& lines, const QPoint& globalPos)
{
    lines_ = lines;
    const QFontMetrics fm(font());
    const int labels = labelWidth();
    int widest = 0;
    for (const QString& line : lines_) {
        const HintLine l = split(line);
        widest = qMax(widest, l.hasLabel ? labels + fm.horizontalAdvance(l.value)
                                         : fm.horizontalAdvance(l.value));
    }
    // The 10 pixels are the 5-pixel padding on each side that paintEvent draws at.
    const QSize size(widest + 10, fm.height() * int(lines_.size()) + 10);
    resize(size);

    // Clamps the window to the screen's edges. QRect's right() and bottom() are inclusive, hence
    // the +1: on a 1920-wide screen (right 1919) a 300-wide hint asked for at x 1700 would end at
    // 2000 > 1920, so it moves to 1620. qMax keeps a hint wider than the screen at its left edge.
    QPoint at = globalPos + QPoint(16, 16);
    const QScreen* screen = QGuiApplication::screenAt(globalPos);
    // With no screen at all the point is used unclamped.
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (screen) {
        const QRect area = screen->geometry();
        if (at.x() + size.width() > area.right() + 1)
            at.setX(qMax(area.left(), area.right() + 1 - size.width()));
        if (at.y() + size.height() > area.bottom() + 1)
            at.setY(qMax(area.top(), area.bottom() + 1 - size.height()));
    }
    move(at);
    // show() only the first time; raise() and update() each call bring it to the front and repaint
    // the new lines.
    if (!isVisible())
        show();
    raise();
    update();
}

void TCalendarHint::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::ToolTipBase));
    p.setPen(palette().color(QPalette::Dark));
    p.drawRect(rect().adjusted(0, 0, -1, -1));  // thin border

    const QFontMetrics fm(font());
    const int labels = labelWidth();
    const QColor text = palette().color(QPalette::ToolTipText);
    int y = 5;
    for (const QString& line : lines_) {
        const HintLine l = split(line);
        // drawText takes a baseline, so each line starts at its top plus the ascent and the next
        // line is one font height lower.
        const int base = y + fm.ascent();
        if (l.hasLabel) {
            p.setPen(Qt::red);
            p.drawText(5, base, l.label);
            p.setPen(text);
            p.drawText(5 + labels, base, l.value);
        } else {
            p.setPen(text);
            p.drawText(5, base, l.value);
        }
        y += fm.height();
    }
}
