#pragma once
// Where a child window of the main window opens and at what size: sized to
// its content (a list or report as wide as its columns need) within the main
// window's area, and at the size and place it had when it was last closed on
// this machine (kept with the per-machine settings).
#include <QRect>
#include <QSize>
#include <QString>

class QWidget;

namespace placement {

// The size the window's content asks for: its layout's size hint, widened so
// that every table in it shows all its columns side by side.
QSize naturalSize(const QWidget* window);

// Whether the window holds a list (a table, tree or list view) or a chart.
bool holdsList(const QWidget* window);
// Whether the window holds a chart (which asks for no size of its own).
bool holdsChart(const QWidget* window);

// The place and size this machine last closed the window of this screen at;
// invalid when none is kept.
QRect remembered(const QString& screenClass);
void remember(const QString& screenClass, const QRect& geometry);

// A rectangle moved and cut so that it lies within the area (kept at its
// size where the area allows).
QRect within(const QRect& r, const QRect& area);

}  // namespace placement
