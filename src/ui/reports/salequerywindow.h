#pragma once
// 前台菜品销售查询: the dishes sold in a date range, one row per sale line
// (a refund's quantity and amounts negated), filtered by cashier, dish,
// receipt number and kind; totals of quantity, amount and discount in the
// footer, export to a spreadsheet, a double click opens the receipt's lines.
#include "reports/salequery.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QueryGrid;

class Tform_sale_cx : public QWidget {
    Q_OBJECT
public:
    explicit Tform_sale_cx(QWidget* parent = nullptr);

    bool search();
    bool exportList();
    salequery::Filter filter() const;
    QueryGrid* grid() const { return sg; }
    const QueryRows& rows() const { return rows_; }
    // True while a list is being read: the window shows what has arrived and
    // answers its input (scrolling, moving, 返回 which stops the reading);
    // input to other windows waits, since the connection is reading.
    bool loading() const { return loading_; }

signals:
    // A long list shows its first rows while the rest is read.
    void firstRowsShown();

public:

    QDateEdit* dtp1;
    QDateEdit* dtp2;
    QComboBox* com1;
    QLineEdit* Edit2;  // 菜品编码
    QLineEdit* Edit3;  // 单号
    QCheckBox* ct;
    QCheckBox* cx;
    QPushButton* BitBtn1;
    QPushButton* BitBtn8;
    QPushButton* BitBtn3;
    QueryGrid* sg;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QueryRows rows_;
    bool loading_ = false;
    bool stop_ = false;
    bool closeAfterLoad_ = false;
};
