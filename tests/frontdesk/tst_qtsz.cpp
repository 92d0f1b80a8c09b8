// 前台设置: upgrades and the default row at opening, the boxes filled from the
// settings row, 保存 writing every row and switching printing at once, the
// typing rules, and the administrator's codes and printers.
#include "app/accesscodes.h"
#include "app/screens.h"
#include "app/session.h"
#include "app/startup.h"
#include "db/db.h"
#include "devices/printers.h"
#include "frontdesk/frontdesksettings.h"
#include "frontdesk/possettings.h"
#include "frontdesk/printing.h"
#include "deadprinters.h"
#include "support/inputroutes.h"
#include "support/modal.h"
#include "support/testdb.h"
#include "support/testenv.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

namespace {

// Looks a control up by object name through modal::child and warns with that name when it is
// missing. Callers use the pointer straight away, so the warning is what names the control that
// was not found.
template <class T>
T* find(QWidget* w, const char* name) {
    T* c = modal::child<T>(w, name);
    if (!c) qWarning("control %s not found", name);
    return c;
}

QLineEdit* edit(QWidget* w, const char* name) { return find<QLineEdit>(w, name); }
// Goes through QAbstractButton, so it reads both the check boxes and the radio buttons below.
bool checked(QWidget* w, const char* name) { return find<QAbstractButton>(w, name)->isChecked(); }

// Clicks the button named BitBtn2. Every test treats this click as 保存, since each one checks for
// the save message after it.
void save(QWidget* w) { QTest::mouseClick(find<QPushButton>(w, "BitBtn2"), Qt::LeftButton); }

// Reads one pos_set column through db::scalar. The column name is put into the SQL text rather
// than bound, so only the literal names written in these tests reach it.
QString setting(const char* column) {
    return db::scalar(QStringLiteral("select %1 from pos_set").arg(QString::fromLatin1(column)));
}

}  // namespace

// Each slot whose _data only calls testdb::addRows() takes its rows from the test database
// support, so its body runs once for each row added there.
class tst_qtsz : public QObject {
    Q_OBJECT
private slots:
    void registered();
    void opensOlderDatabase_data() { testdb::addRows(); }
    void opensOlderDatabase();
    void emptySettingsGetDefaultRow_data() { testdb::addRows(); }
    void emptySettingsGetDefaultRow();
    void showsStoredValues_data() { testdb::addRows(); }
    void showsStoredValues();
    void saveWritesEveryRowAndSwitchesPrinting_data() { testdb::addRows(); }
    void saveWritesEveryRowAndSwitchesPrinting();
    void failedSaveChangesNothing_data() { testdb::addRows(); }
    void failedSaveChangesNothing();
    void typingRules_data();
    void typingRules();
    void otherInputKeepsTheRules_data();
    void otherInputKeepsTheRules();
    void administratorSettings_data() { testdb::addRows(); }
    void administratorSettings();
    void showsWhatTheTillDoes_data();
    void showsWhatTheTillDoes();
    void testButtonDoesNotHoldTheWindow_data();
    void testButtonDoesNotHoldTheWindow();
};

// Checks that the screen registry knows Tform_qtsz and opens it as a child window.
void tst_qtsz::registered() {
    const screens::Entry* e = screens::find(QStringLiteral("Tform_qtsz"));
    QVERIFY(e);
    QCOMPARE(e->kind, screens::Kind::Child);
}

