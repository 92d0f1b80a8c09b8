/*
 * Builds a modal dialog that lists one receipt's lines. The constructor lays out a nine-column
 * grid and an exit button, then loads the rows from saleDetailLines straight away, so the grid is
 * filled before exec() shows the dialog. There is no later reload.
 */
#include "reports/saledetailwindow.h"

#include "common/messages.h"
#include "common/resultgrid.h"
#include "reports/saledetaillines.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

Tform_pay_sheet::Tform_pay_sheet(const QString& sheetno, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("form_pay_sheet"));
    setWindowTitle(QStringLiteral("单据明细"));
    grid_ = new ResultGrid(this);
    grid_->setObjectName(QStringLiteral("DBGrid1"));
    grid_->setColumns({{QStringLiteral("bh"), QStringLiteral("编号"), false, true, 50},
                       {QStringLiteral("sheetno"), QStringLiteral("单号"), false, false, 140},
                       {QStringLiteral("spno"), QStringLiteral("编品编码")},
                       {QStringLiteral("tiaoma"), QStringLiteral("条码")},
                       {QStringLiteral("spmc"), QStringLiteral("商品名称"), false, false, 160},
                       {QStringLiteral("yhj"), QStringLiteral("单价"), false, true},
                       {QStringLiteral("spsl"), QStringLiteral("数量"), false, true},
                       {QStringLiteral("je"), QStringLiteral("金额"), false, true},
                       {QStringLiteral("jf"), QStringLiteral("积分"), false, true}});
    auto* quit = new QPushButton(QStringLiteral("退出"), this);
    quit->setObjectName(QStringLiteral("BitBtn4"));
    // 退出 rejects the dialog; saledetail::show ignores what exec() returns.
    connect(quit, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(quit);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grid_, 1);
    layout->addLayout(buttons);
    resize(820, 420);

    const db::Result r = reports::saleDetailLines(sheetno);
    // On failure the error is shown first, and the grid is still given the failed result.
    if (!r.ok()) msg::error(r.error(), this);
    grid_->setResult(r);
}
