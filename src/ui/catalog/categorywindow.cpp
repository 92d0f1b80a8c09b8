/*
 * Edits dish categories. A flat tree lists every stored category as a label made from its code and
 * name, and a form edits one category at a time. An EditorBinding drives the editing: it watches
 * the form widgets, holds the key of the loaded record, and calls back into the insert, update,
 * delete, clear and rebuild steps given to it. Clicking a node asks the binding to switch records
 * through loadNode. If the binding refuses, the tree's selection is put back on the record still
 * being edited. Nodes are matched to records only through nodelabel::code applied to their text.
 */
#include "catalog/categorywindow.h"

#include "catalog/categories.h"
#include "common/editorbinding.h"
#include "common/formkeys.h"
#include "common/messages.h"
#include "common/nodelabel.h"
#include "common/toolbuttons.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

TForm_splb::TForm_splb(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Form_splb"));
    setWindowTitle(QStringLiteral("菜品类别"));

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
    tv1_->setRootIsDecorated(false);
    tv1_->setEditTriggers(QAbstractItemView::NoEditTriggers);

    auto* box = new QGroupBox(QStringLiteral("信息编辑"), this);
    edt_bh_ = new QLineEdit(box);
    edt_bh_->setObjectName(QStringLiteral("edt_bh"));
    // Category codes are limited to a single typed character.
    edt_bh_->setMaxLength(1);
    edt_mc_ = new QLineEdit(box);
    edt_mc_->setObjectName(QStringLiteral("edt_mc"));
    edt_bz_ = new QLineEdit(box);
    edt_bz_->setObjectName(QStringLiteral("edt_bz"));
    cd_ = new QCheckBox(QStringLiteral("厨打"), box);
    cd_->setObjectName(QStringLiteral("cd"));
    zf_ = new QCheckBox(QStringLiteral("可以用面券支付"), box);
    zf_->setObjectName(QStringLiteral("zf"));
    auto* form = new QFormLayout(box);
    form->addRow(QStringLiteral("类别编号："), edt_bh_);
    form->addRow(QStringLiteral("类别名称："), edt_mc_);
    form->addRow(QString(), cd_);
    form->addRow(QString(), zf_);
    form->addRow(QStringLiteral("备注："), edt_bz_);
    setTabOrder(edt_bh_, edt_mc_);
    setTabOrder(edt_mc_, edt_bz_);
    setTabOrder(edt_bz_, cd_);
    setTabOrder(cd_, zf_);

    auto* body = new QHBoxLayout;
    body->addWidget(tv1_, 1);
    body->addWidget(box, 2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(bar);
    layout->addLayout(body, 1);

    // The binding calls these back; the window itself never calls insertStep, updateStep or
    // deleteStep directly.
    RecordEditor::Steps steps;
    steps.insert = [this] { return insertStep(); };
    steps.update = [this] { return updateStep(); };
    steps.remove = [this] { return deleteStep(); };
    steps.clear = [this] { clearEditor(); };
    steps.rebuildList = [this] { buildTree(); };
    steps.focusKey = [this] { edt_bh_->setFocus(); };
    editor_ = new EditorBinding(this, steps);
    editor_->watch(edt_bh_);
    editor_->watch(edt_mc_);
    editor_->watch(edt_bz_);
    editor_->watch(cd_);
    editor_->watch(zf_);
    editor_->setKeyBox(edt_bh_);
    editor_->connectButtons();

    formkeys::enterMovesTo(edt_bh_, edt_mc_);
    formkeys::enterMovesTo(edt_mc_, edt_bz_);
    // Enter moves from code to name to remark, and Enter in the remark box saves through the
    // binding.
    formkeys::onEnter(edt_bz_, [this] { editor_->save(); });

    connect(tv1_, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
        // choose runs loadNode only when the binding lets the current record go; a successful
        // switch ends the handler here.
        if (editor_->choose([this, item] { return loadNode(item); })) return;
        // Refused: the tree points at the record still being edited.
        const QSignalBlocker quiet(tv1_);
        tv1_->setCurrentItem(node(editor_->loadedKey()));
    });

    buildTree();
    // The window starts on a cleared editor after the tree has been filled.
    editor_->clear();
    edt_bh_->setFocus();  // the window opens ready to type a code
}

