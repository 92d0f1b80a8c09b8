#pragma once
// 会员卡: the member card of the order. The box edit starts with the order's
// card; Enter with an empty box removes the card, Enter with a number checks
// it (zero-filled as 前台设置 says), sets it with its points and wallet
// balance, and the cashier screen reprices the order. Esc closes.
#include <QDate>
#include <QDialog>
#include <optional>

class QLineEdit;
class Tform_pos;

class Tform_hyk_qt : public QDialog {
    Q_OBJECT
public:
    explicit Tform_hyk_qt(Tform_pos* pos, QWidget* parent = nullptr);

    // The day the card's validity is checked against (today unless set).
    void setToday(const QDate& day) { today_ = day; }

    // Enter in the card box.
    void confirm();

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    Tform_pos* pos_;
    QLineEdit* edt_kh;
    std::optional<QDate> today_;
};
