// Checkout: the prefill arithmetic, the dialog's recalculation and its two
// limits, the tender checks, the keys of the fields, completion (recording,
// printing, the cashier screen emptied), a recording that fails, Esc, the
// checkout from the order grid with its background print and refund path, and
// printers that fail without holding the cashier.
#include "app/screens.h"
#include "app/session.h"
#include "common/decimal.h"
#include "common/gbk.h"
#include "db/db.h"
#include "devices/printerport.h"
#include "devices/printers.h"
#include "frontdesk/checkout.h"
#include "frontdesk/checkoutdialog.h"
#include "frontdesk/printactions.h"
#include "frontdesk/deadprinters.h"
#include "frontdesk/menufixture.h"
#include "frontdesk/cashierscreen.h"
#include "frontdesk/printing.h"
#include "support/modal.h"
#include "support/printgate.h"
#include "support/testdb.h"
#include "support/testenv.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTableWidget>
#include <QToolButton>
#include <QtTest>
#include <memory>

using namespace orderline;

namespace {

// Bytes the receipt target must receive first after each completed checkout; the file's comments
// call it the drawer kick, and every printed() comparison below starts with it. The length 6 is
// passed explicitly because the sequence holds a zero byte, where a plain C-string constructor
// would stop.
const QByteArray kKick("\x1b\x70\x00\x3c\xc8\x07", 6);

// 凉菜 may be paid with face vouchers (支付); 热菜 goes to the kitchen.
void menuForCheckout() {
    // The two categories differ only in their last two columns. The tests rely on 101 being the
    // one dish whose amount bounds face vouchers (limitsInTheDialog: 2 × 12.5 = 25, and 0 when
    // only 203 is rung up) and on 201 being a kitchen dish (recordingFailureKeepsDialogOpen,
    // deadPrintersHoldNobody).
    menu::category("1", "凉菜", "0", "1");
    menu::category("2", "热菜", "1", "0");
    // The prices feed the sums asserted below: 204 + 201 is 12.35 + 20 = 32.35, which hjje shows
    // as 32.4; 202 at 57.3 with a zk of 90 gives a waiver of 5; 203 at 100 meets a maxml of 10;
    // 201 + 101 is 32.5.
    menu::dish("101", "拍黄瓜", "12.5", "1");
    menu::dish("201", "宫保鸡丁", "20", "2");
    menu::dish("202", "整鸡", "57.3", "2");
    menu::dish("203", "鱼头", "100", "2");
    menu::dish("204", "小炒", "12.35", "2");
}

void member(const QString& card, const QString& zk) {
    menu::run("insert into hyk_info(hykno,xm,zk) values(?,?,?)", {card, QStringLiteral("会员"), zk});
    menu::run("insert into hyk_fen(hykno,dqjf,je) values(?,?,?)", {card, "10", "100"});
}

// Without a where clause, the update changes every row of pos_set. The column name is spliced into
// the SQL, so it must be a literal name, never input. A failing QVERIFY returns only from this
// helper, so the calling test records the failure and then runs on.
void setting(const char* column, const QString& value) {
    QVERIFY(db::exec(QStringLiteral("update pos_set set %1=?").arg(QString::fromLatin1(column)), {value}));
}

// A file that cannot be opened reads as an empty array. So the isEmpty() checks pass both when
// nothing was written and when the file was never created.
QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Converts the UTF-8 literal so that call sites can pass plain SQL strings with optional bind
// values.
QString scalar(const char* sql, const QVariantList& binds = {}) { return db::scalar(QString::fromUtf8(sql), binds); }

// The printers of this machine: the receipt printer a plain file, no kitchen
// printer (silent). What was printed is read once the print queue is done.
struct Printers {
    // Path in the test environment where receipt output lands; printed() reads it back after the
    // queue drains.
    QString receipt;
    // Resets every printer-related piece of state a previous test may have left. The kitchen
    // target is emptied, session().dyj is cleared (gridCheckoutPrintsInBackground sets it to turn
    // printing off), and the pending-receipt flag is cleared. A pending receipt would otherwise
    // make the grid's "+" do nothing.
    explicit Printers(const TestEnv& env) : receipt(env.path("lpt1.out")) {
        devices::setReceiptTarget(receipt);
        devices::setKitchenTarget(QString());
        session().dyj.clear();
        printing::setReceiptPending(false);
    }
    // The result of waitForPrinters is ignored. If the queue is still busy after 15 s, this reads
    // whatever the file holds so far, and the comparison then fails on content rather than
    // hanging.
    QByteArray printed() const {
        printing::waitForPrinters(15000);
        return readFile(receipt);
    }
};

// Waits for the print queue and delivers its notices.
void drain() {
    // The queue is waited on first, then posted events are delivered. Notices from the print
    // worker arrive as posted events, so without the second step the notice bar in
    // deadPrintersHoldNobody would still be empty.
    QVERIFY(printing::waitForPrinters(15000));
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

// Operator 1001 is what later appears in pos_payflow.operid. The window is shown, activated and
// given one event pass so that QTest key clicks reach focused widgets.
std::unique_ptr<Tform_pos> openPos() {
    session().operName = QStringLiteral("1001");
    auto pos = std::make_unique<Tform_pos>();
    pos->show();
    pos->activateWindow();
    QApplication::processEvents();
    return pos;
}

// Both lookups go by objectName and return null if the widget is renamed; callers use the result
// without checking it.
QLineEdit* entry(Tform_pos* pos) { return pos->findChild<QLineEdit*>(QStringLiteral("edt_cpno")); }
QTableView* orderGrid(Tform_pos* pos) { return pos->findChild<QTableView*>(QStringLiteral("sg")); }

// Clears the entry box first so that codes never run together. Return then adds one line with
// quantity 1 to the sheet.
void ringUp(Tform_pos* pos, const QString& code) {
    QLineEdit* e = entry(pos);
    e->clear();
    QTest::keyClicks(e, code);
    QTest::keyClick(e, Qt::Key_Return);
}

// Starts a checkout with numeric-pad + in the entry box and runs fn on the
// dialog while it is shown. False when no dialog came up.
bool withCheckout(Tform_pos* pos, const std::function<void(Tform_jz*)>& fn,
                  const std::function<void()>& start = {}) {
    // The handler is registered before the start action runs, so it is in place when the dialog
    // appears during that call. Widgets that are not a Tform_jz, such as message boxes, are
    // skipped, and shown stays false for them.
    bool shown = false;
    modal::whenShown([&](QWidget* w) {
        auto* jz = qobject_cast<Tform_jz*>(w);
        if (!jz) return;
        shown = true;
        fn(jz);
        // Once fn has run, any dialog it left open is rejected, so a failing check inside fn
        // cannot leave the test waiting on a modal dialog.
        if (jz->isVisible() && !jz->completed()) jz->reject();  // never left hanging
    });
    if (start) start();
    else QTest::keyClick(entry(pos), Qt::Key_Plus, Qt::KeypadModifier);
    return shown;
}

// Typing key by key sends each character through the field's input rule and its recalculation,
// which setText would skip. That is how the refused waiver and voucher amounts get cleared.
void type(QLineEdit* e, const QString& text) {
    e->clear();
    QTest::keyClicks(e, text);
}

void keypadPlus(QWidget* w) { QTest::keyClick(w, Qt::Key_Plus, Qt::KeypadModifier); }

// Finds the label whose buddy is the box; an empty string means no label points at it.
QString labelOf(Tform_jz* jz, QLineEdit* e) {
    for (QLabel* l : jz->findChildren<QLabel*>())
        if (l->buddy() == e) return l->text();
    return QString();
}

}  // namespace

// The widget tests take their rows from testdb::addRows, while the four arithmetic tests build
// their own data tables and need no database.
class tst_jz : public QObject {
    Q_OBJECT
private slots:
    void prefillArithmetic_data();
    void prefillArithmetic();
    void memberWaiver_data();
    void memberWaiver();
    void limits_data();
    void limits();
    void amountsAndTender_data();
    void amountsAndTender();

