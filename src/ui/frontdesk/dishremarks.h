#pragma once
// 菜品备注: the remarks of the order line that is current on the cashier
// screen. Every remark of the list, ticked when the line carries it; Space
// ticks or unticks the current row, Enter writes the line's plain name
// followed by the ticked remarks (replacing the ones it had), Esc closes
// without change.
#include "frontdesk/pickers.h"

#include <QDialog>

class QLabel;
class QTableWidget;
class Tform_pos;

class Tform_cp_bz : public QDialog {
    Q_OBJECT
public:
    explicit Tform_cp_bz(Tform_pos* pos, QWidget* parent = nullptr);

    // Space: switches the tick of the current row.
    void toggleCurrent();
    // Enter: writes the remarks into the line and closes.
    void confirm();

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void showRows();

    Tform_pos* pos_;
    int line_ = -1;  // the order line whose remarks these are
    QString name_;   // its name when the picker opened
    QVector<pickers::RemarkRow> rows_;
    bool listed_ = false;  // the remark list could be read
    QTableWidget* sg;
    QLabel* p1;
};
