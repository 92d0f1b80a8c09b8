/*
 * Runs the checkout dialog of the cashier screen. It builds the bill, stored-value card and
 * payment fields, fills them from the cashier screen's fields, and recalculates them through
 * checkout::recalc when a watched field gets a key release or focus, or when the card total
 * changes. An event filter on the editable fields routes each key to a handler for its group.
 * complete() recalculates once more, checks the tender, records the sale with sale::RecordSale,
 * then prints and clears the cashier sheet; after that only the change field reacts to keys.
 * checkout() and checkoutFromGrid() are the two entry points; they differ in the member discount,
 * the handling of refunds and the pending receipt flag.
 */
#include "frontdesk/checkoutdialog.h"

#include "app/screens.h"
#include "common/decimal.h"
#include "common/messages.h"
#include "common/numericbox.h"
#include "devices/printers.h"
#include "frontdesk/cashierscreen.h"
#include "frontdesk/printactions.h"
#include "frontdesk/printing.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace orderline;

namespace {

// The dialog constructed last. As a QPointer it turns null when that dialog is destroyed, and the
// destructor clears it only while it still points at itself, since a newer dialog may have
// replaced it.
QPointer<Tform_jz> g_instance;

// Reads one named field of the cashier screen as text.
QString field(const Tform_pos* pos, const char* name) { return pos->fieldText(QString::fromLatin1(name)); }

// Only editable boxes get the numeric entry handler; read-only boxes are display fields written by
// prefill or showResult.
QLineEdit* box(QWidget* parent, const char* name, bool editable) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setReadOnly(!editable);
    if (editable) numericentry::install(e);
    return e;
}

// The label's name is "Label_" plus the field name without its first four characters, so "edt_zje"
// gives "Label_zje". The buddy lets the label's mnemonic move focus to the field.
void addRow(QFormLayout* form, const char* name, const char* caption, QLineEdit* e) {
    auto* l = new QLabel(QString::fromUtf8(caption), form->parentWidget());
    l->setObjectName(QStringLiteral("Label_") + QString::fromLatin1(name).mid(4));
    l->setBuddy(e);
    form->addRow(l, e);
}

// The quantity check of a checkout: every line but the last needs a quantity.
bool quantitiesGiven(Tform_pos* pos) {
    const int i = checkout::firstLineWithoutQuantity(pos->sheet().lines());
    // A negative index means every line that needs a quantity has one.
    if (i < 0) return true;
    msg::warn(QStringLiteral("请输入数量！"), pos);
    // Puts the sheet's current cell on that line's quantity column and tells the screen, so the
    // cashier lands on the missing value.
    pos->sheet().setCurrent(i);
    pos->sheet().setCurrentColumn(Quantity);
    pos->sheetChanged();
    return false;
}

// The checkout stops if either the grand total field or the total field counts as no total; no
// message is shown here.
bool noTotal(const Tform_pos* pos) {
    return checkout::isNoTotal(field(pos, "zhjje")) || checkout::isNoTotal(field(pos, "hjje"));
}

// After a checkout from the order grid: the receipt file goes to the printer
// once more in the background (the print queue); the pending flag clears when
// it is done. With the print switch off nothing would be printed, so nothing
// stays pending either.
void printReceiptInBackground() {
    if (!printing::receiptPending()) return;
    if (printing::printingOff()) {
        printing::setReceiptPending(false);
        return;
    }
    printing::PrintReceiptFile(devices::receiptTarget());
}

}  // namespace

// Registers itself as the instance before building; watchPrinters runs on every construction.
Tform_jz::Tform_jz(Tform_pos* pos, QWidget* parent) : QDialog(parent), pos_(pos) {
    setObjectName(QStringLiteral("form_jz"));
    g_instance = this;
    printactions::watchPrinters();
    buildUi();
}

Tform_jz::~Tform_jz() {
    if (g_instance == this) g_instance = nullptr;
}

Tform_jz* Tform_jz::instance() { return g_instance; }

