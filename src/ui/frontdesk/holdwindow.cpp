/*
 * Holds and recalls order sheets as files in the held-sheets folder. hold() offers a kitchen
 * ticket first, writes the cashier screen's lines and header fields through heldsheets::write, and
 * empties the screen; with no lines, it opens the recall dialog instead. Tform_gd lists the held
 * files with table, time and amount, and previews the current one. Each change of current row runs
 * loadSelected, then showPreview. recall() deletes the file before copying preview_ onto the
 * cashier screen. The list, the table box and the preview share key handling through eventFilter
 * and commonKey.
 */
#include "frontdesk/holdwindow.h"

#include "common/decimal.h"
#include "common/messages.h"
#include "common/numericbox.h"
#include "frontdesk/cashierscreen.h"
#include "frontdesk/printactions.h"
#include "frontdesk/printing.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace orderline;

namespace {

const QString kRefund = QStringLiteral("退货");
const QString kSent = QStringLiteral("√");

// Column widths of the preview as shares of its width; 0 hides the column.
double previewWidth(int column) {
    switch (column) {
    case Seq: return 0.05;
    case DishNo: return 0.075;
    case Name: return 0.25;
    case UnitPrice: return 0.1;
    case Quantity: return 0.0625;
    case Amount: return 0.1;
    case Kitchen: return 0.125;
    case Sent: return 0.0375;
    default: return 0.0;
    }
}

// The list of held sheets shows each file as three columns: table, the time
// it was held, and its amount. The file name stays with the item.
enum HeldRole { FileRole = Qt::UserRole, TableRole, TimeRole, AmountRole };
// The shares add up to 1.0: for a 500 px row the columns are 150, 210 and 140 px wide.
constexpr double kHeldColumns[] = {0.3, 0.42, 0.28};

// Column x starts after the widths of the columns before it and is inset 3 px on each side; for a
// 500 px row, column 2 spans 134 px starting at left + 363.
QRect heldColumn(const QRect& r, int column) {
    int x = r.left();
    for (int c = 0; c < column; ++c) x += int(r.width() * kHeldColumns[c]);
    return QRect(x + 3, r.top(), int(r.width() * kHeldColumns[column]) - 6, r.height());
}

class HeldColumns : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QStyleOptionViewItem opt(option);
        initStyleOption(&opt, index);
        // The text is cleared so the style draws only the background, selection and focus; the
        // three role texts are then drawn over it in the pen colour matching the selection state.
        opt.text.clear();
        const QWidget* w = opt.widget;
        (w ? w->style() : QApplication::style())->drawControl(QStyle::CE_ItemViewItem, &opt, p, w);
        p->save();
        p->setPen(opt.palette.color(opt.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
        const QRect r = opt.rect;
        p->drawText(heldColumn(r, 0), Qt::AlignLeft | Qt::AlignVCenter, index.data(TableRole).toString());
        p->drawText(heldColumn(r, 1), Qt::AlignLeft | Qt::AlignVCenter, index.data(TimeRole).toString());
        p->drawText(heldColumn(r, 2), Qt::AlignRight | Qt::AlignVCenter, index.data(AmountRole).toString());
        p->restore();
    }
};

// "12-13 12:21" from a held file's name (…-单号：yyyyMMddhhmmss.txt).
QString heldTime(const QString& fileName) {
    const qsizetype at = fileName.lastIndexOf(QStringLiteral("单号："));
    const QDateTime t = at < 0 ? QDateTime() : QDateTime::fromString(fileName.mid(at + 3, 14), QStringLiteral("yyyyMMddHHmmss"));
    return t.isValid() ? t.toString(QStringLiteral("MM-dd HH:mm")) : QString();
}

// Hidden boxes named like the cashier fields let showPreview find them by object name.
QLineEdit* hiddenCopy(QWidget* parent, const char* name) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setVisible(false);
    return e;
}

}  // namespace

// ---- Holding ----------------------------------------------------------------

