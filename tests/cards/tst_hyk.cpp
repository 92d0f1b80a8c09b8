// 会员卡信息 through the real window: a new card is its three rows written
// together, a save writes card and wallet together, a delete takes all five
// tables, the wallet password is kept hashed and never shown, the picker
// loads the chosen card, and a card made here works at the front desk.
#include "app/passwords.h"
#include "app/screens.h"
#include "cards/membercards.h"
#include "cards/membercardwindow.h"
#include "catalog/screenhelp.h"
#include "common/decimal.h"
#include "common/editorbinding.h"
#include "frontdesk/pickers.h"
#include "frontdesk/sale.h"
#include "support/modal.h"
#include "support/testdb.h"
#include "support/testenv.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFileInfo>
#include <QLineEdit>
#include <memory>

using State = RecordEditor::State;

// Drives the member-card window through its real widgets, with one fresh test database per case.
// Each slot opens a TestEnv and TestDb, seeds rows with db::exec and builds a Window, then types,
// presses named buttons and queues answers for the recorded message boxes. Outcomes are read from
// the window (editor state, grid, focus, messages) and straight from hyk_info, czk_info, hyk_fen
// and the log tables. Some cases hand the stored rows to the front-desk checks in pickers and to
// sale::RecordSale, so the window's writes are tested against what the till reads. Each slot runs
// once per row its _data function adds.
class tst_hyk : public QObject {
    Q_OBJECT
private slots:
    void createEditDelete_data() { testdb::addRows(); }
    void createEditDelete();
    void insertRefused_data();
    void insertRefused();
    void failedInsertLeavesNothing_data() { testdb::addRows(); }
    void failedInsertLeavesNothing();
    void deleteWhileTypingAsksAboutTheList_data() { testdb::addRows(); }
    void deleteWhileTypingAsksAboutTheList();
    void pickerLoadsTheCard_data() { testdb::addRows(); }
    void pickerLoadsTheCard();
    void storedAsTheTillLooksItUp_data();
    void storedAsTheTillLooksItUp();
    void usableAtTheFrontDesk_data() { testdb::addRows(); }
    void usableAtTheFrontDesk();
    void enterWalksTheEditor_data() { testdb::addRows(); }
    void enterWalksTheEditor();
    void pointsDoubleClickOpensTheQuery_data() { testdb::addRows(); }
    void pointsDoubleClickOpensTheQuery();
    void closingAsksForUnsavedChanges_data() { testdb::addRows(); }
    void closingAsksForUnsavedChanges();
    void printExports_data();
    void printExports();
};

namespace {
// The cases below type short numbers of their own ("C001"); the till's
// zero-filling of member-card numbers is off for them, and on where a case
// is about it.
bool tillFillsNumbers(const QString& ks, const QString& ws) {
    // The update has no where clause, so both settings are written to every pos_set row. The
    // result is db::exec's success flag, which callers check with QVERIFY or keep in asTyped.
    return db::exec(QStringLiteral("update pos_set set hyk_ks=?,hyk_ws=?"), {ks, ws});
}

struct Window {
    // Declared before w because members are built in declaration order. This way the settings
    // update has already run when the window is constructed.
    bool asTyped = tillFillsNumbers(QString(), QString());
    Tform_hyk w;
    // These lookups depend on w already existing, so they must stay declared after it. Each finds
    // its widget by object name.
    QLineEdit* bh = control<QLineEdit>(&w, "edt_bh");
    QLineEdit* mc = control<QLineEdit>(&w, "edt_mc");
    QLineEdit* mm = control<QLineEdit>(&w, "edt_mm");
    QComboBox* zt = control<QComboBox>(&w, "edt_zt");
    QDateEdit* dtp2 = control<QDateEdit>(&w, "dtp2");
    ResultGrid* sg = w.grid();
    // Reads the editor's current state, which the cases compare against Empty, New, Changed and
    // Loaded after each action.
    State state() { return w.editor()->state(); }
};

// Types a new card and saves it.
void newCard(Window& f, const QString& no, const QString& name, const QString& pin) {
    // Focus goes to the number box first, so the editor starts a new card from there before the
    // other boxes are typed into.
    f.bh->setFocus();
    typeText(f.bh, no);
    typeText(f.mc, name);
    // With an empty pin the password box is left as it is. On a loaded card this keeps the stored
    // password, as the edit step in createEditDelete expects.
    if (!pin.isEmpty()) typeText(f.mm, pin);
    // Saving may show messages or ask questions. Those go to env.messages, so callers read the
    // outcome from the recorded texts and the tables.
    press(&f.w, "cmbSave");
}

int rowsOf(const char* table, const char* key, const QString& no) {
    // Table and key names are spliced into the SQL text, while the card number is bound as a
    // parameter. The count comes back as a cell and is turned into an int.
    return cell(QStringLiteral("select count(*) from %1 where %2=?").arg(QLatin1String(table), QLatin1String(key)), {no})
        .toInt();
}
}  // namespace

