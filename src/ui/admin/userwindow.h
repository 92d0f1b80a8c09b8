#pragma once
// 用户添加: adds, renames and deletes the operators, one at a time (record
// editor) beside a grid of every user but the administrator, who is never
// listed here. A new user's password is the empty one.
#include <QWidget>

class EditorBinding;
class QLineEdit;
class ResultGrid;

class Tform_user : public QWidget {
    Q_OBJECT
public:
    explicit Tform_user(QWidget* parent = nullptr);

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void loadGrid();
    bool loadRow(int row);
    bool insertStep();
    bool updateStep();
    bool deleteStep();

    ResultGrid* DBGrid1;
    QLineEdit* edt_mc;
    QLineEdit* mc;
    EditorBinding* editor_;
};