bool Tform_gd::hold(Tform_pos* pos) {
    if (!pos) return false;
    frontdesk::OrderSheet& sheet = pos->sheet();
    // An empty sheet opens the recall dialog instead, and hold returns false because nothing was
    // held.
    if (!sheet.hasLines()) {
        Tform_gd dialog(pos, pos);
        dialog.exec();
        return false;
    }
    const QString table = pos->fieldText(QStringLiteral("l_zh"));
    // Refund sheets skip the kitchen question.
    if (!pos->isRefund()) {
        bool marked = false;
        // Any line with a non-blank Kitchen cell is enough for the question to be asked.
        for (const Line& l : sheet.lines())
            if (!l.value(Kitchen).trimmed().isEmpty()) marked = true;
        if (marked && msg::yesNo(QStringLiteral("您是否要厨打？"), pos) == msg::Answer::Yes) {
            // Only dishes that really went out are marked as sent; when the
            // ticket could not be made or did not reach the kitchen printer
            // (the cashier is told) they keep their mark for the next send.
            if (printactions::sendKitchenTicket(sheet.lines(), table, pos->settings(), pos)) {
                for (int i = 0; i < sheet.lineCount(); ++i) {
                    // Only lines whose Kitchen cell is exactly the kitchen mark become sent; any
                    // other non-blank value stays in place.
                    if (sheet.cell(i, Kitchen).trimmed() != printing::kKitchenMark) continue;
                    sheet.setCell(i, Sent, kSent);
                    sheet.setCell(i, Kitchen, QString());
                }
            }
            // This runs after every Yes, whether or not the ticket went out.
            pos->sheetChanged();
        }
    }

    heldsheets::HeldSheet held;
    held.state = pos->fieldText(QStringLiteral("zhuangtai"));
    held.memberCard = pos->fieldText(QStringLiteral("hykno"));
    held.table = table;
    held.memberText = pos->fieldText(QStringLiteral("l_hyk"));
    held.waiter = pos->fieldText(QStringLiteral("l_ywy"));
    held.lines = sheet.lines();
    QString error;
    // When the write fails, the message is shown and the sheet stays on the screen untouched.
    if (!heldsheets::write(heldsheets::folderPath(), held, QDateTime::currentDateTime(), nullptr, &error)) {
        msg::error(error, pos);
        return false;
    }

    // The screen is emptied, the member card cleared, the header reset and the totals recalculated
    // only after a successful write.
    sheet.clear();
    pos->setFieldText(QStringLiteral("hykno"), QString());
    pos->ResetHeader();
    pos->Recalc();
    return true;
}

// ---- The recall dialog --------------------------------------------------------

Tform_gd::Tform_gd(Tform_pos* pos, QWidget* parent)
    : QDialog(parent), pos_(pos ? pos : Tform_pos::instance()), folder_(heldsheets::folderPath()) {
    // refreshList leaves no current row, with signals blocked. Selecting the last row then fires
    // currentRowChanged, which loads its preview; with an empty list, loadSelected is called
    // directly to draw the empty preview.
    build();
    refreshList();
    // The latest entry of the list is shown first.
    if (f1->count() > 0) f1->setCurrentRow(f1->count() - 1);
    else loadSelected();
}