// Builds a database from before the dykg, cdlx and jzcd columns of pos_set and the cdbz column of
// pos_saleflow by dropping them, then expects that opening the window puts them back and fills
// them in.
void tst_qtsz::opensOlderDatabase() {
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    // A second pos_set row makes the upgrade fill every row, not only the first; the count of 2
    // below depends on it.
    QVERIFY(db::exec(QStringLiteral("insert into pos_set(ym) values(?)"), {"第二行"}));
    for (const char* drop : {"ALTER TABLE pos_set DROP COLUMN dykg", "ALTER TABLE pos_set DROP COLUMN cdlx",
                             "ALTER TABLE pos_set DROP COLUMN jzcd", "ALTER TABLE pos_saleflow DROP COLUMN cdbz"})
        QVERIFY(db::exec(QString::fromLatin1(drop)));

    // Constructing the window is enough for the upgrade to run; nothing is saved before the
    // probes.
    Tform_qtsz w;
    QCOMPARE(w.windowTitle(), QStringLiteral("前台设置"));
    QVERIFY(db::probe(QStringLiteral("select cdbz from pos_saleflow")));
    QVERIFY(db::probe(QStringLiteral("select jzcd from pos_set")));
    // The new columns start switched off and as one ticket, in every row.
    QCOMPARE(db::scalar(QStringLiteral("select count(*) from pos_set where dykg='关' and cdlx='统一厨打'")),
             QStringLiteral("2"));
    // The boxes follow the values the upgrade wrote: c_dykg is ticked for '关' and r_cd1 is chosen
    // for '统一厨打', while c_jd stays unticked.
    QVERIFY(checked(&w, "c_dykg"));
    QVERIFY(checked(&w, "r_cd1"));
    QVERIFY(!checked(&w, "c_jd"));
    // The upgrade shows no message box at all.
    QVERIFY(env.messages.shown.isEmpty());
}

// With pos_set emptied, opening inserts exactly one row, with ym empty, hyk_ks "1" and hyk_ws "5",
// and the boxes show that row.
void tst_qtsz::emptySettingsGetDefaultRow() {
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    QVERIFY(db::exec(QStringLiteral("delete from pos_set")));
    Tform_qtsz w;
    const db::Result r = db::query(QStringLiteral("select ym,hyk_ks,hyk_ws from pos_set"));
    QCOMPARE(r.size(), 1);
    QCOMPARE(r.row(0), (QStringList{"", "1", "5"}));
    QCOMPARE(edit(&w, "edt_bt")->text(), QString());
    QCOMPARE(edit(&w, "edt_ks")->text(), QStringLiteral("1"));
    QCOMPARE(edit(&w, "edt_ws")->text(), QStringLiteral("5"));
}

// Stores every shown setting, with blanks around ym and the server's dm, leading blanks in yj1 and
// an empty dykg. It then checks each box against them.
void tst_qtsz::showsStoredValues() {
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    QVERIFY(db::exec(QStringLiteral("update pos_set set ym=?,yj1=?,yj2=?,yj3=?,hyk_ks=?,hyk_ws=?,czk_ks=?,czk_ws=?,"
                                    "tmksbz=?,tmlx=?,ckno=?,fenset=?,maxml=?,jfbl=?,printye=?,cdlx=?,jzcd=?,dykg=?"),
                     {" 小店 ", "  谢谢惠顾", "b", "c", "1", "6", "2", "8", "28", "重量", "01", "抹去分", "10", "1.5",
                      "打印", "按类别厨打", "打印", ""}));
    // dm is shown trimmed in Edit3. The trimmed value is what a later save writes back.
    QVERIFY(db::exec(QStringLiteral("update server set dm=?"), {" 东门店 "}));
    Tform_qtsz w;
    // ym is trimmed on display, while yj1 keeps its leading blanks exactly as stored.
    QCOMPARE(edit(&w, "edt_bt")->text(), QStringLiteral("小店"));
    QCOMPARE(edit(&w, "edt_yjy")->text(), QStringLiteral("  谢谢惠顾"));
    QCOMPARE(edit(&w, "edt_ws")->text(), QStringLiteral("6"));
    QCOMPARE(edit(&w, "edt_czws")->text(), QStringLiteral("8"));
    QCOMPARE(edit(&w, "Edit1")->text(), QStringLiteral("1.5"));
    QCOMPARE(edit(&w, "edt_bz")->text(), QStringLiteral("28"));
    QCOMPARE(edit(&w, "edt_ml")->text(), QStringLiteral("10"));
    QCOMPARE(find<QComboBox>(&w, "comfen")->currentText(), QStringLiteral("抹去分"));
    QCOMPARE(find<QComboBox>(&w, "com_ck")->currentText(), QStringLiteral("01"));
    QCOMPARE(edit(&w, "Edit3")->text(), QStringLiteral("东门店"));
    // Each control pairs with a stored value. r2 goes with tmlx 重量 and r_cd2 with cdlx 按类别厨打, c_pc
    // with printye 打印 and c_jd with jzcd 打印. An empty dykg leaves c_dykg unticked.
    QVERIFY(checked(&w, "r2"));
    QVERIFY(checked(&w, "r_cd2"));
    QVERIFY(checked(&w, "c_pc"));
    QVERIFY(checked(&w, "c_jd"));
    QVERIFY(!checked(&w, "c_dykg"));

    // Saving untouched keeps everything (重量 included).
    save(&w);
    QCOMPARE(env.messages.last(), QStringLiteral("保存成功！"));
    QCOMPARE(setting("tmlx"), QStringLiteral("重量"));
    QCOMPARE(setting("cdlx"), QStringLiteral("按类别厨打"));
    QCOMPARE(setting("yj1"), QStringLiteral("  谢谢惠顾"));
    QCOMPARE(setting("ym"), QStringLiteral("小店"));
    QCOMPARE(setting("jfbl"), QStringLiteral("1.5"));
}

