/*
 * Builds and drives the dish boxes shared by the dish window and the dish dialog. It reads the
 * boxes into a catalog::Dish, fills them from a grid row, and reports the outcome of a save.
 * Proposed numbers are tracked by a dynamic property on the number box. setProposal writes both
 * the text and the property, and any edit by hand clears the property. A change of category
 * replaces the number only while the box text still equals the stored proposal.
 */
#include "catalog/dishfields.h"

#include "catalog/categories.h"
#include "common/messages.h"
#include "common/nodelabel.h"
#include "common/resultgrid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

// Reads each column by name and trims it. setMeal stays text, and fill treats only "1" as a set
// meal.
DishRecord DishRecord::fromGrid(const ResultGrid* g, int row) {
    DishRecord r;
    r.number = g->value(row, QStringLiteral("spno")).trimmed();
    r.name = g->value(row, QStringLiteral("spmc")).trimmed();
    r.unit = g->value(row, QStringLiteral("spdw")).trimmed();
    r.price = g->value(row, QStringLiteral("sj")).trimmed();
    r.category = g->value(row, QStringLiteral("lbno")).trimmed();
    r.setMeal = g->value(row, QStringLiteral("tc")).trimmed();
    r.cost = g->value(row, QStringLiteral("jj")).trimmed();
    r.memberPrice = g->value(row, QStringLiteral("hyj")).trimmed();
    return r;
}

namespace {
// The number the box was given by the numbering, kept on the box itself so
// that a change of category can tell it from a number typed by hand.
const char* const kProposed = "proposedNumber";

void setProposal(QLineEdit* number, const QString& proposal) {
    number->setText(proposal);
    number->setProperty(kProposed, proposal);
}

void forgetProposal(QLineEdit* number) { number->setProperty(kProposed, QString()); }

// Whether the box holds a number of the numbering, not one typed or loaded.
bool holdsProposal(const QLineEdit* number) {
    const QString p = number->property(kProposed).toString();
    // The comparison trims the box text. For example, with proposal 0102 the text " 0102 " still
    // holds it. Once the user types 0103, the textEdited handler has already cleared the property,
    // so the box no longer holds a proposal.
    return !p.isEmpty() && number->text().trimmed() == p;
}

QComboBox* combo(QWidget* parent, const char* name) {
    auto* c = new QComboBox(parent);
    c->setObjectName(QString::fromUtf8(name));
    c->setEditable(true);
    // The box can be typed in, but typed text is never added to the list.
    c->setInsertPolicy(QComboBox::NoInsert);
    return c;
}
}  // namespace

DishFields DishFields::build(QWidget* parent, bool numberNote) {
    DishFields f;
    f.box = new QGroupBox(QStringLiteral("信息编辑"), parent);
    f.edt_lb = combo(f.box, "edt_lb");
    f.edt_bh = new QLineEdit(f.box);
    f.edt_bh->setObjectName(QStringLiteral("edt_bh"));
    f.edt_mc = new QLineEdit(f.box);
    f.edt_mc->setObjectName(QStringLiteral("edt_mc"));
    f.edt_dw = combo(f.box, "edt_dw");
    f.ctc = new QCheckBox(QStringLiteral("套菜"), f.box);
    f.ctc->setObjectName(QStringLiteral("ctc"));
    f.edt_sj = new QLineEdit(f.box);
    f.edt_sj->setObjectName(QStringLiteral("edt_sj"));

    auto* g = new QGridLayout(f.box);
    g->addWidget(new QLabel(QStringLiteral("所属类别："), f.box), 0, 0);
    g->addWidget(f.edt_lb, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("菜品编号："), f.box), 1, 0);
    g->addWidget(f.edt_bh, 1, 1);
    if (numberNote) g->addWidget(new QLabel(QStringLiteral("（菜品编号不填写，系统将自动生成）"), f.box), 1, 2);
    g->addWidget(new QLabel(QStringLiteral("菜品名称："), f.box), 2, 0);
    g->addWidget(f.edt_mc, 2, 1);
    g->addWidget(new QLabel(QStringLiteral("规格："), f.box), 3, 0);
    g->addWidget(f.edt_dw, 3, 1);
    g->addWidget(f.ctc, 3, 2);
    g->addWidget(new QLabel(QStringLiteral("售价："), f.box), 4, 0);
    g->addWidget(f.edt_sj, 4, 1);
    QWidget::setTabOrder(f.edt_lb, f.edt_bh);
    QWidget::setTabOrder(f.edt_bh, f.edt_mc);
    QWidget::setTabOrder(f.edt_mc, f.edt_dw);
    QWidget::setTabOrder(f.edt_dw, f.ctc);
    QWidget::setTabOrder(f.ctc, f.edt_sj);

    // A proposed number belongs to the category it was made for: the number
    // box is left (and the proposal made) by the very click that goes on to
    // choose another category, so a change of category proposes again.
    QLineEdit* number = f.edt_bh;
    QComboBox* category = f.edt_lb;
    // textEdited fires only for user edits, not for setText, so setProposal does not clear its own
    // proposal.
    QObject::connect(number, &QLineEdit::textEdited, number, [number] { forgetProposal(number); });
    QObject::connect(category, &QComboBox::currentTextChanged, number, [number, category] {
        // Skips a number typed or loaded by hand, and skips a box that is read-only or disabled,
        // as in modify mode. The old proposal is cleared before asking again, so an empty
        // category, or one with no proposal, leaves the box empty.
        if (!holdsProposal(number) || number->isReadOnly() || !number->isEnabled()) return;
        number->clear();
        forgetProposal(number);
        const QString c = category->currentText().trimmed();
        if (c.isEmpty()) return;
        const catalog::NumberProposal p = catalog::proposeNumber(nodelabel::code(c));
        // A full category or one that cannot be numbered is reported when the
        // number box is left again.
        if (p.kind == catalog::NumberProposal::Kind::Proposed) setProposal(number, p.number);
    });
    return f;
}

