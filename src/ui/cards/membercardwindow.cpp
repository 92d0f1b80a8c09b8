/*
 * Runs the member card window: a toolbar, an editor of one card's fields and the card list. An
 * EditorBinding drives new, save and delete, calling back into the window through the steps set in
 * the constructor (insert, update, delete, clear and list rebuild). While the window itself fills
 * the editor, filling_ keeps those changes from counting as edits, and pinTyped_ records whether
 * the operator typed a new wallet password. Other windows are reached by name through screens: the
 * picker answers in this window's property "hykno", and the points and balance screens are handed
 * "cardNumber".
 */
#include "cards/membercardwindow.h"

#include "app/screens.h"
#include "cards/membercards.h"
#include "common/editorbinding.h"
#include "common/formkeys.h"
#include "common/gridexport.h"
#include "common/messages.h"
#include "common/resultgrid.h"
#include "common/toolbuttons.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
QDate today() { return QDate::currentDate(); }
}  // namespace

// Every box is a named child of the window, so it can be found by its object name.
QLineEdit* Tform_hyk::box(const char* name) {
    auto* e = new QLineEdit(this);
    e->setObjectName(QString::fromUtf8(name));
    return e;
}

// The figure boxes are only shown: loadRow fills them from the list and cardFrom never reads them,
// so they are not saved.
QLineEdit* Tform_hyk::figure(const char* name) {
    QLineEdit* e = box(name);
    e->setReadOnly(true);
    return e;
}

