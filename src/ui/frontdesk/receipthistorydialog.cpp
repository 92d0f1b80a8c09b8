/*
 * Shows one day's front-desk sheets in the upper grid and the lines of the current sheet in the
 * lower one, and reprints the current sheet's receipt on demand. build() lays out the widgets.
 * After that, a date change refills the sheets through listSheets() and a row change refills the
 * lines through showLines(). Both keep their last query result in sheets_ and lines_, which
 * reprint() reads to build the receipt. Space and Esc are caught by an event filter on the date
 * picker, its inner line edit and both grids, so they act the same wherever the focus is.
 */
#include "frontdesk/receipthistorydialog.h"

#include "common/messages.h"
#include "common/resultgrid.h"
#include "frontdesk/printactions.h"
#include "frontdesk/receipthistory.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace {

// The amount column of the sheet grid stands out on a pale background.
class PaleCellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    // Only the background changes; text, alignment and the rest of the style come from the base
    // delegate.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        option->backgroundBrush = QColor(0xFF, 0xFF, 0xE1);
    }
};

}  // namespace

// The settings are held by value, so later changes on the cashier screen do not reach an open
// dialog.
Tform_lscx::Tform_lscx(const frontdesk::PosSettings& settings, QWidget* parent)
    : QDialog(parent), settings_(settings) {
    build();
}

Tform_lscx::Tform_lscx(QWidget* parent) : QDialog(parent) {
    QString error;
    // A failed load is shown, but the dialog is still built with whatever settings_ holds
    // afterwards.
    if (!settings_.load(&error)) msg::error(error, this);
    build();
}

