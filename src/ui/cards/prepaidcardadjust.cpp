/*
 * Implements the stored-value card top-up and deduction windows as one class set by
 * storedvalue::Kind; the subclasses only fix the kind and the object name. lookUp fills the
 * read-only figures and the kind's log rows for the typed number. apply reads the card again, asks
 * the operator to confirm the number, holder and amount, then books through storedvalue::adjust
 * and refreshes. pickCard opens the 储值卡查询 dialog and feeds its chosen number to lookUp. The kind
 * decides the window's words, the wording of the question and which log rows are shown.
 */
#include "cards/prepaidcardadjust.h"

#include "app/session.h"
#include "cards/prepaidcardlookup.h"
#include "common/formkeys.h"
#include "common/messages.h"
#include "common/numericbox.h"
#include "common/resultgrid.h"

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
}  // namespace

PrepaidCardAdjustWindow::PrepaidCardAdjustWindow(storedvalue::Kind kind, QWidget* parent)
    : QWidget(parent), kind_(kind) {
    // The title and the reason and amount labels are all built from this one word, so both kinds
    // share one layout.
    const QString word = storedvalue::kindText(kind);  // 加钱 / 减钱
    setWindowTitle(QStringLiteral("储值卡") + word);

    auto* op = new QGroupBox(QStringLiteral("操作"), this);
    Edit1_ = box(op, "Edit1");
    SpeedButton1_ = new QToolButton(op);
    SpeedButton1_->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1_->setText(QStringLiteral("..."));
    Edit2_ = box(op, "Edit2");
    Edit3_ = box(op, "Edit3");
    numericentry::install(Edit3_);
    Edit4_ = box(op, "Edit4", true);
    Edit9_ = box(op, "Edit9", true);
    Edit5_ = box(op, "Edit5", true);
    Edit6_ = box(op, "Edit6", true);
    Edit7_ = box(op, "Edit7", true);
    Edit8_ = box(op, "Edit8", true);
    BitBtn2_ = new QPushButton(QStringLiteral("确定"), op);
    BitBtn2_->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn2_->setAutoDefault(false);
    auto* back = new QPushButton(QStringLiteral("返回"), op);
    back->setObjectName(QStringLiteral("BitBtn3"));
    back->setAutoDefault(false);

    auto* g = new QGridLayout(op);
    auto* number = new QHBoxLayout;
    number->addWidget(Edit1_);
    number->addWidget(SpeedButton1_);
    g->addWidget(new QLabel(QStringLiteral("储值卡号："), op), 0, 0);
    g->addLayout(number, 0, 1);
    g->addWidget(new QLabel(word + QStringLiteral("原因："), op), 1, 0);
    g->addWidget(Edit2_, 1, 1);
    g->addWidget(new QLabel(word + QStringLiteral("金额："), op), 2, 0);
    g->addWidget(Edit3_, 2, 1);
    // Six figures fill two blocks of three rows. Entry i goes to grid row i%3, with its label at
    // column 2+(i/3)*2 and its box one column to the right. So 加钱 (i = 3) sits on row 0 at columns
    // 4 and 5, beside 姓名 at columns 2 and 3.
    const std::pair<const char*, QLineEdit*> figures[] = {{"姓名：", Edit4_}, {"发放金额：", Edit9_},
                                                          {"消费金额：", Edit5_}, {"加钱：", Edit6_},
                                                          {"减钱：", Edit7_}, {"余额：", Edit8_}};
    int row = 0;
    for (const auto& [label, e] : figures) {
        g->addWidget(new QLabel(QString::fromUtf8(label), op), row % 3, 2 + (row / 3) * 2);
        g->addWidget(e, row % 3, 3 + (row / 3) * 2);
        ++row;
    }
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn2_);
    buttons->addWidget(back);
    // The button row spans all six grid columns, under both the operation and the figures.
    g->addLayout(buttons, 3, 0, 1, 6);

    DBGrid1_ = new ResultGrid(this);
    DBGrid1_->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1_->setColumns({{"czkno", QStringLiteral("储值卡号")},
                          {"operdate", QStringLiteral("操作时间")},
                          {"operid", QStringLiteral("操作员")},
                          {"jj", QStringLiteral("操作")},
                          {"fz", QStringLiteral("金额"), false, true},
                          {"bz", QStringLiteral("备注")}});

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(op);
    layout->addWidget(DBGrid1_, 1);

    formkeys::onEnter(Edit1_, [this] { lookUp(); });
    formkeys::enterMovesTo(Edit2_, Edit3_);
    formkeys::enterMovesTo(Edit3_, BitBtn2_);
    connect(SpeedButton1_, &QToolButton::clicked, this, &PrepaidCardAdjustWindow::pickCard);
    connect(BitBtn2_, &QPushButton::clicked, this, &PrepaidCardAdjustWindow::apply);
    connect(back, &QPushButton::clicked, this, &QWidget::close);
}

