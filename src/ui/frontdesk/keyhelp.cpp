/*
 * Shows the program's key reference from pickers::helpLines in a read-only, unwrapped, fixed-width
 * text box that fills the dialog. Enter closes it with accept(), whether the memo or the dialog
 * has the key.
 */
#include "frontdesk/keyhelp.h"

#include "frontdesk/pickers.h"

#include <QFontDatabase>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QVBoxLayout>

Tform_help::Tform_help(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("form_help"));
    setWindowTitle(QStringLiteral("帮助"));
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo1->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    Memo1->setPlainText(pickers::helpLines().join(QLatin1Char('\n')));
    // The filter sees keys before the memo does, so Enter typed while the memo has focus still
    // closes the dialog.
    Memo1->installEventFilter(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Memo1);
    resize(640, 420);
}

bool Tform_help::eventFilter(QObject* o, QEvent* e) {
    if (o == Memo1 && e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            accept();
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

// Catches Enter when it reaches the dialog itself rather than through the memo.
void Tform_help::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        accept();
        return;
    }
    QDialog::keyPressEvent(e);  // Esc closes
}