void Tform_jz::buildUi() {
    setWindowTitle(QStringLiteral("结账"));
    auto* root = new QHBoxLayout(this);

    // The bill: total, discount, waiver, receivable, stored-value cards.
    auto* left = new QVBoxLayout;
    auto* bill = new QFormLayout;
    edt_zje = box(this, "edt_zje", false);
    edt_yh = box(this, "edt_yh", false);
    edt_ml = box(this, "edt_ml", true);
    edt_ys = box(this, "edt_ys", false);
    addRow(bill, "edt_zje", "总金额：", edt_zje);
    addRow(bill, "edt_yh", "折扣金额：", edt_yh);
    addRow(bill, "edt_ml", "免零：", edt_ml);
    addRow(bill, "edt_ys", "应收金额：", edt_ys);
    left->addLayout(bill);

    auto* cards = new QGroupBox(QStringLiteral("储值卡"), this);
    cards->setObjectName(QStringLiteral("GroupBox_czk"));
    auto* cardsLayout = new QVBoxLayout(cards);
    // Row 0 of the card table holds the column titles, so card rows start at row 1, which
    // fields(), payment() and addCard all count from. The table starts with one blank card row.
    sg = new QTableWidget(2, 3, cards);
    sg->setObjectName(QStringLiteral("sg"));
    sg->setFocusPolicy(Qt::NoFocus);
    sg->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sg->setSelectionMode(QAbstractItemView::NoSelection);
    sg->horizontalHeader()->hide();
    sg->verticalHeader()->hide();
    const char* titles[] = {"卡号", "消费金额", "余额"};
    for (int c = 0; c < 3; ++c) {
        sg->setColumnWidth(c, 80);
        sg->setItem(0, c, new QTableWidgetItem(QString::fromUtf8(titles[c])));
    }
    // Wide enough for three 80-pixel columns plus both frames: 3*80 + 2*frame + 4 pixels.
    sg->setMinimumWidth(3 * 80 + 2 * sg->frameWidth() + 4);
    cardsLayout->addWidget(sg);
    auto* cardTotal = new QFormLayout;
    edt_czkhj = box(cards, "edt_czkhj", false);
    addRow(cardTotal, "edt_czkhj", "储值卡合计：", edt_czkhj);
    cardsLayout->addLayout(cardTotal);
    left->addWidget(cards);
    root->addLayout(left);

    // The other payments and the cash.
    auto* right = new QVBoxLayout;
    auto* others = new QFormLayout;
    edt_lk = box(this, "edt_lk", true);
    edt_zq = box(this, "edt_zq", true);
    edt_dq = box(this, "edt_dq", true);
    edt_qk = box(this, "edt_qk", true);
    edt_yf = box(this, "edt_yf", false);
    addRow(others, "edt_lk", "信用卡金额L：", edt_lk);
    addRow(others, "edt_zq", "礼券U：", edt_zq);
    addRow(others, "edt_dq", "面券J：", edt_dq);
    addRow(others, "edt_qk", "欠款Q：", edt_qk);
    addRow(others, "edt_yf", "应付：", edt_yf);
    right->addLayout(others);

    auto* cash = new QGroupBox(QStringLiteral("现金"), this);
    cash->setObjectName(QStringLiteral("GroupBox_xj"));
    auto* cashLayout = new QFormLayout(cash);
    edt_sk = box(cash, "edt_sk", true);
    edt_zl = box(cash, "edt_zl", false);
    addRow(cashLayout, "edt_sk", "现金：", edt_sk);
    addRow(cashLayout, "edt_zl", "找零：", edt_zl);
    auto* hintPrint = new QLabel(QStringLiteral("按'+'打印小票"), cash);
    hintPrint->setObjectName(QStringLiteral("Label_print"));
    auto* hintNoPrint = new QLabel(QStringLiteral("敲回车不打印小票"), cash);
    hintNoPrint->setObjectName(QStringLiteral("Label_noprint"));
    cashLayout->addRow(hintPrint);
    cashLayout->addRow(hintNoPrint);
    right->addWidget(cash);
    right->addStretch(1);
    root->addLayout(right);

    // Never shown; it only carries the retained cash from showResult into payment().
    edt_xj = box(this, "edt_xj", false);
    edt_xj->setVisible(false);

    // Read-only fields take no focus, except the amount due (its keys are the
    // cash field's) and the change, which takes it once the sale is recorded.
    for (QLineEdit* e : {edt_zje, edt_yh, edt_ys, edt_czkhj, edt_zl, edt_xj}) e->setFocusPolicy(Qt::NoFocus);
    QFont big = edt_sk->font();
    // Integer arithmetic: 10 pt becomes 15 and 9 pt becomes 13.
    big.setPointSize(big.pointSize() * 3 / 2);
    big.setBold(true);
    for (QLineEdit* e : {edt_ys, edt_yf, edt_sk, edt_zl}) e->setFont(big);

    // Tab runs through waiver, credit, gift vouchers, face vouchers, owed, amount due and then
    // cash.
    setTabOrder(edt_ml, edt_lk);
    setTabOrder(edt_lk, edt_zq);
    setTabOrder(edt_zq, edt_dq);
    setTabOrder(edt_dq, edt_qk);
    setTabOrder(edt_qk, edt_yf);
    setTabOrder(edt_yf, edt_sk);

    // Writes made by showResult inside a recalculation come back here, but recalculating_ makes
    // RecalcCheckout return at once.
    connect(edt_czkhj, &QLineEdit::textChanged, this, [this] { RecalcCheckout(); });
    // The filter watches only these eight fields. The change field is among them so that its keys
    // and its focus-out can close the dialog.
    for (QLineEdit* e : {edt_sk, edt_yf, edt_lk, edt_zq, edt_dq, edt_qk, edt_ml, edt_zl}) e->installEventFilter(this);
}