void PrepaidCardAdjustWindow::clearFigures() {
    // The reason and amount boxes are cleared too, so every lookup starts a fresh operation.
    for (QLineEdit* e : {Edit2_, Edit3_, Edit4_, Edit9_, Edit5_, Edit6_, Edit7_, Edit8_}) e->clear();
    DBGrid1_->clearResult();
}

void PrepaidCardAdjustWindow::showFigures(const storedvalue::Card& c) {
    Edit4_->setText(c.xm);
    Edit9_->setText(c.ffje);
    Edit5_->setText(c.xfje);
    Edit6_->setText(c.jiaqian);
    Edit7_->setText(c.jianqian);
    Edit8_->setText(c.ye);
}

void PrepaidCardAdjustWindow::lookUp() {
    clearFigures();
    const QString number = Edit1_->text().trimmed();
    if (number.isEmpty()) return;
    // A result that tests false means no such card: the figures stay blank and no log is loaded.
    const auto c = storedvalue::card(number);
    if (!c) {
        msg::warn(QStringLiteral("储值卡信息有误！"), this);
        return;
    }
    showFigures(*c);
    // Only the log rows of this window's kind are listed.
    DBGrid1_->setResult(storedvalue::log(number, kind_));
    Edit2_->setFocus();
}

QString PrepaidCardAdjustWindow::confirmText(storedvalue::Kind kind, const storedvalue::Card& c,
                                             const QString& amount) {
    // An empty amount reads as 0 in the question only; the text passed to adjust is the box's own.
    // For card 8001, a top-up, no holder and an empty amount, the question is "确认给储值卡 8001 加钱 0
    // 元？".
    const QString a = amount.trimmed().isEmpty() ? QStringLiteral("0") : amount.trimmed();
    // The holder is added in full-width brackets only when the trimmed name is not empty.
    const QString holder = c.xm.trimmed().isEmpty() ? QString() : QStringLiteral("（") + c.xm.trimmed() + QStringLiteral("）");
    return QStringLiteral("确认给储值卡 ") + c.czkno.trimmed() + holder +
           (kind == storedvalue::Kind::TopUp ? QStringLiteral(" 加钱 ") : QStringLiteral(" 减钱 ")) + a +
           QStringLiteral(" 元？");
}

void PrepaidCardAdjustWindow::apply() {
    const QString number = Edit1_->text().trimmed();
    if (number.isEmpty()) return;
    // The amount and the card are confirmed before any money is booked: a
    // mistyped 2000 for 200 is caught here.
    const auto card = storedvalue::card(number);
    // The card is read before asking, both to check it exists and to name its holder; a missing
    // card stops here without a question.
    if (!card) {
        msg::warn(QStringLiteral("储值卡号有误！"), this);
        return;
    }
    // Any answer but Yes returns to the amount box with its text selected, so a wrong figure can
    // be retyped at once.
    if (msg::yesNo(confirmText(kind_, *card, Edit3_->text()), this) != msg::Answer::Yes) {
        Edit3_->setFocus();
        Edit3_->selectAll();
        return;
    }
    QString error;
    // adjust looks the card up itself and can still report NoCard after the check above.
    switch (storedvalue::adjust(kind_, number, Edit3_->text(), Edit2_->text(), session().operName, &error)) {
    case storedvalue::AdjustResult::NoCard: msg::warn(QStringLiteral("储值卡号有误！"), this); return;
    case storedvalue::AdjustResult::Failed:
        // Nothing was written: the figures shown stay those stored.
        msg::warn(QStringLiteral("操作失败！") + (error.isEmpty() ? QString() : QLatin1Char('\n') + error), this);
        return;
    case storedvalue::AdjustResult::Ok: break;
    }
    // The card is read again after booking so the boxes show the stored totals and balance. If
    // that read yields no card, the figures from before stay.
    if (const auto c = storedvalue::card(number)) showFigures(*c);
    msg::warn(QStringLiteral("操作成功！"), this);
    // The reason and amount are cleared but the number is kept, and focus goes back to it.
    DBGrid1_->setResult(storedvalue::log(number, kind_));
    Edit2_->clear();
    Edit3_->clear();
    Edit1_->setFocus();
}

void PrepaidCardAdjustWindow::pickCard() {
    QString number;
    {
        Tform_czk_cx d(this);
        if (!d.run()) return;
        number = d.value(QStringLiteral("czkno"));
    }
    Edit1_->setText(number);
    lookUp();
}

Tform_czk_jia::Tform_czk_jia(QWidget* parent) : PrepaidCardAdjustWindow(storedvalue::Kind::TopUp, parent) {
    // The object name is set in each subclass, since the shared constructor sets only the title.
    setObjectName(QStringLiteral("form_czk_jia"));
}

Tform_czk_jian::Tform_czk_jian(QWidget* parent) : PrepaidCardAdjustWindow(storedvalue::Kind::Deduction, parent) {
    setObjectName(QStringLiteral("form_czk_jian"));
}
