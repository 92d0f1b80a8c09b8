/*
 * A change-password window: a read-only user box, masked boxes for the old password and the new
 * one typed twice, and confirm and exit buttons. confirm passes all four texts to
 * users::changePassword and turns its outcome into a message, putting focus back on the box to
 * retype. showEvent refills the user from the session and empties the password boxes each time the
 * window appears, so the same window serves whoever is logged in. Enter steps from old to new to
 * repeat to the confirm button.
 */
#include "admin/passwordwindow.h"

#include "admin/users.h"
#include "app/session.h"
#include "common/formkeys.h"
#include "common/messages.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

Tform_xg_mima::Tform_xg_mima(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("form_xg_mima"));
    setWindowTitle(QStringLiteral("修改密码"));
    // Each box is a child of this window, so Qt deletes it with the window; masked boxes echo as
    // password characters.
    auto box = [this](const char* name, bool masked) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        if (masked) e->setEchoMode(QLineEdit::Password);
        return e;
    };
    Edit1 = box("Edit1", false);
    // Disabled, so the name set from the session in showEvent cannot be typed over: the password
    // changed is always the logged-in user's.
    Edit1->setEnabled(false);
    Edit2 = box("Edit2", true);
    Edit3 = box("Edit3", true);
    Edit4 = box("Edit4", true);
    BitBtn1 = new QPushButton(QStringLiteral("确定"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2 = new QPushButton(QStringLiteral("退出"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("用户名:"), Edit1);
    form->addRow(QStringLiteral("老密码："), Edit2);
    form->addRow(QStringLiteral("新密码："), Edit3);
    form->addRow(QStringLiteral("重输新密码:"), Edit4);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);

    // Enter walks old → new → repeat → confirm; the user box is skipped because it cannot be
    // edited.
    formkeys::enterMovesTo(Edit2, Edit3);
    formkeys::enterMovesTo(Edit3, Edit4);
    formkeys::enterMovesTo(Edit4, BitBtn1);
    connect(BitBtn1, &QPushButton::clicked, this, &Tform_xg_mima::confirm);
    // Exit only closes; nothing is cleared here because showEvent empties the boxes on the next
    // show.
    connect(BitBtn2, &QPushButton::clicked, this, &QWidget::close);
}

void Tform_xg_mima::showEvent(QShowEvent* e) {
    // Whoever is logged in now; nothing typed for an earlier user stays.
    Edit1->setText(session().operName);
    Edit2->clear();
    Edit3->clear();
    Edit4->clear();
    // Typing starts at the old password, the first box that can be edited.
    Edit2->setFocus();
    QWidget::showEvent(e);
}

void Tform_xg_mima::confirm() {
    QString why;
    // changePassword decides the outcome from the four texts; why is read only for Failed.
    switch (users::changePassword(Edit1->text(), Edit2->text(), Edit3->text(), Edit4->text(), &why)) {
    case users::PasswordChange::Ok: msg::warn(QStringLiteral("修改成功！"), this); return;
    case users::PasswordChange::WrongOld:
        msg::warn(QStringLiteral("您输入的老密码有误!"), this);
        // Focus returns to the box that was wrong, so the user can retype it directly.
        Edit2->setFocus();
        return;
    case users::PasswordChange::Mismatch:
        msg::warn(QStringLiteral("两次输入的新密码不一致！"), this);
        Edit3->setFocus();
        return;
    case users::PasswordChange::Failed: break;
    }
    // Failed falls through to here; a reason, when one is given, goes on a second line of the
    // message.
    msg::warn(QStringLiteral("修改失败！") + (why.isEmpty() ? QString() : QStringLiteral("\n") + why), this);
}
