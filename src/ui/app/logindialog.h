#pragma once
#include <QDialog>

class QLineEdit;
class QPushButton;

// 身份验证: the user id and password; 确定 logs in, 退出 leaves.
class Tform_logo : public QDialog {
    Q_OBJECT
public:
    explicit Tform_logo(QWidget* parent = nullptr);

    QLineEdit* com1 = nullptr;
    QLineEdit* Edit2 = nullptr;
    QPushButton* cxButton1 = nullptr;
    QPushButton* cxButton2 = nullptr;

    void confirm();  // 确定
    void quit();     // 退出

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
};
