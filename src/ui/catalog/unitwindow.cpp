/*
 * Opens the shared code-list window on the unit list titled 单位规格.
 */
#include "catalog/unitwindow.h"

Tform_spdw::Tform_spdw(QWidget* parent) : CodeListWindow(catalog::CodeList::Units, QStringLiteral("单位规格"), parent) {
    setObjectName(QStringLiteral("form_spdw"));
}
