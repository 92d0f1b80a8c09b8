/*
 * Lets the administrator choose which menu captions each user may use: users are listed in a grid,
 * and the captions form a check tree of menu titles with their items. Choosing a user ticks the
 * captions held in that user's stored list, and save encodes the ticked captions for the current
 * row. captions() and buildList walk menutable in the same two passes (titles, then grantable
 * items), so entries_ keeps captions() order. Ticks made by hand go through ticked, which spreads
 * them to a title's items and to same-caption twins. Loads and bulk changes block the tree's
 * signals so they are not taken for hand ticks.
 */
#include "admin/permissionwindow.h"

#include "admin/users.h"
#include "app/menutable.h"
#include "app/permissions.h"
#include "common/messages.h"
#include "common/resultgrid.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <QVBoxLayout>

// Two passes, titles first and then items: menus A (items a1, "-") and B (item b1) give A, B, a1,
// b1.
QStringList Tform_user_qx::captions() {
    QStringList out;
    for (const menutable::Menu& m : menutable::menus()) out << QString::fromUtf8(m.caption);
    for (const menutable::Menu& m : menutable::menus())
        for (const menutable::Item& it : m.items)
            if (QString::fromUtf8(it.caption) != QLatin1String("-") && !it.administratorOnly)
                out << QString::fromUtf8(it.caption);
    return out;
}

Tform_user_qx::Tform_user_qx(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("form_user_qx"));
    setWindowTitle(QStringLiteral("用户权限设置"));

    auto* left = new QGroupBox(QStringLiteral("用户名"), this);
    DBGrid1 = new ResultGrid(left);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setColumns({{QStringLiteral("userid"), QStringLiteral("用户编号")},
                         {QStringLiteral("usermc"), QStringLiteral("用户名称")}});
    (new QVBoxLayout(left))->addWidget(DBGrid1);

    auto* right = new QGroupBox(QStringLiteral("权限"), this);
    cb = new QTreeWidget(right);
    cb->setObjectName(QStringLiteral("cb"));
    cb->setHeaderHidden(true);
    cb->setColumnCount(1);
    auto button = [this, right](const char* name, const QString& text) {
        auto* b = new QPushButton(text, right);
        b->setObjectName(QString::fromLatin1(name));
        return b;
    };
    BitBtn1 = button("BitBtn1", QStringLiteral("全选"));
    BitBtn2 = button("BitBtn2", QStringLiteral("全不选"));
    BitBtn3 = button("BitBtn3", QStringLiteral("保存"));
    BitBtn4 = button("BitBtn4", QStringLiteral("退出"));
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {BitBtn1, BitBtn2, BitBtn3, BitBtn4}) buttons->addWidget(b);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->addWidget(cb, 1);
    rightLayout->addLayout(buttons);

    auto* layout = new QHBoxLayout(this);
    layout->addWidget(left, 2);
    layout->addWidget(right, 3);

    connect(BitBtn1, &QPushButton::clicked, this, [this] { setAll(true); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { setAll(false); });
    connect(BitBtn3, &QPushButton::clicked, this, &Tform_user_qx::save);
    connect(BitBtn4, &QPushButton::clicked, this, &QWidget::close);
    connect(DBGrid1, &ResultGrid::rowClicked, this, &Tform_user_qx::showUser);
    connect(DBGrid1, &ResultGrid::currentRowChanged, this, [this](int now, int) { showUser(now); });

    // The tree is built before the users are loaded, so showUser has entries to tick.
    buildList();
    const db::Result r = users::listForPermissions();
    // A failed list is reported, and the result is still handed to the grid.
    if (!r.ok()) msg::error(r.error(), this);
    DBGrid1->setResult(r);
    // Ticks the row that is current after loading; a negative index means no user, and showUser
    // then uses an empty list.
    showUser(DBGrid1->currentRowIndex());
}