// Two pos_set rows and two server rows make the save update every row. The session's dyj starts as
// '关' so that the switch-over can be seen.
void tst_qtsz::saveWritesEveryRowAndSwitchesPrinting() {
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    QVERIFY(db::exec(QStringLiteral("insert into pos_set(ym) values(?)"), {"另一行"}));
    QVERIFY(db::exec(QStringLiteral("insert into server(dm) values(?)"), {"旧店名"}));
    session().dyj = QStringLiteral("关");
    Tform_qtsz w;

    // The inputs are chosen to show several rules. Blanks around the title are trimmed, blanks
    // around yj1 are kept, and a quote in yj2 must be stored exactly as typed.
    edit(&w, "edt_bt")->setText(QStringLiteral(" 欢迎光临 "));
    edit(&w, "edt_yjy")->setText(QStringLiteral("  谢谢惠顾  "));
    edit(&w, "edt_yje")->setText(QStringLiteral("O'Brien"));
    // An empty edt_ml is saved as 0, and the box is refilled with "0" after the save.
    edit(&w, "edt_ml")->clear();
    edit(&w, "Edit3")->setText(QStringLiteral(" 西门店 "));
    // Only the part before the arrow is stored: "01-->总仓" gives ckno "01".
    find<QComboBox>(&w, "com_ck")->setEditText(QStringLiteral("01-->总仓"));
    find<QComboBox>(&w, "comfen")->setEditText(QStringLiteral("四舍五入"));
    find<QRadioButton>(&w, "r_cd2")->setChecked(true);
    // Choosing r1 stores tmlx 金额. Unticking c_pc stores printye 不打印, and unticking c_dykg stores
    // an empty dykg.
    find<QRadioButton>(&w, "r1")->setChecked(true);
    find<QCheckBox>(&w, "c_jd")->setChecked(true);
    find<QCheckBox>(&w, "c_pc")->setChecked(false);
    find<QCheckBox>(&w, "c_dykg")->setChecked(false);
    save(&w);

    // One message is expected: 保存成功！ under the title 提示.
    QCOMPARE(env.messages.texts(), QStringList{"保存成功！"});
    QCOMPARE(env.messages.shown.last().title, QStringLiteral("提示"));
    QCOMPARE(edit(&w, "edt_ml")->text(), QStringLiteral("0"));
    // Printing is on at once, for the cashier screen opened next.
    QCOMPARE(session().dyj, QString());
    const db::Result r = db::query(QStringLiteral("select ym,yj1,yj2,maxml,ckno,fenset,cdlx,tmlx,jzcd,printye,dykg,hyk_ws"
                                                  " from pos_set"));
    QCOMPARE(r.size(), 2);
    // Both rows receive the same values. hyk_ws was not edited, so it keeps its "5".
    for (int i = 0; i < 2; ++i)
        QCOMPARE(r.row(i), (QStringList{"欢迎光临", "  谢谢惠顾  ", "O'Brien", "0", "01", "四舍五入", "按类别厨打",
                                        "金额", "打印", "不打印", "", "5"}));
    // Every server row receives the trimmed store name.
    QCOMPARE(db::scalar(QStringLiteral("select count(*) from server where dm=?"), {"西门店"}), QStringLiteral("2"));

    // Ticking 关闭 turns printing off at once.
    env.messages.clear();
    find<QCheckBox>(&w, "c_dykg")->setChecked(true);
    save(&w);
    QCOMPARE(env.messages.texts(), QStringList{"保存成功！"});
    QCOMPARE(session().dyj, QStringLiteral("关"));
    // Ticking c_dykg again sets the session's dyj to '关' and writes '关' into every pos_set row.
    QCOMPARE(db::scalar(QStringLiteral("select count(*) from pos_set where dykg='关'")), QStringLiteral("2"));

    // The store name is kept even when the server table had no row.
    QVERIFY(db::exec(QStringLiteral("delete from server")));
    save(&w);
    QCOMPARE(db::scalar(QStringLiteral("select dm from server")), QStringLiteral("西门店"));
}

