#pragma once
// The window of a short coded list (code, name, note), one record at a time
// in the record editor beside a tree of the stored records under a root node
// named after the window: the units (单位规格) and the dish remarks (菜品备注).
// Codes are levelled by length; a code with codes of the next level below it
// cannot be deleted.
#include "catalog/categories.h"

#include <QWidget>

class EditorBinding;
class QLineEdit;
class QTreeWidget;
class QTreeWidgetItem;

class CodeListWindow : public QWidget {
    Q_OBJECT
public:
    CodeListWindow(catalog::CodeList list, const QString& caption, QWidget* parent = nullptr);

private:
    void buildTree();
    QTreeWidgetItem* node(const QString& code) const;
    bool loadNode(QTreeWidgetItem* item);
    void clearEditor();
    bool insertStep();
    bool updateStep();
    bool deleteStep();
    bool mayRemove();

    catalog::CodeList list_;
    QString caption_;
    QTreeWidget* tv1_;
    QTreeWidgetItem* root_ = nullptr;
    QLineEdit* edt_bh_;
    QLineEdit* edt_mc_;
    QLineEdit* edt_bz_;
    EditorBinding* editor_;
};