// Each menu title with its items under it; the menu-bar item without items
// (销售查询) stands alone.
void Tform_user_qx::buildList() {
    // No itemChanged reaches ticked while the entries get their first, unchecked state.
    const QSignalBlocker quiet(cb);
    auto entry = [this](QTreeWidgetItem* item, const char* caption) {
        item->setText(0, QString::fromUtf8(caption));
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        item->setCheckState(0, Qt::Unchecked);
        entries_ << item;
        return item;
    };
    QList<QTreeWidgetItem*> titles;
    // Titles become top-level items and enter entries_ before any item, matching the first pass of
    // captions().
    for (const menutable::Menu& m : menutable::menus()) titles << entry(new QTreeWidgetItem(cb), m.caption);
    for (int i = 0; i < menutable::menus().size(); ++i)
        for (const menutable::Item& it : menutable::menus()[i].items)
            if (QString::fromUtf8(it.caption) != QLatin1String("-") && !it.administratorOnly)
                entry(new QTreeWidgetItem(titles[i]), it.caption);
    cb->expandAll();
    connect(cb, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int column) {
        // syncing_ is true while ticked applies its own changes, so those changes do not call it
        // again.
        if (column == 0 && !syncing_) ticked(item);
    });
}

// A tick given by hand: a title passes it to its items, and every entry of
// the same caption follows (the grant is by caption).
void Tform_user_qx::ticked(QTreeWidgetItem* item) {
    // The flag, not a signal blocker, guards this method; itemChanged stays connected, and the
    // handler skips while the flag is true.
    syncing_ = true;
    const Qt::CheckState state = item->checkState(0);
    QList<QTreeWidgetItem*> changed{item};
    // Only direct children are added; buildList puts items exactly one level below their title.
    for (int i = 0; i < item->childCount(); ++i) changed << item->child(i);
    for (QTreeWidgetItem* c : std::as_const(changed)) {
        c->setCheckState(0, state);
        // Any entry with the same text follows. Ticking title A with items a1 and x, where x is
        // also under B, ticks A, a1, x and B's x.
        for (QTreeWidgetItem* twin : std::as_const(entries_))
            if (twin->text(0) == c->text(0)) twin->setCheckState(0, state);
    }
    syncing_ = false;
}

void Tform_user_qx::showUser(int row) {
    bool ok = true;
    // Without a current row no permissions are read and the list stays empty.
    const QString list = row < 0 ? QString() : users::permissions(DBGrid1->value(row, QStringLiteral("userid")), &ok);
    // Loading a user's ticks must not be taken for hand ticks, or titles would spread them to
    // their items.
    const QSignalBlocker quiet(cb);
    for (QTreeWidgetItem* e : std::as_const(entries_))
        e->setCheckState(0, permissions::holds(list, e->text(0)) ? Qt::Checked : Qt::Unchecked);
}

void Tform_user_qx::setAll(bool on) {
    // Every entry is set directly, so the spreading done by ticked is not needed and is kept out.
    const QSignalBlocker quiet(cb);
    for (QTreeWidgetItem* e : std::as_const(entries_)) e->setCheckState(0, on ? Qt::Checked : Qt::Unchecked);
}

void Tform_user_qx::save() {
    QStringList granted;
    // Ticked captions are collected in entries_ order, which is captions() order; a caption ticked
    // in two places is collected twice.
    for (QTreeWidgetItem* e : std::as_const(entries_))
        if (e->checkState(0) == Qt::Checked) granted << e->text(0);
    const int row = DBGrid1->currentRowIndex();
    QString why;
    // No current row counts as a failure: setPermissions is not called, and the failure message is
    // shown.
    if (row < 0 || users::setPermissions(DBGrid1->value(row, QStringLiteral("userid")), permissions::encode(granted),
                                         &why) != users::Save::Ok) {
        msg::warn(QStringLiteral("保存失败!") + (why.isEmpty() ? QString() : QStringLiteral("\n") + why), this);
        return;
    }
    msg::warn(QStringLiteral("保存成功!"), this);
}
