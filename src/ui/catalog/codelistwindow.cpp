/*
 * Builds the window of a short coded list: a toolbar, a tree of the stored codes under one root
 * named by the caption, and three edit boxes. It hands the record editor (EditorBinding) a set of
 * lambdas that the editor calls to insert, update, delete, clear and rebuild. Clicking a tree item
 * asks the editor to choose it, and the editor runs loadNode to fill the boxes. Tree items are
 * found again by the code part of their label, so node() ties the editor's loaded key to its tree
 * item after a save or a delete.
 */
#include "catalog/codelistwindow.h"

#include "catalog/categories.h"
#include "common/editorbinding.h"
#include "common/formkeys.h"
#include "common/messages.h"
#include "common/nodelabel.h"
#include "common/toolbuttons.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

CodeListWindow::CodeListWindow(catalog::CodeList list, const QString& caption, QWidget* parent)
    : QWidget(parent), list_(list), caption_(caption) {
    setWindowTitle(caption);

    QToolBar* bar = toolbuttons::bar(this);
    toolbuttons::add(bar, "sp_add", QStringLiteral("新建"));
    toolbuttons::add(bar, "sp_delete", QStringLiteral("删除"));
    toolbuttons::add(bar, "cmbSave", QStringLiteral("保存"));
    toolbuttons::add(bar, "sp_sx", QStringLiteral("刷新"));
    QToolButton* quit = toolbuttons::add(bar, "SpeedButton1", QStringLiteral("退出"));
    connect(quit, &QToolButton::clicked, this, &QWidget::close);

    tv1_ = new QTreeWidget(this);
    tv1_->setObjectName(QStringLiteral("tv1"));
    tv1_->setHeaderHidden(true);
    tv1_->setEditTriggers(QAbstractItemView::NoEditTriggers);

    auto* box = new QGroupBox(QStringLiteral("信息编辑"), this);
    edt_bh_ = new QLineEdit(box);
    edt_bh_->setObjectName(QStringLiteral("edt_bh"));
    edt_mc_ = new QLineEdit(box);
    edt_mc_->setObjectName(QStringLiteral("edt_mc"));
    edt_bz_ = new QLineEdit(box);
    edt_bz_->setObjectName(QStringLiteral("edt_bz"));
    auto* form = new QFormLayout(box);
    form->addRow(QStringLiteral("编号："), edt_bh_);
    form->addRow(QStringLiteral("名称："), edt_mc_);
    form->addRow(QStringLiteral("备注："), edt_bz_);

    auto* body = new QHBoxLayout;
    body->addWidget(tv1_, 1);
    body->addWidget(box, 2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(bar);
    layout->addLayout(body, 1);

    // Each step is a callback the editor runs at a time of its own choosing. insert, update and
    // remove return whether they succeeded, and mayRemove answers whether a delete may go ahead at
    // all.
    RecordEditor::Steps steps;
    steps.insert = [this] { return insertStep(); };
    steps.update = [this] { return updateStep(); };
    steps.remove = [this] { return deleteStep(); };
    steps.mayRemove = [this] { return mayRemove(); };
    steps.clear = [this] { clearEditor(); };
    steps.rebuildList = [this] { buildTree(); };
    steps.focusKey = [this] { edt_bh_->setFocus(); };
    editor_ = new EditorBinding(this, steps);
    editor_->watch(edt_bh_);
    editor_->watch(edt_mc_);
    editor_->watch(edt_bz_);
    editor_->setKeyBox(edt_bh_);
    editor_->connectButtons();

    formkeys::enterMovesTo(edt_bh_, edt_mc_);
    formkeys::enterMovesTo(edt_mc_, edt_bz_);
    formkeys::onEnter(edt_bz_, [this] { editor_->save(); });

    // When choose returns false, the tree's current item goes back to the node of the record still
    // loaded. The signal blocker stops this reset from raising selection signals. When nothing is
    // loaded, node returns null, so the tree is left with no current item.
    connect(tv1_, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
        if (editor_->choose([this, item] { return loadNode(item); })) return;
        const QSignalBlocker quiet(tv1_);
        tv1_->setCurrentItem(node(editor_->loadedKey()));
    });

    buildTree();
    editor_->clear();
    edt_bh_->setFocus();  // the window opens ready to type a code
}

