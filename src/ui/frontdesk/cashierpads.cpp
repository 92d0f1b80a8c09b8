// The cashier screen's touch pads: the category pad sg_lb along the top row
// and the dish pad sg_cp below it, filled from the catalogue, clicked, and
// kept in step with what is typed in the entry box.
#include "frontdesk/cashierscreen.h"
#include "frontdesk/cashierviews.h"
#include "frontdesk/lookups.h"

#include "common/messages.h"
#include "db/db.h"
#include "frontdesk/padtext.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QTableWidget>

namespace {

// Item data roles of the pad cells: the category or dish number, then the dish's name and price,
// all above Qt::UserRole.
enum PadRole { NumberRole = Qt::UserRole + 1, NameRole, PriceRole };

}  // namespace

// ---- Pads ------------------------------------------------------------------

void Tform_pos::loadCategories() {
    const db::Result r = db::query(QStringLiteral("select lbno,lbmc from splb_info order by lbno"));
    QList<QPair<QString, QString>> rows;
    // On a failed query the error is shown and the pad is rebuilt with no categories.
    if (!r.ok()) msg::error(r.error(), this);
    else
        for (int i = 0; i < r.size(); ++i) rows.append({r.value(i, "lbno"), r.value(i, "lbmc")});
    rebuildCategoryPad(rows);
}

void Tform_pos::rebuildCategoryPad(const QList<QPair<QString, QString>>& rows) {
    sg_lb->clear();
    sg_lb->setRowCount(1);
    sg_lb->setColumnCount(0);
    sg_lb->horizontalHeader()->setDefaultSectionSize(54);
    sg_lb->verticalHeader()->setDefaultSectionSize(54);
    edt_lbmc->clear();
    const int n = int(rows.size());
    if (n == 0) return;
    // One zero-width column follows the categories. Clicks and lookups stop at columnCount() - 1,
    // so it never counts as a category.
    sg_lb->setColumnCount(n + 1);
    QString names;
    for (int i = 0; i < n; ++i) {
        const QString lbno = rows[i].first.trimmed();
        const QString lbmc = rows[i].second.trimmed();
        // The names box gets all categories in one string, such as "01:Soup.02:Rice.".
        names += lbno + QLatin1Char(':') + lbmc + QLatin1Char('.');
        auto* item = new QTableWidgetItem(padtext::categoryCell(lbno, lbmc));
        item->setData(NumberRole, lbno);
        sg_lb->setItem(0, i, item);
        sg_lb->setColumnWidth(i, 54);
    }
    sg_lb->setColumnWidth(n, 0);
    edt_lbmc->setText(names);
    // The delegate is handed the remembered cell again, so the same column stays highlighted after
    // the rebuild.
    lbDelegate_->selected = lbSel_;
}

void Tform_pos::FillDishPad() {
    QString lbno;
    bool haveCategory = false;
    // The selected category cell gives the number to list. With no item there, for example when no
    // category exists, the pad is filled with no dishes.
    if (QTableWidgetItem* item = sg_lb->item(lbSel_.y(), lbSel_.x())) {
        lbno = item->data(NumberRole).toString();
        haveCategory = true;
    }
    db::Result r;
    if (haveCategory) {
        r = db::query(lookups::dishesOfCategory(), {lbno});
        if (!r.ok()) {
            msg::error(r.error(), this);
            r = db::Result();
        }
    }
    const int n = r.size();
    // The pad's cells as the catalogue gives them now. Typing a dish number
    // passes through its category's number, which fills the pad again on
    // every entry: when the cells are the ones shown, only the selection of
    // row 1 is redone, without making the pad's items anew.
    QList<padtext::DishCell> cells;
    cells.reserve(n);
    for (int k = 0; k < n; ++k) cells.append(padtext::dishCell(r.value(k, "spno"), r.value(k, "spmc"), r.value(k, "sj")));
    if (haveCategory && lbno == cpCategory_ && cells == cpCells_ && sg_cp->rowCount() == n / 5 + 2) {
        setDishPadRow(1);
        cpDelegate_->selected = cpSel_;
        return;
    }
    cpCategory_ = haveCategory ? lbno : QString();
    cpCells_ = cells;
    sg_cp->clearContents();
    // Five dishes per row below a zero-height row 0, plus a spare row. For example, 12 dishes give
    // 12/5+2 = 4 rows, and rows 1 to 3 hold 5, 5 and 2.
    sg_cp->setRowCount(n / 5 + 2);
    sg_cp->setColumnCount(6);
    sg_cp->horizontalHeader()->setDefaultSectionSize(94);
    sg_cp->verticalHeader()->setDefaultSectionSize(84);
    for (int c = 0; c < 5; ++c) sg_cp->setColumnWidth(c, 94);
    // A sixth zero-width column, like the category pad's extra one, lies outside the clickable
    // columns 0 to 4.
    sg_cp->setColumnWidth(5, 0);
    for (int row = 1; row < sg_cp->rowCount(); ++row) sg_cp->setRowHeight(row, 84);
    sg_cp->setRowHeight(0, 0);
    QString previous;
    for (int k = 0; k < n; ++k) {
        const padtext::DishCell& cell = cells[k];
        // A skipped cell still advances k, so its place in the grid stays empty.
        if (k > 0 && cell.text == previous) continue;  // one cell per dish
        previous = cell.text;
        auto* item = new QTableWidgetItem(cell.text);
        item->setData(NumberRole, cell.number);
        item->setData(NameRole, cell.name);
        item->setData(PriceRole, cell.price);
        sg_cp->setItem(1 + k / 5, k % 5, item);
    }
    setDishPadRow(1);
    cpDelegate_->selected = cpSel_;
    sg_cp->viewport()->update();  // new content
}

