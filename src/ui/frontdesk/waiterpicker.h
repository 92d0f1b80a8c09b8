#pragma once
// 服务员信息: the waiter of the order. One picker for the program's run:
// created at its first opening with the waiter list read then, and only
// hidden when closed (a waiter added later appears after the next start).
// Enter takes the box's text when it is empty or one of the list; Esc and
// the close box close without change under the same check.
#include <QDialog>
#include <QStringList>

class QComboBox;
class Tform_pos;

class Tform_gz : public QDialog {
    Q_OBJECT
public:
    // The one picker, created at the first call.
    static Tform_gz* instance();
    // Destroys the kept picker (the next instance() reads the list again).
    static void discard();

    // Opens the picker for the cashier screen: the box starts with its
    // waiter; an accepted choice becomes the order's waiter (l_ywy).
    static void choose(Tform_pos* pos);

    const QStringList& entries() const { return entries_; }

    // Enter in the box.
    void confirm();
    void reject() override;

private:
    explicit Tform_gz(QWidget* parent = nullptr);
    bool checked();

    QComboBox* com_yw;
    QStringList entries_;
};
