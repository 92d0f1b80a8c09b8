// The stored-value card screens through the real windows: issuing a card and
// the proposal of the next number, the fixed fields of an issued card, top-ups
// and deductions (all or nothing), the consumption query of exactly one card,
// the combined query with its totals, and a card issued here paying at the
// front desk with its password.
#include "app/passwords.h"
#include "app/screens.h"
#include "app/session.h"
#include "cards/prepaidcardadjust.h"
#include "cards/prepaidcardwindow.h"
#include "cards/storedvaluelist.h"
#include "cards/storedvaluequery.h"
#include "catalog/screenhelp.h"
#include "devices/printers.h"
#include "frontdesk/checkoutdialog.h"
#include "frontdesk/menufixture.h"
#include "frontdesk/pickers.h"
#include "frontdesk/prepaidcarddialog.h"
#include "frontdesk/printing.h"
#include "frontdesk/tillfixture.h"
#include "support/testdb.h"
#include "support/testenv.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLineEdit>
#include <QPointer>
#include <memory>

namespace {

// A card as the front desk and the member card window leave it.
bool addCard(const QString& czkno, const QString& ye = QStringLiteral("0"), const QString& xm = QStringLiteral("王芳")) {
    // Writes one card row whose password is the hash of its own number, with status 启用 and zero in
    // ffje, jiaqian, jianqian and xfje. djrq is set to today, and ye goes through CAST, so text
    // such as "1234.5" or "-1" is stored as a number. It returns the result of db::exec, which is
    // why every caller wraps it in QVERIFY.
    return db::exec(QStringLiteral("insert into czk_info(czkno,xm,mm,ffje,ye,zt,jiaqian,jianqian,xfje,djrq) "
                                   "values(?,?,?,0,CAST(? AS NUMERIC),'启用',0,0,0,?)"),
                    {czkno, xm, passwords::hash(czkno), ye, db::dateText(QDate::currentDate())});
}

QString field(const QString& czkno, const char* column) {
    // The column name is spliced into the SQL text, so only the fixed column names written in this
    // file are passed. The tests compare the result as text, and expect an empty string where the
    // value is NULL, as for jiaqian right after an issue.
    return cell(QStringLiteral("select %1 from czk_info where czkno=?").arg(QString::fromLatin1(column)), {czkno});
}

int logRows(const QString& czkno, const char* jj) {
    // Counts the log rows in czk_jjq for one card and one jj value. jj is decoded as UTF-8 because
    // the values passed are Chinese literals such as 加钱.
    return cell(QStringLiteral("select count(*) from czk_jjq where czkno=? and jj=?"), {czkno, QString::fromUtf8(jj)})
        .toInt();
}

// Types into a box after emptying it.
void retype(QLineEdit* box, const QString& text) {
    // Focus comes first so that the key events reach this box. Select-all followed by Backspace
    // removes any earlier text, including a proposed number, before typing. An empty text leaves
    // the box empty.
    box->setFocus();
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Backspace);
    typeText(box, text);
}

// One top-up or deduction through its window.
void adjust(QWidget* w, const QString& czkno, const QString& amount, const QString& reason = QStringLiteral("充值")) {
    // Return is pressed in the number box before the reason and amount are typed, as an operator
    // would. BitBtn2 then submits the whole operation.
    retype(control<QLineEdit>(w, "Edit1"), czkno);
    QTest::keyClick(control<QLineEdit>(w, "Edit1"), Qt::Key_Return);
    retype(control<QLineEdit>(w, "Edit2"), reason);
    retype(control<QLineEdit>(w, "Edit3"), amount);
    press(w, "BitBtn2");
}

// Issues a card through the issue window: 新建, then number, password, amount
// and name typed, 保存.
void issue(Tform_czk& w, const QString& number, const QString& pin, const QString& amount, const QString& name) {
    // sp_add starts a new record and puts a proposed number into edt_bh. An empty number leaves
    // that proposal in place; otherwise it is replaced. An empty pin still clears the password
    // box, so the card number becomes the password.
    press(&w, "sp_add");
    if (!number.isEmpty()) retype(control<QLineEdit>(&w, "edt_bh"), number);
    retype(control<QLineEdit>(&w, "edt_mm"), pin);
    retype(control<QLineEdit>(&w, "edt_ffje"), amount);
    retype(control<QLineEdit>(&w, "edt_mc"), name);
    press(&w, "cmbSave");
}

// Writes one sale row with fixed totals of 50. moneycard and cardje hold '#'-joined card numbers
// and amounts, such as "#001#0012" with "#30#20", which lets the one-card query be checked against
// numbers that share a prefix.
void payment(const QString& sheetno, const QString& moneycard, const QString& cardje) {
    QVERIFY(db::exec(QStringLiteral("insert into pos_payflow(sheetno,zje,ys,czkhjje,moneycard,cardje,fs,operid,operdate) "
                                    "values(?,50,50,50,?,?,'销售','1001',?)"),
                     {sheetno, moneycard, cardje, db::dateText(QDate::currentDate())}));
}

}  // namespace

