/*
 * Maintains set meals and their components in two grids. The current row of DBGrid2_ picks whose
 * components DBGrid1_ shows, recorded in shownSetMeal_. Edits are written one row at a time by
 * storeSetMealRow and storeComponentRow when a grid leaves an edited row. storePendingEdits sweeps
 * both grids before any action that re-reads or leaves. The component totals in the group title
 * are recomputed from the shown rows after every read and every component store.
 */
#include "catalog/setmealwindow.h"

#include "app/screens.h"
#include "catalog/setmeals.h"
#include "common/messages.h"
#include "common/resultgrid.h"
#include "common/toolbuttons.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Field names shared by the grid columns and the catalog calls.
const QString kSpno = QStringLiteral("spno");
const QString kCfno = QStringLiteral("cfno");
const QString kSj = QStringLiteral("sj");
const QString kSl = QStringLiteral("sl");
}  // namespace

Tform_tcxx::Tform_tcxx(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("form_tcxx"));
    setWindowTitle(QStringLiteral("套菜信息"));

    QToolBar* bar = toolbuttons::bar(this);
    QToolButton* add = toolbuttons::add(bar, "sp_add", QStringLiteral("增加成分菜"));
    QToolButton* del = toolbuttons::add(bar, "sp_delete", QStringLiteral("删除成分菜"));
    QToolButton* save = toolbuttons::add(bar, "cmbSave", QStringLiteral("保存"));
    QToolButton* quitButton = toolbuttons::add(bar, "SpeedButton1", QStringLiteral("退出"));

    auto* mealsBox = new QGroupBox(QStringLiteral("套菜"), this);
    mealsBox->setObjectName(QStringLiteral("GroupBox1"));
    DBGrid2_ = new ResultGrid(mealsBox);
    DBGrid2_->setObjectName(QStringLiteral("DBGrid2"));
    DBGrid2_->setColumns({{QStringLiteral("#"), QStringLiteral("序号"), false, false, 40},
                          {kSpno, QStringLiteral("菜品编号")},
                          {QStringLiteral("spmc"), QStringLiteral("菜品名称"), false, false, 140},
                          {kSj, QStringLiteral("售价"), true, true}});
    (new QVBoxLayout(mealsBox))->addWidget(DBGrid2_);

    componentsBox_ = new QGroupBox(QStringLiteral("成分"), this);
    componentsBox_->setObjectName(QStringLiteral("GroupBox2"));
    DBGrid1_ = new ResultGrid(componentsBox_);
    DBGrid1_->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1_->setColumns({{QStringLiteral("#"), QStringLiteral("序号"), false, false, 40},
                          {kCfno, QStringLiteral("成分编号")},
                          {QStringLiteral("spmc"), QStringLiteral("菜品名称"), false, false, 140},
                          {kSl, QStringLiteral("数量"), true, true},
                          {kSj, QStringLiteral("售价"), true, true}});
    (new QVBoxLayout(componentsBox_))->addWidget(DBGrid1_);

    auto* body = new QHBoxLayout;
    body->addWidget(mealsBox, 1);
    body->addWidget(componentsBox_, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(bar);
    layout->addLayout(body, 1);
    resize(820, 480);

    connect(add, &QToolButton::clicked, this, &Tform_tcxx::pickComponents);
    connect(del, &QToolButton::clicked, this, &Tform_tcxx::removeComponent);
    connect(save, &QToolButton::clicked, this, &Tform_tcxx::save);
    connect(quitButton, &QToolButton::clicked, this, [this] { quit(); });

    // Moving to another row stores the row left; another set meal shows its components.
    connect(DBGrid2_, &ResultGrid::currentRowChanged, this, [this](int now, int before) {
        // The row left is stored first. Components are re-read only when the new row holds another
        // spno. Pending component edits are stored before readComponents, while shownSetMeal_
        // still names the meal they belong to.
        if (before >= 0) storeSetMealRow(before);
        if (now >= 0 && DBGrid2_->value(now, kSpno) != shownSetMeal_) {
            storeComponentEdits();
            readComponents();
        }
    });
    connect(DBGrid1_, &ResultGrid::currentRowChanged, this, [this](int, int before) {
        if (before >= 0) storeComponentRow(before);
    });
    // spno is trimmed, and rows with an empty spno never reach the hook.
    auto activated = [this](int row) {
        const QString spno = DBGrid2_->value(row, kSpno).trimmed();
        if (!spno.isEmpty()) setMealActivated(spno);
    };
    connect(DBGrid2_, &ResultGrid::enterPressed, this, activated);
    connect(DBGrid2_, &ResultGrid::rowDoubleClicked, this, activated);
    connect(DBGrid2_, &ResultGrid::escapePressed, this, [this] { escapeOnSetMeals(); });

    readSetMeals();
}

QString Tform_tcxx::currentSetMeal() const { return DBGrid2_->currentValue(kSpno); }
bool Tform_tcxx::hasSetMeals() const { return DBGrid2_->isOpen() && DBGrid2_->rows() > 0; }

// Signals are blocked so setResult fires no currentRowChanged, which would store a row and
// re-read. readComponents is then called explicitly for the new current meal.
void Tform_tcxx::readSetMeals() {
    const db::Result r = catalog::setMeals();
    if (!r.ok()) msg::error(r.error(), this);
    {
        const QSignalBlocker quiet(DBGrid2_);
        DBGrid2_->setResult(r);
    }
    readComponents();
}

