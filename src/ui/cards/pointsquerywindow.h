#pragma once
// 会员卡积分查询: one member card's figures, its manual additions and
// deductions, and its sales with the points each earned; a double click on a
// sale opens its detail.
#include <QWidget>

class QLineEdit;
class ResultGrid;

class Tform_hyk_jfcx : public QWidget {
    Q_OBJECT
public:
    explicit Tform_hyk_jfcx(QWidget* parent = nullptr);
    ResultGrid* additions() const { return grid1_; }
    ResultGrid* deductions() const { return grid2_; }
    ResultGrid* sales() const { return grid3_; }

public slots:
    // Puts the card number in and runs the query (the card window and the
    // combined query open this window for a card).
    void showCard(const QString& hykno);

private:
    void lookUp();

    QLineEdit *edit1_, *edit4_, *edit5_, *edit6_, *edit7_, *edit8_;
    ResultGrid *grid1_, *grid2_, *grid3_;
};