// Most _data slots only call testdb::addRows() with no arguments. The data-driven ones pass it a
// lambda that receives a tag and adds one row under it, along with a row name.
class tst_prepaidcards : public QObject {
    Q_OBJECT
private slots:
    void issueTopUpDeduct_data() { testdb::addRows(); }
    void issueTopUpDeduct();
    void proposal_data();
    void proposal();
    void issuedCardIsFixed_data() { testdb::addRows(); }
    void issuedCardIsFixed();
    void sortToggleAfterLeaveCheck_data() { testdb::addRows(); }
    void sortToggleAfterLeaveCheck();
    void refusedIssues_data() { testdb::addRows(); }
    void refusedIssues();
    void issuedUnderTheTillsNumber_data();
    void issuedUnderTheTillsNumber();
    void adjustmentAsksFirst_data();
    void adjustmentAsksFirst();
    void adjustmentIsAllOrNothing_data() { testdb::addRows(); }
    void adjustmentIsAllOrNothing();
    void deleteKeepsLogAndMember_data() { testdb::addRows(); }
    void deleteKeepsLogAndMember();
    void salesOfExactlyOneCard_data();
    void salesOfExactlyOneCard();
    void combinedQuery_data() { testdb::addRows(); }
    void combinedQuery();
    void issuedCardPaysWithItsPin_data() { testdb::addRows(); }
    void issuedCardPaysWithItsPin();
};

void tst_prepaidcards::issueTopUpDeduct() {
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    session().operName = QStringLiteral("1001");
    // With 00012 stored, the proposal for the new card is 00013. The issue below keeps it because
    // no number is typed.
    QVERIFY(addCard(QStringLiteral("00012")));
    Tform_czk w;
    QVERIFY(showActive(&w));
    issue(w, QString(), QString(), QStringLiteral("100"), QStringLiteral("李雷"));
    QCOMPARE(env.messages.texts(), QStringList({"保存成功！"}));
    const QString card = QStringLiteral("00013");
    QCOMPARE(field(card, "ffje"), QStringLiteral("100"));
    QCOMPARE(field(card, "ye"), QStringLiteral("100"));
    // addCard writes 0 in jiaqian, but an issue through the window leaves it empty until the first
    // top-up.
    QCOMPARE(field(card, "jiaqian"), QString());
    QCOMPARE(field(card, "xm"), QStringLiteral("李雷"));
    QCOMPARE(field(card, "zt"), QStringLiteral("启用"));
    // An empty password became the card number, stored hashed.
    QVERIFY(passwords::isHash(field(card, "mm")));
    QVERIFY(passwords::verify(card, field(card, "mm")));
    // The list shows the new card without its password; the next number is proposed.
    auto* grid = control<ResultGrid>(&w, "DBGrid1");
    QCOMPARE(grid->currentValue(QStringLiteral("czkno")), card);
    // Two masks, because the list holds the pre-existing 00012 and the new 00013.
    QCOMPARE(column(grid, "mm"), QStringList({"******", "******"}));
    QCOMPARE(control<QLineEdit>(&w, "edt_bh")->text(), QStringLiteral("00014"));
    env.messages.clear();
    // The box now holds only the proposal 00014, which does not count as typed information, so the
    // save is refused.
    press(&w, "cmbSave");
    QCOMPARE(env.messages.texts(), QStringList({"不能保存空信息！"}));

    env.messages.clear();
    Tform_czk_jia jia;
    QVERIFY(showActive(&jia));
    QCOMPARE(jia.windowTitle(), QStringLiteral("储值卡加钱"));
    // 100 issued plus a top-up of 50 gives ye 150. Edit8 shows the new value, and DBGrid1 lists
    // the single log row.
    adjust(&jia, card, QStringLiteral("50"));
    // The card and the amount are confirmed before the money is booked.
    QCOMPARE(env.messages.texts(), QStringList({"确认给储值卡 00013（李雷） 加钱 50 元？", "操作成功！"}));
    QCOMPARE(field(card, "jiaqian"), QStringLiteral("50"));
    QCOMPARE(field(card, "ye"), QStringLiteral("150"));
    QCOMPARE(control<QLineEdit>(&jia, "Edit8")->text(), QStringLiteral("150"));
    QCOMPARE(column(control<ResultGrid>(&jia, "DBGrid1"), "fz"), QStringList({"50"}));
    // Ready for another operation on the same card.
    QCOMPARE(control<QLineEdit>(&jia, "Edit1")->text(), card);
    QCOMPARE(control<QLineEdit>(&jia, "Edit3")->text(), QString());

    env.messages.clear();
    Tform_czk_jian jian;
    QVERIFY(showActive(&jian));
    // 150 minus 30 gives 120, while jiaqian stays at 50. The log row's operid comes from
    // session().operName, set to 1001 above.
    adjust(&jian, card, QStringLiteral("30"));
    QCOMPARE(env.messages.texts(), QStringList({"确认给储值卡 00013（李雷） 减钱 30 元？", "操作成功！"}));
    QCOMPARE(field(card, "jianqian"), QStringLiteral("30"));
    QCOMPARE(field(card, "jiaqian"), QStringLiteral("50"));
    QCOMPARE(field(card, "ye"), QStringLiteral("120"));
    QCOMPARE(logRows(card, "加钱"), 1);
    QCOMPARE(logRows(card, "减钱"), 1);
    QCOMPARE(cell(QStringLiteral("select operid from czk_jjq where czkno=? and jj='减钱'"), {card}),
             QStringLiteral("1001"));
    QCOMPARE(column(control<ResultGrid>(&jian, "DBGrid1"), "jj"), QStringList({"减钱"}));

    // A deduction past the balance goes below zero; two of them add up.
    adjust(&jian, card, QStringLiteral("100.5"));
    adjust(&jian, card, QStringLiteral("40"));
    QCOMPARE(field(card, "ye"), QStringLiteral("-20.5"));
    QCOMPARE(field(card, "jianqian"), QStringLiteral("170.5"));
    QCOMPARE(control<QLineEdit>(&jian, "Edit8")->text(), QStringLiteral("-20.5"));

    // A member's wallet created with zeros takes a top-up the same way.
    QVERIFY(addCard(QStringLiteral("VIP001")));
    // The VIP001 row from addCard starts at ye 0, so a top-up of 20 leaves 20 in both ye and
    // jiaqian.
    adjust(&jia, QStringLiteral("VIP001"), QStringLiteral("20"));
    QCOMPARE(field(QStringLiteral("VIP001"), "ye"), QStringLiteral("20"));
    QCOMPARE(field(QStringLiteral("VIP001"), "jiaqian"), QStringLiteral("20"));
}

