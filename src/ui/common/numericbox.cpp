#include "common/numericbox.h"

#include "common/numericentry.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QValidator>

namespace numericentry {

namespace {
// What a box may hold whatever way the text came in: digits and, where
// allowed, one "." with what a number column keeps (fits()). QLineEdit asks
// it for every edit except setText(); an edit that shortens a text put in by
// setText() beyond the rule is let through.
class CharactersOnly : public QValidator {
public:
    CharactersOnly(QLineEdit* box, bool point) : QValidator(box), box_(box), point_(point) {}
    State validate(QString& text, int&) const override {
        int points = 0;
        for (const QChar c : text) {
            if (c == QLatin1Char('.') && point_ && ++points == 1) continue;
            if (c < QLatin1Char('0') || c > QLatin1Char('9')) return Invalid;
        }
        if (point_ && !fits(text) && text.size() >= box_->text().size()) return Invalid;
        return Acceptable;
    }

private:
    QLineEdit* box_;
    bool point_;
};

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
                if (t.size() != 1 || !acceptsAmount(box->text(), c, box->cursorPosition(), box->selectionStart(),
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
    box->setValidator(new CharactersOnly(box, true));
}

void installDigits(QLineEdit* box) {
    if (!box) return;
    box->setValidator(new CharactersOnly(box, false));
}

}  // namespace numericentry
