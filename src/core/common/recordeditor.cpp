/*
 * Runs the edit cycle of a maintenance window. save, remove, addNew, refresh and choose each look
 * at the state, and where unsaved work would be lost, leaveCheck asks through the screen's ask
 * step first. The screen's steps do the real work, and their results decide whether the cycle goes
 * on. Every change of state passes through enter, which keeps loadedKey_ in step and tells
 * stateChanged only of real changes.
 */
#include "common/recordeditor.h"

QString RecordEditor::text(Question q) {
    switch (q) {
    case Question::SaveNew: return QStringLiteral("您正在编辑的信息还没有保存，是否要保存?");
    case Question::SaveChanges: return QStringLiteral("是否要保存当前信息的修改？");
    case Question::Delete: return QStringLiteral("是否要删除您选定的记录?");
    }
    return {};
}

const QString& RecordEditor::emptySaveText() {
    static const QString t = QStringLiteral("不能保存空信息！");
    return t;
}

RecordEditor::Answer RecordEditor::ask(Question q) const {
    // Without a way to ask, nothing unsaved is ever given up silently.
    return steps_.ask ? steps_.ask(q) : Answer::Cancel;
}

// The key is taken only when a stored state is entered from an unstored one. Going from Loaded to
// Changed and back keeps it, so editing the key box never changes the key that update or delete
// act on.
void RecordEditor::enter(State s) {
    const bool stored = s == State::Loaded || s == State::Changed;
    const bool wasStored = state_ == State::Loaded || state_ == State::Changed;
    if (!stored) loadedKey_.clear();
    else if (!wasStored) loadedKey_ = steps_.key ? steps_.key().trimmed() : QString();
    const bool changed = s != state_;
    state_ = s;
    if (changed && steps_.stateChanged) steps_.stateChanged(s);
}

void RecordEditor::setState(State s) { enter(s); }

void RecordEditor::fieldChanged() {
    // New and Changed already count as edited, so they stay as they are.
    if (state_ == State::Empty) enter(State::New);
    else if (state_ == State::Loaded) enter(State::Changed);
}

bool RecordEditor::save() {
    switch (state_) {
    case State::Empty:
        if (steps_.warn) steps_.warn(emptySaveText());
        return false;
    // An unchanged stored record has nothing to save, so this returns false without any message.
    case State::Loaded:
        return false;
    case State::New:
        // After a successful insert the editor is blanked for the next record instead of showing
        // the one just inserted.
        if (!steps_.insert || !steps_.insert()) return false;
        if (steps_.rebuildListAfterInsert) call(steps_.rebuildList);
        clear();
        call(steps_.focusKey);
        return true;
    case State::Changed:
        if (!steps_.update || !steps_.update()) return false;
        enter(State::Loaded);
        return true;
    }
    return false;
}

bool RecordEditor::remove() {
    // Unsaved input is simply dropped, with no question, and this counts as success.
    if (state_ == State::Empty || state_ == State::New) {
        clear();
        return true;
    }
    if (steps_.mayRemove && !steps_.mayRemove()) return false;
    if (ask(Question::Delete) != Answer::Yes) return false;
    if (!steps_.remove || !steps_.remove()) return false;
    clear();
    return true;
}

bool RecordEditor::leaveCheck() {
    if (state_ == State::New) {
        switch (ask(Question::SaveNew)) {
        case Answer::Yes:
            if (!steps_.insert || !steps_.insert()) return false;
            enter(State::Loaded);  // the boxes now show a stored record
            return true;
        case Answer::No: return true;
        case Answer::Cancel: return false;
        }
    }
    if (state_ == State::Changed) {
        switch (ask(Question::SaveChanges)) {
        case Answer::Yes:
            if (!steps_.update || !steps_.update()) return false;
            enter(State::Loaded);
            return true;
        case Answer::No: return true;
        case Answer::Cancel: return false;
        }
    }
    // Empty and Loaded hold no unsaved work, so leaving needs no question.
    return true;
}

bool RecordEditor::addNew() {
    if (!leaveCheck()) return false;
    clear();
    call(steps_.focusKey);
    return true;
}

bool RecordEditor::refresh() {
    if (!leaveCheck()) return false;
    call(steps_.rebuildList);
    clear();
    return true;
}

bool RecordEditor::choose(const std::function<bool()>& loadFn) {
    if (!leaveCheck()) return false;
    load(loadFn);
    return true;
}

void RecordEditor::clear() {
    call(steps_.clear);
    enter(State::Empty);
}

void RecordEditor::load(const std::function<bool()>& loadFn) {
    // Passing through Empty clears the old key, so entering Loaded reads the new one even when the
    // editor already held a stored record; stateChanged is told of both steps.
    if (loadFn && loadFn()) {
        // Another stored record: its key is the one to act on.
        enter(State::Empty);
        enter(State::Loaded);
    } else {
        clear();
    }
}