// ---- Prefill and recalculation ---------------------------------------------

void Tform_jz::prefill(bool memberDiscount) {
    // Total, receivable and discount come from the screen's two total fields. Waiver and credit
    // are emptied; the other payment fields keep whatever they held.
    const checkout::Prefill p = checkout::prefill(field(pos_, "zhjje"), field(pos_, "hjje"));
    edt_zje->setText(p.total);
    edt_ys->setText(p.receivable);
    edt_yh->setText(p.discount);
    edt_ml->clear();
    edt_lk->clear();
    const QString card = field(pos_, "hykno").trimmed();
    // No waiver is suggested without the member discount or a member card number.
    if (!memberDiscount || card.isEmpty()) return;
    QString zk, error;
    // If the member lookup fails, its error is shown and the waiver stays empty.
    if (!checkout::memberPercent(card, &zk, &error)) {
        msg::error(error, this);
        return;
    }
    const QString waiver = checkout::memberWaiver(p.receivable, zk);
    // An empty suggestion from memberWaiver leaves the waiver field empty.
    if (!waiver.isEmpty()) edt_ml->setText(waiver);
}

checkout::Fields Tform_jz::fields() const {
    checkout::Fields f;
    f.total = edt_zje->text();
    f.discount = edt_yh->text();
    f.waived = edt_ml->text();
    f.credit = edt_lk->text();
    f.giftVouchers = edt_zq->text();
    f.faceVouchers = edt_dq->text();
    f.owed = edt_qk->text();
    f.cash = edt_sk->text();
    // Takes card amounts from column 1, starting at row 1. A missing item gives an empty string,
    // so the list stays one entry per row.
    for (int r = 1; r < sg->rowCount(); ++r) {
        const QTableWidgetItem* item = sg->item(r, 1);
        f.cardAmounts << (item ? item->text() : QString());
    }
    return f;
}

checkout::Limits Tform_jz::limits() const {
    checkout::Limits l;
    // The member flag is true whenever the card field is not blank.
    l.faceVouchers = checkout::faceVoucherLimit(pos_->sheet().lines());
    l.maxml = pos_->settings().maxml;
    l.member = !field(pos_, "hykno").trimmed().isEmpty();
    return l;
}

void Tform_jz::showResult(const checkout::Result& r) {
    // Writing the card total would recalculate once more.
    const bool was = recalculating_;
    // The previous flag value is restored afterwards, so a call from inside RecalcCheckout leaves
    // the flag set there.
    recalculating_ = true;
    edt_ys->setText(r.receivable);
    edt_czkhj->setText(r.cardTotal);
    edt_yf->setText(r.due);
    edt_zl->setText(r.change);
    edt_xj->setText(r.cashRetained);
    recalculating_ = was;
}

void Tform_jz::RecalcCheckout() {
    // After completion the fields are frozen. A textChanged fired during a recalculation returns
    // here at once instead of recursing.
    if (completed_ || recalculating_) return;
    recalculating_ = true;
    const checkout::Result r = checkout::recalc(fields(), limits());
    // On a refusal the warning is shown and only the offending field is cleared. The result fields
    // keep their last values until the next recalculation.
    switch (r.refusal) {
    case checkout::Refusal::FaceVouchers:
        msg::warn(r.message, this);
        edt_dq->clear();
        break;
    case checkout::Refusal::Waiver:
        msg::warn(r.message, this);
        edt_ml->clear();
        break;
    case checkout::Refusal::None: showResult(r); break;
    }
    recalculating_ = false;
}

