// Recording a sheet: the sale lines, the payment row, the stored-value cards
// and the member's points, for a sale and a refund, on both engines; a failure
// anywhere leaves nothing of the sale; two sales in the same second both stay;
// the card balance the receipt prints is the one recorded (also with another
// till charging the same card); each till numbers its own sheets; both
// engines store and reprint the same four-decimal figures.
#include "app/machinesettings.h"
#include "common/decimal.h"
#include "db/db.h"
#include "frontdesk/pricing.h"
#include "frontdesk/printing.h"
#include "frontdesk/receipthistory.h"
#include "frontdesk/sale.h"
#include "support/testdb.h"
#include "support/testenv.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>
#include <atomic>
#include <functional>
#include <sqlite3.h>
#include <thread>

using orderline::Line;
using orderline::Lines;

namespace {

// An order line as the cashier screen holds it after its recalculation.
Line line(const QString& seq, const QString& no, const QString& name, const QString& regular, const QString& unit,
          const QString& qty, const QString& amount, const QString& cost, const QString& points,
          const QString& special = QStringLiteral("0"), const QString& member = QStringLiteral("0"),
          const QString& kitchen = QString(), const QString& sent = QString()) {
    // Fills the columns the recorder reads. Category is the dish number's first character (for
    // example, "101" gives "1"), and PointsRatio is always "1".
    Line l = orderline::emptyLine();
    l[orderline::Seq] = seq;
    l[orderline::DishNo] = no;
    l[orderline::Name] = name;
    l[orderline::RegularPrice] = regular;
    l[orderline::UnitPrice] = unit;
    l[orderline::Quantity] = qty;
    l[orderline::Amount] = amount;
    l[orderline::CostPrice] = cost;
    l[orderline::Category] = no.left(1);
    l[orderline::PointsRatio] = QStringLiteral("1");
    l[orderline::Points] = points;
    l[orderline::Special] = special;
    l[orderline::MemberSpecial] = member;
    l[orderline::Kitchen] = kitchen;
    l[orderline::Sent] = sent;
    return l;
}

// Marks a set-meal component by putting "套菜" in UnitPrice. It carries no price, cost or points,
// and the stored rows below show 0 for each.
Line component(const QString& seq, const QString& no, const QString& name, const QString& qty,
               const QString& kitchen = QString()) {
    Line l = orderline::emptyLine();
    l[orderline::Seq] = seq;
    l[orderline::DishNo] = no;
    l[orderline::Name] = name;
    l[orderline::UnitPrice] = QStringLiteral("套菜");
    l[orderline::Quantity] = qty;
    l[orderline::Kitchen] = kitchen;
    return l;
}

// 2 × 101 at the special 18 (regular 20), 1 × 205 at 30, and a set meal 301 at
// 12 with one component 102: total 78; member points from the regular-price
// lines only: (30 + 12) / 10 = 4.
Lines exampleLines() {
    return {line("1", "101", "宫保鸡丁", "20", "18", "2", "36.0", "9", "36.00", "18", "16", "厨打"),
            line("2", "205", "水煮鱼", "30", "30", "1", "30.0", "12.5", "30.00", "0", "0", QString(), "√"),
            line("3", "301", "午市套餐(套菜)", "12", "12", "1", "12.0", "", "12.00"),
            component("4", "102", "米饭", "1", "厨打")};
}

// Parses "yyyy-MM-dd HH:mm:ss". Text in any other form gives an invalid QDateTime.
QDateTime at(const QString& text) { return QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss")); }

// Returns the same moment on every call, so a sheet number depends only on that moment, the till
// and the numbers already taken.
sale::Clock fixedClock(const QDateTime& t) {
    return [t] { return t; };
}

// Passing QVariant() stores a null in the column, as the C001 card below does for xfje.
void addCard(const QString& no, const QVariant& xfje, const QVariant& ye) {
    QVERIFY(db::exec(QStringLiteral("insert into czk_info(czkno,xm,xfje,ye) values(?,?,?,?)"), {no, "卡主", xfje, ye}));
}

// Creates both the member row and its points row. Leaving out the second is done by hand in
// plainSaleLeavesCardsAndMembersAlone.
void addMember(const QString& no, const QVariant& dqjf, const QVariant& je) {
    QVERIFY(db::exec(QStringLiteral("insert into hyk_info(hykno,xm) values(?,?)"), {no, "会员"}));
    QVERIFY(db::exec(QStringLiteral("insert into hyk_fen(hykno,dqjf,je) values(?,?,?)"), {no, dqjf, je}));
}

QString cell(const QString& sql, const QVariantList& binds = {}) { return db::scalar(sql, binds); }

// The table name is put into the SQL text, so only the literal names used here are passed.
int count(const char* table) {
    return db::scalar(QStringLiteral("select count(*) from %1").arg(QString::fromLatin1(table))).toInt();
}

// Another till on the same database: its own connection in its own thread
// charges `amount` to the card and keeps its transaction open until
// `thisTillWaits` (asked on the other till's connection) sees this till
// waiting for it, then commits: the two sales overlap for certain, and
// overlapSeen() tells that they did. It gives up waiting after a minute.
// `charged` is set once its update is done (not committed).
class OtherTill {
public:
    using Probe = std::function<bool(QSqlDatabase&)>;
    // The thread starts in the constructor. thread_ is declared last, so the atomics and error_
    // are already initialised when run() begins.
    OtherTill(const QString& card, const QString& amount, Probe thisTillWaits)
        : thread_([this, card, amount, thisTillWaits] { run(card, amount, thisTillWaits); }) {}
    // Joining in the destructor keeps the thread from outliving the object whose this it uses.
    ~OtherTill() { join(); }
    void join() {
        if (thread_.joinable()) thread_.join();
    }
    // Polls every 5 ms for up to 10 seconds. It returns false when run() has finished without
    // charging, or when time runs out.
    bool waitCharged() {
        QElapsedTimer t;
        t.start();
        while (!charged_ && !done_ && t.elapsed() < 10000) QThread::msleep(5);
        return charged_;
    }
    QString error() const { return error_; }
    bool overlapSeen() const { return overlapSeen_; }

private:
    // Opens its own connection named "other_till" from the same configuration, so its transaction
    // is separate from this till's default connection.
    void run(const QString& card, const QString& amount, const Probe& thisTillWaits) {
        const QString name = QStringLiteral("other_till");
        {
            const db::Config c = db::configFromSettings();
            QSqlDatabase d;
            if (c.engine == db::Engine::SQLite) {
                d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
                d.setDatabaseName(c.sqliteFile);
                d.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
            } else {
                d = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
                d.setHostName(c.host);
                d.setPort(c.port);
                d.setDatabaseName(c.name);
                if (!c.user.isEmpty()) d.setUserName(c.user);
                if (!c.options.isEmpty()) d.setConnectOptions(c.options);
            }
            if (!d.open()) {
                error_ = d.lastError().text();
            } else {
                QSqlQuery q(d);
                // On SQLite, BEGIN IMMEDIATE takes the write lock at once, so this till's later
                // write has to wait. On PostgreSQL, the update's row lock does the same for the
                // card's row.
                const bool begun = c.engine == db::Engine::SQLite ? q.exec(QStringLiteral("BEGIN IMMEDIATE"))
                                                                 : d.transaction();
                // The amount is bound as text and cast to NUMERIC, then taken from ye and added to
                // xfje.
                q.prepare(QStringLiteral("update czk_info set ye=ye-CAST(? AS NUMERIC),xfje=xfje+CAST(? AS NUMERIC)"
                                         " where czkno=?"));
                q.addBindValue(amount);
                q.addBindValue(amount);
                q.addBindValue(card);
                if (!begun || !q.exec()) {
                    error_ = q.lastError().text();
                } else {
                    // Set while the transaction is still open, so waitCharged returns before the
                    // commit.
                    charged_ = true;
                    QElapsedTimer waited;
                    waited.start();
                    while (!(overlapSeen_ = thisTillWaits(d)) && waited.elapsed() < 60000) QThread::msleep(2);
                    if (!d.commit()) error_ = d.lastError().text();
                }
                // The inner scope ends before removeDatabase, so no QSqlDatabase copy of the
                // connection is still alive when it is removed.
                d.close();
            }
        }
        QSqlDatabase::removeDatabase(name);
        // Set last, so waitCharged also stops polling when the connection or the update failed.
        done_ = true;
    }

    std::atomic<bool> charged_{false};
    std::atomic<bool> done_{false};
    std::atomic<bool> overlapSeen_{false};
    QString error_;
    std::thread thread_;
};

// A busy handler for this till's SQLite connection: notes that it waited for
// another connection's lock and waits on, a minute at most.
int noteBusy(void* flag, int calls) {
    // Returning 1 makes SQLite retry. Each call sleeps 1 ms, and after 60000 calls it returns 0 to
    // give up, which is about a minute.
    static_cast<std::atomic<bool>*>(flag)->store(true);
    if (calls > 60000) return 0;
    sqlite3_sleep(1);
    return 1;
}

// The receipt lines that print a card balance.
QStringList balanceLines(const QStringList& receipt) {
    QStringList out;
    for (const QString& l : receipt)
        if (l.startsWith(QStringLiteral("储值卡余额:"))) out << l;
    return out;
}

// With printye set to 打印, the receipt includes the card balance lines that balanceLines picks out.
sale::Settings printingBalances() {
    sale::Settings s;
    s.printye = QStringLiteral("打印");
    return s;
}

}  // namespace

class tst_recordsale : public QObject {
    Q_OBJECT
private slots:
    void saleWritesEveryRow_data() { testdb::addRows(); }
    void saleWritesEveryRow();
    void refundGivesCardsPointsAndSpendingBack_data() { testdb::addRows(); }
    void refundGivesCardsPointsAndSpendingBack();
    void plainSaleLeavesCardsAndMembersAlone_data() { testdb::addRows(); }
    void plainSaleLeavesCardsAndMembersAlone();
    void failureLeavesNothing_data();
    void failureLeavesNothing();
    void sameSecondKeepsBothSales_data() { testdb::addRows(); }
    void sameSecondKeepsBothSales();
    void receiptPrintsTheRecordedCardBalance_data();
    void receiptPrintsTheRecordedCardBalance();
    void twoTillsChargeOneCardAtOnce_data() { testdb::addRows(); }
    void twoTillsChargeOneCardAtOnce();
    void tillNumberFromTheMachine_data();
    void tillNumberFromTheMachine();
    void twoTillsInOneSecond_data() { testdb::addRows(); }
    void twoTillsInOneSecond();
    void bothEnginesKeepFourDecimals_data() { testdb::addRows(); }
    void bothEnginesKeepFourDecimals();
};

// Records one sale with two cards and a member, then checks every row it writes.
void tst_recordsale::saleWritesEveryRow() {
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    addCard("C001", QVariant(), "100");   // never used: a null xfje counts as 0
    addCard("C002", "5", "50.5");
    addMember("8001", "10", "100");

    sale::Sheet sheet;
    // The blanks around the operator and the table are trimmed when stored, giving operid "1001"
    // and zh "12". Only "07", the part of the waiter before the arrow, goes into ywyno.
    sheet.operatorId = QStringLiteral(" 1001 ");
    sheet.memberCard = QStringLiteral("8001");
    sheet.waiter = QStringLiteral("07-->张三");
    sheet.table = QStringLiteral(" 12 ");
    sheet.total = QStringLiteral("78");
    sheet.payable = QStringLiteral("78");
    sheet.lineCount = QStringLiteral("4");
    sale::Payment pay;
    pay.total = QStringLiteral("78");
    pay.discount = QStringLiteral("0");
    pay.waived = QString();
    pay.receivable = QStringLiteral("78");
    // Each card charge is card, amount and the balance the dialog worked out: C001 pays 20 with 80
    // left, and C002 pays 10.5 with 40 left.
    pay.cards = {{QStringLiteral("C001"), QStringLiteral("20"), QStringLiteral("80")},
                 {QStringLiteral("C002"), QStringLiteral("10.5"), QStringLiteral("40")}};
    pay.cardTotal = QStringLiteral("30.5");
    pay.credit = QStringLiteral("10");
    pay.cashTendered = QStringLiteral("50");
    pay.change = QStringLiteral("12.5");
    pay.cashRetained = QStringLiteral("37.5");

    // With no till set, the sheet number is "88" followed by the moment as yyMMddHHmmss:
    // 2006-04-12 18:30:05 gives "88060412183005".
    const sale::Recorded r = sale::RecordSale(exampleLines(), sheet, pay, fixedClock(at("2006-04-12 18:30:05")));
    QVERIFY2(r.ok, qPrintable(r.error));
    QCOMPARE(r.sheetNo, QStringLiteral("88060412183005"));
    // Only lines without a special count toward points. (30 + 12) / 10 = 4.00, and the member goes
    // from 10 points to 14.
    QCOMPARE(r.points, QStringLiteral("4.00"));
    QVERIFY(r.memberPoints.has_value());
    QCOMPARE(*r.memberPoints, QStringLiteral("14"));

    // One sale line per order line, in grid order.
    const db::Result lines = db::query(
        QStringLiteral("select sheetno,spno,spsl,spjj,spsj,hyj,yhj,jfz,sptj,idno,cdbz from pos_saleflow order by idno"));
    QVERIFY2(lines.ok(), qPrintable(lines.error()));
    // Rows follow the grid order, with idno equal to Seq. The set meal's empty cost is stored as
    // 0, and the component stores 0 for every price.
    const QStringList want[] = {
        {"88060412183005", "101", "2", "9", "20", "16", "18", "36", "18", "1", "√"},
        {"88060412183005", "205", "1", "12.5", "30", "0", "30", "30", "0", "2", "√"},
        {"88060412183005", "301", "1", "0", "12", "0", "12", "12", "0", "3", ""},
        {"88060412183005", "102", "1", "0", "0", "0", "0", "0", "0", "4", "√"},
    };
    QCOMPARE(lines.size(), 4);
    for (int i = 0; i < 4; ++i) QCOMPARE(lines.row(i), want[i]);

    const db::Result p = db::query(QStringLiteral("select * from pos_payflow"));
    QCOMPARE(p.size(), 1);
    // The empty waived amount is stored as 0. The cards are joined as "#C001#C002" with their
    // amounts as "#20#10.5", and operdate is the clock's date.
    const QList<std::pair<const char*, const char*>> payWant = {
        {"sheetno", "88060412183005"}, {"zje", "78"}, {"czkhjje", "30.5"}, {"yh", "0"}, {"ys", "78"},
        {"ml", "0"}, {"bcjf", "4"}, {"lkje", "10"}, {"zq", "0"}, {"dq", "0"}, {"xj", "37.5"}, {"qk", "0"},
        {"moneycard", "#C001#C002"}, {"cardje", "#20#10.5"}, {"fs", "销售"}, {"hykno", "8001"},
        {"ywyno", "07"}, {"operid", "1001"}, {"zh", "12"}, {"operdate", "2006-04-12"}};
    for (const auto& [col, value] : payWant) QCOMPARE(p.value(0, QString::fromLatin1(col)), QString::fromUtf8(value));

    // The cards carry their charges; the member the points and the spending.
    QCOMPARE(cell("select xfje from czk_info where czkno='C001'"), QStringLiteral("20"));
    QCOMPARE(cell("select ye from czk_info where czkno='C001'"), QStringLiteral("80"));
    QCOMPARE(cell("select xfje from czk_info where czkno='C002'"), QStringLiteral("15.5"));
    QCOMPARE(cell("select ye from czk_info where czkno='C002'"), QStringLiteral("40"));
    QCOMPARE(cell("select dqjf from hyk_fen where hykno='8001'"), QStringLiteral("14"));
    QCOMPARE(cell("select je from hyk_fen where hykno='8001'"), QStringLiteral("178"));
}

// A refund moves everything the other way: the card gets the amount back and the member loses
// points and spending.
void tst_recordsale::refundGivesCardsPointsAndSpendingBack() {
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    addCard("C001", "50", "50");
    addMember("8001", "10", "100");

    // A refund of one regular-price dish: 2 × 205 at 30 = 60, 6 points.
    sale::Sheet sheet;
    sheet.state = sale::kRefund;
    sheet.operatorId = QStringLiteral("1001");
    sheet.memberCard = QStringLiteral("8001");
    sheet.total = QStringLiteral("60");
    sale::Payment pay;
    pay.total = QStringLiteral("60");
    pay.receivable = QStringLiteral("60");
    // The dialog balance is left empty, yet ye ends at 50 + 25 = 75, so the recorded balance is
    // worked out from the stored one.
    pay.cards = {{QStringLiteral("C001"), QStringLiteral("25"), QString()}};
    pay.cardTotal = QStringLiteral("25");
    pay.cashRetained = QStringLiteral("35");
    const Lines lines{line("1", "205", "水煮鱼", "30", "30", "2", "60.0", "12", "60.00")};

    const sale::Recorded r = sale::RecordSale(lines, sheet, pay, fixedClock(at("2026-01-02 09:08:07")));
    QVERIFY2(r.ok, qPrintable(r.error));
    QCOMPARE(r.sheetNo, QStringLiteral("88260102090807"));
    QCOMPARE(cell("select fs from pos_payflow"), QStringLiteral("退货"));
    QCOMPARE(cell("select bcjf from pos_payflow"), QStringLiteral("6"));
    // The quantities stay positive; the sign is only printed.
    QCOMPARE(cell("select spsl from pos_saleflow"), QStringLiteral("2"));
    QCOMPARE(cell("select xfje from czk_info where czkno='C001'"), QStringLiteral("25"));
    QCOMPARE(cell("select ye from czk_info where czkno='C001'"), QStringLiteral("75"));
    // The member loses the 6 points (10 − 6 = 4) and the 60 of spending (100 − 60 = 40).
    QCOMPARE(cell("select dqjf from hyk_fen where hykno='8001'"), QStringLiteral("4"));
    QCOMPARE(cell("select je from hyk_fen where hykno='8001'"), QStringLiteral("40"));
    QCOMPARE(r.memberPoints.value_or(QStringLiteral("none")), QStringLiteral("4"));
}

// A sale without a member and without cards must leave czk_info and hyk_fen unchanged.
void tst_recordsale::plainSaleLeavesCardsAndMembersAlone() {
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    addCard("C001", "5", "95");
    addMember("8001", "10", "100");
    // A member without a points row: the sale is recorded, the balance is empty.
    QVERIFY(db::exec(QStringLiteral("insert into hyk_info(hykno,xm) values(?,?)"), {"8002", "新会员"}));

    sale::Sheet sheet;
    sheet.operatorId = QStringLiteral("1001");
    // A waiter text with no arrow leaves ywyno empty.
    sheet.waiter = QStringLiteral("没有箭头的文字");
    sheet.total = QStringLiteral("30");
    sale::Payment pay;
    pay.total = QStringLiteral("30");
    pay.receivable = QStringLiteral("30");
    pay.cashRetained = QStringLiteral("30");
    pay.cards = {{QString(), QString(), QString()}};  // the card list's empty first row
    const Lines lines{line("1", "205", "水煮鱼", "30", "30", "1", "30.0", "12", "30.00")};

    const sale::Recorded r = sale::RecordSale(lines, sheet, pay, fixedClock(at("2026-01-02 09:08:07")));
    QVERIFY2(r.ok, qPrintable(r.error));
    // No member card gives no points value at all. A member without a points row gives a present
    // but empty one, as r2 shows below.
    QVERIFY(!r.memberPoints.has_value());
    const db::Result p = db::query(QStringLiteral("select moneycard,cardje,hykno,ywyno from pos_payflow"));
    QCOMPARE(p.row(0), (QStringList{"", "", "", ""}));
    // The single empty card row is stored as null moneycard and cardje, not as "#".
    QVERIFY(db::query(QStringLiteral("select * from pos_payflow where moneycard is null and cardje is null")).size() == 1);
    QCOMPARE(cell("select xfje from czk_info"), QStringLiteral("5"));
    QCOMPARE(cell("select dqjf from hyk_fen"), QStringLiteral("10"));

    sheet.memberCard = QStringLiteral("8002");
    const sale::Recorded r2 = sale::RecordSale(lines, sheet, pay, fixedClock(at("2026-01-02 09:10:00")));
    QVERIFY2(r2.ok, qPrintable(r2.error));
    QVERIFY(r2.memberPoints.has_value());
    QCOMPARE(*r2.memberPoints, QString());
    QCOMPARE(count("pos_payflow"), 2);
}

// Crosses each of the four failure kinds with the testdb rows, tagging them with the failure's
// name.
void tst_recordsale::failureLeavesNothing_data() {
    QTest::addColumn<QString>("fault");
    for (const char* fault : {"duplicate line number", "unknown stored-value card", "points table missing",
                              "quantity not a number"})
        testdb::addRows([&](const QByteArray& tag) { QTest::newRow(tag) << QString::fromLatin1(fault); }, fault);
}

void tst_recordsale::failureLeavesNothing() {
    QFETCH(QString, fault);
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    addCard("C001", "0", "100");
    addMember("8001", "10", "100");

    // Three lines of 20, 30 and 2, paid partly by C001 and partly in cash.
    Lines lines{line("1", "101", "宫保鸡丁", "20", "20", "1", "20.0", "9", "20.00"),
                line("2", "205", "水煮鱼", "30", "30", "1", "30.0", "12", "30.00"),
                line("3", "102", "米饭", "2", "2", "1", "2.0", "1", "2.00")};
    sale::Sheet sheet;
    sheet.operatorId = QStringLiteral("1001");
    sheet.memberCard = QStringLiteral("8001");
    sheet.total = QStringLiteral("52");
    sale::Payment pay;
    pay.total = QStringLiteral("52");
    pay.receivable = QStringLiteral("52");
    pay.cards = {{QStringLiteral("C001"), QStringLiteral("20"), QStringLiteral("80")}};
    pay.cardTotal = QStringLiteral("20");
    pay.cashRetained = QStringLiteral("32");

    // Each fault strikes after some rows of the sale were already written.
    if (fault == QLatin1String("duplicate line number")) {
        lines[2][orderline::Seq] = QStringLiteral("2");
    } else if (fault == QLatin1String("unknown stored-value card")) {
        pay.cards << sale::CardCharge{QStringLiteral("C999"), QStringLiteral("5"), QString()};
    } else if (fault == QLatin1String("points table missing")) {
        QVERIFY(db::exec(QStringLiteral("DROP TABLE hyk_fen")));
    } else {
        lines[2][orderline::Quantity] = QStringLiteral("1x");
    }

    const QDateTime t = at("2026-03-04 12:00:00");
    const sale::Recorded r = sale::RecordSale(lines, sheet, pay, fixedClock(t));
    // After any failure there is no sheet number, no row in either flow table, and no change to
    // the card or the points.
    QVERIFY(!r.ok);
    QVERIFY(!r.error.isEmpty());
    QVERIFY(r.sheetNo.isEmpty());
    QCOMPARE(count("pos_saleflow"), 0);
    QCOMPARE(count("pos_payflow"), 0);
    QCOMPARE(cell("select xfje from czk_info where czkno='C001'"), QStringLiteral("0"));
    QCOMPARE(cell("select ye from czk_info where czkno='C001'"), QStringLiteral("100"));
    // The points check is skipped when hyk_fen itself was dropped.
    if (fault != QLatin1String("points table missing"))
        QCOMPARE(cell("select dqjf from hyk_fen where hykno='8001'"), QStringLiteral("10"));

    // The connection is fine afterwards, and a mended sheet gets the same number.
    if (fault == QLatin1String("points table missing"))
        QVERIFY(db::exec(QStringLiteral("CREATE TABLE hyk_fen (hykno TEXT, dqjf NUMERIC, jian NUMERIC, jia NUMERIC, je NUMERIC)")));
    // Mends the sheet by restoring Seq and Quantity and cutting the card list back to C001. The
    // same clock then gives the same number, because the failed attempt left nothing holding it.
    lines[2][orderline::Seq] = QStringLiteral("3");
    lines[2][orderline::Quantity] = QStringLiteral("1");
    pay.cards.resize(1);
    const sale::Recorded again = sale::RecordSale(lines, sheet, pay, fixedClock(t));
    QVERIFY2(again.ok, qPrintable(again.error));
    QCOMPARE(again.sheetNo, QStringLiteral("88260304120000"));
    QCOMPARE(count("pos_saleflow"), 3);
    QCOMPARE(cell("select ye from czk_info where czkno='C001'"), QStringLiteral("80"));
}

// The clock never moves, so each further sale takes the next free second.
void tst_recordsale::sameSecondKeepsBothSales() {
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    sale::Sheet sheet;
    sheet.operatorId = QStringLiteral("1001");
    sale::Payment pay;
    const QDateTime t = at("2026-12-31 23:59:58");
    const sale::Clock clock = fixedClock(t);

    QStringList numbers;
    for (const char* dish : {"101", "205", "102"}) {
        sheet.total = QStringLiteral("20");
        pay.receivable = pay.total = pay.cashRetained = sheet.total;
        const Lines lines{line("1", QString::fromLatin1(dish), "菜", "20", "20", "1", "20.0", "9", "20.00")};
        const sale::Recorded r = sale::RecordSale(lines, sheet, pay, clock);
        QVERIFY2(r.ok, qPrintable(r.error));
        numbers << r.sheetNo;
    }
    // The next seconds' numbers, still 14 characters and still readable as a time.
    QCOMPARE(numbers, (QStringList{"88261231235958", "88261231235959", "88270101000000"}));
    QCOMPARE(count("pos_payflow"), 3);
    QCOMPARE(count("pos_saleflow"), 3);
    for (int i = 0; i < 3; ++i)
        QCOMPARE(cell("select count(*) from pos_saleflow where sheetno=?", {numbers[i]}), QStringLiteral("1"));
    QCOMPARE(cell("select operdate from pos_payflow where sheetno=?", {numbers[2]}), QStringLiteral("2027-01-01"));

    // A number held only by leftover sale lines (an older program's half sale)
    // is not reused either.
    QVERIFY(db::exec(QStringLiteral("insert into pos_saleflow(sheetno,spno,idno) values(?,?,?)"),
                     {"88261231120000", "999", 1}));
    const Lines lines{line("1", "101", "菜", "20", "20", "1", "20.0", "9", "20.00")};
    const sale::Recorded r = sale::RecordSale(lines, sheet, pay, fixedClock(at("2026-12-31 12:00:00")));
    QVERIFY2(r.ok, qPrintable(r.error));
    QCOMPARE(r.sheetNo, QStringLiteral("88261231120001"));
}

// For refunds, the dialog's balance differs from the recorded one. For example, a card at 0 with
// 25 refunded shows -25 in the dialog but records 25.
void tst_recordsale::receiptPrintsTheRecordedCardBalance_data() {
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("dialogBalance");  // what the checkout dialog worked out
    QTest::addColumn<QString>("after");
    auto add = [](const char* caseName, const QString& state, const char* before, const char* dialog,
                  const char* after) {
        testdb::addRows(
            [&](const QByteArray& tag) {
                QTest::newRow(tag) << state << QString::fromLatin1(before) << QString::fromLatin1(dialog)
                                   << QString::fromLatin1(after);
            },
            caseName);
    };
    // For a sale the two agree: 100 − 25 = 75.
    add("sale", sale::kSale, "100", "75", "75");
    // A refund goes onto the card, even an empty or overdrawn one.
    add("refund onto a card", sale::kRefund, "50", "25", "75");
    add("refund onto an empty card", sale::kRefund, "0", "-25", "25");
    add("refund onto an overdrawn card", sale::kRefund, "-10", "-35", "15");
}

// The receipt's 储值卡余额 line must print the balance stored in czk_info, formatted by
// printing::MoneyText, and not the dialog's figure.
void tst_recordsale::receiptPrintsTheRecordedCardBalance() {
    QFETCH(QString, state);
    QFETCH(QString, before);
    QFETCH(QString, dialogBalance);
    QFETCH(QString, after);
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    addCard("C001", "0", before);
    sale::Sheet sheet;
    sheet.state = state;
    sheet.operatorId = QStringLiteral("1001");
    sheet.total = QStringLiteral("30");
    sale::Payment pay;
    pay.total = pay.receivable = QStringLiteral("30");
    pay.cards = {{QStringLiteral("C001"), QStringLiteral("25"), dialogBalance}};
    pay.cardTotal = QStringLiteral("25");
    pay.cashRetained = QStringLiteral("5");
    const Lines lines{line("1", "205", "水煮鱼", "30", "30", "1", "30.0", "12", "30.00")};
    const sale::Recorded r = sale::RecordSale(lines, sheet, pay, fixedClock(at("2026-01-02 09:08:07")));
    QVERIFY2(r.ok, qPrintable(r.error));
    QCOMPARE(cell("select ye from czk_info where czkno='C001'"), after);
    QCOMPARE(r.cardBalances, QStringList{after});
    const QStringList receipt = printing::ReceiptLines(lines, sheet, pay, r, printingBalances(), at("2026-01-02 09:08:07"));
    QCOMPARE(balanceLines(receipt), QStringList{QStringLiteral("储值卡余额:") + printing::MoneyText(after)});
}

// Both tills start from 200 and charge 10 each. The card must end at 180 with xfje 20, and this
// till's receipt must print 180.00, not its dialog's 190.
void tst_recordsale::twoTillsChargeOneCardAtOnce() {
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    addCard("C001", "0", "200");
    // Both tills read 200 and mean to charge 10: each dialog works out 190.
    sale::Sheet sheet;
    sheet.operatorId = QStringLiteral("1001");
    sheet.total = QStringLiteral("10");
    sale::Payment pay;
    pay.total = pay.receivable = QStringLiteral("10");
    pay.cards = {{QStringLiteral("C001"), QStringLiteral("10"), QStringLiteral("190")}};
    pay.cardTotal = QStringLiteral("10");
    const Lines lines{line("1", "102", "米饭", "10", "10", "1", "10.0", "1", "10.00")};

    // The other till has charged the card and commits only once this one is
    // seen waiting for it while recording: on PostgreSQL this till's server
    // process waits for the card's row lock inside its transaction; on SQLite
    // its connection waits for the write lock (SQLite's busy handler runs).
    OtherTill::Probe thisTillWaits;
    std::atomic<bool> busy{false};
    sqlite3* handle = nullptr;
    if (tdb.isPostgres()) {
        // On PostgreSQL the probe takes this connection's backend pid and counts pg_stat_activity
        // rows for that pid that are waiting on a Lock.
        const QString pid = cell("select pg_backend_pid()");
        thisTillWaits = [pid](QSqlDatabase& d) {
            QSqlQuery q(d);
            q.prepare(QStringLiteral("select count(*) from pg_stat_activity where pid=CAST(? AS integer)"
                                     " and wait_event_type='Lock'"));
            q.addBindValue(pid);
            return q.exec() && q.next() && q.value(0).toInt() > 0;
        };
    } else {
        // On SQLite the probe takes the raw sqlite3 handle from the Qt driver and checks its type
        // name before casting.
        const QVariant h = QSqlDatabase::database(QString::fromLatin1(db::kConnectionName)).driver()->handle();
        QVERIFY(h.isValid() && qstrcmp(h.typeName(), "sqlite3*") == 0);
        handle = *static_cast<sqlite3* const*>(h.data());
        QVERIFY(handle);
        // The handler replaces the connection's busy timeout, and it sets busy the first time this
        // connection has to wait.
        sqlite3_busy_handler(handle, &noteBusy, &busy);
        thisTillWaits = [&busy](QSqlDatabase&) { return busy.load(); };
    }
    OtherTill other(QStringLiteral("C001"), QStringLiteral("10"), thisTillWaits);
    // The other till's update must be done before this till records, otherwise the two sales would
    // not overlap.
    QVERIFY2(other.waitCharged(), qPrintable(other.error()));
    const sale::Recorded r = sale::RecordSale(lines, sheet, pay, fixedClock(at("2026-05-06 12:00:00")));
    other.join();
    // Calling sqlite3_busy_timeout replaces noteBusy, so the handler stops using the local flag
    // once this test is done with it.
    if (handle) sqlite3_busy_timeout(handle, 5000);  // the program's own waiting again
    QVERIFY2(other.error().isEmpty(), qPrintable(other.error()));
    QVERIFY2(other.overlapSeen(), "this till never waited for the other: the two sales did not overlap");
    QVERIFY2(r.ok, qPrintable(r.error));
    QCOMPARE(cell("select ye from czk_info where czkno='C001'"), QStringLiteral("180"));
    QCOMPARE(cell("select xfje from czk_info where czkno='C001'"), QStringLiteral("20"));
    const QStringList receipt = printing::ReceiptLines(lines, sheet, pay, r, printingBalances(), at("2026-05-06 12:00:00"));
    QCOMPARE(balanceLines(receipt), QStringList{QStringLiteral("储值卡余额:180.00")});
}

// A valid setting is exactly two characters after trimming, with no blank inside and nothing
// outside ASCII. Anything else, and no setting at all, falls back to "88".
void tst_recordsale::tillNumberFromTheMachine_data() {
    QTest::addColumn<QVariant>("setting");  // invalid: not set
    QTest::addColumn<QString>("till");
    QTest::newRow("not set") << QVariant() << "88";
    QTest::newRow("two digits") << QVariant("07") << "07";
    QTest::newRow("letters") << QVariant("A1") << "A1";
    QTest::newRow("blanks around") << QVariant(" 12 ") << "12";
    QTest::newRow("one character") << QVariant("7") << "88";
    QTest::newRow("three characters") << QVariant("123") << "88";
    QTest::newRow("empty") << QVariant("") << "88";
    QTest::newRow("blank inside") << QVariant("1 2") << "88";
    QTest::newRow("not ASCII") << QVariant("一号") << "88";
    QTest::newRow("control character") << QVariant("1\t") << "88";
}

void tst_recordsale::tillNumberFromTheMachine() {
    QFETCH(QVariant, setting);
    QFETCH(QString, till);
    TestEnv env;
    // An invalid QVariant means the setting is never written.
    if (setting.isValid()) machine::setValue(sale::kTillSetting, setting.toString());
    QCOMPARE(sale::tillNumber(), till);
    // A default Sheet takes its till from tillNumber().
    QCOMPARE(sale::Sheet().till, till);
    // Every sheet number keeps the till in characters 1-2 and the moment in 3-14.
    const QString number = sale::sheetNumber(sale::Sheet().till, at("2026-01-02 09:08:07"));
    QCOMPARE(number, till + QStringLiteral("260102090807"));
    // sheetNumber applies the same rule to the raw setting. " 12 " gives "12260102090807", and "7"
    // gives "88260102090807".
    QCOMPARE(sale::sheetNumber(setting.toString(), at("2026-01-02 09:08:07")), number);
}

// Three sales in the same second, from tills 01, 02 and 01 again.
void tst_recordsale::twoTillsInOneSecond() {
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    const Lines lines{line("1", "102", "米饭", "10", "10", "1", "10.0", "1", "10.00")};
    sale::Payment pay;
    pay.total = pay.receivable = pay.cashRetained = QStringLiteral("10");
    const sale::Clock clock = fixedClock(at("2026-07-08 18:30:00"));
    QStringList numbers;
    for (const char* till : {"01", "02", "01"}) {
        machine::setValue(sale::kTillSetting, QString::fromLatin1(till));
        sale::Sheet sheet;  // as the cashier screen starts it on that machine
        sheet.operatorId = QStringLiteral("1001");
        sheet.total = QStringLiteral("10");
        const sale::Recorded r = sale::RecordSale(lines, sheet, pay, clock);
        QVERIFY2(r.ok, qPrintable(r.error));
        numbers << r.sheetNo;
    }
    // Each till numbers its own sheets: only a till's own second sale moves on.
    QCOMPARE(numbers, (QStringList{"01260708183000", "02260708183000", "01260708183001"}));
    QCOMPARE(count("pos_payflow"), 3);
    // Characters 3 to 14 are the moment, and two sheets share "260708183000" because their till
    // prefixes differ.
    QCOMPARE(cell("select count(*) from pos_payflow where SUBSTR(sheetno,3,12)='260708183000'"), QStringLiteral("2"));
}

void tst_recordsale::bothEnginesKeepFourDecimals() {
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    addCard("C001", "0", "100");
    // A weighed dish typed with five decimals, and a set meal's component whose
    // quantity was computed with more.
    Lines lines{line("1", "101", "鲈鱼", "20", "20", "1.23456", "", "9.87654", ""),
                line("2", "301", "午市套餐(套菜)", "12", "12", "1", "", "", ""),
                component("3", "102", "米饭", "0.49995")};
    // recalc rounds half away from zero at four decimals: 1.23456 becomes 1.2346, 9.87654 becomes
    // 9.8765, and 0.49995 becomes 0.5.
    pricing::Context ctx;
    const pricing::Totals t = pricing::recalc(lines, ctx);
    QCOMPARE(lines[0][orderline::Quantity], QStringLiteral("1.2346"));
    QCOMPARE(lines[0][orderline::CostPrice], QStringLiteral("9.8765"));
    QCOMPARE(lines[2][orderline::Quantity], QStringLiteral("0.5"));
    sale::Sheet sheet;
    sheet.operatorId = QStringLiteral("1001");
    sheet.total = t.total;
    sale::Payment pay;
    pay.total = pay.receivable = t.total;
    // Payment figures that did not come through an entry box.
    pay.credit = QStringLiteral("0.12345");
    pay.cards = {{QStringLiteral("C001"), QStringLiteral("10.00005"), QString()}};
    pay.cardTotal = QStringLiteral("10.00005");
    // The cash is the total less 10.12350, the sum of 0.12345 and 10.00005. With a total of 36.7
    // that gives 26.5765.
    pay.cashRetained = (Decimal::fromText(t.total) - Decimal::fromText(QStringLiteral("10.12350"))).toString();
    const sale::Recorded r = sale::RecordSale(lines, sheet, pay, fixedClock(at("2026-02-03 10:00:00")));
    QVERIFY2(r.ok, qPrintable(r.error));

    auto rows = [](const QString& sql) {
        QStringList out;
        const db::Result q = db::query(sql);
        for (int i = 0; i < q.size(); ++i) out << q.row(i).join(QLatin1Char('|'));
        return out;
    };
    // The same texts on either engine: rounded half away from zero at four decimals.
    QCOMPARE(rows("select spno,spsl,spjj,yhj from pos_saleflow order by idno"),
             (QStringList{"101|1.2346|9.8765|20", "301|1|0|12", "102|0.5|0|0"}));
    // The payment figures are rounded when stored: 0.12345 becomes 0.1235 and 10.00005 becomes
    // 10.0001. The card balance follows as 100 − 10.0001 = 89.9999.
    QCOMPARE(rows("select zje,lkje,czkhjje,cardje,xj from pos_payflow"),
             (QStringList{"36.7|0.1235|10.0001|#10.0001|26.5765"}));
    QCOMPARE(cell("select ye from czk_info"), QStringLiteral("89.9999"));
    QCOMPARE(r.cardBalances, QStringList{"89.9999"});

    // The reprint reads the stored figures: the same on both engines.
    const db::Result day = receipthistory::sheetsOfDay(QDate(2026, 2, 3));
    const QVector<receipthistory::SheetLine> stored = receipthistory::linesFrom(receipthistory::linesOfSheet(r.sheetNo));
    const QStringList reprint =
        receipthistory::ReprintLines(receipthistory::SheetHeader::fromRow(day, 0), stored, QString(), sale::Settings());
    // The lines are matched as exact strings, including the spacing, against the figures stored
    // above.
    QVERIFY(reprint.contains(QStringLiteral("  101    1.234 * 20.00   24.692")));
    QVERIFY(reprint.contains(QStringLiteral("  102     0.50 * 0.00      0.00")));
    QVERIFY(reprint.contains(QStringLiteral("储值卡消费:10.0001")));
    QVERIFY(reprint.contains(QStringLiteral("信用卡:0.1235")));
}

QTEST_MAIN(tst_recordsale)
#include "tst_recordsale.moc"
