#pragma once
// The cashier screen as the back-office tests see it: open it, ring a dish up,
// and look into one of its pickers while it is shown.
#include "frontdesk/cashierscreen.h"
#include "support/modal.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <QtTest>
#include <memory>

namespace till {

inline std::unique_ptr<Tform_pos> open() {
    auto pos = std::make_unique<Tform_pos>();
    pos->show();
    pos->activateWindow();
    QApplication::processEvents();
    return pos;
}

inline QLineEdit* entryBox(Tform_pos* pos) { return pos->findChild<QLineEdit*>(QStringLiteral("edt_cpno")); }

inline void ringUp(Tform_pos* pos, const QString& code) {
    QLineEdit* e = entryBox(pos);
    e->clear();
    QTest::keyClicks(e, code);
    QTest::keyClick(e, Qt::Key_Return);
}

// Presses a key in the entry box and runs fn on the picker of type T while it
// is shown; a picker fn leaves open is closed unchanged. True when it showed.
template <class T>
bool withPicker(Tform_pos* pos, Qt::Key key, Qt::KeyboardModifiers mods, const std::function<void(T*)>& fn) {
    bool shown = false;
    modal::whenShown([&](QWidget* w) {
        QPointer<QWidget> guard(w);
        if (auto* picker = qobject_cast<T*>(w)) {
            shown = true;
            fn(picker);
        }
        if (guard && guard->isVisible())
            if (auto* d = qobject_cast<QDialog*>(guard.data())) d->QDialog::reject();
    });
    QTest::keyClick(entryBox(pos), key, mods);
    return shown;
}

}  // namespace till
