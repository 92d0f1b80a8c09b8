// The pickers of the cashier screen driven through the real screens offscreen:
// the member card (zero-filling, validity, repricing, points), the remarks of
// a line, the waiter picker kept for the program's run, the set-meal picker,
// the key reference, and the stored-value card picker of checkout.
#include "app/passwords.h"
#include "app/session.h"
#include "common/decimal.h"
#include "catalog/setmealwindow.h"
#include "common/resultgrid.h"
#include "db/db.h"
#include "frontdesk/dishremarks.h"
#include "frontdesk/prepaidcarddialog.h"
#include "frontdesk/waiterpicker.h"
#include "frontdesk/keyhelp.h"
#include "frontdesk/membercarddialog.h"
#include "frontdesk/checkoutdialog.h"
#include "frontdesk/menufixture.h"
#include "frontdesk/cashierscreen.h"
#include "frontdesk/pickers.h"
#include "frontdesk/setmealpicker.h"
#include "support/modal.h"
#include "support/testdb.h"
#include "support/testenv.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTableWidget>
#include <QToolButton>
#include <QtTest>
#include <memory>

using namespace orderline;

namespace {

// Builds the menu that most cases share: categories 1 to 3, dishes in each, set meals 301 and 302,
// their components and two special prices for 201. The line counts, prices and proposals that
// later cases expect are worked out from these rows.
void standardMenu() {
    menu::category("1", "凉菜");
    menu::category("2", "热菜", "1", "0");
    menu::category("3", "套餐", "1", "0");
    // Dish arguments run as number, name, price and category, so 101 costs 8 and sits in category
    // 1.
    menu::dish("101", "拍黄瓜", "8", "1");
    menu::dish("102", "毛豆", "6", "1");
    menu::dish("201", "宫保鸡丁", "20", "2");
    menu::dish("202", "米饭", "2", "2");
    menu::dish("203", "例汤", "5", "2");
    menu::dish("204", "鱼香肉丝", "18", "2");
    // The trailing "1" marks 301 and 302 apart from the other dishes; these are the two rows that
    // the set-meal picker is expected to list.
    menu::dish("301", "商务套餐", "38", "3", QString(), QString(), QStringLiteral("1"));
    menu::dish("302", "双人餐", "66", "3", QString(), QString(), QStringLiteral("1"));
    // 301 is made of 101, 202 and 203, one of each, and 302 is two of 201. setMealPickerRingsUp
    // expects exactly these component lines after a meal is rung up.
    menu::component("301", "101", "1");
    menu::component("301", "202", "1");
    menu::component("301", "203", "1");
    menu::component("302", "201", "2");
    // The two special rows for 201 give the prices 18 and 16 that memberPricesAndPoints sees
    // before and after a member card is entered; the regular price stays 20.
    menu::special("D001", "201", "18");
    menu::special("H001", "201", "16");
}

// Adds a member card that is valid from ksrq to jsrq, both days included, with both dates written
// through db::dateText as the picker reads them.
void memberCard(const QString& hykno, const QDate& ksrq, const QDate& jsrq) {
    menu::run("insert into hyk_info(hykno,xm,ksrq,jsrq) values(?,?,?,?)",
              {hykno, QStringLiteral("会员"), db::dateText(ksrq), db::dateText(jsrq)});
}

// Shows and activates the cashier screen, then handles pending events once, so the window is set
// up before any key is sent to it.
std::unique_ptr<Tform_pos> openPos() {
    auto pos = std::make_unique<Tform_pos>();
    pos->show();
    pos->activateWindow();
    QApplication::processEvents();
    return pos;
}

// Returns null when no child has that name; every caller uses the result straight away.
QLineEdit* entryBox(Tform_pos* pos) { return pos->findChild<QLineEdit*>(QStringLiteral("edt_cpno")); }

// The box is cleared first so the code is not appended to earlier text. Return rings up one line
// at quantity 1.
void ringUp(Tform_pos* pos, const QString& code) {
    QLineEdit* e = entryBox(pos);
    e->clear();
    QTest::keyClicks(e, code);
    QTest::keyClick(e, Qt::Key_Return);
}

// Presses a key in a box that opens a modal dialog and runs fn on the dialog
// while it is shown. A dialog that fn leaves open is closed with reject()
// afterwards, so a failing check never leaves a dialog waiting. True when a
// dialog of type T was shown.
template <class T>
bool withModal(QWidget* target, Qt::Key key, Qt::KeyboardModifiers mods, const std::function<void(T*)>& fn) {
    // shown is set only from inside the callback, so it stays false when no dialog of type T
    // appears.
    bool shown = false;
    // The hook is registered before the key is sent, because the key opens the dialog modally and
    // the callback has to run while that dialog is on screen.
    modal::whenShown([&](QWidget* w) {
        // fn may close or delete the dialog, and the QPointer turns null in that case, so the
        // reject below only reaches a dialog that still exists.
        QPointer<QWidget> guard(w);
        if (auto* picker = qobject_cast<T*>(w)) {
            shown = true;
            fn(picker);
        }
        // The qualified call runs QDialog's own reject and skips any override in the subclass. A
        // widget of some other type than T is closed here as well.
        if (guard && guard->isVisible())
            if (auto* d = qobject_cast<QDialog*>(guard.data())) d->QDialog::reject();
    });
    QTest::keyClick(target, key, mods);
    return shown;
}

// The same for the pickers opened by keys of the cashier screen's entry box.
template <class T>
bool withPicker(Tform_pos* pos, Qt::Key key, Qt::KeyboardModifiers mods, const std::function<void(T*)>& fn) {
    // Every picker of the cashier screen listens on its entry box, so the key always goes to
    // edt_cpno.
    return withModal<T>(entryBox(pos), key, mods, fn);
}

// Types into a box, Chinese included (keyClicks takes Latin-1 only).
void typeText(QWidget* w, const QString& text) {
    // ASCII characters go through keyClick. Any other character is sent as a key event with
    // Key_unknown that carries the character as its text, which the box then inserts.
    for (const QChar c : text) {
        if (c.unicode() < 0x80) QTest::keyClick(w, c.toLatin1());
        else QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

// Updates every row of pos_set, and the member and wallet settings are written together. A call
// that gives only the first two arguments therefore also empties czk_ks and czk_ws.
void setCardDigits(const char* ks, const char* ws, const char* czkKs = "", const char* czkWs = "") {
    menu::run("update pos_set set hyk_ks=?,hyk_ws=?,czk_ks=?,czk_ws=?",
              {QString::fromUtf8(ks), QString::fromUtf8(ws), QString::fromUtf8(czkKs), QString::fromUtf8(czkWs)});
}

// A stored-value card; the PIN is stored hashed unless plainPin.
void walletCard(const QString& czkno, const QString& ye, const QString& zt, const QDate& ksrq, const QDate& jsrq,
                const QString& pin = QStringLiteral("1234"), bool plainPin = false) {
    // Opening amount 100, spent 12.5 and zero for jiaqian and jianqian are fixed; walletAmounts
    // reads the holder and the 12.5 back from the picker. An empty ye is stored as NULL, which is
    // how the "empty balance" and "no balance at all" rows get a card with no balance.
    menu::run("insert into czk_info(czkno,xm,mm,ffje,ye,zt,jiaqian,jianqian,xfje,ksrq,jsrq) "
              "values(?,?,?,CAST(? AS NUMERIC),CAST(? AS NUMERIC),?,0,0,CAST(? AS NUMERIC),?,?)",
              {czkno, QStringLiteral("王芳"), plainPin ? pin : passwords::hash(pin), QStringLiteral("100"),
               ye.isEmpty() ? QVariant() : QVariant(ye), zt, QStringLiteral("12.5"), db::dateText(ksrq),
               db::dateText(jsrq)});
}

// A sheet of 50 on the cashier screen.
std::unique_ptr<Tform_pos> posWithFifty() {
    // Dish 205 at 50 makes the checkout's amount due exactly 50. Every wallet proposal and
    // remainder in the cases below is measured against it.
    menu::dish("205", "大盘鸡", "50", "2");
    auto pos = openPos();
    ringUp(pos.get(), QStringLiteral("205"));
    return pos;
}

// The stored-value cards of the checkout: card, amount, balance per row from row 1.
QStringList cardRows(Tform_jz* jz) {
    QStringList out;
    // Row 0 of the checkout grid is skipped, and only rows from 1 down are read as card rows.
    for (int r = 1; r < jz->sg->rowCount(); ++r) {
        QStringList cells;
        // A missing item reads as empty text, so rows that have not been filled in do not crash
        // the loop.
        for (int c = 0; c < 3; ++c) cells << (jz->sg->item(r, c) ? jz->sg->item(r, c)->text() : QString());
        // A row is kept only if one of its three cells has text. The three cells are joined with
        // '|', as in "00005|30|0".
        if (!cells.join(QString()).isEmpty()) out << cells.join(QLatin1Char('|'));
    }
    return out;
}

// Opens the stored-value card picker with C in the checkout's cash field.
bool withWallet(Tform_jz* jz, const std::function<void(Tform_czk_qt*)>& fn) {
    // Focus goes to the cash field first because C opens the wallet picker only from there.
    jz->edt_sk->setFocus();
    return withModal<Tform_czk_qt>(jz->edt_sk, Qt::Key_C, Qt::NoModifier, fn);
}

// Types into a box after selecting what it holds, then Enter.
void enterText(QLineEdit* box, const QString& text) {
    // Select-all and Backspace remove any preset text before typing. keyClicks takes Latin-1 only,
    // so callers pass digits or nothing, and an empty text just leaves the box empty before Enter.
    box->setFocus();
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Backspace);
    QTest::keyClicks(box, text);
    QTest::keyClick(box, Qt::Key_Return);
}

// Gives an empty name when nothing in the dialog has focus. The wallet cases compare this name to
// learn which step the picker has moved to.
QString focusName(QWidget* dialog) {
    QWidget* f = dialog->focusWidget();
    return f ? f->objectName() : QString();
}

}  // namespace

// Each slot that has a _data partner runs once per row. The _data functions build their rows
// through testdb::addRows, handing it a lambda that makes a row from a tag plus a case name, or
// they call it with no arguments for a single row.
class tst_pickers : public QObject {
    Q_OBJECT
private slots:
    void memberCardZeroFilling_data();
    void memberCardZeroFilling();
    void memberCardValidity_data();
    void memberCardValidity();
    void memberPricesAndPoints_data() { testdb::addRows(); }
    void memberPricesAndPoints();
    void remarks_data();
    void remarks();
    void remarksWithoutTheList_data() { testdb::addRows(); }
    void remarksWithoutTheList();
    void waiterPickerKeptForTheRun_data() { testdb::addRows(); }
    void waiterPickerKeptForTheRun();
    void setMealPickerRingsUp_data();
    void setMealPickerRingsUp();
    void setMealPickerAddsComponents_data() { testdb::addRows(); }
    void setMealPickerAddsComponents();
    void helpText_data();
    void helpText();
    void walletCardChecks_data();
    void walletCardChecks();
    void walletAmounts_data();
    void walletAmounts();
    void walletUsedTwiceAndNothingWritten_data() { testdb::addRows(); }
    void walletUsedTwiceAndNothingWritten();
    void walletPlainPinRehashed_data() { testdb::addRows(); }
    void walletUpAndEmptyCard_data() { testdb::addRows(); }
    void walletUpAndEmptyCard();
    void walletPlainPinRehashed();
    void walletNullPinTakesNoPin_data();
    void walletNullPinTakesNoPin();
    void walletRefundPaysBackWhateverTheBalance_data();
    void walletRefundPaysBackWhateverTheBalance();
};

// ---- Member card -----------------------------------------------------------

void tst_pickers::memberCardZeroFilling_data() {
    // ks and ws go into hyk_ks and hyk_ws; typed is what the cashier keys in; card is the number
    // the order must carry afterwards.
    QTest::addColumn<QString>("ks");
    QTest::addColumn<QString>("ws");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("card");
    // Each case is turned into rows through testdb::addRows, which calls the lambda with the tag
    // of each row.
    auto add = [](const char* name, const char* ks, const char* ws, const char* typed, const char* card) {
        testdb::addRows(
            [&](const QByteArray& tag) {
                QTest::newRow(tag) << QString::fromUtf8(ks) << QString::fromUtf8(ws) << QString::fromUtf8(typed)
                                   << QString::fromUtf8(card);
            },
            name);
    };
    // With hyk_ks 1 and hyk_ws 5, typed 12 is padded with zeros to five characters and becomes
    // 00012.
    add("both set: 12 looks up 00012", "1", "5", "12", "00012");
    // The blanks are dropped before padding, so " 12 " ends up as the same 00012.
    add("typed with blanks", "1", "5", " 12 ", "00012");
    // If either setting is empty there is no padding, and the card looked up is 12 exactly as
    // typed.
    add("start digits empty: 12 as typed", "", "5", "12", "12");
    add("length empty: 12 as typed", "1", "", "12", "12");
    // A number longer than hyk_ws, such as 123456 with length 5, is kept whole and not cut down.
    add("longer than the length stays", "1", "5", "123456", "123456");
    add("exactly the length", "1", "5", "00012", "00012");
}

void tst_pickers::memberCardZeroFilling() {
    QFETCH(QString, ks);
    QFETCH(QString, ws);
    QFETCH(QString, typed);
    QFETCH(QString, card);
    // TestEnv gathers the messages the screens would have shown, and the checks below read them
    // from env.messages.
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    standardMenu();
    // Only the member settings are given here, so the wallet settings are emptied by the defaults.
    setCardDigits(ks.toUtf8().constData(), ws.toUtf8().constData());
    const QDate today = QDate::currentDate();
    // Cards 00012, 12 and 123456 all exist, so each expected number names a real card, and a wrong
    // padding would pick a different card or none.
    for (const char* no : {"00012", "12", "123456"})
        memberCard(QString::fromLatin1(no), today.addDays(-10), today.addDays(10));
    auto pos = openPos();
    // K in the entry box opens the member card picker. Enter on a known, valid card closes it and
    // puts the number on the order.
    QVERIFY(withPicker<Tform_hyk_qt>(pos.get(), Qt::Key_K, Qt::NoModifier, [&](Tform_hyk_qt* d) {
        auto* kh = modal::child<QLineEdit>(d, "edt_kh");
        QVERIFY(kh);
        QTest::keyClicks(kh, typed);
        QTest::keyClick(kh, Qt::Key_Return);
    }));
    // A card that is found and valid gives no message at all.
    QCOMPARE(env.messages.texts(), QStringList());
    QCOMPARE(pos->fieldText("hykno"), card);
}

void tst_pickers::memberCardValidity_data() {
    // Both ends count as valid days, as the first two cases below show.
    QTest::addColumn<int>("fromDays");  // first valid day, relative to the day checked
    QTest::addColumn<int>("toDays");    // last valid day
    QTest::addColumn<bool>("known");
    QTest::addColumn<QString>("message");
    auto add = [](const char* name, int from, int to, bool known, const char* message) {
        testdb::addRows(
            [&](const QByteArray& tag) { QTest::newRow(tag) << from << to << known << QString::fromUtf8(message); },
            name);
    };
    // The range ends on the day checked and the card is still accepted; one day less is refused in
    // the third case.
    add("last valid day accepted", -30, 0, true, "");
    add("first valid day accepted", 0, 30, true, "");
    add("day after the last refused", -30, -1, true, "该卡已过有效期！");
    // %1 is filled in by the test with the first valid day, written through db::dateText.
    add("day before the first refused", 1, 30, true, "该卡还不能使用，请在%1以后使用！");
    add("unknown card refused", -30, 30, false, "卡号有误或不存在！");
}

void tst_pickers::memberCardValidity() {
    QFETCH(int, fromDays);
    QFETCH(int, toDays);
    QFETCH(bool, known);
    QFETCH(QString, message);
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    standardMenu();
    // The day checked is not the machine's today: the picker is told.
    const QDate day(2024, 2, 28);
    // The unknown-card case inserts no row at all, so 77 finds nothing.
    if (known) memberCard(QStringLiteral("00077"), day.addDays(fromDays), day.addDays(toDays));
    // Only the "not yet valid" message holds %1. The other messages are compared exactly as
    // written.
    if (message.contains(QLatin1String("%1"))) message = message.arg(db::dateText(day.addDays(fromDays)));
    auto pos = openPos();
    // Starts as "?" so the empty-box check below cannot pass if the callback never ran.
    QString boxAfter = QStringLiteral("?");
    bool openAfter = false;
    QVERIFY(withPicker<Tform_hyk_qt>(pos.get(), Qt::Key_K, Qt::NoModifier, [&](Tform_hyk_qt* d) {
        // Has to be called before Enter, because Enter is when the card's dates are checked.
        d->setToday(day);
        auto* kh = modal::child<QLineEdit>(d, "edt_kh");
        // setCardDigits is not called here, so the test database's own pos_set settings are
        // expected to pad 77 to 00077.
        QTest::keyClicks(kh, QStringLiteral("77"));
        QTest::keyClick(kh, Qt::Key_Return);
        boxAfter = kh->text();
        openAfter = d->isVisible();
        // A refused card leaves the picker open, and Esc closes it so the key press in withModal
        // can return.
        if (openAfter) QTest::keyClick(kh, Qt::Key_Escape);
    }));
    if (message.isEmpty()) {
        QCOMPARE(env.messages.texts(), QStringList());
        QVERIFY(!openAfter);
        QCOMPARE(pos->fieldText("hykno"), QStringLiteral("00077"));
    } else {
        QCOMPARE(env.messages.texts(), QStringList{message});
        // Each refusal comes as a warning with the same title.
        QCOMPARE(env.messages.shown.last().kind, msg::Kind::Warning);
        QCOMPARE(env.messages.shown.last().title, QStringLiteral("提示"));
        // The box is emptied for the next try; nothing changes on the order.
        QVERIFY(openAfter);
        QCOMPARE(boxAfter, QString());
        // Neither the card number nor the member line is set after a refusal.
        QCOMPARE(pos->fieldText("hykno"), QString());
        QCOMPARE(pos->fieldText("l_hyk"), QString());
    }
}

void tst_pickers::memberPricesAndPoints() {
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    standardMenu();
    const QDate today = QDate::currentDate();
    memberCard(QStringLiteral("00001"), today.addDays(-1), today.addDays(1));
    memberCard(QStringLiteral("00002"), today.addDays(-1), today.addDays(1));
    // Card 00001 gets 120.5 points. 00002 gets no points row, and the member line shows 0 for it.
    menu::run("insert into hyk_fen(hykno,dqjf) values(?,?)", {QStringLiteral("00001"), QStringLiteral("120.5")});
    // A stored-value row with the same number 00001 gives the 35.5 that the member line shows as
    // the money left.
    menu::run("insert into czk_info(czkno,ye,zt) values(?,?,?)",
              {QStringLiteral("00001"), QStringLiteral("35.5"), QStringLiteral("启用")});
    auto pos = openPos();
    ringUp(pos.get(), QStringLiteral("201"));  // 20, special 18, member 16
    ringUp(pos.get(), QStringLiteral("101"));  // 8
    ringUp(pos.get(), QStringLiteral("102"));  // 6
    // With no card yet, 201 takes the special price 18 and not its regular 20.
    QCOMPARE(pos->sheet().cell(0, UnitPrice), QStringLiteral("18"));
    // The order total is saved here so it can be compared again once the card is removed.
    const QString before = pos->fieldText("hjje");

    // The picker opens with the order's current card already in the box, so the lambda clears that
    // text before typing.
    auto enterCard = [&](const QString& typed) {
        return withPicker<Tform_hyk_qt>(pos.get(), Qt::Key_K, Qt::NoModifier, [&](Tform_hyk_qt* d) {
            auto* kh = modal::child<QLineEdit>(d, "edt_kh");
            kh->selectAll();
            QTest::keyClick(kh, Qt::Key_Backspace);
            QTest::keyClicks(kh, typed);
            QTest::keyClick(kh, Qt::Key_Return);
        });
    };
    QVERIFY(enterCard(QStringLiteral("1")));
    QCOMPARE(pos->fieldText("hykno"), QStringLiteral("00001"));
    // Typing 1 finds 00001 through the padding, and the line shows its points and its stored-value
    // balance.
    QCOMPARE(pos->fieldText("l_hyk"), QStringLiteral("当前积分:120.5  剩余钱数:35.5"));
    // Member prices apply at once; regular-price lines earn the points: (8 + 6) / 10.
    QCOMPARE(pos->sheet().cell(0, UnitPrice), QStringLiteral("16"));
    QCOMPARE(pos->sheet().cell(0, Amount), QStringLiteral("16.0"));
    // 101 and 102 at their regular prices, 8 and 6, give 1.4, and this is shown as 1.
    QCOMPARE(pos->fieldText("l_bcjf"), QStringLiteral("本次积分:1"));
    QVERIFY(pos->fieldText("hjje") != before);

    // The box opens with the order's card; a card without points or wallet shows zeros.
    QString preset;
    // fn leaves the picker open, so withModal's reject closes it, and the order keeps its card.
    QVERIFY(withPicker<Tform_hyk_qt>(pos.get(), Qt::Key_K, Qt::NoModifier, [&](Tform_hyk_qt* d) {
        preset = modal::child<QLineEdit>(d, "edt_kh")->text();
    }));
    QCOMPARE(preset, QStringLiteral("00001"));
    QCOMPARE(pos->fieldText("hykno"), QStringLiteral("00001"));  // Esc changed nothing
    QVERIFY(enterCard(QStringLiteral("2")));
    // 00002 has no points row and no stored-value row, so both numbers show as 0.
    QCOMPARE(pos->fieldText("l_hyk"), QStringLiteral("当前积分:0  剩余钱数:0"));

    // An empty box removes the card: regular prices again, no member line.
    QVERIFY(enterCard(QString()));
    QCOMPARE(pos->fieldText("hykno"), QString());
    QCOMPARE(pos->fieldText("l_hyk"), QString());
    QCOMPARE(pos->fieldText("l_bcjf"), QString());
    QCOMPARE(pos->sheet().cell(0, UnitPrice), QStringLiteral("18"));
    QCOMPARE(pos->fieldText("hjje"), before);
    QCOMPARE(env.messages.texts(), QStringList());
}

// ---- Remarks -----------------------------------------------------------------

void tst_pickers::remarks_data() {
    // Each case sets one line's name, which holds remarks in square brackets, and opens the picker
    // on it.
    QTest::addColumn<QString>("name");        // the line's name when the picker opens
    QTest::addColumn<QString>("ticksShown");  // column 0 per row on opening ("√" or "-")
    // The indexes are rows of the list in lbno order: 0 is 少辣, 1 is 不要葱, 2 is 多放醋.
    QTest::addColumn<QList<int>>("toggle");   // rows switched with Space
    QTest::addColumn<bool>("enter");          // Enter (else Esc)
    QTest::addColumn<QString>("after");
    auto add = [](const char* caseName, const char* name, const char* shown, QList<int> toggle, bool enter,
                  const char* after) {
        testdb::addRows(
            [&](const QByteArray& tag) {
                QTest::newRow(tag) << QString::fromUtf8(name) << QString::fromUtf8(shown) << toggle << enter
                                   << QString::fromUtf8(after);
            },
            caseName);
    };
    // Toggling row 1 ticks 不要葱, and it is appended after the remark that was already there.
    add("adds to a remark already there", "鱼香肉丝[少辣]", "√--", {1}, true, "鱼香肉丝[少辣][不要葱]");
    add("unticking removes", "鱼香肉丝[少辣][不要葱]", "√√-", {0}, true, "鱼香肉丝[不要葱]");
    // Nothing is toggled, yet Enter rewrites the remarks in list order, not in the order they had
    // on the line.
    add("rewritten in list order", "鱼香肉丝[不要葱][少辣]", "√√-", {}, true, "鱼香肉丝[少辣][不要葱]");
    // Rows are toggled in the order 2 then 0, but the name gets them in list order: 少辣 first, then
    // 多放醋.
    add("plain name gets two", "鱼香肉丝", "---", {2, 0}, true, "鱼香肉丝[少辣][多放醋]");
    // A bracketed remark that is not in cpbz is not shown as ticked, and it is dropped when Enter
    // rewrites the name.
    add("a remark no longer listed goes", "鱼香肉丝[加蛋]", "---", {}, true, "鱼香肉丝");
    // Esc leaves the name exactly as it was, even though a row was toggled.
    add("Esc changes nothing", "鱼香肉丝[少辣]", "√--", {1}, false, "鱼香肉丝[少辣]");
}

void tst_pickers::remarks() {
    QFETCH(QString, name);
    QFETCH(QString, ticksShown);
    QFETCH(QList<int>, toggle);
    QFETCH(bool, enter);
    QFETCH(QString, after);
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    standardMenu();
    // Listed by lbno, whatever the order of insertion.
    menu::run("insert into cpbz(lbno,lbmc,lbbz) values(?,?,?)", {"2", " 不要葱 ", ""});
    menu::run("insert into cpbz(lbno,lbmc,lbbz) values(?,?,?)", {"1", "少辣", ""});
    menu::run("insert into cpbz(lbno,lbmc,lbbz) values(?,?,?)", {"3", "多放醋", ""});
    auto pos = openPos();
    ringUp(pos.get(), QStringLiteral("101"));
    ringUp(pos.get(), QStringLiteral("204"));
    ringUp(pos.get(), QStringLiteral("202"));
    // The remarks of the current line (as a recalled sheet would carry them).
    pos->sheet().setCurrent(1);
    pos->sheet().setCell(1, Name, name);
    // Tells the screen that its sheet changed after setCell, so the view shows the name with
    // remarks.
    pos->sheetChanged();

    QStringList listed;
    QString shown, panel;
    // O in the entry box opens the remarks picker for the current line.
    QVERIFY(withPicker<Tform_cp_bz>(pos.get(), Qt::Key_O, Qt::NoModifier, [&](Tform_cp_bz* d) {
        auto* sg = modal::child<QTableWidget>(d, "sg");
        panel = modal::child<QLabel>(d, "p1")->text();
        for (int r = 0; r < sg->rowCount(); ++r) {
            listed << sg->item(r, 1)->text();
            // An empty tick cell is recorded as "-", so a remark row that is not ticked still adds
            // one character to shown.
            shown += sg->item(r, 0)->text().isEmpty() ? QStringLiteral("-") : sg->item(r, 0)->text();
        }
        for (int r : toggle) {
            sg->setCurrentCell(r, 1);
            QTest::keyClick(sg, Qt::Key_Space);
        }
        // Enter writes the ticked remarks back to the line; Esc closes the picker without writing.
        QTest::keyClick(sg, enter ? Qt::Key_Return : Qt::Key_Escape);
    }));
    QCOMPARE(listed, (QStringList{"[少辣]", "[不要葱]", "[多放醋]"}));
    QCOMPARE(shown, ticksShown);
    // The panel shows the dish name with every bracketed remark removed.
    QCOMPARE(panel, QStringLiteral("鱼香肉丝"));
    QCOMPARE(pos->sheet().cell(1, Name), after);
    // Only the current line changes, and it is shown.
    QCOMPARE(pos->sheet().cell(0, Name), QStringLiteral("拍黄瓜"));
    QCOMPARE(pos->sheet().cell(2, Name), QStringLiteral("米饭"));
    auto* sg = pos->findChild<QTableView*>(QStringLiteral("sg"));
    // Reads the name through the screen's own view, so the new name must also have reached what
    // the cashier sees.
    QCOMPARE(sg->model()->index(1, Name).data().toString(), after);
}

void tst_pickers::remarksWithoutTheList() {
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    standardMenu();
    // With the remarks table gone, reading the list fails when the picker opens.
    menu::run("drop table cpbz", {});
    auto pos = openPos();
    ringUp(pos.get(), QStringLiteral("204"));
    pos->sheet().setCell(0, Name, QStringLiteral("鱼香肉丝[少辣]"));
    QVERIFY(withPicker<Tform_cp_bz>(pos.get(), Qt::Key_O, Qt::NoModifier, [&](Tform_cp_bz* d) {
        QTest::keyClick(modal::child<QTableWidget>(d, "sg"), Qt::Key_Return);
    }));
    // The failure is reported and the line keeps its remarks.
    QCOMPARE(env.messages.shown.size(), 1);
    QCOMPARE(env.messages.shown.first().kind, msg::Kind::Error);
    // The line keeps its remarks even though Enter was pressed.
    QCOMPARE(pos->sheet().cell(0, Name), QStringLiteral("鱼香肉丝[少辣]"));
}

// ---- Waiter ------------------------------------------------------------------

void tst_pickers::waiterPickerKeptForTheRun() {
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    // The waiter picker is kept for the whole run. A copy left by an earlier test would still hold
    // that database's list, so it is dropped first.
    Tform_gz::discard();  // a picker kept from an earlier database
    standardMenu();
    // 02 is inserted first and has a blank after the name. The list still shows 01 first and
    // "02-->李四" with the blank trimmed.
    menu::run("insert into ywy_info(userid,usermc) values(?,?)", {"02", "李四 "});
    menu::run("insert into ywy_info(userid,usermc) values(?,?)", {"01", "张三"});
    auto pos = openPos();

    // Types a text into the waiter box and ends with a key.
    auto pick = [&](const QString& text, Qt::Key end, QStringList* items = nullptr, QString* preset = nullptr,
                    bool* stillOpen = nullptr) {
        // Keypad minus in the entry box opens the waiter picker.
        return withPicker<Tform_gz>(pos.get(), Qt::Key_Minus, Qt::KeypadModifier, [&](Tform_gz* d) {
            auto* box = modal::child<QComboBox>(d, "com_yw");
            if (items)
                for (int i = 0; i < box->count(); ++i) *items << box->itemText(i);
            if (preset) *preset = box->currentText();
            // Clears what the box holds before typing, so any preset waiter never mixes with the
            // new text.
            box->lineEdit()->clear();
            typeText(box->lineEdit(), text);
            QTest::keyClick(box->lineEdit(), end);
            if (stillOpen) *stillOpen = d->isVisible();
        });
    };

    QStringList items;
    QString preset = QStringLiteral("?");
    QVERIFY(pick(QStringLiteral("01-->张三"), Qt::Key_Return, &items, &preset));
    QCOMPARE(items, (QStringList{"01-->张三", "02-->李四"}));
    // On the first opening the order has no waiter, so the box starts empty.
    QCOMPARE(preset, QString());
    QCOMPARE(pos->fieldText("l_ywy"), QStringLiteral("01-->张三"));
    // The QPointer turns null if that picker is deleted, and that would make the checks at the end
    // fail.
    QPointer<Tform_gz> kept = Tform_gz::instance();

    // A text outside the list is refused by Enter and by Esc; the picker stays.
    bool open = false;
    QVERIFY(pick(QStringLiteral("99-->王五"), Qt::Key_Return, nullptr, &preset, &open));
    // On later openings the box starts with the order's current waiter.
    QCOMPARE(preset, QStringLiteral("01-->张三"));
    QVERIFY(open);
    // Esc with a text that is not in the list also gives the message and keeps the picker open.
    // withModal's reject then closes it.
    QVERIFY(pick(QStringLiteral("99-->王五"), Qt::Key_Escape, nullptr, nullptr, &open));
    QVERIFY(open);
    QCOMPARE(env.messages.texts(), (QStringList{"业务员信息有误！", "业务员信息有误！"}));
    QCOMPARE(pos->fieldText("l_ywy"), QStringLiteral("01-->张三"));
    // Esc with an entry of the list closes without changing the waiter.
    QVERIFY(pick(QStringLiteral("02-->李四"), Qt::Key_Escape, nullptr, nullptr, &open));
    QVERIFY(!open);
    QCOMPARE(pos->fieldText("l_ywy"), QStringLiteral("01-->张三"));
    // An empty box accepted with Enter clears the order's waiter.
    QVERIFY(pick(QString(), Qt::Key_Return, nullptr, nullptr, &open));
    QVERIFY(!open);
    QCOMPARE(pos->fieldText("l_ywy"), QString());

    // The list was read once: a waiter added later is not offered, even after
    // the cashier screen is closed and opened again.
    menu::run("insert into ywy_info(userid,usermc) values(?,?)", {"03", "王五"});
    // Closing and reopening the cashier screen does not make the kept picker read the list again.
    pos.reset();
    pos = openPos();
    env.messages.clear();
    items.clear();
    QVERIFY(pick(QStringLiteral("03-->王五"), Qt::Key_Return, &items, nullptr, &open));
    QCOMPARE(items, (QStringList{"01-->张三", "02-->李四"}));
    QVERIFY(open);
    QCOMPARE(env.messages.texts(), QStringList{"业务员信息有误！"});
    // The picker open now is the same object as the one kept before, and it is still alive.
    QCOMPARE(Tform_gz::instance(), kept.data());
    QVERIFY(kept);
    // Dropped so that no later test finds this database's list.
    Tform_gz::discard();
}

// ---- Set meals ---------------------------------------------------------------

void tst_pickers::setMealPickerRingsUp_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("row");
    QTest::addColumn<QStringList>("numbers");     // cell 1 of every line afterwards
    QTest::addColumn<QStringList>("quantities");  // cell 6
    auto add = [](const char* caseName, const char* how, int row, QStringList numbers, QStringList quantities) {
        testdb::addRows(
            [&](const QByteArray& tag) {
                QTest::newRow(tag) << QString::fromLatin1(how) << row << numbers << quantities;
            },
            caseName);
    };
    add("Enter on the first set meal", "enter", 0, {"202", "301", "101", "202", "203"}, {"1", "1", "1", "1", "1"});
    // Row 1 is meal 302, whose one component 201 comes at quantity 2.
    add("double click on the second", "double", 1, {"202", "302", "201"}, {"1", "1", "2"});
    // Esc adds nothing, so only 202 is left.
    add("Esc closes", "escape", 1, {"202"}, {"1"});
}

