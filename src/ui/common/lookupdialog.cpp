/*
 * A modal picker whose result is set only by confirm(). run() resets the result, executes the
 * dialog, and returns whether confirm() closed it.
 */
#include "common/lookupdialog.h"

#include "common/resultgrid.h"

LookupDialog::LookupDialog(QWidget* parent) : QDialog(parent) { setModal(true); }

bool LookupDialog::run() {
    confirmed_ = false;
    exec();
    return confirmed_;
}

QString LookupDialog::value(const QString& field) const {
    return grid_ ? grid_->currentValue(field).trimmed() : QString();
}

void LookupDialog::confirm() {
    if (!grid_ || !grid_->isOpen() || grid_->rows() < 1) return;
    // With no current row, the first row is taken, so value() reads a real row after confirming.
    if (grid_->currentRowIndex() < 0) grid_->setCurrentRowIndex(0);
    confirmed_ = true;
    accept();
}

void LookupDialog::cancel() {
    confirmed_ = false;
    reject();
}

void LookupDialog::setGrid(ResultGrid* grid) {
    grid_ = grid;
    // Enter in the list takes its current row.
    if (grid_) connect(grid_, &ResultGrid::enterPressed, this, &LookupDialog::confirm);
}
