/*
 * Implements the stored-value card issue window: a toolbar, a grid listing the cards, and an edit
 * box for one card, tied together by an EditorBinding whose steps call back into this class. New
 * cards go through insertStep and storedvalue::issue, changes through updateStep, and deletions
 * through deleteStep. runGrid reloads the list and moves the cursor back to the card concerned.
 * The filling_ flag marks date changes made by code so they do not count as edits. The binding's
 * leaveCheck must pass before a search, a header sort or closing goes ahead.
 */
#include "cards/prepaidcardwindow.h"

#include "cards/prepaidcardlookup.h"
#include "cards/membercards.h"
#include "cards/storedvalue.h"
#include "common/editorbinding.h"
#include "common/formkeys.h"
#include "common/messages.h"
#include "common/numericbox.h"
#include "common/resultgrid.h"
#include "common/toolbuttons.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
QLineEdit* box(QWidget* parent, const char* name, bool readOnly = false) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromUtf8(name));
    e->setReadOnly(readOnly);
    return e;
}
QDateEdit* datePicker(QWidget* parent, const char* name) {
    auto* d = new QDateEdit(parent);
    d->setObjectName(QString::fromUtf8(name));
    d->setCalendarPopup(true);
    d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    return d;
}
QComboBox* combo(QWidget* parent, const char* name, const QStringList& items) {
    auto* c = new QComboBox(parent);
    c->setObjectName(QString::fromUtf8(name));
    c->addItems(items);
    // Index -1 leaves the combo blank, so state and sex show nothing until chosen or loaded.
    c->setCurrentIndex(-1);
    return c;
}
}  // namespace