// shownSetMeal_ is set first, so later component stores go to this meal. With no set meals the
// component grid is cleared, and the totals then come from an empty grid.
void Tform_tcxx::readComponents() {
    shownSetMeal_ = currentSetMeal();
    if (!hasSetMeals()) {
        DBGrid1_->clearResult();
    } else {
        const db::Result r = catalog::components(shownSetMeal_);
        if (!r.ok()) msg::error(r.error(), this);
        const QSignalBlocker quiet(DBGrid1_);
        DBGrid1_->setResult(r);
    }
    showTotals();
}

// The quantity and price cell texts of each row go to catalog::componentTotals;
// catalog::totalsCaption turns the totals into the group title.
void Tform_tcxx::showTotals() {
    // Walked over what the grid shows: empty quantities and prices count as 0.
    QList<QPair<QString, QString>> lines;
    for (int i = 0; i < DBGrid1_->rows(); ++i) lines.append({DBGrid1_->value(i, kSl), DBGrid1_->value(i, kSj)});
    componentsBox_->setTitle(catalog::totalsCaption(catalog::componentTotals(lines)));
}

// Only an edited price is written. On failure the message is shown, the cell is put back and false
// is returned. On success the edits are accepted so the row is not written again.
bool Tform_tcxx::storeSetMealRow(int row) {
    if (!DBGrid2_->editedFields(row).contains(kSj)) return true;
    QString error;
    if (!catalog::setDishPrice(DBGrid2_->value(row, kSpno), DBGrid2_->value(row, kSj), &error)) {
        msg::error(error, this);
        DBGrid2_->revertEdit(row, kSj);
        return false;
    }
    DBGrid2_->acceptEdits(row);
    return true;
}

// Quantity and price are written separately, and one failing does not stop the other. acceptEdits
// runs either way, so a reverted cell is not retried.
bool Tform_tcxx::storeComponentRow(int row) {
    const QStringList edited = DBGrid1_->editedFields(row);
    if (edited.isEmpty()) return true;
    const QString dish = DBGrid1_->value(row, kCfno);
    bool ok = true;
    QString error;
    if (edited.contains(kSl)) {
        if (!catalog::setComponentQuantity(shownSetMeal_, dish, DBGrid1_->value(row, kSl), &error)) {
            msg::error(error, this);
            DBGrid1_->revertEdit(row, kSl);
            ok = false;
        }
    }
    if (edited.contains(kSj)) {
        // The component's own selling price: it changes wherever the dish is sold.
        if (!catalog::setDishPrice(dish, DBGrid1_->value(row, kSj), &error)) {
            msg::error(error, this);
            DBGrid1_->revertEdit(row, kSj);
            ok = false;
        }
    }
    DBGrid1_->acceptEdits(row);
    showTotals();
    return ok;
}

bool Tform_tcxx::storeComponentEdits() {
    DBGrid1_->commitEditor();
    bool ok = true;
    // The call comes before && ok so every row is stored even after one fails; the reverse order
    // would short-circuit.
    for (int i = 0; i < DBGrid1_->rows(); ++i) ok = storeComponentRow(i) && ok;
    return ok;
}

bool Tform_tcxx::storePendingEdits() {
    DBGrid2_->commitEditor();
    bool ok = true;
    // As above, every set-meal row is stored, and the components are stored whatever the set-meal
    // result was.
    for (int i = 0; i < DBGrid2_->rows(); ++i) ok = storeSetMealRow(i) && ok;
    return storeComponentEdits() && ok;
}

// False with no set meals or an empty dish. Pending edits are stored before the add and the
// re-read.
bool Tform_tcxx::addComponent(const QString& dish) {
    if (!hasSetMeals() || dish.isEmpty()) return false;
    storePendingEdits();
    QString error;
    switch (catalog::addComponent(currentSetMeal(), dish, &error)) {
    case catalog::AddComponent::Added: readComponents(); return true;
    case catalog::AddComponent::Duplicate: msg::warn(catalog::kComponentExists, this); return false;
    case catalog::AddComponent::Failed: msg::error(error, this); return false;
    }
    // Reached only for a value outside the three cases.
    return false;
}

// Pending edits are stored before the picker, which is run by name through screens::exec.
void Tform_tcxx::pickComponents() {
    storePendingEdits();
    screens::exec(QStringLiteral("Tform_cf_cx"), this);
}

// Needs a current component row. The components are re-read even after a failed removal, so the
// grid shows what is stored.
void Tform_tcxx::removeComponent() {
    if (!hasSetMeals() || !DBGrid1_->isOpen() || DBGrid1_->currentRowIndex() < 0) return;
    storePendingEdits();
    QString error;
    if (!catalog::removeComponent(shownSetMeal_, DBGrid1_->currentValue(kCfno), &error)) msg::error(error, this);
    readComponents();
}

// Re-reading after storing shows the database's values, including cells put back after a failure.
void Tform_tcxx::save() {
    storePendingEdits();
    readComponents();
}

void Tform_tcxx::closeEvent(QCloseEvent* e) {
    // Nothing typed is lost when the window closes.
    storePendingEdits();
    // The close goes ahead even when storing fails.
    QWidget::closeEvent(e);
}
