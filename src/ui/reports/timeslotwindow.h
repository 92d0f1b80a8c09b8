#pragma once
// 前台销售时段分析 (menu 销售时段分析): the amount received per hour of the day
// over a range of dates as a bar chart, and 导出 of the figures as a
// spreadsheet (小时 / 销售金额, stored as text).
#include "db/db.h"

#include <QWidget>

class QChart;
class QChartView;
class QDateEdit;
class QPushButton;

class Tform_sd_fx : public QWidget {
    Q_OBJECT
public:
    explicit Tform_sd_fx(QWidget* parent = nullptr);

    QChart* chart() const;

private:
    void runQuery();
    void exportSheet();
    void draw(const db::Result& r);

    QDateEdit* dtp1;
    QDateEdit* dtp2;
    QPushButton* BitBtn2;
    QPushButton* BitBtn3;
    QPushButton* BitBtn1;
    QChartView* DBChart1;
    db::Result shown_;
    bool open_ = false;
};
