/*
 * A user editor: the grid lists users, and the boxes hold the id, the name and, for a new user
 * only, a first password typed twice. An EditorBinding runs the tool-bar actions through the steps
 * given to it here. insertStep, updateStep and deleteStep call users:: and reload the grid;
 * stateChanged enables the password boxes only when the record is Empty or New. A click on the
 * grid goes through editor_->choose, which can refuse the move, and closeEvent asks leaveCheck
 * before the window closes.
 */
#include "admin/userwindow.h"

#include "admin/users.h"
#include "common/editorbinding.h"
#include "common/formkeys.h"
#include "common/messages.h"
#include "common/resultgrid.h"
#include "common/toolbuttons.h"

#include <QCloseEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

Tform_user::Tform_user(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("form_user"));
    setWindowTitle(QStringLiteral("用户添加"));

    // Only the exit button is connected in this constructor.
    QToolBar* bar = toolbuttons::bar(this);
    toolbuttons::add(bar, "sp_add", QStringLiteral("新建"));
    toolbuttons::add(bar, "sp_delete", QStringLiteral("删除"));
    toolbuttons::add(bar, "cmbSave", QStringLiteral("保存"));
    toolbuttons::add(bar, "sp_search", QStringLiteral("查找"));
    toolbuttons::add(bar, "sp_sx", QStringLiteral("刷新"));
    QToolButton* quit = toolbuttons::add(bar, "SpeedButton1", QStringLiteral("退出"));
    connect(quit, &QToolButton::clicked, this, &QWidget::close);

    auto* browse = new QGroupBox(QStringLiteral("信息浏览"), this);
    DBGrid1 = new ResultGrid(browse);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setColumns({{QStringLiteral("userid"), QStringLiteral("用户编号")},
                         {QStringLiteral("usermc"), QStringLiteral("用户名称")}});
    (new QVBoxLayout(browse))->addWidget(DBGrid1);

    auto* box = new QGroupBox(QStringLiteral("信息编辑"), this);
    edt_mc = new QLineEdit(box);
    edt_mc->setObjectName(QStringLiteral("edt_mc"));
    mc = new QLineEdit(box);
    mc->setObjectName(QStringLiteral("mc"));
    // Both password boxes are masked and share the tooltip about the initial password.
    auto password = [box](const char* name) {
        auto* e = new QLineEdit(box);
        e->setObjectName(QString::fromLatin1(name));
        e->setEchoMode(QLineEdit::Password);
        e->setToolTip(QStringLiteral("新用户的初始密码；以后用户在 密码修改 中自己更改"));
        return e;
    };
    edt_pass = password("edt_pass");
    edt_pass2 = password("edt_pass2");
    auto* form = new QFormLayout(box);
    form->addRow(QStringLiteral("用户编号："), edt_mc);
    form->addRow(QStringLiteral("用户名称："), mc);
    form->addRow(QStringLiteral("初始密码："), edt_pass);
    form->addRow(QStringLiteral("重输密码："), edt_pass2);

    auto* body = new QHBoxLayout;
    body->addWidget(browse, 3);
    body->addWidget(box, 2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(bar);
    layout->addLayout(body, 1);

    RecordEditor::Steps steps;
    steps.insert = [this] { return insertStep(); };
    steps.update = [this] { return updateStep(); };
    steps.remove = [this] { return deleteStep(); };
    steps.clear = [this] {
        edt_mc->clear();
        mc->clear();
        edt_pass->clear();
        edt_pass2->clear();
    };
    // A first password is given with a new user only: a stored user's
    // password is theirs to change.
    steps.stateChanged = [this](RecordEditor::State s) {
        // Empty and New are the only states in which a first password may be given.
        const bool fresh = s == RecordEditor::State::Empty || s == RecordEditor::State::New;
        if (!fresh) {
            // The clears are blocked so the watched boxes do not report them to the binding as
            // edits.
            const QSignalBlocker q1(edt_pass), q2(edt_pass2);
            edt_pass->clear();
            edt_pass2->clear();
        }
        edt_pass->setEnabled(fresh);
        edt_pass2->setEnabled(fresh);
    };
    steps.rebuildList = [this] { loadGrid(); };
    steps.focusKey = [this] { edt_mc->setFocus(); };
    // Reloading after insert is left to insertStep, which also moves the grid to the new user.
    steps.rebuildListAfterInsert = false;  // the insert step re-reads it and shows the new user
    editor_ = new EditorBinding(this, steps);
    editor_->watch(edt_mc);
    editor_->watch(mc);
    editor_->watch(edt_pass);
    editor_->watch(edt_pass2);
    // The id box is set as the key box for the binding.
    editor_->setKeyBox(edt_mc);
    editor_->connectButtons();

    formkeys::enterMovesTo(edt_mc, mc);
    // Enter in the name saves, as before, unless a first password is being typed.
    formkeys::onEnter(mc, [this] {
        // Enter in the name goes on to the repeat box only when a password box is enabled and has
        // text; otherwise it saves.
        if (edt_pass->isEnabled() && !edt_pass->text().isEmpty()) edt_pass2->setFocus();
        else editor_->save();
    });
    formkeys::enterMovesTo(edt_pass, edt_pass2);
    formkeys::onEnter(edt_pass2, [this] { editor_->save(); });

    connect(DBGrid1, &ResultGrid::rowClicked, this, [this](int row) {
        // choose is true when the row loads. If it refuses, the grid goes back to the loaded
        // user's row without emitting rowClicked again.
        if (editor_->choose([this, row] { return loadRow(row); })) return;
        const QSignalBlocker quiet(DBGrid1);
        DBGrid1->locate(QStringLiteral("userid"), editor_->loadedKey());
    });

    loadGrid();
    editor_->clear();
}