void tst_hyk::createEditDelete() {
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    // Two card types are seeded and the type box is never touched, yet the saved card is expected
    // to carry 金卡, the first of them.
    QVERIFY(db::exec(QStringLiteral("insert into hyklx(hyklx) values('金卡'),('银卡')")));
    Window f;
    QVERIFY(showActive(&f.w));
    QCOMPARE(f.w.windowTitle(), QStringLiteral("会员卡信息"));
    // The default validity end is 18250 days (50 × 365) after today.
    QCOMPARE(f.dtp2->date(), QDate::currentDate().addDays(18250));
    // The status box is set to 停用 before typing. The card row takes it, while the new wallet row
    // still starts 启用, as checked below.
    f.zt->setCurrentIndex(f.zt->findText(QStringLiteral("停用")));
    // The number is typed with spaces around it, and every query below looks it up trimmed as
    // C001.
    newCard(f, QStringLiteral(" C001 "), QStringLiteral("张三"), QStringLiteral("1234"));
    QCOMPARE(env.messages.texts(), QStringList({"保存成功！"}));
    // After a successful new save, the editor is back to Empty with the number box cleared, ready
    // for the next card.
    QCOMPARE(f.state(), State::Empty);
    QVERIFY(f.bh->text().isEmpty());

    // Three rows under the trimmed number: the card says 停用, the wallet starts 启用.
    QCOMPARE(cell("select lx||'/'||zt||'/'||xm from hyk_info where hykno='C001'"), QStringLiteral("金卡/停用/张三"));
    QCOMPARE(cell("select zt from czk_info where czkno='C001'"), QStringLiteral("启用"));
    // Balance, issued amount, additions, deductions and spending all start at zero, so their sum
    // is 0.
    QCOMPARE(cell("select ye+ffje+jiaqian+jianqian+xfje from czk_info where czkno='C001'"), QStringLiteral("0"));
    QCOMPARE(cell("select dqjf+jia+jian+je from hyk_fen where hykno='C001'"), QStringLiteral("0"));
    QCOMPARE(cell("select djrq from hyk_info where hykno='C001'"), db::dateText(QDate::currentDate()));
    // The hash is kept so the later save can be checked to leave the password unchanged.
    const QString stored = cell("select mm from czk_info where czkno='C001'");
    QVERIFY(passwords::isHash(stored));
    QVERIFY(passwords::verify(QStringLiteral("1234"), stored));
    // The list says a password is set, never what it is.
    QCOMPARE(f.sg->rows(), 1);
    QCOMPARE(f.sg->value(0, "mm"), QStringLiteral("******"));

    // Only the validity end changes: card and wallet both get it; the password stays.
    clickRow(f.sg, 0);
    QCOMPARE(f.state(), State::Loaded);
    // A loaded card's number cannot be edited, and the password box stays empty because the hash
    // is never put back into it.
    QVERIFY(f.bh->isReadOnly());
    QVERIFY(f.mm->text().isEmpty());
    const QDate end = QDate::currentDate().addDays(30);
    f.dtp2->setDate(end);
    QCOMPARE(f.state(), State::Changed);
    // Messages are cleared so the next comparison sees only this save's result.
    env.messages.clear();
    press(&f.w, "cmbSave");
    QCOMPARE(env.messages.texts(), QStringList({"保存成功！"}));
    QCOMPARE(f.state(), State::Loaded);
    QCOMPARE(cell("select jsrq from hyk_info where hykno='C001'"), db::dateText(end));
    QCOMPARE(cell("select jsrq from czk_info where czkno='C001'"), db::dateText(end));
    // The status box showed the wallet's status: card and wallet now say the same.
    QCOMPARE(cell("select zt from hyk_info where hykno='C001'"), QStringLiteral("启用"));
    QCOMPARE(cell("select zt from czk_info where czkno='C001'"), QStringLiteral("启用"));
    QCOMPARE(cell("select mm from czk_info where czkno='C001'"), stored);

    // Typing a password sets a new one.
    typeText(f.mm, QStringLiteral("77"));
    press(&f.w, "cmbSave");
    QVERIFY(passwords::verify(QStringLiteral("77"), cell("select mm from czk_info where czkno='C001'")));

    // Delete: card, wallet, points and both logs go; the sale stays.
    QVERIFY(db::exec(QStringLiteral("insert into hyk_jjf(hykno,jj,fz) values('C001','加分',5)")));
    QVERIFY(db::exec(QStringLiteral("insert into czk_jjq(czkno,jj,fz) values('C001','加钱',50)")));
    QVERIFY(db::exec(QStringLiteral("insert into pos_payflow(sheetno,hykno,ys) values('S1','C001',9)")));
    env.messages.clear();
    // Ok answers the delete confirmation. Without a queued answer, the question would not be
    // confirmed as this case needs.
    env.messages.answers = {msg::Answer::Ok};
    press(&f.w, "sp_delete");
    QCOMPARE(env.messages.texts(), QStringList({"是否要删除您选定的记录?"}));
    // The five counts are summed, so any one table keeping a C001 row fails the check.
    QCOMPARE(rowsOf("hyk_info", "hykno", "C001") + rowsOf("czk_info", "czkno", "C001") +
                 rowsOf("hyk_fen", "hykno", "C001") + rowsOf("czk_jjq", "czkno", "C001") +
                 rowsOf("hyk_jjf", "hykno", "C001"),
             0);
    // The sale under C001 stays even though the card is gone.
    QCOMPARE(rowsOf("pos_payflow", "hykno", "C001"), 1);
    QCOMPARE(f.sg->rows(), 0);
    QCOMPARE(f.state(), State::Empty);
}

