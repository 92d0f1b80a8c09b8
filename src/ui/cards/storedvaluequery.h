#pragma once
// 储值卡消费查询: one stored-value card's figures, its top-ups and deductions,
// and the sales paid with it (a double click opens the sale's detail). Opened
// from the menus, or by another window for a given card through the action
// "Tform_czk_yecx::showCard" (the card number in the asking widget's property
// "czkno").
#include <QWidget>

class QLineEdit;
class ResultGrid;

class Tform_czk_yecx : public QWidget {
    Q_OBJECT
public:
    explicit Tform_czk_yecx(QWidget* parent = nullptr);

    // Puts the number into the card box and runs the query.
    void showCard(const QString& czkno);
    // Enter in the card box, or 确定.
    void runQuery();

private:
    void clearFigures();
    void pickCard();

    QLineEdit* Edit1_;
    QLineEdit* Edit4_;
    QLineEdit* Edit9_;
    QLineEdit* Edit5_;
    QLineEdit* Edit6_;
    QLineEdit* Edit7_;
    QLineEdit* Edit8_;
    ResultGrid* DBGrid1_;
    ResultGrid* DBGrid2_;
    ResultGrid* DBGrid3_;
};
