#pragma once
// 储值卡查询: the modal picker of the stored-value screens. Finds cards by a
// text anywhere in their number or holder data, by registration date and by
// validity; confirmed only with a row, the opener then reads value("czkno").
// Also the condition box and the card columns it shares with 储值卡综合查询.
#include "cards/storedvalue.h"
#include "common/lookupdialog.h"
#include "common/resultgrid.h"

class QCheckBox;
class QDateEdit;
class QGroupBox;
class QLineEdit;

// The columns of the card lists (the PIN column shows only whether one is set).
QList<GridColumn> prepaidCardColumns();

// The group box "条件": e1, c1 "登记日期" dtp1 至 dtp4, c2 "有效期" dtp2 至 dtp3.
struct PrepaidCardConditions {
    // presetToday: the pickers start at today (else they are left unset).
    PrepaidCardConditions(QWidget* parent, bool presetToday);
    storedvalue::Conditions read() const;

    QGroupBox* box;
    QLineEdit* e1;
    QCheckBox* c1;
    QCheckBox* c2;
    QDateEdit* dtp1;
    QDateEdit* dtp4;
    QDateEdit* dtp2;
    QDateEdit* dtp3;
};

class Tform_czk_cx : public LookupDialog {
    Q_OBJECT
public:
    explicit Tform_czk_cx(QWidget* parent = nullptr);

public slots:
    void search();

private:
    PrepaidCardConditions conditions_;
};
