// A chain of two shops (SQLite databases, till numbers 01 and 02) on one
// head office (a private PostgreSQL server): the queued sales and refunds of
// both arrive once each with their member points; a sender killed at random
// moments leaves every sale there exactly once; a head office lost in the
// middle of sending loses nothing; a till number two shops use is refused
// and named. The sender runs in a child process of this test when it is to
// be killed.
#include "app/machinesettings.h"
#include "common/decimal.h"
#include "db/db.h"
#include "exchange/chainsend.h"
#include "exchange/chainsender.h"
#include "exchange/exchangewindow.h"
#include "exchange/headofficefields.h"
#include "exchange/outbox.h"
#include "reports/cashierreconciliationwindow.h"
#include "reports/reconciliation.h"
#include "reports/waitersales.h"
#include "support/chainsale.h"
#include "common/resultgrid.h"
#include "support/headofficeserver.h"
#include "support/testenv.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QPushButton>
#include <QFormLayout>
#include <QLineEdit>
#include <QSignalSpy>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>
#include <csignal>
#include <cstdio>

using exchange::HeadOffice;
using exchange::SendOutcome;

namespace {

// Parses texts in exactly the form "yyyy-MM-dd HH:mm:ss". A text in any other form gives an
// invalid QDateTime, and the sale times below would be built on it.
QDateTime at(const QString& t) { return QDateTime::fromString(t, QStringLiteral("yyyy-MM-dd HH:mm:ss")); }

// Only the SQLite file is set; engine, host and the rest keep db::Config's defaults. officeConfig,
// by contrast, sets the engine explicitly.
db::Config shopConfig(const QString& file) {
    db::Config c;
    c.sqliteFile = file;
    return c;
}

// Copies the four connection fields of the head office; no password is set on the config.
db::Config officeConfig(const HeadOffice& h) {
    db::Config c;
    c.engine = db::Engine::PostgreSQL;
    c.host = h.host;
    c.port = h.port;
    c.name = h.name;
    c.user = h.user;
    return c;
}

// Runs `work` with the store connection on this database.
template <typename F>
void on(const db::Config& c, F work) {
    // If the open fails, QVERIFY2 records the failure and returns from on() itself, so neither
    // work nor db::close runs. A QVERIFY inside work only returns from the lambda, so the
    // connection is still closed afterwards.
    QString e;
    QVERIFY2(db::open(c, &e), qPrintable(e));
    work();
    db::close();
}

// The signed points of a shop's member sales (what its sales add to H001).
Decimal memberPoints(const db::Config& shop) {
    // Refund rows are subtracted. For example, a sale worth 4 points and a refund worth 1.5 give
    // 2.5.
    Decimal sum;
    on(shop, [&] {
        const db::Result r = db::query(QStringLiteral("select bcjf,fs from pos_payflow where hykno='H001'"));
        for (int i = 0; i < r.size(); ++i) {
            const Decimal p = Decimal::fromText(r.value(i, 0));
            sum += r.value(i, 1) == QStringLiteral("退货") ? -p : p;
        }
    });
    return sum;
}

// Every sale of a shop as rows of texts: header and lines.
QStringList saleRows(const db::Config& c, const QString& till = QString()) {
    QStringList out;
    on(c, [&] {
        // Sheet numbers begin with the till number, so the first two characters pick one till's
        // sales out of the head office. An empty till adds no where clause and returns every row.
        const QString where = till.isEmpty() ? QString() : QStringLiteral(" where substr(sheetno,1,2)='%1'").arg(till);
        // Headers first, then lines, each in a fixed order, both into the same list. A comparison
        // therefore covers both tables and does not depend on the order rows were inserted.
        for (const char* sql : {"select sheetno,zje,czkhjje,yh,ys,ml,bcjf,lkje,zq,dq,xj,qk,moneycard,cardje,fs,hykno,"
                                "ywyno,operid,zh,operdate from pos_payflow%1 order by sheetno",
                                "select sheetno,spno,spsl,spjj,spsj,hyj,yhj,jfz,sptj,idno,cdbz from pos_saleflow%1"
                                " order by sheetno,idno"}) {
            const db::Result r = db::query(QString::fromUtf8(sql).arg(where));
            // Each row becomes one '|'-joined string, so two databases compare as plain string
            // lists.
            for (int i = 0; i < r.size(); ++i) out << r.row(i).join(QLatin1Char('|'));
        }
    });
    return out;
}

// The sender as a program of its own: the store file and the head office
// come in the environment; it says "batch" after each batch it unqueued and
// kills itself right after a head-office commit when asked to.
int senderChild() {
    // These variables are set by killedSenderLeavesEverySaleOnce before it starts this process.
    HeadOffice h;
    h.host = qEnvironmentVariable("TOLVANE_CS_HOST");
    h.port = qEnvironmentVariableIntValue("TOLVANE_CS_PORT");
    h.name = qEnvironmentVariable("TOLVANE_CS_NAME");
    h.user = QStringLiteral("postgres");
    const bool dieAfterCommit = qEnvironmentVariableIsSet("TOLVANE_CS_DIE_AFTER_COMMIT");
    // A batch size of 1 puts each sale in a batch of its own, which gives the parent as many
    // commit points to kill at as there are queued sales.
    const SendOutcome o = exchange::sendQueued(shopConfig(qEnvironmentVariable("TOLVANE_CHAINSEND_CHILD")), h, 1,
                                               [&](exchange::SendPoint p, int) {
                                                   // The process dies after the head office has
                                                   // committed the batch but before the shop has
                                                   // unqueued it, so the office holds sales the shop
                                                   // still has queued.
                                                   if (p == exchange::SendPoint::BatchCommitted && dieAfterCommit)
                                                       std::raise(SIGKILL);
                                                   if (p == exchange::SendPoint::BatchUnqueued) {
                                                       // The flush pushes the line through the pipe at
                                                       // once; without it the parent's canReadLine could
                                                       // wait until the buffer fills or the process ends.
                                                       std::fputs("batch\n", stdout);
                                                       std::fflush(stdout);
                                                   }
                                               });
    // The exit code only matters when the child is left to finish; the parent never checks it.
    return o.ok ? 0 : 1;
}

}  // namespace

