/*
 * Asks for the table number of the cashier screen's sheet in one box; Enter writes it to the
 * screen's l_zh field and recalculates, Esc leaves the screen unchanged.
 */
#include "frontdesk/tablenumberdialog.h"

#include "frontdesk/cashierscreen.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

// pos_ is a QPointer, so if the screen is destroyed while the dialog is open it becomes null, and
// confirm() then only closes.
Tform_zh::Tform_zh(Tform_pos* pos, QWidget* parent)
    : QDialog(parent), pos_(pos ? pos : Tform_pos::instance()) {
    setObjectName(QStringLiteral("form_zh"));
    setWindowTitle(QStringLiteral("选择桌号"));
    setModal(true);

    auto* layout = new QHBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("输入桌号："), this));
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setMaxLength(kMaxTableLength);
    layout->addWidget(Edit1, 1);
    resize(280, 60);

    // The current number is trimmed and selected, so typing replaces it while Enter keeps it.
    if (pos_) Edit1->setText(pos_->fieldText(QStringLiteral("l_zh")).trimmed());
    Edit1->selectAll();
    Edit1->installEventFilter(this);
    Edit1->setFocus();
}

void Tform_zh::confirm() {
    if (Tform_pos* pos = pos_.data()) {
        pos->setFieldText(QStringLiteral("l_zh"), Edit1->text().trimmed());
        // Recalc runs after the field is set, so the sheet is recalculated with the new table
        // number.
        pos->Recalc();
    }
    accept();
}

bool Tform_zh::eventFilter(QObject* watched, QEvent* event) {
    // Only keys in Edit1 are handled here; Return and keypad Enter both confirm.
    if (watched == Edit1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            confirm();
            return true;
        }
        if (key == Qt::Key_Escape) {
            reject();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
