// Points by hand, the points query and the member queries through the real
// windows: additions and deductions with their log rows, unknown cards, the
// sale detail from a card's sales, the search conditions (literal text,
// ranges that are not numbers, birthdays across the new year) and the footer.
#include "cards/membercards.h"
#include "cards/membersearchpanel.h"
#include "cards/membersearchwindow.h"
#include "cards/pointsadjustwindow.h"
#include "cards/pointsquerywindow.h"
#include "app/session.h"
#include "catalog/screenhelp.h"
#include "support/modal.h"
#include "support/testdb.h"
#include "support/testenv.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableWidget>

// Tests the points adjustment windows, the points query and the combined member search through
// their real widgets, plus the pure helpers cards::birthdayDays and cards::thousands. Database
// cases seed cards with addCard, which writes an hyk_info row and a matching hyk_fen row. They
// then fill named line edits, press named buttons and compare the recorded messages, the grids and
// the rows left in hyk_fen and the hyk_jjf log. The birthday-window and thousands cases use plain
// QTest rows with no database.
class tst_hykpoints : public QObject {
    Q_OBJECT
private slots:
    void addThenDeduct_data() { testdb::addRows(); }
    void addThenDeduct();
    void unknownCard_data() { testdb::addRows(); }
    void unknownCard();
    void queryOpensSaleDetail_data() { testdb::addRows(); }
    void queryOpensSaleDetail();
    void searchConditions_data();
    void searchConditions();
    void birthdaysAcrossTheYear_data() { testdb::addRows(); }
    void birthdaysAcrossTheYear();
    void birthdayDays_data();
    void birthdayDays();
    void thousands_data();
    void thousands();
};

namespace {
bool addCard(const QString& no, const QString& name, const QString& dqjf, const QString& je = QStringLiteral("0"),
             const QString& csrq = QString()) {
    // An empty csrq is passed as a null QVariant, so the card has no birthday. CAST AS NUMERIC
    // stores points and amount as numbers, not text. The && skips the points row if the card row
    // fails, and true means both were written.
    return db::exec(QStringLiteral("insert into hyk_info(hykno,xm,csrq) values(?,?,?)"),
                    {no, name, csrq.isEmpty() ? QVariant() : QVariant(csrq)}) &&
           db::exec(QStringLiteral("insert into hyk_fen(hykno,dqjf,jia,jian,je) values(?,CAST(? AS NUMERIC),0,0,CAST(? AS NUMERIC))"),
                    {no, dqjf, je});
}

// Enter in Edit1 looks the card up before reason and amount are typed. BitBtn2 then applies the
// adjustment.
void adjust(PointsAdjustWindow& w, const QString& no, const QString& points) {
    auto* edit1 = control<QLineEdit>(&w, "Edit1");
    edit1->setText(no);
    edit1->setFocus();
    QTest::keyClick(edit1, Qt::Key_Return);
    typeText(control<QLineEdit>(&w, "Edit2"), QStringLiteral("活动"));
    typeText(control<QLineEdit>(&w, "Edit3"), points);
    press(&w, "BitBtn2");
}
}  // namespace

