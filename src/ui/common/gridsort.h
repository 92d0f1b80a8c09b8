#pragma once
// The order of a grid sorted by a click on a column title, shared by the list
// grids and the query grids: amounts sort as numbers (an empty one as 0),
// dates (yyyy-mm-dd, with or without a time) as dates, other texts as texts
// with empty cells first in ascending order; a totals row ("合计") stays last
// whatever the order.
#include <QString>
#include <QVector>
#include <Qt>
#include <functional>

namespace gridsort {

enum class Kind { Text, Number, Date };

// The cell of a row in the sorted column.
using Cell = std::function<QString(int row)>;

// What the column holds: Number when numbersToo and every non-empty cell is
// a number, Date when every one is a date, Text otherwise (and for an empty
// column). Codes made of digits ("301", "3100") are texts unless numbersToo.
Kind kindOf(int rows, const Cell& cell, bool numbersToo = false);

// Whether a row is a totals row: one of its cells says "合计" (with or
// without a colon).
bool isTotalText(const QString& text);

// The rows in sorted order (a stable sort: equal cells keep their order).
// Rows for which isTotal holds keep their place at the end.
QVector<int> order(int rows, const Cell& cell, Kind kind, Qt::SortOrder sortOrder,
                   const std::function<bool(int row)>& isTotal = {});

}  // namespace gridsort