// Both numbers are refused after trimming. Blank spaces become an empty number, and "A1 " becomes
// the A1 seeded below.
void tst_hyk::insertRefused_data() {
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("message");
    testdb::addRows([](const QByteArray& tag) { QTest::newRow(tag) << QStringLiteral("  ") << QStringLiteral("会员卡号不能为空！"); },
                    "blank number");
    testdb::addRows([](const QByteArray& tag) { QTest::newRow(tag) << QStringLiteral("A1 ") << QStringLiteral("该会员卡号已存在！"); },
                    "existing number");
}

void tst_hyk::insertRefused() {
    QFETCH(QString, number);
    QFETCH(QString, message);
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    // The existing A1 has the name 旧, so an overwrite would show up in the name check.
    QVERIFY(db::exec(QStringLiteral("insert into hyk_info(hykno,xm) values('A1','旧')")));
    Window f;
    QVERIFY(showActive(&f.w));
    newCard(f, number, QStringLiteral("新"), QString());
    QCOMPARE(env.messages.texts(), QStringList({message}));
    // A refused save leaves the editor in New with focus back on the number box, so the operator
    // can correct it.
    QCOMPARE(f.state(), State::New);
    QVERIFY(f.bh->hasFocus());
    QCOMPARE(cell("select count(*) from hyk_info"), QStringLiteral("1"));
    QCOMPARE(cell("select xm from hyk_info where hykno='A1'"), QStringLiteral("旧"));
}