void tst_prepaidcards::proposal_data() {
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<QString>("proposed");
    // Each row is registered through testdb::addRows under the given name. stored lists the card
    // numbers inserted before 新建, and proposed is the expected text of edt_bh.
    auto add = [](const char* name, QStringList stored, const char* proposed) {
        testdb::addRows([&](const QByteArray& tag) { QTest::newRow(tag.constData()) << stored << QString::fromUtf8(proposed); },
                        name);
    };
    // The highest numeric number plus one, zero-padded to the stored width of five digits.
    add("next after 12", {"00012"}, "00013");
    add("a member card with letters is passed over", {"00012", "VIP001", "zz"}, "00013");
    add("only letters: nothing proposed", {"VIP001"}, "");
    add("no card: nothing proposed", {}, "");
    // The stored values are 9, 10 and 8. The largest value is 10, although "9" is largest as text,
    // so 11 is proposed and padded to 00011.
    add("by value, not by text", {"9", "0010", "08"}, "00011");
    add("grows past five digits", {"99999"}, "100000");
    // 123456789012345678999 + 1 = 123456789012345679000 is out of the 64-bit range, so the
    // increment is expected to be carried out exactly on the digits.
    add("longer than any integer", {"123456789012345678999"}, "123456789012345679000");
}

void tst_prepaidcards::proposal() {
    QFETCH(QStringList, stored);
    QFETCH(QString, proposed);
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    for (const QString& s : stored) QVERIFY(addCard(s));
    Tform_czk w;
    QVERIFY(showActive(&w));
    press(&w, "sp_add");
    QCOMPARE(control<QLineEdit>(&w, "edt_bh")->text(), proposed);
    // A new record starts with status 启用, and pressing 新建 shows no message.
    QCOMPARE(control<QComboBox>(&w, "edt_zt")->currentText(), QStringLiteral("启用"));
    QVERIFY(env.messages.texts().isEmpty());
    // The proposal is not typing: nothing to save yet.
    press(&w, "cmbSave");
    QCOMPARE(env.messages.texts(), QStringList({"不能保存空信息！"}));
}

void tst_prepaidcards::issuedCardIsFixed() {
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    QVERIFY(addCard(QStringLiteral("00001"), QStringLiteral("70")));
    // addCard writes ffje 0, so it is set to 70 here to match the ye of 70.
    QVERIFY(db::exec(QStringLiteral("update czk_info set ffje=70 where czkno='00001'")));
    Tform_czk w;
    QVERIFY(showActive(&w));
    auto* grid = control<ResultGrid>(&w, "DBGrid1");
    // Clicking the row loads that card into the edit boxes.
    clickRow(grid, 0);
    auto* bh = control<QLineEdit>(&w, "edt_bh");
    auto* mc = control<QLineEdit>(&w, "edt_mc");
    auto* ffje = control<QLineEdit>(&w, "edt_ffje");
    auto* mm = control<QLineEdit>(&w, "edt_mm");
    QCOMPARE(bh->text(), QStringLiteral("00001"));
    QCOMPARE(ffje->text(), QStringLiteral("70"));
    QCOMPARE(control<QLineEdit>(&w, "edt_ye")->text(), QStringLiteral("70"));
    QCOMPARE(mm->text(), QString());  // the stored PIN is never shown
    // Number, holder and issued amount take no input once issued.
    for (QLineEdit* e : {bh, mc, ffje}) {
        e->setFocus();
        // "99" is typed into each fixed box; the checks below expect the old texts unchanged.
        QTest::keyClicks(e, "99");
    }
    QCOMPARE(bh->text(), QStringLiteral("00001"));
    QCOMPARE(mc->text(), QStringLiteral("王芳"));
    QCOMPARE(ffje->text(), QStringLiteral("70"));
    // Telephone typed, password left empty: the PIN stays as it was.
    const QString pinBefore = field(QStringLiteral("00001"), "mm");
    retype(control<QLineEdit>(&w, "edt_dh"), QStringLiteral("13800000000"));
    press(&w, "cmbSave");
    QCOMPARE(env.messages.texts(), QStringList({"保存成功！"}));
    QCOMPARE(field(QStringLiteral("00001"), "dh"), QStringLiteral("13800000000"));
    QCOMPARE(field(QStringLiteral("00001"), "mm"), pinBefore);
    QCOMPARE(field(QStringLiteral("00001"), "ffje"), QStringLiteral("70"));
    // A new password typed is stored hashed.
    retype(mm, QStringLiteral("4321"));
    press(&w, "cmbSave");
    const QString pin = field(QStringLiteral("00001"), "mm");
    QVERIFY(passwords::isHash(pin));
    QVERIFY(passwords::verify(QStringLiteral("4321"), pin));
    // After the save the password box is empty again, and the list still shows only the mask.
    QCOMPARE(mm->text(), QString());
    QCOMPARE(column(grid, "mm"), QStringList({"******"}));
}