void TForm_splb::buildTree() {
    // The tree is emptied before the query, so on a failed query it stays empty after the error
    // message.
    tv1_->clear();
    const db::Result r = catalog::categories();
    if (!r.ok()) {
        msg::error(r.error(), this);
        return;
    }
    // Every stored category is a node, whatever the length of its code.
    for (int i = 0; i < r.size(); ++i)
        tv1_->addTopLevelItem(new QTreeWidgetItem({nodelabel::make(r.value(i, "lbno"), r.value(i, "lbmc"))}));
}

QTreeWidgetItem* TForm_splb::node(const QString& code) const {
    // Linear scan of the top-level nodes, comparing the code part of each label; it returns
    // nullptr when no node carries the code.
    for (int i = 0; i < tv1_->topLevelItemCount(); ++i)
        if (nodelabel::code(tv1_->topLevelItem(i)->text(0)) == code) return tv1_->topLevelItem(i);
    return nullptr;
}

bool TForm_splb::loadNode(QTreeWidgetItem* item) {
    // A null item, or a code that is no longer stored, gives false, which tells choose that the
    // load failed and leaves the form untouched.
    if (!item) return false;
    const auto c = catalog::category(nodelabel::code(item->text(0)));
    if (!c) return false;
    edt_bh_->setText(c->code);
    edt_mc_->setText(c->name);
    edt_bz_->setText(c->remark);
    cd_->setChecked(c->kitchen);
    zf_->setChecked(c->vouchers);
    return true;
}

void TForm_splb::clearEditor() {
    // The check boxes keep their marks for the next category.
    edt_bh_->clear();
    edt_mc_->clear();
    edt_bz_->clear();
}

bool TForm_splb::insertStep() {
    // An insert takes the code as typed in the code box, unlike the update, which uses the loaded
    // key.
    catalog::Category c{edt_bh_->text(), edt_mc_->text(), edt_bz_->text(), cd_->isChecked(), zf_->isChecked()};
    // Only Ok returns true. EmptyCode and Exists put the focus back on the code box. Failed and
    // Missing fall through to the general failure message below.
    switch (catalog::insertCategory(c)) {
    case catalog::SaveResult::Ok: msg::warn(QStringLiteral("保存成功！"), this); return true;
    case catalog::SaveResult::EmptyCode:
        msg::warn(QStringLiteral("类别编号不能为空！"), this);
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

bool TForm_splb::updateStep() {
    // The category written is the one that was loaded, whatever the code box shows.
    const QString key = editor_->loadedKey();
    catalog::Category c{key, edt_mc_->text(), edt_bz_->text(), cd_->isChecked(), zf_->isChecked()};
    if (catalog::updateCategory(key, c) != catalog::SaveResult::Ok) {
        msg::warn(QStringLiteral("保存失败！"), this);
        return false;
    }
    msg::warn(QStringLiteral("保存成功！"), this);
    // Only the label of the matching node is rewritten; when no node carries the key, the tree is
    // left unchanged.
    if (QTreeWidgetItem* n = node(key)) n->setText(0, nodelabel::make(key, c.name));
    return true;
}

bool TForm_splb::deleteStep() {
    const QString code = editor_->loadedKey();
    QString error;
    // On failure, the text that deleteCategory wrote into error is shown and the node stays in the
    // tree.
    if (!catalog::deleteCategory(code, &error)) {
        msg::error(error, this);
        return false;
    }
    // Deleting a QTreeWidgetItem removes it from the tree; when no node matches, node() returns
    // nullptr and the delete does nothing.
    delete node(code);
    return true;
}