class tst_chainsend : public QObject {
    Q_OBJECT

    HeadOfficeServer server_;
    // Set by initTestCase when no server can be started; init then skips every test with this
    // reason.
    QString skipWhy_;
    std::unique_ptr<TestEnv> env_;
    HeadOffice office_;
    db::Config shopA_, shopB_;

    // A fresh head office with the member H001, and two fresh shops.
    void freshChain() {
        // createDatabase fills office_ with a new database for each test, so tests share no
        // head-office state.
        QString e;
        QVERIFY2(server_.createDatabase(&office_, &e), qPrintable(e));
        // The head office is seeded with the same chainsale::seedShop the shops get.
        on(officeConfig(office_), [] { QVERIFY(chainsale::seedShop(nullptr)); });
        const QString dir = QDir::currentPath();
        // The counter grows with every call, so each test gets shop files under new names and
        // never reopens an earlier test's shops.
        static int serial = 0;
        ++serial;
        shopA_ = shopConfig(dir + QStringLiteral("/shopA%1.db").arg(serial));
        shopB_ = shopConfig(dir + QStringLiteral("/shopB%1.db").arg(serial));
        for (const db::Config& c : {shopA_, shopB_}) on(c, [] { QVERIFY(chainsale::seedShop(nullptr)); });
    }

    // Records n sales at a shop from `from` on, one a minute: every third
    // with the member card, every fifth of those a refund, every fourth paid
    // partly with the wallet.
    QStringList recordSales(const db::Config& shop, const QString& till, int n, const QDateTime& from) {
        // Worked example for n = 17: member sales at i = 0, 3, 6, 9, 12, 15; the only refund at i
        // = 15; wallet at i = 1, 5, 9, 13; quantities cycling 1, 2, 3. Every multiple of 15 is a
        // multiple of 3, so each refund is also a member sale.
        QStringList sheets;
        on(shop, [&] {
            for (int i = 0; i < n; ++i) {
                chainsale::Options o;
                o.till = till;
                o.quantity = QString::number(1 + i % 3);
                if (i % 3 == 0) o.member = QStringLiteral("H001");
                if (i % 15 == 0 && i > 0) o.refund = true;
                if (i % 4 == 1) o.walletCard = QStringLiteral("C001");
                const sale::Recorded r = chainsale::record(from.addSecs(60 * i), o);
                // A failure returns from the lambda, so no further sales are recorded; sheets then
                // holds only those recorded so far.
                QVERIFY2(r.ok, qPrintable(r.error));
                sheets << r.sheetNo;
            }
        });
        return sheets;
    }

