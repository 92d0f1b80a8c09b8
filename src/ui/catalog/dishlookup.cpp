/*
 * Builds the dish lookup on top of LookupDialog: five condition boxes, a sortable grid of dish
 * columns, and buttons to search, confirm and quit. search packs the boxes into LookupConditions,
 * keeps the built query in query_, and runs it into the grid. 确定, a double-click on a row and 退出
 * go to LookupDialog's confirm and cancel. The category box can be filled from a nested category
 * lookup.
 */
#include "catalog/dishlookup.h"

#include "catalog/categorylookup.h"
#include "common/formkeys.h"
#include "common/messages.h"
#include "common/numericbox.h"
#include "common/resultgrid.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
QLineEdit* box(QWidget* parent, const char* name) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromUtf8(name));
    return e;
}
QPushButton* button(QWidget* parent, const char* name, const QString& text) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromUtf8(name));
    // With auto-default off, Enter in a condition box presses no button, and formkeys decides what
    // Enter does.
    b->setAutoDefault(false);
    return b;
}
}  // namespace

Tform_sp_cx::Tform_sp_cx(QWidget* parent) : LookupDialog(parent) {
    setObjectName(QStringLiteral("form_sp_cx"));
    setWindowTitle(QStringLiteral("商品查询"));

    auto* conditions = new QGroupBox(QStringLiteral("条件"), this);
    e3_ = box(conditions, "e3");
    e4_ = box(conditions, "e4");
    e5_ = box(conditions, "e5");
    e6_ = box(conditions, "e6");
    e1_ = box(conditions, "e1");
    auto* pickCategory = new QToolButton(conditions);
    pickCategory->setObjectName(QStringLiteral("SpeedButton1"));
    pickCategory->setText(QStringLiteral("..."));
    auto* pickSupplier = new QToolButton(conditions);
    pickSupplier->setObjectName(QStringLiteral("SpeedButton2"));
    pickSupplier->setText(QStringLiteral("..."));
    pickSupplier->setEnabled(false);  // no supplier list to pick from
    QPushButton* find = button(conditions, "BitBtn1", QStringLiteral("查询"));
    QPushButton* ok = button(conditions, "BitBtn25", QStringLiteral("确定"));
    QPushButton* quit = button(conditions, "BitBtn4", QStringLiteral("退出"));

    auto* g = new QGridLayout(conditions);
    g->addWidget(new QLabel(QStringLiteral("进价"), conditions), 0, 0);
    g->addWidget(e3_, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("售价"), conditions), 0, 2);
    g->addWidget(e4_, 0, 3);
    g->addWidget(new QLabel(QStringLiteral("商品类别"), conditions), 1, 0);
    g->addWidget(e5_, 1, 1);
    g->addWidget(pickCategory, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("主供应商"), conditions), 1, 3);
    g->addWidget(e6_, 1, 4);
    g->addWidget(pickSupplier, 1, 5);
    g->addWidget(new QLabel(QStringLiteral("商品信息"), conditions), 2, 0);
    // The dish text box spans three columns so that a long number or name fits.
    g->addWidget(e1_, 2, 1, 1, 3);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(find);
    buttons->addWidget(ok);
    buttons->addWidget(quit);
    // The button row spans all six columns of the grid layout.
    g->addLayout(buttons, 3, 0, 1, 6);

    auto* grid = new ResultGrid(this);
    grid->setObjectName(QStringLiteral("DBGrid1"));
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setColumns({{QStringLiteral("spno"), QStringLiteral("商品编号")},
                      {QStringLiteral("tiaoma"), QStringLiteral("条码")},
                      {QStringLiteral("spmc"), QStringLiteral("商品名称"), false, false, 140},
                      {QStringLiteral("spgg"), QStringLiteral("商品规格")},
                      {QStringLiteral("spdw"), QStringLiteral("单位")},
                      {QStringLiteral("jj"), QStringLiteral("进价"), false, true},
                      {QStringLiteral("sj"), QStringLiteral("售价"), false, true},
                      {QStringLiteral("lbno"), QStringLiteral("所属类别")},
                      {QStringLiteral("zhsp"), QStringLiteral("组合属性")},
                      {QStringLiteral("zuno"), QStringLiteral("所属组")},
                      {QStringLiteral("last_gys"), QStringLiteral("供应商")}});
    grid->setTitleSort(true);
    setGrid(grid);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(conditions);
    layout->addWidget(grid, 1);
    resize(760, 480);

    // Cost and price accept numbers only.
    numericentry::install(e3_);
    numericentry::install(e4_);
    // Enter searches from the text, cost and price boxes. The category and supplier boxes have no
    // Enter action.
    for (QLineEdit* e : {e1_, e3_, e4_}) formkeys::onEnter(e, [this] { search(); });
    connect(find, &QPushButton::clicked, this, &Tform_sp_cx::search);
    connect(ok, &QPushButton::clicked, this, &LookupDialog::confirm);
    connect(quit, &QPushButton::clicked, this, &LookupDialog::cancel);
    connect(grid, &ResultGrid::rowDoubleClicked, this, &LookupDialog::confirm);
    connect(pickCategory, &QToolButton::clicked, this, &Tform_sp_cx::chooseCategory);
    e1_->setFocus();  // the lookup opens ready to type a dish's number or name
}

void Tform_sp_cx::search() {
    catalog::LookupConditions c;
    c.text = e1_->text();
    c.cost = e3_->text();
    c.price = e4_->text();
    c.category = e5_->text();
    c.supplier = e6_->text();
    // The query built from the conditions stays in query_ after it runs.
    query_ = catalog::lookupQuery(c);
    const db::Result r = query_.run();
    // An error is shown, but the result still goes to the grid.
    if (!r.ok()) msg::error(r.error(), this);
    grid()->setResult(r);
}

void Tform_sp_cx::chooseCategory() {
    // The category lookup runs on the stack, inside this dialog. Only a confirmed pick copies its
    // lbno into the category box, and a cancel leaves the box as it was.
    Tform_splb_cx pick(this);
    if (pick.run()) e5_->setText(pick.value(QStringLiteral("lbno")));
}
