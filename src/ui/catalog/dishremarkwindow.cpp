#include "catalog/dishremarkwindow.h"

#include "db/schema.h"

namespace {
// The remark list, its table made first when the database has none.
catalog::CodeList remarkTable() {
    schema::upgradeDishRemarks();
    return catalog::CodeList::Remarks;
}
}  // namespace

Tform_cpbz::Tform_cpbz(QWidget* parent) : CodeListWindow(remarkTable(), QStringLiteral("菜品备注"), parent) {
    setObjectName(QStringLiteral("form_cpbz"));
}
