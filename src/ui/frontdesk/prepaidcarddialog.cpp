/*
 * Runs a stored-value card payment as three keyboard steps. Enter in the card box checks the card
 * against the cards already listed on the checkout grid. Enter in the password box checks the PIN,
 * fills the read-only card figures and proposes an amount. Enter in the amount box validates the
 * amount and hands the card to the checkout. checkedCard_ and shownCard_ link the steps, so a card
 * retyped midway is checked again before it can be used, and Up in the later boxes returns to the
 * card box.
 */
#include "frontdesk/prepaidcarddialog.h"

#include "common/decimal.h"
#include "common/messages.h"
#include "common/numericbox.h"
#include "frontdesk/checkoutdialog.h"
#include "frontdesk/cashierscreen.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Read-only boxes also get NoFocus, so focus moves only between the three input boxes.
QLineEdit* box(QWidget* parent, const char* name, bool readOnly) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    if (readOnly) {
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::NoFocus);
    }
    return e;
}

// Trimmed text, or an empty string for a null box, so callers can read checkout fields without
// checking them first.
QString textOf(const QLineEdit* e) { return e ? e->text().trimmed() : QString(); }

}  // namespace

// Uses the parent as the checkout when it is a Tform_jz, otherwise Tform_jz::instance(); jz_ can
// still end up null, and every later use checks it.
Tform_czk_qt::Tform_czk_qt(QWidget* parent)
    : Tform_czk_qt(qobject_cast<Tform_jz*>(parent) ? qobject_cast<Tform_jz*>(parent) : Tform_jz::instance(), parent) {}

Tform_czk_qt::Tform_czk_qt(Tform_jz* checkout, QWidget* parent) : QDialog(parent), jz_(checkout) {
    setObjectName(QStringLiteral("form_czk_qt"));
    setWindowTitle(QStringLiteral("储值卡"));

    auto* query = new QGroupBox(QStringLiteral("查询"), this);
    query->setObjectName(QStringLiteral("GroupBox1"));
    edt_kh = box(query, "edt_kh", false);
    edt_mm = box(query, "edt_mm", false);
    edt_mm->setEchoMode(QLineEdit::Password);
    edt_je = box(query, "edt_je", false);
    numericentry::install(edt_je);
    auto* q = new QGridLayout(query);
    q->addWidget(new QLabel(QStringLiteral("卡号："), query), 0, 0);
    q->addWidget(edt_kh, 0, 1);
    q->addWidget(new QLabel(QStringLiteral("密码："), query), 1, 0);
    q->addWidget(edt_mm, 1, 1);
    q->addWidget(new QLabel(QStringLiteral("金额："), query), 2, 0);
    q->addWidget(edt_je, 2, 1);

    auto* info = new QGroupBox(QStringLiteral("储值卡信息"), this);
    info->setObjectName(QStringLiteral("GroupBox2"));
    edt_czkno = box(info, "edt_czkno", true);
    edt_xm = box(info, "edt_xm", true);
    edt_zt = box(info, "edt_zt", true);
    edt_ksrq = box(info, "edt_ksrq", true);
    edt_jsrq = box(info, "edt_jsrq", true);
    edt_ffje = box(info, "edt_ffje", true);
    edt_jiaqian = box(info, "edt_jiaqian", true);
    edt_jianqian = box(info, "edt_jianqian", true);
    edt_xfje = box(info, "edt_xfje", true);
    edt_ye = box(info, "edt_ye", true);
    auto* g = new QGridLayout(info);
    g->addWidget(new QLabel(QStringLiteral("卡号："), info), 0, 0);
    g->addWidget(edt_czkno, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("持卡人："), info), 0, 2);
    g->addWidget(edt_xm, 0, 3);
    g->addWidget(new QLabel(QStringLiteral("状态："), info), 1, 0);
    g->addWidget(edt_zt, 1, 1);
    g->addWidget(new QLabel(QStringLiteral("有效期："), info), 2, 0);
    g->addWidget(edt_ksrq, 2, 1);
    g->addWidget(new QLabel(QStringLiteral("至"), info), 2, 2);
    g->addWidget(edt_jsrq, 2, 3);
    g->addWidget(new QLabel(QStringLiteral("发放金额："), info), 3, 0);
    g->addWidget(edt_ffje, 3, 1);
    g->addWidget(new QLabel(QStringLiteral("加钱："), info), 3, 2);
    g->addWidget(edt_jiaqian, 3, 3);
    g->addWidget(new QLabel(QStringLiteral("减钱："), info), 4, 0);
    g->addWidget(edt_jianqian, 4, 1);
    g->addWidget(new QLabel(QStringLiteral("消费金额："), info), 4, 2);
    g->addWidget(edt_xfje, 4, 3);
    g->addWidget(new QLabel(QStringLiteral("余额："), info), 5, 0);
    g->addWidget(edt_ye, 5, 1);

    // The query and info panels share the width in a 2:3 ratio.
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(query, 2);
    layout->addWidget(info, 3);
    resize(640, 220);

    // The card box starts with the order's member card (its wallet has the same number).
    if (Tform_pos* pos = Tform_pos::instance()) edt_kh->setText(pos->fieldText(QStringLiteral("hykno")).trimmed());
    // The filter routes Enter and Up in these boxes to the step handlers, so those keys never
    // reach the dialog's own key handling.
    for (QLineEdit* e : {edt_kh, edt_mm, edt_je}) e->installEventFilter(this);
    edt_kh->setFocus();
    edt_kh->selectAll();
}

