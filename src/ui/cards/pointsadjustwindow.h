#pragma once
// 会员加分 / 会员减分: points added to or deducted from a member card by hand,
// with the reason, logged; the card's figures and its log rows of the kind.
#include "cards/membercards.h"

#include <QWidget>

class QLineEdit;
class QPushButton;
class ResultGrid;

class PointsAdjustWindow : public QWidget {
    Q_OBJECT
public:
    PointsAdjustWindow(cards::Adjustment kind, QWidget* parent);
    ResultGrid* grid() const { return grid_; }

private:
    void lookUp();
    void showFigures();
    void apply();

    cards::Adjustment kind_;
    QLineEdit *edit1_, *edit2_, *edit3_, *edit4_, *edit5_, *edit6_, *edit7_, *edit8_;
    QPushButton* ok_;
    ResultGrid* grid_;
};

class Tform_hyk_jia : public PointsAdjustWindow {
    Q_OBJECT
public:
    explicit Tform_hyk_jia(QWidget* parent = nullptr);
};

class Tform_hyk_jian : public PointsAdjustWindow {
    Q_OBJECT
public:
    explicit Tform_hyk_jian(QWidget* parent = nullptr);
};