Tform_hyk::Tform_hyk(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("form_hyk"));
    setWindowTitle(QStringLiteral("会员卡信息"));

    QToolBar* bar = toolbuttons::bar(this);
    toolbuttons::add(bar, "sp_add", QStringLiteral("新建"));
    QToolButton* del = toolbuttons::add(bar, "sp_delete", QStringLiteral("删除"));
    toolbuttons::add(bar, "cmbSave", QStringLiteral("保存"));
    QToolButton* find = toolbuttons::add(bar, "sp_search", QStringLiteral("查找"));
    toolbuttons::add(bar, "sp_sx", QStringLiteral("刷新"));
    QToolButton* print = toolbuttons::add(bar, "SPprint", QStringLiteral("打印"));
    QToolButton* quit = toolbuttons::add(bar, "SpeedButton1", QStringLiteral("退出"));
    // Closing goes through closeEvent, which asks the editor first.
    connect(quit, &QToolButton::clicked, this, &QWidget::close);

    auto* edit = new QGroupBox(QStringLiteral("信息编辑"), this);
    edt_bh_ = box("edt_bh");
    edt_mc_ = box("edt_mc");
    edt_dh_ = box("edt_dh");
    edt_wtr_ = box("edt_wtr");
    edt_dz_ = box("edt_dz");
    edt_ss_ = box("edt_ss");
    edt_bz_ = box("edt_bz");
    edt_mm_ = box("edt_mm");
    edt_zt_ = new QComboBox(this);
    edt_zt_->setObjectName(QStringLiteral("edt_zt"));
    // loadRow picks the status by its text, so these texts must match the stored status values.
    edt_zt_->addItems({QStringLiteral("启用"), QStringLiteral("停用"), QStringLiteral("挂失")});
    edt_fr_ = new QComboBox(this);
    edt_fr_->setObjectName(QStringLiteral("edt_fr"));
    edt_fr_->addItems({QStringLiteral("女"), QStringLiteral("男")});
    auto date = [this](const char* name) {
        auto* d = new QDateEdit(this);
        d->setObjectName(QString::fromUtf8(name));
        d->setCalendarPopup(true);
        // All three dates start at today; the validity end is then set 18250 days later.
        d->setDisplayFormat(QStringLiteral("yyyy年M月d日"));
        d->setDate(today());
        return d;
    };
    dtp1_ = date("dtp1");
    dtp2_ = date("dtp2");
    dtp3_ = date("dtp3");
    dtp2_->setDate(today().addDays(18250));
    edt_jf_ = figure("edt_jf");
    edt_xfje_ = figure("edt_xfje");
    edt_jiafen_ = figure("edt_jiafen");
    edt_jianfen_ = figure("edt_jianfen");
    edt_jiaqian_ = figure("edt_jiaqian");
    edt_jianqian_ = figure("edt_jianqian");
    edt_dzxf_ = figure("edt_dzxf");
    edt_ye_ = figure("edt_ye");

    auto* g = new QGridLayout(edit);
    // Each row holds four label/field pairs: pair col takes grid columns col*2 and col*2+1.
    auto put = [g, this](int row, int col, const char* label, QWidget* w) {
        g->addWidget(new QLabel(QString::fromUtf8(label), this), row, col * 2);
        g->addWidget(w, row, col * 2 + 1);
    };
    put(0, 0, "会员卡编号：", edt_bh_);
    put(0, 1, "持卡人姓名：", edt_mc_);
    put(0, 2, "电子钱包状态:", edt_zt_);
    put(0, 3, "钱包密码：", edt_mm_);
    put(1, 0, "有效日期：", dtp1_);
    put(1, 1, "至", dtp2_);
    put(1, 2, "性别：", edt_fr_);
    put(1, 3, "联系电话：", edt_dh_);
    put(2, 0, "身份证号码：", edt_wtr_);
    put(2, 1, "工作单位：", edt_dz_);
    put(2, 2, "家庭住址：", edt_ss_);
    put(2, 3, "出生日期：", dtp3_);
    put(3, 0, "备注：", edt_bz_);
    put(3, 1, "当前积分:", edt_jf_);
    put(3, 2, "消费金额：", edt_xfje_);
    put(3, 3, "加分：", edt_jiafen_);
    put(4, 0, "减分：", edt_jianfen_);
    put(4, 1, "加钱：", edt_jiaqian_);
    put(4, 2, "减钱：", edt_jianqian_);
    put(4, 3, "电子消费：", edt_dzxf_);
    put(5, 0, "余额：", edt_ye_);

    auto* browse = new QGroupBox(QStringLiteral("信息浏览"), this);
    sg_ = new ResultGrid(browse);
    sg_->setObjectName(QStringLiteral("sg"));
    sg_->setColumns({{"#", "序号", false, true, 50},
                     {"hykno", "会员卡号"},
                     {"ksrq", "开始日期"},
                     {"jsrq", "结束日期"},
                     {"xm", "持号人姓名"},
                     {"mm", "密码"},
                     {"xfje", "消费金额", false, true},
                     {"jiafen", "加分", false, true},
                     {"jianfen", "减分", false, true},
                     {"dqjf", "当前积分", false, true},
                     {"jiaqian", "加钱", false, true},
                     {"jianqian", "减钱", false, true},
                     {"czxfje", "电子钱包消费", false, true},
                     {"ye", "余额", false, true},
                     {"xb", "性别"},
                     {"sfz", "身份证号码"},
                     {"jtzz", "家庭住址"},
                     {"dh", "联系电话"},
                     {"gzdw", "工作单位"},
                     {"djrq", "登记日期"},
                     {"csrq", "出生日期"},
                     {"bz", "备注"},
                     {"zt", "电子钱包状态"}});
    auto* bl = new QVBoxLayout(browse);
    bl->addWidget(sg_);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(bar);
    layout->addWidget(edit);
    layout->addWidget(browse, 1);

    // The binding calls these steps; the insert, update and delete steps return false to tell it
    // the save or delete did not happen.
    RecordEditor::Steps steps;
    steps.insert = [this] { return insertStep(); };
    steps.update = [this] { return updateStep(); };
    steps.remove = [this] { return deleteStep(); };
    steps.clear = [this] { clearEditor(); };
    steps.rebuildList = [this] { buildList(); };
    steps.focusKey = [this] { edt_bh_->setFocus(); };
    editor_ = new EditorBinding(this, steps);
    // Date boxes are not watched this way; they report changes through the connection below.
    for (QLineEdit* e : {edt_bh_, edt_mc_, edt_dh_, edt_wtr_, edt_dz_, edt_ss_, edt_bz_, edt_mm_}) editor_->watch(e);
    editor_->watch(edt_zt_);
    editor_->watch(edt_fr_);
    for (QDateEdit* d : {dtp1_, dtp2_, dtp3_})
        connect(d, &QDateEdit::dateChanged, this, [this] {
            // Without the filling_ guard, loading a row or clearing the editor would mark the card
            // as changed.
            if (!filling_) editor_->editor().fieldChanged();
        });
    // textEdited fires only on typing, not on setText() or clear(), so loading a row never sets
    // pinTyped_.
    connect(edt_mm_, &QLineEdit::textEdited, this, [this] { pinTyped_ = true; });
    editor_->setKeyBox(edt_bh_);
    editor_->connectButtons();
    // 删除 works on the card of the list's current row, whatever is typed.
    del->disconnect(editor_);
    connect(del, &QToolButton::clicked, this, [this] { deleteCurrent(); });
    connect(find, &QToolButton::clicked, this, [this] { search(); });
    connect(print, &QToolButton::clicked, this, [this] { this->print(); });

    // Enter walks the boxes in on-screen order; Enter in the last one, the remark, saves.
    formkeys::enterMovesTo(edt_bh_, edt_mc_);
    formkeys::enterMovesTo(edt_mc_, edt_zt_);
    formkeys::enterMovesTo(edt_zt_, edt_mm_);
    formkeys::enterMovesTo(edt_mm_, dtp1_);
    formkeys::enterMovesTo(dtp1_, dtp2_);
    formkeys::enterMovesTo(dtp2_, edt_fr_);
    formkeys::enterMovesTo(edt_fr_, edt_dh_);
    formkeys::enterMovesTo(edt_dh_, edt_wtr_);
    formkeys::enterMovesTo(edt_wtr_, edt_dz_);
    formkeys::enterMovesTo(edt_dz_, edt_ss_);
    formkeys::enterMovesTo(edt_ss_, dtp3_);
    formkeys::enterMovesTo(dtp3_, edt_bz_);
    formkeys::onEnter(edt_bz_, [this] { editor_->save(); });

    // The binding may refuse to leave the card being edited; then the list goes back to the card
    // that was loaded before the click.
    connect(sg_, &ResultGrid::rowClicked, this, [this](int row) {
        const QString before = editor_->loadedKey();
        if (!editor_->choose([this, row] { return loadRow(row); })) sg_->locate(QStringLiteral("hykno"), before);
    });
    connect(sg_, &QTableView::doubleClicked, this,
            [this](const QModelIndex& i) { cellDoubleClicked(i.row(), i.column()); });

    // The card types must be known before clear(), since clearEditor gives a new card the first
    // type; with no types type_ is an empty string.
    types_ = cards::cardTypes();
    buildList();
    editor_->clear();
}

