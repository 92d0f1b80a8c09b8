#pragma once
// 商品信息编辑: adds dishes one after another (add mode) or changes one dish
// (modify mode, number box disabled). Stays open until 返回 or its close box.
#include "catalog/dishfields.h"

#include <QDialog>

class Tform_spxx_tj : public QDialog {
    Q_OBJECT
public:
    enum class Mode { Add, Modify };
    // The opener hands over its category labels and unit names; in modify mode
    // the dish to change.
    Tform_spxx_tj(Mode mode, const QStringList& categoryLabels, const QStringList& unitNames,
                  const DishRecord& dish = {}, QWidget* parent = nullptr);

    Mode mode() const { return mode_; }
    // The number of the dish shown (modify mode).
    QString number() const { return kept_.number; }

private:
    void save();
    // The dish may be saved: a name, a price that is a number, and a price of
    // 0 only when the user says so. Says which field and why when not.
    bool confirmed(const catalog::Dish& d);

    Mode mode_;
    DishFields f_;
    DishRecord kept_;
};