void tst_hyk::failedInsertLeavesNothing() {
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    // A stored-value card of that number already exists: the wallet row cannot be written.
    QVERIFY(db::exec(QStringLiteral("insert into czk_info(czkno,xm,ye) values('B7','储值',30)")));
    Window f;
    QVERIFY(showActive(&f.w));
    newCard(f, QStringLiteral("B7"), QStringLiteral("李四"), QStringLiteral("1"));
    // Only the failure message is shown. Neither the card row nor the points row for B7 remains,
    // so the three rows are written together or not at all.
    QCOMPARE(env.messages.texts(), QStringList({"保存失败！"}));
    QCOMPARE(rowsOf("hyk_info", "hykno", "B7"), 0);
    QCOMPARE(rowsOf("hyk_fen", "hykno", "B7"), 0);
    QCOMPARE(cell("select xm from czk_info where czkno='B7'"), QStringLiteral("储值"));
    // Balances are compared as Decimal so that textual forms such as 30 and 30.00 are equal.
    QCOMPARE(Decimal::fromText(cell("select ye from czk_info where czkno='B7'")), Decimal::fromText("30"));
}

void tst_hyk::deleteWhileTypingAsksAboutTheList() {
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    Window f;
    QVERIFY(showActive(&f.w));
    // K1 is saved first, so the list has a card the delete question could refer to.
    newCard(f, QStringLiteral("K1"), QStringLiteral("甲"), QString());
    env.messages.clear();
    typeText(f.bh, QStringLiteral("K2"));
    QCOMPARE(f.state(), State::New);
    // Cancel on the delete question discards the half-typed K2 (the editor goes to Empty, the box
    // is cleared) and leaves the saved K1 in place.
    env.messages.answers = {msg::Answer::Cancel};
    press(&f.w, "sp_delete");
    QCOMPARE(env.messages.texts(), QStringList({"是否要删除您选定的记录?"}));
    QCOMPARE(f.state(), State::Empty);
    QVERIFY(f.bh->text().isEmpty());
    QCOMPARE(rowsOf("hyk_info", "hykno", "K1"), 1);
}

void tst_hyk::pickerLoadsTheCard() {
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    Window f;
    QVERIFY(showActive(&f.w));
    newCard(f, QStringLiteral("P1"), QStringLiteral("王五"), QString());
    newCard(f, QStringLiteral("P2"), QStringLiteral("赵_六"), QString());
    env.messages.clear();
    QStringList found;
    // The handler runs when the picker dialog opens during the sp_search press. It types the
    // search text, runs the search, records the hykno column and confirms with BitBtn2.
    modal::whenShown([&](QWidget* d) {
        QCOMPARE(d->windowTitle(), QStringLiteral("会员卡查询"));
        // An underscore typed is a character, not a wildcard.
        modal::child<QLineEdit>(d, "e1")->setText(QStringLiteral("_"));
        press(d, "BitBtn1");
        found = column(modal::child<ResultGrid>(d, "DBGrid1"), "hykno");
        press(d, "BitBtn2");
    });
    press(&f.w, "sp_search");
    // Only P2 matches "_". If the underscore acted as a one-character wildcard, P1 (王五) would
    // match too.
    QCOMPARE(found, QStringList({"P2"}));
    QCOMPARE(f.state(), State::Loaded);
    QCOMPARE(f.bh->text(), QStringLiteral("P2"));
    QCOMPARE(f.mc->text(), QStringLiteral("赵_六"));
    QCOMPARE(f.sg->currentValue("hykno"), QStringLiteral("P2"));
    // Loading from the picker shows no message.
    QVERIFY(env.messages.shown.isEmpty());
}

void tst_hyk::storedAsTheTillLooksItUp_data() {
    QTest::addColumn<QString>("ks");
    QTest::addColumn<QString>("ws");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");
    // The row lambda captures the five pointers by value, so it does not depend on the add
    // lambda's own parameters still being alive.
    auto add = [](const char* name, const char* ks, const char* ws, const char* typed, const char* stored) {
        testdb::addRows(
            [=](const QByteArray& tag) {
                QTest::newRow(tag) << QString::fromUtf8(ks) << QString::fromUtf8(ws) << QString::fromUtf8(typed)
                                   << QString::fromUtf8(stored);
            },
            name);
    };
    // " 8001 " is trimmed to 8001, then zero-filled on the left to 5 characters, giving 08001.
    // Letters are filled the same way, so VIP1 at 6 becomes 00VIP1.
    add("filled to 截取位数", "1", "5", " 8001 ", "08001");
    add("letters filled too", "1", "6", "VIP1", "00VIP1");
    // Numbers already at or past the length are stored unchanged.
    add("long enough", "1", "5", "123456", "123456");
    add("exactly the length", "1", "5", "80010", "80010");
    // If either setting is blank, the number is stored as typed.
    add("no 开始位数: as typed", "", "5", "8001", "8001");
    add("no 截取位数: as typed", "1", "", "8001", "8001");
}

