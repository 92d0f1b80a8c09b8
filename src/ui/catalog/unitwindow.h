#pragma once
// 单位规格: the units and specifications offered when a dish is edited, one
// record at a time (record editor), under the root node "单位规格".
#include <QWidget>

class EditorBinding;
class QLineEdit;
class QTreeWidget;
class QTreeWidgetItem;

class Tform_spdw : public QWidget {
    Q_OBJECT
public:
    explicit Tform_spdw(QWidget* parent = nullptr);

private:
    void buildTree();
    QTreeWidgetItem* node(const QString& code) const;
    bool loadNode(QTreeWidgetItem* item);
    void clearEditor();
    bool insertStep();
    bool updateStep();
    bool deleteStep();
    bool mayRemove();

    QTreeWidget* tv1_;
    QTreeWidgetItem* root_ = nullptr;
    QLineEdit* edt_bh_;
    QLineEdit* edt_mc_;
    QLineEdit* edt_bz_;
    EditorBinding* editor_;
};
