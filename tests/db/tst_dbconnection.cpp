// The connection under stress, on both engines: two programs creating the
// schema of an empty database at the same moment, a partly created database,
// a PostgreSQL server that restarts under a running program, the plain
// reasons a failed statement gives (and the raw text in the log), and the
// prepared statements kept across calls.
//
// Started with TST_OPEN_AT=<ms since epoch> the program is one of the racing
// openers: it waits for that moment, opens this machine's database and exits
// 0 when it opened.
#include "app/applog.h"
#include "app/machinesettings.h"
#include "app/startup.h"
#include "db/db.h"
#include "db/schema.h"
#include "support/testdb.h"
#include "support/testenv.h"

#include <QDateTime>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <unistd.h>

namespace {

// A PostgreSQL server of this test alone, on a Unix socket in a temporary
// folder, so it can be restarted without touching any other server.
class PrivateServer {
public:
    // Picks the last folder under /usr/lib/postgresql in name order as the version whose programs
    // are used. If there are none, bin_ stays empty and available() reports false, so the test
    // that needs this server is skipped.
    PrivateServer() {
        const QStringList found = QDir(QStringLiteral("/usr/lib/postgresql")).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
        if (!found.isEmpty()) bin_ = QStringLiteral("/usr/lib/postgresql/%1/bin").arg(found.last());
    }
    // Stops the server only if start() got as far as a successful pg_ctl start, using immediate
    // mode because nothing needs to be kept. Members are destroyed after this body runs, so the
    // server is down before dir_ removes the folder that holds its data and socket.
    ~PrivateServer() {
        if (started_) pgctl({QStringLiteral("-m"), QStringLiteral("immediate"), QStringLiteral("stop")});
    }
    bool available() const { return !bin_.isEmpty() && QFile::exists(bin_ + QStringLiteral("/initdb")); }
    QString socketDir() const { return dir_.path(); }
    // With listen_addresses empty the server opens no TCP port. The number only names the socket
    // file inside socketDir(), and a client must use the same number to find it.
    static constexpr int kPort = 55512;

