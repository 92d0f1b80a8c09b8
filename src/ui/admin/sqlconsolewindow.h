#pragma once
// 执行语句: the owner runs a query (查询: its rows in the grid and their
// number), edits cells of a one-table result and writes the current row's
// edits (修改), or runs a statement that returns no rows (执行). Errors show
// the database's own text. It reaches the shop's data only (see
// admin/sqlconsole.h), whoever opens it.
#include <QWidget>
#include <memory>

namespace sqlconsole {
class Access;
}

class QLabel;
class QPlainTextEdit;
class QPushButton;
class ResultGrid;

class Tform_zxyj : public QWidget {
    Q_OBJECT
public:
    explicit Tform_zxyj(QWidget* parent = nullptr);
    ~Tform_zxyj() override;
    // Opens the console for the menu: null, after saying why, when it cannot
    // be used on this machine (no console role set up for PostgreSQL).
    static Tform_zxyj* open(QWidget* parent);

    QPlainTextEdit* Memo1;
    QPushButton* BitBtn1;
    QLabel* Label1;
    ResultGrid* DBGrid1;
    QPushButton* BitBtn3;
    QPlainTextEdit* Memo2;
    QPushButton* BitBtn2;

private:
    void runQuery();
    void writeEdits();
    void runStatement();

    QString shownSql_;  // the query whose rows are shown
    std::unique_ptr<sqlconsole::Access> access_;
};
