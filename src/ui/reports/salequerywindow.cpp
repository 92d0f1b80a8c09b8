/*
 * Hosts the dish sales query window. The constructor builds the filter controls, the button column
 * and a QueryGrid, and fills the cashier list. search() reads filter() and runs salequery::run
 * with two callbacks: one shows the first rows, and the other grows the view and turns the event
 * loop between blocks. While loading_ is true, an application-wide event filter holds back input
 * to other windows, and closeEvent defers any close until the reading has stopped. A double click
 * on a row opens that receipt's detail.
 */
#include "reports/salequerywindow.h"

#include "common/gridexport.h"
#include "common/messages.h"
#include "reports/querygrid.h"
#include "reports/querywindowparts.h"
#include "reports/saledetail.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

Tform_sale_cx::Tform_sale_cx(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("form_sale_cx"));
    setWindowTitle(QStringLiteral("前台菜品销售查询"));
    // Closing frees the window, including the close that search() queues once loading ends.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(1000, 640);

    auto* group = new QGroupBox(QStringLiteral("查询条件"), this);
    auto* g = new QGridLayout(group);
    dtp1 = querywindow::dateBox(group, "dtp1");
    dtp2 = querywindow::dateBox(group, "dtp2");
    com1 = new QComboBox(group);
    com1->setObjectName(QStringLiteral("com1"));
    // Editable, so a cashier can be typed in as well as picked.
    com1->setEditable(true);
    Edit2 = querywindow::textBox(group, "Edit2");
    Edit3 = querywindow::textBox(group, "Edit3");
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
    g->addWidget(new QLabel(QStringLiteral("菜品编码:"), group), 1, 0);
    g->addWidget(Edit2, 1, 1);
    g->addWidget(new QLabel(QStringLiteral("单号："), group), 1, 2);
    g->addWidget(Edit3, 1, 3);
    auto* kinds = new QHBoxLayout;
    kinds->addWidget(ct);
    kinds->addWidget(cx);
    g->addLayout(kinds, 1, 4);

    // Value-initialised, so the pointers stay null until topRow fills them.
    querywindow::QueryButtons buttons{};
    auto* top = querywindow::topRow(this, group, &buttons);
    BitBtn1 = buttons.query;
    BitBtn8 = buttons.exportFile;
    BitBtn3 = buttons.back;

    sg = new QueryGrid(this);
    sg->setColumns({
        QueryColumn{QStringLiteral("#"), QStringLiteral("序号"), false, true, false, 60},
        QueryColumn{QStringLiteral("sheetno"), QStringLiteral("单号"), false, false, true, 120},
        QueryColumn{QStringLiteral("idno"), QStringLiteral("单序号"), false, true, false, 50},
        QueryColumn{QStringLiteral("spno"), QStringLiteral("菜品编号"), false, false, true, 80},
        QueryColumn{QStringLiteral("spmc"), QStringLiteral("菜品名称"), false, false, true, 120},
        QueryColumn{QStringLiteral("sl"), QStringLiteral("数量"), true, true, false, 70},
        QueryColumn{QStringLiteral("spsj"), QStringLiteral("售价"), false, true, false, 70},
        QueryColumn{QStringLiteral("yhj"), QStringLiteral("优惠价"), false, true, false, 70},
        QueryColumn{QStringLiteral("je"), QStringLiteral("金额"), true, true, false, 90},
        QueryColumn{QStringLiteral("rl"), QStringLiteral("折扣金额"), true, true, false, 90},
        QueryColumn{QStringLiteral("fs"), QStringLiteral("方式"), false, false, true, 50},
        QueryColumn{QStringLiteral("operid"), QStringLiteral("收银员"), false, false, true, 70},
        QueryColumn{QStringLiteral("operdate"), QStringLiteral("销售日期"), false, false, true, 90},
        QueryColumn{QStringLiteral("hykno"), QStringLiteral("会员卡号"), false, false, true, 100},
    });

    auto* box = new QVBoxLayout(this);
    box->addLayout(top);
    box->addWidget(sg, 1);

    connect(BitBtn1, &QPushButton::clicked, this, [this] { search(); });
    connect(BitBtn8, &QPushButton::clicked, this, [this] { exportList(); });
    connect(BitBtn3, &QPushButton::clicked, this, &QWidget::close);
    connect(sg, &QueryGrid::rowDoubleClicked, this, [this](int row) {
        const QString sheetno = sg->value(row, QStringLiteral("sheetno"));
        // Rows with no sheet number open nothing.
        if (!sheetno.isEmpty()) saledetail::show(sheetno, this);
    });
    querywindow::fillList(com1, QStringLiteral("所有收银员"), QStringLiteral("select syyno, syymc from syy_info"));
    // With nothing selected and no text, currentText() is empty, so filter() passes an empty
    // cashier rather than 所有收银员.
    com1->setCurrentIndex(-1);
    com1->setEditText(QString());
}