// Makes the save fail by dropping the server table after the window has opened. No part of the
// save may remain: ym is still empty, dykg is still '关', and the session's dyj has not moved.
void tst_qtsz::failedSaveChangesNothing() {
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    QVERIFY(db::exec(QStringLiteral("update pos_set set dykg=?"), {"关"}));
    session().dyj = QStringLiteral("关");
    Tform_qtsz w;
    QVERIFY(checked(&w, "c_dykg"));
    QVERIFY(db::exec(QStringLiteral("DROP TABLE server")));
    edit(&w, "edt_bt")->setText(QStringLiteral("新标题"));
    find<QCheckBox>(&w, "c_dykg")->setChecked(false);
    save(&w);
    QCOMPARE(env.messages.texts(), QStringList{"保存失败！"});
    QCOMPARE(setting("ym"), QString());
    QCOMPARE(setting("dykg"), QStringLiteral("关"));
    QCOMPARE(session().dyj, QStringLiteral("关"));
}

// Each row types into one box, one key at a time, and gives the text the box must end with. For
// example, "1.5.2" in Edit1 shows "1.52", because the second dot is refused and the 2 after it is
// taken. ".5" shows "5" because a leading dot is refused.
void tst_qtsz::typingRules_data() {
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::newRow("ratio with decimals") << "Edit1" << "1.5" << "1.5";
    QTest::newRow("second dot refused") << "Edit1" << "1.5.2" << "1.52";
    QTest::newRow("leading dot refused") << "Edit1" << ".5" << "5";
    // edt_ml takes digits and a dot: "1a0.5%" shows "10.5". edt_ws and edt_czks take digits only.
    QTest::newRow("waiver limit letters refused") << "edt_ml" << "1a0.5%" << "10.5";
    QTest::newRow("card length digits only") << "edt_ws" << "1.2x" << "12";
    QTest::newRow("card start digits only") << "edt_czks" << "-3" << "3";
}

void tst_qtsz::typingRules() {
    QFETCH(QString, box);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    Tform_qtsz w;
    QLineEdit* e = edit(&w, box.toLatin1().constData());
    e->clear();
    QTest::keyClicks(e, typed);
    QCOMPARE(e->text(), shown);
    // Backspace must still work on a filtered box and remove the last shown character, for example
    // turning "10.5" into "10.".
    QTest::keyClick(e, Qt::Key_Backspace);
    QCOMPARE(e->text(), shown.left(shown.size() - 1));
}

