/*
 * Shows, for one period, each category's sales, cost and profit with its share of the totals row,
 * next to the payment totals of the same period, and prints them as a 对账单. The constructor lays
 * out the period controls, the grid, nine read-only boxes and three buttons. runQuery fills the
 * grid and the boxes only when both the category query and the payments query succeed. print reads
 * back what the grid and boxes show, together with shownPeriod_, the period of the last successful
 * query, so edits to the period controls since then do not reach the printout.
 */
#include "reports/categorysaleswindow.h"

#include "common/messages.h"
#include "common/resultgrid.h"
#include "reports/categorysales.h"
#include "reports/reportprint.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// The box is parented to the window, so the window deletes it. Read-only because runQuery fills it
// and print reads it back.
QLineEdit* Tform_lbxs_tj::box(const char* name) {
    auto* e = new QLineEdit(this);
    e->setObjectName(QString::fromLatin1(name));
    e->setReadOnly(true);
    return e;
}

Tform_lbxs_tj::Tform_lbxs_tj(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("form_lbxs_tj"));
    setWindowTitle(QStringLiteral("类别销售统计"));

    auto* top = new QVBoxLayout(this);
    auto* g = new QGridLayout;
    // The period controls go into row 0 of g, with 00:00:00 and 23:59:59 passed as the start and
    // end times.
    period_.build(this, g, 0, QTime(0, 0, 0), QTime(23, 59, 59));
    top->addLayout(g);

    DBGrid1 = new ResultGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // xsbfb and lrbfb are not produced by the query; runQuery appends them to every row before the
    // result reaches the grid.
    DBGrid1->setColumns({{"lbno", QStringLiteral("类别编号")},
                         {"lbmc", QStringLiteral("类别名称")},
                         {"lbsj", QStringLiteral("售价金额"), false, true},
                         {"lbjj", QStringLiteral("成本金额"), false, true},
                         {"lr", QStringLiteral("利润"), false, true},
                         {"xsbfb", QStringLiteral("销售百分比")},
                         {"lrbfb", QStringLiteral("利润百分比")}});
    DBGrid1->setTitleSort(true);
    // The 合计 row sorts with the others: the statement prints the rows as sorted.
    DBGrid1->setTotalsLast(false);
    top->addWidget(DBGrid1, 1);

    Edit1 = box("Edit1");
    Edit2 = box("Edit2");
    Edit3 = box("Edit3");
    edt_qk = box("edt_qk");
    edt_xyk = box("edt_xyk");
    edt_czk = box("edt_czk");
    edt_lj = box("edt_lj");
    edt_mj = box("edt_mj");
    edt_xj = box("edt_xj");
    auto* boxes = new QGridLayout;
    const QList<QPair<QString, QLineEdit*>> labelled{
        {"合计：", Edit1},          {"免零合计：", Edit2},     {"实收：", Edit3},   {"欠款:", edt_qk}, {"信用卡金额:", edt_xyk},
        {"储值卡金额:", edt_czk}, {"礼券:", edt_lj},         {"面券:", edt_mj},   {"现金:", edt_xj}};
    // Three label and box pairs per layout row: entry i goes to row i / 3, its label to column (i
    // % 3) * 2 and its box one column to the right. For example, i = 4 (信用卡金额) lands in row 1,
    // with its label in column 2 and its box in column 3.
    for (int i = 0; i < labelled.size(); ++i) {
        boxes->addWidget(new QLabel(labelled[i].first, this), i / 3, (i % 3) * 2);
        boxes->addWidget(labelled[i].second, i / 3, (i % 3) * 2 + 1);
    }
    top->addLayout(boxes);

    sp_sh = new QPushButton(QStringLiteral("查询"), this);
    BitBtn2 = new QPushButton(QStringLiteral("打印"), this);
    sp_exit = new QPushButton(QStringLiteral("退出"), this);
    sp_sh->setObjectName(QStringLiteral("sp_sh"));
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    sp_exit->setObjectName(QStringLiteral("sp_exit"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* b : {sp_sh, BitBtn2, sp_exit}) buttons->addWidget(b);
    top->addLayout(buttons);
    resize(820, 520);

    connect(sp_sh, &QPushButton::clicked, this, &Tform_lbxs_tj::runQuery);
    connect(BitBtn2, &QPushButton::clicked, this, &Tform_lbxs_tj::print);
    connect(sp_exit, &QPushButton::clicked, this, &QWidget::close);
}

