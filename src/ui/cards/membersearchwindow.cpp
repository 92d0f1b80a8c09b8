/*
 * Builds the combined member card query window: a MemberSearchPanel in combined mode above a row
 * of query, print and quit buttons. The panel runs the query itself. Printing hands the panel's
 * grid and footer texts to the grid exporter. A double click on a row's current points column
 * opens the points query screen for that row's card, passing the number through a property on this
 * window.
 */
#include "cards/membersearchwindow.h"

#include "app/screens.h"
#include "cards/membersearchpanel.h"
#include "common/gridexport.h"
#include "common/resultgrid.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

Tform_hyk_zhcx::Tform_hyk_zhcx(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("form_hyk_zhcx"));
    setWindowTitle(QStringLiteral("会员卡综合查询"));
    panel_ = new MemberSearchPanel(true, this);
    auto button = [this](const char* name, const char* text) {
        auto* b = new QPushButton(QString::fromUtf8(text), this);
        b->setObjectName(QString::fromUtf8(name));
        return b;
    };
    QPushButton* query = button("BitBtn1", "查询");
    QPushButton* print = button("SPprint", "打印");
    QPushButton* quit = button("BitBtn4", "退出");
    connect(query, &QPushButton::clicked, this, [this] { panel_->runQuery(); });
    // Card, identity and telephone numbers stay text in the sheet.
    connect(print, &QPushButton::clicked, this,
            [this] { gridexport::exportView(this, panel_->grid(), panel_->footer(), {1, 15, 17}); });
    connect(quit, &QPushButton::clicked, this, &QWidget::close);
    // A double click on a card's points opens its points query.
    connect(panel_->grid(), &QTableView::doubleClicked, this, [this](const QModelIndex& i) {
        const QList<GridColumn>& cols = panel_->grid()->gridColumns();
        // Only a valid column whose field is "dqjf" reacts; a double click on any other column, or
        // outside the column list, does nothing.
        if (i.column() < 0 || i.column() >= cols.size() || cols[i.column()].field != QLatin1String("dqjf")) return;
        // The card number is set on this window before the screen is run with this window as its
        // parent.
        setProperty("cardNumber", panel_->grid()->value(i.row(), QStringLiteral("hykno")));
        screens::run(QStringLiteral("Tform_hyk_jfcx::showCard"), this);
    });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(query);
    buttons->addWidget(print);
    buttons->addWidget(quit);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(panel_, 1);
    layout->addLayout(buttons);
}
