#pragma once
// 储值卡综合查询: the stored-value cards found by a text anywhere in their
// number or holder data, by registration date and by validity, with the
// totals of their money figures under the list, and the list's export (打印).
#include "cards/prepaidcardlookup.h"

#include <QWidget>

class QLabel;
class ResultGrid;

class Tform_czk_zhcx : public QWidget {
    Q_OBJECT
public:
    explicit Tform_czk_zhcx(QWidget* parent = nullptr);

    void search();
    // Writes the list with its footer to the spreadsheet file of the caption.
    bool print();
    // The footer as shown: 发放金额, 消费金额, 减钱, 加钱, 余额 totals.
    const storedvalue::Totals& totals() const { return totals_; }

private:
    PrepaidCardConditions conditions_;
    ResultGrid* grid_;
    QLabel* footer_;
    storedvalue::Totals totals_;
};
