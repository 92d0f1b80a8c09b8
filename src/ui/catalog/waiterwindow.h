#pragma once
// 服务员信息: the waiters the cashier credits a sale to, one record at a time
// (record editor) over a grid of the stored waiters. The administrator's code
// 1001 is never listed. What is saved here reaches the cashier's waiter
// picker at its next opening.
#include <QWidget>

class EditorBinding;
class QLineEdit;
class ResultGrid;

class Tform_ywy : public QWidget {
    Q_OBJECT
public:
    explicit Tform_ywy(QWidget* parent = nullptr);

private:
    void readGrid(const QString& position = QString());
    bool loadCurrent();
    void clearEditor();
    bool insertStep();
    bool updateStep();
    bool deleteStep();
    void listChanged();

    QLineEdit* edt_mc_;  // the waiter's code, the key box
    QLineEdit* mc_;      // the name
    ResultGrid* DBGrid1_;
    EditorBinding* editor_;
};