// A card registered here is found at the till by the number the cashier types
// there: it is stored in the form the till looks up, the number box shows that
// form and the operator is told when it differs from what was typed.
void tst_hyk::storedAsTheTillLooksItUp() {
    QFETCH(QString, ks);
    QFETCH(QString, ws);
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    Window f;
    QVERIFY(showActive(&f.w));
    // The settings are written after the window is already open, so the filling must be applied at
    // save time.
    QVERIFY(tillFillsNumbers(ks, ws));
    QStringList boxWhenTold;
    // Every shown message records what the number box held at that moment. This proves the box
    // already shows the filled form when the operator is told.
    env.messages.onShown = [&](const MessageRecorder::Shown&) { boxWhenTold << f.bh->text(); };
    newCard(f, typed, QStringLiteral("会员"), QStringLiteral("4321"));
    // Example: typed " 8001 " trims to 8001 while stored is 08001, so filled is true and two
    // messages are expected, the notice and 保存成功！.
    const bool filled = stored != typed.trimmed();
    if (filled) {
        QCOMPARE(env.messages.texts().size(), 2);
        QVERIFY(env.messages.texts().at(0).contains(stored));
        QCOMPARE(boxWhenTold.value(0), stored);
    }
    QCOMPARE(env.messages.last(), QStringLiteral("保存成功！"));
    QCOMPARE(env.messages.texts().size(), filled ? 2 : 1);
    QCOMPARE(rowsOf("hyk_info", "hykno", stored), 1);
    QCOMPARE(rowsOf("hyk_fen", "hykno", stored), 1);
    QCOMPARE(rowsOf("czk_info", "czkno", stored), 1);
    QCOMPARE(f.sg->currentValue("hykno"), stored);

    // The till's member-card box fills what the cashier types the same way.
    const QString atTill = pickers::fillCardNumber(typed, pickers::memberCardDigits());
    pickers::MemberCard member;
    QCOMPARE(pickers::checkMemberCard(atTill, QDate::currentDate(), &member), pickers::MemberCheck::Ok);
    QCOMPARE(member.hykno, stored);

    // The same number typed again is the card already stored.
    env.messages.clear();
    // Typing the same raw number again fills to the stored form, so the duplicate check catches
    // it.
    newCard(f, typed, QStringLiteral("另一个"), QString());
    QCOMPARE(env.messages.last(), QStringLiteral("该会员卡号已存在！"));
    QCOMPARE(rowsOf("hyk_info", "hykno", stored), 1);
}

