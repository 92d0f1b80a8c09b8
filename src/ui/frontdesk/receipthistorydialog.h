#pragma once
// 小票历史查询 (form_lscx): the front-desk sheets of one day with the lines of
// the chosen sheet; Space reprints the chosen sheet's receipt and closes, Esc
// closes. Opened modally from the cashier screen, which hands over the
// settings it copied when it opened (receipt title and footers).
#include "db/db.h"
#include "frontdesk/possettings.h"

#include <QDialog>

class QDateEdit;
class ResultGrid;

class Tform_lscx : public QDialog {
    Q_OBJECT
public:
    // With the cashier screen's copy of the front-desk settings.
    explicit Tform_lscx(const frontdesk::PosSettings& settings, QWidget* parent = nullptr);
    // Reads the front-desk settings itself.
    explicit Tform_lscx(QWidget* parent = nullptr);

    // Lists the sheets of the date in dtp1; the last (latest) sheet becomes current.
    void listSheets();
    // Lists the lines of the current sheet.
    void showLines();
    // Space: reprints the current sheet's receipt and closes. When the receipt
    // file cannot be written the error is shown and the dialog stays open.
    void reprint();

    const frontdesk::PosSettings& settings() const { return settings_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();

    frontdesk::PosSettings settings_;
    QDateEdit* dtp1 = nullptr;
    ResultGrid* DBGrid1 = nullptr;
    ResultGrid* DBGrid2 = nullptr;
    db::Result sheets_;
    db::Result lines_;
};
