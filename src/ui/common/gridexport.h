#pragma once
// The export of list windows: the grid goes to a spreadsheet file named after
// the window's caption + ".xls" in the current directory (the data
// directory), replacing an older one, and is then opened with the desktop's
// program for it. When the file cannot be written the operator is told
// "请另存或关闭已打开的报表!" and the grid's column headers are shown again.
#include "common/xlsexport.h"

#include <QList>
#include <QString>
#include <QStringList>

class QAbstractItemView;
class QWidget;

namespace gridexport {

// The file an export of this window writes: caption + ".xls" in the current
// directory ("/" in a caption becomes "_").
QString fileFor(QWidget* window);

// The table a view shows: its visible columns in their on-screen order with
// their header titles, and every row the view lists (hidden rows left out), in
// the view's current order — a sorted view exports sorted. footer and
// textColumns are indexed by the model's columns, like its rows: footer is one
// more line under the rows (empty: none), textColumns are model columns whose
// cells stay text even when they look like numbers (dish and card numbers).
xlsexport::Table tableFromView(QAbstractItemView* grid, const QStringList& footer = {},
                               const QList<int>& textColumns = {});

// Exports the view (see tableFromView) under the caption of window (the
// grid's top window when nullptr). False when the file could not be written.
bool exportView(QWidget* window, QAbstractItemView* grid, const QStringList& footer = {},
                const QList<int>& textColumns = {});

// Exports a table the caller has put together (titles, rows, footer as they
// are to appear). The sheet is named after the caption when the table names
// none.
bool exportTable(QWidget* window, xlsexport::Table table);

}  // namespace gridexport