// Builds one row for each of the six number boxes and each route in inputroutes::all(). The row
// tag is the box name, a comma, then the route's name.
void tst_qtsz::otherInputKeepsTheRules_data() {
    QTest::addColumn<QString>("box");
    QTest::addColumn<inputroutes::Route>("route");
    for (const char* box : {"edt_ks", "edt_ws", "edt_czks", "edt_czws", "Edit1", "edt_ml"})
        for (const auto& [name, route] : inputroutes::all())
            QTest::newRow(QByteArray(box).append(", ").append(name).constData()) << QString::fromLatin1(box) << route;
}

void tst_qtsz::otherInputKeepsTheRules() {
    QFETCH(QString, box);
    QFETCH(inputroutes::Route, route);
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    Tform_qtsz w;
    // The window is shown and exposed first, because some input routes act only on a visible
    // window.
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QLineEdit* e = edit(&w, box.toLatin1().constData());
    e->setText(QStringLiteral("5"));
    // Pasted, dropped or committed by an input method, letters and signs stay out.
    if (!inputroutes::put(e, route, QStringLiteral("-4x2"))) QSKIP("this platform has no selection clipboard");
    QCOMPARE(e->text(), QStringLiteral("5"));
}

// Operator 2001 gets the g_admin group hidden and disabled, while operator 1001 gets it shown and
// enabled. The window is rebuilt after changing session().operName, so the value is read when the
// window is constructed.
void tst_qtsz::administratorSettings() {
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    {
        session().operName = QStringLiteral("2001");
        Tform_qtsz w;
        QGroupBox* g = find<QGroupBox>(&w, "g_admin");
        QVERIFY(g->isHidden());
        QVERIFY(!g->isEnabled());
        // Anything in the hidden boxes is ignored.
        edit(&w, "edt_bdmm")->setText(QStringLiteral("111"));
        edit(&w, "edt_xpdyj")->setText(QStringLiteral("/tmp/elsewhere"));
        save(&w);
        QVERIFY(accesscodes::check(accesscodes::Code::Reprint, QStringLiteral("814")));
        QCOMPARE(devices::receiptTarget(), QStringLiteral("/dev/usb/lp0"));
    }
    session().operName = QStringLiteral("1001");
    Tform_qtsz w;
    QGroupBox* g = find<QGroupBox>(&w, "g_admin");
    QVERIFY(!g->isHidden());
    QVERIFY(g->isEnabled());
    // The printer boxes show the stored receipt and kitchen targets.
    QCOMPARE(edit(&w, "edt_xpdyj")->text(), QStringLiteral("/dev/usb/lp0"));
    QCOMPARE(edit(&w, "edt_cddyj")->text(), QStringLiteral("/dev/ttyS0"));
    // The codes in force are never shown.
    QCOMPARE(edit(&w, "edt_qcmm")->text(), QString());
    QCOMPARE(edit(&w, "edt_bdmm")->text(), QString());
    QCOMPARE(edit(&w, "edt_bdmm")->echoMode(), QLineEdit::Password);

    // An empty box keeps its code; a filled one replaces it.
    edit(&w, "edt_bdmm")->setText(QStringLiteral("5678"));
    edit(&w, "edt_xpdyj")->setText(QStringLiteral("192.168.1.50:9100"));
    edit(&w, "edt_cddyj")->setText(QStringLiteral("/dev/ttyUSB0"));
    save(&w);
    QCOMPARE(env.messages.last(), QStringLiteral("保存成功！"));
    QVERIFY(accesscodes::check(accesscodes::Code::Reprint, QStringLiteral("5678")));
    QVERIFY(!accesscodes::check(accesscodes::Code::Reprint, QStringLiteral("814")));
    QVERIFY(accesscodes::check(accesscodes::Code::SalesPurge, QStringLiteral("907362")));
    // The new code must not appear as plain text in tolvane_set's value.
    QVERIFY(!db::scalar(QStringLiteral("select value from tolvane_set")).contains(QStringLiteral("5678")));
    // The code box is emptied again after a successful save.
    QCOMPARE(edit(&w, "edt_bdmm")->text(), QString());
    QCOMPARE(devices::receiptTarget(), QStringLiteral("192.168.1.50:9100"));
    QCOMPARE(devices::kitchenTarget(), QStringLiteral("/dev/ttyUSB0"));

    // This time only edt_qcmm is filled, so only SalesPurge changes and Reprint keeps "5678".
    edit(&w, "edt_qcmm")->setText(QStringLiteral("000111"));
    save(&w);
    QVERIFY(accesscodes::check(accesscodes::Code::SalesPurge, QStringLiteral("000111")));
    QVERIFY(accesscodes::check(accesscodes::Code::Reprint, QStringLiteral("5678")));
}

