#pragma once
// The receipt-time boxes the sales statistics share: start date and time, end
// date and time, and the time-of-day presets "时间：" (showing "全天" on
// opening while the times keep their own first values).
#include "reports/reportcommon.h"

#include <QTime>

class QComboBox;
class QDateEdit;
class QGridLayout;
class QLineEdit;
class QTimeEdit;
class QWidget;

struct PeriodControls {
    QDateEdit* dtp1 = nullptr;
    QTimeEdit* dtp12 = nullptr;
    QDateEdit* dtp2 = nullptr;
    QTimeEdit* dtp22 = nullptr;
    QComboBox* ComboBox1 = nullptr;
    // "收款机号：" on a head office's machine ([headoffice] tillfilter=true):
    // the sheets of one till number only; none elsewhere.
    QLineEdit* edt_syjh = nullptr;

    // Makes the boxes (today, fromTime .. toTime) in parent, laid out as
    // "统计时间:" dtp1 dtp12 "至" dtp2 dtp22 "时间：" ComboBox1 on one row of
    // the grid layout.
    void build(QWidget* parent, QGridLayout* layout, int row, const QTime& fromTime, const QTime& toTime);
    reports::Period period() const;
};

// The till-number box of a head office's reports ("收款机号：" and edt_syjh at
// row, column of the layout) when this machine has [headoffice]
// tillfilter=true; none elsewhere.
QLineEdit* addTillBox(QWidget* parent, QGridLayout* layout, int row, int column);
// The till number a box holds: two characters, else empty (every till).
QString tillOf(const QLineEdit* box);
