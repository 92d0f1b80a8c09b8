#pragma once
// 会员卡信息 (menu 会员卡登记): creates, edits and deletes member cards — the
// card, its wallet and its points account — one at a time in the editor
// over the card list, which shows each card's points and wallet figures.
#include <QWidget>

class EditorBinding;
class QComboBox;
class QDateEdit;
class QLineEdit;
class ResultGrid;

class Tform_hyk : public QWidget {
    Q_OBJECT
public:
    explicit Tform_hyk(QWidget* parent = nullptr);
    ResultGrid* grid() const { return sg_; }
    EditorBinding* editor() const { return editor_; }

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    QLineEdit* box(const char* name);
    QLineEdit* figure(const char* name);
    void buildList();
    bool loadRow(int row);
    void clearEditor();
    bool insertStep();
    bool updateStep();
    bool deleteStep();
    void deleteCurrent();
    void search();
    void print();
    void cellDoubleClicked(int row, int column);

    ResultGrid* sg_;
    QLineEdit *edt_bh_, *edt_mc_, *edt_dh_, *edt_wtr_, *edt_dz_, *edt_ss_, *edt_bz_, *edt_mm_;
    QComboBox *edt_zt_, *edt_fr_;
    QDateEdit *dtp1_, *dtp2_, *dtp3_;
    QLineEdit *edt_jf_, *edt_xfje_, *edt_jiafen_, *edt_jianfen_, *edt_jiaqian_, *edt_jianqian_, *edt_dzxf_, *edt_ye_;
    QStringList types_;
    QString type_;        // the card type of the card shown (the first type for a new one)
    bool pinTyped_ = false;  // the wallet password box was typed into
    bool filling_ = false;   // the window itself fills the editor
    EditorBinding* editor_;
};
