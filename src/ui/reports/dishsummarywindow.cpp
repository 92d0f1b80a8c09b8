/*
 * Lists, per dish, the quantity, cost amount and sales amount for a date range, narrowed by
 * cashier, dish number, sheet-number prefix and sales or refunds. The constructor builds the
 * filter group and fills the cashier list from syy_info once, when the window is created. runQuery
 * turns the widgets into a dishsummary::Filter, shows the result and sums three columns into
 * footerTexts_. That one list feeds the label under the grid, footer(), and the last line that
 * exportGrid writes.
 */
#include "reports/dishsummarywindow.h"

#include "app/screens.h"
#include "common/gridexport.h"
#include "common/messages.h"
#include "common/resultgrid.h"
#include "reports/dishsummary.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Sets the object name and returns the same pointer, so a widget can be created and named in one
// expression. Being a template, it keeps the caller's concrete widget type.
template <class T>
T* named(T* w, const char* name) {
    w->setObjectName(QString::fromLatin1(name));
    return w;
}
}  // namespace

Tform_lshz_cx::Tform_lshz_cx(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("form_lshz_cx"));
    setWindowTitle(QStringLiteral("菜品销售汇总报表"));

    auto* box = new QGroupBox(QStringLiteral("查询"), this);
    c1 = named(new QCheckBox(QStringLiteral("日期:"), box), "c1");
    c1->setChecked(true);
    dtp1 = named(new QDateEdit(QDate::currentDate(), box), "dtp1");
    dtp2 = named(new QDateEdit(QDate::currentDate(), box), "dtp2");
    for (QDateEdit* d : {dtp1, dtp2}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    }
    com1 = named(new QComboBox(box), "com1");
    com1->setEditable(true);
    com1->addItem(QStringLiteral("所有收银员"));
    // Each cashier becomes "number-->name" with the spaces trimmed, for example "001-->Front",
    // after the leading 所有收银员 entry. runQuery turns the chosen text back into a cashier through
    // dishsummary::cashierOf.
    const db::Result cashiers = db::query(QStringLiteral("select syyno, syymc from syy_info order by syyno"));
    for (int r = 0; r < cashiers.size(); ++r)
        com1->addItem(cashiers.value(r, 0).trimmed() + QStringLiteral("-->") + cashiers.value(r, 1).trimmed());
    // The combo opens blank rather than showing 所有收银员 or a cashier. Whatever text it holds at
    // query time goes to cashierOf.
    com1->setCurrentIndex(-1);
    com1->setEditText(QString());
    ct = named(new QCheckBox(QStringLiteral("退货"), box), "ct");
    cx = named(new QCheckBox(QStringLiteral("销售"), box), "cx");
    ct->setChecked(true);
    cx->setChecked(true);
    Edit3 = named(new QLineEdit(box), "Edit3");
    Edit1 = named(new QLineEdit(box), "Edit1");
    SpeedButton1 = named(new QToolButton(box), "SpeedButton1");
    SpeedButton1->setText(QStringLiteral("…"));
    BitBtn7 = named(new QPushButton(QStringLiteral("查询"), box), "BitBtn7");
    BitBtn8 = named(new QPushButton(QStringLiteral("导出"), box), "BitBtn8");
    BitBtn3 = named(new QPushButton(QStringLiteral("退出"), box), "BitBtn3");

    auto* g = new QGridLayout(box);
    g->addWidget(c1, 0, 0);
    g->addWidget(dtp1, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("至"), box), 0, 2);
    g->addWidget(dtp2, 0, 3);
    g->addWidget(new QLabel(QStringLiteral("收银员："), box), 0, 4);
    g->addWidget(com1, 0, 5);
    g->addWidget(ct, 0, 6);
    g->addWidget(cx, 0, 7);
    g->addWidget(new QLabel(QStringLiteral("单号："), box), 1, 0);
    g->addWidget(Edit3, 1, 1);
    g->addWidget(new QLabel(QStringLiteral("商品编号："), box), 1, 2);
    auto* dish = new QHBoxLayout;
    dish->addWidget(Edit1);
    dish->addWidget(SpeedButton1);
    g->addLayout(dish, 1, 3);
    g->addWidget(BitBtn7, 1, 5);
    g->addWidget(BitBtn8, 1, 6);
    g->addWidget(BitBtn3, 1, 7);

    cxGrid1 = named(new ResultGrid(this), "cxGrid1");
    cxGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cxGrid1->setColumns({{"#", QStringLiteral("序号"), false, true, 40},
                         {"spno", QStringLiteral("菜品编码"), false, false, 52},
                         {"spmc", QStringLiteral("菜品名称"), false, false, 151},
                         {"spgg", QStringLiteral("规格"), false, false, 50},
                         {"spdw", QStringLiteral("单位"), false, false, 48},
                         {"spsl", QStringLiteral("商品数量"), false, true, 62},
                         {"jjje", QStringLiteral("进价金额"), false, true, 91},
                         {"sjje", QStringLiteral("售价金额"), false, true, 107}});
    footer_ = named(new QLabel(this), "footer");
    footer_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    auto* top = new QVBoxLayout(this);
    top->addWidget(box);
    top->addWidget(cxGrid1, 1);
    top->addWidget(footer_);
    resize(760, 520);

    connect(BitBtn7, &QPushButton::clicked, this, &Tform_lshz_cx::runQuery);
    connect(BitBtn8, &QPushButton::clicked, this, &Tform_lshz_cx::exportGrid);
    connect(BitBtn3, &QPushButton::clicked, this, &QWidget::close);
    connect(SpeedButton1, &QToolButton::clicked, this, &Tform_lshz_cx::pickDish);
}

