#pragma once
// 单据明细: the lines of one receipt with a totals row, opened from the card,
// points, stored-value and payment queries by a double click on a receipt.
// The queries call show() rather than including the window's header.
#include <QString>

class QWidget;

namespace saledetail {

// Opens the sale detail window of receipt sheetno over from (modal). False
// when the window could not be shown.
bool show(const QString& sheetno, QWidget* from);

}  // namespace saledetail
