#include "reports/saledetail.h"

namespace saledetail {

// The window Tform_pay_sheet comes with the member-card screens; until then a
// double click on a receipt opens nothing.
bool show(const QString& sheetno, QWidget* from) {
    Q_UNUSED(sheetno);
    Q_UNUSED(from);
    return false;
}

}  // namespace saledetail