void tst_prepaidcards::sortToggleAfterLeaveCheck() {
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    // ye values of 9, 10 and −1 tell a numeric sort apart from a text sort.
    QVERIFY(addCard(QStringLiteral("00001"), QStringLiteral("9")));
    QVERIFY(addCard(QStringLiteral("00002"), QStringLiteral("10")));
    QVERIFY(addCard(QStringLiteral("00003"), QStringLiteral("-1")));
    Tform_czk w;
    QVERIFY(showActive(&w));
    auto* grid = control<ResultGrid>(&w, "DBGrid1");
    auto clickTitle = [&](int section) {
        QHeaderView* h = grid->horizontalHeader();
        // The section is scrolled into view so that its header position is on screen. This is done
        // only when there are rows, because index(0, section) needs one.
        if (grid->rows() > 0) grid->scrollTo(grid->model()->index(0, section));
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(h->sectionViewportPosition(section) + 5, 5));
    };
    clickTitle(10);  // 余额, as a number
    // Numeric ascending is −1, 9, 10, giving 00003, 00001, 00002. As text, "10" would come before
    // "9".
    QCOMPARE(column(grid, "czkno"), QStringList({"00003", "00001", "00002"}));
    clickTitle(0);  // one toggle for all columns: now descending
    QCOMPARE(column(grid, "czkno"), QStringList({"00003", "00002", "00001"}));
    // Unsaved typing is asked about first; Cancel keeps the order and the typing.
    clickRow(grid, 0);
    retype(control<QLineEdit>(&w, "edt_dh"), QStringLiteral("1"));
    // One queued Cancel answers the single save question that the click raises.
    env.messages.answers = {msg::Answer::Cancel};
    clickTitle(0);
    QCOMPARE(env.messages.texts(), QStringList({"是否要保存当前信息的修改？"}));
    QCOMPARE(column(grid, "czkno"), QStringList({"00003", "00002", "00001"}));
    QCOMPARE(control<QLineEdit>(&w, "edt_dh")->text(), QStringLiteral("1"));
}

void tst_prepaidcards::refusedIssues() {
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    QVERIFY(addCard(QStringLiteral("00005")));
    // With No as the default, each new 新建 in issue drops the earlier typing without saving it.
    env.messages.defaultAnswer = msg::Answer::No;  // typing left unsaved is dropped
    Tform_czk w;
    QVERIFY(showActive(&w));
    auto* ffje = control<QLineEdit>(&w, "edt_ffje");
    // The amount box takes a decimal number only.
    ffje->setFocus();
    QTest::keyClicks(ffje, ".1a2.5-");
    // Of ".1a2.5-" the leading dot, the letter and the minus are refused, leaving 12.5.
    QCOMPARE(ffje->text(), QStringLiteral("12.5"));
    ffje->clear();

    // The empty amount is reported first, before the duplicate number 00005 is even considered.
    issue(w, QStringLiteral("00005"), QStringLiteral("1"), QString(), QStringLiteral("甲"));
    QCOMPARE(env.messages.last(), QStringLiteral("储值卡金额不能为空！"));
    retype(ffje, QStringLiteral("10"));
    press(&w, "cmbSave");
    QCOMPARE(env.messages.last(), QStringLiteral("该会员卡号已存在！"));
    // The duplicate is reported before the empty number, and each refusal writes nothing, so only
    // the original card remains.
    retype(control<QLineEdit>(&w, "edt_bh"), QString());
    press(&w, "cmbSave");
    QCOMPARE(env.messages.last(), QStringLiteral("会员卡号不能为空！"));
    QCOMPARE(cell(QStringLiteral("select count(*) from czk_info")), QStringLiteral("1"));
}