// Each case is repeated once per testdb row, tagged with the case name. A null or empty cdlx or
// dykg behaves like a new database: printing is on and there is one kitchen ticket. Columns that
// are dropped and then added back by the upgrade start with printing off.
void tst_qtsz::showsWhatTheTillDoes_data() {
    QTest::addColumn<QStringList>("setup");
    QTest::addColumn<bool>("printingOff");
    // The lambda passes the setup and the expected switch into every row that testdb::addRows
    // creates under that name.
    const auto rows = [](const char* name, const QStringList& setup, bool off) {
        testdb::addRows([&](const QByteArray& tag) { QTest::newRow(tag) << setup << off; }, name);
    };
    // A new database prints, with one kitchen ticket for all dishes.
    rows("new database", {}, false);
    rows("upgraded, values null", {"update pos_set set cdlx=null,dykg=null"}, false);
    rows("upgraded, values empty", {"update pos_set set cdlx='',dykg=''"}, false);
    // Columns added by the upgrades start as one ticket and printing off.
    rows("upgraded, columns missing", {"ALTER TABLE pos_set DROP COLUMN cdlx", "ALTER TABLE pos_set DROP COLUMN dykg"},
         true);
}

// 前台设置 shows the kitchen ticket type and the print switch as the till
// applies them, and 保存 untouched changes nothing the till does.
void tst_qtsz::showsWhatTheTillDoes() {
    QFETCH(QStringList, setup);
    QFETCH(bool, printingOff);
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    // The setup SQL runs before the window is built, so the window's upgrade sees the dropped
    // columns or the cleared values.
    for (const QString& s : setup) QVERIFY2(db::exec(s), qPrintable(s));
    // Two dishes marked 厨打, so that KitchenTicketBytes has something to print.
    const orderline::Lines lines = [] {
        orderline::Lines out;
        for (const char* no : {"101", "205"}) {
            orderline::Line l = orderline::emptyLine();
            l[orderline::DishNo] = QString::fromLatin1(no);
            l[orderline::Name] = QStringLiteral("菜");
            l[orderline::Quantity] = QStringLiteral("1");
            l[orderline::Kitchen] = QStringLiteral("厨打");
            out << l;
        }
        return out;
    }();
    // A fixed moment makes ticket bytes from separate calls comparable.
    const QDateTime at(QDate(2026, 12, 12), QTime(12, 0));
    struct Till {
        QByteArray kitchen;
        QString dyj;
        frontdesk::PosSettings settings;
    };
    // Reads the settings the way the till does. It loads PosSettings, builds kitchen bytes with
    // the loaded cdlx, then lets startup::readPrintSwitch set the session's dyj.
    const auto till = [&] {
        Till t;
        t.settings.load();
        t.kitchen = printing::KitchenTicketBytes(lines, QString(), t.settings.cdlx, at);
        startup::readPrintSwitch();
        t.dyj = session().dyj;
        return t;
    };

    // The window is built before the first till() call, so any columns added at opening are
    // already in place when the till reads them.
    Tform_qtsz w;
    const Till before = till();
    // The ticket type in force is found by comparing the till's bytes with each of the two types.
    // The window must then select the matching radio button.
    const bool perCategory = before.kitchen == printing::KitchenTicketBytes(lines, QString(), QStringLiteral("按类别厨打"), at);
    QVERIFY(perCategory || before.kitchen == printing::KitchenTicketBytes(lines, QString(), QStringLiteral("统一厨打"), at));
    QCOMPARE(checked(&w, "r_cd2"), perCategory);
    QCOMPARE(checked(&w, "r_cd1"), !perCategory);
    QCOMPARE(before.dyj == QStringLiteral("关"), printingOff);
    QCOMPARE(checked(&w, "c_dykg"), printingOff);

    // Saving untouched must not change the till's kitchen bytes, its print switch or the listed
    // settings. printye is compared only by whether it equals 打印.
    save(&w);
    QCOMPARE(env.messages.last(), QStringLiteral("保存成功！"));
    const Till after = till();
    QCOMPARE(after.kitchen, before.kitchen);
    QCOMPARE(after.dyj, before.dyj);
    const auto& a = after.settings;
    const auto& b = before.settings;
    QCOMPARE((QStringList{a.ym, a.yj1, a.yj2, a.yj3, a.fenset, a.maxml, a.jzcd}),
             (QStringList{b.ym, b.yj1, b.yj2, b.yj3, b.fenset, b.maxml, b.jzcd}));
    QCOMPARE(a.printye == QStringLiteral("打印"), b.printye == QStringLiteral("打印"));
}

