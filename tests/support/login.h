#pragma once
// Answers the program's next login dialog as the administrator 1001 with the
// empty password, pressing Enter in the password box.
#include "app/logindialog.h"
#include "support/modal.h"

#include <QLineEdit>
#include <QtTest>

namespace login {

inline void answerAsAdministrator() {
    modal::whenShown([](QWidget* w) {
        auto* d = qobject_cast<Tform_logo*>(w);
        if (!d) return;
        d->com1->setText(QStringLiteral("1001"));
        d->Edit2->clear();
        QTest::keyClick(d->Edit2, Qt::Key_Return);
    });
}

}  // namespace login