void tst_prepaidcards::adjustmentIsAllOrNothing() {
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    QVERIFY(addCard(QStringLiteral("00007"), QStringLiteral("10")));
    // The database refuses every change of a card after the log row is written.
    if (tdb.isPostgres()) {
        QVERIFY(db::exec(QStringLiteral("create function refuse() returns trigger as $$ begin raise exception 'refused'; "
                                        "end $$ language plpgsql")));
        QVERIFY(db::exec(QStringLiteral("create trigger refuse before update on czk_info for each row execute "
                                        "function refuse()")));
    } else {
        QVERIFY(db::exec(QStringLiteral("create trigger refuse before update on czk_info begin select "
                                        "raise(abort,'refused'); end")));
    }
    // Each window is owned by a unique_ptr for its own iteration and is deleted before the next
    // one is shown.
    for (QWidget* w : std::initializer_list<QWidget*>{new Tform_czk_jia, new Tform_czk_jian}) {
        std::unique_ptr<QWidget> own(w);
        QVERIFY(showActive(w));
        env.messages.clear();
        adjust(w, QStringLiteral("00007"), QStringLiteral("5"));
        // Only the prefix is compared. Afterwards no log row remains, so the log insert was undone
        // together with the refused update.
        QVERIFY(env.messages.last().startsWith(QStringLiteral("操作失败！")));
        QCOMPARE(cell(QStringLiteral("select count(*) from czk_jjq")), QStringLiteral("0"));
        QCOMPARE(field(QStringLiteral("00007"), "ye"), QStringLiteral("10"));
        QCOMPARE(control<QLineEdit>(w, "Edit8")->text(), QStringLiteral("10"));
        // An unknown card is refused before anything is written.
        adjust(w, QStringLiteral("00008"), QStringLiteral("5"));
        // mid(2) skips the confirmation and the failure from the first attempt. The unknown card
        // then produces these two messages and no confirmation.
        QCOMPARE(env.messages.texts().mid(2), QStringList({"储值卡信息有误！", "储值卡号有误！"}));
    }
}

void tst_prepaidcards::issuedUnderTheTillsNumber_data() {
    QTest::addColumn<QString>("ks");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");
    auto add = [](const char* name, const char* ks, const char* typed, const char* stored) {
        testdb::addRows(
            [=](const QByteArray& tag) {
                // ks goes into czk_ks; typed is what is entered in edt_bh; stored is the number
                // expected in czk_info.
                QTest::newRow(tag) << QString::fromUtf8(ks) << QString::fromUtf8(typed) << QString::fromUtf8(stored);
            },
            name);
    };
    // ks 1 with czk_ws 5: "77" is padded to 00077.
    add("filled to 截取位数", "1", "77", "00077");
    // Six digits are already longer than five, so the number is kept as typed.
    add("long enough", "1", "123456", "123456");
    // With czk_ks empty, no padding is applied.
    add("no 开始位数: as typed", "", "77", "77");
}

// A card issued here is stored in the form the till's stored-value card box
// looks up (储值卡设置 开始位数/截取位数), shown so and announced; a password
// left to be the number follows the number.
void tst_prepaidcards::issuedUnderTheTillsNumber() {
    QFETCH(QString, ks);
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    // The same czk_ws of 5 is used for every row; only czk_ks changes.
    QVERIFY(db::exec(QStringLiteral("update pos_set set czk_ks=?,czk_ws='5'"), {ks}));
    Tform_czk w;
    QVERIFY(showActive(&w));
    auto* bh = control<QLineEdit>(&w, "edt_bh");
    QStringList boxWhenTold;
    // The box text is recorded each time a message appears. This shows whether edt_bh already
    // holds the stored form when the announcement is shown.
    env.messages.onShown = [&](const MessageRecorder::Shown&) { boxWhenTold << bh->text(); };
    issue(w, typed, QString(), QStringLiteral("100"), QStringLiteral("李雷"));
    // A changed number adds one message that names the stored form before 保存成功！.
    if (stored != typed) {
        QCOMPARE(env.messages.texts().size(), 2);
        QVERIFY(env.messages.texts().at(0).contains(stored));
        QCOMPARE(boxWhenTold.value(0), stored);
    } else {
        QCOMPARE(env.messages.texts().size(), 1);
    }
    QCOMPARE(env.messages.last(), QStringLiteral("保存成功！"));
    QCOMPARE(field(stored, "ye"), QStringLiteral("100"));
    QCOMPARE(control<ResultGrid>(&w, "DBGrid1")->currentValue(QStringLiteral("czkno")), stored);
    // The empty password follows the stored form, not the typed one.
    QVERIFY(passwords::verify(stored, field(stored, "mm")));
    // Found at the till's stored-value card box by what the cashier types.
    pickers::WalletCard wallet;
    // fillCardNumber with walletDigits applies the till's own padding to what the cashier types.
    // The result must find the card and accept the stored number as its password.
    const QString atTill = pickers::fillCardNumber(typed, pickers::walletDigits());
    QCOMPARE(pickers::checkWalletCard(atTill, {}, QDate::currentDate(), &wallet), pickers::WalletCheck::Ok);
    QCOMPARE(pickers::checkWalletPin(atTill, stored, nullptr), pickers::PinCheck::Ok);
}

void tst_prepaidcards::adjustmentAsksFirst_data() {
    QTest::addColumn<bool>("topUp");
    QTest::addColumn<bool>("yes");
    for (const bool topUp : {true, false})
        for (const bool yes : {true, false}) {
            // Four rows: each window, with the question confirmed and declined.
            const QByteArray name = QByteArray(topUp ? "top-up" : "deduction") + (yes ? " confirmed" : " declined");
            testdb::addRows([=](const QByteArray& tag) { QTest::newRow(tag) << topUp << yes; }, name.constData());
        }
}

