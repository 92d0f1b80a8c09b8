/*
 * Puts the shared dish boxes into a modal dialog with 保存 and 返回, and wires Enter to walk from
 * category through number, name and unit to price, and then to save. save reads the boxes into a
 * Dish and lets confirmed check the name and price. It then inserts the dish in add mode or
 * updates it in modify mode, and DishFields::report shows the outcome. In modify mode the number,
 * cost and member price come from the record handed in, not from the boxes.
 */
#include "catalog/dishdialog.h"

#include "common/decimal.h"
#include "common/formkeys.h"
#include "common/messages.h"
#include "common/numericbox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

Tform_spxx_tj::Tform_spxx_tj(Mode mode, const QStringList& categoryLabels, const QStringList& unitNames,
                             const DishRecord& dish, QWidget* parent)
    : QDialog(parent), mode_(mode), kept_(dish) {
    setObjectName(QStringLiteral("form_spxx_tj"));
    setWindowTitle(QStringLiteral("商品信息编辑"));
    setModal(true);

    f_ = DishFields::build(this, true);
    // The price takes a number only, whatever way the text comes in.
    numericentry::install(f_.edt_sj);
    f_.setLists(categoryLabels, unitNames);
    auto* save = new QPushButton(QStringLiteral("保存"), this);
    save->setObjectName(QStringLiteral("Button1"));
    auto* back = new QPushButton(QStringLiteral("返回"), this);
    back->setObjectName(QStringLiteral("Button2"));
    save->setAutoDefault(false);
    back->setAutoDefault(false);
    connect(save, &QPushButton::clicked, this, &Tform_spxx_tj::save);
    connect(back, &QPushButton::clicked, this, &QDialog::close);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(save);
    buttons->addWidget(back);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(f_.box);
    layout->addLayout(buttons);

    // Choosing or typing a category goes on to the number while it may be typed.
    auto toNumber = [this] {
        if (f_.edt_bh->isEnabled()) f_.edt_bh->setFocus(Qt::OtherFocusReason);
    };
    connect(f_.edt_lb, &QComboBox::textActivated, this, toNumber);
    // This runs on every keystroke in the category box, so the first character typed both
    // completes the category and moves the focus on to the number box.
    connect(f_.edt_lb->lineEdit(), &QLineEdit::textEdited, this, [this, toNumber](const QString& typed) {
        // What is typed is completed to the first category it begins.
        if (!typed.isEmpty()) {
            for (int i = 0; i < f_.edt_lb->count(); ++i) {
                // The first item in list order wins. For example, with items A1 and A2, typing a
                // selects A1, and setCurrentIndex replaces the typed text with the whole item.
                if (f_.edt_lb->itemText(i).startsWith(typed, Qt::CaseInsensitive)) {
                    f_.edt_lb->setCurrentIndex(i);
                    break;
                }
            }
        }
        toNumber();
    });
    // In modify mode the number box is disabled, so Enter skips it and goes to the name.
    formkeys::onEnter(f_.edt_lb, [this] {
        (f_.edt_bh->isEnabled() ? static_cast<QWidget*>(f_.edt_bh) : f_.edt_mc)->setFocus(Qt::TabFocusReason);
    });
    formkeys::enterMovesTo(f_.edt_bh, f_.edt_mc);
    formkeys::enterMovesTo(f_.edt_mc, f_.edt_dw);
    formkeys::enterMovesTo(f_.edt_dw, f_.edt_sj);
    formkeys::onEnter(f_.edt_sj, [this] { Tform_spxx_tj::save(); });
    // Leaving an empty number box asks the numbering for the next number of the chosen category.
    formkeys::onLeave(f_.edt_bh, [this] { f_.proposeNumber(this); });

    // In modify mode the number cannot be changed, because save writes under the kept number
    // anyway.
    if (mode_ == Mode::Modify) {
        f_.fill(kept_);
        f_.edt_bh->setEnabled(false);
    } else {
        f_.edt_bh->setEnabled(true);
    }
}

bool Tform_spxx_tj::confirmed(const catalog::Dish& d) {
    // A missing category or number is reported by the save itself.
    if (d.category.isEmpty() || (mode_ == Mode::Add && d.number.isEmpty())) return true;
    if (d.name.isEmpty()) {
        msg::warn(QStringLiteral("菜品名称不能为空！"), this);
        f_.edt_mc->setFocus();
        return false;
    }
    bool number = true;
    // An empty price skips the parse and keeps a default Decimal, which then goes through the zero
    // check below.
    const Decimal price = d.price.isEmpty() ? Decimal() : Decimal::parse(d.price, &number);
    if (!d.price.isEmpty() && !number) {
        msg::warn(QStringLiteral("售价必须是数字！"), this);
        f_.edt_sj->setFocus();
        f_.edt_sj->selectAll();
        return false;
    }
    // A dish may be given away, but a price forgotten is asked about.
    if (price.isZero() && msg::yesNo(QStringLiteral("售价为0，是否保存？"), this) != msg::Answer::Yes) {
        f_.edt_sj->setFocus();
        return false;
    }
    return true;
}

void Tform_spxx_tj::save() {
    catalog::Dish d = f_.dish();
    if (!confirmed(d)) return;
    if (mode_ == Mode::Add) {
        const catalog::DishSave r = catalog::insertDish(d);
        // On a refused or failed insert the boxes stay as typed, so the user can correct them and
        // save again.
        f_.report(r, this);
        if (r != catalog::DishSave::Ok) return;
        // The next dish of the same category can be typed at once.
        f_.blank();
        f_.edt_bh->setFocus();
        return;
    }
    // The update is keyed by the kept number, and it carries over the kept cost and member price,
    // which no box shows.
    d.number = kept_.number;
    d.keptCost = kept_.cost;
    d.keptMemberPrice = kept_.memberPrice;
    f_.report(catalog::updateDish(d), this);
}
