#pragma once
// 修改密码: the logged-in user changes their own password. One non-modal
// window, hidden (not destroyed) when closed; the user box shows who is
// logged in each time it is shown.
#include <QWidget>

class QLineEdit;
class QPushButton;

class Tform_xg_mima : public QWidget {
    Q_OBJECT
public:
    explicit Tform_xg_mima(QWidget* parent = nullptr);

    QLineEdit* Edit1;
    QLineEdit* Edit2;
    QLineEdit* Edit3;
    QLineEdit* Edit4;
    QPushButton* BitBtn1;
    QPushButton* BitBtn2;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void confirm();
};
