/*
 * QueryGridModel serves cells straight from the window's QueryRows through a pointer, with an
 * optional vector mapping shown rows to result rows. QueryFooterModel holds one row of total
 * texts. QueryGrid stacks two table views and keeps the footer's column widths and horizontal
 * scroll in step with the main view. A title click sorts by reordering indices only. setColumns
 * must come first, because binding resolves the field names of those columns. For rows read in
 * batches, showFirstRows and then showMoreRows extend the list, and showRows finishes with the
 * totals.
 */
#include "reports/querygrid.h"

#include "common/gridsort.h"

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QScrollBar>
#include <QVBoxLayout>

// The rows are not copied: each cell is fetched from the bound QueryRows when the view asks, so
// the rows must stay alive while they are bound.
class QueryGridModel : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;
    QList<QueryColumn> columns;
    QVector<int> fieldAt;  // result column of each grid column (-1: "#" or missing)
    const QueryRows* rows = nullptr;
    // Kept apart from rows->size(), so the view learns of new rows only through grow, which
    // announces them with beginInsertRows and endInsertRows.
    int count = 0;  // rows shown: a list still being read grows behind the view's back
    QVector<int> order;  // the rows' places in the result, in the order shown; empty: as read

    void setOrder(const QVector<int>& o) {
        beginResetModel();
        order = o;
        endResetModel();
    }
    // Maps a shown row to its result row. For example, with order {2, 0, 1}, shown row 0 reads
    // result row 2. Rows past the end of order map to themselves.
    int source(int row) const { return order.isEmpty() ? row : order.value(row, row); }

    // A reset that drops any sort order and resolves every column's field name against the new
    // rows. A null pointer gives zero rows, and every field then maps to -1.
    void bind(const QueryRows* r) {
        beginResetModel();
        rows = r;
        order.clear();
        count = r ? r->size() : 0;
        fieldAt.clear();
        for (const QueryColumn& c : columns) fieldAt << (r ? r->column(c.field) : -1);
        endResetModel();
    }
    // Never shrinks: an n at or below count is ignored. For example, with count 100 and n 250,
    // rows 100 to 249 are announced. order is not extended, so after a sort the newly grown rows
    // show in read order.
    void grow(int n) {
        if (n <= count) return;
        beginInsertRows({}, count, n - 1);
        count = n;
        endInsertRows();
    }
    // A flat table: any valid parent has no children.
    int rowCount(const QModelIndex& p = {}) const override { return p.isValid() || !rows ? 0 : count; }
    int columnCount(const QModelIndex& p = {}) const override { return p.isValid() ? 0 : int(columns.size()); }
    QVariant data(const QModelIndex& i, int role) const override {
        if (!i.isValid() || !rows) return {};
        const QueryColumn& c = columns[i.column()];
        if (role == Qt::TextAlignmentRole)
            return c.numeric ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
        if (role != Qt::DisplayRole) return {};
        // "#" is the row's place in the query's result, wherever it is sorted to.
        if (c.field == QLatin1String("#")) return QString::number(source(i.row()) + 1);
        return rows->value(source(i.row()), fieldAt.value(i.column(), -1));
    }
    // Only horizontal titles come from the columns; the hidden vertical header keeps the default.
    QVariant headerData(int s, Qt::Orientation o, int role) const override {
        if (o == Qt::Horizontal && role == Qt::DisplayRole && s >= 0 && s < columns.size()) return columns[s].title;
        return QAbstractTableModel::headerData(s, o, role);
    }
};

// Always exactly one row, with as many columns as there are texts. setColumns gives it one text
// per grid column so the two views line up.
class QueryFooterModel : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;
    QStringList texts;
    void setTexts(const QStringList& t) {
        beginResetModel();
        texts = t;
        endResetModel();
    }
    int rowCount(const QModelIndex& p = {}) const override { return p.isValid() ? 0 : 1; }
    int columnCount(const QModelIndex& p = {}) const override { return p.isValid() ? 0 : int(texts.size()); }
    QVariant data(const QModelIndex& i, int role) const override {
        if (!i.isValid()) return {};
        if (role == Qt::TextAlignmentRole) return QVariant(Qt::AlignRight | Qt::AlignVCenter);
        if (role == Qt::DisplayRole) return texts.value(i.column());
        return {};
    }
};

