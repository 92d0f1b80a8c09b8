/*
 * Connects a RecordEditor to a Qt window. The constructor fills in any missing ask, warn and key
 * steps with message-box and key-box versions, and wraps stateChanged so that the key box's
 * read-only flag follows every state change. Watched boxes report edits through changed(), while
 * load() and clear() go straight to the editor and never pass through it. An event filter on the
 * window turns a close into the editor's leave check. A second filter, on the key box, drops
 * input-method text while the key is locked.
 */
#include "common/editorbinding.h"

#include "common/messages.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QInputMethodQueryEvent>
#include <QLineEdit>
#include <QPointer>
#include <QWidget>

EditorBinding::EditorBinding(QWidget* window, RecordEditor::Steps steps) : QObject(window), window_(window) {
    // The stored lambdas may outlive the window. The guarded pointer then reads as null, and the
    // message boxes fall back to the active window.
    QPointer<QWidget> w(window);
    if (!steps.ask) {
        steps.ask = [w](RecordEditor::Question q) {
            const QString text = RecordEditor::text(q);
            // A delete offers only OK and Cancel. Ok or Yes (from a handler) confirms it, and
            // anything else cancels.
            if (q == RecordEditor::Question::Delete)
            {
                const msg::Answer a = msg::okCancel(text, w);
                return a == msg::Answer::Ok || a == msg::Answer::Yes ? RecordEditor::Answer::Yes
                                                                     : RecordEditor::Answer::Cancel;
            }
            // Every other question offers Yes, No and Cancel. Any answer that is not Yes or No is
            // reported as Cancel.
            switch (msg::yesNoCancel(text, w)) {
            case msg::Answer::Yes: return RecordEditor::Answer::Yes;
            case msg::Answer::No: return RecordEditor::Answer::No;
            default: return RecordEditor::Answer::Cancel;
            }
        };
    }
    if (!steps.warn) steps.warn = [w](const QString& text) { msg::warn(text, w); };
    // The default key is read from keyBox_ at call time, so setKeyBox may come after the
    // constructor. It is empty while no key box is set.
    if (!steps.key) steps.key = [this] { return keyBox_ ? keyBox_->text().trimmed() : QString(); };
    // A stateChanged supplied by the window is kept. It still runs, after the key box's lock has
    // been brought up to date with the new state.
    auto told = std::move(steps.stateChanged);
    steps.stateChanged = [this, told](RecordEditor::State s) {
        lockKey();
        if (told) told(s);
    };
    editor_.setSteps(std::move(steps));
    // The filter sees the window's Close event before the window handles it.
    if (window) window->installEventFilter(this);  // closing asks the leave question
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
    lockKey();
}

bool EditorBinding::eventFilter(QObject* o, QEvent* e) {
    if (o == window_ && e->type() == QEvent::Close) {
        // Closing the window (Esc, 退出, its frame) leaves the record: save,
        // drop or stay. Dropped edits are cleared so that nothing asks twice.
        if (!editor_.leaveCheck()) {
            // Ignoring the event and returning true keeps the window open.
            e->ignore();
            return true;
        }
        if (editor_.state() == RecordEditor::State::New || editor_.state() == RecordEditor::State::Changed)
            editor_.clear();
        // Passing the event on lets the close go ahead.
        return QObject::eventFilter(o, e);
    }
    // From here on, only events for the key box while the key is locked are touched.
    if (o != keyBox_ || !editor_.keyLocked()) return QObject::eventFilter(o, e);
    // A read-only line edit still takes an input method's commit: the locked
    // key box says it takes none and drops any that comes.
    if (e->type() == QEvent::InputMethodQuery && !answering_) {
        auto* q = static_cast<QInputMethodQueryEvent*>(e);
        if (q->queries() & Qt::ImEnabled) {
            // The box answers the other queries; ImEnabled is ours.
            answering_ = true;
            // The box fills in its answers for every queried property. Its ImEnabled answer is
            // then overwritten.
            QCoreApplication::sendEvent(o, e);
            answering_ = false;
            q->setValue(Qt::ImEnabled, false);
            return true;
        }
    }
    // Commit strings from an input method are swallowed while the key is locked.
    if (e->type() == QEvent::InputMethod) return true;
    return QObject::eventFilter(o, e);
}

void EditorBinding::lockKey() {
    // Read-only refuses every way in, not only typed keys; the screen's own
    // load and clear still set the text.
    if (keyBox_) keyBox_->setReadOnly(editor_.keyLocked());
}

void EditorBinding::connectButtons() {
    // Buttons are looked up by object name anywhere under the window. A missing name connects
    // nothing, so a window may have any subset of the four buttons.
    auto hook = [this](const char* name, auto fn) {
        if (auto* b = window_->findChild<QAbstractButton*>(QString::fromUtf8(name)))
            connect(b, &QAbstractButton::clicked, this, fn);
    };
    hook("sp_add", [this] { addNew(); });
    hook("sp_delete", [this] { remove(); });
    hook("cmbSave", [this] { save(); });
    hook("sp_sx", [this] { refresh(); });
}

// Each action forwards to the editor. The buttons and the window's own code both call these.
bool EditorBinding::save() { return editor_.save(); }
bool EditorBinding::remove() { return editor_.remove(); }
bool EditorBinding::addNew() { return editor_.addNew(); }
bool EditorBinding::refresh() { return editor_.refresh(); }
bool EditorBinding::leaveCheck() { return editor_.leaveCheck(); }
bool EditorBinding::choose(const std::function<bool()>& load) { return editor_.choose(load); }
void EditorBinding::load(const std::function<bool()>& load) { editor_.load(load); }
void EditorBinding::clear() { editor_.clear(); }
