#pragma once
// 储值卡加钱 and 储值卡减钱: put money on a stored-value card or take it off by
// hand, with a reason. The two windows are the same but for their words and
// the total they move; the log row, the total and the balance are written all
// or nothing, and a deduction may take the balance below zero.
#include "cards/storedvalue.h"

#include <QWidget>

class QLineEdit;
class QPushButton;
class QToolButton;
class ResultGrid;

class PrepaidCardAdjustWindow : public QWidget {
    Q_OBJECT
public:
    PrepaidCardAdjustWindow(storedvalue::Kind kind, QWidget* parent);

    // Enter in the card number box: shows the card and its log rows.
    void lookUp();
    // 确定: after the card and the amount are confirmed, the top-up or
    // deduction of the amount on the card.
    void apply();
    // The question asked before booking: card number, holder, kind and amount.
    static QString confirmText(storedvalue::Kind kind, const storedvalue::Card& c, const QString& amount);
    // The small button beside the number: picks a card, then looks it up.
    void pickCard();

private:
    void clearFigures();
    void showFigures(const storedvalue::Card& c);

    storedvalue::Kind kind_;
    QLineEdit* Edit1_;
    QToolButton* SpeedButton1_;
    QLineEdit* Edit2_;
    QLineEdit* Edit3_;
    QLineEdit* Edit4_;
    QLineEdit* Edit9_;
    QLineEdit* Edit5_;
    QLineEdit* Edit6_;
    QLineEdit* Edit7_;
    QLineEdit* Edit8_;
    QPushButton* BitBtn2_;
    ResultGrid* DBGrid1_;
};

// 储值卡加钱
class Tform_czk_jia : public PrepaidCardAdjustWindow {
    Q_OBJECT
public:
    explicit Tform_czk_jia(QWidget* parent = nullptr);
};

// 储值卡减钱 (the menu's 储值卡扣钱 and 储值卡减钱)
class Tform_czk_jian : public PrepaidCardAdjustWindow {
    Q_OBJECT
public:
    explicit Tform_czk_jian(QWidget* parent = nullptr);
};
