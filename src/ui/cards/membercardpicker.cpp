/*
 * Builds the modal member card picker: a search panel without the birthday criterion over its
 * result grid, plus three buttons. "查询" runs the panel's query, "确定" or a double-click on a row
 * confirms through LookupDialog, and "退出" cancels.
 */
#include "cards/membercardpicker.h"

#include "cards/membersearchpanel.h"
#include "common/resultgrid.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

Tform_hyk_cx::Tform_hyk_cx(QWidget* parent) : LookupDialog(parent) {
    setObjectName(QStringLiteral("form_hyk_cx"));
    setWindowTitle(QStringLiteral("会员卡查询"));
    // false asks for the panel without the birthday row.
    panel_ = new MemberSearchPanel(false, this);
    setGrid(panel_->grid());
    // Buttons are not auto-default, so Enter in a criteria box does not press "确定".
    auto button = [this](const char* name, const char* text) {
        auto* b = new QPushButton(QString::fromUtf8(text), this);
        b->setObjectName(QString::fromUtf8(name));
        b->setAutoDefault(false);
        return b;
    };
    QPushButton* query = button("BitBtn1", "查询");
    QPushButton* ok = button("BitBtn2", "确定");
    QPushButton* quit = button("BitBtn4", "退出");
    connect(query, &QPushButton::clicked, this, [this] { panel_->runQuery(); });
    connect(ok, &QPushButton::clicked, this, [this] {
        confirm();
        // The card number goes to the opener only when the confirm went through and there is a
        // parent; a cancelled or refused confirm leaves the opener's "hykno" as it was.
        if (confirmed() && parentWidget()) parentWidget()->setProperty("hykno", value(QStringLiteral("hykno")));
    });
    connect(quit, &QPushButton::clicked, this, &LookupDialog::cancel);
    // A double-click goes through the same path as pressing "确定".
    connect(panel_->grid(), &ResultGrid::rowDoubleClicked, ok, &QPushButton::click);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(query);
    buttons->addWidget(ok);
    buttons->addWidget(quit);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(panel_, 1);
    layout->addLayout(buttons);
    resize(900, 560);
}
