/*
 * Runs the dish catalogue window, which has a category tree, the shared dish fields used as a
 * record editor, and a result grid. Choosing a tree node sets query_, and runGrid re-runs that
 * statement. A grid click hands loadCurrent to the EditorBinding, which then drives insertStep,
 * updateStep, deleteStep and clearEditor. keptCost_ and keptMemberPrice_ carry the loaded dish's
 * stored cost and member price into the next update. The 新建 and 修改 dialogs and the lookup write to
 * the database themselves, so each one is followed by runGrid.
 */
#include "catalog/dishwindow.h"

#include "catalog/categories.h"
#include "catalog/dishlookup.h"
#include "catalog/dishdialog.h"
#include "common/decimal.h"
#include "common/editorbinding.h"
#include "common/formkeys.h"
#include "common/gridexport.h"
#include "common/messages.h"
#include "common/nodelabel.h"
#include "common/numericbox.h"
#include "common/resultgrid.h"
#include "common/toolbuttons.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
// Text of the last tree node, which lists dishes through catalog::otherDishesQuery instead of by a
// category code.
const QString kOther = QStringLiteral("其它");
}

Tform_spxx::Tform_spxx(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("form_spxx"));
    setWindowTitle(QStringLiteral("菜品信息管理"));

    QToolBar* bar = toolbuttons::bar(this);
    QToolButton* add = toolbuttons::add(bar, "sp_add", QStringLiteral("新建"));
    QToolButton* modify = toolbuttons::add(bar, "sp_sh", QStringLiteral("修改"));
    QToolButton* del = toolbuttons::add(bar, "sp_delete", QStringLiteral("删除"));
    QToolButton* find = toolbuttons::add(bar, "sp_search", QStringLiteral("查找"));
    QToolButton* refresh = toolbuttons::add(bar, "sp_sx", QStringLiteral("刷新"));
    QToolButton* exportButton = toolbuttons::add(bar, "sp_preview", QStringLiteral("导出"));
    QToolButton* quit = toolbuttons::add(bar, "SpeedButton1", QStringLiteral("退出"));
    // 保存 is reached with Enter in the price box; its button is not shown.
    auto* save = new QToolButton(this);
    save->setObjectName(QStringLiteral("cmbSave"));
    save->setText(QStringLiteral("保存"));
    save->hide();

    // The tree is a flat list: categories plus kOther, with nothing nested and no in-place
    // editing.
    tv1_ = new QTreeWidget(this);
    tv1_->setObjectName(QStringLiteral("tv1"));
    tv1_->setHeaderHidden(true);
    tv1_->setRootIsDecorated(false);
    tv1_->setEditTriggers(QAbstractItemView::NoEditTriggers);

    f_ = DishFields::build(this, false);
    numericentry::install(f_.edt_sj);

    auto* browse = new QGroupBox(QStringLiteral("信息浏览"), this);
    grid_ = new ResultGrid(browse);
    grid_->setObjectName(QStringLiteral("DBGrid1"));
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setColumns({{QStringLiteral("spno"), QStringLiteral("商品编号")},
                       {QStringLiteral("spmc"), QStringLiteral("商品名称"), false, false, 160},
                       {QStringLiteral("sj"), QStringLiteral("售价"), false, true},
                       {QStringLiteral("spdw"), QStringLiteral("商品单位")},
                       {QStringLiteral("lbmc"), QStringLiteral("所属类别"), false, false, 120}});
    (new QVBoxLayout(browse))->addWidget(grid_);

    auto* right = new QVBoxLayout;
    right->addWidget(f_.box);
    right->addWidget(browse, 1);
    auto* body = new QHBoxLayout;
    body->addWidget(tv1_, 1);
    body->addLayout(right, 3);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(bar);
    layout->addLayout(body, 1);
    resize(820, 560);

    // The EditorBinding calls these steps; the three write steps return whether the database took
    // the change. rebuildList re-reads both the category lists and the grid.
    RecordEditor::Steps steps;
    steps.insert = [this] { return insertStep(); };
    steps.update = [this] { return updateStep(); };
    steps.remove = [this] { return deleteStep(); };
    steps.clear = [this] { clearEditor(); };
    steps.rebuildList = [this] {
        buildLists();
        runGrid();
    };
    // After a dish is added the next one starts with its category; the grid
    // stays as it is.
    steps.focusKey = [this] { f_.edt_lb->setFocus(); };
    steps.rebuildListAfterInsert = false;
    editor_ = new EditorBinding(this, steps);
    editor_->watch(f_.edt_lb);
    editor_->watch(f_.edt_bh);
    editor_->watch(f_.edt_mc);
    editor_->watch(f_.edt_dw);
    editor_->watch(f_.ctc);
    editor_->watch(f_.edt_sj);
    // editor_->loadedKey() is what updateStep and deleteStep write by, rather than the text
    // currently in the number box.
    editor_->setKeyBox(f_.edt_bh);

    connect(add, &QToolButton::clicked, this, &Tform_spxx::addDishes);
    connect(modify, &QToolButton::clicked, this, &Tform_spxx::modifyDish);
    connect(del, &QToolButton::clicked, editor_, [this] { editor_->remove(); });
    connect(save, &QToolButton::clicked, editor_, [this] { editor_->save(); });
    connect(find, &QToolButton::clicked, this, &Tform_spxx::search);
    connect(refresh, &QToolButton::clicked, editor_, [this] { editor_->refresh(); });
    connect(exportButton, &QToolButton::clicked, this, &Tform_spxx::exportGrid);
    connect(quit, &QToolButton::clicked, this, &QWidget::close);

    // Enter walks from category to number, name, unit and price, and Enter in the price box saves.
    // Leaving the number box calls f_.proposeNumber.
    formkeys::enterMovesTo(f_.edt_lb, f_.edt_bh);
    formkeys::enterMovesTo(f_.edt_bh, f_.edt_mc);
    formkeys::enterMovesTo(f_.edt_mc, f_.edt_dw);
    formkeys::enterMovesTo(f_.edt_dw, f_.edt_sj);
    formkeys::onEnter(f_.edt_sj, [this] { editor_->save(); });
    formkeys::onLeave(f_.edt_bh, [this] { f_.proposeNumber(this); });

    connect(tv1_, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* now, QTreeWidgetItem*) { chooseNode(now); });
    // A click on the node already chosen changes nothing current, yet reads
    // its dishes again (another till may have changed them).
    tv1_->viewport()->installEventFilter(this);
    // A click that changes the current item has already run chooseNode through currentItemChanged.
    // Only a click on the item that was current at mouse press runs it here, so no query runs
    // twice.
    connect(tv1_, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
        if (item && item == currentAtPress_) chooseNode(item);
        currentAtPress_ = nullptr;
    });
    connect(grid_, &ResultGrid::rowClicked, this,
            [this](int) { editor_->choose([this] { return loadCurrent(); }); });

    query_ = catalog::allDishesQuery();  // the grid stays empty until a node is chosen
    buildLists();
    editor_->clear();
}

