#pragma once
// 单据明细: the lines of one receipt with its totals row "合计：" (the amount
// received and the points of the receipt), shown modally by the queries that
// list receipts; "退出" closes it.
#include <QDialog>

class ResultGrid;

class Tform_pay_sheet : public QDialog {
    Q_OBJECT
public:
    explicit Tform_pay_sheet(const QString& sheetno, QWidget* parent = nullptr);
    ResultGrid* grid() const { return grid_; }

private:
    ResultGrid* grid_;
};