void tst_hykpoints::addThenDeduct() {
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    // The operator name set here is what the log rows record as operid.
    session().operName = QStringLiteral("1001");
    QVERIFY(addCard(QStringLiteral("M1"), QStringLiteral("张三"), QStringLiteral("5")));
    Tform_hyk_jia jia;
    QVERIFY(showActive(&jia));
    QCOMPARE(jia.windowTitle(), QStringLiteral("会员加分"));
    adjust(jia, QStringLiteral("M1"), QStringLiteral("10"));
    QCOMPARE(env.messages.texts(), QStringList({"操作成功！"}));
    // 5 + 10 = 15 current points. The amount box is cleared after success, ready for the next
    // entry.
    QCOMPARE(control<QLineEdit>(&jia, "Edit8")->text(), QStringLiteral("15"));
    QCOMPARE(control<QLineEdit>(&jia, "Edit4")->text(), QStringLiteral("张三"));
    QCOMPARE(column(jia.grid(), "jj"), QStringList({"加分"}));
    QVERIFY(control<QLineEdit>(&jia, "Edit3")->text().isEmpty());
    jia.close();

    Tform_hyk_jian jian;
    QVERIFY(showActive(&jian));
    QCOMPARE(jian.windowTitle(), QStringLiteral("会员减分"));
    env.messages.clear();
    adjust(jian, QStringLiteral("M1"), QStringLiteral("20"));
    QCOMPARE(env.messages.texts(), QStringList({"操作成功！"}));
    // 15 − 20 = −5: a deduction larger than the current points is applied and leaves a negative
    // balance. The running totals record 10 added and 20 deducted.
    QCOMPARE(cell("select dqjf from hyk_fen where hykno='M1'"), QStringLiteral("-5"));
    QCOMPARE(cell("select jia from hyk_fen where hykno='M1'"), QStringLiteral("10"));
    QCOMPARE(cell("select jian from hyk_fen where hykno='M1'"), QStringLiteral("20"));
    // Ordering by jj descending puts 加分 before 减分, so row order is fixed. Both rows carry the
    // operator, the reason and today's date.
    const db::Result log = db::query(QStringLiteral("select jj,fz,operid,bz,operdate from hyk_jjf order by jj desc"));
    QCOMPARE(log.size(), 2);
    QCOMPARE(log.row(0), QStringList({"加分", "10", "1001", "活动", db::dateText(QDate::currentDate())}));
    QCOMPARE(log.row(1), QStringList({"减分", "20", "1001", "活动", db::dateText(QDate::currentDate())}));
    // The deduction window's grid lists only the 20 deducted, not the addition.
    QCOMPARE(column(jian.grid(), "fz"), QStringList({"20"}));
}

void tst_hykpoints::unknownCard() {
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    Tform_hyk_jia w;
    QVERIFY(showActive(&w));
    auto* edit1 = control<QLineEdit>(&w, "Edit1");
    edit1->setText(QStringLiteral("X9"));
    edit1->setFocus();
    QTest::keyClick(edit1, Qt::Key_Return);
    // An unknown number gives one message on Enter and another on apply, and writes no log row.
    QCOMPARE(env.messages.texts(), QStringList({"会员卡信息有误！"}));
    env.messages.clear();
    press(&w, "BitBtn2");
    QCOMPARE(env.messages.texts(), QStringList({"会员卡号有误！"}));
    QCOMPARE(cell("select count(*) from hyk_jjf"), QStringLiteral("0"));
}

void tst_hykpoints::queryOpensSaleDetail() {
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    QVERIFY(addCard(QStringLiteral("M2"), QStringLiteral("李四"), QStringLiteral("8"), QStringLiteral("40")));
    // M2 has two sales, S2 and S1. S3 belongs to another card and must not appear. Only S2 has
    // line detail.
    QVERIFY(db::exec(QStringLiteral("insert into pos_payflow(sheetno,zje,yh,ml,ys,bcjf,fs,hykno,operid,operdate) values"
                                    " ('S2',40,0,0,40,8,'销售','M2','1001','2026-12-01'),"
                                    " ('S1',12,0,0,12,2,'销售','M2','1001','2026-11-30'),"
                                    " ('S3',50,0,0,50,5,'销售','OTHER','1001','2026-12-01')")));
    QVERIFY(db::exec(QStringLiteral("insert into pos_saleflow(sheetno,idno,spno,spsl,spsj,yhj,jfz) values"
                                    " ('S2',1,'D1',2,20,20,8)")));
    QVERIFY(db::exec(QStringLiteral("insert into hyk_jjf(hykno,jj,fz) values('M2','加分',3),('M2','减分',1)")));
    Tform_hyk_jfcx w;
    QVERIFY(showActive(&w));
    w.showCard(QStringLiteral("M2"));
    QCOMPARE(control<QLineEdit>(&w, "Edit8")->text(), QStringLiteral("8"));
    QCOMPARE(column(w.additions(), "fz"), QStringList({"3"}));
    QCOMPARE(column(w.deductions(), "fz"), QStringList({"1"}));
    QCOMPARE(column(w.sales(), "sheetno"), QStringList({"S1", "S2"}));
    // After loading, the last sales row (S2) is current.
    QCOMPARE(w.sales()->currentRowIndex(), 1);
    QStringList sheets, amounts;
    // The detail dialog handler records sheet numbers and amounts, then closes with BitBtn4.
    modal::whenShown([&](QWidget* d) {
        auto* g = modal::child<ResultGrid>(d, "DBGrid1");
        sheets = column(g, "sheetno");
        amounts = column(g, "je");
        press(d, "BitBtn4");
    });
    w.findChild<QTabWidget*>()->setCurrentWidget(w.sales());
    doubleClickRow(w.sales(), 1);
    // The detail shows S2's line and a 合计： total row, each 40, from 2 × 20.
    QCOMPARE(sheets, QStringList({"S2", "合计："}));
    QCOMPARE(amounts, QStringList({"40", "40"}));
}