// The category combo's texts in order, as handed to the 新建 and 修改 dialog.
QStringList Tform_spxx::categoryLabels() const {
    QStringList out;
    for (int i = 0; i < f_.edt_lb->count(); ++i) out << f_.edt_lb->itemText(i);
    return out;
}

QStringList Tform_spxx::unitNames() const {
    QStringList out;
    for (int i = 0; i < f_.edt_dw->count(); ++i) out << f_.edt_dw->itemText(i);
    return out;
}

// One read of the categories feeds both the tree and the category combo. On an error the message
// is shown and whatever came back still rebuilds both. For example, lbno "A" appears in the tree
// and the combo, while "AB" appears only in the combo.
void Tform_spxx::buildLists() {
    const db::Result r = catalog::categories();
    if (!r.ok()) msg::error(r.error(), this);
    QStringList labels;
    {
        // Signals are blocked so clear and setCurrentItem(nullptr) fire no currentItemChanged and
        // run no query. clear deletes the old items, so currentAtPress_ is reset as well.
        const QSignalBlocker quiet(tv1_);
        tv1_->clear();
        for (int i = 0; i < r.size(); ++i) {
            const QString label = nodelabel::make(r.value(i, "lbno"), r.value(i, "lbmc"));
            labels << label;
            // The tree shows the categories that can number dishes (one character).
            if (r.value(i, "lbno").trimmed().size() == 1) tv1_->addTopLevelItem(new QTreeWidgetItem({label}));
        }
        tv1_->addTopLevelItem(new QTreeWidgetItem({kOther}));
        tv1_->setCurrentItem(nullptr);
        currentAtPress_ = nullptr;
    }
    f_.setLists(labels, catalog::unitNames());
}

// A null item is ignored. Any label other than kOther is turned back into its category code by
// nodelabel::code.
void Tform_spxx::chooseNode(QTreeWidgetItem* item) {
    if (!item) return;
    const QString label = item->text(0).trimmed();
    query_ = label == kOther ? catalog::otherDishesQuery() : catalog::categoryDishesQuery(nodelabel::code(label));
    runGrid();
}

// On an error the message is shown, yet the result is still handed to the grid.
void Tform_spxx::runGrid() {
    const db::Result r = query_.run();
    if (!r.ok()) msg::error(r.error(), this);
    grid_->setResult(r);
}

// False when the grid has no current row, so the binding has nothing to load. Otherwise the row
// fills the fields and its cost and member price are kept for updateStep.
bool Tform_spxx::loadCurrent() {
    const int row = grid_->currentRowIndex();
    if (row < 0) return false;
    const DishRecord d = DishRecord::fromGrid(grid_, row);
    f_.fill(d);
    keptCost_ = d.cost;
    keptMemberPrice_ = d.memberPrice;
    return true;
}

void Tform_spxx::clearEditor() {
    f_.blank();
    keptCost_.clear();
    keptMemberPrice_.clear();
}

// True only for DishSave::Ok; f_.report shows the message for every outcome.
bool Tform_spxx::insertStep() {
    const catalog::DishSave r = catalog::insertDish(f_.dish());
    f_.report(r, this);
    return r == catalog::DishSave::Ok;
}

