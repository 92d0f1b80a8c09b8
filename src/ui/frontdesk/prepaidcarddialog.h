#pragma once
// 储值卡: a stored-value card payment in checkout. Card number (zero-filled
// as 前台设置 says) and Enter: the card is checked; password and Enter: the
// card's figures are shown and an amount proposed (what is still to pay, or
// the whole balance when that is less); amount and Enter: the card is added
// to the checkout's card list and the checkout recomputes. Up returns to the
// card box, Esc closes. Nothing is written to the card here: its balance
// changes when the sale is recorded.
#include "frontdesk/pickers.h"

#include <QDate>
#include <QDialog>
#include <optional>

class QLineEdit;
class Tform_jz;

class Tform_czk_qt : public QDialog {
    Q_OBJECT
public:
    Tform_czk_qt(Tform_jz* checkout, QWidget* parent);
    // Opened by the checkout dialog itself (its parent), else for the open one.
    explicit Tform_czk_qt(QWidget* parent);

    // The day the card's validity is checked against (today unless set).
    void setToday(const QDate& day) { today_ = day; }

    // Enter in the card, password and amount boxes.
    void cardEntered();
    void passwordEntered();
    void amountEntered();

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    QString typedCard() const;
    QStringList usedCards() const;
    void showCard(const pickers::WalletCard& card);
    void backToCard();

    Tform_jz* jz_;
    std::optional<QDate> today_;
    QString checkedCard_;  // the card that passed the checks of the card box
    QString shownCard_;    // the card whose figures are shown

    QLineEdit* edt_kh;
    QLineEdit* edt_mm;
    QLineEdit* edt_je;
    QLineEdit* edt_czkno;
    QLineEdit* edt_xm;
    QLineEdit* edt_zt;
    QLineEdit* edt_ksrq;
    QLineEdit* edt_jsrq;
    QLineEdit* edt_ffje;
    QLineEdit* edt_jiaqian;
    QLineEdit* edt_jianqian;
    QLineEdit* edt_xfje;
    QLineEdit* edt_ye;
};