void Tform_gd::build() {
    setObjectName(QStringLiteral("form_gd"));
    setWindowTitle(QStringLiteral("挂单"));
    setModal(true);
    resize(QSize(860, 440).expandedTo(minimumSizeHint()));

    auto* left = new QVBoxLayout;
    auto* boxRow = new QHBoxLayout;
    boxRow->addWidget(new QLabel(QStringLiteral("桌号："), this));
    Edit2 = new QLineEdit(this);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    numericentry::install(Edit2);
    boxRow->addWidget(Edit2, 1);
    left->addLayout(boxRow);
    auto* heads = new QHBoxLayout;
    heads->setSpacing(0);
    const char* headTexts[] = {"桌号", "时间", "金额"};
    for (int c = 0; c < 3; ++c) {
        auto* t = new QLabel(QString::fromUtf8(headTexts[c]), this);
        t->setAlignment((c == 2 ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
        t->setContentsMargins(4, 0, 4, 0);
        // The header labels stretch by the column shares times 100 (30, 42, 28), so they line up
        // with the delegate's columns.
        heads->addWidget(t, int(kHeldColumns[c] * 100));
    }
    left->addLayout(heads);
    f1 = new QListWidget(this);
    f1->setObjectName(QStringLiteral("f1"));
    f1->setSelectionMode(QAbstractItemView::SingleSelection);
    f1->setItemDelegate(new HeldColumns(f1));
    // The minimum width comes from a sample row so all three columns fit.
    f1->setMinimumWidth(f1->fontMetrics().horizontalAdvance(QStringLiteral("桌号 12345  12-31 23:59  99999.99")) + 24);
    left->addWidget(f1, 1);

    GroupBox1 = new QGroupBox(QStringLiteral("明细"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    sg = new QTableWidget(0, ColumnCount, GroupBox1);
    sg->setObjectName(QStringLiteral("sg"));
    sg->verticalHeader()->hide();
    sg->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sg->setSelectionBehavior(QAbstractItemView::SelectRows);
    sg->setSelectionMode(QAbstractItemView::SingleSelection);
    // Fixed sections keep the widths that layOutPreviewColumns sets.
    sg->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    sg->horizontalHeader()->setStretchLastSection(false);
    QStringList titles;
    for (int c = 0; c < ColumnCount; ++c) titles << columnTitle(c);
    sg->setHorizontalHeaderLabels(titles);
    auto* groupLayout = new QVBoxLayout(GroupBox1);
    groupLayout->addWidget(sg);

    auto* root = new QHBoxLayout(this);
    root->addLayout(left, 2);
    root->addWidget(GroupBox1, 5);

    // The preview's header as read from the file.
    hiddenCopy(this, "hykno");
    hiddenCopy(this, "l_zh");
    hiddenCopy(this, "l_hyk");
    hiddenCopy(this, "l_ywy");

    f1->installEventFilter(this);
    Edit2->installEventFilter(this);
    sg->installEventFilter(this);
    // Every change of current row, whether from keys, search, deletion or the mouse, reloads the
    // preview.
    connect(f1, &QListWidget::currentRowChanged, this, [this] { loadSelected(); });
    connect(f1, &QListWidget::itemDoubleClicked, this, [this] { recall(); });
    connect(Edit2, &QLineEdit::textChanged, this, &Tform_gd::searchTable);

    layOutPreviewColumns();
    Edit2->setFocus();
}

// An empty path means nothing is selected; showPreview and recall treat it that way, and
// loadSelected then reads nothing.
QString Tform_gd::selectedPath() const {
    QListWidgetItem* item = f1->currentItem();
    return item ? QDir(folder_).filePath(item->data(FileRole).toString()) : QString();
}

void Tform_gd::refreshList() {
    // Signals are blocked so that clearing and refilling the list loads no preview; each caller
    // then chooses the row.
    const QSignalBlocker quiet(f1);
    f1->clear();
    for (const QString& name : heldsheets::list(folder_)) {
        // The amount is read from the file; a file that cannot be read shows none.
        QString amount;
        QFile file(QDir(folder_).filePath(name));
        if (file.open(QIODevice::ReadOnly)) {
            Decimal sum;
            // The amount is the Decimal sum of every line's Amount cell in the held file.
            for (const Line& l : heldsheets::parse(file.readAll()).lines) sum += Decimal::fromText(l.value(Amount));
            amount = sum.toString();
        }
        auto* item = new QListWidgetItem(f1);
        item->setData(FileRole, name);
        item->setData(TableRole, heldsheets::tableOf(name));
        item->setData(TimeRole, heldTime(name));
        item->setData(AmountRole, amount);
        item->setText(heldsheets::tableOf(name) + QStringLiteral("  ") + heldTime(name) + QStringLiteral("  ") + amount);
        item->setToolTip(name);
    }
    f1->setCurrentRow(-1);
}

void Tform_gd::loadSelected() {
    // preview_ is reset first, so with no selection or a failed read the preview is empty;
    // loadError_ keeps the reason for recall.
    preview_ = heldsheets::HeldSheet();
    loadError_.clear();
    const QString path = selectedPath();
    if (!path.isEmpty()) heldsheets::read(path, &preview_, nullptr, &loadError_);
    // A held state of 退货 marks a refund: the preview is drawn in red and recall restores the
    // refund state.
    refund_ = preview_.state == kRefund;
    showPreview();
}

void Tform_gd::showPreview() {
    QPalette p = sg->palette();
    p.setColor(QPalette::Text, refund_ ? QColor(Qt::red) : palette().color(QPalette::Text));
    sg->setPalette(p);

    findChild<QLineEdit*>(QStringLiteral("hykno"))->setText(preview_.memberCard);
    findChild<QLineEdit*>(QStringLiteral("l_zh"))->setText(preview_.table);
    findChild<QLineEdit*>(QStringLiteral("l_hyk"))->setText(preview_.memberText);
    findChild<QLineEdit*>(QStringLiteral("l_ywy"))->setText(preview_.waiter);

    sg->clearContents();
    sg->setRowCount(int(preview_.lines.size()));
    Decimal sum;
    for (int r = 0; r < preview_.lines.size(); ++r) {
        const Line& l = preview_.lines.at(r);
        for (int c = 0; c < ColumnCount; ++c) sg->setItem(r, c, new QTableWidgetItem(l.value(c)));
        sum += Decimal::fromText(l.value(Amount));
    }
    // The total and the waiter appear in the title only while a file is selected.
    if (selectedPath().isEmpty()) GroupBox1->setTitle(QStringLiteral("明细"));
    else
        GroupBox1->setTitle(QStringLiteral(" 合计:") + sum.toString() + QStringLiteral("     服务员:") +
                            preview_.waiter);
}

void Tform_gd::layOutPreviewColumns() {
    // Widths follow the viewport, which is why they are recomputed on show and on every resize.
    const int width = sg->viewport()->width();
    for (int c = 0; c < ColumnCount; ++c) {
        const double f = previewWidth(c);
        sg->setColumnHidden(c, f == 0.0);
        if (f != 0.0) sg->setColumnWidth(c, int(width * f));
    }
}

void Tform_gd::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    layOutPreviewColumns();
}

void Tform_gd::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    layOutPreviewColumns();
}

void Tform_gd::searchTable(const QString& text) {
    QStringList entries;
    for (int i = 0; i < f1->count(); ++i) entries << f1->item(i)->data(FileRole).toString();
    // The search runs over the file names kept in FileRole, in list order.
    const int at = heldsheets::findTable(entries, text);
    if (at >= 0) f1->setCurrentRow(at);  // no match changes nothing
}

void Tform_gd::moveSelection(int delta) {
    if (f1->count() == 0) return;
    // The new row is clamped to the list; with no current row (-1), both Up and Down land on row
    // 0.
    const int row = qBound(0, f1->currentRow() + delta, f1->count() - 1);
    if (row != f1->currentRow()) f1->setCurrentRow(row);
}

void Tform_gd::deleteSelected() {
    const QString path = selectedPath();
    if (path.isEmpty()) return;
    QFile file(path);
    // A failed remove is reported only when the file still exists; a file that is already gone
    // simply drops out of the refreshed list.
    if (!file.remove() && file.exists()) msg::error(file.errorString(), this);
    refreshList();
    // After a delete the first row becomes current, which reloads its preview; an empty list shows
    // an empty preview.
    if (f1->count() > 0) f1->setCurrentRow(0);
    else loadSelected();
}

void Tform_gd::recall() {
    const QString path = selectedPath();
    // With nothing selected, Enter just closes the dialog.
    if (f1->count() == 0 || path.isEmpty()) {
        accept();
        return;
    }
    Tform_pos* pos = pos_.data();
    // When pos_ yields no cashier screen, the dialog closes and the file is left in place.
    if (!pos) {
        accept();
        return;
    }
    if (!loadError_.isEmpty()) {
        // Nothing could be read: the file stays for another try.
        msg::error(loadError_, this);
        return;
    }
    // The file goes first: a sheet that is no longer held (recalled at
    // another till, or not removable) is never put on the screen twice.
    QFile file(path);
    // When the remove fails, the list is refreshed because the file may already be gone, and the
    // screen is left unchanged.
    if (!file.remove()) {
        msg::error(file.errorString(), this);
        refreshList();
        if (f1->count() > 0) f1->setCurrentRow(0);
        else loadSelected();
        return;
    }
    frontdesk::OrderSheet& sheet = pos->sheet();
    sheet.setLines(preview_.lines);
    // The last recalled line becomes current, in the dish-number column.
    sheet.setCurrent(sheet.lineCount() - 1);
    sheet.setCurrentColumn(DishNo);
    pos->setFieldText(QStringLiteral("hykno"), preview_.memberCard);
    pos->setFieldText(QStringLiteral("l_zh"), preview_.table);
    pos->setFieldText(QStringLiteral("l_hyk"), preview_.memberText);
    pos->setFieldText(QStringLiteral("l_ywy"), preview_.waiter);
    // The cashier screen's state comes from refund_, which loadSelected took from the held file.
    pos->setFieldText(QStringLiteral("zhuangtai"), refund_ ? Tform_pos::stateRefund() : Tform_pos::stateSale());
    pos->Recalc();
    accept();
}

// ---- Keys ---------------------------------------------------------------------

// Keys of the list, also taken by the table box before its own.
bool Tform_gd::commonKey(int key) {
    // Esc closes without recalling, Delete removes the selected file, and Return or Enter recalls
    // it.
    switch (key) {
    case Qt::Key_Escape: reject(); return true;
    case Qt::Key_Delete: deleteSelected(); return true;
    case Qt::Key_Return:
    case Qt::Key_Enter: recall(); return true;
    default: return false;
    }
}

bool Tform_gd::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // On the list only the common keys are taken; any other key returns false and reaches the
        // list, so its own navigation still works.
        if (watched == f1) return commonKey(key);
        if (watched == Edit2) {
            if (commonKey(key)) return true;
            // In the table box, Up and Down move the list selection while the cursor stays in the
            // box.
            if (key == Qt::Key_Up || key == Qt::Key_Down) {
                moveSelection(key == Qt::Key_Up ? -1 : 1);
                return true;
            }
            return false;
        }
        // On the preview grid only Esc is taken; every other key goes on to the grid.
        if (watched == sg && key == Qt::Key_Escape) {
            reject();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
