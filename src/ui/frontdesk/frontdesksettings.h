#pragma once
// 前台设置: the shared front-desk settings row, the store name, the print
// switch; for the administrator 1001 also the access codes and this machine's
// printers.
#include <QWidget>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class HeadOfficeFields;

class Tform_qtsz : public QWidget {
    Q_OBJECT
public:
    explicit Tform_qtsz(QWidget* parent = nullptr);

    // Fills the boxes from the database (runs the upgrades first).
    void FormShow();
    // 保存.
    void BitBtn2Click();

private:
    bool isAdministrator() const;

    QLineEdit* edt_bt = nullptr;
    QLineEdit* edt_yjy = nullptr;
    QLineEdit* edt_yje = nullptr;
    QLineEdit* edt_yjs = nullptr;
    QLineEdit* edt_ks = nullptr;
    QLineEdit* edt_ws = nullptr;
    QLineEdit* Edit1 = nullptr;
    QLineEdit* edt_czks = nullptr;
    QLineEdit* edt_czws = nullptr;
    QCheckBox* c_pc = nullptr;
    QRadioButton* r1 = nullptr;
    QRadioButton* r2 = nullptr;
    QLineEdit* edt_bz = nullptr;
    QComboBox* comfen = nullptr;
    QLineEdit* edt_ml = nullptr;
    QRadioButton* r_cd1 = nullptr;
    QRadioButton* r_cd2 = nullptr;
    QCheckBox* c_jd = nullptr;
    QCheckBox* c_dykg = nullptr;
    QComboBox* com_ck = nullptr;
    QLineEdit* Edit3 = nullptr;
    // Administrator only.
    QGroupBox* g_admin = nullptr;
    QLineEdit* edt_qcmm = nullptr;   // sales-purge access code (new value)
    QLineEdit* edt_bdmm = nullptr;   // reprint password (new value)
    QLineEdit* edt_xpdyj = nullptr;  // receipt printer of this machine
    QLineEdit* edt_cddyj = nullptr;  // kitchen printer of this machine
    HeadOfficeFields* headOffice_ = nullptr;  // where the head office is
    QPushButton* BitBtn2 = nullptr;
    QPushButton* BitBtn4 = nullptr;
};
