/*
 * Decides where and how big a child window opens. naturalSize widens the layout's hint so tables
 * fit their columns, and holdsList and holdsChart tell which windows hold such content. remembered
 * and remember keep one geometry per screen class in the machine settings under a "windows/" key.
 * within fits a rectangle into an area.
 */
#include "common/windowplacement.h"

#include "app/machinesettings.h"

#include <QAbstractItemView>
#include <QGraphicsView>
#include <QHeaderView>
#include <QScrollBar>
#include <QStyle>
#include <QTableView>
#include <QWidget>

namespace placement {

namespace {

// The width a table needs to show every column without scrolling sideways.
int tableWidth(const QTableView* t) {
    // Frame on both sides, the row header if shown, every shown column, and the vertical scroll
    // bar unless it is always off.
    int w = 2 * t->frameWidth();
    if (t->verticalHeader()->isVisible()) w += t->verticalHeader()->sizeHint().width();
    const QHeaderView* h = t->horizontalHeader();
    for (int i = 0; i < h->count(); ++i)
        if (!h->isSectionHidden(i)) w += h->sectionSize(i);
    if (t->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff)
        w += t->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, t);
    return w;
}

QString key(const QString& screenClass) { return QStringLiteral("windows/") + screenClass; }

}  // namespace

QSize naturalSize(const QWidget* window) {
    QSize size = window->sizeHint().expandedTo(window->minimumSizeHint());
    int wider = 0;
    for (const QTableView* t : window->findChildren<QTableView*>()) {
        if (!t->isVisibleTo(window)) continue;
        // Only the shortfall counts, and the widest one wins: columns needing 700 against a hint
        // of 500 widen the window by 200.
        wider = qMax(wider, tableWidth(t) - t->sizeHint().width());
    }
    size.rwidth() += qMax(0, wider);
    return size;
}

bool holdsList(const QWidget* window) {
    return !window->findChildren<QAbstractItemView*>().isEmpty() || holdsChart(window);
}

bool holdsChart(const QWidget* window) { return !window->findChildren<QGraphicsView*>().isEmpty(); }

QRect remembered(const QString& screenClass) {
    const QRect r = machine::value(key(screenClass)).toRect();
    return r.isValid() && r.width() > 0 && r.height() > 0 ? r : QRect();
}

void remember(const QString& screenClass, const QRect& geometry) {
    if (geometry.isValid()) machine::setValue(key(screenClass), geometry);
}

QRect within(const QRect& r, const QRect& area) {
    if (area.isEmpty()) return r;
    // The size is cut to the area first, so the moves always bring it inside: a 900-wide rectangle
    // at x=500 in an area 800 wide becomes 800 wide at x=0.
    QRect out(r.topLeft(), r.size().boundedTo(area.size()));
    if (out.right() > area.right()) out.moveRight(area.right());
    if (out.bottom() > area.bottom()) out.moveBottom(area.bottom());
    if (out.left() < area.left()) out.moveLeft(area.left());
    if (out.top() < area.top()) out.moveTop(area.top());
    return out;
}

}  // namespace placement
