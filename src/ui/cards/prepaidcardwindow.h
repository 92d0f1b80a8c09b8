#pragma once
// 储值卡发放: issues stand-alone stored-value cards with an opening amount and
// keeps every card's holder data (member wallets included), one card at a
// time on the record editor over the list of cards. Number, holder and issued
// amount are fixed once a card is issued; the money moves through top-ups,
// deductions and the front desk only.
#include <QWidget>

class EditorBinding;
class QComboBox;
class QDateEdit;
class QLineEdit;
class ResultGrid;

class Tform_czk : public QWidget {
    Q_OBJECT
public:
    explicit Tform_czk(QWidget* parent = nullptr);

    // 新建 and 查找 (also reached through their buttons).
    void addNew();
    void search();

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void runGrid();
    bool loadCurrent();
    void clearEditor();
    void propose();
    void lockFixedFields();
    void fillPassword();
    bool insertStep();
    bool updateStep();
    bool deleteStep();

    ResultGrid* DBGrid1_;
    QLineEdit* edt_bh_;
    QLineEdit* edt_mm_;
    QComboBox* edt_zt_;
    QLineEdit* edt_ffje_;
    QLineEdit* edt_jiaqian_;
    QLineEdit* edt_jianqian_;
    QLineEdit* edt_xf_;
    QLineEdit* edt_ye_;
    QLineEdit* edt_mc_;
    QDateEdit* dtp1_;
    QDateEdit* dtp2_;
    QComboBox* edt_fr_;
    QLineEdit* edt_dh_;
    QLineEdit* edt_wtr_;
    QLineEdit* edt_dz_;
    QLineEdit* edt_ss_;
    QDateEdit* dtp3_;
    QLineEdit* edt_bz_;
    EditorBinding* editor_;
    bool filling_ = false;     // the window itself is writing the boxes
    bool nextAscending_ = true;  // the one sort toggle of the column titles
    QString inserted_;          // the card the list is positioned on after an issue
};