void Tform_lscx::build() {
    printactions::watchPrinters();  // a reprint that fails is reported
    setObjectName(QStringLiteral("form_lscx"));
    setWindowTitle(QStringLiteral("小票历史查询"));
    setModal(true);

    auto* label = new QLabel(QStringLiteral("时间："), this);
    dtp1 = new QDateEdit(this);
    dtp1->setObjectName(QStringLiteral("dtp1"));
    dtp1->setCalendarPopup(true);
    dtp1->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    dtp1->setDate(QDate::currentDate());

    DBGrid1 = new ResultGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setColumns({{QStringLiteral("sheetno"), QStringLiteral("单号"), false, false, 140},
                         {QStringLiteral("zh"), QStringLiteral("桌号"), false, false, 70},
                         {QStringLiteral("ys"), QStringLiteral("金额"), false, true, 90},
                         {QStringLiteral("hykno"), QStringLiteral("会员卡号"), false, false, 120}});
    // Column 2 is ys, the amount, in the order just given; if setColumns is reordered, this index
    // must follow.
    DBGrid1->setItemDelegateForColumn(2, new PaleCellDelegate(DBGrid1));

    DBGrid2 = new ResultGrid(this);
    DBGrid2->setObjectName(QStringLiteral("DBGrid2"));
    DBGrid2->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid2->setColumns({{QStringLiteral("spno"), QStringLiteral("菜品编号"), false, false, 80},
                         {QStringLiteral("spmc"), QStringLiteral("菜品名称"), false, false, 150},
                         {QStringLiteral("spsl"), QStringLiteral("数量"), false, true, 60},
                         {QStringLiteral("yhj"), QStringLiteral("单价"), false, true, 70},
                         {QStringLiteral("je"), QStringLiteral("金额"), false, true, 80},
                         {QStringLiteral("cdbz"), QStringLiteral("厨打"), false, false, 50}});

    // What Space does is said on the screen, and a button does the same.
    auto* hint = new QLabel(QStringLiteral("空格键：补打当前小票　Esc：返回"), this);
    hint->setObjectName(QStringLiteral("lbl_hint"));
    auto* again = new QPushButton(QStringLiteral("补打小票"), this);
    again->setObjectName(QStringLiteral("btn_reprint"));
    // Without focus and without auto-default, the button never takes the keyboard or Enter, so
    // keys keep going to the grids and the filter.
    again->setFocusPolicy(Qt::NoFocus);
    again->setAutoDefault(false);
    connect(again, &QPushButton::clicked, this, [this] { reprint(); });

    auto* top = new QHBoxLayout;
    top->addWidget(label);
    top->addWidget(dtp1);
    top->addStretch(1);
    top->addWidget(hint);
    top->addWidget(again);
    auto* split = new QSplitter(Qt::Vertical, this);
    split->addWidget(DBGrid1);
    split->addWidget(DBGrid2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(split, 1);
    // At least 620 by 460, or larger if the layout asks for more.
    resize(sizeHint().expandedTo(QSize(620, 460)));

    // Space and Esc act alike in the date picker and in both grids.
    for (QWidget* w : {static_cast<QWidget*>(dtp1), static_cast<QWidget*>(DBGrid1), static_cast<QWidget*>(DBGrid2)})
        w->installEventFilter(this);
    // The typed text of a QDateEdit lives in an inner line edit that receives the key events, so
    // it needs the filter too; if none is found, only the date edit is filtered.
    if (auto* edit = dtp1->findChild<QLineEdit*>()) edit->installEventFilter(this);

    connect(dtp1, &QDateEdit::dateChanged, this, [this] { listSheets(); });
    // Row changes made by the user refill the lines; the initial fill in listSheets blocks this
    // signal and loads the lines itself.
    connect(DBGrid1, &ResultGrid::currentRowChanged, this, [this] { showLines(); });

    // The first list is loaded explicitly, because setDate above ran before the dateChanged
    // connection existed.
    listSheets();
    DBGrid1->setFocus();
}

void Tform_lscx::listSheets() {
    sheets_ = receipthistory::sheetsOfDay(dtp1->date());
    if (!sheets_.ok()) {
        const QString error = sheets_.error();
        // Resetting sheets_ keeps reprint() from reading rows of another day that no longer match
        // the emptied grid; showLines() then finds no current row and clears the lines too.
        sheets_ = db::Result();
        DBGrid1->clearResult();
        showLines();
        msg::error(error, this);
        return;
    }
    {
        // The latest sheet of the day becomes current; its lines are listed once.
        const QSignalBlocker quiet(DBGrid1);
        DBGrid1->setResult(sheets_);
        if (DBGrid1->rows() > 0) DBGrid1->setCurrentRowIndex(DBGrid1->rows() - 1);
    }
    // The blocker suppressed currentRowChanged during the fill, so the lines are loaded here
    // exactly once, including for a day without sheets, where the lines grid is emptied.
    showLines();
}

void Tform_lscx::showLines() {
    const QString sheetNo = DBGrid1->currentValue(QStringLiteral("sheetno"));
    // With no current row, e.g. on a day without sheets, the lines are cleared without a query and
    // the sheet number read above is unused.
    if (DBGrid1->currentRowIndex() < 0) {
        lines_ = db::Result();
        DBGrid2->clearResult();
        return;
    }
    lines_ = receipthistory::linesOfSheet(sheetNo);
    if (!lines_.ok()) {
        const QString error = lines_.error();
        // As for the sheets, a failed query leaves lines_ empty rather than holding an error
        // result that reprint() would read.
        lines_ = db::Result();
        DBGrid2->clearResult();
        msg::error(error, this);
        return;
    }
    DBGrid2->setResult(lines_);
}

void Tform_lscx::reprint() {
    // The header comes from the stored result at the grid's current row and the lines from lines_,
    // so the receipt matches what the two grids show.
    const receipthistory::SheetHeader sheet = receipthistory::SheetHeader::fromRow(sheets_, DBGrid1->currentRowIndex());
    QString error;
    if (!receipthistory::Reprint(sheet, receipthistory::linesFrom(lines_), settings_, &error)) {
        msg::error(error, this);
        return;
    }
    // Only a successful reprint closes the dialog; on error it stays open with the same sheet
    // current.
    accept();
}

// Space and Esc are consumed here, so the date edit and the grids never receive them themselves;
// every other key and event goes on to the base class.
bool Tform_lscx::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Space) {
            reprint();
            return true;
        }
        if (key->key() == Qt::Key_Escape) {
            reject();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
