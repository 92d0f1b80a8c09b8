/*
 * Runs a modal search over the dishes that may become set-meal components: the text in Edit1 goes
 * to componentCandidates, and the rows fill the grid. A pick, made by button or by double-clicking
 * a row, passes the current row's spno to the set-meal window given at construction. The dialog
 * never closes itself after a pick, so only 返回 or its close box ends it.
 */
#include "catalog/componentlookup.h"

#include "catalog/setmeals.h"
#include "catalog/setmealwindow.h"
#include "common/formkeys.h"
#include "common/messages.h"
#include "common/resultgrid.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

Tform_cf_cx::Tform_cf_cx(Tform_tcxx* setMeals, QWidget* parent) : QDialog(parent), setMeals_(setMeals) {
    setObjectName(QStringLiteral("form_cf_cx"));
    setWindowTitle(QStringLiteral("套菜成分查询"));
    setModal(true);

    auto* conditions = new QGroupBox(QStringLiteral("查询条件"), this);
    Edit1_ = new QLineEdit(conditions);
    Edit1_->setObjectName(QStringLiteral("Edit1"));
    auto button = [conditions](const char* name, const QString& text) {
        auto* b = new QPushButton(text, conditions);
        b->setObjectName(QString::fromUtf8(name));
        // Turning auto-default off keeps Enter in Edit1 from pressing a button inside the dialog.
        // Enter runs the search through formkeys instead.
        b->setAutoDefault(false);
        return b;
    };
    QPushButton* choose = button("sp_sh", QStringLiteral("选定"));
    QPushButton* find = button("BitBtn1", QStringLiteral("查询"));
    QPushButton* back = button("BitBtn2", QStringLiteral("返回"));
    auto* row = new QHBoxLayout(conditions);
    row->addWidget(new QLabel(QStringLiteral("查询信息："), conditions));
    row->addWidget(Edit1_, 1);
    row->addWidget(new QLabel(QStringLiteral("(双击列表的记录可选中记录)"), conditions));
    row->addWidget(choose);
    row->addWidget(find);
    row->addWidget(back);

    grid_ = new ResultGrid(this);
    grid_->setObjectName(QStringLiteral("DBGrid1"));
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setColumns({{QStringLiteral("spno"), QStringLiteral("菜品编号")},
                       {QStringLiteral("spmc"), QStringLiteral("菜品名称"), false, false, 140},
                       {QStringLiteral("lbno"), QStringLiteral("所属类")},
                       {QStringLiteral("spdw"), QStringLiteral("单位")},
                       {QStringLiteral("sj"), QStringLiteral("售价"), false, true}});

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(conditions);
    layout->addWidget(grid_, 1);
    resize(640, 420);

    connect(choose, &QPushButton::clicked, this, &Tform_cf_cx::pick);
    connect(find, &QPushButton::clicked, this, &Tform_cf_cx::search);
    connect(back, &QPushButton::clicked, this, &QDialog::close);
    connect(grid_, &ResultGrid::rowDoubleClicked, this, [this](int) { pick(); });
    formkeys::onEnter(Edit1_, [this] { search(); });
}

void Tform_cf_cx::search() {
    const db::Result r = catalog::componentCandidates(Edit1_->text());
    // An error is shown, but the result still goes to the grid.
    if (!r.ok()) msg::error(r.error(), this);
    grid_->setResult(r);
}

void Tform_cf_cx::pick() {
    // Does nothing when there is no set-meal window, when that window reports no set meals, or
    // when no row is current (index below 0).
    if (!setMeals_ || !setMeals_->hasSetMeals() || grid_->currentRowIndex() < 0) return;
    setMeals_->addComponent(grid_->currentValue(QStringLiteral("spno")));
}
