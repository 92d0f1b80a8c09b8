#pragma once
// 类别销售统计 (menu and tool bar 类别销售汇总): per dish category the sales,
// cost, profit and their shares over a receipt-time window, the payment
// totals of the same receipts, and the 对账单 printout on the receipt printer.
#include "reports/reportperiod.h"

#include <QWidget>

class QLineEdit;
class QPushButton;
class ResultGrid;

class Tform_lbxs_tj : public QWidget {
    Q_OBJECT
public:
    explicit Tform_lbxs_tj(QWidget* parent = nullptr);

private:
    void runQuery();
    void print();
    QLineEdit* box(const char* name);

    PeriodControls period_;
    ResultGrid* DBGrid1;
    QPushButton* sp_sh;
    QPushButton* BitBtn2;
    QPushButton* sp_exit;
    QLineEdit *Edit1, *Edit2, *Edit3, *edt_qk, *edt_xyk, *edt_czk, *edt_lj, *edt_mj, *edt_xj;
    reports::Period shownPeriod_;
};