void tst_pickers::setMealPickerRingsUp() {
    QFETCH(QString, how);
    QFETCH(int, row);
    QFETCH(QStringList, numbers);
    QFETCH(QStringList, quantities);
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    standardMenu();
    auto pos = openPos();
    ringUp(pos.get(), QStringLiteral("202"));
    bool openAfter = true;
    QString caption;
    // Ctrl in the entry box opens the set-meal picker.
    QVERIFY(withPicker<Tform_tcxx_qt>(pos.get(), Qt::Key_Control, Qt::NoModifier, [&](Tform_tcxx_qt* d) {
        caption = d->windowTitle();
        auto* meals = modal::child<ResultGrid>(d, "DBGrid2");
        // Only the two marked dishes, 301 and 302, are listed.
        QCOMPARE(meals->rows(), 2);
        const QModelIndex at = meals->model()->index(row, 1);
        meals->setCurrentIndex(at);
        meals->setFocus();
        if (how == QLatin1String("enter")) {
            QTest::keyClick(meals, Qt::Key_Return);
        } else if (how == QLatin1String("escape")) {
            QTest::keyClick(meals, Qt::Key_Escape);
        } else {
            // A press comes first, then a double-click event is built and sent to the viewport at
            // the centre of the chosen cell, as a real double click would deliver.
            const QPoint p = meals->visualRect(at).center();
            QTest::mousePress(meals->viewport(), Qt::LeftButton, {}, p);
            QMouseEvent dbl(QEvent::MouseButtonDblClick, p, meals->viewport()->mapToGlobal(p), Qt::LeftButton,
                            Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(meals->viewport(), &dbl);
        }
        openAfter = d->isVisible();
    }));
    QCOMPARE(caption, QStringLiteral("套菜信息"));
    // Enter, a double click and Esc all close the picker.
    QVERIFY(!openAfter);
    QCOMPARE(env.messages.texts(), QStringList());
    QStringList gotNumbers, gotQuantities;
    for (int i = 0; i < pos->sheet().lineCount(); ++i) {
        gotNumbers << pos->sheet().cell(i, DishNo);
        gotQuantities << pos->sheet().cell(i, Quantity);
    }
    QCOMPARE(gotNumbers, numbers);
    QCOMPARE(gotQuantities, quantities);
    // A meal was added whenever more lines than 202 and one header are present.
    if (numbers.size() > 2) {
        // The set meal as Enter in the quantity box adds it: priced header, component lines.
        QVERIFY(pos->sheet().cell(1, Name).endsWith(QStringLiteral("(套菜)")));
        // A component line shows the text 套菜 where a price would be, so only the header line
        // carries the price.
        QCOMPARE(pos->sheet().cell(2, UnitPrice), QStringLiteral("套菜"));
        // The entry box is empty again and the quantity box is back at 1, the same as after Enter
        // in the quantity box.
        QCOMPARE(pos->fieldText("edt_cpno"), QString());
        QCOMPARE(pos->fieldText("edt_sl"), QStringLiteral("1"));
    }
    QVERIFY(pos->isVisible());  // closing the picker leaves the cashier screen open
}

void tst_pickers::setMealPickerAddsComponents() {
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    standardMenu();
    auto pos = openPos();
    QString pickerClass, pickerCaption;
    QVERIFY(withPicker<Tform_tcxx_qt>(pos.get(), Qt::Key_Control, Qt::NoModifier, [&](Tform_tcxx_qt* d) {
        auto* meals = modal::child<ResultGrid>(d, "DBGrid2");
        meals->setCurrentIndex(meals->model()->index(0, 1));
        // 增加成分菜 opens the front desk's own component picker.
        modal::whenShown([&](QWidget* w) {
            pickerClass = QString::fromLatin1(w->metaObject()->className());
            pickerCaption = w->windowTitle();
            auto* grid = modal::child<ResultGrid>(w, "DBGrid1");
            // 102 is not yet a component of 301, so sp_sh adds it; the test expects a tccf row
            // with quantity 1.
            if (grid && grid->locate(QStringLiteral("spno"), QStringLiteral("102")))
                modal::child<QAbstractButton>(w, "sp_sh")->click();
            // 101 is already in 301, so the same button gives the "already in the set meal"
            // message and adds nothing.
            if (grid && grid->locate(QStringLiteral("spno"), QStringLiteral("101")))
                modal::child<QAbstractButton>(w, "sp_sh")->click();  // already there
            // BitBtn2 closes the component dialog and returns to the set-meal picker, where Enter
            // then rings up 301.
            modal::child<QAbstractButton>(w, "BitBtn2")->click();
        });
        modal::child<QToolButton>(d, "sp_add")->click();
        meals->setFocus();
        QTest::keyClick(meals, Qt::Key_Return);
    }));
    QCOMPARE(pickerClass, QStringLiteral("Tform_cf_qt_cx"));
    QCOMPARE(pickerCaption, QStringLiteral("套菜成分查询"));
    QCOMPARE(env.messages.texts(), QStringList{"该菜品已存在于套菜中！"});
    QCOMPARE(db::scalar(QStringLiteral("select sl from tccf where spno='301' and cfno='102'")), QStringLiteral("1"));
    QStringList numbers;
    for (int i = 0; i < pos->sheet().lineCount(); ++i) numbers << pos->sheet().cell(i, DishNo);
    QCOMPARE(numbers.first(), QStringLiteral("301"));
    // After the 301 header come four component lines: the three original ones plus 102 added just
    // now.
    QCOMPARE(numbers.mid(1).size(), 4);
    QVERIFY(numbers.contains(QStringLiteral("102")));
}

// ---- Key reference -----------------------------------------------------------

void tst_pickers::helpText_data() {
    QTest::addColumn<int>("key");
    // Tags cannot be empty, so each row gets a name that describes the key it presses.
    testdb::addRows([](const QByteArray& tag) { QTest::newRow(tag) << int(Qt::Key_Return); }, "Enter closes");
    testdb::addRows([](const QByteArray& tag) { QTest::newRow(tag) << int(Qt::Key_Escape); }, "Esc closes");
}

void tst_pickers::helpText() {
    QFETCH(int, key);
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    auto pos = openPos();
    // The blanks inside each line are part of what is compared, so any change in spacing fails the
    // test.
    const QStringList keys = {
        "      结帐:+       挂单，取单:G         取消单据:V       修改密码:A",
        "  删除菜品:Delete      开钱箱:P            厨打:End      输入桌号:Z",
        "    会员卡:K           储值卡:C       储值卡清除:M       退菜:T",
        "    信用卡:L             礼券:U            面券:J        免零:↑",
        "       补打:空格键，N",
        " 返回,退出:ESC           套菜:Ctrl      售价：/    数量：*  ",
        " 菜品上翻：Page up       菜品下翻：Page Down         业务员:- ",
        " 前台打印厨打:B         菜品注备：O           对帐单：X",
        "  帮助:H         ",
    };
    QStringList expected;
    // Each key line is followed by an empty line, and the six numbered tips come after the last
    // pair.
    for (const QString& k : keys) expected << k << QString();
    expected << "1.在结帐时可以按'+'打印小票,如果按回车键则不打印小票。"
             << "2.用户可以通过↑↓移动选择商品。"
             << "3.退菜＇Ｔ＇是反复键，可以进入退菜状态也可以进入销售状态．"
             << "4.面券的使用金额不能大于实际的面类消费金额．"
             << "5.在各个操作界面里'ESC'是通用的返回退出键."
             << "6.免零金额不能大于后台设置的免零百分比.";
    QStringList lines;
    bool readOnly = false, openAfter = true;
    QString caption;
    QVERIFY(withPicker<Tform_help>(pos.get(), Qt::Key_H, Qt::NoModifier, [&](Tform_help* d) {
        caption = d->windowTitle();
        auto* memo = modal::child<QPlainTextEdit>(d, "Memo1");
        lines = memo->toPlainText().split(QLatin1Char('\n'));
        readOnly = memo->isReadOnly();
        memo->setFocus();
        // Enter and Esc each close the reference, even though they are pressed in the read-only
        // memo.
        QTest::keyClick(memo, Qt::Key(key));
        openAfter = d->isVisible();
    }));
    QCOMPARE(caption, QStringLiteral("帮助"));
    QCOMPARE(lines, expected);
    QVERIFY(readOnly);
    QVERIFY(!openAfter);
}

// ---- Stored-value card -------------------------------------------------------

void tst_pickers::walletCardChecks_data() {
    QTest::addColumn<QString>("zt");
    QTest::addColumn<int>("fromDays");
    QTest::addColumn<int>("toDays");
    QTest::addColumn<QString>("ye");
    // When set, czk_ks 1 and czk_ws 5 pad a typed 5 to 00005. Without them the card number 5 does
    // not exist.
    QTest::addColumn<bool>("filled");  // czk_ks/czk_ws set
    QTest::addColumn<QString>("pin");  // typed after the card; empty: the card step only
    QTest::addColumn<QString>("message");
    // The widget that has focus afterwards: edt_mm means the card was accepted and the PIN is
    // awaited, edt_kh means it was refused.
    QTest::addColumn<QString>("focus");
    auto add = [](const char* caseName, const char* zt, int from, int to, const char* ye, bool filled, const char* pin,
                  const char* message, const char* focus) {
        testdb::addRows(
            [&](const QByteArray& tag) {
                QTest::newRow(tag) << QString::fromUtf8(zt) << from << to << QString::fromUtf8(ye) << filled
                                   << QString::fromUtf8(pin) << QString::fromUtf8(message)
                                   << QString::fromLatin1(focus);
            },
            caseName);
    };
    add("card found zero-filled", "启用", -5, 5, "30", true, "", "", "edt_mm");
    // czk_ks is empty here, so 5 is looked up as typed and the card is not found.
    add("without the settings as typed", "启用", -5, 5, "30", false, "", "卡号有误或不存在！", "edt_kh");
    add("last valid day", "启用", -5, 0, "30", true, "", "", "edt_mm");
    add("day after the last", "启用", -5, -1, "30", true, "", "该卡已过有效期！", "edt_kh");
    add("day before the first", "启用", 1, 5, "30", true, "", "该卡还不能使用，请在%1以后使用！", "edt_kh");
    add("stopped", "停用", -5, 5, "30", true, "", "该卡已停用!", "edt_kh");
    add("reported lost", "挂失", -5, 5, "30", true, "", "该卡已挂失!", "edt_kh");
    // A wrong PIN gives a message but keeps focus on the PIN box, so the cashier can try again.
    add("wrong PIN", "启用", -5, 5, "30", true, "9999", "卡号或密码有误!", "edt_mm");
    // The balance is checked only after a correct PIN. A zero, NULL or negative balance is
    // refused, and focus goes back to the card box.
    add("zero balance", "启用", -5, 5, "0", true, "1234", "该卡余额为零!", "edt_kh");
    add("empty balance", "启用", -5, 5, "", true, "1234", "该卡余额为零!", "edt_kh");
    add("overdrawn", "启用", -5, 5, "-5", true, "1234", "该卡余额为零!", "edt_kh");
}

void tst_pickers::walletCardChecks() {
    QFETCH(QString, zt);
    QFETCH(int, fromDays);
    QFETCH(int, toDays);
    QFETCH(QString, ye);
    QFETCH(bool, filled);
    QFETCH(QString, pin);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    standardMenu();
    // The member settings are emptied in both branches. Only czk_ks changes between the cases.
    if (filled) setCardDigits("", "", "1", "5");
    else setCardDigits("", "", "", "5");
    const QDate day(2024, 3, 1);
    walletCard(QStringLiteral("00005"), ye, zt, day.addDays(fromDays), day.addDays(toDays));
    // Only the "not yet valid" message holds %1, and it gets the card's first valid day.
    if (message.contains(QLatin1String("%1"))) message = message.arg(db::dateText(day.addDays(fromDays)));
    auto pos = posWithFifty();
    QString focusAfter, balanceShown;
    QStringList rows;
    // Keypad plus in the entry box opens the checkout, and the wallet picker is opened from inside
    // it.
    QVERIFY(withPicker<Tform_jz>(pos.get(), Qt::Key_Plus, Qt::KeypadModifier, [&](Tform_jz* jz) {
        QVERIFY(withWallet(jz, [&](Tform_czk_qt* d) {
            // The picker's day is set before the card is typed, because the dates are checked on
            // Enter in the card box.
            d->setToday(day);
            enterText(modal::child<QLineEdit>(d, "edt_kh"), QStringLiteral("5"));
            if (!pin.isEmpty()) enterText(modal::child<QLineEdit>(d, "edt_mm"), pin);
            focusAfter = focusName(d);
            balanceShown = modal::child<QLineEdit>(d, "edt_ye")->text();
        }));
        rows = cardRows(jz);
    }));
    QCOMPARE(env.messages.texts(), message.isEmpty() ? QStringList() : QStringList{message});
    QCOMPARE(focusAfter, focus);
    // Nothing is shown of a refused card but its balance once the PIN matched.
    QCOMPARE(balanceShown, message == QStringLiteral("该卡余额为零!") ? (ye.isEmpty() ? QStringLiteral("0") : ye) : QString());
    // No case takes a card, so the checkout grid gets no card row.
    QCOMPARE(rows, QStringList());
}

void tst_pickers::walletAmounts_data() {
    QTest::addColumn<QString>("balance");
    QTest::addColumn<QString>("typed");  // empty: the proposal is taken
    QTest::addColumn<QString>("proposed");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QStringList>("rows");
    // yf is what is still due: 50 minus the amount taken from the card.
    QTest::addColumn<QString>("yf");  // 应付 afterwards
    auto add = [](const char* caseName, const char* balance, const char* typed, const char* proposed,
                  QStringList messages, QStringList rows, const char* yf) {
        testdb::addRows(
            [&](const QByteArray& tag) {
                QTest::newRow(tag) << QString::fromUtf8(balance) << QString::fromUtf8(typed)
                                   << QString::fromUtf8(proposed) << messages << rows << QString::fromUtf8(yf);
            },
            caseName);
    };
    // A balance of 30 is below the 50 due, so the picker says so and proposes 30. Taking it leaves
    // the card at 0 and 20 still due.
    add("balance 30 against 50 proposes 30", "30", "", "30", {"该卡余额不足应付款,卡余额为30!"}, {"00005|30|0"}, "20");
    add("balance 80 covers 50", "80", "", "50", {}, {"00005|50|30"}, "0");
    // 80.5 covers the 50, so 50 is proposed. Typing 12.5 instead leaves 80.5 minus 12.5, which is
    // 68, on the card and 50 minus 12.5, which is 37.5, still due.
    add("a part of a covering balance", "80.5", "12.5", "50", {}, {"00005|12.5|68"}, "37.5");
    // 60 is more than the 50 due. It is refused, nothing is taken and 50 stays due.
    add("above the amount due", "80", "60", "50", {"付款金额超过应付金额！"}, {}, "50");
    // The shortfall message comes when the card is read, then 40 is refused because it is more
    // than the balance of 30.
    add("above the balance", "30", "40", "30", {"该卡余额不足应付款,卡余额为30!", "付款金额超过卡余额！"}, {}, "50");
    // An amount of 0 takes nothing and gives no further message. Focus goes back to the card box.
    add("zero takes nothing", "30", "0", "30", {"该卡余额不足应付款,卡余额为30!"}, {}, "50");
}

void tst_pickers::walletAmounts() {
    QFETCH(QString, balance);
    QFETCH(QString, typed);
    QFETCH(QString, proposed);
    QFETCH(QStringList, messages);
    QFETCH(QStringList, rows);
    QFETCH(QString, yf);
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    standardMenu();
    setCardDigits("", "", "1", "5");
    const QDate today = QDate::currentDate();
    walletCard(QStringLiteral("00005"), balance, QStringLiteral("启用"), today.addDays(-1), today.addDays(1));
    auto pos = posWithFifty();
    QString proposal, holder, spent, focusAfter;
    bool openAfter = true;
    QStringList got;
    QString due, cardTotal;
    QVERIFY(withPicker<Tform_jz>(pos.get(), Qt::Key_Plus, Qt::KeypadModifier, [&](Tform_jz* jz) {
        QVERIFY(withWallet(jz, [&](Tform_czk_qt* d) {
            enterText(modal::child<QLineEdit>(d, "edt_kh"), QStringLiteral("5"));
            enterText(modal::child<QLineEdit>(d, "edt_mm"), QStringLiteral("1234"));
            auto* je = modal::child<QLineEdit>(d, "edt_je");
            proposal = je->text();
            // The holder and the spent amount come from the row that walletCard wrote for this
            // card.
            holder = modal::child<QLineEdit>(d, "edt_xm")->text();
            spent = modal::child<QLineEdit>(d, "edt_xfje")->text();
            // Enter on the untouched amount box takes the proposal as it stands.
            if (typed.isEmpty()) QTest::keyClick(je, Qt::Key_Return);
            else enterText(je, typed);
            openAfter = d->isVisible();
            focusAfter = focusName(d);
        }));
        got = cardRows(jz);
        due = jz->edt_yf->text();
        cardTotal = jz->edt_czkhj->text();
    }));
    QCOMPARE(proposal, proposed);
    QCOMPARE(holder, QStringLiteral("王芳"));
    QCOMPARE(spent, QStringLiteral("12.5"));
    QCOMPARE(env.messages.texts(), messages);
    QCOMPARE(got, rows);
    // The checkout recomputed with the card taken.
    QCOMPARE(Decimal::fromText(due).toString(), yf);
    // The stored-value total is the amount of the one card row, or 0 when no row was taken.
    QCOMPARE(Decimal::fromText(cardTotal).toString(),
             rows.isEmpty() ? QStringLiteral("0") : rows.first().section(QLatin1Char('|'), 1, 1));
    // The picker closes once an amount is taken and stays open after a refusal or a zero.
    QCOMPARE(openAfter, rows.isEmpty());
    if (typed == QLatin1String("0")) QCOMPARE(focusAfter, QStringLiteral("edt_kh"));
}

void tst_pickers::walletUsedTwiceAndNothingWritten() {
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    standardMenu();
    setCardDigits("", "", "1", "5");
    const QDate today = QDate::currentDate();
    // Valid only today, both ends included. Both cards are accepted.
    walletCard(QStringLiteral("00005"), QStringLiteral("30"), QStringLiteral("启用"), today, today);
    walletCard(QStringLiteral("00006"), QStringLiteral("80"), QStringLiteral("启用"), today, today,
               QStringLiteral("5678"));
    // Reads every column of every card, so a change to any field of either card would show.
    auto snapshot = [] {
        QStringList out;
        const db::Result r = db::query(QStringLiteral("select * from czk_info order by czkno"));
        for (int i = 0; i < r.size(); ++i) out << r.row(i).join(QLatin1Char('|'));
        return out;
    };
    const QStringList before = snapshot();
    auto pos = posWithFifty();
    // The order's member card is the card box's first text.
    pos->setFieldText(QStringLiteral("hykno"), QStringLiteral("00005"));
    QString preset, stillToPayProposal, focusAfter;
    QStringList rows;
    QVERIFY(withPicker<Tform_jz>(pos.get(), Qt::Key_Plus, Qt::KeypadModifier, [&](Tform_jz* jz) {
        QVERIFY(withWallet(jz, [&](Tform_czk_qt* d) {
            auto* kh = modal::child<QLineEdit>(d, "edt_kh");
            preset = kh->text();
            QTest::keyClick(kh, Qt::Key_Return);
            enterText(modal::child<QLineEdit>(d, "edt_mm"), QStringLiteral("1234"));
            // Card 00005 holds 30 against 50 due, so 30 is taken and the shortfall message
            // appears.
            QTest::keyClick(modal::child<QLineEdit>(d, "edt_je"), Qt::Key_Return);
        }));
        // The same card again is refused at once.
        QVERIFY(withWallet(jz, [&](Tform_czk_qt* d) {
            // 00005 is already on this checkout, so it is refused and focus goes back to the card
            // box while the same picker stays open.
            enterText(modal::child<QLineEdit>(d, "edt_kh"), QStringLiteral("5"));
            focusAfter = focusName(d);
            // A second card is offered what is still to pay.
            enterText(modal::child<QLineEdit>(d, "edt_kh"), QStringLiteral("6"));
            enterText(modal::child<QLineEdit>(d, "edt_mm"), QStringLiteral("5678"));
            stillToPayProposal = modal::child<QLineEdit>(d, "edt_je")->text();
            QTest::keyClick(modal::child<QLineEdit>(d, "edt_je"), Qt::Key_Return);
        }));
        rows = cardRows(jz);
    }));
    QCOMPARE(preset, QStringLiteral("00005"));
    QCOMPARE(env.messages.texts(), (QStringList{"该卡余额不足应付款,卡余额为30!", "该卡号已使用!"}));
    QCOMPARE(focusAfter, QStringLiteral("edt_kh"));
    QCOMPARE(stillToPayProposal, QStringLiteral("20"));
    // 00006 holds 80, so taking 20 leaves 60 on its row.
    QCOMPARE(rows, (QStringList{"00005|30|0", "00006|20|60"}));
    // The picker wrote nothing: balances change when the sale is recorded.
    QCOMPARE(snapshot(), before);
    QCOMPARE(before.size(), 2);
}

void tst_pickers::walletPlainPinRehashed() {
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    standardMenu();
    setCardDigits("", "", "1", "5");
    const QDate today = QDate::currentDate();
    // An older database kept the PIN as typed.
    walletCard(QStringLiteral("00005"), QStringLiteral("80"), QStringLiteral("启用"), today, today,
               QStringLiteral("1234"), true);
    auto pos = posWithFifty();
    // Returns the card number the picker shows once a PIN is accepted, or empty text when it is
    // refused. The results of withPicker and withWallet are not checked here.
    auto tryPin = [&](const QString& pin) {
        QString shown;
        withPicker<Tform_jz>(pos.get(), Qt::Key_Plus, Qt::KeypadModifier, [&](Tform_jz* jz) {
            withWallet(jz, [&](Tform_czk_qt* d) {
                enterText(modal::child<QLineEdit>(d, "edt_kh"), QStringLiteral("5"));
                // The picker is reopened for each try, so every try starts again from the card
                // box.
                enterText(modal::child<QLineEdit>(d, "edt_mm"), pin);
                shown = modal::child<QLineEdit>(d, "edt_czkno")->text();
            });
        });
        return shown;
    };
    auto stored = [] { return db::scalar(QStringLiteral("select mm from czk_info where czkno='00005'")); };
    QCOMPARE(tryPin(QStringLiteral("9999")), QString());
    // The PIN stored as plain text stays the same after a wrong try.
    QCOMPARE(stored(), QStringLiteral("1234"));  // a wrong PIN changes nothing
    // The correct plain PIN is accepted, and the stored value is replaced by a hash that verifies
    // against 1234.
    QCOMPARE(tryPin(QStringLiteral("1234")), QStringLiteral("00005"));
    QVERIFY(passwords::isHash(stored()));
    QVERIFY(passwords::verify(QStringLiteral("1234"), stored()));
    QCOMPARE(tryPin(QStringLiteral("1234")), QStringLiteral("00005"));  // the hash matches from now on
    // A shorter text is refused under the hash as well. The two messages are from this try and the
    // 9999 try.
    QCOMPARE(tryPin(QStringLiteral("123")), QString());
    QCOMPARE(env.messages.texts(), (QStringList{"卡号或密码有误!", "卡号或密码有误!"}));
}

void tst_pickers::walletUpAndEmptyCard() {
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    standardMenu();
    setCardDigits("", "", "1", "5");
    const QDate today = QDate::currentDate();
    walletCard(QStringLiteral("00005"), QStringLiteral("80"), QStringLiteral("启用"), today, today);
    auto pos = posWithFifty();
    QStringList focus;
    bool openAfter = true;
    QVERIFY(withPicker<Tform_jz>(pos.get(), Qt::Key_Plus, Qt::KeypadModifier, [&](Tform_jz* jz) {
        QVERIFY(withWallet(jz, [&](Tform_czk_qt* d) {
            auto* kh = modal::child<QLineEdit>(d, "edt_kh");
            auto* mm = modal::child<QLineEdit>(d, "edt_mm");
            auto* je = modal::child<QLineEdit>(d, "edt_je");
            enterText(kh, QStringLiteral("5"));
            focus << focusName(d);
            QTest::keyClick(mm, Qt::Key_Up);
            focus << focusName(d);
            QTest::keyClick(kh, Qt::Key_Return);
            enterText(mm, QStringLiteral("1234"));
            focus << focusName(d);
            QTest::keyClick(je, Qt::Key_Up);
            focus << focusName(d);
            // An empty card box closes the picker without a card.
            enterText(kh, QString());
            openAfter = d->isVisible();
        }));
        QCOMPARE(cardRows(jz), QStringList());
    }));
    QCOMPARE(focus, (QStringList{"edt_mm", "edt_kh", "edt_je", "edt_kh"}));
    QVERIFY(!openAfter);
    QCOMPARE(env.messages.texts(), QStringList());
}

void tst_pickers::walletNullPinTakesNoPin_data() {
    QTest::addColumn<QString>("typed");
    // The tag "empty" is used for the empty text, since a row needs a tag that is not empty.
    for (const char* typed : {"", " ", "1234"})
        testdb::addRows([&](const QByteArray& tag) { QTest::newRow(tag) << QString::fromLatin1(typed); },
                        typed[0] ? typed : "empty");
}

void tst_pickers::walletNullPinTakesNoPin() {
    QFETCH(QString, typed);
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    const QDate today = QDate::currentDate();
    walletCard(QStringLiteral("00005"), QStringLiteral("80"), QStringLiteral("启用"), today, today);
    // The PIN is set to NULL directly in the table, after walletCard has stored a hash.
    QVERIFY(db::exec(QStringLiteral("update czk_info set mm=NULL")));
    pickers::WalletCard card;
    QString error;
    // checkWalletPin is called with no screen. With a NULL PIN every typed text is expected to
    // count as wrong, even an empty one, and the card is left unfilled.
    QCOMPARE(pickers::checkWalletPin(QStringLiteral("00005"), typed, &card, &error), pickers::PinCheck::Wrong);
    QCOMPARE(card.czkno, QString());
    // The check does not write a hash over a NULL PIN; it stays NULL.
    QCOMPARE(db::scalar(QStringLiteral("select count(*) from czk_info where mm is null")), QStringLiteral("1"));
    // A card whose PIN is the empty text still takes the empty PIN.
    QVERIFY(db::exec(QStringLiteral("update czk_info set mm=?"), {passwords::hash(QString())}));
    const pickers::PinCheck empty = pickers::checkWalletPin(QStringLiteral("00005"), QString(), &card, &error);
    QCOMPARE(empty, pickers::PinCheck::Ok);
}

// A refund paid back onto a card: the whole amount goes onto it, whatever it
// holds, and the row shows what it will then hold.
void tst_pickers::walletRefundPaysBackWhateverTheBalance_data() {
    QTest::addColumn<QString>("balance");
    QTest::addColumn<QString>("typed");  // empty: the proposal is taken
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QStringList>("rows");
    auto add = [](const char* caseName, const char* balance, const char* typed, QStringList messages,
                  QStringList rows) {
        testdb::addRows(
            [&](const QByteArray& tag) {
                QTest::newRow(tag) << QString::fromUtf8(balance) << QString::fromUtf8(typed) << messages << rows;
            },
            caseName);
    };
    // The card holds 0, so the proposal is the full 50 being paid back. The row shows 0 plus 50,
    // which is 50.
    add("empty card", "0", "", {}, {"00005|50|50"});
    // A NULL balance is counted as 0, so the result is the same as for the empty card.
    add("no balance at all", "", "", {}, {"00005|50|50"});
    // 30 on the card plus the 50 refund shows 80. In a sale the low balance would have given a
    // shortfall message; here there is none.
    add("low balance", "30", "", {}, {"00005|50|80"});
    // Typing 40 pays back only part of the refund, and the row shows 30 plus 40, which is 70.
    add("a part of the refund", "30", "40", {}, {"00005|40|70"});
    // 60 is more than the 50 being paid back, so it is refused and no row is added.
    add("more than is paid back", "30", "60", {"付款金额超过应付金额！"}, {});
}

void tst_pickers::walletRefundPaysBackWhateverTheBalance() {
    QFETCH(QString, balance);
    QFETCH(QString, typed);
    QFETCH(QStringList, messages);
    QFETCH(QStringList, rows);
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    standardMenu();
    setCardDigits("", "", "1", "5");
    const QDate today = QDate::currentDate();
    walletCard(QStringLiteral("00005"), balance, QStringLiteral("启用"), today, today);
    auto pos = posWithFifty();
    // Setting zhuangtai to 退货 puts the order in refund state before the checkout opens.
    pos->setFieldText(QStringLiteral("zhuangtai"), QStringLiteral("退货"));
    QString proposal;
    QStringList got;
    QVERIFY(withPicker<Tform_jz>(pos.get(), Qt::Key_Plus, Qt::KeypadModifier, [&](Tform_jz* jz) {
        QVERIFY(withWallet(jz, [&](Tform_czk_qt* d) {
            enterText(modal::child<QLineEdit>(d, "edt_kh"), QStringLiteral("5"));
            enterText(modal::child<QLineEdit>(d, "edt_mm"), QStringLiteral("1234"));
            auto* je = modal::child<QLineEdit>(d, "edt_je");
            proposal = je->text();
            if (typed.isEmpty()) QTest::keyClick(je, Qt::Key_Return);
            else enterText(je, typed);
        }));
        got = cardRows(jz);
    }));
    // The proposal is the full 50 in every case, whatever the card holds.
    QCOMPARE(proposal, QStringLiteral("50"));
    QCOMPARE(env.messages.texts(), messages);
    QCOMPARE(got, rows);
}

// Creates the application object and runs each private slot of tst_pickers, once for each row of
// its _data function where one exists.
QTEST_MAIN(tst_pickers)
#include "tst_pickers.moc"
