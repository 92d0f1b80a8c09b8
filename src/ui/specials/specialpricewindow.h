#pragma once
// 特价管理: enters special prices one dish at a time, for everybody (一般特价)
// or for member-card holders (会员价), lists them with filters on the period,
// the dish and the kind, deletes the current one and exports the list to a
// spreadsheet. The cashier screen charges a special price on the days of its
// period from the moment it is saved.
#include "specials/specialprices.h"

#include <QWidget>

class QCheckBox;
class QDateEdit;
class QLineEdit;
class QRadioButton;
class QTimeEdit;
class ResultGrid;

class Tform_tj_cx : public QWidget {
    Q_OBJECT
public:
    explicit Tform_tj_cx(QWidget* parent = nullptr);

    void chooseDish();   // 选择菜品
    void saveEntry();    // 保存
    void runQuery();     // 查询
    void deleteEntry();  // 删除
    void exportList();   // 打印

private:
    void buildEntryBox(QWidget* box);
    void buildQueryBox(QWidget* box);
    void showQuery(const specials::Filter& f);

    QDateEdit* dt1_;
    QDateEdit* dt2_;
    QTimeEdit* dtp22_;
    QTimeEdit* dtp32_;
    QRadioButton* r2_;  // 一般特价
    QRadioButton* r1_;  // 会员价
    QLineEdit* Edit1_;  // hidden: the chosen dish's code
    QLineEdit* Edit2_;  // its name
    QLineEdit* Edit3_;  // its normal price
    QLineEdit* Edit4_;  // the special price

    QCheckBox* c1_;
    QDateEdit* dtp1_;
    QDateEdit* dtp2_;
    QCheckBox* c2_;
    QLineEdit* e1_;
    QCheckBox* c4_;
    QCheckBox* c5_;
    ResultGrid* cxGrid1_;
    bool queried_ = false;
    specials::Filter lastFilter_;  // what 删除 lists again
};