void tst_hykpoints::searchConditions_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("amountFrom");
    QTest::addColumn<QString>("amountTo");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("found");
    auto add = [](const char* name, const char* text, const char* from, const char* to, const char* message,
                  QStringList found) {
        testdb::addRows([&](const QByteArray& tag) {
            QTest::newRow(tag) << QString::fromUtf8(text) << QString::fromUtf8(from) << QString::fromUtf8(to)
                               << QString::fromUtf8(message) << found;
        }, name);
    };
    // A3's name contains %, so a literal % matches only A3. The amount range 10–100 selects only
    // A2's 50. A missing bound or "." refuses the search with a message and leaves the grid empty.
    add("everything", "", "", "", "", {"A1", "A2", "A3"});
    add("percent is a character", "%", "", "", "", {"A3"});
    add("amount range", "", "10", "100", "", {"A2"});
    add("amount range incomplete", "", "10", "", "消费金额输入有误！", {});
    add("amount range not a number", "", ".", "5", "消费金额输入有误！", {});
}

void tst_hykpoints::searchConditions() {
    QFETCH(QString, text);
    QFETCH(QString, amountFrom);
    QFETCH(QString, amountTo);
    QFETCH(QString, message);
    QFETCH(QStringList, found);
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    QVERIFY(addCard(QStringLiteral("A1"), QStringLiteral("甲"), QStringLiteral("1"), QStringLiteral("5")));
    QVERIFY(addCard(QStringLiteral("A2"), QStringLiteral("乙"), QStringLiteral("2"), QStringLiteral("50")));
    QVERIFY(addCard(QStringLiteral("A3"), QStringLiteral("丙%"), QStringLiteral("3"), QStringLiteral("500")));
    Tform_hyk_zhcx w;
    control<QLineEdit>(&w, "e1")->setText(text);
    // The amount condition is ticked and filled only when a case gives a bound.
    if (!amountFrom.isEmpty() || !amountTo.isEmpty()) {
        control<QCheckBox>(&w, "c3")->setChecked(true);
        control<QLineEdit>(&w, "Edit1")->setText(amountFrom);
        control<QLineEdit>(&w, "Edit2")->setText(amountTo);
    }
    press(&w, "BitBtn1");
    QCOMPARE(env.messages.texts(), message.isEmpty() ? QStringList() : QStringList({message}));
    QCOMPARE(column(w.panel()->grid(), "hykno"), found);
}