// ---- Stored-value cards ----------------------------------------------------

void Tform_jz::clearStoredValueCards() {
    // Shrinking to one row drops every card row and its items; growing back to two adds one blank
    // row under the titles.
    sg->setRowCount(1);
    sg->setRowCount(2);
    RecalcCheckout();
}

bool Tform_jz::isRefund() const { return pos_ && pos_->isRefund(); }

void Tform_jz::addCard(const QString& card, const QString& amount, const QString& balance) {
    // The last row is reused when it is a card row (row 1 or later) with a missing or blank card
    // cell; otherwise a row is appended. For example, after clearing, row 1 takes the first card
    // and a second card adds row 2.
    int row = sg->rowCount() - 1;
    const QTableWidgetItem* first = sg->item(row, 0);
    if (row < 1 || (first && !first->text().trimmed().isEmpty())) {
        row = sg->rowCount();
        sg->setRowCount(row + 1);
    }
    sg->setItem(row, 0, new QTableWidgetItem(card));
    sg->setItem(row, 1, new QTableWidgetItem(amount));
    sg->setItem(row, 2, new QTableWidgetItem(balance));
    RecalcCheckout();
}

void Tform_jz::chooseStoredValueCards() {
    // The picker is a screen of its own; without it C does nothing.
    const screens::Entry* e = screens::find(QStringLiteral("Tform_czk_qt"));
    if (!e) return;
    QWidget* w = e->make(this);
    // Only a QDialog is run modally. Whatever widget was made is deleted afterwards, then the
    // totals are recalculated and focus returns to cash.
    if (auto* d = qobject_cast<QDialog*>(w)) d->exec();
    delete w;
    RecalcCheckout();
    edt_sk->setFocus();
}

// ---- Keys ------------------------------------------------------------------

bool Tform_jz::moveKey(int key) {
    // Letter keys jump to their payment fields and Up jumps to the waiver. Any other key returns
    // false so the caller can try its own keys.
    QLineEdit* to = nullptr;
    switch (key) {
    case Qt::Key_Q: to = edt_qk; break;
    case Qt::Key_U: to = edt_zq; break;
    case Qt::Key_J: to = edt_dq; break;
    case Qt::Key_L: to = edt_lk; break;
    case Qt::Key_Up: to = edt_ml; break;
    default: return false;
    }
    to->setFocus();
    return true;
}

bool Tform_jz::cashKey(QKeyEvent* e) {
    const int key = e->key();
    if (moveKey(key)) return true;
    switch (key) {
    case Qt::Key_M: clearStoredValueCards(); return true;
    case Qt::Key_C: chooseStoredValueCards(); return true;
    case Qt::Key_Escape: reject(); return true;
    case Qt::Key_Plus:
        // Only the keypad plus completes with a receipt. A plus from the main keyboard is
        // swallowed and does nothing.
        if (e->modifiers() & Qt::KeypadModifier) complete(true);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter: complete(false); return true;
    default: return false;
    }
}

bool Tform_jz::paymentKey(QKeyEvent* e) {
    const int key = e->key();
    if (moveKey(key)) return true;
    switch (key) {
    case Qt::Key_M: clearStoredValueCards(); return true;
    // In the payment fields, C gives a warning instead of opening the picker.
    case Qt::Key_C: msg::warn(QStringLiteral("单机不能使用储值卡!"), this); return true;
    case Qt::Key_Escape: reject(); return true;
    case Qt::Key_Return:
    // Enter leaves a payment field for the cash field instead of completing.
    case Qt::Key_Enter: edt_sk->setFocus(); return true;
    default: return false;
    }
}

bool Tform_jz::waiverKey(QKeyEvent* e) {
    switch (e->key()) {
    case Qt::Key_Escape: reject(); return true;
    case Qt::Key_Return:
    case Qt::Key_Enter: edt_sk->setFocus(); return true;
    default: return false;
    }
}

