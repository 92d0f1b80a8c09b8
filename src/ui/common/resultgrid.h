#pragma once
// A grid over the rows of a statement: named columns with titles, whole-row
// selection, sorting by a click on a column title (on unless a window turns it
// off; one toggle for all columns: ascending first, then alternately
// descending and ascending; numbers as numbers, dates as dates, a totals row
// kept last), and
// optional cell editing whose pending edits the screen stores itself.
#include "db/db.h"

#include <QAbstractTableModel>
#include <QTableView>

struct GridColumn {
    QString field;  // the result column shown; "#" shows the row's position from 1
    QString title;
    bool editable = false;
    bool numeric = false;  // sorts as a number (a column whose cells are all numbers does anyway)
    int width = 0;         // 0: the view's default
};

class ResultGridModel;

class ResultGrid : public QTableView {
    Q_OBJECT
public:
    explicit ResultGrid(QWidget* parent = nullptr);

    void setColumns(const QList<GridColumn>& columns);
    const QList<GridColumn>& gridColumns() const;
    // Shows the rows of a result (any pending edits are dropped) and makes the
    // first row current. A failed statement shows no rows.
    void setResult(const db::Result& result);
    // No result at all (as before the first query).
    void clearResult();
    bool isOpen() const;
    int rows() const;

    // Cells by result column name (any column of the result, shown or not).
    QString value(int row, const QString& field) const;
    QString currentValue(const QString& field) const;
    int currentRowIndex() const;  // -1 when there is none
    void setCurrentRowIndex(int row);
    // Makes the first row whose field equals value current; false when none.
    bool locate(const QString& field, const QString& value);

    void setTitleSort(bool on);
    // Whether a row saying "合计" stays last when the rows are sorted (on by
    // default; a statistics window whose printout follows the sorted rows,
    // totals included, turns it off).
    void setTotalsLast(bool on) { totalsLast_ = on; }
    // Sorts the rows by a result column (numbers as numbers, dates as dates,
    // texts as texts; a row saying "合计" stays last).
    void sortBy(const QString& field, Qt::SortOrder order);

    // Finishes a cell being typed into, so that its text counts as an edit.
    void commitEditor();
    // The fields of a row edited since it was shown or last stored.
    QStringList editedFields(int row) const;
    QString originalValue(int row, const QString& field) const;
    // The row's edits were stored: they become its values.
    void acceptEdits(int row);
    // Puts a field of a row back to the value it was shown with.
    void revertEdit(int row, const QString& field);

signals:
    void currentRowChanged(int current, int previous);
    void rowClicked(int row);
    void rowDoubleClicked(int row);
    void enterPressed(int row);
    void escapePressed();

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    ResultGridModel* model_;
    bool nextAscending_ = true;
    bool totalsLast_ = true;
};