void Tform_user::loadGrid() {
    const db::Result r = users::listForEditing();
    if (!r.ok()) msg::error(r.error(), this);
    DBGrid1->setResult(r);
}

bool Tform_user::loadRow(int row) {
    // An out-of-range row returns false, so choose fails and nothing is loaded.
    if (row < 0 || row >= DBGrid1->rows()) return false;
    edt_mc->setText(DBGrid1->value(row, QStringLiteral("userid")).trimmed());
    mc->setText(DBGrid1->value(row, QStringLiteral("usermc")).trimmed());
    return true;
}

bool Tform_user::insertStep() {
    const QString id = edt_mc->text().trimmed();
    // The two passwords must match after trimming, before users::insert is called.
    if (edt_pass->text().trimmed() != edt_pass2->text().trimmed()) {
        msg::warn(QStringLiteral("两次输入的密码不一致！"), this);
        edt_pass2->setFocus();
        return false;
    }
    QString why;
    // Only the id is trimmed; the name and password are passed as typed.
    switch (users::insert(id, mc->text(), edt_pass->text(), &why)) {
    case users::Save::Ok:
        msg::warn(QStringLiteral("保存成功！"), this);
        {
            // The password does not stay on the screen; the id and name do.
            const QSignalBlocker q1(edt_pass), q2(edt_pass2);
            edt_pass->clear();
            edt_pass2->clear();
        }
        loadGrid();
        // After the reload, the grid moves to the user just saved.
        DBGrid1->locate(QStringLiteral("userid"), id);
        return true;
    case users::Save::EmptyId:
        msg::warn(QStringLiteral("用户编号不能为空！"), this);
        edt_mc->setFocus();
        return false;
    case users::Save::Exists:
        msg::warn(QStringLiteral("该供应商已存在！"), this);
        edt_mc->setFocus();
        return false;
    // Missing and Failed both fall through to the plain failure message.
    case users::Save::Missing:
    case users::Save::Failed: break;
    }
    msg::warn(QStringLiteral("保存失败！"), this);
    return false;
}

bool Tform_user::updateStep() {
    // Only the name is written, under the key that was loaded; changed text in the id box is not
    // part of the update.
    const QString key = editor_->loadedKey();
    QString why;
    if (users::rename(key, mc->text(), &why) != users::Save::Ok) {
        msg::warn(QStringLiteral("保存失败！") + (why.isEmpty() ? QString() : QStringLiteral("\n") + why), this);
        return false;
    }
    msg::warn(QStringLiteral("保存成功！"), this);
    loadGrid();
    DBGrid1->locate(QStringLiteral("userid"), key);
    return true;
}

bool Tform_user::deleteStep() {
    QString why;
    if (users::remove(editor_->loadedKey(), &why) != users::Save::Ok) {
        // The returned reason is shown when there is one; otherwise a generic message.
        msg::error(why.isEmpty() ? QStringLiteral("删除失败！") : why, this);
        return false;
    }
    loadGrid();
    // After the reload, no row is located.
    return true;
}

void Tform_user::closeEvent(QCloseEvent* e) {
    // Unsaved edits the user keeps: the close is ignored and the window stays open.
    if (!editor_->leaveCheck()) {
        e->ignore();
        return;
    }
    QWidget::closeEvent(e);
}
