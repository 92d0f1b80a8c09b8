#pragma once
// Sends a report's statement printout to the receipt printer through the print
// queue: the window never waits for the printer, and a printer that is off or
// unreachable (given up within 2 seconds) is reported in a message naming the
// statement, over the window that asked for it.
#include <QStringList>

class QColor;
class QObject;
class QWidget;
class QStyledItemDelegate;

namespace reportprint {

// Queues the lines (GBK, CR LF) for this machine's receipt printer.
void printStatement(QWidget* window, const QString& what, const QStringList& lines);

// A delegate that paints a grid column's cells on the given background (the
// net takings column on its pale green).
QStyledItemDelegate* backgroundDelegate(const QColor& color, QObject* parent);

}  // namespace reportprint