// 确定 names the card, its holder and the amount and books nothing unless
// the operator confirms: a mistyped 2000 for 200 can still be corrected.
void tst_prepaidcards::adjustmentAsksFirst() {
    QFETCH(bool, topUp);
    QFETCH(bool, yes);
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    session().operName = QStringLiteral("1001");
    QVERIFY(addCard(QStringLiteral("00031"), QStringLiteral("100"), QStringLiteral("韩梅梅")));
    std::unique_ptr<QWidget> w(topUp ? static_cast<QWidget*>(new Tform_czk_jia) : new Tform_czk_jian);
    QVERIFY(showActive(w.get()));
    env.messages.answers = {yes ? msg::Answer::Yes : msg::Answer::No};
    // 2000 on a ye of 100 gives 2100 as a top-up or −1900 as a deduction when confirmed.
    adjust(w.get(), QStringLiteral("00031"), QStringLiteral("2000"));
    QVERIFY(!env.messages.shown.isEmpty());
    const MessageRecorder::Shown question = env.messages.shown.first();
    // The first message is the Yes/No question, and it must name the card, the holder, the amount
    // and the operation.
    QCOMPARE(question.kind, msg::Kind::YesNo);
    for (const char* part : {"00031", "韩梅梅", "2000", topUp ? "加钱" : "减钱"})
        QVERIFY2(question.text.contains(QString::fromUtf8(part)), qPrintable(question.text));
    const char* jj = topUp ? "加钱" : "减钱";
    if (yes) {
        QCOMPARE(env.messages.texts().mid(1), QStringList({"操作成功！"}));
        QCOMPARE(field(QStringLiteral("00031"), "ye"), topUp ? QStringLiteral("2100") : QStringLiteral("-1900"));
        QCOMPARE(logRows(QStringLiteral("00031"), jj), 1);
        return;
    }
    // Declined: nothing written, the amount is there to be corrected.
    QCOMPARE(env.messages.texts().size(), 1);
    QCOMPARE(field(QStringLiteral("00031"), "ye"), QStringLiteral("100"));
    QCOMPARE(logRows(QStringLiteral("00031"), jj), 0);
    auto* amount = control<QLineEdit>(w.get(), "Edit3");
    QCOMPARE(amount->text(), QStringLiteral("2000"));
    // Focus returns to the amount box so the value can be corrected at once.
    QVERIFY(amount->hasFocus());
    retype(amount, QStringLiteral("200"));
    press(w.get(), "BitBtn2");
    QCOMPARE(env.messages.last(), QStringLiteral("操作成功！"));
    // The corrected amount, with the default answer: 100 + 200 = 300, or 100 − 200 = −100.
    QCOMPARE(field(QStringLiteral("00031"), "ye"), topUp ? QStringLiteral("300") : QStringLiteral("-100"));
}

void tst_prepaidcards::deleteKeepsLogAndMember() {
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    QVERIFY(addCard(QStringLiteral("00003")));
    // A member row with the same number, used to check that deleting the card leaves it alone.
    QVERIFY(db::exec(QStringLiteral("insert into hyk_info(hykno,xm) values('00003','王芳')")));
    QVERIFY(db::exec(QStringLiteral("insert into czk_jjq(czkno,jj,fz) values('00003','加钱',5)")));
    Tform_czk w;
    QVERIFY(showActive(&w));
    clickRow(control<ResultGrid>(&w, "DBGrid1"), 0);
    press(&w, "sp_delete");
    // The delete question is the only message, and the card row is removed after it.
    QCOMPARE(env.messages.texts(), QStringList({"是否要删除您选定的记录?"}));
    QCOMPARE(cell(QStringLiteral("select count(*) from czk_info")), QStringLiteral("0"));
    // The log row and the member row survive the delete.
    QCOMPARE(cell(QStringLiteral("select count(*) from czk_jjq")), QStringLiteral("1"));
    QCOMPARE(cell(QStringLiteral("select count(*) from hyk_info")), QStringLiteral("1"));
    QCOMPARE(control<ResultGrid>(&w, "DBGrid1")->rows(), 0);
    // The list and the number box are left empty because no card remains.
    QCOMPARE(control<QLineEdit>(&w, "edt_bh")->text(), QString());
}

void tst_prepaidcards::salesOfExactlyOneCard_data() {
    QTest::addColumn<QString>("card");
    QTest::addColumn<QStringList>("sheets");
    auto add = [](const char* card, QStringList sheets) {
        testdb::addRows([&](const QByteArray& tag) { QTest::newRow(tag.constData()) << QString::fromUtf8(card) << sheets; },
                        card);
    };
    // 0012 appears in S1 "#001#0012" and S2, but not in S3 "#00123".
    add("0012", {"S1", "S2"});
    // 001 appears in S1 and S4; S2 "#0012" starts with 001 but is not matched.
    add("001", {"S1", "S4"});
    add("00123", {"S3"});
    // Every stored number starts with 00, but none is exactly 00.
    add("00", {});
    add("_012", {});  // taken literally, no wildcard
}