    void dialogFieldsAndPrefill_data() { testdb::addRows(); }
    void dialogFieldsAndPrefill();
    void creditAndCashCompletes_data() { testdb::addRows(); }
    void creditAndCashCompletes();
    void memberWaiverAndReceipt_data() { testdb::addRows(); }
    void memberWaiverAndReceipt();
    void limitsInTheDialog_data() { testdb::addRows(); }
    void limitsInTheDialog();
    void tenderRefused_data() { testdb::addRows(); }
    void tenderRefused();
    void keysOfTheFields_data() { testdb::addRows(); }
    void keysOfTheFields();
    void escapeKeepsTheSheet_data() { testdb::addRows(); }
    void escapeKeepsTheSheet();
    void startingChecks_data() { testdb::addRows(); }
    void startingChecks();
    void recordingFailureKeepsDialogOpen_data() { testdb::addRows(); }
    void recordingFailureKeepsDialogOpen();
    void gridCheckoutPrintsInBackground_data() { testdb::addRows(); }
    void gridCheckoutPrintsInBackground();
    void gridRefundWithoutDialog_data() { testdb::addRows(); }
    void gridRefundWithoutDialog();
    // Has its own data function because it adds the fromGrid column to each row addRows produces.
    void deadPrintersHoldNobody_data();
    void deadPrintersHoldNobody();
    void gridPlusNotHeldByADeadPrinter_data() { testdb::addRows(); }
    void gridPlusNotHeldByADeadPrinter();
};

// ---- Arithmetic without widgets ---------------------------------------------

void tst_jz::prefillArithmetic_data() {
    // zhjje is the total passed in and hjje the figure the receivable is cut from; the discount is
    // what the cut removes.
    QTest::addColumn<QString>("zhjje");
    QTest::addColumn<QString>("hjje");
    QTest::addColumn<QString>("receivable");
    QTest::addColumn<QString>("discount");
    // 57.35 is cut after one decimal to 57.3, not rounded, and 57.35 − 57.3 = 0.05 becomes the
    // discount.
    QTest::newRow("fen cut off") << "57.35" << "57.35" << "57.3" << "0.05";
    QTest::newRow("whole") << "100" << "100" << "100" << "0";
    QTest::newRow("one decimal") << "57.3" << "57.3" << "57.3" << "0";
    // 12.999 is cut to 12.9 even though it would round to 13.0, so the discount is 12.999 − 12.9 =
    // 0.099.
    QTest::newRow("three decimals") << "12.999" << "12.999" << "12.9" << "0.099";
    QTest::newRow("rounded total") << "12.4" << "12.4" << "12.4" << "0";
    // hjje 10.05 is cut to "10.0" (trailing zero kept as text), and the discount 10 − 10.0 comes
    // to 0 rather than a negative amount.
    QTest::newRow("never a negative discount") << "10" << "10.05" << "10.0" << "0";
}

// All three outputs are compared as exact strings, so their formatting, such as "10.0" against
// "100", is part of what prefill must keep.
void tst_jz::prefillArithmetic() {
    QFETCH(QString, zhjje);
    QFETCH(QString, hjje);
    const checkout::Prefill p = checkout::prefill(zhjje, hjje);
    QCOMPARE(p.total, zhjje);
    QTEST(p.receivable, "receivable");
    QTEST(p.discount, "discount");
}

void tst_jz::memberWaiver_data() {
    QTest::addColumn<QString>("receivable");
    QTest::addColumn<QString>("zk");
    QTest::addColumn<QString>("waiver");
    // 57.3 × (100 − 90)% = 5.73, cut to the whole yuan 5; 200 × 15% = 30; 100 × 7.5% = 7.5 gives
    // 7.
    QTest::newRow("zk 90 on 57.3") << "57.3" << "90" << "5";
    QTest::newRow("zk 85 on 200") << "200" << "85" << "30";
    QTest::newRow("zk with decimals") << "100" << "92.5" << "7";
    // 9 × 5% = 0.45 is below one yuan, so there is no waiver and the result is an empty string
    // rather than "0".
    QTest::newRow("below one yuan") << "9" << "95" << "";
    QTest::newRow("zk 100") << "57.3" << "100" << "";
    // Any zk that is not a number strictly between 0 and 100 gives no waiver, as these rows show.
    QTest::newRow("zk 0") << "57.3" << "0" << "";
    QTest::newRow("zk negative") << "57.3" << "-5" << "";
    QTest::newRow("zk above 100") << "57.3" << "120" << "";
    QTest::newRow("zk empty") << "57.3" << "" << "";
    QTest::newRow("zk not a number") << "57.3" << "九折" << "";
}

void tst_jz::memberWaiver() {
    QFETCH(QString, receivable);
    QFETCH(QString, zk);
    QTEST(checkout::memberWaiver(receivable, zk), "waiver");
}

void tst_jz::limits_data() {
    QTest::addColumn<QString>("total");
    QTest::addColumn<QString>("discount");
    QTest::addColumn<QString>("waived");
    QTest::addColumn<QString>("face");
    QTest::addColumn<QString>("faceLimit");
    QTest::addColumn<QString>("maxml");
    QTest::addColumn<bool>("member");
    QTest::addColumn<int>("refusal");
    QTest::addColumn<QString>("message");
    const int none = int(checkout::Refusal::None);
    const int waiver = int(checkout::Refusal::Waiver);
    const int face = int(checkout::Refusal::FaceVouchers);
    // The limit is maxml percent of total minus discount. A waiver equal to it, 10 on 100 at 10%,
    // passes, so the comparison does not refuse equality.
    QTest::newRow("waiver at the limit") << "100" << "0" << "10" << "" << "0" << "10" << false << none << "";
    QTest::newRow("waiver above the limit")
        << "100" << "0" << "10.5" << "" << "0" << "10" << false << waiver << "免零金额不能超过:10% 即不能超过10元!";
    // The discount comes off first: (100.05 − 0.05) × 10% = 10, so 10.01 is refused and the
    // message states 10元.
    QTest::newRow("limit after the discount")
        << "100.05" << "0.05" << "10.01" << "" << "0" << "10" << false << waiver << "免零金额不能超过:10% 即不能超过10元!";
    // With maxml 0 any waiver is over the limit, and the message shows 0% and 0元.
    QTest::newRow("no maxml: no waiver")
        << "50" << "0" << "1" << "" << "0" << "0" << false << waiver << "免零金额不能超过:0% 即不能超过0元!";
    QTest::newRow("member: no limit") << "100" << "0" << "50" << "" << "0" << "10" << true << none << "";
    QTest::newRow("face vouchers above the 支付 lines")
        << "100" << "0" << "" << "30" << "25" << "10" << false << face << "面券使用金额不能超过:25元!";
    QTest::newRow("face vouchers at the limit") << "100" << "0" << "" << "25" << "25" << "10" << false << none << "";
    // Both amounts are set: the waiver of 50 would pass for a member, but the voucher amount 1
    // over a limit of 0 is the refusal reported, so face vouchers are checked before the waiver.
    QTest::newRow("face vouchers checked first")
        << "100" << "0" << "50" << "1" << "0" << "10" << true << face << "面券使用金额不能超过:0元!";
}

void tst_jz::limits() {
    checkout::Fields f;
    QFETCH(QString, total);
    f.total = total;
    QFETCH(QString, discount);
    f.discount = discount;
    QFETCH(QString, waived);
    f.waived = waived;
    QFETCH(QString, face);
    f.faceVouchers = face;
    checkout::Limits l;
    QFETCH(QString, faceLimit);
    l.faceVouchers = faceLimit;
    QFETCH(QString, maxml);
    l.maxml = maxml;
    QFETCH(bool, member);
    l.member = member;
    const checkout::Result r = checkout::recalc(f, l);
    QTEST(int(r.refusal), "refusal");
    QTEST(r.message, "message");
    if (r.refusal == checkout::Refusal::None) {
        // For accepted rows the receivable is rebuilt with Decimal, e.g. 100 − 0 − 10 = 90, so no
        // binary floating-point error enters the expected text.
        const Decimal ys = Decimal::fromText(total) - Decimal::fromText(discount) - Decimal::fromText(waived);
        QCOMPARE(r.receivable, ys.toString());
    }
}

void tst_jz::amountsAndTender_data() {
    QTest::addColumn<QString>("receivable");
    QTest::addColumn<QString>("credit");
    QTest::addColumn<QString>("gift");
    QTest::addColumn<QString>("face");
    QTest::addColumn<QString>("owed");
    QTest::addColumn<QStringList>("cards");
    QTest::addColumn<QString>("cash");
    QTest::addColumn<QString>("due");
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("retained");
    QTest::addColumn<QString>("cardTotal");
    QTest::addColumn<int>("tender");
    const int ok = int(checkout::Tender::Ok);
    const int bad = int(checkout::Tender::BadCash);
    const int shortOf = int(checkout::Tender::Short);
    // Due is receivable minus every non-cash payment (50 − 20 = 30), change is cash minus due (40
    // − 30 = 10), and the cash retained is the 30 that stays in the till.
    QTest::newRow("credit 20 and cash 40 on 50")
        << "50" << "20" << "" << "" << "" << QStringList() << "40" << "30" << "10" << "30" << "0" << ok;
    QTest::newRow("cash exactly") << "57.3" << "" << "" << "" << "" << QStringList() << "57.3" << "57.3" << "0"
                                  << "57.3" << "0" << ok;
    // 100 − 99.7 must come out as exactly −0.3; a negative change means Short.
    QTest::newRow("no exact sums in binary")
        << "100" << "" << "" << "" << "" << QStringList() << "99.7" << "100" << "-0.3" << "100" << "0" << shortOf;
    // 100 − 10 − 5 − 5 − 20 − (30 + 10.5) = 19.5 due; cash 50 leaves 30.5 change, and the two card
    // amounts make cardTotal 40.5.
    QTest::newRow("every kind of payment")
        << "100" << "10" << "5" << "5" << "20" << QStringList{"30", "10.5"} << "50" << "19.5" << "30.5" << "19.5"
        << "40.5" << ok;
    // An empty card amount adds nothing, and cards covering the whole receivable leave due and
    // change at 0 with no cash typed, which still passes.
    QTest::newRow("paid by cards, no cash")
        << "50" << "" << "" << "" << "" << QStringList{"50", ""} << "" << "0" << "0" << "0" << "50" << ok;
    // Cash of eight characters is BadCash even though the change is positive, while the
    // seven-character 1000000 in the next row passes.
    QTest::newRow("cash 10000000 is refused")
        << "50" << "" << "" << "" << "" << QStringList() << "10000000" << "50" << "9999950" << "50" << "0" << bad;
    QTest::newRow("cash of 7 characters")
        << "50" << "" << "" << "" << "" << QStringList() << "1000000" << "50" << "999950" << "50" << "0" << ok;
    QTest::newRow("not enough cash")
        << "50" << "20" << "" << "" << "" << QStringList() << "29.9" << "30" << "-0.1" << "30" << "0" << shortOf;
    // With no cash the change is −50 and the retained cash 0. In every row where cash was typed,
    // the retained cash equals the amount due.
    QTest::newRow("no cash at all")
        << "50" << "" << "" << "" << "" << QStringList() << "" << "50" << "-50" << "0" << "0" << shortOf;
}

// The limits are set so that neither can refuse: a voucher limit of 1000 and member status, which
// lifts the waiver limit. That isolates the payment arithmetic. No discount is given, so the
// receivable must come back unchanged.
void tst_jz::amountsAndTender() {
    checkout::Fields f;
    QFETCH(QString, receivable);
    f.total = receivable;
    QFETCH(QString, credit);
    f.credit = credit;
    QFETCH(QString, gift);
    f.giftVouchers = gift;
    QFETCH(QString, face);
    f.faceVouchers = face;
    QFETCH(QString, owed);
    f.owed = owed;
    QFETCH(QStringList, cards);
    f.cardAmounts = cards;
    QFETCH(QString, cash);
    f.cash = cash;
    checkout::Limits l;
    l.faceVouchers = QStringLiteral("1000");
    l.member = true;
    const checkout::Result r = checkout::recalc(f, l);
    QCOMPARE(int(r.refusal), int(checkout::Refusal::None));
    QCOMPARE(r.receivable, receivable);
    QTEST(r.due, "due");
    QTEST(r.change, "change");
    QTEST(r.cashRetained, "retained");
    QTEST(r.cardTotal, "cardTotal");
    // checkTender judges the typed fields against the result of recalc, so it is called only after
    // recalc.
    QTEST(int(checkout::checkTender(f, r)), "tender");
}

// ---- The dialog on the cashier screen ---------------------------------------

void tst_jz::dialogFieldsAndPrefill() {
    // Each dialog test builds its own environment, database, menu, printers and cashier screen, so
    // no sale or setting carries from one test to the next.
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    menuForCheckout();
    Printers printers(env);
    auto pos = openPos();
    ringUp(pos.get(), "204");
    ringUp(pos.get(), "201");
    // 12.35 + 20 shows as 32.4 on the cashier screen; the two field writes below then replace the
    // total with a fen amount.
    QCOMPARE(pos->fieldText("hjje"), QStringLiteral("32.4"));
    // A total with fen (as another screen may leave it): the receivable is cut
    // after one decimal and the rest is the discount.
    pos->setFieldText("zhjje", "32.35");
    pos->setFieldText("hjje", "32.35");
    bool checked = false;
    // This test starts the dialog from the order grid's "+" (the start action at the end of the
    // call), not from the entry box.
    QVERIFY(withCheckout(pos.get(), [&](Tform_jz* jz) {
        QCOMPARE(Tform_jz::instance(), jz);
        QCOMPARE(jz->windowTitle(), QStringLiteral("结账"));
        QCOMPARE(jz->objectName(), QStringLiteral("form_jz"));
        // Every field with its label and editability.
        const struct {
            QLineEdit* box;
            const char* name;
            const char* label;
            bool editable;
        } expected[] = {{jz->edt_zje, "edt_zje", "总金额：", false},     {jz->edt_yh, "edt_yh", "折扣金额：", false},
                        {jz->edt_ml, "edt_ml", "免零：", true},          {jz->edt_ys, "edt_ys", "应收金额：", false},
                        {jz->edt_czkhj, "edt_czkhj", "储值卡合计：", false}, {jz->edt_lk, "edt_lk", "信用卡金额L：", true},
                        {jz->edt_zq, "edt_zq", "礼券U：", true},         {jz->edt_dq, "edt_dq", "面券J：", true},
                        {jz->edt_qk, "edt_qk", "欠款Q：", true},         {jz->edt_yf, "edt_yf", "应付：", false},
                        {jz->edt_sk, "edt_sk", "现金：", true},          {jz->edt_zl, "edt_zl", "找零：", false}};
        for (const auto& e : expected) {
            QVERIFY2(e.box, e.name);
            QCOMPARE(e.box->objectName(), QString::fromLatin1(e.name));
            QCOMPARE(labelOf(jz, e.box), QString::fromUtf8(e.label));
            QCOMPARE(e.box->isReadOnly(), !e.editable);
        }
        // edt_xj exists but is hidden; it holds the cash retained (30 in creditAndCashCompletes,
        // stored as xj).
        QVERIFY(jz->edt_xj && !jz->edt_xj->isVisible());
        // The card grid: titles in row 0, one empty card row, three columns of 80.
        QCOMPARE(jz->sg->objectName(), QStringLiteral("sg"));
        // Row 0 carries the titles, so an empty card list still has two rows.
        QCOMPARE(jz->sg->rowCount(), 2);
        QCOMPARE(jz->sg->columnCount(), 3);
        QCOMPARE(jz->sg->focusPolicy(), Qt::NoFocus);
        QStringList titles;
        for (int c = 0; c < 3; ++c) {
            titles << jz->sg->item(0, c)->text();
            QCOMPARE(jz->sg->columnWidth(c), 80);
        }
        QCOMPARE(titles, (QStringList{"卡号", "消费金额", "余额"}));
        auto* cards = qobject_cast<QGroupBox*>(jz->sg->parentWidget());
        QVERIFY(cards && cards->title() == QStringLiteral("储值卡"));
        auto* cash = qobject_cast<QGroupBox*>(jz->edt_sk->parentWidget());
        QVERIFY(cash && cash->title() == QStringLiteral("现金"));
        QStringList hints;
        for (QLabel* l : cash->findChildren<QLabel*>()) hints << l->text();
        QVERIFY(hints.contains(QStringLiteral("按'+'打印小票")));
        QVERIFY(hints.contains(QStringLiteral("敲回车不打印小票")));
        // The prefill: total, receivable cut after one decimal, discount.
        QCOMPARE(jz->edt_zje->text(), QStringLiteral("32.35"));
        QCOMPARE(jz->edt_ys->text(), QStringLiteral("32.3"));
        QCOMPARE(jz->edt_yh->text(), QStringLiteral("0.05"));
        QCOMPARE(jz->edt_ml->text(), QString());
        QCOMPARE(jz->edt_yf->text(), QStringLiteral("32.3"));
        QCOMPARE(jz->focusWidget(), jz->edt_sk);
        checked = true;
        // Esc from the cash field closes the dialog without a sale; the check at the end shows the
        // instance is gone afterwards.
        QTest::keyClick(jz->edt_sk, Qt::Key_Escape);
    }, [&] { QTest::keyClick(orderGrid(pos.get()), '+'); }));
    QVERIFY(checked);
    QVERIFY(!Tform_jz::instance());  // destroyed when it closed
}

void tst_jz::creditAndCashCompletes() {
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    menuForCheckout();
    Printers printers(env);
    auto pos = openPos();
    ringUp(pos.get(), "201");
    ringUp(pos.get(), "201");
    ringUp(pos.get(), "101");
    pos->sheet().setCell(2, Quantity, QStringLiteral("0.8"));  // 20 + 20 + 10
    pos->Recalc();
    QCOMPARE(pos->fieldText("hjje"), QStringLiteral("50"));
    bool completed = false;
    QVERIFY(withCheckout(pos.get(), [&](Tform_jz* jz) {
        // L in the cash field jumps to the credit field without typing the letter; Return there
        // goes back to cash.
        QTest::keyClick(jz->edt_sk, Qt::Key_L);
        QCOMPARE(jz->focusWidget(), jz->edt_lk);
        type(jz->edt_lk, "20");
        QTest::keyClick(jz->edt_lk, Qt::Key_Return);
        QCOMPARE(jz->focusWidget(), jz->edt_sk);
        type(jz->edt_sk, "40");
        // yf = 50 − 20 = 30, zl = 40 − 30 = 10, and the hidden xj keeps the 30 that is recorded.
        QCOMPARE(jz->edt_yf->text(), QStringLiteral("30"));
        QCOMPARE(jz->edt_zl->text(), QStringLiteral("10"));
        QCOMPARE(jz->edt_xj->text(), QStringLiteral("30"));
        // Completion happens on Return, but the dialog stays up with focus on the change so the
        // cashier can read it; Space closes it.
        QTest::keyClick(jz->edt_sk, Qt::Key_Return);  // without the receipt
        completed = jz->completed();
        QVERIFY(completed);
        QVERIFY(jz->isVisible());  // waiting on the change
        QCOMPARE(jz->focusWidget(), jz->edt_zl);
        QCOMPARE(jz->edt_zl->text(), QStringLiteral("10"));
        // The cashier screen is empty again and shows the last sale.
        QVERIFY(!pos->sheet().hasLines());
        // The last sale's figures stay on the emptied screen: 50 due, 40 received, 10 change.
        QCOMPARE(pos->fieldText("lyf"), QStringLiteral("50"));
        QCOMPARE(pos->fieldText("lfk"), QStringLiteral("40"));
        QCOMPARE(pos->fieldText("lzl"), QStringLiteral("10"));
        // While the dialog is still open the receipt flag is set; the check after it closed finds
        // it cleared, because Return printed no receipt.
        QVERIFY(printing::receiptPending());
        QTest::keyClick(jz->edt_zl, Qt::Key_Space);
        QVERIFY(!jz->isVisible());
    }));
    QVERIFY(completed);
    QVERIFY(env.messages.shown.isEmpty());
    const db::Result pay = db::query(QStringLiteral("select zje,ys,lkje,xj,yh,ml,fs,operid from pos_payflow"));
    QCOMPARE(pay.size(), 1);
    // One payment row: zje 50, ys 50, credit 20, cash 30 (the retained amount, not the 40
    // tendered), no discount or waiver, type 销售, operator 1001.
    QCOMPARE(pay.row(0), (QStringList{"50", "50", "20", "30", "0", "0", "销售", "1001"}));
    QCOMPARE(scalar("select count(*) from pos_saleflow"), QStringLiteral("3"));
    // Enter prints no receipt: the drawer opens, the receipt file is written.
    QCOMPARE(printers.printed(), kKick);
    QVERIFY(gbk::decode(readFile(env.path("printsheet.txt"))).contains(QStringLiteral("信用卡:20.00\r\n收款:40.00\r\n找零:10.00\r\n")));
    // Nothing prints in the background after this checkout: the grid's "+" is free.
    QVERIFY(!printing::receiptPending());
    QVERIFY(pos->fieldText("hjje") == QStringLiteral("0"));
}

void tst_jz::memberWaiverAndReceipt() {
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    menuForCheckout();
    member("8001", "90");
    // maxml 1 would allow only 0.57 on 57.3, yet the waiver of 5 is accepted, because a member's
    // waiver is not limited.
    setting("maxml", "1");  // a member's waiver has no limit
    Printers printers(env);
    auto pos = openPos();
    ringUp(pos.get(), "202");
    pos->setFieldText("hykno", "8001");
    pos->Recalc();
    QVERIFY(withCheckout(pos.get(), [&](Tform_jz* jz) {
        // 57.3 × 10% = 5.73 gives a waiver of 5, prefilled in edt_ml, and 57.3 − 5 = 52.3
        // receivable; cash 60 leaves 7.7.
        QCOMPARE(jz->edt_ys->text(), QStringLiteral("52.3"));
        QCOMPARE(jz->edt_ml->text(), QStringLiteral("5"));
        type(jz->edt_sk, "60");
        QCOMPARE(jz->edt_zl->text(), QStringLiteral("7.7"));
        keypadPlus(jz->edt_sk);  // with the receipt
        QVERIFY(jz->completed());
        QTest::keyClick(jz->edt_zl, Qt::Key_Return);
    }));
    QVERIFY(env.messages.shown.isEmpty());
    const db::Result pay = db::query(QStringLiteral("select zje,ys,ml,xj,hykno,bcjf from pos_payflow"));
    QCOMPARE(pay.size(), 1);
    // The payment row keeps the full 57.3, the waiver 5, cash 52.3, the card and 5 points for this
    // sale; the card's dqjf goes from 10 to 15.
    QCOMPARE(pay.row(0), (QStringList{"57.3", "52.3", "5", "52.3", "8001", "5"}));
    QCOMPARE(scalar("select dqjf from hyk_fen where hykno='8001'"), QStringLiteral("15"));
    // Drawer kick, then the receipt without its end line.
    const QByteArray file = readFile(env.path("printsheet.txt"));
    // The trailing 12 bytes are "##########\r\n" (10 marks plus CR LF). The printer gets the kick,
    // then the file without them.
    QVERIFY(file.endsWith("\r\n##########\r\n"));
    QCOMPARE(printers.printed(), kKick + file.left(file.size() - 12));
    const QString receipt = gbk::decode(file);
    QVERIFY(receipt.contains(QStringLiteral("免零:5.00\r\n实收:52.30\r\n")));
    QVERIFY(receipt.contains(QStringLiteral("会员卡:8001  累计积分:15.00\r\n本次积分:5.00\r\n")));
    // After "+" the receipt went out and nothing is pending.
    QVERIFY(!printing::receiptPending());
}

void tst_jz::limitsInTheDialog() {
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    menuForCheckout();
    setting("maxml", "10");
    Printers printers(env);
    auto pos = openPos();
    ringUp(pos.get(), "203");  // 100, no member card
    QVERIFY(withCheckout(pos.get(), [&](Tform_jz* jz) {
        // 10 is exactly 10% of 100, so no message and ys becomes 90.
        type(jz->edt_ml, "10");
        QVERIFY(env.messages.shown.isEmpty());
        QCOMPARE(jz->edt_ys->text(), QStringLiteral("90"));
        // 10.5 is over the limit: the message is shown and the waiver box is emptied, so ys
        // returns to the full amount.
        type(jz->edt_ml, "10.5");
        QCOMPARE(env.messages.last(), QStringLiteral("免零金额不能超过:10% 即不能超过10元!"));
        QCOMPARE(jz->edt_ml->text(), QString());
        // Face vouchers: no line of this sheet is a 支付 line.
        env.messages.clear();
        type(jz->edt_dq, "1");
        QCOMPARE(env.messages.texts(), QStringList{QStringLiteral("面券使用金额不能超过:0元!")});
        QCOMPARE(jz->edt_dq->text(), QString());
        // Esc keeps the 203 line, so the second checkout totals 100 + 2 × 12.5 = 125.
        QTest::keyClick(jz->edt_sk, Qt::Key_Escape);
    }));
    // Face vouchers against the 支付 lines: 2 × 12.5 = 25.
    ringUp(pos.get(), "101");
    ringUp(pos.get(), "101");
    env.messages.clear();
    QVERIFY(withCheckout(pos.get(), [&](Tform_jz* jz) {
        // 30 is over the 25 of the voucher-bounded lines and is cleared. 25 passes with no further
        // message, leaving yf at 125 − 25 = 100, which the cash pays exactly.
        type(jz->edt_dq, "30");
        QCOMPARE(env.messages.texts(), QStringList{QStringLiteral("面券使用金额不能超过:25元!")});
        QCOMPARE(jz->edt_dq->text(), QString());
        type(jz->edt_dq, "25");
        QCOMPARE(env.messages.shown.size(), 1);
        QCOMPARE(jz->edt_yf->text(), QStringLiteral("100"));
        type(jz->edt_sk, "100");
        // The numeric pad's Enter completes just as Return does.
        QTest::keyClick(jz->edt_sk, Qt::Key_Enter);
        QVERIFY(jz->completed());
        QTest::keyClick(jz->edt_zl, Qt::Key_Space);
    }));
    QCOMPARE(scalar("select dq from pos_payflow"), QStringLiteral("25"));
    QCOMPARE(scalar("select xj from pos_payflow"), QStringLiteral("100"));
}

void tst_jz::tenderRefused() {
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    menuForCheckout();
    Printers printers(env);
    auto pos = openPos();
    ringUp(pos.get(), "201");
    // The sheet holds only 201, so 20 is due.
    QVERIFY(withCheckout(pos.get(), [&](Tform_jz* jz) {
        // Eight characters of cash are refused with 付款有误!, and the cash is selected so that the
        // next keystroke replaces it.
        type(jz->edt_sk, "10000000");
        keypadPlus(jz->edt_sk);
        QCOMPARE(env.messages.texts(), QStringList{QStringLiteral("付款有误!")});
        QCOMPARE(jz->edt_sk->selectedText(), QStringLiteral("10000000"));
        QVERIFY(!jz->completed() && jz->isVisible());
        env.messages.clear();
        // 19.9 against 20 due is refused as too little, with the text selected again and the
        // dialog still open.
        type(jz->edt_sk, "19.9");
        QTest::keyClick(jz->edt_sk, Qt::Key_Return);
        QCOMPARE(env.messages.texts(), QStringList{QStringLiteral("付款金额不足！")});
        QCOMPARE(jz->edt_sk->selectedText(), QStringLiteral("19.9"));
        QVERIFY(!jz->completed() && jz->isVisible());
        QTest::keyClick(jz->edt_sk, Qt::Key_Escape);
    }));
    // After Esc nothing is recorded, the sheet keeps its line and nothing reached the printer.
    QCOMPARE(scalar("select count(*) from pos_payflow"), QStringLiteral("0"));
    QVERIFY(pos->sheet().hasLines());
    QVERIFY(printers.printed().isEmpty());
}

void tst_jz::keysOfTheFields() {
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    menuForCheckout();
    setting("maxml", "100");
    Printers printers(env);
    auto pos = openPos();
    ringUp(pos.get(), "203");
    // 100 + 12.5 = 112.5; maxml 100 keeps waiver limits out of the way.
    ringUp(pos.get(), "101");  // 112.5, of which 12.5 may be paid with face vouchers
    QVERIFY(withCheckout(pos.get(), [&](Tform_jz* jz) {
        // Moving between the fields from the cash field and the amount due.
        const struct {
            Qt::Key key;
            QLineEdit* to;
        } moves[] = {{Qt::Key_Q, jz->edt_qk}, {Qt::Key_U, jz->edt_zq}, {Qt::Key_J, jz->edt_dq},
                     {Qt::Key_L, jz->edt_lk}, {Qt::Key_Up, jz->edt_ml}};
        // Each of the five move keys is tried from six fields, with the field's text compared
        // before and after, so no letter leaks into an amount.
        for (QLineEdit* from : {jz->edt_sk, jz->edt_yf, jz->edt_lk, jz->edt_zq, jz->edt_dq, jz->edt_qk}) {
            for (const auto& m : moves) {
                from->setFocus();
                const QString before = from->text();
                QTest::keyClick(from, m.key);
                QCOMPARE(jz->focusWidget(), m.to);
                QCOMPARE(from->text(), before);  // the letter typed nothing
            }
        }
        // Return in the waiver field sends focus back to cash.
        QTest::keyClick(jz->edt_ml, Qt::Key_Return);
        QCOMPARE(jz->focusWidget(), jz->edt_sk);
        // Stored-value cards are taken only from the cash field.
        QTest::keyClick(jz->edt_lk, Qt::Key_C);
        QCOMPARE(env.messages.texts(), QStringList{QStringLiteral("单机不能使用储值卡!")});
        // Cards count against the amount due; M removes them all.
        jz->addCard("C001", "30", "70");
        jz->addCard("C002", "20.5", "0");
        QCOMPARE(jz->sg->rowCount(), 3);
        QCOMPARE(jz->edt_czkhj->text(), QStringLiteral("50.5"));
        QCOMPARE(jz->edt_yf->text(), QStringLiteral("62"));
        // M clears every card row back to a single empty one, and the total and the amount due
        // return to 0 and 112.5.
        QTest::keyClick(jz->edt_qk, Qt::Key_M);
        QCOMPARE(jz->sg->rowCount(), 2);
        QVERIFY(!jz->sg->item(1, 0) || jz->sg->item(1, 0)->text().isEmpty());
        QCOMPARE(jz->edt_czkhj->text(), QStringLiteral("0"));
        QCOMPARE(jz->edt_yf->text(), QStringLiteral("112.5"));
        // The picker's way: rows written into the grid, then RecalcCheckout.
        jz->sg->setItem(1, 0, new QTableWidgetItem("C003"));
        jz->sg->setItem(1, 1, new QTableWidgetItem("112.5"));
        jz->RecalcCheckout();
        QCOMPARE(jz->edt_czkhj->text(), QStringLiteral("112.5"));
        QCOMPARE(jz->edt_yf->text(), QStringLiteral("0"));
        QTest::keyClick(jz->edt_sk, Qt::Key_M);
        QCOMPARE(jz->edt_yf->text(), QStringLiteral("112.5"));
        // C in the cash field opens the stored-value card picker over the dialog.
        QVERIFY(screens::find(QStringLiteral("Tform_czk_qt")));
        QString picker;
        // A second handler records the picker's object name and rejects it at once, so the
        // checkout dialog must still be open with focus on cash afterwards.
        modal::whenShown([&](QWidget* w) {
            picker = w->objectName();
            if (auto* d = qobject_cast<QDialog*>(w)) d->reject();
        });
        QTest::keyClick(jz->edt_sk, Qt::Key_C);
        QCOMPARE(picker, QStringLiteral("form_czk_qt"));
        QVERIFY(jz->isVisible());
        QCOMPARE(jz->focusWidget(), jz->edt_sk);
        // The money rule: digits, and "." neither first nor twice.
        for (QLineEdit* box : {jz->edt_sk, jz->edt_ml, jz->edt_lk, jz->edt_zq, jz->edt_dq, jz->edt_qk}) {
            box->clear();
            QTest::keyClicks(box, ".1a.2-.3");
            QCOMPARE(box->text(), QStringLiteral("1.23"));
            box->clear();
        }
        // Still one message: the refused C. The picker and the typing added none.
        QCOMPARE(env.messages.shown.size(), 1);
        // Nothing is recorded until the sale completes; Esc in any payment field closes.
        QTest::keyClick(jz->edt_dq, Qt::Key_Escape);
        QVERIFY(!jz->isVisible());
    }));
    QCOMPARE(scalar("select count(*) from pos_payflow"), QStringLiteral("0"));
}

void tst_jz::escapeKeepsTheSheet() {
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    menuForCheckout();
    Printers printers(env);
    auto pos = openPos();
    ringUp(pos.get(), "201");
    ringUp(pos.get(), "101");
    const Lines before = pos->sheet().lines();
    // Esc is tried from two fields, each in a new dialog after cash 100 was typed.
    for (const char* field : {"edt_sk", "edt_ml"}) {
        QVERIFY(withCheckout(pos.get(), [&](Tform_jz* jz) {
            type(jz->edt_sk, "100");
            QTest::keyClick(jz->findChild<QLineEdit*>(QString::fromLatin1(field)), Qt::Key_Escape);
            QVERIFY(!jz->isVisible());
            QVERIFY(!jz->completed());
        }));
        // Esc leaves the sheet line for line as it was and the total at 20 + 12.5 = 32.5.
        QCOMPARE(pos->sheet().lines(), before);
        QCOMPARE(pos->fieldText("hjje"), QStringLiteral("32.5"));
    }
    // No payment or sale rows, no printout, no receipt file and no pending receipt: the sale never
    // started.
    QCOMPARE(scalar("select count(*) from pos_payflow"), QStringLiteral("0"));
    QCOMPARE(scalar("select count(*) from pos_saleflow"), QStringLiteral("0"));
    QVERIFY(printers.printed().isEmpty());
    QVERIFY(!QFile::exists(env.path("printsheet.txt")));
    QVERIFY(!printing::receiptPending());
}

void tst_jz::startingChecks() {
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    menuForCheckout();
    Printers printers(env);
    auto pos = openPos();
    // An empty sheet: nothing happens, from either start.
    for (int round = 0; round < 2; ++round) {
        keypadPlus(entry(pos.get()));
        pos->findChild<QToolButton*>(QStringLiteral("SpeedButton7"))->click();
        QTest::keyClick(orderGrid(pos.get()), '+');
        QVERIFY(env.messages.shown.isEmpty());
        QVERIFY(!Tform_jz::instance());
        pos->Recalc();  // an emptied sheet's total reads "0"
    }
    // A line before the last without a quantity.
    ringUp(pos.get(), "201");
    ringUp(pos.get(), "101");
    ringUp(pos.get(), "203");
    // An empty and a zero quantity on the middle line are both refused while the cursor sits on
    // the last line.
    for (const QString& q : {QString(), QStringLiteral("0")}) {
        pos->sheet().setCell(1, Quantity, q);
        pos->sheet().setCurrent(2);
        env.messages.clear();
        keypadPlus(entry(pos.get()));
        QCOMPARE(env.messages.texts(), QStringList{QStringLiteral("请输入数量！")});
        // The refusal moves the cursor to the offending line's quantity cell.
        QCOMPARE(pos->sheet().current(), 1);
        QCOMPARE(pos->sheet().currentColumn(), int(Quantity));
        QVERIFY(!Tform_jz::instance());
    }
    // The last line is not checked; the tool button 结帐+ starts the same checkout.
    pos->sheet().setCell(1, Quantity, QStringLiteral("1"));
    pos->sheet().setCell(2, Quantity, QString());
    env.messages.clear();
    bool shown = withCheckout(
        pos.get(), [&](Tform_jz* jz) { QCOMPARE(jz->edt_zje->text(), QStringLiteral("32.5")); },
        [&] { pos->findChild<QToolButton*>(QStringLiteral("SpeedButton7"))->click(); });
    QVERIFY(shown);
    QVERIFY(env.messages.shown.isEmpty());
}

void tst_jz::recordingFailureKeepsDialogOpen() {
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    menuForCheckout();
    // With jzcd set to 打印, a completed sale would also write cd.txt, so its absence below shows
    // that nothing got that far.
    setting("jzcd", "打印");
    Printers printers(env);
    auto pos = openPos();
    ringUp(pos.get(), "201");  // a kitchen dish
    const Lines before = pos->sheet().lines();
    bool stayed = false;
    QVERIFY(withCheckout(pos.get(), [&](Tform_jz* jz) {
        // Dropping the payment table inside the open dialog makes the recording fail at the moment
        // of completion.
        QVERIFY(db::exec(QStringLiteral("drop table pos_payflow")));
        type(jz->edt_sk, "50");
        keypadPlus(jz->edt_sk);
        QCOMPARE(env.messages.shown.size(), 1);
        // Exactly one message, starting with the prefix and carrying more text after it. The
        // dialog stays open with the cash still typed.
        QVERIFY2(env.messages.last().startsWith(QStringLiteral("保存失败，本单未记帐：")), qPrintable(env.messages.last()));
        QVERIFY(env.messages.last().size() > QStringLiteral("保存失败，本单未记帐：").size());
        stayed = jz->isVisible() && !jz->completed();
        QCOMPARE(jz->edt_sk->text(), QStringLiteral("50"));
        QCOMPARE(pos->sheet().lines(), before);
        QTest::keyClick(jz->edt_sk, Qt::Key_Escape);
    }));
    QVERIFY(stayed);
    // Nothing printed, nothing composed, nothing pending; the sheet stays.
    QVERIFY(printers.printed().isEmpty());
    QVERIFY(!QFile::exists(env.path("printsheet.txt")));
    QVERIFY(!QFile::exists(env.path("cd.txt")));
    QVERIFY(!printing::receiptPending());
    QCOMPARE(pos->sheet().lines(), before);
    QCOMPARE(pos->fieldText("lyf"), QString());
    QCOMPARE(scalar("select count(*) from pos_saleflow"), QStringLiteral("0"));
}

void tst_jz::gridCheckoutPrintsInBackground() {
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    menuForCheckout();
    member("8001", "90");
    Printers printers(env);
    auto pos = openPos();
    ringUp(pos.get(), "202");
    pos->setFieldText("hykno", "8001");
    pos->Recalc();
    QTableView* grid = orderGrid(pos.get());
    // While a receipt is still to be printed the grid's "+" does nothing.
    pos->setReceiptPending(true);
    QVERIFY(printing::receiptPending());
    QTest::keyClick(grid, '+');
    QVERIFY(!Tform_jz::instance());
    pos->setReceiptPending(false);
    QVERIFY(withCheckout(
        pos.get(),
        [&](Tform_jz* jz) {
            // No member waiver from the grid.
            QCOMPARE(jz->edt_ml->text(), QString());
            QCOMPARE(jz->edt_ys->text(), QStringLiteral("57.3"));
            type(jz->edt_sk, "60");
            keypadPlus(jz->edt_sk);
            QVERIFY(jz->completed());
            QTest::keyClick(jz->edt_zl, Qt::Key_Space);
        },
        [&] { QTest::keyClick(grid, '+'); }));
    // The worker sends the receipt once more: after "+" it is printed twice.
    drain();
    QVERIFY(!printing::receiptPending());
    const QByteArray file = readFile(env.path("printsheet.txt"));
    // The receipt sent to the printer is the file without its 12-byte end line.
    const QByteArray receipt = file.left(file.size() - 12);
    QVERIFY(gbk::decode(receipt).contains(QStringLiteral("收款:60.00\r\n找零:2.70\r\n")));
    QCOMPARE(printers.printed(), kKick + receipt + receipt);
    // The payment row records no waiver, matching the empty waiver box.
    QCOMPARE(scalar("select ml from pos_payflow"), QStringLiteral("0"));
    // With the print switch off nothing prints and nothing stays pending.
    session().dyj = QStringLiteral("关");
    QVERIFY(QFile::remove(printers.receipt));
    ringUp(pos.get(), "201");
    QVERIFY(withCheckout(
        pos.get(),
        [&](Tform_jz* jz) {
            type(jz->edt_sk, "20");
            QTest::keyClick(jz->edt_sk, Qt::Key_Return);
            QTest::keyClick(jz->edt_zl, Qt::Key_Space);
        },
        [&] { QTest::keyClick(grid, '+'); }));
    drain();
    QVERIFY(!printing::receiptPending());
    QVERIFY(!QFile::exists(printers.receipt));
    // Both sales are recorded, the second with printing off.
    QCOMPARE(scalar("select count(*) from pos_payflow"), QStringLiteral("2"));
    // Restores the print switch; the Printers constructor clears it as well.
    session().dyj.clear();
}

void tst_jz::gridRefundWithoutDialog() {
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    menuForCheckout();
    member("8001", "90");
    Printers printers(env);
    auto pos = openPos();
    // T in the entry box switches the screen to refund mode.
    QTest::keyClick(entry(pos.get()), Qt::Key_T);
    QVERIFY(pos->isRefund());
    ringUp(pos.get(), "201");
    ringUp(pos.get(), "204");
    pos->setFieldText("hykno", "8001");
    pos->Recalc();
    QCOMPARE(pos->fieldText("hjje"), QStringLiteral("32.4"));
    bool dialogShown = false;
    // Any widget shown within 500 ms sets the flag and is closed; the 600 ms wait outlasts that
    // window.
    modal::ifShown([&](QWidget* w) {
        dialogShown = true;
        w->close();
    }, 500);
    // In refund mode the grid's "+" records the sale with no dialog at all.
    QTest::keyClick(orderGrid(pos.get()), '+');
    QVERIFY(!Tform_jz::instance());
    drain();
    QTest::qWait(600);
    QVERIFY(!dialogShown);
    QVERIFY(env.messages.shown.isEmpty());
    // Recorded as a refund: the member gets the points and the spending back.
    const db::Result pay = db::query(QStringLiteral("select zje,yh,ys,ml,xj,fs,hykno from pos_payflow"));
    QCOMPARE(pay.size(), 1);
    // Full amount 32.4 with no discount, waiver or cash, type 退货 and the card kept.
    QCOMPARE(pay.row(0), (QStringList{"32.4", "0", "32.4", "0", "0", "退货", "8001"}));
    // The card's je goes back from 100 to 100 − 32.4 = 67.6, and dqjf from 10 to 7.
    QCOMPARE(scalar("select je from hyk_fen where hykno='8001'"), QStringLiteral("67.6"));
    QCOMPARE(scalar("select dqjf from hyk_fen where hykno='8001'"), QStringLiteral("7"));
    // The screen is empty and back in 销售; the refund receipt went to the printer.
    QVERIFY(!pos->sheet().hasLines());
    QVERIFY(!pos->isRefund());
    QCOMPARE(pos->fieldText("hykno"), QString());
    QVERIFY(!printing::receiptPending());
    const QByteArray file = readFile(env.path("printsheet.txt"));
    QVERIFY(gbk::decode(file).contains(QStringLiteral("(退单)")));
    // The refund receipt prints 201 with quantity −1.00 and amount −20.00.
    QVERIFY(gbk::decode(file).contains(QStringLiteral("  201      -1.00 * 20.00  -20.00\r\n")));
    QCOMPARE(printers.printed(), kKick + file.left(file.size() - 12));
}

void tst_jz::deadPrintersHoldNobody_data() {
    QTest::addColumn<bool>("fromGrid");
    // The lambda adds the fromGrid value to each row tag that addRows makes, once for each start
    // of the checkout.
    testdb::addRows([](const QByteArray& tag) { QTest::newRow(tag) << false; }, "entry box");
    testdb::addRows([](const QByteArray& tag) { QTest::newRow(tag) << true; }, "order grid");
}

// The receipt printer never answers and the kitchen printer takes nothing:
// "+" still records, empties the cashier screen and closes at once; the
// drawer, the receipts and the kitchen ticket are reported afterwards, and the
// grid's "+" is free at once.
void tst_jz::deadPrintersHoldNobody() {
    QFETCH(bool, fromGrid);
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    menuForCheckout();
    Printers printers(env);
    // ok() is checked before use, and the test stops when the socat program is not installed.
    NeverAcceptingPrinter receipt;
    QVERIFY(receipt.ok());
    FullPty kitchen;
    REQUIRE_INSTALLED(!testenv::program(QStringLiteral("socat")).isEmpty(), "socat");
    QVERIFY(kitchen.start(env.dataDir()));
    // The targets are set after Printers, overriding its file target and its empty kitchen target.
    devices::setReceiptTarget(receipt.target());
    devices::setKitchenTarget(kitchen.target());
    auto pos = openPos();
    ringUp(pos.get(), "201");  // a kitchen dish
    // The print queue held behind a gate: the checkout completes with its
    // printouts still queued, so nothing waited for a printer.
    auto gate = std::make_unique<PrintGate>(env.path("gate"));
    int queued = -1;
    QVERIFY(withCheckout(
        pos.get(),
        [&](Tform_jz* jz) {
            type(jz->edt_sk, "20");
            keypadPlus(jz->edt_sk);
            QTest::keyClick(jz->edt_zl, Qt::Key_Space);
            QVERIFY(jz->completed());
            // Counts the jobs waiting at the gate while the dialog is still in the handler.
            queued = PrintGate::waiting();
        },
        [&] {
            if (fromGrid) QTest::keyClick(orderGrid(pos.get()), '+');
            else keypadPlus(entry(pos.get()));
        }));
    // The drawer, the receipt and the kitchen ticket were all queued.
    QVERIFY2(queued >= 3, qPrintable(QString::number(queued)));
    QVERIFY(!Tform_jz::instance());
    QVERIFY(!pos->sheet().hasLines());
    QCOMPARE(scalar("select count(*) from pos_payflow"), QStringLiteral("1"));
    QVERIFY(env.messages.shown.isEmpty());
    // The receipts are with the print queue: nothing is pending, so the
    // grid's "+" is free at once (the printer's time-outs hold no key).
    QVERIFY(!printing::receiptPending());

    // Releasing the gate lets the jobs reach the printers and fail; drain then delivers their
    // notices.
    gate.reset();
    drain();
    QVERIFY(!printing::receiptPending());
    QStringList want{"钱箱没有打开", "小票没有打印出来", "厨打单没有送到厨房"};
    // A grid checkout sends the receipt twice (see gridCheckoutPrintsInBackground), so there is a
    // second receipt failure.
    if (fromGrid) want << "小票没有打印出来";
    // The cashier screen's notice line takes the failures (no box stops the
    // next sale) and keeps them until the cashier has seen them.
    QVERIFY(env.messages.shown.isEmpty());
    auto* bar = pos->findChild<printactions::NoticeBar*>(QStringLiteral("printNotice"));
    QVERIFY(bar);
    QVERIFY(bar->isVisibleTo(pos.get()));
    // One failure per line, in queue order; the receipt line names the receipt target and the
    // kitchen line the kitchen target.
    const QStringList shown = bar->text().split(QLatin1Char('\n'));
    QCOMPARE(shown.size(), want.size());
    for (int i = 0; i < want.size(); ++i) QVERIFY2(shown[i].startsWith(want[i]), qPrintable(shown[i]));
    QVERIFY(shown[1].contains(receipt.target()));
    QVERIFY(shown[2].contains(kitchen.target()));
    // What failed can be printed again: the work files are there.
    QVERIFY(readFile(env.path("printsheet.txt")).contains(gbk::encode(QStringLiteral("宫保鸡丁"))));
    QVERIFY(readFile(env.path("cd.txt")).contains(gbk::encode(QStringLiteral("宫保鸡丁"))));
}

// A sale checked out from the order grid leaves its receipts with a receipt
// printer that never accepts; the next sheet's "+" in the grid opens 结账
// while that printer is still holding them, long before it gives up.
void tst_jz::gridPlusNotHeldByADeadPrinter() {
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    menuForCheckout();
    Printers printers(env);
    NeverAcceptingPrinter receipt;
    QVERIFY(receipt.ok());
    devices::setReceiptTarget(receipt.target());
    auto pos = openPos();
    QTableView* grid = orderGrid(pos.get());
    ringUp(pos.get(), "201");
    // Shift+Backtab in the entry box moves focus to the order grid, where "+" starts a checkout.
    QTest::keyClick(entry(pos.get()), Qt::Key_Backtab, Qt::ShiftModifier);
    QVERIFY(grid->hasFocus());
    QVERIFY(withCheckout(
        pos.get(),
        [&](Tform_jz* jz) {
            type(jz->edt_sk, "20");
            keypadPlus(jz->edt_sk);
            QVERIFY(jz->completed());
            QTest::keyClick(jz->edt_zl, Qt::Key_Space);
        },
        [&] { QTest::keyClick(grid, '+'); }));
    QCOMPARE(scalar("select count(*) from pos_payflow"), QStringLiteral("1"));

    ringUp(pos.get(), "202");
    // The window is activated again and waited on, so the next keys reach the grid.
    pos->activateWindow();  // back from 结账
    QTRY_VERIFY(pos->isActiveWindow());
    QTest::keyClick(entry(pos.get()), Qt::Key_Backtab, Qt::ShiftModifier);
    QVERIFY(grid->hasFocus());
    bool shown = false;
    bool printerStillBusy = false;
    modal::whenShown(
        [&](QWidget* w) {
            auto* jz = qobject_cast<Tform_jz*>(w);
            if (!jz) return;
            shown = true;
            // A zero-time wait tells whether the queue is still busy with the first sale's
            // printouts when the second dialog opens.
            printerStillBusy = !printing::waitForPrinters(0);
            // Only the new sheet's 202 at 57.3 is in the dialog.
            QCOMPARE(jz->edt_zje->text(), QStringLiteral("57.3"));
            jz->reject();
        },
        devices::kPrinterTimeoutMs);
    QTest::keyClick(grid, '+');
    QTRY_VERIFY_WITH_TIMEOUT(shown, devices::kPrinterTimeoutMs);
    // The earlier sale's drawer and receipts were still waiting on the printer.
    QVERIFY(printerStillBusy);
    QVERIFY(pos->sheet().hasLines());  // Esc in 结账 keeps the sheet
    // Waits for the first sale's printouts to finish before the test's environment goes away.
    drain();
}

// Creates the application object and runs each private slot with its data rows; the moc include is
// needed because the Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(tst_jz)
#include "tst_jz.moc"