// Zero margins and spacing make the footer read as the table's last line.
QueryGrid::QueryGrid(QWidget* parent)
    : QWidget(parent), view_(new QTableView(this)), footer_(new QTableView(this)),
      model_(new QueryGridModel(this)), footerModel_(new QueryFooterModel(this)) {
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    box->addWidget(view_, 1);
    box->addWidget(footer_);
    view_->setObjectName(QStringLiteral("sg"));
    view_->setModel(model_);
    view_->setSelectionBehavior(QAbstractItemView::SelectRows);
    view_->setSelectionMode(QAbstractItemView::SingleSelection);
    view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view_->setWordWrap(false);
    // Fixed row heights: scrolling a million rows never measures them.
    view_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Both views use the font height plus 8 as their row height, and the footer is 4 pixels taller
    // than that row. For example, a 16-pixel font gives 24-pixel rows and a 28-pixel footer.
    view_->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);
    view_->verticalHeader()->hide();
    view_->horizontalHeader()->setHighlightSections(false);
    footer_->setObjectName(QStringLiteral("sgFooter"));
    footer_->setModel(footerModel_);
    footer_->horizontalHeader()->hide();
    footer_->verticalHeader()->hide();
    // The footer never scrolls on its own; its horizontal position follows the main view's scroll
    // bar below.
    footer_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    footer_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    footer_->setSelectionMode(QAbstractItemView::NoSelection);
    footer_->setFocusPolicy(Qt::NoFocus);
    footer_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    footer_->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);
    footer_->setFixedHeight(fontMetrics().height() + 12);
    // A column resized by the user is resized in the footer too, keeping each total under its
    // column.
    connect(view_->horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int section, int, int size) { footer_->setColumnWidth(section, size); });
    connect(view_->horizontalScrollBar(), &QScrollBar::valueChanged, footer_->horizontalScrollBar(),
            &QScrollBar::setValue);
    connect(view_, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex& i) { emit rowDoubleClicked(i.row()); });
    // A click on a column title sorts the list by it: ascending first, then
    // alternately descending and ascending. The totals stay in the footer.
    view_->horizontalHeader()->setSectionsClickable(true);
    // One flag is shared by all columns and flips on every sort. For example, sorting 应收 ascending
    // and then clicking 现金 sorts 现金 descending. Clicks on "#", or while no rows are bound, change
    // nothing, including the flag.
    connect(view_->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
        if (section < 0 || section >= model_->columns.size() || !model_->rows) return;
        if (model_->columns[section].field == QLatin1String("#")) return;
        const Qt::SortOrder order = nextAscending_ ? Qt::AscendingOrder : Qt::DescendingOrder;
        sortBy(section, order);
        nextAscending_ = !nextAscending_;
        view_->horizontalHeader()->setSortIndicatorShown(true);
        view_->horizontalHeader()->setSortIndicator(section, order);
    });
}

// Sorts only the count rows the model has announced. Numeric columns sort as numbers; the kind of
// any other column is chosen by gridsort::kindOf from its cells. A column whose field is missing
// from the rows is not sorted.
void QueryGrid::sortBy(int section, Qt::SortOrder order) {
    if (!model_->rows || section < 0 || section >= model_->columns.size()) return;
    const QueryRows* rows = model_->rows;
    const int column = model_->fieldAt.value(section, -1);
    if (column < 0) return;
    // Taken as a result row before the order changes, so it can be found again in the new order.
    const int current = currentRow() < 0 ? -1 : model_->source(currentRow());
    const gridsort::Cell cell = [rows, column](int row) { return rows->value(row, column); };
    const gridsort::Kind kind =
        model_->columns[section].numeric ? gridsort::Kind::Number : gridsort::kindOf(model_->count, cell);
    const QVector<int> sorted = gridsort::order(model_->count, cell, kind, order);
    model_->setOrder(sorted);
    // The row that was current stays current.
    const int at = current < 0 ? -1 : int(sorted.indexOf(current));
    if (at >= 0) {
        view_->setCurrentIndex(model_->index(at, 0));
        view_->scrollTo(model_->index(at, 0));
    }
}

// Rebinds the current rows so the new columns' fields are resolved. The footer gets one empty text
// per column until showRows computes totals.
void QueryGrid::setColumns(const QList<QueryColumn>& columns) {
    model_->columns = columns;
    model_->bind(model_->rows);
    QStringList empty;
    for (int i = 0; i < columns.size(); ++i) empty << QString();
    footerModel_->setTexts(empty);
    for (int i = 0; i < columns.size(); ++i) {
        view_->setColumnWidth(i, columns[i].width);
        footer_->setColumnWidth(i, columns[i].width);
    }
}

// A null pointer clears the list and leaves every footer cell empty. The footer widths are copied
// from the view, which may have been resized by the user.
void QueryGrid::showRows(const QueryRows* rows) {
    model_->bind(rows);
    QStringList texts;
    for (const QueryColumn& c : model_->columns)
        texts << (c.summed && rows ? querytext::money(rows->sum(c.field)) : QString());
    footerModel_->setTexts(texts);
    for (int i = 0; i < model_->columns.size(); ++i) footer_->setColumnWidth(i, view_->columnWidth(i));
    // The last row is made current, as after opening the list.
    if (rows && rows->size() > 0) {
        // bind has just cleared the sort order, so the last shown row is the last result row.
        view_->setCurrentIndex(model_->index(rows->size() - 1, 0));
        view_->scrollToBottom();
    }
}

void QueryGrid::showFirstRows(const QueryRows* rows) {
    model_->bind(rows);
    // repaint paints at once rather than waiting for the event loop. The footer's texts are not
    // touched here.
    view_->viewport()->repaint();
}

void QueryGrid::showMoreRows(const QueryRows* rows) {
    // A different pointer is treated as a new list and bound afresh. The same pointer only
    // announces the rows added since.
    if (model_->rows != rows) showFirstRows(rows);
    else if (rows) model_->grow(rows->size());
}

void QueryGrid::clearRows() { showRows(nullptr); }

// The rows announced to the view, which can be fewer than rows->size() while a list is still being
// read.
int QueryGrid::rows() const { return model_->rowCount(); }

QStringList QueryGrid::footerTexts() const { return footerModel_->texts; }

// row is a view row, mapped through the sort order to its result row. With no rows bound the
// result is an empty string.
QString QueryGrid::value(int row, const QString& field) const {
    return model_->rows ? model_->rows->value(model_->source(row), field) : QString();
}

int QueryGrid::currentRow() const {
    const QModelIndex i = view_->currentIndex();
    return i.isValid() ? i.row() : -1;
}

// Grid column indexes of the text columns, the form the export takes them in.
QList<int> QueryGrid::textColumns() const {
    QList<int> out;
    for (int i = 0; i < model_->columns.size(); ++i)
        if (model_->columns[i].text) out << i;
    return out;
}
