#pragma once
// 菜品销售汇总报表 (menu 菜品销售汇总查询): per dish the quantity, cost and
// sales amounts of a date range net of refunds, narrowed by cashier, dish,
// sheet-number prefix and sales/refunds, with footer totals and 导出.
#include "db/db.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class ResultGrid;

class Tform_lshz_cx : public QWidget {
    Q_OBJECT
public:
    explicit Tform_lshz_cx(QWidget* parent = nullptr);

    // The footer totals as shown: 商品数量, 进价金额, 售价金额.
    QStringList footer() const;

private:
    void runQuery();
    void exportGrid();
    void pickDish();

    QCheckBox* c1;
    QDateEdit* dtp1;
    QDateEdit* dtp2;
    QComboBox* com1;
    QCheckBox* ct;
    QCheckBox* cx;
    QLineEdit* Edit3;
    QLineEdit* Edit1;
    QToolButton* SpeedButton1;
    QPushButton* BitBtn7;
    QPushButton* BitBtn8;
    QPushButton* BitBtn3;
    ResultGrid* cxGrid1;
    QLabel* footer_;
    QStringList footerTexts_;
};
