#pragma once
// The conditions and the result of the member card query and the combined
// member query: search text, registration date, validity, amount spent and
// current points ranges (and, for the combined query, birthdays due within
// a number of days); the found cards with a footer of sums.
#include <QWidget>

class QCheckBox;
class QDateEdit;
class QLineEdit;
class QTableWidget;
class ResultGrid;

class MemberSearchPanel : public QWidget {
    Q_OBJECT
public:
    // combined: the combined query (birthdays, cards without points account,
    // pickers preset to today).
    MemberSearchPanel(bool combined, QWidget* parent);
    ResultGrid* grid() const { return grid_; }
    // Runs the query; false when a condition was refused (message shown).
    bool runQuery();
    // The footer's texts, one per grid column.
    QStringList footer() const;

private:
    void showFooter();

    bool combined_;
    QLineEdit* e1_;
    QCheckBox *c1_, *c2_, *c3_, *c4_, *c5_ = nullptr;
    QDateEdit *dtp1_, *dtp2_, *dtp3_, *dtp4_;
    QLineEdit *edit1_, *edit2_, *edit3_, *edit4_, *edit5_ = nullptr;
    ResultGrid* grid_;
    QTableWidget* footer_;
};
