#pragma once
// 帮助: the key reference of the cashier screen, read-only. Esc or Enter
// closes it.
#include <QDialog>

class QPlainTextEdit;

class Tform_help : public QDialog {
    Q_OBJECT
public:
    explicit Tform_help(QWidget* parent = nullptr);

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    QPlainTextEdit* Memo1;
};
