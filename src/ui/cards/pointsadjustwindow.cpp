/*
 * Implements the manual points addition and deduction windows, which differ only by the Adjustment
 * kind fixed at construction. The kind chooses the object name, title and labels, and which log
 * rows are shown and written. A card number, typed and confirmed with Enter or picked through the
 * card lookup screen, runs lookUp, which fills the read-only figures and the log grid. 确定 runs
 * apply, which books the points through cards::adjustPoints and then refreshes the figures and the
 * log. The two steps share only the number box, and apply checks the card again itself.
 */
#include "cards/pointsadjustwindow.h"

#include "app/screens.h"
#include "app/session.h"
#include "common/formkeys.h"
#include "common/messages.h"
#include "common/numericbox.h"
#include "common/resultgrid.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

PointsAdjustWindow::PointsAdjustWindow(cards::Adjustment kind, QWidget* parent) : QWidget(parent), kind_(kind) {
    const bool add = kind == cards::Adjustment::Add;
    setObjectName(add ? QStringLiteral("form_hyk_jia") : QStringLiteral("form_hyk_jian"));
    setWindowTitle(add ? QStringLiteral("会员加分") : QStringLiteral("会员减分"));
    auto* box = new QGroupBox(QStringLiteral("操作"), this);
    auto edit = [box](const char* name, bool readOnly = false) {
        auto* e = new QLineEdit(box);
        e->setObjectName(QString::fromUtf8(name));
        e->setReadOnly(readOnly);
        return e;
    };
    edit1_ = edit("Edit1");
    edit2_ = edit("Edit2");
    edit3_ = edit("Edit3");
    numericentry::install(edit3_);
    // Edit4 to Edit8 only show the card's points account, so they are read-only.
    edit4_ = edit("Edit4", true);
    edit5_ = edit("Edit5", true);
    edit6_ = edit("Edit6", true);
    edit7_ = edit("Edit7", true);
    edit8_ = edit("Edit8", true);
    auto* pick = new QToolButton(box);
    pick->setObjectName(QStringLiteral("SpeedButton1"));
    pick->setText(QStringLiteral("..."));
    ok_ = new QPushButton(QStringLiteral("确定"), box);
    ok_->setObjectName(QStringLiteral("BitBtn2"));
    auto* back = new QPushButton(QStringLiteral("返回"), box);
    back->setObjectName(QStringLiteral("BitBtn3"));

    auto* g = new QGridLayout(box);
    // Each logical column takes two grid columns, label then widget: column 0 uses grid columns 0
    // and 1, and column 2 uses 4 and 5. Grid column 2 stays free for the pick button beside the
    // number.
    auto put = [g, box](int row, int col, const QString& label, QWidget* w) {
        g->addWidget(new QLabel(label, box), row, col * 2);
        g->addWidget(w, row, col * 2 + 1);
    };
    put(0, 0, QStringLiteral("会员卡号："), edit1_);
    g->addWidget(pick, 0, 2);
    put(1, 0, add ? QStringLiteral("加分原因：") : QStringLiteral("减分原因："), edit2_);
    put(2, 0, add ? QStringLiteral("加分值：") : QStringLiteral("减分值："), edit3_);
    put(0, 2, QStringLiteral("姓名："), edit4_);
    put(1, 2, QStringLiteral("消费金额："), edit5_);
    put(2, 2, QStringLiteral("加分："), edit6_);
    put(3, 2, QStringLiteral("减分："), edit7_);
    put(4, 2, QStringLiteral("当前积分："), edit8_);
    g->addWidget(ok_, 5, 1);
    g->addWidget(back, 5, 3);

    grid_ = new ResultGrid(this);
    grid_->setObjectName(QStringLiteral("DBGrid1"));
    grid_->setColumns({{"hykno", "会员卡号"},
                       {"operdate", "操作时间"},
                       {"operid", "操作员"},
                       {"jj", "操作"},
                       {"fz", "分值", false, true},
                       {"bz", "备注"}});
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(box);
    layout->addWidget(grid_, 1);

    // Enter in the number box looks the card up. In the reason and value boxes Enter only moves
    // focus, ending on 确定, so Enter alone never books.
    formkeys::onEnter(edit1_, [this] { lookUp(); });
    formkeys::enterMovesTo(edit2_, edit3_);
    formkeys::enterMovesTo(edit3_, ok_);
    connect(ok_, &QPushButton::clicked, this, [this] { apply(); });
    connect(back, &QPushButton::clicked, this, &QWidget::close);
    connect(pick, &QToolButton::clicked, this, [this] {
        // The property is cleared first, so a lookup that returns true without setting a number
        // leaves the form untouched.
        setProperty("hykno", QString());
        if (!screens::exec(QStringLiteral("Tform_hyk_cx"), this)) return;
        const QString no = property("hykno").toString();
        if (no.isEmpty()) return;
        edit1_->setText(no);
        lookUp();
    });
}

