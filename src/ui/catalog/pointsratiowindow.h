#pragma once
// 类别积分比例设置: the points ratio of every dish category in one grid; only
// the ratio column takes input (a decimal number). Opening it gives every
// category without a ratio the ratio 1; 保存 writes all the ratios or none.
#include <QWidget>

class ResultGrid;

class Tform_jfbl : public QWidget {
    Q_OBJECT
public:
    explicit Tform_jfbl(QWidget* parent = nullptr);

    void save();

private:
    void readRatios();

    ResultGrid* sg_;
};
