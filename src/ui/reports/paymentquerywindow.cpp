/*
 * Lists the receipts of a date range, one row each with its payment breakdown, narrowed by
 * cashier, waiter, cards, table, receipt number, amount and kind. filter() gathers the widgets
 * into a paymentquery::Filter. search() runs it into rows_, which the window owns, and hands the
 * grid a pointer to rows_, so the grid reads those rows in place for as long as the window lives.
 * Export writes the view as shown with its footer totals. A double click opens the lines of the
 * receipt under it.
 */
#include "reports/paymentquerywindow.h"

#include "common/gridexport.h"
#include "common/messages.h"
#include "common/numericbox.h"
#include "db/db.h"
#include "reports/querygrid.h"
#include "reports/querywindowparts.h"
#include "reports/saledetail.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

Tform_pay_cx::Tform_pay_cx(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("form_pay_cx"));
    setWindowTitle(QStringLiteral("前台付款查询"));
    // Closing the window, including through 退出, destroys it together with rows_.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(1000, 640);

    auto* group = new QGroupBox(QStringLiteral("查询条件"), this);
    auto* g = new QGridLayout(group);
    dtp1 = querywindow::dateBox(group, "dtp1");
    dtp2 = querywindow::dateBox(group, "dtp2");
    com1 = new QComboBox(group);
    com1->setObjectName(QStringLiteral("com1"));
    com1->setEditable(true);
    com_ywy = new QComboBox(group);
    com_ywy->setObjectName(QStringLiteral("com_ywy"));
    Edit1 = querywindow::textBox(group, "Edit1");
    numericentry::install(Edit1);
    Edit2 = querywindow::textBox(group, "Edit2");
    Edit3 = querywindow::textBox(group, "Edit3");
    Edit4 = querywindow::textBox(group, "Edit4");
    Edit6 = querywindow::textBox(group, "Edit6");
    ct = querywindow::checkBox(group, "ct", QStringLiteral("退货"));
    cx = querywindow::checkBox(group, "cx", QStringLiteral("销售"));

    auto* dates = new QHBoxLayout;
    dates->addWidget(dtp1);
    dates->addWidget(new QLabel(QStringLiteral("至"), group));
    dates->addWidget(dtp2);
    g->addWidget(new QLabel(QStringLiteral("查询日期："), group), 0, 0);
    g->addLayout(dates, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("收银员："), group), 0, 2);
    g->addWidget(com1, 0, 3);
    g->addWidget(new QLabel(QStringLiteral("服务员："), group), 0, 4);
    g->addWidget(com_ywy, 0, 5);
    g->addWidget(new QLabel(QStringLiteral("会员卡号:"), group), 1, 0);
    g->addWidget(Edit2, 1, 1);
    g->addWidget(new QLabel(QStringLiteral("储值卡号:"), group), 1, 2);
    g->addWidget(Edit4, 1, 3);
    g->addWidget(new QLabel(QStringLiteral("桌号："), group), 1, 4);
    g->addWidget(Edit6, 1, 5);
    g->addWidget(new QLabel(QStringLiteral("单号："), group), 2, 0);
    g->addWidget(Edit3, 2, 1);
    g->addWidget(new QLabel(QStringLiteral("小票金额："), group), 2, 2);
    g->addWidget(Edit1, 2, 3);
    auto* kinds = new QHBoxLayout;
    kinds->addWidget(ct);
    kinds->addWidget(cx);
    g->addLayout(kinds, 2, 5);

    // topRow fills buttons and returns one layout that holds the group and the buttons. The
    // buttons are then kept under their own member names.
    querywindow::QueryButtons buttons{};
    auto* top = querywindow::topRow(this, group, &buttons);
    BitBtn1 = buttons.query;
    BitBtn8 = buttons.exportFile;
    BitBtn3 = buttons.back;

    sg = new QueryGrid(this);
    // Money columns are summed into the footer and right-aligned. Text columns are left-aligned
    // and exported as text, so sheet, table and card numbers keep any leading zeros. 序号 and 本次积分
    // are right-aligned but not summed.
    const auto money = [](const char* field, const QString& title) {
        return QueryColumn{QLatin1String(field), title, true, true, false, 90};
    };
    const auto text = [](const char* field, const QString& title, int width = 80) {
        return QueryColumn{QLatin1String(field), title, false, false, true, width};
    };
    sg->setColumns({
        QueryColumn{QStringLiteral("#"), QStringLiteral("序号"), false, true, false, 50},
        text("sheetno", QStringLiteral("单号"), 120),
        money("zje", QStringLiteral("应收")),
        money("yh", QStringLiteral("折扣金额")),
        money("ml", QStringLiteral("免零头")),
        money("ys", QStringLiteral("实收")),
        money("qk", QStringLiteral("欠款")),
        money("xj", QStringLiteral("现金")),
        money("zq", QStringLiteral("礼券")),
        money("dq", QStringLiteral("面券")),
        money("lkje", QStringLiteral("信用卡金额")),
        money("czkhjje", QStringLiteral("储值卡合计")),
        text("zh", QStringLiteral("桌号")),
        text("ywyno", QStringLiteral("服务员编号")),
        text("operid", QStringLiteral("收银员")),
        text("ywymc", QStringLiteral("服务员名称")),
        QueryColumn{QStringLiteral("bcjf"), QStringLiteral("本次积分"), false, true, false, 80},
        text("hykno", QStringLiteral("会员卡号"), 100),
        text("operdate", QStringLiteral("制单日期"), 90),
        text("moneycard", QStringLiteral("储值卡"), 110),
        text("cardje", QStringLiteral("储值卡明细"), 110),
        text("fs", QStringLiteral("方式"), 50),
    });

    auto* box = new QVBoxLayout(this);
    box->addLayout(top);
    box->addWidget(sg, 1);

    // search() and exportList() return a bool for callers that need it; a click ignores the
    // result.
    connect(BitBtn1, &QPushButton::clicked, this, [this] { search(); });
    connect(BitBtn8, &QPushButton::clicked, this, [this] { exportList(); });
    connect(BitBtn3, &QPushButton::clicked, this, &QWidget::close);
    // The row is a view row. The grid's value() maps it through any sorting, so a double click
    // after a title-click sort still opens the receipt that was clicked.
    connect(sg, &QueryGrid::rowDoubleClicked, this, [this](int row) { openReceipt(row); });
    // Called once, after every widget exists. The lists reflect the tables as they were when the
    // window opened.
    fillLists();
}