void Tform_hyk::closeEvent(QCloseEvent* e) {
    // leaveCheck() decides whether unsaved edits allow closing; a refused close keeps the window
    // open.
    if (editor_->leaveCheck()) e->accept();
    else e->ignore();
}

void Tform_hyk::buildList() {
    // Remembered before the reload, as a last choice for where the list should stand.
    const QString at = sg_->currentValue(QStringLiteral("hykno"));
    const db::Result r = cards::cardList();
    // An error is shown, yet the result is still put in the grid.
    if (!r.ok()) msg::error(r.error(), this);
    sg_->setResult(r);
    // After an insert the list stands on the new card.
    const QString saved = sg_->property("saved").toString();
    sg_->setProperty("saved", QString());
    const QString key = editor_ ? editor_->loadedKey() : QString();
    if (!saved.isEmpty()) sg_->locate(QStringLiteral("hykno"), saved);
    else if (!key.isEmpty()) sg_->locate(QStringLiteral("hykno"), key);
    else if (!at.isEmpty()) sg_->locate(QStringLiteral("hykno"), at);
}

bool Tform_hyk::loadRow(int row) {
    // A row outside the list loads nothing and returns false to the binding.
    if (row < 0 || row >= sg_->rows()) return false;
    filling_ = true;
    auto v = [this, row](const char* f) { return sg_->value(row, QString::fromUtf8(f)).trimmed(); };
    edt_bh_->setText(v("hykno"));
    edt_mc_->setText(v("xm"));
    // A sex text that is not in the box gives index -1, which leaves no sex chosen.
    edt_fr_->setCurrentIndex(edt_fr_->findText(v("xb")));
    edt_ss_->setText(v("jtzz"));
    edt_wtr_->setText(v("sfz"));
    edt_dh_->setText(v("dh"));
    edt_dz_->setText(v("gzdw"));
    edt_bz_->setText(v("bz"));
    type_ = v("lx");
    // An empty or unreadable date leaves the date box as it was; so does an unknown status text
    // below.
    if (!v("csrq").isEmpty()) dtp3_->setDate(QDate::fromString(v("csrq"), Qt::ISODate));
    const QDate from = QDate::fromString(v("ksrq"), Qt::ISODate), to = QDate::fromString(v("jsrq"), Qt::ISODate);
    if (from.isValid()) dtp1_->setDate(from);
    if (to.isValid()) dtp2_->setDate(to);
    edt_jf_->setText(v("dqjf"));
    edt_xfje_->setText(v("xfje"));
    edt_jiafen_->setText(v("jiafen"));
    edt_jianfen_->setText(v("jianfen"));
    edt_jiaqian_->setText(v("jiaqian"));
    edt_jianqian_->setText(v("jianqian"));
    edt_ye_->setText(v("ye"));
    edt_dzxf_->setText(v("czxfje"));
    const int zt = edt_zt_->findText(v("zt"));
    if (zt >= 0) edt_zt_->setCurrentIndex(zt);
    // The stored password is never shown: the box sets a new one when typed into.
    edt_mm_->clear();
    pinTyped_ = false;
    filling_ = false;
    return true;
}