bool Tform_jz::eventFilter(QObject* o, QEvent* e) {
    // The amount due counts as a cash field, so its keys act as cash keys.
    const bool cash = o == edt_sk || o == edt_yf;
    const bool payment = o == edt_lk || o == edt_zq || o == edt_dq || o == edt_qk;
    switch (e->type()) {
    case QEvent::KeyPress: {
        auto* k = static_cast<QKeyEvent*>(e);
        if (o == edt_zl) {
            // Waiting on the change: any key closes the dialog.
            if (completed_) accept();
            else if (k->key() == Qt::Key_Escape) reject();
            return true;
        }
        if (completed_) return true;  // the sale is recorded: the fields are done
        if (cash) return cashKey(k);
        if (payment) return paymentKey(k);
        if (o == edt_ml) return waiverKey(k);
        // Unhandled keys, and keys in other fields, fall through to the base filter, which lets
        // the event through.
        break;
    }
    case QEvent::KeyRelease:
        // On release the field already holds the text the key press changed. The amount due is not
        // recalculated on release.
        if (o == edt_sk || payment || o == edt_ml) RecalcCheckout();
        break;
    case QEvent::FocusIn:
        if (cash || payment) RecalcCheckout();
        break;
    case QEvent::FocusOut:
        if (o == edt_zl && completed_) {
            // Leaving the change field closes the dialog once the cashier
            // screen is empty. Losing the window's activation is no leaving.
            const Qt::FocusReason why = static_cast<QFocusEvent*>(e)->reason();
            const QString total = field(pos_, "hjje").trimmed();
            if (why != Qt::ActiveWindowFocusReason && why != Qt::PopupFocusReason &&
                (total.isEmpty() || Decimal::fromText(total).isZero()))
                QMetaObject::invokeMethod(this, &QDialog::accept, Qt::QueuedConnection);
        }
        break;
    default: break;
    }
    return QDialog::eventFilter(o, e);
}

void Tform_jz::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // Until completion, each showing puts focus on cash and recalculates.
    if (completed_) return;
    edt_sk->setFocus();
    RecalcCheckout();
}

// ---- Completion ------------------------------------------------------------

sale::Sheet Tform_jz::sheetHeader() const { return pos_->sheetHeader(); }

sale::Payment Tform_jz::payment() const {
    sale::Payment p;
    p.total = edt_zje->text().trimmed();
    p.discount = edt_yh->text().trimmed();
    p.waived = edt_ml->text().trimmed();
    p.receivable = edt_ys->text().trimmed();
    p.cardTotal = edt_czkhj->text().trimmed();
    p.credit = edt_lk->text().trimmed();
    p.giftVouchers = edt_zq->text().trimmed();
    p.faceVouchers = edt_dq->text().trimmed();
    p.owed = edt_qk->text().trimmed();
    p.cashTendered = edt_sk->text().trimmed();
    p.change = edt_zl->text().trimmed();
    p.cashRetained = edt_xj->text().trimmed();
    // Every text is trimmed. Cards come only from rows with a non-blank card number, with their
    // amount and balance beside them.
    for (int r = 1; r < sg->rowCount(); ++r) {
        auto text = [&](int c) {
            const QTableWidgetItem* item = sg->item(r, c);
            return item ? item->text().trimmed() : QString();
        };
        if (text(0).isEmpty()) continue;  // an empty row carries no card
        p.cards.append({text(0), text(1), text(2)});
    }
    return p;
}

bool Tform_jz::record(sale::Recorded* out, orderline::Lines* lines, sale::Sheet* sheet, sale::Payment* pay) {
    *lines = pos_->sheet().lines();
    *sheet = sheetHeader();
    *pay = payment();
    *out = sale::RecordSale(*lines, *sheet, *pay);
    if (!out->ok) {
        // Nothing of the sale is kept: the sheet stays for another try.
        msg::error(QStringLiteral("保存失败，本单未记帐：") + out->error, this);
        return false;
    }
    // On success the sheet number, the points and, when given, the member points go back to the
    // screen's fields, and Memo1 gets a statement text that carries the sheet number.
    pos_->setFieldText(QStringLiteral("danhao"), out->sheetNo);
    pos_->setFieldText(QStringLiteral("zjfz"), out->points);
    if (out->memberPoints) pos_->setFieldText(QStringLiteral("hykjf"), *out->memberPoints);
    pos_->setFieldText(QStringLiteral("Memo1"),
                       QStringLiteral("insert into pos_payflow(sheetno,…) values('%1',…)").arg(out->sheetNo));
    return true;
}

