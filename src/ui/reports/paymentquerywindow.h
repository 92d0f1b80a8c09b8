#pragma once
// 前台付款查询: the receipts of a date range, one row per receipt with its
// payment breakdown (a refund's amounts negated), filtered by cashier,
// waiter, member card, stored-value card, table, receipt number, amount and
// kind; column totals in the footer, export to a spreadsheet, a double click
// opens the receipt's lines.
#include "reports/paymentquery.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QueryGrid;

class Tform_pay_cx : public QWidget {
    Q_OBJECT
public:
    explicit Tform_pay_cx(QWidget* parent = nullptr);

    // 查询: runs the query with the filters as they stand. False when it was
    // refused or failed (the list is then empty and the user told why).
    bool search();
    // 导出: the list to "前台付款查询.xls", opened with the desktop's program.
    bool exportList();
    paymentquery::Filter filter() const;
    QueryGrid* grid() const { return sg; }
    const QueryRows& rows() const { return rows_; }

    QDateEdit* dtp1;
    QDateEdit* dtp2;
    QComboBox* com1;
    QComboBox* com_ywy;
    QLineEdit* Edit1;  // 小票金额
    QLineEdit* Edit2;  // 会员卡号
    QLineEdit* Edit3;  // 单号
    QLineEdit* Edit4;  // 储值卡号
    QLineEdit* Edit6;  // 桌号
    QCheckBox* ct;
    QCheckBox* cx;
    QPushButton* BitBtn1;
    QPushButton* BitBtn8;
    QPushButton* BitBtn3;
    QueryGrid* sg;

private:
    void fillLists();
    void openReceipt(int row);

    QueryRows rows_;
};
