/*
 * Builds the remark picker for the order line that is current on the cashier screen. The
 * constructor reads that line's index and name once and asks pickers for the remark rows with
 * their ticks, then shows them in two columns: tick mark and remark text. Keys on the grid go
 * through eventFilter. Space flips only rows_ and the tick cell. Enter hands rows_ back to pickers
 * to rebuild the name and writes it to the remembered line.
 */
#include "frontdesk/dishremarks.h"

#include "common/messages.h"
#include "frontdesk/orderline.h"
#include "frontdesk/cashierscreen.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
const QString kTick = QStringLiteral("√");
}

Tform_cp_bz::Tform_cp_bz(Tform_pos* pos, QWidget* parent) : QDialog(parent), pos_(pos) {
    setObjectName(QStringLiteral("form_cp_bz"));
    setWindowTitle(QStringLiteral("菜品备注"));

    sg = new QTableWidget(this);
    sg->setObjectName(QStringLiteral("sg"));
    sg->setColumnCount(2);
    sg->horizontalHeader()->hide();
    sg->verticalHeader()->hide();
    sg->setColumnWidth(0, 30);
    sg->horizontalHeader()->setStretchLastSection(true);
    sg->setSelectionBehavior(QAbstractItemView::SelectRows);
    sg->setSelectionMode(QAbstractItemView::SingleSelection);
    sg->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sg->setTabKeyNavigation(false);
    p1 = new QLabel(this);
    p1->setObjectName(QStringLiteral("p1"));
    p1->setFrameShape(QFrame::Panel);
    p1->setFrameShadow(QFrame::Raised);
    p1->setAlignment(Qt::AlignCenter);
    p1->setMinimumHeight(36);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(sg, 1);
    layout->addWidget(p1);
    resize(300, 360);

    // Without a cashier screen, line_ stays -1 and name_ stays empty, so confirm never writes to
    // any line.
    if (pos_) {
        line_ = pos_->sheet().current();
        name_ = pos_->sheet().cell(line_, orderline::Name).trimmed();
    }
    p1->setText(pickers::plainName(name_));
    QString error;
    listed_ = pickers::remarkRows(name_, &rows_, &error);
    // On failure the grid still shows whatever rows_ holds, but with listed_ false confirm leaves
    // the line's name untouched.
    if (!listed_) msg::error(error, this);
    showRows();
    sg->installEventFilter(this);
    sg->setFocus();
}

void Tform_cp_bz::showRows() {
    sg->setRowCount(int(rows_.size()));
    for (int i = 0; i < rows_.size(); ++i) {
        sg->setItem(i, 0, new QTableWidgetItem(rows_[i].ticked ? kTick : QString()));
        sg->setItem(i, 1, new QTableWidgetItem(rows_[i].text));
    }
    // Making column 1 current selects the whole first row; with an empty list no row is current
    // and toggleCurrent returns at once.
    if (!rows_.isEmpty()) sg->setCurrentCell(0, 1);
}

void Tform_cp_bz::toggleCurrent() {
    const int i = sg->currentRow();
    if (i < 0 || i >= rows_.size()) return;
    rows_[i].ticked = !rows_[i].ticked;
    sg->item(i, 0)->setText(rows_[i].ticked ? kTick : QString());
}

void Tform_cp_bz::confirm() {
    // Without the list the line keeps its remarks.
    if (pos_ && listed_ && !name_.isEmpty() && line_ >= 0 && line_ < pos_->sheet().lineCount()) {
        pos_->sheet().setCell(line_, orderline::Name, pickers::nameWithRemarks(name_, rows_));
        pos_->sheetChanged();
    }
    accept();
}

bool Tform_cp_bz::eventFilter(QObject* o, QEvent* e) {
    if (o == sg && e->type() == QEvent::KeyPress) {
        switch (static_cast<QKeyEvent*>(e)->key()) {
        case Qt::Key_Space: toggleCurrent(); return true;
        case Qt::Key_Return:
        // Keys other than Space and Enter fall through to the dialog, so Esc still closes it
        // without writing.
        case Qt::Key_Enter: confirm(); return true;
        default: break;
        }
    }
    return QDialog::eventFilter(o, e);
}