salequery::Filter Tform_sale_cx::filter() const {
    salequery::Filter f;
    f.from = dtp1->date();
    f.to = dtp2->date();
    f.cashier = com1->currentText();
    f.dish = Edit2->text();
    f.sheetPrefix = Edit3->text();
    f.refunds = ct->isChecked();
    f.sales = cx->isChecked();
    return f;
}

bool Tform_sale_cx::search() {
    // processEvents inside the run can deliver further calls, so a second search is refused while
    // one is reading.
    if (loading_) return false;
    sg->clearRows();
    QString error;
    const auto firstRows = [this] {
        sg->showFirstRows(&rows_);
        emit firstRowsShown();
    };
    // Between blocks of rows the window answers its input, and the list on
    // screen grows each time the rows read have doubled (each growth costs
    // the view time in proportion to the rows); the footer is filled once
    // every row is there.
    const auto between = [this] {
        // For example, with 100 rows on screen the view grows once 200 have been read.
        if (rows_.size() >= 2 * sg->rows()) sg->showMoreRows(&rows_);
        QCoreApplication::processEvents();
        // Returning false asks run to stop; stop_ is set only by closeEvent.
        return !stop_;
    };
    loading_ = true;
    stop_ = false;
    BitBtn1->setEnabled(false);
    BitBtn8->setEnabled(false);
    // The filter is installed only for the length of run and is removed as soon as run returns.
    qApp->installEventFilter(this);
    const bool ok = salequery::run(filter(), &rows_, &error, firstRows, between);
    qApp->removeEventFilter(this);
    BitBtn1->setEnabled(true);
    BitBtn8->setEnabled(true);
    loading_ = false;
    if (!ok) sg->clearRows();  // the rows read so far are gone
    if (closeAfterLoad_) {
        // Queued, so closeEvent runs again after search returns, with loading_ already false, and
        // the close goes through.
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
        return false;
    }
    if (!ok) {
        // A run that stops without an error text shows no message.
        if (!error.isEmpty()) msg::error(error, this);
        return false;
    }
    // Shows the full list, with the footer filled from all the rows.
    sg->showRows(&rows_);
    return true;
}

void Tform_sale_cx::closeEvent(QCloseEvent* event) {
    // Closed while reading: the reading stops first, then the window closes.
    if (loading_) {
        stop_ = true;
        closeAfterLoad_ = true;
        // Ignoring the event keeps the window open until search() queues the real close.
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

bool Tform_sale_cx::eventFilter(QObject* watched, QEvent* event) {
    // Outside a load the filter lets every event through.
    if (!loading_) return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Shortcut:
    case QEvent::ShortcutOverride:
    case QEvent::Close: {
        // Other windows wait while the list is read; here a double click
        // would open a receipt, which waits too.
        // Another window is not closed meanwhile either (closing one may end
        // the session).
        auto* w = qobject_cast<QWidget*>(watched);
        if (!w) return false;
        // Input to widgets in other windows is swallowed. A Close event is swallowed only when it
        // is aimed at a top-level window, so child widgets elsewhere can still close.
        if (w->window() != this) return event->type() != QEvent::Close || w->isWindow();
        // Inside this window only double clicks are held back; scrolling, typing and 返回 pass
        // through.
        return event->type() == QEvent::MouseButtonDblClick;
    }
    default: return false;
    }
}

bool Tform_sale_cx::exportList() {
    // Exports what the view shows, together with the footer totals, with the text columns marked
    // as text.
    return gridexport::exportView(this, sg->view(), sg->footerTexts(), sg->textColumns());
}
