#pragma once
// 日结: deletes the front-desk sales of a date range (from a year ago to
// today at first, both ends included), lines and sheets together or not at
// all. Opened after the access code. When the shop has a backup folder
// (自动备份设置), a backup is taken there first and the message names it;
// without that backup nothing is deleted.
#include <QDialog>

class QDateEdit;
class QPushButton;

class TForm_del : public QDialog {
    Q_OBJECT
public:
    explicit TForm_del(QWidget* parent = nullptr);

    QDateEdit* dtp1;
    QDateEdit* dtp2;
    QPushButton* Button1;

private:
    void purge();
};