bool Tform_jz::complete(bool withReceipt) {
    // A second completion returns false.
    if (completed_) return false;
    // The fields as they stand now (a refused limit was cleared since the
    // last recalculation).
    const checkout::Fields f = fields();
    // Recalculates from the current fields. On a refusal, RecalcCheckout shows the warning and
    // clears the offending field.
    const checkout::Result r = checkout::recalc(f, limits());
    if (r.refusal != checkout::Refusal::None) {
        RecalcCheckout();
        return false;
    }
    showResult(r);
    const checkout::Tender tender = checkout::checkTender(f, r);
    // A tender problem leaves the sale unrecorded and selects the cash text so it can be retyped.
    if (tender != checkout::Tender::Ok) {
        msg::warn(checkout::tenderMessage(tender), this);
        edt_sk->setFocus();
        edt_sk->selectAll();
        return false;
    }

    sale::Recorded recorded;
    orderline::Lines lines;
    sale::Sheet sheet;
    sale::Payment pay;
    if (!record(&recorded, &lines, &sheet, &pay)) return false;
    // Set only once the recording has succeeded. From here RecalcCheckout does nothing and keys in
    // the other fields are ignored.
    completed_ = true;

    // The screen keeps the last amount due, cash tendered and change.
    pos_->setFieldText(QStringLiteral("lyf"), pay.receivable);
    pos_->setFieldText(QStringLiteral("lfk"), pay.cashTendered);
    pos_->setFieldText(QStringLiteral("lzl"), pay.change);
    // Drawer, receipt (with "+"), kitchen ticket; printing problems never undo the sale.
    printactions::printCheckout(lines, sheet, pay, recorded, pos_->settings(), withReceipt, this);
    pos_->ClearSheet();
    pos_->ResetHeader();
    pos_->Recalc();
    // Set after every successful completion; each entry point then clears the flag or uses it.
    printing::setReceiptPending(true);
    // The change field was NoFocus; now it can take focus, and leaving it or pressing a key closes
    // the dialog.
    edt_zl->setFocusPolicy(Qt::StrongFocus);
    edt_zl->setFocus();
    return true;
}

// Skips the recalculation and the tender check and records the fields as they stand. A receipt
// composing error is shown, but the refund stays recorded.
bool Tform_jz::completeRefund() {
    sale::Recorded recorded;
    orderline::Lines lines;
    sale::Sheet sheet;
    sale::Payment pay;
    if (!record(&recorded, &lines, &sheet, &pay)) return false;
    completed_ = true;
    printing::OpenCashDrawer();
    QString error;
    if (!printing::ComposeReceipt(lines, sheet, pay, recorded, pos_->settings(), &error)) msg::error(error, this);
    pos_->ClearSheet();
    pos_->ResetHeader();
    pos_->Recalc();
    printing::setReceiptPending(true);
    return true;
}

// ---- Starting a checkout ---------------------------------------------------

void Tform_jz::checkout(Tform_pos* pos) {
    // Recalculates the screen's totals first, so the checks below read current fields.
    pos->Recalc();
    if (!quantitiesGiven(pos)) return;
    if (noTotal(pos)) return;
    bool completed = false;
    {
        // If the dialog is destroyed while exec runs, d turns null and is not deleted a second
        // time.
        QPointer<Tform_jz> d = new Tform_jz(pos, pos);
        d->prefill(true);
        d->exec();
        if (d) {
            completed = d->completed();
            delete d;
        }
    }
    // No background print follows a checkout from here: nothing is pending,
    // so the grid's "+" stays usable.
    if (completed) printing::setReceiptPending(false);
}

void Tform_jz::checkoutFromGrid(Tform_pos* pos) {
    // Unlike checkout(), the screen's totals are not recalculated first. A pending receipt
    // silently blocks a new checkout.
    if (!quantitiesGiven(pos)) return;
    if (printing::receiptPending()) return;
    if (noTotal(pos)) return;
    QPointer<Tform_jz> d = new Tform_jz(pos, pos);
    // From the grid no member waiver is suggested.
    d->prefill(false);
    if (pos->isRefund()) {
        // A refund is recorded straight away; its receipt goes to the printer
        // in the background.
        const bool done = d->completeRefund();
        delete d;
        if (done) printReceiptInBackground();
        return;
    }
    d->exec();
    delete d;  // QPointer: nothing when it went already
    // Runs after the dialog closes, whether or not it completed. A checkout starts here only when
    // no receipt is pending, so one is pending now only if this dialog recorded the sale.
    printReceiptInBackground();
}
