#pragma once
// The edit pattern of the maintenance windows: one record at a time in edit
// boxes, four states, and a question before unsaved work is left.
//
// The screen supplies its steps (insert, update, delete, clear, rebuild its
// list, focus its key box) and a way to ask and to warn; this class decides
// what happens when. It knows nothing about widgets: the glue in
// ui/common/editorbinding.h wires a window's boxes and buttons to it.
//
//   Empty   nothing loaded and nothing typed since the last clear
//   New     typed into an Empty editor: a record to be inserted
//   Loaded  a stored record is shown, unchanged
//   Changed a loaded record has been edited
#include <QString>
#include <functional>

class RecordEditor {
public:
    enum class State { Empty, New, Loaded, Changed };
    enum class Question {
        SaveNew,      // "您正在编辑的信息还没有保存，是否要保存?" Yes/No/Cancel
        SaveChanges,  // "是否要保存当前信息的修改？" Yes/No/Cancel
        Delete,       // "是否要删除您选定的记录?" OK/Cancel
    };
    // For Delete, Yes stands for OK.
    enum class Answer { Yes, No, Cancel };

    struct Steps {
        // Each writes the database, shows its own messages and reports success.
        std::function<bool()> insert;
        std::function<bool()> update;
        // Deletes the shown record and takes it out of the list.
        std::function<bool()> remove;
        // Optional: checked before a stored record is deleted (before the
        // question); false stops 删除, the screen having said why.
        std::function<bool()> mayRemove;
        // Blanks the editor.
        std::function<void()> clear;
        // Re-reads the list of stored records.
        std::function<void()> rebuildList;
        // Puts the focus where a new record starts (normally the key box).
        std::function<void()> focusKey;
        std::function<Answer(Question)> ask;
        std::function<void(const QString&)> warn;
        // The key as the editor shows it now (normally the key box's trimmed
        // text); read when a stored record comes into the editor.
        std::function<QString()> key;
        // Optional: told after every change of state.
        std::function<void(State)> stateChanged;
        // After a successful insert through "保存" the list is re-read unless
        // the screen keeps its list as it is.
        bool rebuildListAfterInsert = true;
    };

    static QString text(Question q);
    static const QString& emptySaveText();  // "不能保存空信息！"

    RecordEditor() = default;
    explicit RecordEditor(Steps steps) : steps_(std::move(steps)) {}
    void setSteps(Steps steps) { steps_ = std::move(steps); }

    State state() const { return state_; }
    // Sets the state outright (a screen that fills its editor by other means).
    // Going from Empty or New to Loaded or Changed takes the shown key as the
    // loaded one.
    void setState(State s);

    // The key of the stored record in the editor (Loaded, Changed), as it was
    // when the record was loaded or inserted; empty otherwise. Update and
    // delete steps act on this key, never on what a box holds now.
    const QString& loadedKey() const { return loadedKey_; }

    // A field of the editor changed: Empty -> New, Loaded -> Changed.
    void fieldChanged();
    // The key of a stored record cannot be edited.
    bool keyLocked() const { return state_ == State::Loaded || state_ == State::Changed; }

    // "保存". True when something was saved.
    bool save();
    // "删除". True when the editor ended empty (deleted, or unsaved input dropped).
    bool remove();
    // "新建". True when the leave check allowed it.
    bool addNew();
    // "刷新". True when the leave check allowed it.
    bool refresh();
    // Choosing a record in the list. After the leave check allows, load() fills
    // the editor and reports whether it found a record: true gives Loaded,
    // false clears the editor (Empty). False when the leave check refused.
    bool choose(const std::function<bool()>& load);
    // Asks before unsaved work is left; true when the caller may go on. A save
    // made here does not re-read the list; the editor then shows a stored record.
    bool leaveCheck();

    // Blanks the editor through the clear step and sets Empty.
    void clear();
    // Fills the editor through load() (changes it makes do not count as
    // typing) and sets Loaded when it found a record, Empty otherwise.
    void load(const std::function<bool()>& load);

private:
    Answer ask(Question q) const;
    void call(const std::function<void()>& f) const {
        if (f) f();
    }
    // Every change of state goes through here.
    void enter(State s);

    Steps steps_;
    State state_ = State::Empty;
    QString loadedKey_;
};