QStringList Tform_lshz_cx::footer() const { return footerTexts_; }

// Every filter is read at the moment of the click, so changing a widget has no effect until the
// next 查询.
void Tform_lshz_cx::runQuery() {
    dishsummary::Filter f;
    f.from = dtp1->date();
    f.to = dtp2->date();
    f.refunds = ct->isChecked();
    f.sales = cx->isChecked();
    f.cashier = dishsummary::cashierOf(com1->currentText());
    f.spno = Edit1->text();
    f.sheetPrefix = Edit3->text();
    const db::Result r = dishsummary::run(f);
    // Returns before the grid and the footer are touched, so both keep the previous result.
    if (!r.ok()) {
        // The table keeps what it showed.
        msg::error(QStringLiteral("查询没有完成：%1").arg(r.error()), this);
        return;
    }
    cxGrid1->setResult(r);
    // The totals are summed over every row of the result, with each cell read as text into a
    // Decimal. For example, spsl cells of 2 and 3 sum to 5.
    Decimal sl, jj, sj;
    for (int i = 0; i < r.size(); ++i) {
        sl += Decimal::fromText(r.value(i, "spsl"));
        jj += Decimal::fromText(r.value(i, "jjje"));
        sj += Decimal::fromText(r.value(i, "sjje"));
    }
    // Kept in the order quantity, cost, sales, which is the order footer() returns and the order
    // the export writes.
    footerTexts_ = {dishsummary::footerText(sl), dishsummary::footerText(jj), dishsummary::footerText(sj)};
    footer_->setText(QStringLiteral("商品数量：%1    进价金额：%2    售价金额：%3")
                         .arg(footerTexts_[0], footerTexts_[1], footerTexts_[2]));
}

// Builds the export's totals line cell by cell against the grid's eight columns: empty under 序号,
// 合计 under 菜品编码, empty under name, 规格 and 单位, and then the three totals under 商品数量, 进价金额 and 售价金额.
// Before any successful query footerTexts_ is empty, so no totals line is written.
void Tform_lshz_cx::exportGrid() {
    QStringList footer;
    if (!footerTexts_.isEmpty())
        footer << QString() << QStringLiteral("合计") << QString() << QString() << QString() << footerTexts_;
    // The dish number stays text ("0101" keeps its zero).
    gridexport::exportView(this, cxGrid1, footer, {1});
}

// Runs the screen registered under that name, handing it Edit1.
void Tform_lshz_cx::pickDish() { screens::run(QStringLiteral("Tform_sp_cx::pickNumberInto"), Edit1); }