void tst_hykpoints::birthdaysAcrossTheYear() {
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    const QDate today = QDate::currentDate();
    // B1's birthday is today, B2's is in 10 days and B3's in 20. B4 has a birthday today but no
    // hyk_fen row.
    QVERIFY(addCard(QStringLiteral("B1"), QStringLiteral("今天"), QStringLiteral("0"), QStringLiteral("1234.5"),
                    today.addYears(-30).toString(Qt::ISODate)));
    QVERIFY(addCard(QStringLiteral("B2"), QStringLiteral("十天后"), QStringLiteral("0"), QStringLiteral("1000"),
                    today.addDays(10).addYears(-20).toString(Qt::ISODate)));
    QVERIFY(addCard(QStringLiteral("B3"), QStringLiteral("二十天后"), QStringLiteral("0"), QStringLiteral("1"),
                    today.addDays(20).addYears(-20).toString(Qt::ISODate)));
    QVERIFY(db::exec(QStringLiteral("insert into hyk_info(hykno,xm,csrq) values('B4','无积分',?)"),
                     {today.addYears(-1).toString(Qt::ISODate)}));
    Tform_hyk_zhcx w;
    control<QCheckBox>(&w, "c5")->setChecked(true);
    press(&w, "BitBtn1");
    // With the birthday condition ticked, an empty day count is refused.
    QCOMPARE(env.messages.texts(), QStringList({"天数不能为空！"}));
    control<QLineEdit>(&w, "Edit5")->setText(QStringLiteral("15"));
    press(&w, "BitBtn1");
    // Within 15 days, B1, B2 and B4 are found, and B3 is outside the window. The card without a
    // points row is still listed.
    QCOMPARE(column(w.panel()->grid(), "hykno"), QStringList({"B1", "B2", "B4"}));
    // Footer column 6 sums je: 1234.5 + 1000 = 2234.5, shown with grouping and two decimals.
    QCOMPARE(w.panel()->footer().value(6), QStringLiteral("2,234.50"));
}

void tst_hykpoints::birthdayDays_data() {
    QTest::addColumn<QDate>("today");
    QTest::addColumn<int>("days");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");
    QTest::addColumn<bool>("leapDay");
    // The window runs from today through days later inclusive, so 20 Dec plus 15 days ends on
    // 01-04. On 28 February of a non-leap year, 02-29 is added so those birthdays are not skipped.
    // In a leap year, each day stands alone.
    QTest::newRow("into the next year") << QDate(2026, 12, 20) << 15 << "12-20" << "01-04" << false;
    QTest::newRow("28 February without a 29th") << QDate(2027, 2, 28) << 0 << "02-28" << "02-29" << true;
    QTest::newRow("28 February of a leap year") << QDate(2028, 2, 28) << 0 << "02-28" << "02-28" << false;
    QTest::newRow("29 February of a leap year") << QDate(2028, 2, 29) << 0 << "02-29" << "02-29" << true;
}

void tst_hykpoints::birthdayDays() {
    QFETCH(QDate, today);
    QFETCH(int, days);
    QFETCH(QString, first);
    QFETCH(QString, last);
    QFETCH(bool, leapDay);
    const QStringList md = cards::birthdayDays(today, days);
    QCOMPARE(md.first(), first);
    QCOMPARE(md.last(), last);
    QCOMPARE(md.contains(QStringLiteral("02-29")), leapDay);
    // The day after the window is never included.
    QVERIFY(!md.contains(today.addDays(days + 1).toString(QStringLiteral("MM-dd"))));
}

void tst_hykpoints::thousands_data() {
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("shown");
    // Two decimals and comma groups of three, with the sign kept. 1000.005 rounds up to 1,000.01.
    QTest::newRow("millions") << "1234567.5" << "1,234,567.50";
    QTest::newRow("negative") << "-1234.5" << "-1,234.50";
    QTest::newRow("three digits") << "999" << "999.00";
    QTest::newRow("zero") << "0" << "0.00";
    QTest::newRow("rounded") << "1000.005" << "1,000.01";
}

void tst_hykpoints::thousands() {
    QFETCH(QString, value);
    QFETCH(QString, shown);
    QCOMPARE(cards::thousands(Decimal::fromText(value)), shown);
}

QTEST_MAIN(tst_hykpoints)
#include "tst_hykpoints.moc"