// The dates and the status box keep their values; only the texts, sex, type and password flag are
// reset.
void Tform_hyk::clearEditor() {
    filling_ = true;
    for (QLineEdit* e : {edt_bh_, edt_mc_, edt_wtr_, edt_dz_, edt_ss_, edt_dh_, edt_bz_, edt_mm_, edt_jf_, edt_xfje_,
                         edt_jiafen_, edt_jianfen_, edt_jiaqian_, edt_jianqian_, edt_dzxf_, edt_ye_})
        e->clear();
    edt_fr_->setCurrentIndex(-1);
    type_ = types_.value(0);
    pinTyped_ = false;
    filling_ = false;
}

namespace {
// Collects only the editable fields; the caller sets the card type and the password.
cards::Card cardFrom(QLineEdit* bh, QLineEdit* mc, QComboBox* fr, QLineEdit* ss, QLineEdit* wtr, QLineEdit* dh,
                     QLineEdit* dz, QLineEdit* bz, QComboBox* zt, QDateEdit* d1, QDateEdit* d2, QDateEdit* d3) {
    cards::Card c;
    c.hykno = bh->text();
    c.xm = mc->text();
    c.xb = fr->currentText();
    c.jtzz = ss->text();
    c.sfz = wtr->text();
    c.dh = dh->text();
    c.gzdw = dz->text();
    c.bz = bz->text();
    c.zt = zt->currentText();
    c.ksrq = d1->date();
    c.jsrq = d2->date();
    c.csrq = d3->date();
    return c;
}
}  // namespace

bool Tform_hyk::insertStep() {
    // The card is stored under the number the till looks up when its number
    // is typed there; the box shows that form and the operator is told.
    const QString typed = edt_bh_->text().trimmed();
    // Example: if storedNumber turns the typed number into a longer form, the box shows that form
    // and the warning names both before the card is saved under it.
    const QString stored = cards::storedNumber(typed);
    if (stored != typed) {
        edt_bh_->setText(stored);
        msg::warn(cards::filledMessage(typed, stored), this);
    }
    cards::Card c = cardFrom(edt_bh_, edt_mc_, edt_fr_, edt_ss_, edt_wtr_, edt_dh_, edt_dz_, edt_bz_, edt_zt_, dtp1_,
                             dtp2_, dtp3_);
    c.lx = types_.value(0);
    c.password = edt_mm_->text();
    // A new card always gets the password box's text as its password, even when it is empty.
    c.setPassword = true;
    QString error;
    switch (cards::insertCard(c, today(), &error)) {
    case cards::SaveResult::Ok:
        msg::warn(QStringLiteral("保存成功！"), this);
        // Tells buildList to stand on the new card when the list is rebuilt.
        sg_->setProperty("saved", c.hykno.trimmed());
        return true;
    case cards::SaveResult::EmptyNumber:
        msg::warn(QStringLiteral("会员卡号不能为空！"), this);
        edt_bh_->setFocus();
        return false;
    case cards::SaveResult::Exists:
        msg::warn(QStringLiteral("该会员卡号已存在！"), this);
        edt_bh_->setFocus();
        return false;
    // Failed drops through to the common failure message after the switch.
    case cards::SaveResult::Failed: break;
    }
    msg::warn(QStringLiteral("保存失败！"), this);
    return false;
}