    // Runs the steps in order: widen the folder, hand it to postgres when running as root, initdb,
    // then pg_ctl start. The first failing step returns false with its output in why. started_
    // records only whether the final start succeeded, because that is what the destructor must
    // undo.
    bool start(QString* why) {
        // Group and others get read and search on the folder, so a process that does not own it
        // can reach the socket file inside.
        QFile::setPermissions(dir_.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                                               QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
        // As root the server programs run as postgres (see asServerUser). initdb must then be able
        // to create the data folder inside dir_, so the folder is given to postgres first.
        if (geteuid() == 0 && !run(QStringLiteral("chown"), {QStringLiteral("postgres"), dir_.path()}, why)) return false;
        // Trust authentication lets the test connect as postgres without a password. The superuser
        // name matches database/user in lostConnectionIsRegained, and the fixed encoding and
        // locale keep the cluster the same on every machine.
        if (!asServerUser(bin_ + QStringLiteral("/initdb"),
                          {QStringLiteral("-D"), data(), QStringLiteral("-U"), QStringLiteral("postgres"),
                           QStringLiteral("-A"), QStringLiteral("trust"), QStringLiteral("-E"), QStringLiteral("UTF8"),
                           QStringLiteral("--locale=C")},
                          why))
            return false;
        // The -o options keep the server off the network, put its socket in dir_, use kPort and
        // turn fsync off, since the data is thrown away at the end.
        started_ = pgctl({QStringLiteral("-o"),
                          QStringLiteral("-c listen_addresses='' -c unix_socket_directories='%1' -p %2 -c fsync=off")
                              .arg(dir_.path())
                              .arg(kPort),
                          QStringLiteral("start")},
                         why);
        return started_;
    }
    // Fast mode ends every client session and rolls back open transactions. With -w (added by
    // pgctl) this returns only once the server is up again, so the next statement finds a running
    // server while its old connection is already gone.
    bool restart(QString* why = nullptr) {
        return pgctl({QStringLiteral("-m"), QStringLiteral("fast"), QStringLiteral("restart")}, why);
    }

private:
    QString data() const { return dir_.path() + QStringLiteral("/data"); }
    // Every pg_ctl call gets this server's data folder, its own log file and -w, so start, restart
    // and stop all wait until the server has finished the change.
    bool pgctl(QStringList args, QString* why = nullptr) {
        args = QStringList{QStringLiteral("-D"), data(), QStringLiteral("-l"), dir_.path() + QStringLiteral("/log"),
                           QStringLiteral("-w")} +
               args;
        return asServerUser(bin_ + QStringLiteral("/pg_ctl"), args, why);
    }
    // The PostgreSQL server programs refuse to run as root, so under root they are started through
    // runuser as postgres; otherwise they run as the current user.
    bool asServerUser(const QString& program, const QStringList& args, QString* why) {
        if (geteuid() == 0)
            return run(QStringLiteral("runuser"),
                       QStringList{QStringLiteral("-u"), QStringLiteral("postgres"), QStringLiteral("--"), program} + args,
                       why);
        return run(program, args, why);
    }
    // Success needs the program to finish within 60 seconds, exit normally and return code 0. A
    // program that cannot be started also ends up false. The channels are merged so why holds both
    // stdout and stderr behind the program's name; with a null why the output is dropped.
    static bool run(const QString& program, const QStringList& args, QString* why) {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(program, args);
        const bool ok = p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
        if (!ok && why) *why = program + QStringLiteral(": ") + QString::fromLocal8Bit(p.readAll());
        return ok;
    }
    QTemporaryDir dir_;
    QString bin_;
    bool started_ = false;
};

// The table name is pasted into the statement text, so only fixed names from this file are passed.
// The result is the count as db::scalar's text, compared with strings such as "1".
QString count(const char* table) { return db::scalar(QStringLiteral("select count(*) from %1").arg(QString::fromLatin1(table))); }

}  // namespace

class tst_dbconnection : public QObject {
    Q_OBJECT
private slots:
    void twoProgramsCreateTheSchemaTogether_data() { testdb::addRows(); }
    void twoProgramsCreateTheSchemaTogether();
    void partlyCreatedDatabaseIsCompleted_data() { testdb::addRows(); }
    void partlyCreatedDatabaseIsCompleted();
    void lostConnectionIsRegained();
    void failuresGiveAPlainReason_data();
    void failuresGiveAPlainReason();
    void logHoldsNoRowValues_data();
    void logHoldsNoRowValues();
    void consoleGetsAChineseLeadIn_data() { testdb::addRows(); }
    void consoleGetsAChineseLeadIn();
    void keptStatementsFollowSchemaChanges_data();
    void keptStatementsFollowSchemaChanges();
};

// Each round starts a fresh test database, and on SQLite also a new file, so both openers meet an
// empty database. The parent then starts two copies of this very program; main sends each copy to
// openAsChild. Afterwards the parent checks that every schema table exists and that each seeded
// table holds exactly one row, which would fail if both openers had seeded.
void tst_dbconnection::twoProgramsCreateTheSchemaTogether() {
    TestEnv env;
    // Several rounds: without a guard one of two openers failed about every
    // second time.
    for (int round = 0; round < 6; ++round) {
        TestDb tdb;
        if (tdb.shouldSkip()) QSKIP("PostgreSQL not configured (set TOLVANE_TEST_PG)");
        QVERIFY2(tdb.start(false), tdb.error());
        if (!tdb.isPostgres())
            machine::setValue(QStringLiteral("database/file"), env.path(QStringLiteral("round%1.db").arg(round)));
        // Both children get the same moment 400 ms ahead, which leaves them time to start before
        // it, so their db::open calls begin together instead of one after the other.
        const qint64 at = QDateTime::currentMSecsSinceEpoch() + 400;
        QProcess a, b;
        for (QProcess* p : {&a, &b}) {
            QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
            e.insert(QStringLiteral("TST_OPEN_AT"), QString::number(at));
            p->setProcessEnvironment(e);
            // Both children get the same environment and working folder, so they open the database
            // the parent has just set up.
            p->setWorkingDirectory(env.dataDir());
            p->setProcessChannelMode(QProcess::MergedChannels);
            p->start(QCoreApplication::applicationFilePath(), {});
        }
        for (QProcess* p : {&a, &b}) {
            // A child exits 0 only when db::open succeeded. Otherwise the reason it printed
            // reaches the failure message through the merged channels.
            QVERIFY(p->waitForFinished(60000));
            QVERIFY2(p->exitCode() == 0, qPrintable(QStringLiteral("round %1: %2").arg(round).arg(QString::fromUtf8(p->readAll()))));
        }
        QVERIFY(db::open(db::configFromSettings()));
        const QStringList have = db::tables();
        for (const QString& t : schema::tableNames()) QVERIFY2(have.contains(t), qPrintable(t));
        // The seed rows exist once.
        QCOMPARE(count("userinfo"), QStringLiteral("1"));
        QCOMPARE(count("pos_set"), QStringLiteral("1"));
        QCOMPARE(count("server"), QStringLiteral("1"));
        db::close();
    }
}

// Starts from a complete database holding one row of the user's own, then removes two tables and
// an index and reopens through the program's startup path. The checks show that every table is
// back, the re-created server table got its seed row, the tables that survived were not seeded a
// second time, the user's row is unchanged and the index exists again.
void tst_dbconnection::partlyCreatedDatabaseIsCompleted() {
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    QVERIFY(db::exec(QStringLiteral("insert into spxx_info(spno,spmc) values(?,?)"), {"A01", "宫保鸡丁"}));
    for (const char* s : {"DROP TABLE server", "DROP TABLE tccf", "DROP INDEX ix_spxx_tiaoma"})
        QVERIFY2(db::exec(QString::fromLatin1(s)), s);
    db::close();
    QVERIFY(startup::openDatabase());
    const QStringList have = db::tables();
    for (const QString& t : schema::tableNames()) QVERIFY2(have.contains(t), qPrintable(t));
    // A table made now gets its seed row; what was there stays as it was.
    QCOMPARE(count("server"), QStringLiteral("1"));
    QCOMPARE(count("userinfo"), QStringLiteral("1"));
    QCOMPARE(count("pos_set"), QStringLiteral("1"));
    QCOMPARE(db::scalar(QStringLiteral("select spmc from spxx_info where spno=?"), {"A01"}), QStringLiteral("宫保鸡丁"));
    // Whether the index exists is read from each engine's own catalogue, because the two engines
    // keep index names in different places.
    const QString indexes = tdb.isPostgres() ? QStringLiteral("select count(*) from pg_indexes where indexname='ix_spxx_tiaoma'")
                                             : QStringLiteral("select count(*) from sqlite_master where name='ix_spxx_tiaoma'");
    QCOMPARE(db::scalar(indexes), QStringLiteral("1"));
}

void tst_dbconnection::lostConnectionIsRegained() {
    TestEnv env;
    PrivateServer server;
    REQUIRE_INSTALLED(server.available(), "the PostgreSQL server programs (initdb, pg_ctl)");
    QString why;
    QVERIFY2(server.start(&why), qPrintable(why));
    machine::setValue(QStringLiteral("database/engine"), QStringLiteral("postgresql"));
    // A host value that is a folder path makes libpq connect through the Unix socket in that
    // folder; port and name then locate the private server's socket file and its default database.
    machine::setValue(QStringLiteral("database/host"), server.socketDir());
    machine::setValue(QStringLiteral("database/port"), PrivateServer::kPort);
    machine::setValue(QStringLiteral("database/name"), QStringLiteral("postgres"));
    machine::setValue(QStringLiteral("database/user"), QStringLiteral("postgres"));
    QVERIFY2(startup::openDatabase(&why), qPrintable(why));
    const QString insert = QStringLiteral("insert into ywy_info(userid,usermc) values(?,?)");
    QVERIFY(db::exec(insert, {"1", "张三"}));

    // Outside a transaction the next statement makes the connection again.
    QVERIFY2(server.restart(&why), qPrintable(why));
    // The server was restarted after the first insert, so this query meets a dead connection. It
    // must succeed with row 1, which shows that outside a transaction the connection is made again
    // without an error.
    const db::Result r = db::query(QStringLiteral("select usermc from ywy_info where userid=?"), {"1"});
    QVERIFY2(r.ok(), qPrintable(r.error()));
    QCOMPARE(r.value(0, 0), QStringLiteral("张三"));

    // Inside a transaction it fails cleanly: nothing of it is written.
    {
        db::Transaction tx;
        QVERIFY(tx.active());
        QVERIFY(db::exec(insert, {"2", "李四"}));
        QVERIFY2(server.restart(&why), qPrintable(why));
        QString error;
        // Row 2 went over the connection the restart killed, so this statement must fail with the
        // plain connection-lost reason rather than quietly starting on a new connection. The
        // commit after it must fail too.
        QVERIFY(!db::exec(insert, {"3", "王五"}, &error));
        QCOMPARE(error, QStringLiteral("数据库连接中断，请稍后再试"));
        QVERIFY(!tx.commit());
    }
    // A count of 1 shows that row 2, written inside the broken transaction, was not kept.
    QCOMPARE(count("ywy_info"), QStringLiteral("1"));
    // The next sale goes through.
    {
        db::Transaction tx;
        QVERIFY(tx.active());
        QVERIFY(db::exec(insert, {"4", "赵六"}));
        QVERIFY(tx.commit());
    }
    QCOMPARE(db::scalar(QStringLiteral("select usermc from ywy_info where userid=?"), {"4"}), QStringLiteral("赵六"));
    // A transaction started right after a restart begins on a new connection.
    QVERIFY2(server.restart(&why), qPrintable(why));
    {
        db::Transaction tx;
        QVERIFY(tx.active());
        QVERIFY(db::exec(insert, {"5", "钱七"}));
        QVERIFY(tx.commit());
    }
    // Three rows remain: 1, 4 and 5. Row 2 was rolled back and row 3 was refused.
    QCOMPARE(count("ywy_info"), QStringLiteral("3"));
}

// Each case carries the prefix the user must see and a fragment of the engine's raw text that must
// reach the log. The lambda picks the SQLite fragment for row tags that start with "sqlite" and
// the PostgreSQL fragment for the rest. On PostgreSQL a missing table and a missing column share
// the fragment "does not exist".
void tst_dbconnection::failuresGiveAPlainReason_data() {
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QString>("reason");   // what the message box shows
    QTest::addColumn<QString>("logged");   // a part of the database's own text, found in the log
    const auto rows = [](const char* caseName, const char* setup, const char* statement, const char* reason,
                         const char* sqliteLog, const char* pgLog) {
        testdb::addRows(
            [&](const QByteArray& tag) {
                QTest::newRow(tag) << QString::fromUtf8(setup) << QString::fromUtf8(statement) << QString::fromUtf8(reason)
                                   << QString::fromUtf8(tag.startsWith("sqlite") ? sqliteLog : pgLog);
            },
            caseName);
    };
    rows("duplicate key", "insert into ywy_info(userid,usermc) values('1','a')",
         "insert into ywy_info(userid,usermc) values('1','b')", "数据库错误：编号重复，记录已存在", "UNIQUE constraint failed",
         "duplicate key value");
    rows("missing table", "", "select * from no_such_table", "数据库错误：数据表不存在", "no such table", "does not exist");
    rows("missing column", "", "select nowhere from ywy_info", "数据库错误：字段不存在", "no such column", "does not exist");
    rows("syntax", "", "selec * from ywy_info", "数据库错误：语句写法有误", "syntax error", "syntax error");
}

// The log is installed before the failing statement so that the file catches the database's own
// words. The returned error must start with the plain reason, stay on one line and hold none of
// the driver's words. The character check rejects everything from 'A' to 'z', which covers both
// ASCII letter ranges and the few signs between them, while digits and Chinese text pass.
void tst_dbconnection::failuresGiveAPlainReason() {
    QFETCH(QString, setup);
    QFETCH(QString, statement);
    QFETCH(QString, reason);
    QFETCH(QString, logged);
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    applog::install();
    if (!setup.isEmpty()) QVERIFY(db::exec(setup));
    const db::Result r = db::query(statement);
    QVERIFY(!r.ok());
    QVERIFY2(r.error().startsWith(reason), qPrintable(r.error()));
    QVERIFY2(!r.error().contains(QLatin1Char('\n')), qPrintable(r.error()));
    for (const char* driverWord : {"ERROR", "CONTEXT", "LINE", "QPSQL", "QSQLITE", "Unable to", "execute", "fetch"})
        QVERIFY2(!r.error().contains(QLatin1String(driverWord)), qPrintable(r.error()));
    // Chinese only: the database's words are for the log.
    for (QChar c : r.error()) QVERIFY2(c.unicode() < 'A' || c.unicode() > 'z', qPrintable(r.error()));
    // The whole log is read, and the engine's raw text must appear somewhere in it, so the raw
    // words were moved to the log rather than lost.
    QFile log(applog::path());
    QVERIFY2(log.open(QIODevice::ReadOnly), qPrintable(applog::path()));
    QVERIFY2(QString::fromUtf8(log.readAll()).contains(logged), qPrintable(logged));
}

// Each case binds values marked SECRET or a number that would be quoted back. fails requires a
// refusal; false means the case is not required to fail, since the two engines need not agree on
// it.
void tst_dbconnection::logHoldsNoRowValues_data() {
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QVariantList>("binds");
    QTest::addColumn<QString>("secret");
    QTest::addColumn<bool>("fails");  // on both engines
    const auto rows = [](const char* caseName, const char* setup, const char* statement, const QVariantList& binds,
                         const char* secret, bool fails) {
        testdb::addRows(
            [&](const QByteArray& tag) {
                QTest::newRow(tag) << QString::fromUtf8(setup) << QString::fromUtf8(statement) << binds
                                   << QString::fromUtf8(secret) << fails;
            },
            caseName);
    };
    // The null user number is bound on purpose. This row is marked to fail on both engines, and
    // both the hash and the rights text carry the SECRET marker that the test looks for in the
    // log.
    rows("refused user row with its password hash", "",
         "insert into userinfo(userid,usermc,pass,quanxian) values(?,?,?,?)",
         {QVariant(), QStringLiteral("收银员"), QStringLiteral("$argon2id$v=19$m=65536$SECRETHASHVALUE"),
          QStringLiteral("SECRETRIGHTS")},
         "SECRETHASHVALUE", true);
    // The setup row already holds this sheet number, so the insert collides, and the number itself
    // is the value the server would quote in its message.
    rows("sheet number collision", "insert into pos_payflow(sheetno,ys) values('88261213235959',1)",
         "insert into pos_payflow(sheetno,ys,hykno) values(?,?,?)",
         {QStringLiteral("88261213235959"), QStringLiteral("12.5"), QStringLiteral("CARDSECRET77")}, "88261213235959",
         true);
    rows("amount the column refuses", "", "insert into pos_payflow(sheetno,zje) values(?,?)",
         {QStringLiteral("88261213000001"), QStringLiteral("SECRETNOTANUMBER")}, "SECRETNOTANUMBER", false);
}

// A refused row never reaches the log: not its values (PostgreSQL's DETAIL
// line), not a value the server quotes.
void tst_dbconnection::logHoldsNoRowValues() {
    QFETCH(QString, setup);
    QFETCH(QString, statement);
    QFETCH(QVariantList, binds);
    QFETCH(QString, secret);
    QFETCH(bool, fails);
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    applog::install();
    if (!setup.isEmpty()) QVERIFY(db::exec(setup));
    QString error;
    const bool ok = db::exec(statement, binds, &error);
    if (fails) QVERIFY(!ok);
    QFile log(applog::path());
    QVERIFY2(log.open(QIODevice::ReadOnly), qPrintable(applog::path()));
    const QString logged = QString::fromUtf8(log.readAll());
    // Only when the statement failed must the log show "failed". This shows the failure was
    // written at all, so the absence checks below are not passing on an empty log.
    if (!ok) QVERIFY2(logged.contains(QStringLiteral("failed")), qPrintable(logged));
    QVERIFY2(!logged.contains(secret), qPrintable(logged));
    // Also catches marked values that are not the case's secret, such as the card number and the
    // rights text.
    QVERIFY(!logged.contains(QStringLiteral("SECRET")));
    // The message returned to the caller must not carry the secret either, not only the log.
    QVERIFY(!error.contains(secret));
}

// The statement console shows the database's message after a Chinese
// lead-in, without the driver's words.
void tst_dbconnection::consoleGetsAChineseLeadIn() {
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    const db::Result r = db::query(QStringLiteral("select * from nowhere"));
    QVERIFY(!r.ok());
    // detail() differs from error(): after the lead-in it keeps the database's own message, which
    // names the missing table, while the driver's prefixes are removed.
    QVERIFY2(r.detail().startsWith(QStringLiteral("语句执行失败：")), qPrintable(r.detail()));
    QVERIFY2(r.detail().contains(QStringLiteral("nowhere")), qPrintable(r.detail()));
    for (const char* driverWord : {"Unable to", "QPSQL", "QSQLITE", "ERROR:"})
        QVERIFY2(!r.detail().contains(QLatin1String(driverWord)), qPrintable(r.detail()));
}

// Every engine gets two rows. In one the column is added through db itself; in the other it is
// added over a separate connection that db knows nothing about.
void tst_dbconnection::keptStatementsFollowSchemaChanges_data() {
    QTest::addColumn<bool>("byAnotherProgram");
    testdb::addRows([](const QByteArray& tag) { QTest::newRow(tag) << false; }, "this program");
    testdb::addRows([](const QByteArray& tag) { QTest::newRow(tag) << true; }, "another program");
}

// Running the same text three times gives db the chance to keep a prepared statement for it. After
// the new column is added, the same text must return three columns and the new value. On
// PostgreSQL the server refuses to reuse a prepared select * whose result columns changed.
void tst_dbconnection::keptStatementsFollowSchemaChanges() {
    QFETCH(bool, byAnotherProgram);
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    QVERIFY(db::exec(QStringLiteral("insert into gys_info(gysno,gysmc) values(?,?)"), {"01", "菜场"}));
    const QString all = QStringLiteral("select * from gys_info where gysno=?");
    for (int i = 0; i < 3; ++i) {
        const db::Result r = db::query(all, {"01"});
        QCOMPARE(r.columns().size(), 2);
        QCOMPARE(r.value(0, "gysmc"), QStringLiteral("菜场"));
    }
    const QString alter = QStringLiteral("ALTER TABLE gys_info ADD COLUMN dh TEXT");
    if (byAnotherProgram) {
        // A second connection is built from the program's own settings, using the file name for
        // SQLite and the database name for PostgreSQL. The inner scope destroys the query and the
        // handle before removeDatabase, which Qt expects before it drops a named connection.
        const db::Config c = db::configFromSettings();
        const QString name = QStringLiteral("another");
        {
            QSqlDatabase d = QSqlDatabase::addDatabase(c.engine == db::Engine::SQLite ? QStringLiteral("QSQLITE")
                                                                                      : QStringLiteral("QPSQL"),
                                                       name);
            d.setDatabaseName(c.engine == db::Engine::SQLite ? c.sqliteFile : c.name);
            d.setHostName(c.host);
            d.setPort(c.port);
            d.setUserName(c.user);
            QVERIFY2(d.open(), qPrintable(d.lastError().text()));
            QSqlQuery q(d);
            QVERIFY2(q.exec(alter), qPrintable(q.lastError().text()));
            QVERIFY(q.exec(QStringLiteral("update gys_info set dh='123'")));
        }
        QSqlDatabase::removeDatabase(name);
    } else {
        QVERIFY(db::exec(alter));
        QVERIFY(db::exec(QStringLiteral("update gys_info set dh=?"), {"123"}));
    }
    const db::Result r = db::query(all, {"01"});
    QVERIFY2(r.ok(), qPrintable(r.error()));
    QCOMPARE(r.columns().size(), 3);
    QCOMPARE(r.value(0, "dh"), QStringLiteral("123"));
    QCOMPARE(r.value(0, "gysmc"), QStringLiteral("菜场"));
}

namespace {
// The child polls the clock in 200 µs steps until the shared moment, so both children call
// db::open within a fraction of a millisecond of each other. A value that does not parse gives 0,
// which skips the wait. The reason for a failure goes to stdout, where the parent reads it, and
// the exit code carries the result.
int openAsChild(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const qint64 at = qEnvironmentVariable("TST_OPEN_AT").toLongLong();
    while (QDateTime::currentMSecsSinceEpoch() < at) QThread::usleep(200);
    QString why;
    const bool ok = db::open(db::configFromSettings(), &why);
    if (!ok) fprintf(stdout, "%s\n", why.toUtf8().constData());
    db::close();
    return ok ? 0 : 1;
}
}  // namespace

// The environment variable decides the role before any test runs, so a child never runs the test
// slots. That is why this file has its own main instead of the usual test macro.
int main(int argc, char** argv) {
    if (qEnvironmentVariableIsSet("TST_OPEN_AT")) return openAsChild(argc, argv);
    QCoreApplication app(argc, argv);
    tst_dbconnection t;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&t, argc, argv);
}

#include "tst_dbconnection.moc"