Tform_czk::Tform_czk(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("form_czk"));
    setWindowTitle(QStringLiteral("储值卡发放"));

    QToolBar* bar = toolbuttons::bar(this);
    toolbuttons::add(bar, "sp_add", QStringLiteral("新建"));
    toolbuttons::add(bar, "sp_delete", QStringLiteral("删除"));
    toolbuttons::add(bar, "cmbSave", QStringLiteral("保存"));
    QToolButton* find = toolbuttons::add(bar, "sp_search", QStringLiteral("查找"));
    toolbuttons::add(bar, "sp_sx", QStringLiteral("刷新"));
    QToolButton* quit = toolbuttons::add(bar, "SpeedButton1", QStringLiteral("退出"));
    connect(quit, &QToolButton::clicked, this, &QWidget::close);
    connect(find, &QToolButton::clicked, this, &Tform_czk::search);

    auto* browse = new QGroupBox(QStringLiteral("信息浏览"), this);
    DBGrid1_ = new ResultGrid(browse);
    DBGrid1_->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1_->setColumns(prepaidCardColumns());
    (new QVBoxLayout(browse))->addWidget(DBGrid1_);

    auto* edit = new QGroupBox(QStringLiteral("信息编辑"), this);
    edt_bh_ = box(edit, "edt_bh");
    edt_mm_ = box(edit, "edt_mm");
    // The PIN box echoes as password characters.
    edt_mm_->setEchoMode(QLineEdit::Password);
    edt_zt_ = combo(edit, "edt_zt", {QStringLiteral("启用"), QStringLiteral("停用"), QStringLiteral("挂失")});
    edt_ffje_ = box(edit, "edt_ffje");
    numericentry::install(edt_ffje_);
    // Added, deducted, spent and balance are only filled from the stored card; cardOf takes none
    // of them, so insert and update never write them.
    edt_jiaqian_ = box(edit, "edt_jiaqian", true);
    edt_jianqian_ = box(edit, "edt_jianqian", true);
    edt_xf_ = box(edit, "edt_xf", true);
    edt_ye_ = box(edit, "edt_ye", true);
    edt_mc_ = box(edit, "edt_mc");
    dtp1_ = datePicker(edit, "dtp1");
    dtp2_ = datePicker(edit, "dtp2");
    edt_fr_ = combo(edit, "edt_fr", {QStringLiteral("男"), QStringLiteral("女")});
    edt_dh_ = box(edit, "edt_dh");
    edt_wtr_ = box(edit, "edt_wtr");
    edt_dz_ = box(edit, "edt_dz");
    edt_ss_ = box(edit, "edt_ss");
    dtp3_ = datePicker(edit, "dtp3");
    edt_bz_ = box(edit, "edt_bz");

    auto* g = new QGridLayout(edit);
    // Logical column 0 uses grid columns 0 and 1, and column 1 uses 2 and 3.
    auto put = [&](int row, int col, const QString& label, QWidget* w) {
        g->addWidget(new QLabel(label, edit), row, col * 2);
        g->addWidget(w, row, col * 2 + 1);
    };
    put(0, 0, QStringLiteral("储值卡编号："), edt_bh_);
    put(1, 0, QStringLiteral("密码:"), edt_mm_);
    put(2, 0, QStringLiteral("状态:"), edt_zt_);
    put(3, 0, QStringLiteral("发放金额:"), edt_ffje_);
    put(4, 0, QStringLiteral("加钱:"), edt_jiaqian_);
    put(5, 0, QStringLiteral("减钱:"), edt_jianqian_);
    put(6, 0, QStringLiteral("消费金额:"), edt_xf_);
    put(7, 0, QStringLiteral("余额:"), edt_ye_);
    put(0, 1, QStringLiteral("持卡人姓名："), edt_mc_);
    put(1, 1, QStringLiteral("生效日期："), dtp1_);
    put(2, 1, QStringLiteral("结束日期："), dtp2_);
    put(3, 1, QStringLiteral("性别："), edt_fr_);
    put(4, 1, QStringLiteral("联系电话："), edt_dh_);
    put(5, 1, QStringLiteral("身份证号码："), edt_wtr_);
    put(6, 1, QStringLiteral("工作单位："), edt_dz_);
    put(7, 1, QStringLiteral("家庭住址："), edt_ss_);
    put(8, 1, QStringLiteral("出生日期："), dtp3_);
    put(9, 1, QStringLiteral("备注："), edt_bz_);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(bar);
    layout->addWidget(browse, 1);
    layout->addWidget(edit);

    RecordEditor::Steps steps;
    // The binding calls these back. insert, update and remove return whether the step succeeded.
    steps.insert = [this] { return insertStep(); };
    steps.update = [this] { return updateStep(); };
    steps.remove = [this] { return deleteStep(); };
    steps.clear = [this] { clearEditor(); };
    steps.rebuildList = [this] { runGrid(); };
    // 新建 and a successful issue both end on the next number proposed.
    steps.focusKey = [this] { propose(); };
    // Every state change of the editor sets again which fields are locked.
    steps.stateChanged = [this](RecordEditor::State) { lockFixedFields(); };
    editor_ = new EditorBinding(this, steps);
    for (QLineEdit* e : {edt_bh_, edt_mm_, edt_ffje_, edt_mc_, edt_dh_, edt_wtr_, edt_dz_, edt_ss_, edt_bz_})
        editor_->watch(e);
    editor_->watch(edt_zt_);
    editor_->watch(edt_fr_);
    // The date pickers are wired by hand: a date change counts as an edit only while filling_ is
    // false, so loading a card or presetting dates leaves the editor's state alone.
    for (QDateEdit* d : {dtp1_, dtp2_, dtp3_})
        connect(d, &QDateEdit::dateChanged, this, [this] {
            if (!filling_) editor_->editor().fieldChanged();
        });
    // The card number box is the record's key box.
    editor_->setKeyBox(edt_bh_);
    editor_->connectButtons();

    QWidget* chain[] = {edt_bh_, edt_mm_, edt_zt_, edt_ffje_, edt_mc_, dtp1_, dtp2_,
                        edt_fr_, edt_dh_, edt_wtr_, edt_dz_, edt_ss_, dtp3_, edt_bz_};
    // Enter moves through these widgets in order; the loop stops one short, so the last box, 备注,
    // instead saves on Enter.
    for (size_t i = 0; i + 1 < std::size(chain); ++i) formkeys::enterMovesTo(chain[i], chain[i + 1]);
    formkeys::onEnter(edt_bz_, [this] { editor_->save(); });
    // Leaving the password box may fill it from the card number; see fillPassword.
    formkeys::onLeave(edt_mm_, [this] { fillPassword(); });

    connect(DBGrid1_, &ResultGrid::rowClicked, this, [this](int) {
        // A row click loads that card through choose, with loadCurrent as the loader, and only
        // when the grid has rows.
        if (DBGrid1_->rows() > 0) editor_->choose([this] { return loadCurrent(); });
    });
    // The title click sorts after the leave check here.
    DBGrid1_->setTitleSort(false);
    DBGrid1_->horizontalHeader()->setSectionsClickable(true);
    connect(DBGrid1_->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
        const QList<GridColumn>& cols = DBGrid1_->gridColumns();
        if (section < 0 || section >= cols.size() || !editor_->leaveCheck()) return;
        // The direction flips with each accepted header click, whatever column is clicked, so two
        // clicks on different columns sort them in opposite directions.
        DBGrid1_->sortBy(cols[section].field, nextAscending_ ? Qt::AscendingOrder : Qt::DescendingOrder);
        nextAscending_ = !nextAscending_;
    });

    // filling_ is raised so these presets do not count as edits: start and birth date today, and
    // end date 18250 days after today.
    filling_ = true;
    dtp1_->setDate(QDate::currentDate());
    dtp2_->setDate(QDate::currentDate().addDays(18250));
    dtp3_->setDate(QDate::currentDate());
    filling_ = false;
    runGrid();
    // The list is loaded before the editor is cleared.
    editor_->clear();
}

