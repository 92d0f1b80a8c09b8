#include "common/editorbinding.h"

#include "common/messages.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QWidget>

EditorBinding::EditorBinding(QWidget* window, RecordEditor::Steps steps) : QObject(window), window_(window) {
    QPointer<QWidget> w(window);
    if (!steps.ask) {
        steps.ask = [w](RecordEditor::Question q) {
            const QString text = RecordEditor::text(q);
            if (q == RecordEditor::Question::Delete)
            {
                const msg::Answer a = msg::okCancel(text, w);
                return a == msg::Answer::Ok || a == msg::Answer::Yes ? RecordEditor::Answer::Yes
                                                                     : RecordEditor::Answer::Cancel;
            }
            switch (msg::yesNoCancel(text, w)) {
            case msg::Answer::Yes: return RecordEditor::Answer::Yes;
            case msg::Answer::No: return RecordEditor::Answer::No;
            default: return RecordEditor::Answer::Cancel;
            }
        };
    }
    if (!steps.warn) steps.warn = [w](const QString& text) { msg::warn(text, w); };
    editor_.setSteps(std::move(steps));
}

void EditorBinding::changed() { editor_.fieldChanged(); }

void EditorBinding::watch(QLineEdit* box) {
    if (box) connect(box, &QLineEdit::textChanged, this, &EditorBinding::changed);
}

void EditorBinding::watch(QComboBox* box) {
    if (!box) return;
    connect(box, &QComboBox::currentIndexChanged, this, &EditorBinding::changed);
    if (box->isEditable()) connect(box, &QComboBox::editTextChanged, this, &EditorBinding::changed);
}

void EditorBinding::watch(QCheckBox* box) {
    if (box) connect(box, &QCheckBox::toggled, this, &EditorBinding::changed);
}

void EditorBinding::setKeyBox(QLineEdit* box) {
    keyBox_ = box;
    if (box) box->installEventFilter(this);
}

bool EditorBinding::eventFilter(QObject* o, QEvent* e) {
    if (o == keyBox_ && editor_.keyLocked() && (e->type() == QEvent::KeyPress || e->type() == QEvent::ShortcutOverride)) {
        auto* k = static_cast<QKeyEvent*>(e);
        const bool edits = k->key() == Qt::Key_Backspace || k->key() == Qt::Key_Delete ||
                           k->matches(QKeySequence::Paste) || k->matches(QKeySequence::Cut) ||
                           k->matches(QKeySequence::Undo) || k->matches(QKeySequence::Redo) ||
                           (!k->text().isEmpty() && k->text().at(0).isPrint());
        if (edits) {
            e->accept();
            return e->type() == QEvent::KeyPress;  // the key of a stored record stays as it is
        }
    }
    return QObject::eventFilter(o, e);
}

void EditorBinding::connectButtons() {
    auto hook = [this](const char* name, auto fn) {
        if (auto* b = window_->findChild<QAbstractButton*>(QString::fromUtf8(name)))
            connect(b, &QAbstractButton::clicked, this, fn);
    };
    hook("sp_add", [this] { addNew(); });
    hook("sp_delete", [this] { remove(); });
    hook("cmbSave", [this] { save(); });
    hook("sp_sx", [this] { refresh(); });
}

bool EditorBinding::save() { return editor_.save(); }
bool EditorBinding::remove() { return editor_.remove(); }
bool EditorBinding::addNew() { return editor_.addNew(); }
bool EditorBinding::refresh() { return editor_.refresh(); }
bool EditorBinding::leaveCheck() { return editor_.leaveCheck(); }
bool EditorBinding::choose(const std::function<bool()>& load) { return editor_.choose(load); }
void EditorBinding::load(const std::function<bool()>& load) { editor_.load(load); }
void EditorBinding::clear() { editor_.clear(); }
