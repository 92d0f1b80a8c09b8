#pragma once
// The cashier screen's views: the order grid's model over the sheet, the
// delegates that paint its cells and the category and dish pads' cells, the
// panel of the total labels and the hidden box of the last statement.
#include "frontdesk/ordersheet.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QFontMetrics>
#include <QEvent>
#include <QHash>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QStaticText>
#include <QStyle>
#include <QStyledItemDelegate>
#include <algorithm>
#include <vector>

namespace frontdesk {

// The order grid shows the sheet's lines; row 0 of the sheet's numbering is
// the view's title row. The model keeps the cells it last announced, so that
// following the sheet tells the view only what changed: rows added or removed
// at the end, and the changed cells of the rows kept. A ring-up on a long
// sheet repaints its new row and the few cells the recalculation moved, not
// the whole grid.
class OrderGridModel : public QAbstractTableModel {
public:
    OrderGridModel(const OrderSheet* sheet, QObject* parent)
        : QAbstractTableModel(parent), sheet_(sheet), shown_(sheet->lines()) {}
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(shown_.size()); }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : orderline::ColumnCount;
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (role != Qt::DisplayRole || !index.isValid()) return {};
        return shownCell(index.row(), index.column());
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole) return orderline::columnTitle(section);
        return {};
    }
    // Follows the sheet. No model reset or layout change, so the view keeps
    // its column widths, hidden columns and current row.
    void refresh() {
        const orderline::Lines& now = sheet_->lines();
        const int had = int(shown_.size());
        const int has = int(now.size());
        if (has < had) {
            beginRemoveRows({}, has, had - 1);
            shown_.resize(has);
            endRemoveRows();
        }
        // Runs of neighbouring changed rows go out as one change each.
        int runFirst = -1, runLast = -1, left = orderline::ColumnCount, right = -1;
        auto flush = [&] {
            if (runFirst < 0) return;
            emit dataChanged(index(runFirst, left), index(runLast, right), {Qt::DisplayRole});
            runFirst = runLast = right = -1;
            left = orderline::ColumnCount;
        };
        for (int r = 0; r < qMin(had, has); ++r) {
            // A line the sheet did not touch still shares its cells with the
            // row shown.
            if (shown_[r].constData() == now[r].constData() && shown_[r].size() == now[r].size()) {
                flush();
                continue;
            }
            int l = -1, rt = -1;
            for (int c = 0; c < orderline::ColumnCount; ++c) {
                if (shownCell(r, c) == now[r].value(c)) continue;
                if (l < 0) l = c;
                rt = c;
            }
            if (l < 0) {
                flush();
                continue;
            }
            shown_[r] = now[r];
            if (runFirst < 0) runFirst = r;
            runLast = r;
            left = qMin(left, l);
            right = qMax(right, rt);
        }
        flush();
        if (has > had) {
            beginInsertRows({}, had, has - 1);
            shown_ = now;
            endInsertRows();
        }
    }

private:
    QString shownCell(int r, int c) const {
        return r >= 0 && r < shown_.size() ? shown_[r].value(c) : QString();
    }
    const OrderSheet* sheet_;
    orderline::Lines shown_;  // the cells as the view was last told them
};

// Draws an order grid cell as the view's style does (background, selection,
// grid), its text laid out once per text and width and kept: a ring-up
// repaints a few rows whose texts (dish names, prices, quantities) repeat,
// and laying each out again on every paint was most of the paint's time.
class OrderCellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        const QString text = opt.text;
        opt.text.clear();
        const QWidget* w = opt.widget;
        QStyle* style = w ? w->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, p, w);
        if (text.isEmpty()) return;
        const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, w) + 1;
        const QRect r = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, w).adjusted(margin, 0, -margin, 0);
        if (r.width() <= 0) return;
        const QStaticText& shown = laidOut(text, opt.font, r.width());
        const bool selected = opt.state & QStyle::State_Selected;
        const QPalette::ColorGroup group = !(opt.state & QStyle::State_Enabled) ? QPalette::Disabled
                                           : (opt.state & QStyle::State_Active) ? QPalette::Normal
                                                                                 : QPalette::Inactive;
        p->save();
        p->setFont(opt.font);
        p->setPen(opt.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
        p->setClipRect(r, Qt::IntersectClip);
        p->drawStaticText(QPointF(r.left(), r.top() + (r.height() - shown.size().height()) / 2.0), shown);
        p->restore();
    }

private:
    // The text as shown in width pixels: elided at the right when too wide.
    const QStaticText& laidOut(const QString& text, const QFont& font, int width) const {
        if (font != font_ || cache_.size() > 4000) {
            cache_.clear();
            font_ = font;
        }
        const QString key = text + QLatin1Char('\n') + QString::number(width);
        auto it = cache_.find(key);
        if (it == cache_.end()) {
            const QFontMetrics m(font);
            QStaticText st(m.horizontalAdvance(text) > width ? m.elidedText(text, Qt::ElideRight, width) : text);
            st.setTextFormat(Qt::PlainText);
            st.prepare(QTransform(), font);
            it = cache_.insert(key, st);
        }
        return it.value();
    }
    mutable QFont font_;
    mutable QHash<QString, QStaticText> cache_;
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

// The total labels beside the order grid, stacked. Their texts change on
// every ring-up and a label's new text asks for the dialog to be laid out
// again; here the panel places them itself and asks for that only when they
// need another size than they have.
class TotalsPanel : public QWidget {
public:
    explicit TotalsPanel(QWidget* parent) : QWidget(parent) {
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }
    void add(QLabel* label) {
        label->setParent(this);
        labels_.push_back(label);
        place();
    }
    QSize sizeHint() const override { return hint_; }
    QSize minimumSizeHint() const override { return hint_; }

protected:
    bool event(QEvent* e) override {
        if (e->type() == QEvent::LayoutRequest) {
            place();
            return true;
        }
        return QWidget::event(e);
    }
    void resizeEvent(QResizeEvent* e) override {
        QWidget::resizeEvent(e);
        place();
    }

private:
    void place() {
        const int w = std::max(width(), 1);
        int y = 0, minWidth = 0;
        for (QLabel* l : labels_) {
            if (l->isHidden()) continue;
            // A wrapped label takes the lines its text needs; another one
            // line and at least its text's width, as in a layout.
            int h = 0;
            if (l->wordWrap()) {
                h = l->heightForWidth(w);
            } else {
                const QSize need = l->sizeHint();
                h = need.height();
                minWidth = std::max(minWidth, need.width());
            }
            if (y > 0) y += kSpacing;
            l->setGeometry(0, y, w, h);
            y += h;
        }
        const QSize hint(minWidth, y);
        if (hint != hint_) {
            hint_ = hint;
            updateGeometry();
        }
    }
    static constexpr int kSpacing = 6;
    std::vector<QLabel*> labels_;
    QSize hint_{0, 0};
};

// The screen's hidden box of the last statement's text. Laying a text out
// costs more than the ring-up it describes, so the text is put in only when
// the box is shown or read.
class StatementMemo : public QPlainTextEdit {
public:
    using QPlainTextEdit::QPlainTextEdit;
    void note(const QString& text) {
        pending_ = text;
        dirty_ = true;
    }
    QString text() {
        flush();
        return toPlainText();
    }

protected:
    void showEvent(QShowEvent* e) override {
        flush();
        QPlainTextEdit::showEvent(e);
    }

private:
    void flush() {
        if (!dirty_) return;
        dirty_ = false;
        setPlainText(pending_);
    }
    QString pending_;
    bool dirty_ = false;
};

}  // namespace frontdesk
