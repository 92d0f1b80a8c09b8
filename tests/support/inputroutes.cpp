/*
 * Drives a QLineEdit through each way of entering text other than typing, so a test can check that
 * the box treats pasted, dropped or input-method text as it treats typed keys. all() pairs each
 * route with a row name for data-driven tests. put() focuses the box, selects its whole text and
 * then fills the clipboard or builds events and sends them straight to the box. It returns false
 * only when the platform lacks the route.
 */
#include "support/inputroutes.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QtTest>
#include <memory>

namespace inputroutes {

QList<QPair<const char*, Route>> all() {
    return {{"paste shortcut", Route::PasteShortcut},
            {"context menu paste", Route::ContextMenuPaste},
            {"middle click", Route::MiddleClick},
            {"drag and drop", Route::Drop},
            {"input method", Route::InputMethod}};
}

bool put(QLineEdit* box, Route route, const QString& text) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    box->setFocus();
    // Selecting everything first makes each route replace the box's text rather than insert at the
    // cursor.
    box->selectAll();
    switch (route) {
    case Route::PasteShortcut:
        clipboard->setText(text);
        QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
        return true;
    case Route::ContextMenuPaste: {
        // What the box's own context menu offers, if it has one.
        clipboard->setText(text);
        // Without a context menu there is no menu paste: the box stays as it was, and true lets
        // the row still check it.
        if (box->contextMenuPolicy() == Qt::NoContextMenu) return true;
        // The menu is never shown; its matching action is triggered directly, and unique_ptr
        // deletes the menu on return.
        std::unique_ptr<QMenu> menu(box->createStandardContextMenu());
        // A read-only box offers no Paste.
        for (QAction* a : menu->actions())
            if (a->text().remove(QLatin1Char('&')).startsWith(QLatin1String("Paste")) && a->isEnabled()) a->trigger();
        return true;
    }
    case Route::MiddleClick:
        // Without a selection clipboard this route does not exist, and false tells the caller to
        // skip the row.
        if (!clipboard->supportsSelection()) return false;
        clipboard->setText(text, QClipboard::Selection);
        QTest::mouseClick(box, Qt::MiddleButton, {}, box->rect().center());
        return true;
    case Route::Drop: {
        QMimeData data;
        data.setText(text);
        const QPoint at = box->rect().center();
        // Enter, move and drop go in the order a desktop drag delivers them, all at the box's
        // centre as a copy.
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(box, &enter);
        QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(box, &move);
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(box, &drop);
        return true;
    }
    case Route::InputMethod: {
        // The platform sends input method events only to a widget that says it
        // takes them; the input method then replaces the whole text.
        QInputMethodQueryEvent query(Qt::ImEnabled);
        QApplication::sendEvent(box, &query);
        // A box that takes no input method events gets nothing, and true lets the test check the
        // unchanged box.
        if (!query.value(Qt::ImEnabled).toBool()) return true;
        box->setCursorPosition(box->text().size());
        QInputMethodEvent commit(QString(), {});
        // With the cursor at the end, a start of minus the length and that length cover the whole
        // text: for "abc", start -3 and length 3 replace all three characters.
        commit.setCommitString(text, -box->text().size(), int(box->text().size()));
        QApplication::sendEvent(box, &commit);
        return true;
    }
    }
    // Reached only for a value that matches none of the cases above.
    return false;
}

}  // namespace inputroutes
