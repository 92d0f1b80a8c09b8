/*
 * Window for the cashier reconciliation report. The conditions box holds a date-time range, a
 * cashier choice, a time preset and a till box. runQuery() turns these into a Period, runs
 * reconciliation::run and shows the result. print() prints the last successful result together
 * with the period it was run for. Closing does not delete the window, so it only hides, and its
 * conditions and shown result are kept.
 */
#include "reports/cashierreconciliationwindow.h"

#include "common/messages.h"
#include "common/resultgrid.h"
#include "reports/reconciliation.h"
#include "reports/reportperiod.h"
#include "reports/reportprint.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace {
// Sets the object name and returns the same widget, so a widget can be created, named and stored
// in one expression.
template <class T>
T* named(T* w, const char* name) {
    w->setObjectName(QString::fromLatin1(name));
    return w;
}
}  // namespace

Tform_qtdz::Tform_qtdz(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("form_qtdz"));
    setWindowTitle(QStringLiteral("前台对帐"));
    setAttribute(Qt::WA_DeleteOnClose, false);

    auto* box = new QGroupBox(QStringLiteral("条件"), this);
    dtp1 = named(new QDateEdit(QDate::currentDate(), box), "dtp1");
    dtp2 = named(new QDateEdit(QDate::currentDate(), box), "dtp2");
    for (QDateEdit* d : {dtp1, dtp2}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    }
    // By default the times span the whole day, from 00:00:00 to 23:59:59.
    dtp12 = named(new QTimeEdit(QTime(0, 0, 0), box), "dtp12");
    dtp22 = named(new QTimeEdit(QTime(23, 59, 59), box), "dtp22");
    for (QTimeEdit* t : {dtp12, dtp22}) t->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    com1 = named(new QComboBox(box), "com1");
    com1->addItem(QStringLiteral("所有收银员"));
    const db::Result users = db::query(QStringLiteral("select userid, usermc from userinfo order by userid"));
    for (int r = 0; r < users.size(); ++r)
        com1->addItem(users.value(r, 0).trimmed() + QStringLiteral("-->") + users.value(r, 1).trimmed());
    // Index -1 leaves no cashier chosen, so the combo shows nothing and runQuery passes an empty
    // name.
    com1->setCurrentIndex(-1);
    ComboBox1 = named(new QComboBox(box), "ComboBox1");
    ComboBox1->addItems(reports::timePresetNames());
    // applyPreset is connected only at the end of the constructor, so this selection does not set
    // the times; the whole-day times above stay.
    ComboBox1->setCurrentText(QStringLiteral("全天"));

    auto* g = new QGridLayout(box);
    g->addWidget(new QLabel(QStringLiteral("开始日期："), box), 0, 0);
    g->addWidget(dtp1, 0, 1);
    g->addWidget(dtp12, 0, 2);
    g->addWidget(new QLabel(QStringLiteral("收银员："), box), 0, 3);
    g->addWidget(com1, 0, 4);
    g->addWidget(new QLabel(QStringLiteral("结束日期："), box), 1, 0);
    g->addWidget(dtp2, 1, 1);
    g->addWidget(dtp22, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("时间："), box), 1, 3);
    g->addWidget(ComboBox1, 1, 4);
    addTillBox(box, g, 2, 3);

    DBGrid1 = named(new ResultGrid(this), "DBGrid1");
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    QList<GridColumn> cols;
    const QStringList fields = reconciliation::fields(), titles = reconciliation::titles();
    // Fields and titles are paired by index, so both lists must have the same length and order;
    // the flag set from index 2 on marks every column after the first two.
    for (int i = 0; i < fields.size(); ++i) cols << GridColumn{fields[i], titles[i], false, i >= 2, 0};
    DBGrid1->setColumns(cols);
    // Every column as wide as its title and figures: the drawer is counted
    // against the last ones, and none hides behind a scroll bar.
    DBGrid1->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // The zs column gets a background delegate owned by the grid.
    DBGrid1->setItemDelegateForColumn(int(fields.indexOf(QStringLiteral("zs"))),
                                      reportprint::backgroundDelegate(QColor(200, 217, 206), DBGrid1));

    BitBtn1 = named(new QPushButton(QStringLiteral("查询"), this), "BitBtn1");
    BitBtn2 = named(new QPushButton(QStringLiteral("打印"), this), "BitBtn2");
    BitBtn3 = named(new QPushButton(QStringLiteral("退出"), this), "BitBtn3");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* b : {BitBtn1, BitBtn2, BitBtn3}) buttons->addWidget(b);

    auto* top = new QVBoxLayout(this);
    top->addWidget(box);
    top->addWidget(DBGrid1, 1);
    top->addLayout(buttons);
    resize(900, 480);

    connect(ComboBox1, &QComboBox::currentTextChanged, this, &Tform_qtdz::applyPreset);
    connect(BitBtn1, &QPushButton::clicked, this, &Tform_qtdz::runQuery);
    connect(BitBtn2, &QPushButton::clicked, this, &Tform_qtdz::print);
    connect(BitBtn3, &QPushButton::clicked, this, &QWidget::close);
}

// Each end of the period joins its date edit with its time edit; the till comes from the child
// line edit named edt_syjh.
reports::Period Tform_qtdz::period() const {
    return {QDateTime(dtp1->date(), dtp12->time()), QDateTime(dtp2->date(), dtp22->time()),
            tillOf(findChild<QLineEdit*>(QStringLiteral("edt_syjh")))};
}

void Tform_qtdz::applyPreset(const QString& name) {
    QTime from, to;
    // A name that timePreset does not know leaves both times as they are.
    if (!reports::timePreset(name, &from, &to)) return;
    dtp12->setTime(from);
    dtp22->setTime(to);
}

void Tform_qtdz::runQuery() {
    const reports::Period p = period();
    // With no cashier chosen an empty name is passed; otherwise the full combo text, e.g.
    // "01-->A".
    const db::Result r = reconciliation::run(p, reconciliation::cashierOf(com1->currentIndex() < 0 ? QString() : com1->currentText()));
    if (!r.ok()) {
        // The grid keeps what it showed.
        msg::error(QStringLiteral("查询没有完成：%1").arg(r.error()), this);
        return;
    }
    // The result and its period are stored together only on success, so print() uses the period
    // the shown figures were queried for, not the current edits.
    shown_ = r;
    shownPeriod_ = p;
    DBGrid1->setResult(r);
}

void Tform_qtdz::print() {
    // Nothing is printed until the grid holds a result.
    if (!DBGrid1->isOpen()) return;
    reportprint::printStatement(this, QStringLiteral("收银员对账单"),
                                reconciliation::printLines(shown_, shownPeriod_, reports::storeName()));
}
