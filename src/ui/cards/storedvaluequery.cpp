/*
 * Shows one stored-value card's money figures, its top-up and deduction logs, and the sales paid
 * with it. The constructor lays out a card-number box with a picker button, six read-only figure
 * boxes, two log grids built by one helper, and a sales grid. runQuery is the single path that
 * fills all of these. It first clears every box and grid, then looks the card up, and only fills
 * the figures and the three grids when the card is found. showCard and pickCard both end in
 * runQuery, so the window always shows the number in the card box.
 */
#include "cards/storedvaluequery.h"

#include "cards/prepaidcardlookup.h"
#include "cards/storedvalue.h"
#include "common/formkeys.h"
#include "common/messages.h"
#include "common/resultgrid.h"
#include "reports/saledetail.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
QLineEdit* box(QWidget* parent, const char* name, bool readOnly = false) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromUtf8(name));
    e->setReadOnly(readOnly);
    return e;
}
// Builds one of the two log grids; top-ups and deductions have the same columns, so only the
// object name differs between them.
ResultGrid* logGrid(QWidget* parent, const char* name) {
    auto* g = new ResultGrid(parent);
    g->setObjectName(QString::fromUtf8(name));
    g->setColumns({{"jj", QStringLiteral("操作")},
                   {"fz", QStringLiteral("金额"), false, true},
                   {"operdate", QStringLiteral("操作时间")},
                   {"operid", QStringLiteral("操作员")},
                   {"bz", QStringLiteral("备注")}});
    return g;
}
}  // namespace

Tform_czk_yecx::Tform_czk_yecx(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("form_czk_yecx"));
    setWindowTitle(QStringLiteral("储值卡消费查询"));

    auto* op = new QGroupBox(QStringLiteral("操作"), this);
    Edit1_ = box(op, "Edit1");
    auto* pick = new QToolButton(op);
    pick->setObjectName(QStringLiteral("SpeedButton1"));
    pick->setText(QStringLiteral("..."));
    Edit4_ = box(op, "Edit4", true);
    Edit9_ = box(op, "Edit9", true);
    Edit5_ = box(op, "Edit5", true);
    Edit6_ = box(op, "Edit6", true);
    Edit7_ = box(op, "Edit7", true);
    Edit8_ = box(op, "Edit8", true);
    auto* ok = new QPushButton(QStringLiteral("确定"), op);
    ok->setObjectName(QStringLiteral("BitBtn2"));
    ok->setAutoDefault(false);
    auto* quit = new QPushButton(QStringLiteral("退出"), op);
    quit->setObjectName(QStringLiteral("BitBtn3"));
    quit->setAutoDefault(false);
    auto* g = new QGridLayout(op);
    auto* number = new QHBoxLayout;
    number->addWidget(Edit1_);
    number->addWidget(pick);
    g->addWidget(new QLabel(QStringLiteral("会员卡号："), op), 0, 0);
    g->addLayout(number, 0, 1);
    const std::pair<const char*, QLineEdit*> figures[] = {{"姓名：", Edit4_}, {"发放金额：", Edit9_},
                                                          {"消费金额：", Edit5_}, {"加钱：", Edit6_},
                                                          {"减钱：", Edit7_}, {"余额：", Edit8_}};
    // i runs from 0 to 5. i / 3 gives the row (1 or 2, below the card-number row) and (i % 3) * 2
    // gives the label column, with the box one column to its right. For example, i = 4 (减钱) lands
    // in row 2, with its label in column 2 and its box in column 3.
    int i = 0;
    for (const auto& [label, e] : figures) {
        g->addWidget(new QLabel(QString::fromUtf8(label), op), 1 + i / 3, (i % 3) * 2);
        g->addWidget(e, 1 + i / 3, (i % 3) * 2 + 1);
        ++i;
    }
    // The buttons share row 0 with the card number; the figures fill columns 0 to 5 only in rows 1
    // and 2, so nothing overlaps.
    g->addWidget(ok, 0, 4);
    g->addWidget(quit, 0, 5);

    auto* added = new QGroupBox(QStringLiteral("加分"), this);
    DBGrid1_ = logGrid(added, "DBGrid1");
    (new QVBoxLayout(added))->addWidget(DBGrid1_);
    auto* taken = new QGroupBox(QStringLiteral("减分"), this);
    DBGrid2_ = logGrid(taken, "DBGrid2");
    (new QVBoxLayout(taken))->addWidget(DBGrid2_);
    auto* sales = new QGroupBox(QStringLiteral("消费积分"), this);
    DBGrid3_ = new ResultGrid(sales);
    DBGrid3_->setObjectName(QStringLiteral("DBGrid3"));
    DBGrid3_->setColumns({{"#", QStringLiteral("序号")},
                          {"sheetno", QStringLiteral("单号")},
                          {"zje", QStringLiteral("总金额"), false, true},
                          {"yh", QStringLiteral("优惠"), false, true},
                          {"ml", QStringLiteral("免零"), false, true},
                          {"ys", QStringLiteral("应收"), false, true},
                          {"moneycard", QStringLiteral("储值卡号")},
                          {"cardje", QStringLiteral("储值卡金额")},
                          {"operid", QStringLiteral("收银员")},
                          {"operdate", QStringLiteral("制单日期")},
                          {"fs", QStringLiteral("方式")}});
    (new QVBoxLayout(sales))->addWidget(DBGrid3_);

    auto* logs = new QHBoxLayout;
    logs->addWidget(added);
    logs->addWidget(taken);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(op);
    layout->addLayout(logs, 1);
    layout->addWidget(sales, 2);

    formkeys::onEnter(Edit1_, [this] { runQuery(); });
    connect(ok, &QPushButton::clicked, this, &Tform_czk_yecx::runQuery);
    connect(quit, &QPushButton::clicked, this, &QWidget::close);
    connect(pick, &QToolButton::clicked, this, &Tform_czk_yecx::pickCard);
    // A double click opens the detail of that row's sale; rows whose sheet number is blank after
    // trimming do nothing.
    connect(DBGrid3_, &ResultGrid::rowDoubleClicked, this, [this](int row) {
        const QString sheet = DBGrid3_->value(row, QStringLiteral("sheetno")).trimmed();
        if (!sheet.isEmpty()) saledetail::show(sheet, this);
    });
}

