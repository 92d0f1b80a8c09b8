#pragma once
// 单位规格: the units and specifications offered when a dish is edited, one
// record at a time (record editor), under the root node "单位规格".
#include "catalog/codelistwindow.h"

class Tform_spdw : public CodeListWindow {
    Q_OBJECT
public:
    explicit Tform_spdw(QWidget* parent = nullptr);
};
