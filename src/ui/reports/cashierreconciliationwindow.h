#pragma once
// 前台对帐 (menu 收银员对帐): for a period and one cashier or all, what the
// front desk took in per cashier and in total, and the reconciliation
// printout on the receipt printer.
#include "db/db.h"
#include "reports/reportcommon.h"

#include <QWidget>

class QComboBox;
class QDateEdit;
class QPushButton;
class QTimeEdit;
class ResultGrid;

class Tform_qtdz : public QWidget {
    Q_OBJECT
public:
    explicit Tform_qtdz(QWidget* parent = nullptr);

    // The period of the boxes.
    reports::Period period() const;

private:
    void applyPreset(const QString& name);
    void runQuery();
    void print();

    QDateEdit* dtp1;
    QTimeEdit* dtp12;
    QDateEdit* dtp2;
    QTimeEdit* dtp22;
    QComboBox* com1;
    QComboBox* ComboBox1;
    ResultGrid* DBGrid1;
    QPushButton* BitBtn1;
    QPushButton* BitBtn2;
    QPushButton* BitBtn3;
    // The rows shown and the period they were asked for (printed as shown).
    db::Result shown_;
    reports::Period shownPeriod_;
};