void tst_hyk::usableAtTheFrontDesk() {
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    {
        Window f;
        QVERIFY(showActive(&f.w));
        newCard(f, QStringLiteral("8001"), QStringLiteral("会员"), QStringLiteral("4321"));
        QCOMPARE(env.messages.texts(), QStringList({"保存成功！"}));
    }
    const QDate today = QDate::currentDate();
    pickers::MemberCard member;
    QCOMPARE(pickers::checkMemberCard(QStringLiteral("8001"), today, &member), pickers::MemberCheck::Ok);
    pickers::WalletCard wallet;
    QCOMPARE(pickers::checkWalletCard(QStringLiteral("8001"), {}, today, &wallet), pickers::WalletCheck::Ok);
    // 0000 is refused and 4321 accepted, so the till checks the typed PIN against the stored hash.
    QCOMPARE(pickers::checkWalletPin(QStringLiteral("8001"), QStringLiteral("0000"), nullptr), pickers::PinCheck::Wrong);
    QCOMPARE(pickers::checkWalletPin(QStringLiteral("8001"), QStringLiteral("4321"), nullptr), pickers::PinCheck::Ok);

    // Money put on the wallet, then a sale for the member paid from it.
    QVERIFY(db::exec(QStringLiteral("update czk_info set ye=100 where czkno='8001'")));
    orderline::Line l = orderline::emptyLine();
    l[orderline::Seq] = QStringLiteral("1");
    l[orderline::DishNo] = QStringLiteral("101");
    l[orderline::Name] = QStringLiteral("宫保鸡丁");
    l[orderline::RegularPrice] = QStringLiteral("20");
    l[orderline::UnitPrice] = QStringLiteral("20");
    l[orderline::Quantity] = QStringLiteral("1");
    l[orderline::Amount] = QStringLiteral("20");
    // With a points ratio of 1, the 20 paid gives 20 points on the line.
    l[orderline::PointsRatio] = QStringLiteral("1");
    l[orderline::Points] = QStringLiteral("20");
    l[orderline::Special] = QStringLiteral("0");
    l[orderline::MemberSpecial] = QStringLiteral("0");
    sale::Sheet sheet;
    sheet.operatorId = QStringLiteral("1001");
    sheet.memberCard = QStringLiteral("8001");
    sheet.total = sheet.payable = QStringLiteral("20");
    sheet.lineCount = QStringLiteral("1");
    sale::Payment pay;
    pay.total = pay.receivable = QStringLiteral("20");
    // One card payment entry for card 8001, paying 20 of the 20 total.
    pay.cards = {{QStringLiteral("8001"), QStringLiteral("20"), QStringLiteral("80")}};
    pay.cardTotal = QStringLiteral("20");
    const sale::Recorded r = sale::RecordSale({l}, sheet, pay);
    QVERIFY2(r.ok, qPrintable(r.error));
    // 100 − 20 leaves 80 on the wallet. The card's points rise above zero, and je records the 20
    // spent.
    QCOMPARE(cell("select ye from czk_info where czkno='8001'"), QStringLiteral("80"));
    QVERIFY(Decimal::fromText(cell("select dqjf from hyk_fen where hykno='8001'")) > Decimal());
    QCOMPARE(cell("select je from hyk_fen where hykno='8001'"), QStringLiteral("20"));
}

void tst_hyk::enterWalksTheEditor() {
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    Window f;
    QVERIFY(showActive(&f.w));
    f.bh->setFocus();
    typeText(f.bh, QStringLiteral("E1"));
    // Focus order expected from Enter, starting in the number box where E1 was typed.
    const QStringList order{"edt_mc", "edt_zt", "edt_mm", "dtp1", "dtp2", "edt_fr",
                            "edt_dh", "edt_wtr", "edt_dz", "edt_ss", "dtp3", "edt_bz"};
    for (const QString& next : order) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QWidget* at = QApplication::focusWidget();
        // A date picker's focus sits in its own line edit.
        while (at && at->objectName().isEmpty()) at = at->parentWidget();
        QVERIFY(at);
        QCOMPARE(at->objectName(), next);
    }
    // Enter in the remark saves.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(env.messages.texts(), QStringList({"保存成功！"}));
    QCOMPARE(rowsOf("hyk_info", "hykno", "E1"), 1);
}

void tst_hyk::pointsDoubleClickOpensTheQuery() {
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    QVERIFY(db::exec(QStringLiteral("insert into hyk_info(hykno,xm) values('D1','甲'),('D2','乙')")));
    QVERIFY(db::exec(QStringLiteral("insert into hyk_fen(hykno,dqjf,jia,jian,je) values('D1',7,0,0,0),('D2',9,0,0,0)")));
    QVERIFY(db::exec(QStringLiteral("insert into czk_info(czkno,xm,ffje,ye,jiaqian,jianqian,xfje)"
                                    " values('D1','甲',0,0,0,0,0),('D2','乙',0,25,25,0,0)")));
    Window f;
    QVERIFY(showActive(&f.w));
    // D2 is made the current row, so the queries must show D2's values (9 points, balance 25) and
    // not D1's (7, 0).
    QVERIFY(f.sg->locate("hykno", "D2"));
    const int row = f.sg->currentRowIndex();
    doubleClickRow(f.sg, row, 2);  // 开始日期: nothing beyond the click
    QVERIFY(!shownWindow("form_hyk_jfcx"));
    doubleClickRow(f.sg, row, 9);  // 当前积分
    QWidget* query = shownWindow("form_hyk_jfcx");
    QVERIFY(query);
    QCOMPARE(control<QLineEdit>(query, "Edit1")->text(), QStringLiteral("D2"));
    QCOMPARE(control<QLineEdit>(query, "Edit8")->text(), QStringLiteral("9"));
    query->close();
    // 余额 opens the wallet's consumption query on the same card.
    doubleClickRow(f.sg, row, 13);
    QWidget* wallet = shownWindow("form_czk_yecx");
    QVERIFY(wallet);
    QCOMPARE(control<QLineEdit>(wallet, "Edit1")->text(), QStringLiteral("D2"));
    QCOMPARE(control<QLineEdit>(wallet, "Edit8")->text(), QStringLiteral("25"));
    wallet->close();
}