// Reloads every card and puts the cursor back: on a card just issued (inserted_) first, else on
// the loaded key. inserted_ is used once, then cleared.
void Tform_czk::runGrid() {
    const db::Result r = storedvalue::cards();
    if (!r.ok()) msg::error(r.error(), this);
    DBGrid1_->setResult(r);
    if (!inserted_.isEmpty()) DBGrid1_->locate(QStringLiteral("czkno"), inserted_);
    else if (!editor_->loadedKey().isEmpty()) DBGrid1_->locate(QStringLiteral("czkno"), editor_->loadedKey());
    inserted_.clear();
}

// Reads the grid's current czkno again from storage. When no card comes back it returns false and
// the form stays as it was.
bool Tform_czk::loadCurrent() {
    const auto c = storedvalue::card(DBGrid1_->currentValue(QStringLiteral("czkno")));
    if (!c) return false;
    filling_ = true;
    edt_bh_->setText(c->czkno);
    // The stored PIN is never shown; a box left empty keeps it.
    edt_mm_->clear();
    // findText gives -1 for a state not in the list, which leaves the combo blank; the same holds
    // for sex below.
    edt_zt_->setCurrentIndex(edt_zt_->findText(c->zt));
    edt_ffje_->setText(c->ffje);
    edt_jiaqian_->setText(c->jiaqian);
    edt_jianqian_->setText(c->jianqian);
    edt_xf_->setText(c->xfje);
    edt_ye_->setText(c->ye);
    edt_mc_->setText(c->xm);
    // An invalid stored date leaves the picker at its previous date rather than blanking it.
    if (c->ksrq.isValid()) dtp1_->setDate(c->ksrq);
    if (c->jsrq.isValid()) dtp2_->setDate(c->jsrq);
    if (c->csrq.isValid()) dtp3_->setDate(c->csrq);
    edt_fr_->setCurrentIndex(edt_fr_->findText(c->xb));
    edt_dh_->setText(c->dh);
    edt_wtr_->setText(c->sfz);
    edt_dz_->setText(c->gzdw);
    edt_ss_->setText(c->jtzz);
    edt_bz_->setText(c->bz);
    filling_ = false;
    return true;
}

void Tform_czk::clearEditor() {
    // The dates keep their values.
    for (QLineEdit* e : {edt_bh_, edt_mm_, edt_ffje_, edt_jiaqian_, edt_jianqian_, edt_xf_, edt_ye_, edt_mc_, edt_dh_,
                         edt_wtr_, edt_dz_, edt_ss_, edt_bz_})
        e->clear();
    // Index -1 blanks both combos, unlike the dates.
    edt_zt_->setCurrentIndex(-1);
    edt_fr_->setCurrentIndex(-1);
}

void Tform_czk::propose() {
    // The next number comes from storage, and the state starts at index 0.
    edt_bh_->setText(storedvalue::nextNumber());
    edt_zt_->setCurrentIndex(0);  // 启用
    // A proposal is not typing: the editor stays Empty.
    editor_->editor().setState(RecordEditor::State::Empty);
    edt_bh_->setFocus();
}

void Tform_czk::addNew() { editor_->addNew(); }

void Tform_czk::lockFixedFields() {
    // Number (the key box, locked by the binding), holder and issued amount
    // are fixed once the card is issued.
    const bool stored = editor_->editor().keyLocked();
    edt_mc_->setReadOnly(stored);
    edt_ffje_->setReadOnly(stored);
}

void Tform_czk::fillPassword() {
    // A new card left without a password takes its number.
    if (editor_->state() == RecordEditor::State::New && edt_mm_->text().isEmpty())
        edt_mm_->setText(edt_bh_->text().trimmed());
}

namespace {
storedvalue::Card cardOf(const QString& czkno, const QString& xm, const QString& zt, const QString& xb,
                         const QString& jtzz, const QString& sfz, const QString& dh, const QString& gzdw,
                         const QString& bz, const QDate& csrq, const QDate& ksrq, const QDate& jsrq) {
    storedvalue::Card c;
    c.czkno = czkno;
    c.xm = xm;
    c.zt = zt;
    c.xb = xb;
    c.jtzz = jtzz;
    c.sfz = sfz;
    c.dh = dh;
    c.gzdw = gzdw;
    c.bz = bz;
    c.csrq = csrq;
    c.ksrq = ksrq;
    c.jsrq = jsrq;
    return c;
}
}  // namespace

