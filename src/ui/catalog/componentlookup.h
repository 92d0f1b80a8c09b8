#pragma once
// 套菜成分查询: lists the dishes that may be components (no set meals) and
// adds the chosen one to the set meal chosen in its set-meal window. Stays
// open, so several dishes can be added in a row.
#include <QDialog>

class QLineEdit;
class ResultGrid;
class Tform_tcxx;

class Tform_cf_cx : public QDialog {
    Q_OBJECT
public:
    Tform_cf_cx(Tform_tcxx* setMeals, QWidget* parent = nullptr);

public slots:
    // 查询: dishes whose number or name contains the text of Edit1.
    void search();
    // 选定: adds the current dish to the set meal.
    void pick();

private:
    Tform_tcxx* setMeals_;
    QLineEdit* Edit1_;
    ResultGrid* grid_;
};
