#pragma once
// Wires a maintenance window's edit boxes and tool buttons to a RecordEditor
// (common/recordeditor.h):
//  - a change typed into a watched box, a click on a watched check box or a
//    change of a watched combo box counts as editing;
//  - what the screen itself puts into the boxes through load() and clear()
//    does not;
//  - the key box is read-only while a stored record is shown (Loaded or
//    Changed), so no input of any kind (typing, paste, middle-click, drag and
//    drop, an input method) can change the key of a stored record; and the
//    editor remembers the key that was loaded, which update and delete steps
//    use (loadedKey());
//  - sp_add, sp_delete, cmbSave and sp_sx of the window (those it has) run
//    新建, 删除, 保存 and 刷新;
//  - closing the window runs the leave check first (a refused check keeps
//    it open);
//  - questions and warnings go through the message boxes (common/messages.h).
#include "common/recordeditor.h"

#include <QObject>
#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QWidget;

class EditorBinding : public QObject {
    Q_OBJECT
public:
    // Steps without ask/warn get the message boxes.
    EditorBinding(QWidget* window, RecordEditor::Steps steps);

    RecordEditor& editor() { return editor_; }
    RecordEditor::State state() const { return editor_.state(); }
    // The key of the stored record shown (see RecordEditor::loadedKey).
    const QString& loadedKey() const { return editor_.loadedKey(); }

    void watch(QLineEdit* box);
    void watch(QComboBox* box);
    void watch(QCheckBox* box);
    void setKeyBox(QLineEdit* box);
    // Connects the window's tool buttons found by name.
    void connectButtons();

    // The editor's actions (also reached through the buttons).
    bool save();
    bool remove();
    bool addNew();
    bool refresh();
    bool leaveCheck();
    // Choosing a record in the list: leave check, then load.
    bool choose(const std::function<bool()>& load);
    // Fills or blanks the editor without counting it as typing.
    void load(const std::function<bool()>& load);
    void clear();

    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void changed();
    void lockKey();

    QWidget* window_;
    RecordEditor editor_;
    QLineEdit* keyBox_ = nullptr;
    bool answering_ = false;  // the key box answering an input method query
};