// Queries the account again by the trimmed number in the box and copies row 0's name (trimmed),
// amount spent, additions, deductions and current points.
void PointsAdjustWindow::showFigures() {
    const db::Result r = cards::pointsAccount(edit1_->text().trimmed());
    edit4_->setText(r.value(0, "xm").trimmed());
    edit5_->setText(r.value(0, "je"));
    edit6_->setText(r.value(0, "jia"));
    edit7_->setText(r.value(0, "jian"));
    edit8_->setText(r.value(0, "dqjf"));
}

void PointsAdjustWindow::lookUp() {
    // Everything from the previous card is cleared first, so an empty or unknown number leaves a
    // blank form rather than another card's figures.
    for (QLineEdit* e : {edit2_, edit3_, edit4_, edit5_, edit6_, edit7_, edit8_}) e->clear();
    grid_->clearResult();
    const QString no = edit1_->text().trimmed();
    if (no.isEmpty()) return;
    const db::Result card = cards::pointsAccount(no);
    // A failed query is shown as an error. A result with no rows means no such card and is shown
    // as a warning.
    if (!card.ok()) {
        msg::error(card.error(), this);
        return;
    }
    if (card.isEmpty()) {
        msg::warn(QStringLiteral("会员卡信息有误！"), this);
        return;
    }
    // showFigures runs its own query; the result held in card serves only the checks above.
    showFigures();
    grid_->setResult(cards::adjustmentLog(no, kind_));
    edit2_->setFocus();
}

void PointsAdjustWindow::apply() {
    const QString no = edit1_->text().trimmed();
    if (no.isEmpty()) return;
    // The number may have been edited since the lookup, so the card is checked again here before
    // any points are booked.
    if (!cards::cardExists(no)) {
        msg::warn(QStringLiteral("会员卡号有误！"), this);
        return;
    }
    QString error;
    // The value and reason go as typed, with the session's operator name and today's date.
    if (!cards::adjustPoints(no, kind_, edit3_->text(), edit2_->text(), session().operName, QDate::currentDate(),
                             &error)) {
        msg::warn(QStringLiteral("操作失败！"), this);
        return;
    }
    showFigures();
    msg::warn(QStringLiteral("操作成功！"), this);
    grid_->setResult(cards::adjustmentLog(no, kind_));
    // The last row of the reloaded log is made current; the rows() test guards an empty log.
    if (grid_->rows() > 0) grid_->setCurrentRowIndex(grid_->rows() - 1);
    // Only the reason and value are cleared. The card number stays, and focus goes back to it for
    // the next card.
    edit2_->clear();
    edit3_->clear();
    edit1_->setFocus();
}

// The two screen classes only fix the kind; all behaviour is in PointsAdjustWindow.
Tform_hyk_jia::Tform_hyk_jia(QWidget* parent) : PointsAdjustWindow(cards::Adjustment::Add, parent) {}
Tform_hyk_jian::Tform_hyk_jian(QWidget* parent) : PointsAdjustWindow(cards::Adjustment::Deduct, parent) {}
