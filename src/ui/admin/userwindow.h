#pragma once
// 用户添加: adds, renames and deletes the operators, one at a time (record
// editor) beside a grid of every user but the administrator, who is never
// listed here. The owner gives a new user a first password (typed twice,
// stored hashed; empty when none is typed); afterwards the user changes it in
// 修改密码.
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
    QLineEdit* edt_pass;   // 初始密码
    QLineEdit* edt_pass2;  // 重输密码
    EditorBinding* editor_;
};
