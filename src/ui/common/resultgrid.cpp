/*
 * Shows a statement's rows in a table and keeps each row's edits apart from the values it was read
 * with. ResultGridModel holds the displayed columns, the result's field names in lower case, rows
 * (current values, where edits land) and shown (the values as read or last stored). editedFields,
 * originalValue, acceptEdits and revertEdit work by comparing or copying between those two.
 * ResultGrid fills the model through setColumns, setResult and clearResult, each inside a model
 * reset and followed by markRows so the totals and alignment flags match the data. Sorting
 * permutes rows and shown together and keeps the current record. Enter and Escape outside an
 * editor become signals.
 */
#include "common/resultgrid.h"

#include "common/gridsort.h"

#include <QColor>
#include <QFont>
#include <QHeaderView>
#include <QKeyEvent>
#include <algorithm>

class ResultGridModel : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;

    QList<GridColumn> columns;
    // Stored lower-cased, so lookups through fieldIndex ignore case.
    QStringList fields;           // the result's column names, lower case
    QVector<QStringList> rows;    // current values
    QVector<QStringList> shown;   // values as read (or last stored)
    bool open = false;

    void beginReset() { beginResetModel(); }
    void endReset() { endResetModel(); }
    void changedRow(int row) { emit dataChanged(index(row, 0), index(row, columnCount() - 1)); }

    // Lower-cases its argument, so "SPNO" and "spno" find the same column. The result is -1 when
    // the result has no such field.
    int fieldIndex(const QString& f) const { return int(fields.indexOf(f.toLower())); }

    int rowCount(const QModelIndex& p = {}) const override { return p.isValid() ? 0 : int(rows.size()); }
    int columnCount(const QModelIndex& p = {}) const override { return p.isValid() ? 0 : int(columns.size()); }

    // Returns an empty string for a row out of range, an unknown field, or a row shorter than the
    // field list.
    QString cell(int row, const QString& field) const {
        const int c = fieldIndex(field);
        if (row < 0 || row >= rows.size() || c < 0) return {};
        return rows[row].value(c);
    }

    QVector<bool> totals;  // rows saying "合计", by row
    QVector<bool> rightAligned;  // by grid column: numbers, shares

    // What the rows' look depends on, worked out once per result or order.
    void markRows() {
        // A row counts as a totals row when any of its cells passes isTotalText.
        totals.resize(rows.size());
        for (int r = 0; r < rows.size(); ++r)
            totals[r] = std::any_of(rows[r].cbegin(), rows[r].cend(), gridsort::isTotalText);
        rightAligned.resize(columns.size());
        for (int c = 0; c < columns.size(); ++c) {
            const int f = fieldIndex(columns[c].field);
            bool right = columns[c].numeric || columns[c].field == QLatin1String("#");
            // Only a column whose non-empty, non-total cells all end in "%" with a number before
            // it is aligned right here. For example, "33.3%", "" and "66.7%" gives right. "12"
            // gives left, because ok stays false without the "%". A column with only empty cells
            // also gives left, because any stays false.
            if (!right && f >= 0 && !rows.isEmpty()) {
                // A column of shares ("33.3%") reads as numbers too.
                right = true;
                bool any = false;
                for (int r = 0; r < rows.size() && right; ++r) {
                    const QString v = rows[r].value(f).trimmed();
                    if (v.isEmpty() || totals[r]) continue;
                    any = true;
                    bool ok = false;
                    if (v.endsWith(QLatin1Char('%'))) v.chopped(1).trimmed().toDouble(&ok);
                    right = ok;
                }
                right = right && any;
            }
            rightAligned[c] = right;
        }
    }

    // Alignment comes from rightAligned, and font and background come from totals. Only display
    // and edit roles return text.
    QVariant data(const QModelIndex& i, int role) const override {
        if (!i.isValid()) return {};
        if (role == Qt::TextAlignmentRole)
            return QVariant(Qt::AlignVCenter | (rightAligned.value(i.column()) ? Qt::AlignRight : Qt::AlignLeft));
        if (role == Qt::FontRole && totals.value(i.row())) {
            // The totals row stands out from the rows it sums.
            QFont f;
            f.setBold(true);
            return f;
        }
        if (role == Qt::BackgroundRole && totals.value(i.row())) return QColor(0xee, 0xee, 0xe0);
        if (role != Qt::DisplayRole && role != Qt::EditRole) return {};
        const GridColumn& col = columns[i.column()];
        // The number is computed from the row's present position, so it follows every sort.
        if (col.field == QLatin1String("#")) return QString::number(i.row() + 1);
        return cell(i.row(), col.field);
    }

    QVariant headerData(int section, Qt::Orientation o, int role) const override {
        if (o == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < columns.size())
            return columns[section].title;
        return QAbstractTableModel::headerData(section, o, role);
    }

    Qt::ItemFlags flags(const QModelIndex& i) const override {
        Qt::ItemFlags f = QAbstractTableModel::flags(i);
        // Editable only when the column allows it and the result has its field, so "#" and absent
        // fields never open an editor.
        if (i.isValid() && columns[i.column()].editable && fieldIndex(columns[i.column()].field) >= 0)
            f |= Qt::ItemIsEditable;
        return f;
    }

    bool setData(const QModelIndex& i, const QVariant& v, int role) override {
        // Rejecting anything that flags() would not let edit guarantees that the field index below
        // is not -1.
        if (!i.isValid() || role != Qt::EditRole || !(flags(i) & Qt::ItemIsEditable)) return false;
        const int c = fieldIndex(columns[i.column()].field);
        // Only rows changes, and shown keeps the old value, so the edit appears in editedFields.
        rows[i.row()][c] = v.toString();
        emit dataChanged(i, i);
        return true;
    }
};

