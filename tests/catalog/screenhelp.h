/*
 * Helpers for the catalog screen tests. They find a named control under a widget and drive a tree
 * node or a grid row with mouse events at its on-screen centre, the way a person would. They also
 * type text key by key, read a grid column as a list, and write category and dish rows into
 * splb_info and spxx_info.
 */
#pragma once
// Small hands for the catalog screen tests: find a control by name, click a
// tree node or a grid row as a person would, and seed the menu tables.
#include "common/resultgrid.h"
#include "db/db.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTreeWidget>
#include <QtTest>

template <class T>
T* control(QWidget* w, const char* name) {
    // A null widget gives null. A missing control logs its name and returns null.
    T* c = w ? w->findChild<T*>(QString::fromUtf8(name)) : nullptr;
    if (!c) qWarning("control %s not found", name);
    return c;
}

// Types text key by key, Chinese characters included (keyClicks takes Latin-1 only).
inline void typeText(QWidget* w, const QString& text) {
    for (const QChar c : text) {
        // ASCII is sent as key clicks; any other character is sent as a Key_unknown event that
        // carries the character as text.
        if (c.unicode() < 0x80) QTest::keyClick(w, c.toLatin1());
        else QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

inline void press(QWidget* w, const char* button) {
    auto* b = control<QAbstractButton>(w, button);
    // A missing button is skipped after the warning from control.
    if (b) b->click();
}

// Shows a screen as the active window, so that focus moves as it does for a user.
inline bool showActive(QWidget* w) {
    w->show();
    // The window is activated before waiting, so the wait fails if activation does not happen.
    QApplication::setActiveWindow(w->window());
    return QTest::qWaitForWindowActive(w->window());
}

// The shown top-level window of that object name, or null.
inline QWidget* shownWindow(const char* objectName) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String(objectName) && w->isVisible()) return w;
    return nullptr;
}

inline QTreeWidgetItem* treeNode(QTreeWidget* tree, const QString& text) {
    // An exact match anywhere in the tree; with duplicate texts, the first one found wins.
    const auto items = tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    return items.isEmpty() ? nullptr : items.first();
}

inline QStringList treeTexts(QTreeWidget* tree) {
    QStringList out;
    for (QTreeWidgetItemIterator it(tree); *it; ++it) out << (*it)->text(0);
    return out;
}

inline bool clickNode(QTreeWidget* tree, const QString& text) {
    QTreeWidgetItem* item = treeNode(tree, text);
    if (!item) return false;
    tree->scrollToItem(item);
    // The item is scrolled into view first so that its rectangle lies inside the viewport.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).center());
    return true;
}

// Column 1 is the default, so the click lands on a data cell.
inline void clickRow(ResultGrid* grid, int row, int column = 1) {
    const QModelIndex i = grid->model()->index(row, column);
    grid->scrollTo(i);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(i).center());
}

inline void doubleClickRow(ResultGrid* grid, int row, int column = 1) {
    const QModelIndex i = grid->model()->index(row, column);
    grid->scrollTo(i);
    const QPoint at = grid->visualRect(i).center();
    QTest::mousePress(grid->viewport(), Qt::LeftButton, {}, at);
    // The double click is sent directly between the press and the release, as a real double click
    // arrives.
    QMouseEvent dbl(QEvent::MouseButtonDblClick, at, grid->viewport()->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
    QApplication::sendEvent(grid->viewport(), &dbl);
    QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, at);
}

inline QStringList column(ResultGrid* grid, const char* field) {
    QStringList out;
    // Values are read by field name through grid->value, one per row, in row order.
    for (int i = 0; i < grid->rows(); ++i) out << grid->value(i, QString::fromUtf8(field));
    return out;
}

inline bool addCategory(const QString& code, const QString& name, const QString& cd = QStringLiteral("0"),
                        const QString& zf = QStringLiteral("0")) {
    return db::exec(QStringLiteral("insert into splb_info(lbno,lbmc,cd,zf,lbbz) values(?,?,?,?,'')"), {code, name, cd, zf});
}

inline bool addDish(const QString& spno, const QString& name, const QString& lbno, const QString& sj = QStringLiteral("10"),
                    const QVariant& tc = QStringLiteral("0")) {
    // sj is bound twice, filling both sj and hyj.
    return db::exec(QStringLiteral("insert into spxx_info(spno,spmc,lbno,sj,jj,hyj,tc,spdw) "
                                   "values(?,?,?,CAST(? AS NUMERIC),0,CAST(? AS NUMERIC),?,'份')"),
                    {spno, name, lbno, sj, sj, tc});
}

inline QString cell(const QString& sql, const QVariantList& binds = {}) { return db::scalar(sql, binds); }