bool Tform_czk::insertStep() {
    // The card is stored under the number the till looks up when its number
    // is typed there; the box shows that form and the operator is told. A
    // password taken from the number follows it.
    const QString typed = edt_bh_->text().trimmed();
    const QString stored = storedvalue::storedNumber(typed);
    // The number is rewritten only when an issued amount is given, so an empty amount reaches
    // issue unchanged and gets its own message.
    if (stored != typed && !edt_ffje_->text().trimmed().isEmpty()) {
        // The password follows the number only when it still equals the typed number, as
        // fillPassword would have set it.
        if (edt_mm_->text() == typed) edt_mm_->setText(stored);
        edt_bh_->setText(stored);
        msg::warn(cards::filledMessage(typed, stored), this);
    }
    // Address comes from edt_ss_, identity number from edt_wtr_ and work unit from edt_dz_,
    // matching their labels. Birth, start and end dates come from dtp3, dtp1 and dtp2.
    const storedvalue::Card c = cardOf(edt_bh_->text(), edt_mc_->text(), edt_zt_->currentText(), edt_fr_->currentText(),
                                       edt_ss_->text(), edt_wtr_->text(), edt_dh_->text(), edt_dz_->text(),
                                       edt_bz_->text(), dtp3_->date(), dtp1_->date(), dtp2_->date());
    QString error;
    switch (storedvalue::issue(c, edt_ffje_->text(), edt_mm_->text(), &error)) {
    case storedvalue::SaveResult::Ok:
        msg::warn(QStringLiteral("保存成功！"), this);
        // Kept so that the next runGrid places the cursor on the new card.
        inserted_ = c.czkno.trimmed();
        return true;
    case storedvalue::SaveResult::EmptyAmount:
        msg::warn(QStringLiteral("储值卡金额不能为空！"), this);
        edt_ffje_->setFocus();
        return false;
    case storedvalue::SaveResult::EmptyNumber:
        msg::warn(QStringLiteral("会员卡号不能为空！"), this);
        edt_bh_->setFocus();
        return false;
    case storedvalue::SaveResult::Exists:
        msg::warn(QStringLiteral("该会员卡号已存在！"), this);
        edt_bh_->setFocus();
        return false;
    case storedvalue::SaveResult::Failed:
    // Failed and Missing both fall through to the generic failure message below.
    case storedvalue::SaveResult::Missing: break;
    }
    msg::warn(QStringLiteral("保存失败！"), this);
    return false;
}

bool Tform_czk::updateStep() {
    // The key loaded earlier, not the box text, is used both as the key and as the card's number.
    const QString key = editor_->loadedKey();
    const storedvalue::Card c = cardOf(key, edt_mc_->text(), edt_zt_->currentText(), edt_fr_->currentText(),
                                       edt_ss_->text(), edt_wtr_->text(), edt_dh_->text(), edt_dz_->text(),
                                       edt_bz_->text(), dtp3_->date(), dtp1_->date(), dtp2_->date());
    // Any result other than Ok counts as failure. An empty password box keeps the stored PIN, as
    // loadCurrent notes.
    if (storedvalue::update(key, c, edt_mm_->text()) != storedvalue::SaveResult::Ok) {
        msg::warn(QStringLiteral("保存失败！"), this);
        return false;
    }
    msg::warn(QStringLiteral("保存成功！"), this);
    // inserted_ is empty here, so runGrid relocates the cursor on the loaded key.
    runGrid();
    filling_ = true;
    edt_mm_->clear();  // the new PIN is stored; the box never keeps it
    filling_ = false;
    return true;
}

bool Tform_czk::deleteStep() {
    QString error;
    // The card is removed by the loaded key, and its error text is shown as an error.
    if (!storedvalue::remove(editor_->loadedKey(), &error)) {
        msg::error(error, this);
        return false;
    }
    runGrid();
    return true;
}

void Tform_czk::search() {
    if (!editor_->leaveCheck()) return;
    QString number;
    {
        Tform_czk_cx d(this);
        // A cancelled dialog returns here with the list and the editor untouched.
        if (!d.run()) return;
        number = d.value(QStringLiteral("czkno"));
    }
    runGrid();
    // The list is reloaded before the chosen number is located, and the card is loaded only when
    // locate finds it.
    if (DBGrid1_->locate(QStringLiteral("czkno"), number)) editor_->load([this] { return loadCurrent(); });
}

void Tform_czk::closeEvent(QCloseEvent* e) {
    // The window stays open when leaveCheck refuses.
    if (!editor_->leaveCheck()) {
        e->ignore();
        return;
    }
    QWidget::closeEvent(e);
}
