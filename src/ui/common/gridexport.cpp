/*
 * Turns a list window's grid into an xlsexport::Table, writes it to a file named after the
 * window's caption, and asks the desktop to open it. tableFromView reads the model through the
 * view, so the export follows what the operator sees. exportTable names the file and the sheet and
 * reports failures in message boxes. exportView joins the two and shows the grid's headers again
 * after a failed write.
 */
#include "common/gridexport.h"

#include "common/decimal.h"
#include "common/desktop.h"
#include "common/messages.h"

#include <QAbstractItemModel>
#include <QDateTime>
#include <QDir>
#include <QHeaderView>
#include <QListView>
#include <QTableView>
#include <QTreeView>
#include <QWidget>

namespace gridexport {

namespace {

const QString kCannotWrite = QStringLiteral("请另存或关闭已打开的报表!");

QString captionOf(QWidget* window) {
    if (!window) return {};
    QString t = window->windowTitle();
    // "[*]" is Qt's placeholder for the modified marker in a window title. It must not reach the
    // file name or the sheet name.
    t.remove(QStringLiteral("[*]"));
    return t.trimmed();
}

QString cellText(const QVariant& v) {
    // Doubles and floats are written through Decimal. Dates and date-times use fixed formats. An
    // invalid QVariant gives an empty cell.
    switch (v.typeId()) {
    case QMetaType::UnknownType:
        return {};
    case QMetaType::Double:
    case QMetaType::Float:
        return Decimal::fromDouble(v.toDouble()).toString();
    case QMetaType::QDateTime:
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    case QMetaType::QDate:
        return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    default:
        return v.toString();
    }
}

// Only table and tree views have a column header. Other views return null and fall to the other
// column rules in tableFromView.
QHeaderView* columnHeader(QAbstractItemView* grid) {
    if (auto* t = qobject_cast<QTableView*>(grid)) return t->horizontalHeader();
    if (auto* t = qobject_cast<QTreeView*>(grid)) return t->header();
    return nullptr;
}

bool rowHidden(QAbstractItemView* grid, int row) {
    if (auto* t = qobject_cast<QTableView*>(grid)) return t->isRowHidden(row);
    // A tree view's hidden flag belongs to a parent, so the root index is passed. Only the rows
    // directly under the root are read.
    if (auto* t = qobject_cast<QTreeView*>(grid)) return t->isRowHidden(row, grid->rootIndex());
    if (auto* t = qobject_cast<QListView*>(grid)) return t->isRowHidden(row);
    return false;
}

void showHeaders(QAbstractItemView* grid) {
    if (auto* t = qobject_cast<QTableView*>(grid)) t->horizontalHeader()->setVisible(true);
    else if (auto* t = qobject_cast<QTreeView*>(grid)) t->setHeaderHidden(false);
}

}  // namespace

QString fileFor(QWidget* window) {
    QString name = captionOf(window);
    // A caption "a/b" becomes "a_b.xls", and NUL characters are removed.
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    name.remove(QChar(0));
    // An empty caption or a null window gives 导出.xls.
    if (name.isEmpty()) name = QStringLiteral("导出");
    return QDir::current().absoluteFilePath(name + QStringLiteral(".xls"));
}

xlsexport::Table tableFromView(QAbstractItemView* grid, const QStringList& footer, const QList<int>& textColumns) {
    xlsexport::Table t;
    const QAbstractItemModel* model = grid ? grid->model() : nullptr;
    if (!model) return t;
    const QModelIndex root = grid->rootIndex();

    // Columns as the operator sees them: on-screen order, hidden ones left out.
    QList<int> columns;
    if (QHeaderView* h = columnHeader(grid)) {
        // v is the on-screen position. logicalIndex maps it back to the model column, so a dragged
        // column is exported where it is shown.
        for (int v = 0; v < h->count(); ++v) {
            const int logical = h->logicalIndex(v);
            if (logical >= 0 && !h->isSectionHidden(logical)) columns << logical;
        }
    } else if (auto* list = qobject_cast<QListView*>(grid)) {
        columns << list->modelColumn();
    } else {
        for (int c = 0; c < model->columnCount(root); ++c) columns << c;
    }

    for (int c : columns) {
        t.titles << model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        // A column is numeric unless the caller lists it in textColumns.
        t.numericColumns << !textColumns.contains(c);
    }

    // Rows in the view's order (a moved row of a table view counts where it is shown).
    QList<int> rows;
    const int rowCount = model->rowCount(root);
    auto* table = qobject_cast<QTableView*>(grid);
    for (int v = 0; v < rowCount; ++v) {
        // Only a table view's vertical header can reorder rows. Tree and list views take rows in
        // model order.
        const int r = table ? table->verticalHeader()->logicalIndex(v) : v;
        if (r >= 0 && !rowHidden(grid, r)) rows << r;
    }
    t.rows.reserve(rows.size());
    for (int r : rows) {
        QStringList cells;
        cells.reserve(columns.size());
        for (int c : columns) cells << cellText(model->data(model->index(r, c, root), Qt::DisplayRole));
        t.rows.append(cells);
    }

    if (!footer.isEmpty())
        for (int c : columns) t.footer << footer.value(c);
    return t;
}

bool exportTable(QWidget* window, xlsexport::Table table) {
    const QString path = fileFor(window);
    if (table.sheetName.isEmpty()) table.sheetName = captionOf(window);
    QString why;
    // why receives the writer's reason, but the operator always sees the one fixed text.
    if (!xlsexport::write(path, table, &why)) {
        msg::warn(kCannotWrite, window);
        return false;
    }
    // A failed open does not count as a failed export, because the file was written. The operator
    // is told its path, and true is still returned.
    if (!desktop::openFile(path))
        msg::warn(QStringLiteral("报表已保存为 %1，但没有可以打开它的程序。").arg(QDir::toNativeSeparators(path)),
                  window);
    return true;
}

bool exportView(QWidget* window, QAbstractItemView* grid, const QStringList& footer, const QList<int>& textColumns) {
    // With no window given, the grid's top-level window supplies the caption.
    if (!window && grid) window = grid->window();
    if (!exportTable(window, tableFromView(grid, footer, textColumns))) {
        showHeaders(grid);
        return false;
    }
    return true;
}

}  // namespace gridexport
