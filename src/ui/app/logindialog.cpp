/*
 * Asks for an operator id and password and logs the session in. The constructor lays out the
 * dialog and fills the id with the last one typed on this machine. The event filter turns Enter
 * into moving on or confirming. confirm saves the id, checks the pair and records the outcome in
 * session(). A caller runs the dialog with exec() and reads session().loggedIn afterwards.
 */
#include "app/logindialog.h"

#include "app/login.h"
#include "app/machinesettings.h"
#include "app/screens.h"
#include "app/session.h"
#include "common/desktop.h"
#include "common/messages.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

Tform_logo::Tform_logo(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("form_logo"));
    setWindowTitle(QStringLiteral("身份验证"));
    setModal(true);
    // Tform_main::showLogin keeps the dialog on its stack, so closing it must not delete it.
    setAttribute(Qt::WA_DeleteOnClose, false);

    com1 = new QLineEdit(this);
    com1->setObjectName(QStringLiteral("com1"));
    Edit2 = new QLineEdit(this);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Edit2->setEchoMode(QLineEdit::Password);
    Edit2->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));
    cxButton1 = new QPushButton(QStringLiteral("确定"), this);
    cxButton1->setObjectName(QStringLiteral("cxButton1"));
    // With auto-default off, Enter in a box clicks no button; eventFilter alone decides what Enter
    // does.
    cxButton1->setAutoDefault(false);
    cxButton2 = new QPushButton(QStringLiteral("退出"), this);
    cxButton2->setObjectName(QStringLiteral("cxButton2"));
    cxButton2->setAutoDefault(false);

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("用户编号："), this), 0, 0);
    grid->addWidget(com1, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("密    码："), this), 1, 0);
    grid->addWidget(Edit2, 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cxButton1);
    buttons->addWidget(cxButton2);
    auto* top = new QVBoxLayout(this);
    top->addLayout(grid);
    top->addLayout(buttons);
    setFixedWidth(320);

    // The password box comes first in the tab order: it has the focus when
    // the dialog opens.
    setTabOrder(Edit2, com1);
    setTabOrder(com1, cxButton1);
    setTabOrder(cxButton1, cxButton2);
    Edit2->setFocus();

    com1->installEventFilter(this);
    Edit2->installEventFilter(this);
    connect(cxButton1, &QPushButton::clicked, this, &Tform_logo::confirm);
    connect(cxButton2, &QPushButton::clicked, this, &Tform_logo::quit);

    QString last = machine::readFirstLine(QString::fromUtf8(machine::kLastLoginFile));
    if (last.isEmpty()) last = QStringLiteral("1001");
    com1->setText(last);
}

bool Tform_logo::eventFilter(QObject* o, QEvent* e) {
    if (e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (o == com1) {
                Edit2->setFocus();
                // Consuming the key keeps the dialog from also acting on it.
                return true;
            }
            if (o == Edit2) {
                confirm();
                return true;
            }
        }
    }
    return QDialog::eventFilter(o, e);
}

void Tform_logo::confirm() {
    const QString id = com1->text().trimmed();
    QString why;
    // The id is saved before the check, so even a wrong password leaves it offered next time; when
    // it cannot be saved, no login is tried.
    if (!machine::writeLine(QString::fromUtf8(machine::kLastLoginFile), id, &why)) {
        msg::error(QStringLiteral("无法保存登录编号：%1").arg(why), this);
        return;
    }
    const login::Outcome o = login::check(id, Edit2->text());
    // A connection failure ends the program instead of asking again.
    if (o.result == login::Result::Failed) {
        msg::warn(QStringLiteral("服务器连接失败！"), this);
        session().loggedIn = 0;
        reject();
        desktop::endProgram();
        return;
    }
    if (o.result == login::Result::Wrong) {
        msg::warn(QStringLiteral("用户名或密码有误！"), this);
        Edit2->setFocus();
        session().loggedIn = 0;
        return;
    }
    // accept() only ends exec() once this returns, so the session fields below are set before
    // showLogin reads loggedIn.
    accept();
    session().operName = o.userid;
    session().permissions = o.permissions;
    session().loggedIn = 1;
    screens::run(QStringLiteral("Tform_main::applyUser"), this);
}

void Tform_logo::quit() {
    // With loggedIn at 0, Tform_main::startClock or the next clock tick ends the program.
    session().loggedIn = 0;
    reject();
}
