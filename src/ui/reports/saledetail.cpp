/*
 * Opens one receipt's detail window modally, and refuses blank receipt numbers.
 */
#include "reports/saledetail.h"

#include "reports/saledetailwindow.h"

namespace saledetail {

bool show(const QString& sheetno, QWidget* from) {
    if (sheetno.trimmed().isEmpty()) return false;
    Tform_pay_sheet w(sheetno, from);
    w.exec();
    return true;
}

}  // namespace saledetail
