#pragma once
// 套菜信息 over the cashier screen: the set-meal window shown modally, with
// its own copy of the component picker (套菜成分查询). Everything the window
// does to the set meals and their components it does here as well; in
// addition Enter or a double click on a set meal rings it up on the cashier
// screen (with its components, as Enter in the quantity box would) and
// closes, and Esc on the set-meal grid closes.
#include "catalog/componentlookup.h"

#include <QDialog>

class Tform_pos;
class Tform_tcxx;

class Tform_cf_qt_cx : public Tform_cf_cx {
    Q_OBJECT
public:
    explicit Tform_cf_qt_cx(Tform_tcxx* setMeals, QWidget* parent = nullptr);
};

class Tform_tcxx_qt : public QDialog {
    Q_OBJECT
public:
    explicit Tform_tcxx_qt(Tform_pos* pos, QWidget* parent = nullptr);

    // The set-meal window inside the dialog.
    Tform_tcxx* setMeals() const { return tcxx_; }
    // Rings the set meal up on the cashier screen and closes.
    void ringUp(const QString& setMeal);

    // Closing stores what was typed into the grids.
    void done(int result) override;

private:
    void pickComponents();

    Tform_pos* pos_;
    Tform_tcxx* tcxx_;
};
