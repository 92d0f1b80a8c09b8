/*
 * Attaches small event filters, each parented to its widget so it is destroyed with it.
 * EnterFilter consumes Return and keypad Enter and runs a callback. LeaveFilter runs a callback
 * when the focus goes, without consuming the event.
 */
#include "common/formkeys.h"

#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QWidget>

namespace formkeys {

namespace {
class EnterFilter : public QObject {
public:
    EnterFilter(QObject* parent, std::function<void()> fn) : QObject(parent), fn_(std::move(fn)) {}
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() != QEvent::KeyPress) return false;
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() != Qt::Key_Return && k->key() != Qt::Key_Enter) return false;
        if (fn_) fn_();
        // Consuming the key means the widget and its parents never see it.
        return true;
    }

private:
    std::function<void()> fn_;
};

class LeaveFilter : public QObject {
public:
    LeaveFilter(QObject* parent, std::function<void()> fn) : QObject(parent), fn_(std::move(fn)) {}
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() != QEvent::FocusOut) return false;
        const Qt::FocusReason r = static_cast<QFocusEvent*>(e)->reason();
        // Focus lost to another window or to a popup, such as a combo list or a context menu, does
        // not count as leaving the box.
        if (r == Qt::ActiveWindowFocusReason || r == Qt::PopupFocusReason) return false;
        if (fn_) fn_();
        // The focus change itself always goes ahead.
        return false;
    }

private:
    std::function<void()> fn_;
};
}  // namespace

void onEnter(QWidget* w, std::function<void()> fn) {
    if (!w) return;
    auto* f = new EnterFilter(w, std::move(fn));
    w->installEventFilter(f);
    // An editable combo box types into its own line edit.
    if (auto* combo = qobject_cast<QComboBox*>(w); combo && combo->lineEdit()) combo->lineEdit()->installEventFilter(f);
}

void enterMovesTo(QWidget* from, QWidget* to) {
    // The target may be destroyed before Enter is pressed. The guarded pointer then skips the
    // move.
    QPointer<QWidget> target(to);
    onEnter(from, [target] {
        // TabFocusReason makes the target act as if tabbed into; a line edit, for example, selects
        // its text.
        if (target) target->setFocus(Qt::TabFocusReason);
    });
}

void onLeave(QWidget* w, std::function<void()> fn) {
    if (!w) return;
    w->installEventFilter(new LeaveFilter(w, std::move(fn)));
}

}  // namespace formkeys