// 测试 of the kitchen printer on a printer that never takes anything: the
// window answers at once, and the cashier is told in Chinese once the print
// queue has given up.
void tst_qtsz::testButtonDoesNotHoldTheWindow_data() {
    // One row uses a network printer that never accepts, and one uses a serial printer that takes
    // nothing.
    QTest::addColumn<bool>("serial");
    QTest::newRow("network printer never accepting") << false;
    QTest::newRow("serial printer taking nothing") << true;
}

void tst_qtsz::testButtonDoesNotHoldTheWindow() {
    QFETCH(bool, serial);
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    NeverAcceptingPrinter network;
    FullPty pty;
    QString target;
    if (serial) {
        // The serial case needs socat and skips without it. The pty is started in the
        // environment's data directory.
        if (QStandardPaths::findExecutable(QStringLiteral("socat")).isEmpty()) QSKIP("socat is not installed");
        QVERIFY(pty.start(env.dataDir()));
        target = pty.target();
    } else {
        QVERIFY(network.ok());
        target = network.target();
    }
    // Operator 1001 makes the administrator group, and with it btn_cdcs, available.
    session().operName = QStringLiteral("1001");
    Tform_qtsz w;
    w.show();
    edit(&w, "edt_cddyj")->setText(target);
    QTest::mouseClick(find<QPushButton>(&w, "btn_cdcs"), Qt::LeftButton);
    // No message may be shown by the time the click returns, so the window has not waited on the
    // printer.
    QCOMPARE(env.messages.texts(), QStringList());
    // The failure message must then arrive within 8 seconds while QTRY keeps the event loop
    // running.
    QTRY_COMPARE_WITH_TIMEOUT(env.messages.shown.size(), 1, 8000);
    const QString told = env.messages.last();
    QVERIFY2(told.startsWith(QStringLiteral("厨打打印机测试没有通过：")), qPrintable(told));
    // Chinese apart from the printer's own name.
    QString rest = told;
    rest.remove(target);
    // After removing the printer's own name, any letter left must lie above U+2E80, so Latin
    // letters fail the check.
    for (QChar c : rest) QVERIFY2(!c.isLetter() || c.unicode() > 0x2e80, qPrintable(told));
    // Nothing was saved by testing.
    QCOMPARE(devices::kitchenTarget(), QStringLiteral("/dev/ttyS0"));
}

QTEST_MAIN(tst_qtsz)
#include "tst_qtsz.moc"
