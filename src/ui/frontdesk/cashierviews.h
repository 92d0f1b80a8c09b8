#pragma once
// The cashier screen's views: the order grid's model over the sheet and the
// delegate that paints the category and dish pads' cells.
#include "frontdesk/ordersheet.h"

#include <QAbstractTableModel>
#include <QPainter>
#include <QStyledItemDelegate>

namespace frontdesk {

// The order grid shows the sheet's lines; row 0 of the sheet's numbering is
// the view's title row.
class OrderGridModel : public QAbstractTableModel {
public:
    OrderGridModel(const OrderSheet* sheet, QObject* parent)
        : QAbstractTableModel(parent), sheet_(sheet), rows_(sheet->lineCount()) {}
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : rows_; }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : orderline::ColumnCount;
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (role != Qt::DisplayRole || !index.isValid()) return {};
        return sheet_->cell(index.row(), index.column());
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole) return orderline::columnTitle(section);
        return {};
    }
    // Follows the sheet: rows added or removed at the end, every cell changed.
    // (No model reset, so the view keeps its column widths and hidden columns.)
    void refresh() {
        const int now = sheet_->lineCount();
        if (now > rows_) {
            beginInsertRows({}, rows_, now - 1);
            rows_ = now;
            endInsertRows();
        } else if (now < rows_) {
            beginRemoveRows({}, now, rows_ - 1);
            rows_ = now;
            endRemoveRows();
        }
        emit dataChanged(index(0, 0), index(rows_ - 1, orderline::ColumnCount - 1), {Qt::DisplayRole});
    }

private:
    const OrderSheet* sheet_;
    int rows_;
};

// Draws a pad cell: the selected cell filled with $F0C9A6 and its text in
// black, every text word-wrapped inside its cell.
class PadDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QPoint selected{-1, -1};  // (column, row)
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        p->save();
        const QRect r = option.rect;
        const bool isSelected = index.column() == selected.x() && index.row() == selected.y();
        if (isSelected) {
            p->fillRect(r, QColor(0xA6, 0xC9, 0xF0));
            p->setPen(Qt::black);
        } else {
            p->fillRect(r, option.palette.base());
            p->setPen(option.palette.color(QPalette::Text));
        }
        p->drawText(r.adjusted(2, 2, -2, -2), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                    index.data(Qt::DisplayRole).toString());
        p->restore();
    }
};

}  // namespace frontdesk
