/*
 * Provides the 储值卡查询 lookup dialog and the parts it shares: the card column list, and
 * PrepaidCardConditions, a condition group box whose widgets read() copies into a
 * storedvalue::Conditions. Tform_czk_cx puts its three buttons into that box's own grid and a
 * sortable result grid under it. A search fills the grid from the read conditions. 确定, a double
 * click or Enter on the grid confirms the dialog, after which the opener reads the chosen row's
 * value.
 */
#include "cards/prepaidcardlookup.h"

#include "common/formkeys.h"
#include "common/messages.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
QDateEdit* datePicker(QWidget* parent, const char* name, bool today) {
    auto* d = new QDateEdit(parent);
    d->setObjectName(QString::fromUtf8(name));
    d->setCalendarPopup(true);
    d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    // Unset pickers show the first day the control knows, as an unset date does.
    d->setDate(today ? QDate::currentDate() : d->minimumDate());
    return d;
}
}  // namespace

// The columns of the card lists (the PIN column shows only whether one is set).
QList<GridColumn> prepaidCardColumns() {
    return {{"czkno", QStringLiteral("储值卡号")},    {"zt", QStringLiteral("状态")},
            {"mm", QStringLiteral("密码")},           {"ffje", QStringLiteral("发放金额"), false, true},
            {"ksrq", QStringLiteral("开始日期")},     {"jsrq", QStringLiteral("结束日期")},
            {"xm", QStringLiteral("持号人姓名")},     {"xfje", QStringLiteral("消费金额"), false, true},
            {"jianqian", QStringLiteral("减钱"), false, true}, {"jiaqian", QStringLiteral("加钱"), false, true},
            {"ye", QStringLiteral("余额"), false, true}, {"xb", QStringLiteral("性别")},
            {"sfz", QStringLiteral("身份证号码")},    {"jtzz", QStringLiteral("家庭住址")},
            {"dh", QStringLiteral("联系电话")},       {"gzdw", QStringLiteral("工作单位")},
            {"djrq", QStringLiteral("登记日期")},     {"csrq", QStringLiteral("出生日期")},
            {"bz", QStringLiteral("备注")}};
}

PrepaidCardConditions::PrepaidCardConditions(QWidget* parent, bool presetToday) {
    box = new QGroupBox(QStringLiteral("条件"), parent);
    e1 = new QLineEdit(box);
    e1->setObjectName(QStringLiteral("e1"));
    c1 = new QCheckBox(QStringLiteral("登记日期"), box);
    c1->setObjectName(QStringLiteral("c1"));
    c2 = new QCheckBox(QStringLiteral("有效期"), box);
    c2->setObjectName(QStringLiteral("c2"));
    // dtp1 to dtp4 bound the registration range on row 1, and dtp2 to dtp3 the validity range on
    // row 2.
    dtp1 = datePicker(box, "dtp1", presetToday);
    dtp4 = datePicker(box, "dtp4", presetToday);
    dtp2 = datePicker(box, "dtp2", presetToday);
    dtp3 = datePicker(box, "dtp3", presetToday);
    auto* g = new QGridLayout(box);
    g->addWidget(new QLabel(QStringLiteral("查询信息："), box), 0, 0);
    g->addWidget(e1, 0, 1, 1, 3);
    g->addWidget(c1, 1, 0);
    g->addWidget(dtp1, 1, 1);
    g->addWidget(new QLabel(QStringLiteral("至"), box), 1, 2);
    g->addWidget(dtp4, 1, 3);
    g->addWidget(c2, 2, 0);
    g->addWidget(dtp2, 2, 1);
    g->addWidget(new QLabel(QStringLiteral("至"), box), 2, 2);
    g->addWidget(dtp3, 2, 3);
}

// Widget values are copied as they stand: the text is not trimmed, and each date pair is copied
// whether or not its check box is ticked, with the two flags beside them.
storedvalue::Conditions PrepaidCardConditions::read() const {
    storedvalue::Conditions c;
    c.text = e1->text();
    c.byRegistration = c1->isChecked();
    c.registeredFrom = dtp1->date();
    c.registeredTo = dtp4->date();
    c.byValidity = c2->isChecked();
    c.validFrom = dtp2->date();
    c.validTo = dtp3->date();
    return c;
}

// The conditions start with presetToday false, so the pickers show their minimum date.
Tform_czk_cx::Tform_czk_cx(QWidget* parent) : LookupDialog(parent), conditions_(this, false) {
    setObjectName(QStringLiteral("form_czk_cx"));
    setWindowTitle(QStringLiteral("储值卡查询"));

    auto button = [this](const char* name, const QString& text) {
        auto* b = new QPushButton(text, conditions_.box);
        b->setObjectName(QString::fromUtf8(name));
        b->setAutoDefault(false);
        return b;
    };
    QPushButton* find = button("BitBtn1", QStringLiteral("查询"));
    QPushButton* ok = button("BitBtn2", QStringLiteral("确定"));
    QPushButton* quit = button("BitBtn4", QStringLiteral("退出"));
    // The cast holds because PrepaidCardConditions gives its box a QGridLayout. The buttons take
    // column 4, beside rows 0 to 2.
    auto* g = static_cast<QGridLayout*>(conditions_.box->layout());
    g->addWidget(find, 0, 4);
    g->addWidget(ok, 1, 4);
    g->addWidget(quit, 2, 4);

    auto* grid = new ResultGrid(this);
    grid->setObjectName(QStringLiteral("DBGrid1"));
    grid->setColumns(prepaidCardColumns());
    grid->setTitleSort(true);
    // The grid is handed to LookupDialog; search later reaches it through grid().
    setGrid(grid);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(conditions_.box);
    layout->addWidget(grid, 1);
    resize(900, 520);

    connect(find, &QPushButton::clicked, this, &Tform_czk_cx::search);
    connect(ok, &QPushButton::clicked, this, &LookupDialog::confirm);
    connect(quit, &QPushButton::clicked, this, &LookupDialog::cancel);
    // A double click or Enter on the grid confirms exactly as 确定 does.
    connect(grid, &ResultGrid::rowDoubleClicked, this, &LookupDialog::confirm);
    connect(grid, &ResultGrid::enterPressed, this, &LookupDialog::confirm);
    // Enter in the search text box runs the search.
    formkeys::onEnter(conditions_.e1, [this] { search(); });
}

void Tform_czk_cx::search() {
    const db::Result r = storedvalue::search(conditions_.read());
    // A failed query shows its error, yet its result is still put in the grid.
    if (!r.ok()) msg::error(r.error(), this);
    grid()->setResult(r);
}