    // The till's own settings: shop B is this machine's database and the
    // head office is set.
    void thisTillIsShopB() {
        // Code that reads this machine's settings, such as ChainSender and the exchange window,
        // then works on shop B and sends to office_.
        machine::setValue(QStringLiteral("database/file"), shopB_.sqliteFile);
        exchange::saveHeadOffice(office_);
    }

    int queued(const db::Config& shop) {
        // -1 stays when on() could not open the shop, so a count comparison fails instead of
        // passing on a stale value.
        int n = -1;
        on(shop, [&] { n = outbox::pending(); });
        return n;
    }

    Decimal officePoints() {
        Decimal p;
        on(officeConfig(office_), [&] { p = Decimal::fromText(db::scalar(QStringLiteral("select dqjf from hyk_fen where hykno='H001'"))); });
        return p;
    }

    // Both shops' sales are on the head office, each once, with their points.
    void verifyAllArrived() {
        // Every queue must be empty, so nothing is waiting for a later send.
        QCOMPARE(queued(shopA_), 0);
        QCOMPARE(queued(shopB_), 0);
        // Each till's rows on the head office must equal the whole of its shop's rows, which also
        // shows there are no duplicates and nothing from the other shop.
        QCOMPARE(saleRows(officeConfig(office_), QStringLiteral("01")), saleRows(shopA_));
        QCOMPARE(saleRows(officeConfig(office_), QStringLiteral("02")), saleRows(shopB_));
        // 5 is the balance this check takes H001 to start with on the head office; each shop's
        // signed member points are added to it.
        const Decimal expected = Decimal::fromText(QStringLiteral("5")) + memberPoints(shopA_) + memberPoints(shopB_);
        // Fails if no member points were recorded at all, so the points comparison cannot pass
        // with nothing moved.
        QVERIFY(!(expected == Decimal::fromText(QStringLiteral("5"))));
        QCOMPARE(officePoints().toString(), expected.toString());
    }

private slots:
    void initTestCase() {
        // A missing server is not a failure: the reason is kept in skipWhy_ and init skips each
        // test with it.
        if (!HeadOfficeServer::available(&skipWhy_)) return;
        QString e;
        QVERIFY2(server_.start(&e), qPrintable(e));
    }
    void cleanupTestCase() { server_.stop(); }
    void init() {
        // Skips before any environment or database is made.
        if (!skipWhy_.isEmpty()) QSKIP(qPrintable(skipWhy_));
        env_ = std::make_unique<TestEnv>();
        // With the outbox on, every recorded sale is queued; the queued() counts below rely on
        // this.
        outbox::setEnabled(true);
        freshChain();
    }
    void cleanup() { env_.reset(); }

    void salesAndRefundsArriveOnce_data() {
        // 1 sends each sale in its own batch; 50 is more than either shop's sales (17 and 16), so
        // everything goes in one batch.
        QTest::addColumn<int>("batch");
        QTest::newRow("one sale a batch") << 1;
        QTest::newRow("all in one batch") << 50;
    }
    void salesAndRefundsArriveOnce() {
        QFETCH(int, batch);
        recordSales(shopA_, QStringLiteral("01"), 17, at(QStringLiteral("2026-12-13 11:00:00")));
        recordSales(shopB_, QStringLiteral("02"), 16, at(QStringLiteral("2026-12-13 11:00:00")));
        QCOMPARE(queued(shopA_), 17);
        for (const db::Config& shop : {shopA_, shopB_}) {
            const SendOutcome o = exchange::sendQueued(shop, office_, batch);
            QVERIFY2(o.ok, qPrintable(o.error));
            // A clean send leaves nothing queued and gives no message to show.
            QCOMPARE(o.left, 0);
            QVERIFY(o.message().isEmpty());
        }
        verifyAllArrived();
        // A second exchange sends nothing more.
        const SendOutcome again = exchange::sendQueued(shopA_, office_, batch);
        // After the first exchange nothing is left to send.
        QCOMPARE(again.sent, 0);
        verifyAllArrived();
        // A sheet queued again (sent, then the till stopped before it could
        // unqueue it) is only unqueued.
        on(shopA_, [] { QVERIFY(db::exec(QStringLiteral("insert into zb_outbox(sheetno) select sheetno from pos_payflow"))); });
        const SendOutcome resend = exchange::sendQueued(shopA_, office_, batch);
        QVERIFY2(resend.ok, qPrintable(resend.error));
        QCOMPARE(resend.sent, 0);
        // All 17 are recognised as already there; none is sent again and the queue empties.
        QCOMPARE(resend.alreadyThere, 17);
        verifyAllArrived();
    }

