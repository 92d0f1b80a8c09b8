#pragma once
// 菜品类别: the dish categories, one record at a time (record editor), with
// the tree of categories on the left.
#include <QWidget>

class EditorBinding;
class QCheckBox;
class QLineEdit;
class QTreeWidget;
class QTreeWidgetItem;

class TForm_splb : public QWidget {
    Q_OBJECT
public:
    explicit TForm_splb(QWidget* parent = nullptr);

private:
    void buildTree();
    QTreeWidgetItem* node(const QString& code) const;
    bool loadNode(QTreeWidgetItem* item);
    void clearEditor();
    bool insertStep();
    bool updateStep();
    bool deleteStep();

    QTreeWidget* tv1_;
    QLineEdit* edt_bh_;
    QLineEdit* edt_mc_;
    QLineEdit* edt_bz_;
    QCheckBox* cd_;
    QCheckBox* zf_;
    EditorBinding* editor_;
};
