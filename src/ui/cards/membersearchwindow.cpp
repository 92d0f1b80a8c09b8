#include "cards/membersearchwindow.h"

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
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(query);
    buttons->addWidget(print);
    buttons->addWidget(quit);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(panel_, 1);
    layout->addLayout(buttons);
}
