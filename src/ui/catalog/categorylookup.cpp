/*
 * A lookup dialog that lists every dish category for the user to pick one. The read-only grid is
 * loaded once, at construction, from catalog::categories(). 确定 and a double click on a row both go
 * to LookupDialog::confirm, and 退出 goes to cancel.
 */
#include "catalog/categorylookup.h"

#include "catalog/categories.h"
#include "common/resultgrid.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

Tform_splb_cx::Tform_splb_cx(QWidget* parent) : LookupDialog(parent) {
    setObjectName(QStringLiteral("form_splb_cx"));
    setWindowTitle(QStringLiteral("商品类别查询"));

    auto* grid = new ResultGrid(this);
    grid->setObjectName(QStringLiteral("DBGrid1"));
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setColumns({{QStringLiteral("lbno"), QStringLiteral("类别编码")},
                      {QStringLiteral("lbmc"), QStringLiteral("类别名称"), false, false, 160},
                      {QStringLiteral("lbbz"), QStringLiteral("备注"), false, false, 160}});
    setGrid(grid);

    auto* ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setObjectName(QStringLiteral("BitBtn2"));
    auto* quit = new QPushButton(QStringLiteral("退出"), this);
    quit->setObjectName(QStringLiteral("BitBtn4"));
    ok->setAutoDefault(false);
    quit->setAutoDefault(false);
    connect(ok, &QPushButton::clicked, this, &LookupDialog::confirm);
    connect(quit, &QPushButton::clicked, this, &LookupDialog::cancel);
    // A double click confirms just as 确定 does.
    connect(grid, &ResultGrid::rowDoubleClicked, this, &LookupDialog::confirm);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(quit);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grid, 1);
    layout->addLayout(buttons);
    resize(460, 320);

    // The list is fetched only here; it is not refreshed while the dialog stays open.
    grid->setResult(catalog::categories());
}