// A card typed and not saved: Cancel on the question keeps the window open
// with the typing, Yes saves the card (its three rows) and closes.
void tst_hyk::closingAsksForUnsavedChanges() {
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    Window f;
    QVERIFY(showActive(&f.w));
    f.bh->setFocus();
    typeText(f.bh, QStringLiteral("C9"));
    typeText(f.mc, QStringLiteral("丙"));
    env.messages.answers = {msg::Answer::Cancel};
    // Cancel makes close() return false: the window stays visible, the typed name is kept, and
    // nothing is written.
    QVERIFY(!f.w.close());
    QVERIFY(f.w.isVisible());
    QCOMPARE(f.mc->text(), QStringLiteral("丙"));
    QCOMPARE(rowsOf("hyk_info", "hykno", "C9"), 0);
    env.messages.answers = {msg::Answer::Yes};
    // Yes saves before closing, so all three rows for C9 exist afterwards.
    QVERIFY(f.w.close());
    QCOMPARE(rowsOf("hyk_info", "hykno", "C9"), 1);
    QCOMPARE(rowsOf("czk_info", "czkno", "C9"), 1);
    QCOMPARE(rowsOf("hyk_fen", "hykno", "C9"), 1);
}

void tst_hyk::printExports_data() {
    QTest::addColumn<QString>("screen");
    QTest::addColumn<QString>("file");
    // Each row pairs a screen name with the file name its print export is expected to open.
    testdb::addRows([](const QByteArray& tag) { QTest::newRow(tag) << "Tform_hyk" << "会员卡信息.xls"; }, "card window");
    testdb::addRows([](const QByteArray& tag) { QTest::newRow(tag) << "Tform_hyk_zhcx" << "会员卡综合查询.xls"; },
                    "combined query");
}

void tst_hyk::printExports() {
    QFETCH(QString, screen);
    QFETCH(QString, file);
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    QVERIFY(db::exec(QStringLiteral("insert into hyk_info(hykno,xm) values('X1','甲')")));
    QVERIFY(db::exec(QStringLiteral("insert into hyk_fen(hykno,dqjf,jia,jian,je) values('X1',1,0,0,0)")));
    // The screen is looked up by name and must be a child screen. It is built without a parent and
    // owned by the unique_ptr.
    const screens::Entry* e = screens::find(screen);
    QVERIFY(e && e->kind == screens::Kind::Child);
    std::unique_ptr<QWidget> w(e->make(nullptr));
    QVERIFY(showActive(w.get()));
    // A screen that has a BitBtn1 has it clicked first to run its query. Otherwise printing goes
    // straight ahead.
    if (auto* query = w->findChild<QAbstractButton*>(QStringLiteral("BitBtn1"))) query->click();
    press(w.get(), "SPprint");
    // Printing opens exactly one file with the expected name, the file on disk is not empty, and
    // no message is shown.
    QCOMPARE(env.openedFiles.size(), 1);
    QCOMPARE(QFileInfo(env.openedFiles[0]).fileName(), file);
    QVERIFY(QFileInfo(env.path(file)).size() > 0);
    QVERIFY(env.messages.shown.isEmpty());
}

QTEST_MAIN(tst_hyk)
#include "tst_hyk.moc"
