/*
 * Builds the points query window for one member card: a number box and read-only figures above
 * three tabs, holding the manual additions log, the deductions log and the card's sales. lookUp is
 * the single path that fills everything. Enter, 确定, the pick button and the public showCard slot
 * all end in it. A double click on a sale row opens that sale's detail by its sheet number.
 */
#include "cards/pointsquerywindow.h"

#include "app/screens.h"
#include "cards/membercards.h"
#include "common/formkeys.h"
#include "common/messages.h"
#include "common/resultgrid.h"
#include "reports/saledetail.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Both log tabs use this column list; each call returns a new list, so each grid gets its own
// copy.
QList<GridColumn> logColumns() {
    return {{"jj", "操作"}, {"fz", "分值", false, true}, {"operdate", "操作时间"}, {"operid", "操作员"}, {"bz", "备注"}};
}
}  // namespace

Tform_hyk_jfcx::Tform_hyk_jfcx(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("form_hyk_jfcx"));
    setWindowTitle(QStringLiteral("会员卡积分查询"));
    auto* box = new QGroupBox(QStringLiteral("操作"), this);
    auto edit = [box](const char* name, bool readOnly) {
        auto* e = new QLineEdit(box);
        e->setObjectName(QString::fromUtf8(name));
        e->setReadOnly(readOnly);
        return e;
    };
    edit1_ = edit("Edit1", false);
    edit4_ = edit("Edit4", true);
    edit5_ = edit("Edit5", true);
    edit6_ = edit("Edit6", true);
    edit7_ = edit("Edit7", true);
    edit8_ = edit("Edit8", true);
    auto* pick = new QToolButton(box);
    pick->setObjectName(QStringLiteral("SpeedButton1"));
    pick->setText(QStringLiteral("..."));
    auto* ok = new QPushButton(QStringLiteral("确定"), box);
    ok->setObjectName(QStringLiteral("BitBtn2"));
    auto* quit = new QPushButton(QStringLiteral("退出"), box);
    quit->setObjectName(QStringLiteral("BitBtn3"));
    auto* g = new QGridLayout(box);
    // Logical column 0 maps to grid columns 0 and 1, and logical column 2 to 4 and 5, leaving grid
    // column 2 for the pick button beside the number.
    auto put = [g, box](int row, int col, const char* label, QWidget* w) {
        g->addWidget(new QLabel(QString::fromUtf8(label), box), row, col * 2);
        g->addWidget(w, row, col * 2 + 1);
    };
    put(0, 0, "会员卡号：", edit1_);
    g->addWidget(pick, 0, 2);
    put(0, 2, "姓名：", edit4_);
    put(1, 0, "消费金额：", edit5_);
    put(1, 2, "加分：", edit6_);
    put(2, 0, "减分：", edit7_);
    put(2, 2, "当前积分：", edit8_);
    g->addWidget(ok, 3, 1);
    g->addWidget(quit, 3, 3);

    auto grid = [this](const char* name) {
        auto* r = new ResultGrid(this);
        r->setObjectName(QString::fromUtf8(name));
        return r;
    };
    grid1_ = grid("DBGrid1");
    grid2_ = grid("DBGrid2");
    grid3_ = grid("DBGrid3");
    grid1_->setColumns(logColumns());
    grid2_->setColumns(logColumns());
    // Each sale row shows the sheet's amounts (total, discount, rounding off, amount due) and the
    // points that sale earned, in bcjf.
    grid3_->setColumns({{"#", "序号", false, true, 50},
                        {"sheetno", "单号"},
                        {"zje", "总金额", false, true},
                        {"yh", "优惠", false, true},
                        {"ml", "免零头", false, true},
                        {"ys", "应收", false, true},
                        {"bcjf", "本次积分", false, true},
                        {"hykno", "会员卡号"},
                        {"operid", "收银员"},
                        {"operdate", "制单日期"},
                        {"fs", "方式"}});
    auto* tabs = new QTabWidget(this);
    tabs->addTab(grid1_, QStringLiteral("加分"));
    tabs->addTab(grid2_, QStringLiteral("减分"));
    tabs->addTab(grid3_, QStringLiteral("消费积分"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(box);
    layout->addWidget(tabs, 1);

    formkeys::onEnter(edit1_, [this] { lookUp(); });
    connect(ok, &QPushButton::clicked, this, [this] { lookUp(); });
    connect(quit, &QPushButton::clicked, this, &QWidget::close);
    connect(pick, &QToolButton::clicked, this, [this] {
        // Cleared first, so a lookup that returns true without a number leaves the window as it
        // was.
        setProperty("hykno", QString());
        if (!screens::exec(QStringLiteral("Tform_hyk_cx"), this)) return;
        const QString no = property("hykno").toString();
        if (!no.isEmpty()) showCard(no);
    });
    // The sheet number is read from the double-clicked row of the sales grid and handed to
    // saledetail::show with this window as parent.
    connect(grid3_, &ResultGrid::rowDoubleClicked, this,
            [this](int row) { saledetail::show(grid3_->value(row, QStringLiteral("sheetno")), this); });
}

// Replaces whatever was typed in the number box, then runs the same lookUp as Enter.
void Tform_hyk_jfcx::showCard(const QString& hykno) {
    edit1_->setText(hykno);
    lookUp();
}

void Tform_hyk_jfcx::lookUp() {
    // All figures and all three grids are cleared before the number is checked, so an empty number
    // just blanks the window.
    for (QLineEdit* e : {edit4_, edit5_, edit6_, edit7_, edit8_}) e->clear();
    for (ResultGrid* g : {grid1_, grid2_, grid3_}) g->clearResult();
    const QString no = edit1_->text().trimmed();
    if (no.isEmpty()) return;
    // One account query fills every figure from its row 0. A query error and a card with no rows
    // are reported differently.
    const db::Result card = cards::pointsAccount(no);
    if (!card.ok()) {
        msg::error(card.error(), this);
        return;
    }
    if (card.isEmpty()) {
        msg::warn(QStringLiteral("会员卡信息有误！"), this);
        return;
    }
    edit4_->setText(card.value(0, "xm").trimmed());
    edit5_->setText(card.value(0, "je"));
    edit6_->setText(card.value(0, "jia"));
    edit7_->setText(card.value(0, "jian"));
    edit8_->setText(card.value(0, "dqjf"));
    // Additions and deductions come from the same adjustment log, told apart only by the kind
    // passed.
    grid1_->setResult(cards::adjustmentLog(no, cards::Adjustment::Add));
    grid2_->setResult(cards::adjustmentLog(no, cards::Adjustment::Deduct));
    grid3_->setResult(cards::cardSales(no));
    // The last sale row is made current; the rows() test guards a card with no sales.
    if (grid3_->rows() > 0) grid3_->setCurrentRowIndex(grid3_->rows() - 1);
}