ResultGrid::ResultGrid(QWidget* parent) : QTableView(parent), model_(new ResultGridModel(this)) {
    setModel(model_);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed);
    // Rows are the font height plus 8 pixels.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);
    // Rows are numbered only where a window shows a 序号 column: every grid
    // looks the same and no number is shown twice.
    verticalHeader()->hide();
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setHighlightSections(false);
    // A click on a column title sorts the rows by it; a window that gives the
    // click another meaning turns this off.
    setTitleSort(true);
    // Forwarded only when the row changes, not when the current cell moves along the same row.
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& now, const QModelIndex& before) {
                if (now.row() != before.row()) emit currentRowChanged(now.row(), before.row());
            });
    connect(this, &QAbstractItemView::clicked, this, [this](const QModelIndex& i) { emit rowClicked(i.row()); });
    connect(this, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex& i) { emit rowDoubleClicked(i.row()); });
}

// markRows runs again because right alignment is worked out per grid column. A width of 0 leaves
// the view's default.
void ResultGrid::setColumns(const QList<GridColumn>& columns) {
    model_->beginReset();
    model_->columns = columns;
    model_->markRows();
    model_->endReset();
    for (int i = 0; i < columns.size(); ++i)
        if (columns[i].width > 0) setColumnWidth(i, columns[i].width);
}

const QList<GridColumn>& ResultGrid::gridColumns() const { return model_->columns; }

// shown is a copy of rows, so no field counts as edited. open becomes true even for a result with
// no rows.
void ResultGrid::setResult(const db::Result& r) {
    model_->beginReset();
    model_->fields.clear();
    for (const QString& c : r.columns()) model_->fields << c.toLower();
    model_->rows.clear();
    for (int i = 0; i < r.size(); ++i) model_->rows << r.row(i);
    model_->shown = model_->rows;
    model_->open = true;
    model_->markRows();
    model_->endReset();
    if (!model_->rows.isEmpty()) setCurrentRowIndex(0);
}

// The columns stay. Only the data goes, and isOpen turns false.
void ResultGrid::clearResult() {
    model_->beginReset();
    model_->fields.clear();
    model_->rows.clear();
    model_->shown.clear();
    model_->open = false;
    model_->markRows();
    model_->endReset();
}

bool ResultGrid::isOpen() const { return model_->open; }
int ResultGrid::rows() const { return int(model_->rows.size()); }
QString ResultGrid::value(int row, const QString& field) const { return model_->cell(row, field); }
QString ResultGrid::currentValue(const QString& field) const { return value(currentRowIndex(), field); }

int ResultGrid::currentRowIndex() const {
    const QModelIndex i = currentIndex();
    return i.isValid() ? i.row() : -1;
}

// Keeps the current column while moving to another row. Out-of-range rows, or a grid without
// columns, are ignored.
void ResultGrid::setCurrentRowIndex(int row) {
    if (row < 0 || row >= rows() || model_->columns.isEmpty()) return;
    const int column = currentIndex().isValid() ? currentIndex().column() : 0;
    setCurrentIndex(model_->index(row, column));
}

// Linear scan with an exact, case-sensitive comparison of the values. The first match wins.
bool ResultGrid::locate(const QString& field, const QString& value) {
    for (int i = 0; i < rows(); ++i) {
        if (model_->cell(i, field) == value) {
            setCurrentRowIndex(i);
            return true;
        }
    }
    return false;
}