void DishFields::setLists(const QStringList& categoryLabels, const QStringList& unitNames) {
    // Refilling clears the edit text. Setting the index to -1 and then restoring the text keeps
    // what the user had typed without selecting an item.
    const QString category = edt_lb->currentText();
    const QString unit = edt_dw->currentText();
    edt_lb->clear();
    edt_lb->addItems(categoryLabels);
    edt_lb->setCurrentIndex(-1);
    edt_lb->setEditText(category);
    edt_dw->clear();
    edt_dw->addItems(unitNames);
    edt_dw->setCurrentIndex(-1);
    edt_dw->setEditText(unit);
}

catalog::Dish DishFields::dish() const {
    catalog::Dish d;
    d.category = edt_lb->currentText().trimmed();
    d.number = edt_bh->text().trimmed();
    d.name = edt_mc->text().trimmed();
    d.unit = edt_dw->currentText().trimmed();
    d.price = edt_sj->text().trimmed();
    d.setMeal = ctc->isChecked();
    return d;
}

void DishFields::fill(const DishRecord& r) {
    const QString label = catalog::categoryLabel(r.category);
    const int at = edt_lb->findText(label);
    // findText gives -1 when the label is not in the list, so the text is still shown even though
    // no item is selected.
    edt_lb->setCurrentIndex(label.isEmpty() ? -1 : at);
    edt_lb->setEditText(label);
    edt_bh->setText(r.number);
    // The loaded number is no longer treated as a proposal, so a later change of category will not
    // replace it.
    forgetProposal(edt_bh);
    edt_mc->setText(r.name);
    // A unit missing from the list also gives index -1, and the stored unit text is shown anyway.
    edt_dw->setCurrentIndex(edt_dw->findText(r.unit));
    edt_dw->setEditText(r.unit);
    edt_sj->setText(r.price);
    ctc->setChecked(r.setMeal == QLatin1String("1"));
}

void DishFields::blank() {
    edt_bh->clear();
    forgetProposal(edt_bh);
    edt_mc->clear();
    edt_dw->setCurrentIndex(-1);
    edt_dw->setEditText(QString());
    edt_sj->clear();
}

void DishFields::proposeNumber(QWidget* parent) {
    // Runs only while the number box is enabled, editable and empty after trimming, so a typed
    // number is never overwritten.
    if (!edt_bh->isEnabled() || edt_bh->isReadOnly() || !edt_bh->text().trimmed().isEmpty()) return;
    const QString category = edt_lb->currentText().trimmed();
    if (category.isEmpty()) return;
    const catalog::NumberProposal p = catalog::proposeNumber(nodelabel::code(category));
    // None changes nothing. Full warns and sends the focus back to the category. NotInteger shows
    // an error built from the returned number.
    switch (p.kind) {
    case catalog::NumberProposal::Kind::None: break;
    case catalog::NumberProposal::Kind::Proposed: setProposal(edt_bh, p.number); break;
    case catalog::NumberProposal::Kind::Full:
        msg::warn(catalog::kCategoryFull, parent);
        edt_lb->setFocus();
        break;
    case catalog::NumberProposal::Kind::NotInteger: msg::error(catalog::notIntegerText(p.number), parent); break;
    }
}

void DishFields::report(catalog::DishSave result, QWidget* parent,
                        const QString& noCategoryText) {
    // Every outcome, success included, is shown as a message box. Failed leaves the focus where it
    // was.
    switch (result) {
    case catalog::DishSave::Ok: msg::warn(QStringLiteral("保存成功！"), parent); break;
    case catalog::DishSave::NoCategory:
        msg::warn(noCategoryText, parent);
        edt_lb->setFocus();
        break;
    case catalog::DishSave::NoNumber:
        msg::warn(QStringLiteral("商品编码不能为空！"), parent);
        edt_bh->setFocus();
        break;
    case catalog::DishSave::UnknownCategory:
        msg::warn(QStringLiteral("类别编码不存在！"), parent);
        edt_lb->setFocus();
        break;
    case catalog::DishSave::Exists:
        msg::warn(QStringLiteral("该编码已存在！"), parent);
        edt_bh->setFocus();
        break;
    case catalog::DishSave::Failed:
        msg::warn(QStringLiteral("保存失败！"), parent);
        break;
    }
}
