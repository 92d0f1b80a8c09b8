// The front-end exchange against a private head office: sales and points
// move once and whole, the store is remade from its template and filled from
// the head office, failures leave the store as it was, and the window runs
// the exchange without freezing.
#include "app/applog.h"
#include "app/session.h"
#include "db/db.h"
#include "exchange/exchangerun.h"
#include "exchange/exchangewindow.h"
#include "exchange/headofficefields.h"
#include "frontdesk/frontdesksettings.h"
#include "support/headofficeserver.h"
#include "support/modal.h"
#include "support/testdb.h"
#include "support/testenv.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSemaphore>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

using exchange::HeadOffice;
using exchange::Outcome;
using exchange::Result;
using exchange::StorePaths;

namespace {

// Statements on the front-end store file, each on a connection opened and
// closed around it (the exchange replaces the file between them).
QList<QStringList> storeRows(const QString& file, const QString& sql, QString* error = nullptr) {
    QList<QStringList> rows;
    // The same connection name on every call; it is removed before returning, so no connection
    // holds the file between calls.
    const QString name = QStringLiteral("test_store");
    {
        // The QSqlDatabase and QSqlQuery handles live in this inner scope so they are destroyed
        // before removeDatabase, as Qt requires.
        QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        d.setDatabaseName(file);
        // If the file cannot be opened, an empty list is returned and error is left untouched.
        if (d.open()) {
            QSqlQuery q(d);
            if (q.exec(sql)) {
                while (q.next()) {
                    QStringList r;
                    for (int i = 0; i < q.record().count(); ++i) r << db::valueText(q.value(i), false);
                    rows << r;
                }
            } else if (error) {
                *error = q.lastError().text();
            }
        }
        d.close();
    }
    QSqlDatabase::removeDatabase(name);
    return rows;
}

bool storeExec(const QString& file, const QString& sql, const QVariantList& binds = {}) {
    bool ok = false;
    const QString name = QStringLiteral("test_store");
    {
        QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        d.setDatabaseName(file);
        if (d.open()) {
            QSqlQuery q(d);
            // Parameters are bound by position, in the order given; exec runs only if prepare
            // succeeded.
            ok = q.prepare(sql);
            for (const QVariant& b : binds) q.addBindValue(b);
            ok = ok && q.exec();
            if (!ok) qWarning() << q.lastError().text();
        }
        // Runs whether or not open succeeded; an unopened file gives false.
        d.close();
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

QStringList storeColumns(const QString& file, const QString& table) {
    QStringList out;
    for (const QStringList& r : storeRows(file, QStringLiteral("pragma table_info(%1)").arg(table))) out << r.value(1);
    return out;
}

// The head office, reached for setting up and checking through the store
// connection of the test process (the exchange uses connections of its own).
bool openOffice(const HeadOffice& h) {
    // Uses the test process's store connection, unlike the exchange's own connections. Callers
    // must db::close before running an exchange.
    db::Config c;
    c.engine = db::Engine::PostgreSQL;
    c.host = h.host;
    c.port = h.port;
    c.name = h.name;
    c.user = h.user;
    return db::open(c);
}

void seedOffice() {
    // H001 starts with 5 points and 50 in je, and category 1 has a lbjf rate of 2.
    const char* const rows[] = {
        "insert into splb_info(lbno,lbmc,cd,zf) values('1','热菜','1','0')",
        "insert into splb_info(lbno,lbmc,cd,zf) values('2','饮料','0','1')",
        "insert into spxx_info(spno,spmc,lbno,jj,sj,hyj,tc,spdw) values('101','宫保鸡丁','1',10,28,26,'0','份')",
        "insert into spxx_info(spno,spmc,lbno,jj,sj,hyj,tc,spdw) values('201','可乐','2',2,5,4.5,'0','瓶')",
        "insert into tjd_pos values('D001','101',28,25,'2026-01-01','2026-12-31','10:00:00','14:00:00')",
        "insert into syy_info values('01','张三','x','all','')",
        "update pos_set set ym='总部店'",
        "insert into lbjf(lbno,jfbl) values('1',2)",
        "insert into hyk_info(hykno,xm,ksrq,jsrq) values('H001','李四','2026-01-01','2027-12-31')",
        "insert into hyk_fen(hykno,dqjf,jian,jia,je) values('H001',5,0,0,50)",
        "insert into tccf(spno,cfno,sl) values('301','101',1)",
    };
    // The first failing statement records a failure and returns, leaving the rest unrun;
    // freshOffice carries on regardless.
    for (const char* s : rows) QVERIFY2(db::exec(QString::fromUtf8(s)), s);
}

// A sale as a till leaves it in the front-end store; lines of 2 x 5.5.
void addStoreSale(const QString& store, const QString& sheetno, const QString& hykno, const QString& fs,
                  const QString& zje, const QString& bcjf, int lines) {
    // ys and xj both equal zje. ywyno, zh, operid and operdate are fixed, and the
    // salesFlowWithPoints checks compare against exactly these.
    QVERIFY(storeExec(store,
                      QStringLiteral("insert into pos_payflow(sheetno,zje,yh,qk,lkje,zq,dq,xj,ys,ml,bcjf,hykno,ywyno,zh,"
                                     "operid,operdate,fs) values(?,?,0,0,0,0,0,?,?,0,?,?,'w1','8','1001','2026-12-13',?)"),
                      {sheetno, zje, zje, zje, bcjf, hykno, fs}));
    // Each line is item 101, quantity 2, price 5.5, cost 3, jfz 1, numbered from 1.
    for (int i = 1; i <= lines; ++i)
        QVERIFY(storeExec(store,
                          QStringLiteral("insert into pos_saleflow(sheetno,spno,idno,spsl,sptj,spsj,hyj,yhj,spjj,jfz)"
                                         " values(?,'101',?,2,0,5.5,0,5.5,3,1)"),
                          {sheetno, i}));
}

}  // namespace

class tst_exchange : public QObject {
    Q_OBJECT

    HeadOfficeServer server_;
    QString skipWhy_;

    // A fresh head office (seeded) for this test, and a store made by a first run.
    bool freshOffice(HeadOffice* h, bool makeStore, const StorePaths& p) {
        // createDatabase fills h with a new database for this test.
        QString e;
        if (!server_.createDatabase(h, &e)) {
            qWarning() << e;
            return false;
        }
        if (!openOffice(*h)) return false;
        seedOffice();
        // The connection is closed before ExchangeRun opens its own.
        db::close();
        // Without a first run there is no store file, which the "no store" row needs.
        if (!makeStore) return true;
        exchange::ExchangeRun run(*h, p);
        return run.run().result == Result::Done;
    }

private slots:
    void initTestCase() {
        if (!HeadOfficeServer::available(&skipWhy_)) return;
        QString e;
        QVERIFY2(server_.start(&e), qPrintable(e));
    }
    void cleanupTestCase() { server_.stop(); }
    // headOfficeEnteredInSettings is the one test that runs without a head-office server; every
    // other test requires skipWhy_ to be empty.
    void init() {
        // Only the settings rows do without a head office.
        if (QLatin1String(QTest::currentTestFunction()) != "headOfficeEnteredInSettings")
            REQUIRE_INSTALLED(skipWhy_.isEmpty(), "the PostgreSQL server programs (initdb, pg_ctl)");
    }

    void salesMoveWithPoints_data() {
        QTest::addColumn<QString>("hykno");
        QTest::addColumn<QString>("fs");
        QTest::addColumn<int>("lines");
        QTest::addColumn<QString>("dqjf");  // H001 afterwards (was 5 points, 50 spent)
        QTest::addColumn<QString>("je");
        // 5 + 11.5 = 16.5 points and 50 + 33 = 83.
        QTest::newRow("member sale") << "H001" << "销售" << 3 << "16.5" << "83";
        // A refund subtracts: 5 − 11.5 = −6.5 and 50 − 33 = 17.
        QTest::newRow("member refund") << "H001" << "退货" << 2 << "-6.5" << "17";
        // No card: H001 is unchanged at 5 and 50.
        QTest::newRow("sale without card") << "" << "销售" << 1 << "5" << "50";
        // A card the head office does not know changes H001 nothing and, as checked below, adds no
        // hyk_fen row.
        QTest::newRow("card unknown at head office") << "H999" << "销售" << 1 << "5" << "50";
        // A header without lines still moves the points.
        QTest::newRow("header without lines") << "H001" << "销售" << 0 << "16.5" << "83";
    }
    void salesMoveWithPoints() {
        QFETCH(QString, hykno);
        QFETCH(QString, fs);
        QFETCH(int, lines);
        QFETCH(QString, dqjf);
        QFETCH(QString, je);
        TestEnv env;
        const StorePaths p = StorePaths::inDataDir();
        HeadOffice h;
        QVERIFY(freshOffice(&h, true, p));
        // The store sale totals 33 and carries 11.5 points.
        addStoreSale(p.store, QStringLiteral("88261213120000"), hykno, fs, QStringLiteral("33"),
                     QStringLiteral("11.5"), lines);

        exchange::ExchangeRun run(h, p);
        const Outcome o = run.run();
        QVERIFY2(o.result == Result::Done, qPrintable(o.detail));

        QVERIFY(openOffice(h));
        const db::Result head = db::query(QStringLiteral("select zje,ys,bcjf,hykno,fs,operdate,ywyno,zh,operid from pos_payflow"));
        QCOMPARE(head.size(), 1);
        QCOMPARE(head.row(0), (QStringList{"33", "33", "11.5", hykno, fs, "2026-12-13", "w1", "8", "1001"}));
        const db::Result ln = db::query(QStringLiteral("select idno,spno,spsl,yhj,spsj,spjj,jfz from pos_saleflow order by idno"));
        QCOMPARE(ln.size(), lines);
        for (int i = 0; i < lines; ++i)
            QCOMPARE(ln.row(i), (QStringList{QString::number(i + 1), "101", "2", "5.5", "5.5", "3", "1"}));
        QCOMPARE(db::query(QStringLiteral("select dqjf,je from hyk_fen where hykno='H001'")).row(0), (QStringList{dqjf, je}));
        QCOMPARE(db::scalar(QStringLiteral("select count(*) from hyk_fen")), QStringLiteral("1"));
        db::close();
        // After a successful run both sale tables of the store are empty.
        QCOMPARE(storeRows(p.store, QStringLiteral("select count(*) from pos_payflow")).value(0).value(0), QStringLiteral("0"));
        QCOMPARE(storeRows(p.store, QStringLiteral("select count(*) from pos_saleflow")).value(0).value(0), QStringLiteral("0"));
    }

    void storeMadeFromTemplateAndFilled_data() {
        QTest::addColumn<bool>("oldStore");
        QTest::newRow("no store, no template") << false;
        QTest::newRow("old store with a table of its own") << true;
    }
    void storeMadeFromTemplateAndFilled() {
        QFETCH(bool, oldStore);
        TestEnv env;
        const StorePaths p = StorePaths::inDataDir();
        HeadOffice h;
        QVERIFY(freshOffice(&h, oldStore, p));
        // The leftover table shows whether the old store file survives the run.
        if (oldStore) QVERIFY(storeExec(p.store, QStringLiteral("create table leftover(x)")));
        else QVERIFY(!QFile::exists(p.store) && !QFile::exists(p.storeTemplate));

        exchange::ExchangeRun run(h, p);
        const Outcome o = run.run();
        QVERIFY2(o.result == Result::Done, qPrintable(o.detail));

        QVERIFY(QFile::exists(p.storeTemplate));
        // The template exists after the run and holds no schema objects.
        QVERIFY(storeRows(p.storeTemplate, QStringLiteral("select name from sqlite_master")).isEmpty());
        // The leftover table is gone, so the store was made anew rather than reused.
        QVERIFY(storeRows(p.store, QStringLiteral("select name from sqlite_master where name='leftover'")).isEmpty());
        QCOMPARE(storeRows(p.store, QStringLiteral("select spno,spmc,lbno,sj,hyj from spxx_info order by spno")),
                 (QList<QStringList>{{"101", "宫保鸡丁", "1", "28", "26"}, {"201", "可乐", "2", "5", "4.5"}}));
        // The head office's promotion row has eight values; the store's tjd_pos keeps six columns,
        // without the two time-of-day values.
        QCOMPARE(storeColumns(p.store, QStringLiteral("tjd_pos")),
                 (QStringList{"sheetno", "spno", "spsj", "sptj", "ksdate", "jsdate"}));
        QCOMPARE(storeRows(p.store, QStringLiteral("select * from tjd_pos")),
                 (QList<QStringList>{{"D001", "101", "28", "25", "2026-01-01", "2026-12-31"}}));
        QCOMPARE(storeRows(p.store, QStringLiteral("select hykno,ksrq,jsrq from hyk_info")),
                 (QList<QStringList>{{"H001", "2026-01-01", "2027-12-31"}}));
        // The store's hyk_fen holds card, points and je only.
        QCOMPARE(storeRows(p.store, QStringLiteral("select * from hyk_fen")), (QList<QStringList>{{"H001", "5", "50"}}));
        QCOMPARE(storeRows(p.store, QStringLiteral("select ym from pos_set")), (QList<QStringList>{{"总部店"}}));
        QCOMPARE(storeRows(p.store, QStringLiteral("select * from syy_info")).size(), 1);
        QCOMPARE(storeRows(p.store, QStringLiteral("select * from lbjf")), (QList<QStringList>{{"1", "2"}}));
        QCOMPARE(storeRows(p.store, QStringLiteral("select * from tccf")), (QList<QStringList>{{"301", "101", "1"}}));
        // Categories carry number, name and cd; zf is not carried.
        QCOMPARE(storeRows(p.store, QStringLiteral("select * from splb_info order by lbno")),
                 (QList<QStringList>{{"1", "热菜", "1"}, {"2", "饮料", "0"}}));
        // Both sale tables exist in the new store and start empty.
        for (const char* t : {"pos_payflow", "pos_saleflow"}) {
            QVERIFY(storeColumns(p.store, QLatin1String(t)).contains(QStringLiteral("sheetno")));
            QVERIFY(storeRows(p.store, QStringLiteral("select * from %1").arg(QLatin1String(t))).isEmpty());
        }
        QVERIFY(storeColumns(p.store, QStringLiteral("pos_payflow")).contains(QStringLiteral("moneycard")));
        // The strip gets the head office's categories.
        QCOMPARE(o.categories, (exchange::CategoryRows{{"1", "热菜"}, {"2", "饮料"}}));
    }

    // A head office that cannot be reached: nothing of the store is lost.
    void headOfficeDownLeavesStore_data() {
        QTest::addColumn<bool>("withSales");
        QTest::addColumn<QString>("message");
        // With sales waiting, the upload step fails first; with none, the failure comes in the
        // download.
        QTest::newRow("sales waiting") << true << exchange::uploadFailedText();
        QTest::newRow("no sales") << false << exchange::downloadFailedText();
    }
    void headOfficeDownLeavesStore() {
        QFETCH(bool, withSales);
        QFETCH(QString, message);
        TestEnv env;
        const StorePaths p = StorePaths::inDataDir();
        HeadOffice h;
        QVERIFY(freshOffice(&h, true, p));
        if (withSales) {
            addStoreSale(p.store, QStringLiteral("88261213120000"), "H001", "销售", "33", "3", 2);
            addStoreSale(p.store, QStringLiteral("88261213120100"), "", "销售", "12", "0", 1);
        }
        const auto before = storeRows(p.store, QStringLiteral("select * from pos_payflow order by sheetno"));
        const auto linesBefore = storeRows(p.store, QStringLiteral("select * from pos_saleflow order by sheetno,idno"));
        // The unreachable office is stored in settings, since runExchangeWindow takes the head
        // office from there.
        const HeadOffice down = server_.unreachable();
        exchange::saveHeadOffice(down);
        QVERIFY(exchange::headOfficeFromSettings().host == down.host);

        // A marker row that stays unchanged proves the strip rebuilder was never called.
        exchange::CategoryRows strip{{"x", "unchanged"}};
        const bool ok = exchange::runExchangeWindow(nullptr, [&](const exchange::CategoryRows& r) { strip = r; });
        QVERIFY(!ok);
        // Exactly one message is shown.
        QCOMPARE(env.messages.texts(), QStringList{message});
        QCOMPARE(strip, (exchange::CategoryRows{{"x", "unchanged"}}));
        QCOMPARE(storeRows(p.store, QStringLiteral("select * from pos_payflow order by sheetno")), before);
        QCOMPARE(storeRows(p.store, QStringLiteral("select * from pos_saleflow order by sheetno,idno")), linesBefore);
        QCOMPARE(before.size(), withSales ? 2 : 0);
        // The store still has the two items from the first run, so it was not rebuilt.
        QCOMPARE(storeRows(p.store, QStringLiteral("select count(*) from spxx_info")).value(0).value(0), QStringLiteral("2"));
    }

    // The status line says in Chinese that the head office cannot be reached;
    // the driver's words go to the log.
    void headOfficeDownIsToldInChinese() {
        TestEnv env;
        // Installs the log so the driver's error text lands in applog::path().
        applog::install();
        const StorePaths p = StorePaths::inDataDir();
        HeadOffice h;
        QVERIFY(freshOffice(&h, true, p));
        addStoreSale(p.store, QStringLiteral("88261213120000"), "H001", "销售", "33", "3", 2);
        const HeadOffice down = server_.unreachable();
        // Showing the window starts the run; the test waits up to 20 s for the failure message.
        Tform_xz w;
        w.setHeadOffice(down);
        w.setStorePaths(p);
        w.setStripRebuilder([](const exchange::CategoryRows&) {});
        w.show();
        QTRY_COMPARE_WITH_TIMEOUT(env.messages.shown.size(), 1, 20000);
        QCOMPARE(env.messages.last(), exchange::uploadFailedText());
        QString status = modal::child<QLabel>(&w, "jc")->text();
        QVERIFY2(status.startsWith(QStringLiteral("无法连接总部数据库")), qPrintable(status));
        // Host, port and database name may contain Latin letters, so they are removed first. Every
        // remaining character must then lie outside the range 'A'..'z', so no English wording is
        // left.
        status.remove(down.host).remove(QString::number(down.port)).remove(down.name);
        for (QChar c : status) QVERIFY2(c.unicode() < 'A' || c.unicode() > 'z', qPrintable(status));
        QFile log(applog::path());
        QVERIFY(log.open(QIODevice::ReadOnly));
        QVERIFY(QString::fromUtf8(log.readAll()).contains(QStringLiteral("cannot be reached")));
        // The window closes itself after the failure.
        QTRY_VERIFY(!w.isVisible());
    }

    // Stopped as though killed, then run again: every sale once, every point once.
    void stoppedRunResumes_data() {
        QTest::addColumn<int>("point");
        QTest::addColumn<int>("atSale");
        // Stops at the second SaleOnHeadOffice: sale 2 is committed there but not yet deleted from
        // the store, so the office has 2 and the store 2.
        QTest::newRow("on head office, still in store") << int(exchange::StopPoint::SaleOnHeadOffice) << 2;
        // Stops after the first sale has moved: the office has 1 and the store 2.
        QTest::newRow("first sale moved") << int(exchange::StopPoint::SaleMoved) << 1;
    }
    void stoppedRunResumes() {
        QFETCH(int, point);
        QFETCH(int, atSale);
        TestEnv env;
        const StorePaths p = StorePaths::inDataDir();
        HeadOffice h;
        QVERIFY(freshOffice(&h, true, p));
        const QStringList sheets{"88261213120000", "88261213120100", "88261213120200"};
        for (const QString& s : sheets) addStoreSale(p.store, s, "H001", "销售", "10", "2", 2);

        exchange::ExchangeRun first(h, p);
        int seen = 0;
        first.setStopHook([&](exchange::StopPoint at, const QString&) {
            // ++seen is evaluated only at the matching stop point, because && short-circuits.
            // Returning false stops the run.
            return !(int(at) == point && ++seen == atSale);
        });
        QVERIFY(first.run().result == Result::Stopped);
        QCOMPARE(storeRows(p.store, QStringLiteral("select count(*) from pos_payflow")).value(0).value(0), QStringLiteral("2"));
        QVERIFY(openOffice(h));
        QCOMPARE(db::scalar(QStringLiteral("select count(*) from pos_payflow")), QString::number(atSale));
        db::close();

        exchange::ExchangeRun second(h, p);
        const Outcome o = second.run();
        QVERIFY2(o.result == Result::Done, qPrintable(o.detail));
        QVERIFY(openOffice(h));
        QCOMPARE(db::query(QStringLiteral("select sheetno from pos_payflow order by sheetno")).size(), 3);
        for (const QString& s : sheets) {
            QCOMPARE(db::scalar(QStringLiteral("select count(*) from pos_payflow where sheetno=?"), {s}), QStringLiteral("1"));
            QCOMPARE(db::scalar(QStringLiteral("select count(*) from pos_saleflow where sheetno=?"), {s}), QStringLiteral("2"));
        }
        // Three sales of 2 points and 10 each: 5 + 6 = 11 and 50 + 30 = 80, each counted once.
        QCOMPARE(db::query(QStringLiteral("select dqjf,je from hyk_fen where hykno='H001'")).row(0),
                 (QStringList{"11", "80"}));
        db::close();
        QVERIFY(storeRows(p.store, QStringLiteral("select * from pos_payflow")).isEmpty());
    }

    // The head office has committed the sale, but the store cannot forget it:
    // another program holds the store file's write lock. The run fails, the
    // sale stays in the store, and the next run, with the file free again,
    // deletes it there without moving it, or its points, a second time.
    void storeThatCannotDeleteKeepsSaleOnce() {
        TestEnv env;
        const StorePaths p = StorePaths::inDataDir();
        HeadOffice h;
        QVERIFY(freshOffice(&h, true, p));
        const QString sheet = QStringLiteral("88261213120000");
        addStoreSale(p.store, sheet, "H001", "销售", "33", "11.5", 2);
        Outcome first;
        {
            QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("store_locker"));
            other.setDatabaseName(p.store);
            QVERIFY(other.open());
            QSqlQuery q(other);
            // BEGIN IMMEDIATE takes SQLite's reserved lock, so the run can read the store but
            // cannot write to it. The lock is held for the whole first run and released by the
            // rollback.
            QVERIFY2(q.exec(QStringLiteral("BEGIN IMMEDIATE")), qPrintable(q.lastError().text()));
            exchange::ExchangeRun run(h, p);
            first = run.run();
            QVERIFY(q.exec(QStringLiteral("ROLLBACK")));
            q.finish();
            other.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("store_locker"));
        QVERIFY2(first.result == Result::UploadFailed, qPrintable(first.detail));
        QCOMPARE(first.message, exchange::uploadFailedText());
        // On the head office (committed there), and still in the store.
        QVERIFY(openOffice(h));
        QCOMPARE(db::scalar(QStringLiteral("select count(*) from pos_payflow where sheetno=?"), {sheet}), QStringLiteral("1"));
        // 5 + 11.5 and 50 + 33: the points were added once, by the committed sale.
        QCOMPARE(db::query(QStringLiteral("select dqjf,je from hyk_fen where hykno='H001'")).row(0), (QStringList{"16.5", "83"}));
        db::close();
        QCOMPARE(storeRows(p.store, QStringLiteral("select sheetno from pos_payflow")), (QList<QStringList>{{sheet}}));
        QCOMPARE(storeRows(p.store, QStringLiteral("select count(*) from pos_saleflow")).value(0).value(0), QStringLiteral("2"));

        exchange::ExchangeRun second(h, p);
        const Outcome o = second.run();
        QVERIFY2(o.result == Result::Done, qPrintable(o.detail));
        QVERIFY(openOffice(h));
        // The second run deletes the sale from the store without adding a second header or more
        // points.
        QCOMPARE(db::scalar(QStringLiteral("select count(*) from pos_payflow")), QStringLiteral("1"));
        QCOMPARE(db::scalar(QStringLiteral("select count(*) from pos_saleflow where sheetno=?"), {sheet}), QStringLiteral("2"));
        QCOMPARE(db::query(QStringLiteral("select dqjf,je from hyk_fen where hykno='H001'")).row(0), (QStringList{"16.5", "83"}));
        db::close();
        QVERIFY(storeRows(p.store, QStringLiteral("select * from pos_payflow")).isEmpty());
    }

    // Another sale under a number the head office already holds stays in the store.
    void clashingSheetNumberKeepsSale() {
        TestEnv env;
        const StorePaths p = StorePaths::inDataDir();
        HeadOffice h;
        QVERIFY(freshOffice(&h, true, p));
        QVERIFY(openOffice(h));
        // The head office already holds a header under this sheet number, with zje 99 and no
        // lines.
        QVERIFY(db::exec(QStringLiteral("insert into pos_payflow(sheetno,zje,bcjf,hykno,fs,operdate)"
                                        " values('88261213120000',99,0,'','销售','2026-12-12')")));
        db::close();
        addStoreSale(p.store, QStringLiteral("88261213120000"), "H001", "销售", "33", "3", 1);
        exchange::ExchangeRun run(h, p);
        const Outcome o = run.run();
        QVERIFY(o.result == Result::UploadFailed);
        QCOMPARE(o.message, exchange::uploadFailedText());
        // The store keeps its own sale, with zje 33.
        QCOMPARE(storeRows(p.store, QStringLiteral("select zje from pos_payflow")), (QList<QStringList>{{"33"}}));
        QVERIFY(openOffice(h));
        // H001 keeps 5 and 50, and no line reaches the head office, so no part of the clashing
        // sale is applied.
        QCOMPARE(db::query(QStringLiteral("select dqjf,je from hyk_fen")).row(0), (QStringList{"5", "50"}));
        QCOMPARE(db::scalar(QStringLiteral("select count(*) from pos_saleflow")), QStringLiteral("0"));
    }

    // The window keeps painting while the run works; Enter waits for its end.
    void windowShowsProgressWhileRunning() {
        TestEnv env;
        const StorePaths p = StorePaths::inDataDir();
        HeadOffice h;
        QVERIFY(freshOffice(&h, true, p));
        for (const char* s : {"88261213120000", "88261213120100", "88261213120200"})
            addStoreSale(p.store, QLatin1String(s), "", "销售", "10", "0", 1);
        QSemaphore go;
        bool waited = true;
        Tform_xz w;
        w.setHeadOffice(h);
        w.setStorePaths(p);
        exchange::CategoryRows strip;
        w.setStripRebuilder([&](const exchange::CategoryRows& r) { strip = r; });
        // The hook blocks the run at the second sheet until go is released, giving up after 20 s.
        // waited records whether the release came in time.
        w.setStopHook([&](exchange::StopPoint at, const QString& sheetno) {
            if (at == exchange::StopPoint::SaleMoved && sheetno == QLatin1String("88261213120100"))
                waited = go.tryAcquire(1, 20000);
            return true;
        });
        QCOMPARE(w.windowTitle(), QStringLiteral("交换信息"));
        // The window has no close, minimise or maximise buttons.
        QVERIFY(!(w.windowFlags() & (Qt::WindowCloseButtonHint | Qt::WindowMinMaxButtonsHint)));
        w.show();
        auto* g1 = modal::child<QProgressBar>(&w, "g1");
        auto* jc = modal::child<QLabel>(&w, "jc");
        auto* btn = modal::child<QPushButton>(&w, "BitBtn1");
        QVERIFY(g1 && jc && btn);
        // Value 1 of 3: the first sale has moved while the second is held.
        QTRY_COMPARE(g1->value(), 1);
        QCOMPARE(g1->maximum(), 3);
        QCOMPARE(jc->text(), exchange::uploadingText());
        QVERIFY(modal::child<QGroupBox>(&w, "grop1")->isVisible());
        QVERIFY(btn->hasFocus());
        // Enter on the button while the run is held must leave the window open.
        QTest::keyClick(btn, Qt::Key_Return);
        QVERIFY(w.isVisible());
        // Releasing the run lets it finish; the window then closes itself with the bar at 100.
        go.release();
        QTRY_VERIFY(!w.isVisible());
        QVERIFY(waited);
        QVERIFY(w.outcome().result == Result::Done);
        QCOMPARE(jc->text(), exchange::finishedText());
        QCOMPARE(g1->value(), 100);
        QCOMPARE(strip, (exchange::CategoryRows{{"1", "热菜"}, {"2", "饮料"}}));
        QVERIFY(env.messages.texts().isEmpty());
    }

    // The administrator enters the head office in 前台设置; it lands in this
    // machine's settings file, never in the database.
    void headOfficeEnteredInSettings() {
        TestEnv env;
        TestDb tdb;
        START_TEST_DB(tdb);
        session().operName = QStringLiteral("1001");
        Tform_qtsz w;
        auto* host = modal::child<QLineEdit>(&w, "edt_zbfwq");
        auto* port = modal::child<QLineEdit>(&w, "edt_zbdk");
        auto* name = modal::child<QLineEdit>(&w, "edt_zbsjk");
        auto* user = modal::child<QLineEdit>(&w, "edt_zbyh");
        QVERIFY(host && port && name && user);
        QCOMPARE(port->text(), QStringLiteral("5432"));
        host->setText(QStringLiteral("hq.example"));
        port->setText(QString());
        // The port box is emptied and typed into; the letter is expected to be dropped, leaving
        // 6543.
        QTest::keyClicks(port, QStringLiteral("6x543"));
        name->setText(QStringLiteral("hq"));
        user->setText(QStringLiteral("till7"));
        // BitBtn2Click is the save action; it reports success as a message.
        w.BitBtn2Click();
        QCOMPARE(env.messages.last(), QStringLiteral("保存成功！"));
        const HeadOffice h = exchange::headOfficeFromSettings();
        QCOMPARE(QStringList({h.host, QString::number(h.port), h.name, h.user}),
                 (QStringList{"hq.example", "6543", "hq", "till7"}));
        QSettings file(env.configDir() + QStringLiteral("/tolvane.conf"), QSettings::IniFormat);
        QCOMPARE(file.value(QStringLiteral("headoffice/user")).toString(), QStringLiteral("till7"));
        file.beginGroup(QStringLiteral("headoffice"));
        // Exactly four keys are stored under headoffice, with no password among them.
        QCOMPARE(file.childKeys(), (QStringList{"host", "name", "port", "user"}));
        Tform_qtsz again;
        QCOMPARE(modal::child<QLineEdit>(&again, "edt_zbfwq")->text(), QStringLiteral("hq.example"));
        session().operName = QStringLiteral("1002");
        Tform_qtsz other;
        // With operator 1002 the form shows an empty host box, although operator 1001's value is
        // saved.
        QVERIFY(modal::child<QLineEdit>(&other, "edt_zbfwq")->text().isEmpty());
    }
};

QTEST_MAIN(tst_exchange)
#include "tst_exchange.moc"
