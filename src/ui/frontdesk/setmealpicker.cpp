/*
 * Puts the catalog's set-meal window into a dialog for the cashier screen. A subclass sends the
 * activation of a set meal to ringUp, and Esc or quit to closing the dialog. The window's
 * add-components button is rewired to a front-desk component picker. Pending grid edits are stored
 * before picking components, before ringing up and at every close.
 */
#include "frontdesk/setmealpicker.h"

#include "catalog/setmealwindow.h"
#include "frontdesk/cashierscreen.h"

#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The set-meal window with the front desk's reactions.
class SetMealPane : public Tform_tcxx {
public:
    // owner_ is the dialog that also parents the pane, so it lives at least as long as the pane.
    SetMealPane(Tform_tcxx_qt* owner) : Tform_tcxx(owner), owner_(owner) {}

protected:
    void setMealActivated(const QString& setMeal) override { owner_->ringUp(setMeal); }
    void escapeOnSetMeals() override { owner_->reject(); }
    void quit() override { owner_->reject(); }

private:
    Tform_tcxx_qt* owner_;
};

}  // namespace

Tform_cf_qt_cx::Tform_cf_qt_cx(Tform_tcxx* setMeals, QWidget* parent) : Tform_cf_cx(setMeals, parent) {
    setObjectName(QStringLiteral("form_cf_qt_cx"));
}

Tform_tcxx_qt::Tform_tcxx_qt(Tform_pos* pos, QWidget* parent) : QDialog(parent), pos_(pos) {
    setObjectName(QStringLiteral("form_tcxx_qt"));
    setWindowTitle(QStringLiteral("套菜信息"));
    tcxx_ = new SetMealPane(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(tcxx_);
    resize(tcxx_->size());

    // 增加成分菜 opens the front desk's own component picker.
    if (auto* add = tcxx_->findChild<QToolButton*>(QStringLiteral("sp_add"))) {
        // Disconnecting every connection from the button to the pane drops the window's own
        // handler, so one click opens only the picker below.
        QObject::disconnect(add, &QToolButton::clicked, tcxx_, nullptr);
        connect(add, &QToolButton::clicked, this, &Tform_tcxx_qt::pickComponents);
    }
}

void Tform_tcxx_qt::pickComponents() {
    tcxx_->storePendingEdits();
    Tform_cf_qt_cx picker(tcxx_, this);
    picker.search();
    picker.exec();
}

void Tform_tcxx_qt::ringUp(const QString& setMeal) {
    // A price just typed for the set meal is what it is sold at.
    tcxx_->storePendingEdits();
    if (pos_) {
        // The set meal is rung up as if it had been typed: its code into edt_cpno, quantity 1,
        // then the screen's dish entry. Without a screen the dialog only closes.
        pos_->setFieldText(QStringLiteral("edt_cpno"), setMeal);
        pos_->setFieldText(QStringLiteral("edt_sl"), QStringLiteral("1"));
        pos_->enterDish();
    }
    accept();
}

// Accept, reject and the close box all end in done(), so typed edits are stored whichever way the
// dialog closes.
void Tform_tcxx_qt::done(int result) {
    tcxx_->storePendingEdits();
    QDialog::done(result);
}