void tst_prepaidcards::salesOfExactlyOneCard() {
    QFETCH(QString, card);
    QFETCH(QStringList, sheets);
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    // All five numbers exist, so every queried card is known.
    for (const char* c : {"00", "001", "0012", "00123", "_012"}) QVERIFY(addCard(QString::fromUtf8(c)));
    payment(QStringLiteral("S1"), QStringLiteral("#001#0012"), QStringLiteral("#30#20"));
    payment(QStringLiteral("S2"), QStringLiteral("#0012"), QStringLiteral("#50"));
    payment(QStringLiteral("S3"), QStringLiteral("#00123"), QStringLiteral("#50"));
    payment(QStringLiteral("S4"), QStringLiteral("#001"), QStringLiteral("#50"));
    // One top-up of 8 and one deduction of 3 for the queried card. DBGrid1 is expected to show the
    // top-ups and DBGrid2 the deductions.
    QVERIFY(db::exec(QStringLiteral("insert into czk_jjq(czkno,jj,fz,operid) values(?,'加钱',8,'1001')"), {card}));
    QVERIFY(db::exec(QStringLiteral("insert into czk_jjq(czkno,jj,fz,operid) values(?,'减钱',3,'1001')"), {card}));
    // Opened for a card by another window, as the member card window does.
    QWidget opener;
    opener.setProperty("czkno", card);
    // The card number reaches the screen only through the opener's czkno property.
    QVERIFY(screens::run(QStringLiteral("Tform_czk_yecx::showCard"), &opener));
    QPointer<Tform_czk_yecx> w;
    // The screen is found among the top-level windows; if there are several, the last one found is
    // used.
    for (QWidget* t : QApplication::topLevelWidgets())
        if (auto* q = qobject_cast<Tform_czk_yecx*>(t)) w = q;
    QVERIFY(w);
    std::unique_ptr<Tform_czk_yecx> own(w.data());
    QCOMPARE(control<QLineEdit>(w, "Edit1")->text(), card);
    auto* sales = control<ResultGrid>(w, "DBGrid3");
    QCOMPARE(column(sales, "sheetno"), sheets);
    // The current row is left on the last sheet.
    if (!sheets.isEmpty()) QCOMPARE(sales->currentRowIndex(), sheets.size() - 1);
    QCOMPARE(column(control<ResultGrid>(w, "DBGrid1"), "fz"), QStringList({"8"}));
    QCOMPARE(column(control<ResultGrid>(w, "DBGrid2"), "fz"), QStringList({"3"}));
    QVERIFY(env.messages.texts().isEmpty());
    // An unknown card leaves everything cleared.
    control<QLineEdit>(w, "Edit1")->setText(QStringLiteral("0"));
    press(w, "BitBtn2");
    QCOMPARE(env.messages.texts(), QStringList({"储值卡信息有误！"}));
    QCOMPARE(sales->rows(), 0);
    QCOMPARE(control<QLineEdit>(w, "Edit8")->text(), QString());
}

void tst_prepaidcards::combinedQuery() {
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    QVERIFY(addCard(QStringLiteral("00001"), QStringLiteral("1234.5"), QStringLiteral("张三")));
    QVERIFY(addCard(QStringLiteral("00002"), QStringLiteral("-4.25"), QStringLiteral("100%满意")));
    QVERIFY(addCard(QStringLiteral("00003"), QStringLiteral("1000"), QStringLiteral("李四")));
    // 00001 gets ffje 1000 and jiaqian 0.5 so that those totals are not zero.
    QVERIFY(db::exec(QStringLiteral("update czk_info set ffje=1000,jiaqian=0.5 where czkno='00001'")));
    Tform_czk_zhcx w;
    QVERIFY(showActive(&w));
    auto* grid = control<ResultGrid>(&w, "DBGrid1");
    press(&w, "BitBtn1");
    QCOMPARE(column(grid, "czkno"), QStringList({"00001", "00002", "00003"}));
    QStringList numbers;
    // The first column numbers the rows from 1.
    for (int r = 0; r < grid->rows(); ++r) numbers << grid->model()->index(r, 0).data().toString();
    QCOMPARE(numbers, QStringList({"1", "2", "3"}));
    // 1234.5 − 4.25 + 1000 = 2230.25, shown with a thousands separator and two decimals.
    QCOMPARE(w.totals().ye, QStringLiteral("2,230.25"));
    QCOMPARE(w.totals().ffje, QStringLiteral("1,000.00"));
    QCOMPARE(w.totals().jiaqian, QStringLiteral("0.50"));
    QVERIFY(!column(grid, "mm").join(QString()).contains(QStringLiteral("$")));
    // Search texts are literal.
    retype(control<QLineEdit>(&w, "e1"), QStringLiteral("%"));
    press(&w, "BitBtn1");
    QCOMPARE(column(grid, "czkno"), QStringList({"00002"}));
    QCOMPARE(w.totals().ye, QStringLiteral("-4.25"));
    // Registered today: every card; registered from tomorrow: none.
    retype(control<QLineEdit>(&w, "e1"), QString());
    // c1 turns on the registration-date filter; every card was registered today.
    control<QCheckBox>(&w, "c1")->setChecked(true);
    press(&w, "BitBtn1");
    QCOMPARE(grid->rows(), 3);
    // A range from tomorrow to the day after excludes today's cards.
    control<QDateEdit>(&w, "dtp1")->setDate(QDate::currentDate().addDays(1));
    control<QDateEdit>(&w, "dtp4")->setDate(QDate::currentDate().addDays(2));
    press(&w, "BitBtn1");
    QCOMPARE(grid->rows(), 0);
    control<QCheckBox>(&w, "c1")->setChecked(false);
    press(&w, "BitBtn1");
    // The export is recorded as an opened file ending in 储值卡综合查询.xls.
    press(&w, "SPprint");
    QCOMPARE(env.openedFiles.size(), 1);
    QVERIFY(env.openedFiles.first().endsWith(QStringLiteral("储值卡综合查询.xls")));
}