    void killedSenderLeavesEverySaleOnce() {
        // A fixed seed repeats the same pattern of kill kinds and delays on every run.
        QRandomGenerator rng(31);
        QDateTime next = at(QStringLiteral("2026-12-01 08:00:00"));
        int kills = 0;
        // Rounds alternate between shop A and shop B and run until 32 children have been killed.
        for (int round = 0; kills < 32; ++round) {
            const db::Config& shop = round % 2 ? shopB_ : shopA_;
            const QString till = round % 2 ? QStringLiteral("02") : QStringLiteral("01");
            // Tops the queue up with 12 sales whenever fewer than 4 are waiting, so each child has
            // batches to send. Each top-up starts an hour after the last, so the new sales never
            // share a time with earlier ones.
            if (queued(shop) < 4) {
                recordSales(shop, till, 12, next);
                next = next.addSecs(3600);
            }
            // One round in four has the child kill itself after a commit; the others kill it from
            // here.
            const bool dieAfterCommit = rng.bounded(4) == 0;
            QProcess p;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            // This variable makes main() run senderChild instead of the tests.
            env.insert(QStringLiteral("TOLVANE_CHAINSEND_CHILD"), shop.sqliteFile);
            env.insert(QStringLiteral("TOLVANE_CS_HOST"), office_.host);
            env.insert(QStringLiteral("TOLVANE_CS_PORT"), QString::number(office_.port));
            env.insert(QStringLiteral("TOLVANE_CS_NAME"), office_.name);
            if (dieAfterCommit) env.insert(QStringLiteral("TOLVANE_CS_DIE_AFTER_COMMIT"), QStringLiteral("1"));
            p.setProcessEnvironment(env);
            // Starts this same test program with no arguments.
            p.start(QCoreApplication::applicationFilePath(), {});
            QVERIFY(p.waitForStarted());
            if (dieAfterCommit) {
                // SIGKILL from inside the child shows as a crash exit. The top-up above guarantees
                // at least one batch, and so one commit.
                QVERIFY(p.waitForFinished(60000));
                QCOMPARE(p.exitStatus(), QProcess::CrashExit);
            } else {
                // Killed while it sends: after its first batch and a random
                // moment more.
                while (!p.canReadLine() && p.state() == QProcess::Running) p.waitForReadyRead(100);
                // Reached once the first "batch" line has arrived or the child has ended. If it
                // ended without printing a line, its stderr becomes the failure text.
                QVERIFY2(p.canReadLine(), p.readAllStandardError().constData());
                // A delay of 0 to 3999 microseconds spreads the kills over different moments of
                // the send.
                QThread::usleep(rng.bounded(4000));
                p.kill();
                QVERIFY(p.waitForFinished(60000));
            }
            ++kills;
        }
        // The next exchanges send what is left.
        for (const db::Config& shop : {shopA_, shopB_}) {
            // No batch size is passed, so sendQueued's default is used.
            const SendOutcome o = exchange::sendQueued(shop, office_);
            QVERIFY2(o.ok, qPrintable(o.error));
        }
        verifyAllArrived();
    }

