/*
 * Maintains the waiters (userid, usermc) with an EditorBinding over the code box edt_mc_ and the
 * name box mc_, above a grid of every waiter. A grid click loads a row through loadCurrent. The
 * binding calls insertStep, updateStep and deleteStep; each re-reads the grid and, on success,
 * calls listChanged so the cashier's picker reads its list again.
 */
#include "catalog/waiterwindow.h"

#include "app/screens.h"
#include "catalog/waiters.h"
#include "common/editorbinding.h"
#include "common/formkeys.h"
#include "common/messages.h"
#include "common/resultgrid.h"
#include "common/toolbuttons.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

Tform_ywy::Tform_ywy(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("form_ywy"));
    setWindowTitle(QStringLiteral("服务员信息"));

    QToolBar* bar = toolbuttons::bar(this);
    toolbuttons::add(bar, "sp_add", QStringLiteral("新建"));
    toolbuttons::add(bar, "sp_delete", QStringLiteral("删除"));
    toolbuttons::add(bar, "cmbSave", QStringLiteral("保存"));
    // 查找 has nothing to do here: the grid lists every waiter.
    toolbuttons::add(bar, "sp_search", QStringLiteral("查找"));
    toolbuttons::add(bar, "sp_sx", QStringLiteral("刷新"));
    QToolButton* quit = toolbuttons::add(bar, "SpeedButton1", QStringLiteral("退出"));
    connect(quit, &QToolButton::clicked, this, &QWidget::close);

    auto* edit = new QGroupBox(QStringLiteral("信息编辑"), this);
    edt_mc_ = new QLineEdit(edit);
    edt_mc_->setObjectName(QStringLiteral("edt_mc"));
    mc_ = new QLineEdit(edit);
    mc_->setObjectName(QStringLiteral("mc"));
    auto* form = new QFormLayout(edit);
    form->addRow(QStringLiteral("编号："), edt_mc_);
    form->addRow(QStringLiteral("名称："), mc_);

    auto* browse = new QGroupBox(QStringLiteral("信息浏览"), this);
    DBGrid1_ = new ResultGrid(browse);
    DBGrid1_->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1_->setColumns({{QStringLiteral("userid"), QStringLiteral("编号"), false, false, 100},
                          {QStringLiteral("usermc"), QStringLiteral("名称"), false, false, 160}});
    auto* browseLayout = new QVBoxLayout(browse);
    browseLayout->addWidget(DBGrid1_);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(bar);
    layout->addWidget(edit);
    layout->addWidget(browse, 1);

    RecordEditor::Steps steps;
    steps.insert = [this] { return insertStep(); };
    steps.update = [this] { return updateStep(); };
    steps.remove = [this] { return deleteStep(); };
    steps.clear = [this] { clearEditor(); };
    // Re-reading keeps the grid on the waiter that was current before.
    steps.rebuildList = [this] { readGrid(DBGrid1_->currentValue(QStringLiteral("userid"))); };
    steps.focusKey = [this] { edt_mc_->setFocus(); };
    steps.rebuildListAfterInsert = false;  // the insert step re-reads it on the new waiter
    editor_ = new EditorBinding(this, steps);
    editor_->watch(edt_mc_);
    editor_->watch(mc_);
    editor_->setKeyBox(edt_mc_);
    editor_->connectButtons();

    formkeys::enterMovesTo(edt_mc_, mc_);
    formkeys::onEnter(mc_, [this] { editor_->save(); });

    // If choose refuses to load the clicked row, the grid goes back to the waiter still shown in
    // the editor, so grid and editor agree. With nothing loaded, the grid stays where it was
    // clicked.
    connect(DBGrid1_, &ResultGrid::rowClicked, this, [this](int) {
        const QString shown = editor_->loadedKey();
        if (!editor_->choose([this] { return loadCurrent(); }) && !shown.isEmpty())
            DBGrid1_->locate(QStringLiteral("userid"), shown);
    });

    readGrid();
    editor_->clear();
}

// An empty position leaves the grid wherever setResult puts it.
void Tform_ywy::readGrid(const QString& position) {
    const db::Result r = catalog::waiters();
    if (!r.ok()) msg::error(r.error(), this);
    DBGrid1_->setResult(r);
    if (!position.isEmpty()) DBGrid1_->locate(QStringLiteral("userid"), position);
}

// False with no current row; otherwise fills both boxes with the trimmed cell values.
bool Tform_ywy::loadCurrent() {
    if (DBGrid1_->currentRowIndex() < 0) return false;
    edt_mc_->setText(DBGrid1_->currentValue(QStringLiteral("userid")).trimmed());
    mc_->setText(DBGrid1_->currentValue(QStringLiteral("usermc")).trimmed());
    return true;
}

void Tform_ywy::clearEditor() {
    edt_mc_->clear();
    mc_->clear();
}

// The cashier's waiter picker keeps its list for the program's run; a change
// made here makes it read the list again.
void Tform_ywy::listChanged() { screens::run(QStringLiteral("Tform_gz::discard"), this); }

// The code is trimmed but the name is not. On Exists, focus returns to the code box; any other
// failure shows 保存失败. readGrid(code) puts the grid on the new waiter.
bool Tform_ywy::insertStep() {
    const QString code = edt_mc_->text().trimmed();
    QString error;
    switch (catalog::insertWaiter(code, mc_->text(), &error)) {
    case catalog::SaveResult::Ok:
        msg::warn(QStringLiteral("保存成功！"), this);
        readGrid(code);
        listChanged();
        return true;
    case catalog::SaveResult::Exists:
        msg::warn(QStringLiteral("该供应商已存在！"), this);
        edt_mc_->setFocus();
        return false;
    default: break;
    }
    msg::warn(QStringLiteral("保存失败！"), this);
    return false;
}

// Updates by loadedKey, so a code retyped in the box renames nothing; only the name is written.
bool Tform_ywy::updateStep() {
    const QString key = editor_->loadedKey();
    if (catalog::updateWaiter(key, mc_->text()) != catalog::SaveResult::Ok) {
        msg::warn(QStringLiteral("保存失败！"), this);
        return false;
    }
    msg::warn(QStringLiteral("保存成功！"), this);
    readGrid(key);
    listChanged();
    return true;
}

// Deletes the loaded waiter. On failure the error is shown and the grid is not re-read; on success
// it is re-read with no position.
bool Tform_ywy::deleteStep() {
    QString error;
    if (!catalog::deleteWaiter(editor_->loadedKey(), &error)) {
        msg::error(error, this);
        return false;
    }
    readGrid();
    listChanged();
    return true;
}
