/*
 * Shows sales per waiter for a receipt period. runQuery passes the period and the chosen waiter to
 * waitersales::run, adds a share-of-total column computed against the last row, and selects that
 * row. print sends the grid's rows, in their current sort order, to the receipt printer as a
 * statement, together with the period of the last successful query.
 */
#include "reports/waitersaleswindow.h"

#include "common/messages.h"
#include "common/resultgrid.h"
#include "reports/reportprint.h"
#include "reports/waitersales.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

Tform_ywy_tj::Tform_ywy_tj(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("form_ywy_tj"));
    setWindowTitle(QStringLiteral("服务员销售统计"));

    auto* top = new QVBoxLayout(this);
    auto* g = new QGridLayout;
    // Row 0 of the grid, covering 00:00:00 to 23:55:00 on today's dates by default.
    period_.build(this, g, 0, QTime(0, 0, 0), QTime(23, 55, 0));
    com_ywy = new QComboBox(this);
    com_ywy->setObjectName(QStringLiteral("com_ywy"));
    com_ywy->addItem(QStringLiteral("所有业务员"));
    const db::Result waiters = db::query(QStringLiteral("select userid, usermc from ywy_info order by userid"));
    for (int r = 0; r < waiters.size(); ++r)
        com_ywy->addItem(waiters.value(r, 0).trimmed() + QStringLiteral("-->") + waiters.value(r, 1).trimmed());
    // No waiter is selected at first, so runQuery passes empty text to waiterOf.
    com_ywy->setCurrentIndex(-1);
    g->addWidget(new QLabel(QStringLiteral("服务员："), this), 1, 0);
    // The list spans two grid columns.
    g->addWidget(com_ywy, 1, 1, 1, 2);
    top->addLayout(g);

    DBGrid1 = new ResultGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setColumns({{"ywyno", QStringLiteral("服务员编号")},
                         {"ywymc", QStringLiteral("服务员名称")},
                         {"ys", QStringLiteral("销售金额"), false, true},
                         {"xsbfb", QStringLiteral("销售百分比")}});
    DBGrid1->setTitleSort(true);
    // The 合计 row sorts with the others: the statement prints the rows as sorted.
    DBGrid1->setTotalsLast(false);
    top->addWidget(DBGrid1, 1);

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
    resize(760, 480);

    connect(sp_sh, &QPushButton::clicked, this, &Tform_ywy_tj::runQuery);
    connect(BitBtn2, &QPushButton::clicked, this, &Tform_ywy_tj::print);
    connect(sp_exit, &QPushButton::clicked, this, &QWidget::close);
}

void Tform_ywy_tj::runQuery() {
    const reports::Period p = period_.period();
    // Index -1 passes empty text, while choosing 所有业务员 passes that entry's text to waiterOf.
    db::Result r = waitersales::run(p, waitersales::waiterOf(com_ywy->currentIndex() < 0 ? QString() : com_ywy->currentText()));
    if (!r.ok()) {
        // The window keeps what it showed.
        msg::error(QStringLiteral("查询没有完成：%1").arg(r.error()), this);
        return;
    }
    // The last row is taken as the totals row, and its ys is the denominator for every share.
    const int last = r.size() - 1;
    const Decimal total = Decimal::fromText(r.value(last, "ys"));
    // The column is added by hand to the names, the index and each row, at position 3 after ywyno,
    // ywymc and ys.
    r.columns_ << QStringLiteral("xsbfb");
    r.index_.insert(QStringLiteral("xsbfb"), 3);
    // row[2] is ys. The totals row also gets a share, computed against its own amount.
    for (QStringList& row : r.rows_) row << reports::shareText(Decimal::fromText(row[2]), total);
    // Kept so the printout names the period of the rows shown, not whatever the boxes hold now.
    shownPeriod_ = p;
    DBGrid1->setResult(r);
    DBGrid1->setCurrentRowIndex(last);
}

void Tform_ywy_tj::print() {
    // Nothing prints before the first successful query.
    if (!DBGrid1->isOpen()) return;
    QList<QStringList> rows;
    // Rows are read in grid order, so a title sort changes the order of the printout.
    for (int r = 0; r < DBGrid1->rows(); ++r)
        rows << QStringList{DBGrid1->value(r, "ywyno"), DBGrid1->value(r, "ywymc"), DBGrid1->value(r, "ys")};
    reportprint::printStatement(this, QStringLiteral("服务员对账单"),
                                waitersales::printLines(rows, shownPeriod_, reports::storeName()));
}
