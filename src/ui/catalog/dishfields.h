#pragma once
// The dish editor's boxes, shared by the dish window and its add-and-modify
// dialog: "所属类别：" edt_lb, "菜品编号：" edt_bh, "菜品名称：" edt_mc,
// "规格：" edt_dw, "套菜" ctc, "售价：" edt_sj.
#include "catalog/dishes.h"

#include <QString>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QWidget;
class ResultGrid;

// A stored dish as a grid row shows it.
struct DishRecord {
    QString number, name, unit, price, category, setMeal, cost, memberPrice;
    static DishRecord fromGrid(const ResultGrid* grid, int row);
};

struct DishFields {
    QGroupBox* box = nullptr;
    QComboBox* edt_lb = nullptr;
    QLineEdit* edt_bh = nullptr;
    QLineEdit* edt_mc = nullptr;
    QComboBox* edt_dw = nullptr;
    QCheckBox* ctc = nullptr;
    QLineEdit* edt_sj = nullptr;

    // The group box "信息编辑" with its boxes; the dialog shows the note
    // about automatic numbering beside the number box.
    static DishFields build(QWidget* parent, bool numberNote);

    void setLists(const QStringList& categoryLabels, const QStringList& unitNames);
    // What the boxes hold (the kept cost and member price left empty).
    catalog::Dish dish() const;
    // Fills the boxes from a stored dish. The category box shows the label of
    // the dish's category, or stays empty when that category is gone.
    void fill(const DishRecord& r);
    // Blanks number, name, unit and price; category and "套菜" stay.
    void blank();
    // Leaving the number box: proposes the next number of the chosen category
    // while the box is empty. A proposal not typed over follows a later change
    // of category (proposed again for the new one).
    void proposeNumber(QWidget* parent);
    // Shows the message of a refused or failed save and puts the focus where
    // the fault is. noCategoryText: the window's update says "菜品类别不能为空！".
    void report(catalog::DishSave result, QWidget* parent,
                const QString& noCategoryText = QStringLiteral("商品类别不能为空！"));
};
