#pragma once
// 套菜信息: the set meals (left grid, price editable) and the components of
// the chosen one (right grid, quantity and price editable) with their totals.
// Components are added with the picker Tform_cf_cx and removed without a
// question. An edited cell is stored when its grid moves to another row, on
// 保存 and when the window closes.
//
// The front desk shows the same window modally as its set-meal picker: a
// subclass overrides the hooks below (Enter or a double click on a set meal,
// Esc on the set-meal grid, 退出).
#include <QWidget>

class QGroupBox;
class ResultGrid;

class Tform_tcxx : public QWidget {
    Q_OBJECT
public:
    explicit Tform_tcxx(QWidget* parent = nullptr);

    // The set meal chosen in the set-meal grid; empty when there is none.
    QString currentSetMeal() const;
    bool hasSetMeals() const;
    ResultGrid* setMealGrid() const { return DBGrid2_; }
    ResultGrid* componentGrid() const { return DBGrid1_; }

    // Re-reads the set meals (the first becomes current, its components shown).
    void readSetMeals();
    // Re-reads the components of the current set meal and the totals line.
    void readComponents();
    // Adds a dish to the current set meal with quantity 1 ("该菜品已存在于套菜中！"
    // when it is there already). False when nothing was added.
    bool addComponent(const QString& dish);
    // Stores what was typed into either grid and not stored yet. False when
    // something could not be stored (the message was shown, the cell put back).
    bool storePendingEdits();

protected:
    // Enter or a double click on a set meal of the set-meal grid. The
    // maintenance window does nothing (a double click edits the price).
    virtual void setMealActivated(const QString& setMeal) { Q_UNUSED(setMeal); }
    // Esc on the set-meal grid. The maintenance window does nothing.
    virtual void escapeOnSetMeals() {}
    // 退出.
    virtual void quit() { close(); }

    void closeEvent(QCloseEvent* e) override;

private:
    bool storeSetMealRow(int row);
    bool storeComponentRow(int row);
    bool storeComponentEdits();
    void showTotals();
    void pickComponents();
    void removeComponent();
    void save();

    ResultGrid* DBGrid2_;
    ResultGrid* DBGrid1_;
    QGroupBox* componentsBox_;
    QString shownSetMeal_;  // whose components DBGrid1 shows
};
