/*
 * Shows takings per hour as a bar chart. runQuery fetches timeslots::run for the two dates, keeps
 * the result in shown_ and redraws the chart. exportSheet writes that kept result, not the chart,
 * to a spreadsheet, and does nothing until a query has succeeded at least once. A failed query
 * leaves both the chart and shown_ as they were.
 */
#include "reports/timeslotwindow.h"

#include "common/gridexport.h"
#include "common/messages.h"
#include "reports/timeslots.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QValueAxis>
#include <QVBoxLayout>

Tform_sd_fx::Tform_sd_fx(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("form_sd_fx"));
    setWindowTitle(QStringLiteral("前台销售时段分析"));
    dtp1 = new QDateEdit(QDate::currentDate(), this);
    dtp2 = new QDateEdit(QDate::currentDate(), this);
    dtp1->setObjectName(QStringLiteral("dtp1"));
    dtp2->setObjectName(QStringLiteral("dtp2"));
    for (QDateEdit* d : {dtp1, dtp2}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    }
    BitBtn2 = new QPushButton(QStringLiteral("查询"), this);
    BitBtn3 = new QPushButton(QStringLiteral("导出"), this);
    BitBtn1 = new QPushButton(QStringLiteral("退出"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn3->setObjectName(QStringLiteral("BitBtn3"));
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));

    auto* chart = new QChart;
    chart->setTitle(QStringLiteral("分析图"));
    // There is a single series, so the legend is not needed.
    chart->legend()->hide();
    DBChart1 = new QChartView(chart, this);
    DBChart1->setObjectName(QStringLiteral("DBChart1"));
    DBChart1->setRenderHint(QPainter::Antialiasing);

    auto* bar = new QHBoxLayout;
    bar->addWidget(new QLabel(QStringLiteral("开始日期:"), this));
    bar->addWidget(dtp1);
    bar->addWidget(new QLabel(QStringLiteral("结束日期:"), this));
    bar->addWidget(dtp2);
    bar->addStretch();
    for (QPushButton* b : {BitBtn2, BitBtn3, BitBtn1}) bar->addWidget(b);
    auto* top = new QVBoxLayout(this);
    top->addLayout(bar);
    top->addWidget(DBChart1, 1);
    resize(900, 560);

    connect(BitBtn2, &QPushButton::clicked, this, &Tform_sd_fx::runQuery);
    connect(BitBtn3, &QPushButton::clicked, this, &Tform_sd_fx::exportSheet);
    connect(BitBtn1, &QPushButton::clicked, this, &QWidget::close);
}

QChart* Tform_sd_fx::chart() const { return DBChart1->chart(); }

void Tform_sd_fx::runQuery() {
    const db::Result r = timeslots::run(dtp1->date(), dtp2->date());
    if (!r.ok()) {
        // The chart keeps what it showed.
        msg::error(QStringLiteral("查询没有完成：%1").arg(r.error()), this);
        return;
    }
    // Kept so that export writes exactly the figures drawn.
    shown_ = r;
    open_ = true;
    draw(r);
    chart()->setTitle(timeslots::title(dtp1->date(), dtp2->date()));
}

void Tform_sd_fx::draw(const db::Result& r) {
    QChart* c = chart();
    // removeAllSeries drops the old bars. The axes are removed and deleted separately, so repeated
    // queries do not stack up axes.
    c->removeAllSeries();
    for (QAbstractAxis* a : c->axes()) {
        c->removeAxis(a);
        delete a;
    }
    auto* set = new QBarSet(QStringLiteral("销售金额"));
    set->setColor(Qt::red);
    QStringList hours;
    // Both bounds start at 0, so the axis always includes zero; bottom only drops below zero for
    // negative amounts.
    double top = 0, bottom = 0;
    for (int i = 0; i < r.size(); ++i) {
        // jine is parsed as decimal text, then converted to a double for the chart.
        const double v = Decimal::fromText(r.value(i, "jine")).toDouble();
        *set << v;
        top = std::max(top, v);
        bottom = std::min(bottom, v);
        hours << r.value(i, "hours");
    }
    set->setLabelColor(Qt::black);
    auto* series = new QBarSeries;
    series->append(set);
    c->addSeries(series);
    auto* x = new QBarCategoryAxis;
    x->append(hours);
    x->setTitleText(QStringLiteral("时段（时）"));
    auto* y = new QValueAxis;
    y->setTitleText(QStringLiteral("销售金额（元）"));
    // Round ticks (0, 50, 100 …) with room above the highest bar for its value.
    y->setRange(bottom, top > 0 ? top * 1.15 : 1);
    y->applyNiceNumbers();
    // %g drops trailing zeros from the tick labels.
    y->setLabelFormat(QStringLiteral("%g"));
    c->addAxis(x, Qt::AlignBottom);
    c->addAxis(y, Qt::AlignLeft);
    // Attached only after both axes have been added to the chart.
    series->attachAxis(x);
    series->attachAxis(y);
    // Each bar with its value above it, once the series has its axes.
    series->setLabelsFormat(QStringLiteral("@value"));
    series->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
    series->setLabelsVisible(true);
}

void Tform_sd_fx::exportSheet() {
    if (!open_) return;
    xlsexport::Table t;
    // Both columns are stored as text.
    t.numericColumns = {false, false};
    // An empty result exports a table with no titles and no rows.
    if (!shown_.isEmpty()) {
        t.titles = QStringList{QStringLiteral("小时"), QStringLiteral("销售金额")};
        for (int i = 0; i < shown_.size(); ++i)
            t.rows << QStringList{shown_.value(i, "hours"), shown_.value(i, "jine").trimmed()};
    }
    gridexport::exportTable(this, t);
}
