/*
 * Keeps one waiter picker for the run, parented to the main window and reached through instance().
 * choose() fills its box from the cashier screen's l_ywy, runs it modally and writes an accepted
 * text back. Every way out (Enter, Esc or the close box) first passes checked(), which tests the
 * text against the list read once, when the picker was built.
 */
#include "frontdesk/waiterpicker.h"

#include "app/screens.h"
#include "common/formkeys.h"
#include "common/messages.h"
#include "frontdesk/pickers.h"
#include "frontdesk/cashierscreen.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>

namespace {
// The QPointer nulls itself when the picker is destroyed, by discard() or with the main window, so
// instance() then builds a new one and reads the list again.
QPointer<Tform_gz> g_picker;
}

Tform_gz* Tform_gz::instance() {
    if (!g_picker) {
        // Kept with the main window, which outlives every cashier screen.
        g_picker = new Tform_gz(screens::mainWindow());
    }
    return g_picker;
}

// With no picker, data() is null and the delete does nothing.
void Tform_gz::discard() { delete g_picker.data(); }

Tform_gz::Tform_gz(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("form_gz"));
    setWindowTitle(QStringLiteral("服务员信息"));
    com_yw = new QComboBox(this);
    com_yw->setObjectName(QStringLiteral("com_yw"));
    com_yw->setEditable(true);
    com_yw->setInsertPolicy(QComboBox::NoInsert);
    com_yw->setMinimumWidth(200);
    auto* row = new QHBoxLayout(this);
    row->addWidget(new QLabel(QStringLiteral("服务员："), this));
    row->addWidget(com_yw, 1);
    resize(300, 60);

    QString error;
    entries_ = pickers::waiterEntries(&error);
    if (!error.isEmpty()) msg::error(error, this);
    com_yw->addItems(entries_);
    formkeys::onEnter(com_yw, [this] { confirm(); });
}

void Tform_gz::choose(Tform_pos* pos) {
    Tform_gz* picker = instance();
    // Without a screen the box starts empty and an accepted text is not written anywhere.
    picker->com_yw->setEditText(pos ? pos->fieldText(QStringLiteral("l_ywy")) : QString());
    picker->com_yw->lineEdit()->selectAll();
    picker->com_yw->setFocus();
    if (picker->exec() == QDialog::Accepted && pos)
        pos->setFieldText(QStringLiteral("l_ywy"), picker->com_yw->currentText());
}

bool Tform_gz::checked() {
    if (pickers::waiterAccepted(com_yw->currentText(), entries_)) return true;
    msg::warn(QStringLiteral("业务员信息有误！"), this);
    return false;
}

void Tform_gz::confirm() {
    if (checked()) accept();
}

// Esc and the close box come through reject(), so a text that fails the check keeps the dialog
// open on those as well as on Enter.
void Tform_gz::reject() {
    if (checked()) QDialog::reject();
}