void Tform_czk_yecx::clearFigures() {
    // Runs before every query, so an empty number or an unknown card leaves none of the previous
    // card's figures or rows on screen.
    for (QLineEdit* e : {Edit4_, Edit9_, Edit5_, Edit6_, Edit7_, Edit8_}) e->clear();
    DBGrid1_->clearResult();
    DBGrid2_->clearResult();
    DBGrid3_->clearResult();
}

void Tform_czk_yecx::showCard(const QString& czkno) {
    Edit1_->setText(czkno.trimmed());
    runQuery();
}

void Tform_czk_yecx::runQuery() {
    clearFigures();
    const QString number = Edit1_->text().trimmed();
    // An empty number stops here silently, with everything already cleared.
    if (number.isEmpty()) return;
    const auto c = storedvalue::card(number);
    // An unknown card only gets a warning; the boxes and grids stay empty.
    if (!c) {
        msg::warn(QStringLiteral("储值卡信息有误！"), this);
        return;
    }
    Edit4_->setText(c->xm);
    Edit9_->setText(c->ffje);
    Edit5_->setText(c->xfje);
    Edit6_->setText(c->jiaqian);
    Edit7_->setText(c->jianqian);
    Edit8_->setText(c->ye);
    DBGrid1_->setResult(storedvalue::log(number, storedvalue::Kind::TopUp));
    DBGrid2_->setResult(storedvalue::log(number, storedvalue::Kind::Deduction));
    const db::Result sales = storedvalue::salesPaidWith(number);
    // A failed sales query is reported, but its result still goes to the grid.
    if (!sales.ok()) msg::error(sales.error(), this);
    DBGrid3_->setResult(sales);
    // Moves the current row to the last sale when there is at least one.
    if (DBGrid3_->rows() > 0) DBGrid3_->setCurrentRowIndex(DBGrid3_->rows() - 1);
}

void Tform_czk_yecx::pickCard() {
    QString number;
    {
        // d lives only in this block, so the dialog is destroyed before the query runs. A
        // cancelled pick returns early and leaves the card box and figures as they were.
        Tform_czk_cx d(this);
        if (!d.run()) return;
        number = d.value(QStringLiteral("czkno"));
    }
    showCard(number);
}