// Reads the category rows and the payment totals for the same period. Nothing in the window
// changes unless both reads succeed.
void Tform_lbxs_tj::runQuery() {
    const reports::Period p = period_.period();
    db::Result r = categorysales::run(p);
    categorysales::Payments pay;
    // error starts as the query's error, so a failed query reports its own message. Because ||
    // short-circuits, payments is only called once the query has succeeded.
    QString error = r.error();
    if (!r.ok() || !categorysales::payments(p, &pay, &error)) {
        // The window keeps what it showed.
        msg::error(QStringLiteral("查询没有完成：%1").arg(error), this);
        return;
    }
    // Shares of the totals row's sales and profit (the last row).
    const int last = r.size() - 1;
    const QString totalSj = r.value(last, "lbsj"), totalLr = r.value(last, "lr");
    // Cells are read by position, with row[2] as lbsj and row[4] as lr. The two new names are
    // registered at indexes 5 and 6, which are where the appended cells fall in a five-cell row.
    // This lets value(row, "xsbfb") and value(row, "lrbfb") find them.
    r.columns_ << QStringLiteral("xsbfb") << QStringLiteral("lrbfb");
    r.index_.insert(QStringLiteral("xsbfb"), 5);
    r.index_.insert(QStringLiteral("lrbfb"), 6);
    // Every row gets two shares, the totals row included. For example, a category with sales of
    // 250 against a total of 1000 passes (250, 1000) to shareText.
    for (QStringList& row : r.rows_) {
        row << reports::shareText(Decimal::fromText(row[2]), Decimal::fromText(totalSj))
            << reports::shareText(Decimal::fromText(row[4]), Decimal::fromText(totalLr));
    }
    // Recorded only after success, so print always pairs the grid's rows with the period they were
    // asked for.
    shownPeriod_ = p;
    DBGrid1->setResult(r);
    // The totals row is made the current row.
    DBGrid1->setCurrentRowIndex(last);
    // 实收 is the total sales minus the waived odd amount (ml). For example, 1000.00 in sales with
    // 0.50 waived shows 999.50.
    const Decimal sales = Decimal::fromText(totalSj), waived = Decimal::fromText(pay.ml);
    Edit1->setText(sales.toString());
    Edit2->setText(waived.toString());
    Edit3->setText((sales - waived).toString());
    // The payment fields map to the boxes as qk → 欠款, lk → 信用卡, czk → 储值卡, zq → 礼券, dq → 面券 and xj
    // → 现金.
    edt_qk->setText(pay.qk);
    edt_xyk->setText(pay.lk);
    edt_czk->setText(pay.czk);
    edt_lj->setText(pay.zq);
    edt_mj->setText(pay.dq);
    edt_xj->setText(pay.xj);
}

// Does nothing until a query has opened the grid. The rows are read in the grid's current order,
// which can be re-sorted by title clicks with the 合计 row among them. Only number, name and sales
// are printed for each row.
void Tform_lbxs_tj::print() {
    if (!DBGrid1->isOpen()) return;
    QList<QStringList> rows;
    for (int r = 0; r < DBGrid1->rows(); ++r)
        rows << QStringList{DBGrid1->value(r, "lbno"), DBGrid1->value(r, "lbmc"), DBGrid1->value(r, "lbsj")};
    // The statement's boxes start at 免零合计 and are taken from the boxes as they are currently
    // shown.
    const categorysales::Boxes b{Edit2->text(), Edit3->text(), edt_qk->text(), edt_xyk->text(),
                                 edt_czk->text(), edt_lj->text(), edt_mj->text(), edt_xj->text()};
    reportprint::printStatement(this, QStringLiteral("对账单"),
                                categorysales::printLines(rows, shownPeriod_, b, reports::storeName()));
}
