#pragma once
// 自动备份设置: the shop's scheduled backups (an option: off until a backup
// folder is set). The folder (another disk or a mounted share serves), at the
// first login of the day and/or every N hours, how many to keep; with a
// folder set, 日结 also takes a backup there first. Shows what the last
// scheduled backup did. The administrator's window.
#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

class Tform_zdbf : public QWidget {
    Q_OBJECT
public:
    explicit Tform_zdbf(QWidget* parent = nullptr);

    QLineEdit* edt_folder;
    QPushButton* btn_folder;
    QCheckBox* c_daily;
    QSpinBox* edt_hours;
    QSpinBox* edt_keep;
    QLabel* lbl_state;
    QPushButton* BitBtn1;  // 保存
    QPushButton* BitBtn2;  // 退出

    // Saves the boxes; true when stored.
    bool save();

private:
    void load();
    void showState();
};