    void headOfficeLostMidSend() {
        recordSales(shopA_, QStringLiteral("01"), 9, at(QStringLiteral("2026-12-13 11:00:00")));
        // The head office goes away after the second batch.
        const SendOutcome cut = exchange::sendQueued(shopA_, office_, 2, [&](exchange::SendPoint p, int batch) {
            if (p != exchange::SendPoint::BatchUnqueued || batch != 2) return;
            // The admin connection has a name of its own, so the store connection the sender uses
            // is not replaced. It points at the "postgres" database, not at the one being cut.
            QSqlDatabase admin = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("admin"));
            admin.setHostName(office_.host);
            admin.setPort(office_.port);
            admin.setUserName(office_.user);
            admin.setDatabaseName(QStringLiteral("postgres"));
            QVERIFY(admin.open());
            QSqlQuery q(admin);
            // pg_terminate_backend ends every backend on the head-office database, including the
            // sender's.
            QVERIFY(q.exec(QStringLiteral("select pg_terminate_backend(pid) from pg_stat_activity where datname='%1'")
                               .arg(office_.name)));
            q.finish();
            admin.close();
        });
        // Removed only after the send returns, when the lambda's QSqlDatabase copy is gone.
        QSqlDatabase::removeDatabase(QStringLiteral("admin"));
        QVERIFY(!cut.ok);
        // Besides failing, the outcome reports the head office as not reached even though 4 sales
        // went through.
        QVERIFY(!cut.reached);
        QCOMPARE(cut.sent, 4);
        QCOMPARE(cut.left, 5);
        QVERIFY(cut.message().contains(QStringLiteral("总部数据库无法连接")));
        // Offline the till sells as usual and the queue grows.
        const SendOutcome down = exchange::sendQueued(shopA_, server_.unreachable());
        QVERIFY(!down.reached);
        QCOMPARE(down.left, 5);
        recordSales(shopA_, QStringLiteral("01"), 3, at(QStringLiteral("2026-12-13 15:00:00")));
        // 5 left from the cut send plus 3 new sales gives 8.
        QCOMPARE(queued(shopA_), 8);
        // Back again: the rest arrives.
        const SendOutcome rest = exchange::sendQueued(shopA_, office_, 2);
        QVERIFY2(rest.ok, qPrintable(rest.error));
        QCOMPARE(rest.sent, 8);
        // Shop B sends one sale so that both tills have rows when verifyAllArrived compares them.
        recordSales(shopB_, QStringLiteral("02"), 1, at(QStringLiteral("2026-12-13 15:00:00")));
        QVERIFY(exchange::sendQueued(shopB_, office_).ok);
        verifyAllArrived();
    }

    void collidingTillNumberRefusedAndTold() {
        // Both shops set up as till 01, selling at the same moments.
        const QStringList a = recordSales(shopA_, QStringLiteral("01"), 3, at(QStringLiteral("2026-12-13 11:00:00")));
        const QStringList b = recordSales(shopB_, QStringLiteral("01"), 4, at(QStringLiteral("2026-12-13 11:00:00")));
        // Shop B's headers get zh '9', which tells them apart on the head office from shop A's
        // '8'.
        on(shopB_, [] { QVERIFY(db::exec(QStringLiteral("update pos_payflow set zh='9'"))); });
        QVERIFY(exchange::sendQueued(shopA_, office_).ok);
        const Decimal before = officePoints();
        const SendOutcome o = exchange::sendQueued(shopB_, office_, 2);
        // Only till 01 is named, and the sheets named are exactly shop A's three.
        QCOMPARE(o.collidingTills, QStringList{QStringLiteral("01")});
        QCOMPARE(o.collidingSheets, a);
        // B's fourth sale (i = 3, 11:03) has a number A never used, so it alone is sent; 3 stay
        // queued.
        QCOMPARE(o.sent, 1);
        QCOMPARE(o.left, 3);
        QVERIFY(o.message().contains(QStringLiteral("收款机号01与其他门店重复")));
        // Shop A's sales stay as they were; shop B's stay queued; only the
        // points of B's one sale under a free number are added.
        Decimal added;
        // b.last() is sale i = 3, a member sale since 3 % 3 == 0, so its points are not zero.
        on(shopB_, [&] { added = Decimal::fromText(db::scalar(QStringLiteral("select bcjf from pos_payflow where sheetno=?"), {b.last()})); });
        QVERIFY(!added.isZero());
        QCOMPARE(officePoints().toString(), (before + added).toString());
        QCOMPARE(queued(shopB_), 3);
        on(officeConfig(office_), [&] {
            // Exactly one of B's headers reached the head office, and shop A's first sheet still
            // carries its own zh '8', not overwritten by B.
            QCOMPARE(db::scalar(QStringLiteral("select count(*) from pos_payflow where zh='9'")), QStringLiteral("1"));
            QCOMPARE(db::scalar(QStringLiteral("select zh from pos_payflow where sheetno=?"), {a.first()}),
                     QStringLiteral("8"));
        });
    }

    // A head-office report for one till number equals the same report over
    // that till's shop database.
    void headOfficeReportPerTill() {
        // The two shops sell at different times of the same day: A from 11:00, B from 11:30.
        recordSales(shopA_, QStringLiteral("01"), 7, at(QStringLiteral("2026-12-13 11:00:00")));
        recordSales(shopB_, QStringLiteral("02"), 5, at(QStringLiteral("2026-12-13 11:30:00")));
        for (const db::Config& shop : {shopA_, shopB_}) QVERIFY(exchange::sendQueued(shop, office_).ok);
        // The period covers the whole of 2026-12-13.
        const reports::Period day{at(QStringLiteral("2026-12-13 00:00:00")), at(QStringLiteral("2026-12-13 23:59:59"))};
        auto rows = [](const db::Result& r) {
            QStringList out;
            for (int i = 0; i < r.size(); ++i) out << r.row(i).join(QLatin1Char('|'));
            return out;
        };
        QStringList all;
        on(officeConfig(office_), [&] { all = rows(reconciliation::run(day)); });
        for (const auto& [shop, till] : {std::pair{shopA_, QStringLiteral("01")}, std::pair{shopB_, QStringLiteral("02")}}) {
            QStringList inShop, atOffice;
            on(shop, [&] { inShop = rows(reconciliation::run(day)); });
            reports::Period one = day;
            one.till = till;
            on(officeConfig(office_), [&] { atOffice = rows(reconciliation::run(one)); });
            // The till-filtered report on the head office must equal the shop's own report. It
            // must also differ from the unfiltered one, which shows the filter really narrows it.
            QCOMPARE(atOffice, inShop);
            QVERIFY(atOffice != all);
        }

        // 收银对账 on the head office's machine, with its till-number box.
        auto shown = [](bool withTill) {
            // The form is built on whichever database the caller has open. The test expects the
            // till box only when the head-office till filter setting is on.
            Tform_qtdz w;
            auto* box = w.findChild<QLineEdit*>(QStringLiteral("edt_syjh"));
            if (!withTill) {
                // A marker row instead of a report makes the later comparison fail visibly.
                if (box) return QStringList{QStringLiteral("unexpected till box")};
            } else {
                if (!box) return QStringList{QStringLiteral("no till box")};
                box->setText(QStringLiteral("01"));
            }
            // Both date boxes are set to the test day before the run.
            for (const char* d : {"dtp1", "dtp2"})
                w.findChild<QDateEdit*>(QString::fromLatin1(d))->setDate(QDate(2026, 12, 13));
            // BitBtn1 runs the report into DBGrid1.
            w.findChild<QPushButton*>(QStringLiteral("BitBtn1"))->click();
            auto* grid = w.findChild<ResultGrid*>(QStringLiteral("DBGrid1"));
            QStringList out;
            for (int r = 0; r < grid->rows(); ++r) {
                QStringList cells;
                // Cells are read in the grid's own column order, so both sides are flattened the
                // same way.
                for (const GridColumn& c : grid->gridColumns()) cells << grid->value(r, c.field);
                out << cells.join(QLatin1Char('|'));
            }
            return out;
        };
        QStringList inShop, atOffice;
        on(shopA_, [&] { inShop = shown(false); });
        // Set only after the shop's form has been read, so that form is built without the till box
        // and the head office's form with it.
        machine::setValue(QStringLiteral("headoffice/tillfilter"), QStringLiteral("true"));
        on(officeConfig(office_), [&] { atOffice = shown(true); });
        // Requires a non-empty report, so the comparison cannot pass with two empty lists.
        QVERIFY(!inShop.isEmpty());
        QCOMPARE(atOffice, inShop);
    }

    void optionSwitchedInSettings() {
        // With the outbox off, load must show the option unchecked and the interval empty.
        outbox::setEnabled(false);
        thisTillIsShopB();
        QWidget parent;
        auto* form = new QFormLayout(&parent);
        // The fields add themselves to this form layout under parent.
        HeadOfficeFields f(form, &parent);
        f.load();
        QVERIFY(!f.chk_zbsc->isChecked());
        QVERIFY(f.edt_zbjg->text().isEmpty());
        // save runs with shop B open, and outbox::pending() is read on that same connection.
        on(shopB_, [&] {
            f.chk_zbsc->setChecked(true);
            f.edt_zbjg->setText(QStringLiteral("15"));
            f.save();
            QVERIFY(outbox::enabled());
            QCOMPARE(outbox::intervalMinutes(), 15);
            // The queue is there at once, empty.
            QCOMPARE(outbox::pending(), 0);
        });
        // Unchecking and saving turns the outbox off again.
        f.chk_zbsc->setChecked(false);
        f.save();
        QVERIFY(!outbox::enabled());
    }

    void backgroundSenderAndStatusLine() {
        thisTillIsShopB();
        recordSales(shopB_, QStringLiteral("02"), 3, at(QStringLiteral("2026-12-13 11:00:00")));
        on(shopB_, [&] {
            // The sender is made while shop B is open, so its status line counts shop B's queue.
            exchange::ChainSender sender;
            QCOMPARE(sender.statusText(), QStringLiteral("    未上传销售：3张"));
            QSignalSpy ended(&sender, &exchange::ChainSender::sendEnded);
            // sendNow returns before the send ends; busy is true until sendEnded. The spy's wait
            // keeps the event loop running while it waits.
            sender.sendNow();
            QVERIFY(sender.busy());
            QVERIFY(ended.wait(60000));
            QVERIFY2(sender.lastOutcome().ok, qPrintable(sender.lastOutcome().error));
            QCOMPARE(sender.statusText(), QStringLiteral("    未上传销售：0张"));
        });
        // Checked after the connection is closed: till 02's rows on the head office equal shop
        // B's.
        QCOMPARE(saleRows(officeConfig(office_), QStringLiteral("02")), saleRows(shopB_));
    }

    void exchangeKeySendsQueueAndTellsCollision() {
        thisTillIsShopB();
        // Shop B's first sale collides with shop A's only sale; B's second, at 11:01, has a number
        // of its own.
        const QStringList a = recordSales(shopA_, QStringLiteral("01"), 1, at(QStringLiteral("2026-12-13 11:00:00")));
        recordSales(shopB_, QStringLiteral("01"), 2, at(QStringLiteral("2026-12-13 11:00:00")));
        on(shopB_, [] { QVERIFY(db::exec(QStringLiteral("update pos_payflow set zh='9'"))); });
        QVERIFY(exchange::sendQueued(shopA_, office_).ok);
        on(shopB_, [&] {
            // The window reads the head office and store from the settings thisTillIsShopB wrote.
            // exec runs the exchange modally.
            auto* w = new Tform_xz;
            w->exec();
            QCOMPARE(w->chainOutcome().collidingSheets, a);
            QCOMPARE(w->chainOutcome().sent, 1);
            // The exchange as a whole still ends Done even though one sale was refused for a
            // clashing till.
            QVERIFY2(w->outcome().result == exchange::Result::Done, qPrintable(w->outcome().detail));
            // Deleted while shop B is still open; after it, one sale remains queued.
            delete w;
            QCOMPARE(outbox::pending(), 1);
        });
        // The collision text must have been shown as a message, which TestEnv records.
        QVERIFY2(env_->messages.texts().join(QLatin1Char('\n')).contains(QStringLiteral("收款机号01与其他门店重复")),
                 qPrintable(env_->messages.texts().join(QLatin1Char('\n'))));
    }
};

int main(int argc, char** argv) {
    // In child mode a QCoreApplication is enough, and no test is run.
    if (qEnvironmentVariableIsSet("TOLVANE_CHAINSEND_CHILD")) {
        QCoreApplication app(argc, argv);
        return senderChild();
    }
    QApplication app(argc, argv);
    tst_chainsend t;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&t, argc, argv);
}

#include "tst_chainsend.moc"
