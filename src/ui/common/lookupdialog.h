#pragma once
// A small modal picker. It closes confirmed only while its grid holds a row;
// the opener then reads the key column of the current row and destroys it.
// Enter in the list confirms its current row.
//
//   Tform_splb_cx d(this);
//   if (d.run()) code = d.value("lbno");
#include <QDialog>

class ResultGrid;

class LookupDialog : public QDialog {
    Q_OBJECT
public:
    explicit LookupDialog(QWidget* parent = nullptr);

    // Shows the dialog modally; true when it closed confirmed.
    bool run();
    bool confirmed() const { return confirmed_; }
    // The trimmed text of a column of the current row.
    QString value(const QString& field) const;
    ResultGrid* grid() const { return grid_; }

public slots:
    // Closes confirmed when the grid holds a row; does nothing otherwise.
    void confirm();
    // Closes unconfirmed.
    void cancel();

protected:
    void setGrid(ResultGrid* grid);

private:
    ResultGrid* grid_ = nullptr;
    bool confirmed_ = false;
};