void Tform_pay_cx::fillLists() {
    // The cashier combo is left blank, with no item chosen and empty edit text. filter() passes
    // its text as typed.
    querywindow::fillList(com1, QStringLiteral("所有收银员"), QStringLiteral("select userid, usermc from userinfo"));
    com1->setCurrentIndex(-1);
    com1->setEditText(QString());
    querywindow::fillList(com_ywy, QStringLiteral("所有业务员"), QStringLiteral("select userid, usermc from ywy_info"));
    // Only the index is cleared here; the waiter combo is not made editable.
    com_ywy->setCurrentIndex(-1);
}

paymentquery::Filter Tform_pay_cx::filter() const {
    paymentquery::Filter f;
    f.from = dtp1->date();
    f.to = dtp2->date();
    f.cashier = com1->currentText();
    f.waiter = com_ywy->currentText();
    f.memberCard = Edit2->text();
    f.storedCard = Edit4->text();
    f.table = Edit6->text();
    f.sheetPrefix = Edit3->text();
    f.amount = Edit1->text();
    f.refunds = ct->isChecked();
    f.sales = cx->isChecked();
    return f;
}

// The grid is unbound first, so it does not read rows_ while run refills it. On failure it stays
// empty and the message comes from run.
bool Tform_pay_cx::search() {
    sg->clearRows();
    QString error;
    const bool ok = paymentquery::run(filter(), &rows_, &error);
    if (!ok) {
        msg::error(error, this);
        return false;
    }
    // Rebinds the grid to rows_, computes the footer totals once and makes the last receipt
    // current.
    sg->showRows(&rows_);
    return true;
}

// Exports the rows in the order the view shows them, with the footer's totals and the columns
// flagged as text.
bool Tform_pay_cx::exportList() {
    return gridexport::exportView(this, sg->view(), sg->footerTexts(), sg->textColumns());
}

void Tform_pay_cx::openReceipt(int row) {
    const QString sheetno = sg->value(row, QStringLiteral("sheetno"));
    // A row without a sheet number opens nothing.
    if (!sheetno.isEmpty()) saledetail::show(sheetno, this);
}
