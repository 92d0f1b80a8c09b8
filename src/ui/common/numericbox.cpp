#include "common/numericbox.h"

#include "common/numericentry.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>

namespace numericentry {

namespace {
class Filter : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* o, QEvent* e) override {
        auto* box = qobject_cast<QLineEdit*>(o);
        if (!box) return false;
        if (e->type() == QEvent::KeyPress || e->type() == QEvent::ShortcutOverride) {
            auto* k = static_cast<QKeyEvent*>(e);
            if (k->matches(QKeySequence::Paste)) {
                e->accept();
                return e->type() == QEvent::KeyPress;
            }
            if (e->type() != QEvent::KeyPress) return false;
            const QString t = k->text();
            if (t.isEmpty()) return false;
            const QChar c = t.at(0);
            if (c.isPrint() && !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
                if (t.size() != 1 || !accepts(box->text(), c, box->cursorPosition(), box->selectionStart(),
                                              int(box->selectedText().size())))
                    return true;  // discarded
            }
        }
        return false;
    }
};
}  // namespace

void install(QLineEdit* box) {
    if (!box) return;
    box->installEventFilter(new Filter(box));
    box->setContextMenuPolicy(Qt::NoContextMenu);  // no pasting from the menu
}

}  // namespace numericentry
