#pragma once
// 选择桌号 (form_zh): the table number of the cashier screen's sheet. The box
// 输入桌号： starts with the screen's table number; Enter puts the trimmed text
// into l_zh, recalculates the sheet and closes; Esc closes without a change.
// Any text is accepted, up to kMaxTableLength characters (a table number
// goes on every receipt, ticket line and held-sheet name).
#include <QDialog>
#include <QPointer>

class QLineEdit;
class Tform_pos;

class Tform_zh : public QDialog {
    Q_OBJECT
public:
    // Works on `pos` (by default the open cashier screen).
    explicit Tform_zh(Tform_pos* pos = nullptr, QWidget* parent = nullptr);

    // The longest table number the box takes, in characters.
    static constexpr int kMaxTableLength = 8;

    // Enter: takes the table number and closes.
    void confirm();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<Tform_pos> pos_;
    QLineEdit* Edit1 = nullptr;
};
