#pragma once
// 菜品备注: the ready-made remarks the cashier ticks for an order line, kept
// one record at a time under the root node "菜品备注". The remark table is
// made when a database still lacks it.
#include "catalog/codelistwindow.h"

class Tform_cpbz : public CodeListWindow {
    Q_OBJECT
public:
    explicit Tform_cpbz(QWidget* parent = nullptr);
};
