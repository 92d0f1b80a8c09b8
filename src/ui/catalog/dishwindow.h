#pragma once
// 菜品信息管理: the dish catalogue. A category tree chooses the dishes shown
// in the grid; a click on a dish loads it into the editor (record editor,
// saved with Enter in the price box); 新建 and 修改 open the dialog
// Tform_spxx_tj; 查找 opens the dish lookup; 导出 writes the grid to a
// spreadsheet.
#include "catalog/dishes.h"
#include "catalog/dishfields.h"

#include <QWidget>

class EditorBinding;
class QTreeWidget;
class QTreeWidgetItem;
class ResultGrid;

class Tform_spxx : public QWidget {
    Q_OBJECT
public:
    explicit Tform_spxx(QWidget* parent = nullptr);

    // The statement behind the grid (re-run after changes).
    const catalog::Query& gridQuery() const { return query_; }

protected:
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void buildLists();
    void chooseNode(QTreeWidgetItem* item);
    void runGrid();
    bool loadCurrent();
    void clearEditor();
    bool insertStep();
    bool updateStep();
    bool deleteStep();
    void addDishes();
    void modifyDish();
    void search();
    void exportGrid();
    QStringList categoryLabels() const;
    QStringList unitNames() const;

    QTreeWidget* tv1_;
    ResultGrid* grid_;
    DishFields f_;
    EditorBinding* editor_;
    catalog::Query query_;
    QString keptCost_;
    QString keptMemberPrice_;
    // The node that was current when the mouse went down on the tree (only
    // compared, never used).
    QTreeWidgetItem* currentAtPress_ = nullptr;
};