void ResultGrid::setTitleSort(bool on) {
    // The old handler is always disconnected first, so calling this twice does not sort twice per
    // click.
    disconnect(horizontalHeader(), &QHeaderView::sectionClicked, this, nullptr);
    horizontalHeader()->setSortIndicatorShown(false);
    if (!on) return;
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
        if (section < 0 || section >= model_->columns.size() || !isOpen()) return;
        // The row numbers are no column of the result.
        if (model_->columns[section].field == QLatin1String("#")) return;
        // One toggle serves every column: after an ascending click on one title, a click on
        // another title sorts descending.
        const Qt::SortOrder order = nextAscending_ ? Qt::AscendingOrder : Qt::DescendingOrder;
        sortBy(model_->columns[section].field, order);
        nextAscending_ = !nextAscending_;
        horizontalHeader()->setSortIndicatorShown(true);
        horizontalHeader()->setSortIndicator(section, order);
    });
}

void ResultGrid::sortBy(const QString& field, Qt::SortOrder order) {
    const int c = model_->fieldIndex(field);
    if (c < 0) return;
    bool numeric = false;
    // When several columns show the field, the last one decides whether it sorts as a number.
    for (const GridColumn& g : model_->columns)
        if (g.field.compare(field, Qt::CaseInsensitive) == 0) numeric = g.numeric;
    // Commits the open editor first, so its text is in rows before the sort reads them.
    commitEditor();
    const int current = currentRowIndex();
    // Sorts on the current values, edits included, not on shown.
    const gridsort::Cell cellOf = [this, c](int row) { return model_->rows[row].value(c); };
    const gridsort::Kind kind = numeric ? gridsort::Kind::Number : gridsort::kindOf(rows(), cellOf);
    // A totals row stays under the rows it sums.
    const QVector<int> order_ = gridsort::order(rows(), cellOf, kind, order, [this](int row) {
        return totalsLast_ &&
               std::any_of(model_->rows[row].cbegin(), model_->rows[row].cend(), gridsort::isTotalText);
    });
    // rows and shown are permuted by the same order, so each row keeps its own baseline for
    // editedFields.
    QVector<QStringList> rowsNow, shownNow;
    int newCurrent = -1;
    for (int i = 0; i < order_.size(); ++i) {
        rowsNow << model_->rows[order_[i]];
        shownNow << model_->shown[order_[i]];
        if (order_[i] == current) newCurrent = i;
    }
    model_->beginReset();
    model_->rows = rowsNow;
    model_->shown = shownNow;
    model_->markRows();
    model_->endReset();
    // The record that was current stays current.
    setCurrentRowIndex(newCurrent < 0 ? 0 : newCurrent);
}

void ResultGrid::commitEditor() {
    if (state() != QAbstractItemView::EditingState) return;
    if (QWidget* editor = indexWidget(currentIndex())) {
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

// Compares by position over the result's fields and returns their lower-case names.
QStringList ResultGrid::editedFields(int row) const {
    QStringList out;
    if (row < 0 || row >= rows()) return out;
    for (int c = 0; c < model_->fields.size(); ++c)
        if (model_->rows[row].value(c) != model_->shown[row].value(c)) out << model_->fields[c];
    return out;
}

QString ResultGrid::originalValue(int row, const QString& field) const {
    const int c = model_->fieldIndex(field);
    if (row < 0 || row >= rows() || c < 0) return {};
    return model_->shown[row].value(c);
}

void ResultGrid::acceptEdits(int row) {
    // No dataChanged is emitted, because the displayed values stay the same.
    if (row >= 0 && row < rows()) model_->shown[row] = model_->rows[row];
}

void ResultGrid::revertEdit(int row, const QString& field) {
    const int c = model_->fieldIndex(field);
    if (row < 0 || row >= rows() || c < 0) return;
    // Emits dataChanged for the whole row so the restored text is repainted.
    model_->rows[row][c] = model_->shown[row][c];
    model_->changedRow(row);
}

void ResultGrid::keyPressEvent(QKeyEvent* e) {
    // Only outside an editor. While a cell is being edited, Enter and Escape reach the base view
    // and finish or cancel the edit.
    if (state() != QAbstractItemView::EditingState) {
        if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
            emit enterPressed(currentRowIndex());
            e->accept();
            return;
        }
        if (e->key() == Qt::Key_Escape) {
            emit escapePressed();
            e->accept();
            return;
        }
    }
    QTableView::keyPressEvent(e);
}
