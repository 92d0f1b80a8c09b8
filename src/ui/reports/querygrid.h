#pragma once
// The list of a back-office query window: a table view over the query's rows
// (model/view, nothing per cell is kept beyond the compact rows) with a footer
// line under it holding the totals of the summed columns, aligned with their
// columns and scrolled with them. "#" columns show the row's place in the
// query's result, from 1. A click on a column title sorts the rows by it
// (numbers as numbers, dates as dates), without reading them again.
#include "reports/queryrows.h"

#include <QTableView>
#include <QWidget>

struct QueryColumn {
    QString field;  // a result column, or "#"
    QString title;
    bool summed = false;
    bool numeric = false;  // right-aligned
    bool text = false;     // exported as text even when it looks like a number
    int width = 80;
};

class QueryGridModel;
class QueryFooterModel;

class QueryGrid : public QWidget {
    Q_OBJECT
public:
    explicit QueryGrid(QWidget* parent = nullptr);

    void setColumns(const QList<QueryColumn>& columns);
    // The rows to show, owned by the window; call after the rows changed.
    // The footer is computed from their sums here, once.
    void showRows(const QueryRows* rows);
    // The rows read so far of a query still being read, painted at once
    // (the footer stays empty); showRows follows when all are there.
    void showFirstRows(const QueryRows* rows);
    // The rows that arrived since, appended below those shown (the view
    // keeps its place and current row).
    void showMoreRows(const QueryRows* rows);
    // No list (before the first query, or after a failed one).
    void clearRows();

    QTableView* view() const { return view_; }
    QTableView* footerView() const { return footer_; }
    int rows() const;
    // The footer's texts by column (empty under a column without a total).
    QStringList footerTexts() const;
    // The cell of a row as shown (after any sorting).
    QString value(int row, const QString& field) const;
    // Sorts the rows shown by a grid column.
    void sortBy(int section, Qt::SortOrder order);
    int currentRow() const;
    QList<int> textColumns() const;

signals:
    void rowDoubleClicked(int row);

private:
    QTableView* view_;
    QTableView* footer_;
    QueryGridModel* model_;
    QueryFooterModel* footerModel_;
    bool nextAscending_ = true;
};