void tst_prepaidcards::issuedCardPaysWithItsPin() {
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    Tform_czk w;
    QVERIFY(showActive(&w));
    // 00021 gets the password 8888, and 00022 is left to use its number.
    issue(w, QStringLiteral("00021"), QStringLiteral("8888"), QStringLiteral("60"), QStringLiteral("韩梅梅"));
    issue(w, QStringLiteral("00022"), QString(), QStringLiteral("60"), QStringLiteral("韩梅梅"));
    QCOMPARE(env.messages.texts(), QStringList({"保存成功！", "保存成功！"}));
    pickers::WalletCard card;
    QCOMPARE(pickers::checkWalletCard(QStringLiteral("00021"), {}, QDate::currentDate(), &card), pickers::WalletCheck::Ok);
    QCOMPARE(pickers::checkWalletPin(QStringLiteral("00021"), QStringLiteral("8888"), &card), pickers::PinCheck::Ok);
    QCOMPARE(card.ye, QStringLiteral("60"));
    // Once a password has been typed, the number no longer works as a password.
    QCOMPARE(pickers::checkWalletPin(QStringLiteral("00021"), QStringLiteral("00021"), &card), pickers::PinCheck::Wrong);
    QCOMPARE(pickers::checkWalletPin(QStringLiteral("00022"), QStringLiteral("00022"), &card), pickers::PinCheck::Ok);
    // The issue window is closed before the till is opened.
    w.close();

    // At the cashier screen: a dish of 50, checkout, C, the card and its
    // password, the proposal taken, the sale completed with "+".
    menu::category(QStringLiteral("2"), QStringLiteral("热菜"), QStringLiteral("1"), QStringLiteral("0"));
    menu::dish(QStringLiteral("205"), QStringLiteral("大盘鸡"), QStringLiteral("50"), QStringLiteral("2"));
    // Receipts are written to a file, and an empty kitchen target sends nothing to the kitchen.
    devices::setReceiptTarget(env.path("receipt.out"));
    devices::setKitchenTarget(QString());
    auto pos = till::open();
    till::ringUp(pos.get(), QStringLiteral("205"));
    QStringList refused;
    bool completed = false;
    // The checkout picker is opened with keypad Plus, and the lambda drives it.
    QVERIFY(till::withPicker<Tform_jz>(pos.get(), Qt::Key_Plus, Qt::KeypadModifier, [&](Tform_jz* jz) {
        jz->edt_sk->setFocus();
        bool pickerShown = false;
        // The card dialog is modal, so its handler must be registered before C opens it.
        modal::whenShown([&](QWidget* shown) {
            auto* d = qobject_cast<Tform_czk_qt*>(shown);
            if (!d) return;
            pickerShown = true;
            auto enter = [&](const char* name, const QString& text) {
                auto* box = modal::child<QLineEdit>(d, name);
                retype(box, text);
                QTest::keyClick(box, Qt::Key_Return);
            };
            enter("edt_kh", QStringLiteral("00021"));
            enter("edt_mm", QStringLiteral("0000"));  // a wrong password first
            // The messages after the wrong password still include the two save messages from the
            // issues, because the recorder was never cleared.
            refused = env.messages.texts();
            enter("edt_mm", QStringLiteral("8888"));
            // The amount proposed is the amount due, the dish price of 50.
            QCOMPARE(modal::child<QLineEdit>(d, "edt_je")->text(), QStringLiteral("50"));
            QTest::keyClick(modal::child<QLineEdit>(d, "edt_je"), Qt::Key_Return);
        });
        QTest::keyClick(jz->edt_sk, Qt::Key_C);
        QVERIFY(pickerShown);
        QCOMPARE(jz->edt_czkhj->text(), QStringLiteral("50"));
        QTest::keyClick(jz->edt_sk, Qt::Key_Plus, Qt::KeypadModifier);
        completed = jz->completed();
    }));
    QVERIFY(completed);
    // Printing is waited for, up to 15000 ms.
    QVERIFY(printing::waitForPrinters(15000));
    QVERIFY(QFile(env.path("receipt.out")).size() > 0);
    QCOMPARE(refused, QStringList({"保存成功！", "保存成功！", "卡号或密码有误!"}));
    // 60 issued minus the sale of 50 leaves 10.
    QCOMPARE(field(QStringLiteral("00021"), "ye").toDouble(), 10.0);
    // LIKE is needed because moneycard holds '#'-joined numbers.
    QCOMPARE(cell(QStringLiteral("select count(*) from pos_payflow where moneycard like ? and czkhjje=50"),
                  {QStringLiteral("%00021%")}),
             QStringLiteral("1"));
}

// QTEST_MAIN creates the application and runs every private slot. The moc include is needed
// because Q_OBJECT is declared in this .cpp.
QTEST_MAIN(tst_prepaidcards)
#include "tst_prepaidcards.moc"
