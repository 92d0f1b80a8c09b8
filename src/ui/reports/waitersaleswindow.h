#pragma once
// 服务员销售统计 (menu 服务员销售报表): per waiter the amount received over a
// receipt-time window with its share, and the 服务员对账单 printout on the
// receipt printer.
#include "reports/reportperiod.h"

#include <QWidget>

class QComboBox;
class QPushButton;
class ResultGrid;

class Tform_ywy_tj : public QWidget {
    Q_OBJECT
public:
    explicit Tform_ywy_tj(QWidget* parent = nullptr);

private:
    void runQuery();
    void print();

    PeriodControls period_;
    QComboBox* com_ywy;
    ResultGrid* DBGrid1;
    QPushButton* sp_sh;
    QPushButton* BitBtn2;
    QPushButton* sp_exit;
    reports::Period shownPeriod_;
};