void Tform_pos::selectCategory(int column) {
    if (column < 0 || column >= sg_lb->columnCount() - 1) return;
    markCategory(QPoint(column, 0));
    FillDishPad();
}

void Tform_pos::markCategory(const QPoint& cell) {
    if (cell == lbSel_ && lbDelegate_->selected == cell) return;
    const QPoint old = lbSel_;
    lbSel_ = cell;
    lbDelegate_->selected = cell;
    // An old cell of (-1, -1) gives an invalid index and an empty rectangle, so only the new cell
    // is repainted.
    sg_lb->viewport()->update(sg_lb->visualRect(sg_lb->model()->index(old.y(), old.x())));
    sg_lb->viewport()->update(sg_lb->visualRect(sg_lb->model()->index(cell.y(), cell.x())));
}

void Tform_pos::markDish(const QPoint& cell) {
    if (cell == cpSel_ && cpDelegate_->selected == cell) return;
    const QPoint old = cpSel_;
    cpSel_ = cell;
    cpDelegate_->selected = cell;
    // Only the two cells concerned are repainted.
    sg_cp->viewport()->update(sg_cp->visualRect(sg_cp->model()->index(old.y(), old.x())));
    sg_cp->viewport()->update(sg_cp->visualRect(sg_cp->model()->index(cell.y(), cell.x())));
}

void Tform_pos::setDishPadRow(int row) {
    cpRow_ = qBound(0, row, qMax(0, sg_cp->rowCount() - 1));
    const QModelIndex at = sg_cp->model()->index(cpRow_, 0);
    if (at.isValid()) sg_cp->scrollTo(at);
}

void Tform_pos::onCategoryRelease(const QPoint& pos) {
    const QModelIndex at = sg_lb->indexAt(pos);
    if (at.isValid() && at.column() < sg_lb->columnCount() - 1) {
        markCategory(QPoint(at.column(), at.row()));
        markDish(QPoint(-1, -1));
        edt_cpno->clear();
        FillDishPad();
        setDishPadRow(1);
    }
    focusEntry();
}

void Tform_pos::onDishRelease(const QPoint& pos) {
    const QModelIndex at = sg_cp->indexAt(pos);
    // Clicks outside dish cells, such as the hidden row 0, the hidden sixth column or empty space,
    // only return the focus with the entry text selected.
    if (!at.isValid() || at.column() > 4 || at.row() < 1) {
        focusEntry(true);
        return;
    }
    markDish(QPoint(at.column(), at.row()));
    QTableWidgetItem* item = sg_cp->item(at.row(), at.column());
    const QString number = item ? item->data(NumberRole).toString() : QString();
    if (!number.isEmpty()) {
        lastPicked_ = number;  // before the entry box changes, so the pad keeps this cell
        edt_cpno->setText(number);
        // A picked dish starts at quantity 1 and shows its name and price. The selected entry text
        // lets the next keystroke replace the number.
        edt_sl->setText(QStringLiteral("1"));
        edt_cpmc->setText(item->data(NameRole).toString());
        edt_sj->setText(item->data(PriceRole).toString());
        focusEntry(true);
    }
}

void Tform_pos::onDishDoubleClick() {
    // The release before a double-click has already stored the clicked dish in lastPicked_. An
    // empty cell leaves the earlier pick, which is then entered again.
    edt_cpno->setText(lastPicked_);
    edt_sl->setText(QStringLiteral("1"));
    enterDish();
}

void Tform_pos::onCpnoChanged() {
    const QString text = edt_cpno->text().trimmed();
    // A number other than the last pad pick clears the shown name and price and drops the dish
    // highlight.
    if (text.isEmpty() || text != lastPicked_) {
        edt_sj->clear();
        edt_cpmc->clear();
        markDish(QPoint(-1, -1));
    }
    if (!text.isEmpty()) {
        // Typing a category number switches the dish pad to that category.
        for (int c = 0; c < sg_lb->columnCount() - 1; ++c) {
            QTableWidgetItem* item = sg_lb->item(0, c);
            if (item && item->data(NumberRole).toString() == text) {
                markCategory(QPoint(c, 0));
                // A match refills the pad, which only reselects row 1 when the category and its
                // dishes are unchanged.
                FillDishPad();
            }
        }
    }
    if (text != lastPicked_) {
        // Typing a dish number of the shown category highlights its cell.
        for (int row = 1; row < sg_cp->rowCount(); ++row) {
            for (int c = 0; c < 5; ++c) {
                QTableWidgetItem* item = sg_cp->item(row, c);
                if (item && item->data(NumberRole).toString() == text) {
                    markDish(QPoint(c, row));
                    // Each matching cell is marked in turn, so a number shown twice ends on its
                    // last cell, and the pad scrolls to that row.
                    setDishPadRow(row);
                }
            }
        }
    }
}
