/*
 * Lists the stored-value cards that match the condition box and shows the totals of their money
 * figures in a footer under the list. The list can also be exported with those totals. The
 * constructor places the query, print and quit buttons in the condition box. It also builds a
 * result grid whose first column is a 序号 column, followed by the shared card columns. search fills
 * the grid and keeps the totals in totals_. print reuses those stored totals, so an export
 * reflects the last search rather than a fresh query.
 */
#include "cards/storedvaluelist.h"

#include "common/formkeys.h"
#include "common/gridexport.h"
#include "common/messages.h"
#include "common/resultgrid.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

Tform_czk_zhcx::Tform_czk_zhcx(QWidget* parent) : QWidget(parent), conditions_(this, true) {
    setObjectName(QStringLiteral("form_czk_zhcx"));
    setWindowTitle(QStringLiteral("储值卡综合查询"));

    auto button = [this](const char* name, const QString& text) {
        auto* b = new QPushButton(text, conditions_.box);
        b->setObjectName(QString::fromUtf8(name));
        b->setAutoDefault(false);
        return b;
    };
    QPushButton* find = button("BitBtn1", QStringLiteral("查询"));
    QPushButton* printButton = button("SPprint", QStringLiteral("打印"));
    QPushButton* quit = button("BitBtn4", QStringLiteral("退出"));
    // The condition box's layout is taken to be a QGridLayout; the three buttons stack in rows 0
    // to 2 of its column 4.
    auto* g = static_cast<QGridLayout*>(conditions_.box->layout());
    g->addWidget(find, 0, 4);
    g->addWidget(printButton, 1, 4);
    g->addWidget(quit, 2, 4);

    grid_ = new ResultGrid(this);
    grid_->setObjectName(QStringLiteral("DBGrid1"));
    QList<GridColumn> columns = prepaidCardColumns();
    // Prepending makes "#" the first grid column; print matches that field name to put 合计 under
    // it.
    columns.prepend({"#", QStringLiteral("序号")});
    grid_->setColumns(columns);
    grid_->setTitleSort(true);
    footer_ = new QLabel(this);
    footer_->setObjectName(QStringLiteral("footer"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(conditions_.box);
    layout->addWidget(grid_, 1);
    layout->addWidget(footer_);

    connect(find, &QPushButton::clicked, this, &Tform_czk_zhcx::search);
    connect(printButton, &QPushButton::clicked, this, &Tform_czk_zhcx::print);
    connect(quit, &QPushButton::clicked, this, &QWidget::close);
    formkeys::onEnter(conditions_.e1, [this] { search(); });
}

void Tform_czk_zhcx::search() {
    const db::Result r = storedvalue::search(conditions_.read());
    // A failed result is still handed to the grid and to the totals, so the footer is recomputed
    // even after an error.
    if (!r.ok()) msg::error(r.error(), this);
    grid_->setResult(r);
    totals_ = storedvalue::totals(r);
    footer_->setText(QStringLiteral("合计  发放金额：%1  消费金额：%2  减钱：%3  加钱：%4  余额：%5")
                         .arg(totals_.ffje, totals_.xfje, totals_.jianqian, totals_.jiaqian, totals_.ye));
}

bool Tform_czk_zhcx::print() {
    // The footer sits under its columns; card numbers stay text (001 is not 1).
    QStringList footer;
    const QList<GridColumn>& cols = grid_->gridColumns();
    // One footer cell is made per grid column, in the grid's own order, so each total lands under
    // its column and every other column gets an empty cell.
    for (const GridColumn& c : cols) {
        if (c.field == QLatin1String("ffje")) footer << totals_.ffje;
        else if (c.field == QLatin1String("xfje")) footer << totals_.xfje;
        else if (c.field == QLatin1String("jianqian")) footer << totals_.jianqian;
        else if (c.field == QLatin1String("jiaqian")) footer << totals_.jiaqian;
        else if (c.field == QLatin1String("ye")) footer << totals_.ye;
        else if (c.field == QLatin1String("#")) footer << QStringLiteral("合计");
        else footer << QString();
    }
    // With no open result in the grid, the footer list is emptied, so the export carries no totals
    // row.
    if (!grid_->isOpen()) footer.clear();
    return gridexport::exportView(this, grid_, footer, {1});
}