// Returning true consumes the key; every non-key event and every other key passes through
// unchanged.
bool Tform_czk_qt::eventFilter(QObject* o, QEvent* e) {
    if (e->type() != QEvent::KeyPress) return QDialog::eventFilter(o, e);
    const int key = static_cast<QKeyEvent*>(e)->key();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    if (o == edt_kh && enter) {
        cardEntered();
        return true;
    }
    if (o == edt_mm || o == edt_je) {
        if (enter) {
            if (o == edt_mm) passwordEntered();
            else amountEntered();
            return true;
        }
        if (key == Qt::Key_Up) {
            backToCard();
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

// Every check and comparison uses this filled form rather than the raw text, so checkedCard_ and
// shownCard_ hold filled numbers.
QString Tform_czk_qt::typedCard() const { return pickers::fillCardNumber(edt_kh->text(), pickers::walletDigits()); }

QStringList Tform_czk_qt::usedCards() const {
    QStringList out;
    // With no checkout or no grid, no card counts as used.
    if (!jz_ || !jz_->sg) return out;
    // Row 0 holds the titles; the cards follow from row 1.
    for (int r = 1; r < jz_->sg->rowCount(); ++r)
        if (const QTableWidgetItem* item = jz_->sg->item(r, 0)) out << item->text().trimmed();
    return out;
}

void Tform_czk_qt::backToCard() {
    edt_kh->setFocus();
    edt_kh->selectAll();
}

void Tform_czk_qt::showCard(const pickers::WalletCard& card) {
    // Records whose figures are on screen; amountEntered adds only this card.
    shownCard_ = card.czkno;
    edt_czkno->setText(card.czkno);
    edt_xm->setText(card.xm);
    edt_zt->setText(card.zt);
    edt_ksrq->setText(card.ksrq);
    edt_jsrq->setText(card.jsrq);
    edt_ffje->setText(card.ffje);
    edt_jiaqian->setText(card.jiaqian);
    edt_jianqian->setText(card.jianqian);
    edt_xfje->setText(card.xfje);
    edt_ye->setText(card.ye);
}

void Tform_czk_qt::cardEntered() {
    // Cleared first, so after any failed check passwordEntered sends the user back through this
    // method.
    checkedCard_.clear();
    if (edt_kh->text().trimmed().isEmpty()) {
        // An empty card box closes the dialog without taking a card.
        reject();
        return;
    }
    QString error;
    pickers::WalletCard card;
    const pickers::WalletCheck check = pickers::checkWalletCard(
        typedCard(), usedCards(), today_.value_or(QDate::currentDate()), &card, &error);
    if (check == pickers::WalletCheck::Failed) {
        msg::error(error, this);
        backToCard();
        return;
    }
    if (check != pickers::WalletCheck::Ok) {
        msg::warn(pickers::walletMessage(check, card), this);
        backToCard();
        return;
    }
    // Marks this number as checked, which lets the password step go ahead.
    checkedCard_ = typedCard();
    edt_mm->setFocus();
    edt_mm->selectAll();
}

void Tform_czk_qt::passwordEntered() {
    const QString number = typedCard();
    // A card typed over after its checks is checked first.
    if (number != checkedCard_) {
        // The typed number no longer matches the checked one, so the card checks run again instead
        // of the PIN check.
        cardEntered();
        return;
    }
    QString error;
    pickers::WalletCard card;
    const pickers::PinCheck pin = pickers::checkWalletPin(number, edt_mm->text(), &card, &error);
    // The card may have been taken in the meantime.
    if (usedCards().contains(number)) {
        msg::warn(QStringLiteral("该卡号已使用!"), this);
        backToCard();
        return;
    }
    if (pin == pickers::PinCheck::Failed) {
        msg::error(error, this);
        // A failed lookup leaves focus where it is so the user can retry.
        return;
    }
    if (pin == pickers::PinCheck::Wrong) {
        msg::warn(QStringLiteral("卡号或密码有误!"), this);
        edt_mm->setFocus();
        edt_mm->selectAll();
        return;
    }
    showCard(card);
    // What is still to pay: the amount due less what cards have taken already.
    const QString stillToPay =
        jz_ ? (Decimal::fromText(textOf(jz_->edt_ys)) - Decimal::fromText(textOf(jz_->edt_czkhj))).toString()
            : QStringLiteral("0");
    const pickers::Proposal p = pickers::propose(card.ye, stillToPay, jz_ && jz_->isRefund());
    // A zero balance sends the user back to the card box. A short balance only warns and still
    // fills the proposed amount.
    if (p.kind == pickers::Proposal::ZeroBalance) {
        msg::warn(p.message, this);
        backToCard();
        return;
    }
    if (p.kind == pickers::Proposal::Short) msg::warn(p.message, this);
    edt_je->setText(p.amount);
    edt_je->setFocus();
    edt_je->selectAll();
}

void Tform_czk_qt::amountEntered() {
    const QString balance = textOf(edt_ye);
    const QString amount = textOf(edt_je);
    const pickers::AmountCheck check =
        pickers::checkAmount(amount, balance, jz_ ? textOf(jz_->edt_yf) : QStringLiteral("0"), jz_ && jz_->isRefund());
    switch (check) {
    // Nothing returns to the card box without a message.
    case pickers::AmountCheck::Nothing: backToCard(); return;
    case pickers::AmountCheck::AboveDue:
    case pickers::AmountCheck::AboveBalance:
        msg::warn(pickers::amountMessage(check), this);
        edt_je->setFocus();
        edt_je->selectAll();
        return;
    case pickers::AmountCheck::Ok: break;
    }
    // Only the card whose figures are shown is taken.
    if (shownCard_.isEmpty() || typedCard() != shownCard_) return;
    // The amount goes through Decimal before it is passed on, and the balance after this payment
    // comes from balanceAfter using the refund flag. Without a checkout the dialog still accepts.
    if (jz_) jz_->addCard(shownCard_, Decimal::fromText(amount).toString(), pickers::balanceAfter(balance, amount, jz_->isRefund()));
    accept();
}