// Rebuilds from nothing. clear deletes every old item, so root_ is replaced and any item pointer
// taken earlier is no longer valid. A failed query is reported, but the root is still added and
// expanded.
void CodeListWindow::buildTree() {
    tv1_->clear();
    root_ = new QTreeWidgetItem({caption_});
    tv1_->addTopLevelItem(root_);
    const db::Result r = catalog::codeRows(list_);
    if (!r.ok()) msg::error(r.error(), this);
    for (int i = 0; i < r.size(); ++i)
        root_->addChild(new QTreeWidgetItem({nodelabel::make(r.value(i, "lbno"), r.value(i, "lbmc"))}));
    root_->setExpanded(true);
}

// Searches only the direct children of the root, comparing the code parsed from each label. An
// empty code matches nothing, so a blank loaded key gives null.
QTreeWidgetItem* CodeListWindow::node(const QString& code) const {
    if (code.isEmpty()) return nullptr;
    for (int i = 0; i < root_->childCount(); ++i)
        if (nodelabel::code(root_->child(i)->text(0)) == code) return root_->child(i);
    return nullptr;
}

bool CodeListWindow::loadNode(QTreeWidgetItem* item) {
    // The root holds no record: choosing it leaves an empty editor.
    if (!item || item == root_) return false;
    const auto u = catalog::codeRow(list_, nodelabel::code(item->text(0)));
    // When codeRow finds no record, the boxes keep what they held and the choice is reported as
    // failed.
    if (!u) return false;
    edt_bh_->setText(u->code);
    edt_mc_->setText(u->name);
    edt_bz_->setText(u->remark);
    return true;
}

void CodeListWindow::clearEditor() {
    edt_bh_->clear();
    edt_mc_->clear();
    edt_bz_->clear();
}

bool CodeListWindow::insertStep() {
    // Missing falls through to the generic failure message. Only EmptyCode and Exists send the
    // user back to the code box. No tree item is added here.
    switch (catalog::insertCode(list_, {edt_bh_->text(), edt_mc_->text(), edt_bz_->text()})) {
    case catalog::SaveResult::Ok: msg::warn(QStringLiteral("保存成功！"), this); return true;
    case catalog::SaveResult::EmptyCode:
        msg::warn(QStringLiteral("编号不能为空！"), this);
        edt_bh_->setFocus();
        return false;
    case catalog::SaveResult::Exists:
        msg::warn(QStringLiteral("该编码已存在！"), this);
        edt_bh_->setFocus();
        return false;
    case catalog::SaveResult::Failed:
    case catalog::SaveResult::Missing: break;
    }
    msg::warn(QStringLiteral("保存失败！"), this);
    return false;
}

bool CodeListWindow::updateStep() {
    // The record written is the one that was loaded, whatever the code box shows.
    const QString key = editor_->loadedKey();
    const catalog::Unit u{key, edt_mc_->text(), edt_bz_->text()};
    if (catalog::updateCode(list_, key, u) != catalog::SaveResult::Ok) {
        msg::warn(QStringLiteral("保存失败！"), this);
        return false;
    }
    msg::warn(QStringLiteral("保存成功！"), this);
    // Only the label is rewritten. For example, if the loaded key is 01 and the name becomes Box,
    // the node of 01 is relabelled with 01 and Box. When the key has no node, nothing changes in
    // the tree.
    if (QTreeWidgetItem* n = node(key)) n->setText(0, nodelabel::make(key, u.name));
    return true;
}

bool CodeListWindow::mayRemove() {
    // A code cannot go while codes of the next level still hang below it.
    const catalog::UnitDeleteGuard g = catalog::codeDeleteGuard(list_, editor_->loadedKey());
    // Only None lets the delete go ahead. Any other guard is shown as the text guardText gives for
    // it.
    if (g == catalog::UnitDeleteGuard::None) return true;
    msg::warn(catalog::guardText(g), this);
    return false;
}

bool CodeListWindow::deleteStep() {
    const QString code = editor_->loadedKey();
    QString error;
    if (!catalog::deleteCode(list_, code, &error)) {
        msg::error(error, this);
        return false;
    }
    // Deleting the item also takes it out of the root. When node returns null, the delete does
    // nothing.
    delete node(code);
    return true;
}