// After a successful update the grid is re-run. If the dish is still in query_, the kept values
// are re-read from its jj and hyj cells. If the dish left the list, the kept cost falls back to
// "0" and the kept member price to the saved price as Decimal writes it.
bool Tform_spxx::updateStep() {
    catalog::Dish d = f_.dish();
    d.keptCost = keptCost_;
    d.keptMemberPrice = keptMemberPrice_;
    // The dish written is the one that was loaded, whatever the number box shows.
    d.number = editor_->loadedKey();
    const catalog::DishSave r = catalog::updateDish(d);
    f_.report(r, this, QStringLiteral("菜品类别不能为空！"));
    if (r != catalog::DishSave::Ok) return false;
    const int at = grid_->currentRowIndex();
    runGrid();
    if (grid_->locate(QStringLiteral("spno"), d.number)) {
        // What is stored now is kept for the next change.
        keptCost_ = grid_->currentValue(QStringLiteral("jj")).trimmed();
        keptMemberPrice_ = grid_->currentValue(QStringLiteral("hyj")).trimmed();
    } else {
        // The grid goes to the row before the old one: from row 4 to row 3; rows 0 and -1 both
        // give row 0.
        grid_->setCurrentRowIndex(qMax(0, at - 1));
        const QString price = Decimal::fromText(d.price).toString();
        if (keptCost_.isEmpty()) keptCost_ = QStringLiteral("0");
        if (keptMemberPrice_.isEmpty()) keptMemberPrice_ = price;
    }
    return true;
}

// Scans the grid for the loaded number and keeps the last match. If the dish is at row 3, the spno
// of row 2 is located after the refresh. Row 0 or no match leaves before empty, and the grid lands
// on row 0.
bool Tform_spxx::deleteStep() {
    const QString number = editor_->loadedKey();
    // The grid is put on the dish before the deleted one.
    int at = -1;
    for (int i = 0; i < grid_->rows(); ++i)
        if (grid_->value(i, QStringLiteral("spno")).trimmed() == number) at = i;
    const QString before = at > 0 ? grid_->value(at - 1, QStringLiteral("spno")) : QString();
    QString error;
    if (!catalog::deleteDish(number, &error)) {
        msg::error(error, this);
        return false;
    }
    runGrid();
    if (before.isEmpty() || !grid_->locate(QStringLiteral("spno"), before)) grid_->setCurrentRowIndex(0);
    return true;
}

// The dialog is scoped so it is gone before the grid is re-read, because it stores dishes itself.
void Tform_spxx::addDishes() {
    {
        Tform_spxx_tj d(Tform_spxx_tj::Mode::Add, categoryLabels(), unitNames(), {}, this);
        d.exec();
    }
    runGrid();
}

// Needs an open grid with a current row. A refused leaveCheck cancels the whole step. The dialog's
// number() is read before the dialog is destroyed.
void Tform_spxx::modifyDish() {
    if (!grid_->isOpen() || grid_->currentRowIndex() < 0) return;
    // What the editor holds unsaved is settled first: afterwards it shows
    // the dish as the dialog stored it.
    if (!editor_->leaveCheck()) return;
    QString number;
    {
        Tform_spxx_tj d(Tform_spxx_tj::Mode::Modify, categoryLabels(), unitNames(),
                        DishRecord::fromGrid(grid_, grid_->currentRowIndex()), this);
        d.exec();
        number = d.number();
    }
    runGrid();
    if (grid_->locate(QStringLiteral("spno"), number)) {
        editor_->load([this] { return loadCurrent(); });
    } else if (editor_->loadedKey() == number) {
        // The dish left the list (another category): its old values must not
        // stay in the editor to be saved back.
        editor_->clear();
    }
}

// Only records the current item on a press. It returns the base result, so the press still reaches
// the tree.
bool Tform_spxx::eventFilter(QObject* o, QEvent* e) {
    if (o == tv1_->viewport() && e->type() == QEvent::MouseButtonPress) currentAtPress_ = tv1_->currentItem();
    return QWidget::eventFilter(o, e);
}

// query_ changes only when the lookup is confirmed. The statement and the chosen spno are both
// read before the dialog is destroyed.
void Tform_spxx::search() {
    if (!editor_->leaveCheck()) return;
    catalog::Query found;
    QString number;
    {
        Tform_sp_cx d(this);
        if (!d.run()) return;
        found = d.query();
        number = d.value(QStringLiteral("spno"));
    }
    query_ = found;
    runGrid();
    grid_->locate(QStringLiteral("spno"), number);
    editor_->load([this] { return loadCurrent(); });
}

// Column 0 (spno) is passed as the text column.
void Tform_spxx::exportGrid() {
    // Dish numbers stay text in the sheet (001 is not 1).
    gridexport::exportView(this, grid_, {}, {0});
}

// A refused leaveCheck ignores the event and keeps the window open.
void Tform_spxx::closeEvent(QCloseEvent* e) {
    if (!editor_->leaveCheck()) {
        e->ignore();
        return;
    }
    QWidget::closeEvent(e);
}