bool Tform_hyk::updateStep() {
    // The card is found by the key it was loaded with, not by what the number box now holds.
    const QString key = editor_->loadedKey();
    cards::Card c = cardFrom(edt_bh_, edt_mc_, edt_fr_, edt_ss_, edt_wtr_, edt_dh_, edt_dz_, edt_bz_, edt_zt_, dtp1_,
                             dtp2_, dtp3_);
    c.lx = type_;
    c.password = edt_mm_->text();
    // The stored password is replaced only when the box was typed into since the card was loaded.
    c.setPassword = pinTyped_;
    if (cards::updateCard(key, c) != cards::SaveResult::Ok) {
        msg::warn(QStringLiteral("保存失败！"), this);
        return false;
    }
    msg::warn(QStringLiteral("保存成功！"), this);
    buildList();
    // The list is rebuilt here and then put back on the loaded key.
    sg_->locate(QStringLiteral("hykno"), key);
    // The box is emptied after a save, as after a load, so a later save keeps the password unless
    // it is typed again.
    edt_mm_->clear();
    pinTyped_ = false;
    return true;
}

bool Tform_hyk::deleteStep() {
    QString error;
    // Deletes the card the editor has loaded; the error text from deleteCard is shown on failure.
    if (!cards::deleteCard(editor_->loadedKey(), &error)) {
        msg::error(error, this);
        return false;
    }
    return true;
}

void Tform_hyk::deleteCurrent() {
    const QString no = sg_->currentValue(QStringLiteral("hykno"));
    const RecordEditor::State before = editor_->state();
    // Needs a non-empty list, a number in the current row and an OK on the delete question.
    if (sg_->rows() > 0 && !no.isEmpty() &&
        msg::okCancel(RecordEditor::text(RecordEditor::Question::Delete), this) == msg::Answer::Ok) {
        QString error;
        if (cards::deleteCard(no, &error)) {
            // After a delete the editor is emptied before the rebuild, so buildList has no loaded
            // key and stands on the row that was current.
            editor_->clear();
            buildList();
            return;
        }
        msg::error(error, this);
    }
    // Reached on cancel or failure: an editor that was empty or holding a new card is cleared
    // again, while a loaded card stays as it was.
    if (before == RecordEditor::State::Empty || before == RecordEditor::State::New) editor_->clear();
}

void Tform_hyk::search() {
    // Unsaved edits must be settled before another card can be brought in.
    if (!editor_->leaveCheck()) return;
    // The picker leaves the chosen card's number in the property "hykno" of its opener.
    setProperty("hykno", QString());
    if (!screens::exec(QStringLiteral("Tform_hyk_cx"), this)) return;
    const QString no = property("hykno").toString();
    // A card the picker found but the list does not hold is not loaded.
    if (no.isEmpty() || !sg_->locate(QStringLiteral("hykno"), no)) return;
    const int row = sg_->currentRowIndex();
    editor_->load([this, row] { return loadRow(row); });
}

void Tform_hyk::print() {
    // Card, identity and telephone numbers stay text in the sheet.
    gridexport::exportView(this, sg_, {}, {1, 15, 17});
}

void Tform_hyk::cellDoubleClicked(int row, int column) {
    const QList<GridColumn>& cols = sg_->gridColumns();
    if (column < 0 || column >= cols.size() || row < 0) return;
    const QString field = cols[column].field;
    // Set before opening, so the opened screen can read the card number from this window.
    setProperty("cardNumber", sg_->value(row, QStringLiteral("hykno")));
    if (field == QLatin1String("dqjf")) screens::run(QStringLiteral("Tform_hyk_jfcx::showCard"), this);
    else if (field == QLatin1String("ye") && screens::find(QStringLiteral("Tform_czk_yecx")))
        screens::run(QStringLiteral("Tform_czk_yecx::showCard"), this);
}
