// 数据恢复: a backup taken while sales were being recorded comes back with
// every sale it holds and nothing else; a bad file is refused before anything
// changes; a restore while another process has the database open is refused
// and names it; a restore killed at any moment leaves the old or the new
// database, never a broken one. The restores that are killed run in a child
// process: this test program started again with "--child-…".
#include "admin/backupschedule.h"
#include "admin/restore.h"
#include "app/machinesettings.h"
#include "app/mainwindow.h"
#include "app/session.h"
#include "db/db.h"
#include "support/backupsheets.h"
#include "support/testdb.h"
#include "support/testenv.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QtTest>
#include <atomic>
#include <cstdio>
#include <thread>

namespace {

// whole() assumes every complete sale has exactly this many lines.
const int kLines = 3;

// Pads to 12 digits after "88", so sheetNo(7) is "88000000000007". String order then matches
// number order, for "order by 1", for sort() and for the "sheetno<?" deletes below.
QString sheetNo(int n) { return QStringLiteral("88%1").arg(n, 12, 10, QLatin1Char('0')); }

// Returns false at the first failed insert, before commit, so a sale is committed with all its
// lines or not at all.
bool sale(const QString& no) {
    db::Transaction tx;
    if (!db::exec(QStringLiteral("insert into pos_payflow(sheetno,zje,fs,operdate) values(?,?,?,?)"),
                  {no, QStringLiteral("30"), QStringLiteral("销售"), QStringLiteral("2026-12-13")}))
        return false;
    for (int i = 1; i <= kLines; ++i)
        if (!db::exec(QStringLiteral("insert into pos_saleflow(sheetno,spno,spsl,spsj,idno) values(?,?,?,?,?)"),
                      {no, QStringLiteral("1001"), QStringLiteral("1"), QStringLiteral("10"), i}))
            return false;
    return tx.commit();
}

// The sheets of the open database, each with its number of lines.
QStringList sheets() {
    const db::Result r = db::query(QStringLiteral(
        "select p.sheetno, (select count(*) from pos_saleflow s where s.sheetno=p.sheetno) from pos_payflow p "
        "union all select s.sheetno, -1 from pos_saleflow s where s.sheetno not in (select sheetno from pos_payflow) "
        "order by 1"));
    QStringList out;
    for (int i = 0; i < r.size(); ++i) out << r.value(i, 0) + QLatin1Char(':') + r.value(i, 1);
    return out;
}

// Gives the sheets a database must hold if every sale is complete: each number with kLines lines,
// sorted like sheets(). For example, {n2, n1} becomes {"n1:3","n2:3"}.
QStringList whole(const QStringList& nos) {
    QStringList out;
    for (const QString& n : nos) out << n + QLatin1Char(':') + QString::number(kLines);
    out.sort();
    return out;
}


// A PostgreSQL run without either tool on the PATH is skipped; SQLite runs never are.
bool pgToolsMissing(const TestDb& tdb) {
    return tdb.isPostgres() && (QStandardPaths::findExecutable(QStringLiteral("pg_dump")).isEmpty() ||
                                QStandardPaths::findExecutable(QStringLiteral("pg_restore")).isEmpty());
}

// A backup taken the scheduled way into folder.
QString takeBackup(const QString& folder, const QDateTime& at) {
    // Saves the schedule settings, then runs one timer job at the given time. An empty string
    // means the settings could not be saved. A failed run logs its error, and its file is returned
    // as it is, so callers check for empty.
    backupschedule::Settings s;
    s.folder = folder;
    s.hours = 1;
    s.keep = 100;
    if (!backupschedule::saveSettings(s)) return {};
    const backupschedule::Outcome o = backupschedule::run(backupschedule::job(backupschedule::Trigger::Timer, at));
    if (o.result != backupschedule::Result::Taken) qWarning() << "backup failed:" << o.error;
    return o.file;
}

// This machine's database name as the settings file holds it now (another
// process may have changed it).
QString configuredName() {
    // A new QSettings object reads the file on each call, so a value written by a child process is
    // seen.
    QSettings s(machine::filePath(QStringLiteral("tolvane.conf")), QSettings::IniFormat);
    return s.value(QStringLiteral("database/name")).toString();
}

// Another process of this program's kind.
struct Child {
    QProcess p;
    // Standard error goes straight to ours, while standard output is collected until the marker
    // appears. The marker can arrive split across reads, so output accumulates. It allows 10 s to
    // start and 60 s per read, and gives false on timeout or if the child exits first.
    bool start(const QStringList& args, const QByteArray& waitFor) {
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.start(QCoreApplication::applicationFilePath(), args);
        if (!p.waitForStarted(10000)) return false;
        QByteArray seen;
        while (!seen.contains(waitFor)) {
            if (!p.waitForReadyRead(60000)) return false;
            seen += p.readAllStandardOutput();
        }
        return true;
    }
    // Kills a child that is still running, so a failed check never leaves a process holding the
    // database.
    ~Child() {
        if (p.state() != QProcess::NotRunning) {
            p.kill();
            p.waitForFinished(10000);
        }
    }
};

// ---- The child processes -----------------------------------------------------

void say(const char* word) {
    // The flush matters because standard output to a pipe is buffered; without it the parent would
    // not see the marker until the child exits.
    std::fputs(word, stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// --child-hold: has the database open until it is killed.
int childHold() {
    // Exit code 2 means the database would not open. The query uses the connection before HOLDING
    // is announced. The sleep outlasts the test; ~Child kills the process.
    if (!db::open(db::configFromSettings())) return 2;
    db::scalar(QStringLiteral("select count(*) from pos_payflow"));
    say("HOLDING");
    QThread::sleep(120);
    return 0;
}

// --child-restore <backup> <first sheet> <count>: records sales, then restores.
int childRestore(const QStringList& args) {
    // Arguments are the backup, the first sheet number and the count. The sales are written first,
    // so the database being replaced differs from the backup. Exit codes are 2 for open, 3 for a
    // sale, 4 for prepare or restore, 5 for the switch and 0 for done.
    if (!db::open(db::configFromSettings())) return 2;
    for (int i = 0; i < args.value(2).toInt(); ++i)
        if (!sale(sheetNo(args.value(1).toInt() + i))) return 3;
    say("WROTE");
    QString why;
    if (db::engine() == db::Engine::SQLite) {
        restore::Prepared p;
        // The live SQLite file as an absolute path, so that it names the same file as the
        // settings.
        const QString live = QFileInfo(db::configFromSettings().sqliteFile).absoluteFilePath();
        if (!restore::prepareSqlite(args.value(0), live, &p, &why)) return 4;
        QString kept;
        if (!restore::switchSqlite(p, QDateTime::currentDateTime(), &kept, &why)) return 5;
    } else {
        QString name;
        restore::Summary s;
        if (!restore::restorePostgres(backup::currentSource(), args.value(0), QDateTime::currentDateTime(), &name, &s,
                                      &why))
            return 4;
        if (!restore::switchPostgres(name, &why)) return 5;
    }
    say("DONE");
    return 0;
}

// mid(2) drops the program path and the mode flag, leaving the mode's own arguments. An unknown
// mode exits with 1. Children need no widgets, so a QCoreApplication is enough.
int childMain(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(2);
    const QByteArray mode = argv[1];
    if (mode == "--child-hold") return childHold();
    if (mode == "--child-restore") return childRestore(args);
    return 1;
}

}  // namespace

class tst_restore : public QObject {
    Q_OBJECT
private slots:
    void restoreOfBackupTakenDuringSales_data() { testdb::addRows(); }
    void restoreOfBackupTakenDuringSales();
    void badBackupRefused_data();
    void badBackupRefused();
    void refusedWhileAnotherProcessHolds_data() { testdb::addRows(); }
    void refusedWhileAnotherProcessHolds();
    void killedRestoreLeavesOldOrNew_data() { testdb::addRows(); }
    void killedRestoreLeavesOldOrNew();
};

void tst_restore::restoreOfBackupTakenDuringSales() {
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    if (pgToolsMissing(tdb)) QSKIP("pg_dump is not installed");
    for (int i = 1; i <= 20; ++i) QVERIFY(sale(sheetNo(i)));
    // Another till sells without pause while the backup is taken.
    std::atomic<bool> stop{false};
    std::atomic<int> sold{0};
    const db::Config cfg = db::configFromSettings();
    // A QSqlDatabase connection may only be used by the thread that created it, so the till opens
    // its own named connection. The inner block destroys d before removeDatabase, as Qt requires.
    std::thread till([&] {
        const QString name = QStringLiteral("till2");
        {
            QSqlDatabase d = QSqlDatabase::addDatabase(
                cfg.engine == db::Engine::SQLite ? QStringLiteral("QSQLITE") : QStringLiteral("QPSQL"), name);
            if (cfg.engine == db::Engine::SQLite) {
                d.setDatabaseName(cfg.sqliteFile);
                // Waits up to 10 s for a locked SQLite file instead of failing, so the backup's
                // locks do not end the sales.
                d.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
            } else {
                d.setHostName(cfg.host);
                d.setPort(cfg.port);
                d.setDatabaseName(cfg.name);
                d.setUserName(cfg.user);
            }
            if (d.open()) {
                // Sheet numbers start at 1000, clear of the 20 sold before. Selling goes on until
                // stop is set and at least 10 sheets have been tried. Each sale is one
                // transaction, and sold counts only commits.
                for (int n = 1000; !stop || n < 1010; ++n) {
                    const QString no = sheetNo(n);
                    d.transaction();
                    QSqlQuery q(d);
                    q.prepare(QStringLiteral(
                        "insert into pos_payflow(sheetno,zje,fs,operdate) values(?,30,'销售','2026-12-13')"));
                    q.addBindValue(no);
                    bool ok = q.exec();
                    for (int i = 1; ok && i <= kLines; ++i) {
                        q.prepare(QStringLiteral(
                            "insert into pos_saleflow(sheetno,spno,spsl,spsj,idno) values(?,'1001',1,10,?)"));
                        q.addBindValue(no);
                        q.addBindValue(i);
                        ok = q.exec();
                    }
                    if (ok && d.commit()) ++sold;
                    else d.rollback();
                }
                d.close();
            }
        }
        QSqlDatabase::removeDatabase(name);
    });
    // Waiting for 5 concurrent sales puts the backup in the middle of live traffic. Waiting for 5
    // more afterwards ensures sales exist that the backup lacks.
    QVERIFY(QTest::qWaitFor([&] { return sold >= 5; }, 30000));
    const QString folder = env.path(QStringLiteral("bk"));
    QVERIFY(QDir().mkpath(folder));
    const QString file = takeBackup(folder, QDateTime::currentDateTime());
    const int soldAtBackup = sold;
    QVERIFY(QTest::qWaitFor([&] { return sold >= soldAtBackup + 5; }, 30000));
    stop = true;
    till.join();
    QVERIFY(!file.isEmpty());
    const QStringList inBackup = sheetsInBackup(file);
    const QStringList before = sheets();
    // At least the 20 earlier sales plus the 5 waited for before the backup.
    QVERIFY(inBackup.size() >= 25);
    QVERIFY2(before.size() > inBackup.size(), "sales after the backup");

    const QString oldName = db::configFromSettings().name;
    // 数据恢复 from the menu, as the administrator.
    session().operName = QStringLiteral("1001");
    session().loggedIn = 1;
    Tform_main w;
    // The file path answers the file prompt, and Yes confirms the restore question.
    env.messages.inputs = {file};
    env.messages.answers = {msg::Answer::Yes};
    w.findChild<QAction*>(QStringLiteral("N106"))->trigger();
    QVERIFY2(env.messages.last().startsWith(QStringLiteral("数据恢复成功！")),
             qPrintable(env.messages.texts().join('|')));
    // The question showed the newest sale of the backup.
    const QString question = env.messages.shown.at(env.messages.shown.size() - 2).text;
    QVERIFY2(question.contains(inBackup.last()) && question.contains(QString::number(inBackup.size())),
             qPrintable(question));
    QVERIFY(db::isOpen());
    // whole() demands 3 lines for every sheet, so a sale the backup caught half-written would fail
    // here.
    QCOMPARE(sheets(), whole(inBackup));
    // The program goes on selling on the restored database.
    QVERIFY(sale(sheetNo(99999)));
    if (!tdb.isPostgres()) {
        // The database as it was before is kept beside it.
        const QStringList kept = QDir(env.dataDir()).entryList({QStringLiteral("数据库_恢复前_*.db")});
        QCOMPARE(kept.size(), 1);
        QCOMPARE(sheetsInBackup(env.path(kept[0])).size(), before.size());
        QVERIFY(QDir(env.dataDir()).entryList({QStringLiteral("*.restore-*")}).isEmpty());
    } else {
        // This machine now uses the new database; the old one is left as it was.
        const QString newName = configuredName();
        QVERIFY2(newName.startsWith(oldName + QLatin1Char('_')), qPrintable(newName));
        QVERIFY(restore::movedNotice().isEmpty());
        // A till still on the old database is told where the shop went.
        db::close();
        machine::setValue(QStringLiteral("database/name"), oldName);
        QVERIFY(db::open(db::configFromSettings()));
        QCOMPARE(sheets(), before);
        QVERIFY2(restore::movedNotice().contains(newName), qPrintable(restore::movedNotice()));
    }
}

void tst_restore::badBackupRefused_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    // Rows marked sqliteOnly are kept only for tags starting with "sqlite". An empty reason passes
    // any failure text, since every string contains "".
    auto rows = [](const char* kind, const char* reason, bool sqliteOnly) {
        testdb::addRows(
            [=](const QByteArray& tag) {
                if (!sqliteOnly || tag.startsWith("sqlite"))
                    QTest::newRow(tag) << QString::fromUtf8(kind) << QString::fromUtf8(reason);
            },
            kind);
    };
    rows("text file", "", false);
    rows("other program's database", "不是本程序的数据库", true);
    rows("damaged", "", true);
}

void tst_restore::badBackupRefused() {
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    if (pgToolsMissing(tdb)) QSKIP("pg_dump is not installed");
    for (int i = 1; i <= 3; ++i) QVERIFY(sale(sheetNo(i)));
    const QString file = env.path(QStringLiteral("bad.db"));
    if (kind == QLatin1String("text file")) {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("not a backup\n");
    } else if (kind == QLatin1String("other program's database")) {
        {
            QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
            d.setDatabaseName(file);
            QVERIFY(d.open());
            QVERIFY(QSqlQuery(d).exec(QStringLiteral("create table pos_payflow(sheetno text)")));
            d.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("other"));
    } else {
        // A backup with its pages overwritten in the middle.
        const QString good = takeBackup(env.path(QString()), QDateTime::currentDateTime());
        QVERIFY(!good.isEmpty());
        QVERIFY(QFile::rename(good, file));
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.size() > 8192);
        f.seek(4096);
        f.write(QByteArray(f.size() - 8192, '\xA5'));
    }
    const QStringList before = sheets();
    session().operName = QStringLiteral("1001");
    Tform_main w;
    env.messages.inputs = {file};
    w.run(QStringLiteral("@restore"));
    QVERIFY2(env.messages.last().startsWith(QStringLiteral("数据恢复失败！")), qPrintable(env.messages.last()));
    QVERIFY2(env.messages.last().contains(reason), qPrintable(env.messages.last()));
    // No yes/no question may appear, so the file is refused before the user is asked to confirm.
    for (const MessageRecorder::Shown& s : env.messages.shown) QVERIFY(s.kind != msg::Kind::YesNo);  // never asked
    QCOMPARE(sheets(), before);
    QVERIFY(QDir(env.dataDir()).entryList({QStringLiteral("*恢复前*"), QStringLiteral("*.restore-*")}).isEmpty());
    // In LIKE, "\\_" matches a literal underscore. No database named like a restore target may
    // have been created.
    if (tdb.isPostgres())
        QCOMPARE(db::scalar(QStringLiteral("select count(*) from pg_database where datname like ?"),
                            {db::configFromSettings().name + QStringLiteral("\\_%")}),
                 QStringLiteral("0"));
}

void tst_restore::refusedWhileAnotherProcessHolds() {
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    if (pgToolsMissing(tdb)) QSKIP("pg_dump is not installed");
    for (int i = 1; i <= 3; ++i) QVERIFY(sale(sheetNo(i)));
    const QString folder = env.path(QStringLiteral("bk"));
    QVERIFY(QDir().mkpath(folder));
    const QString file = takeBackup(folder, QDateTime::currentDateTime());
    QVERIFY(!file.isEmpty());
    QVERIFY(sale(sheetNo(4)));
    const QStringList before = sheets();
    const QString name = db::configFromSettings().name;
    session().operName = QStringLiteral("1001");
    Tform_main w;
    {
        Child other;
        // The restore starts only after the child reports it has the database open.
        QVERIFY(other.start({QStringLiteral("--child-hold")}, "HOLDING"));
        env.messages.inputs = {file};
        w.run(QStringLiteral("@restore"));
        const QString said = env.messages.last();
        QVERIFY2(said.startsWith(QStringLiteral("数据恢复失败！")) && said.contains(QStringLiteral("正被其他程序使用")),
                 qPrintable(said));
        // Which program it is.
        if (!tdb.isPostgres())
            QVERIFY2(said.contains(QStringLiteral("进程 %1").arg(other.p.processId())), qPrintable(said));
        else QVERIFY2(said.contains(QStringLiteral("会话 ")), qPrintable(said));
        QCOMPARE(sheets(), before);
        // The name setting stays empty on SQLite and unchanged on PostgreSQL.
        QCOMPARE(configuredName(), tdb.isPostgres() ? name : QString());
        QVERIFY(QDir(env.dataDir()).entryList({QStringLiteral("*恢复前*"), QStringLiteral("*.restore-*")}).isEmpty());
    }
    // Once it is closed (the server notices a killed client's session end a
    // moment later) the same restore goes through.
    if (tdb.isPostgres()) QVERIFY(QTest::qWaitFor([] { return restore::holdersPostgres().isEmpty(); }, 30000));
    env.messages.clear();
    env.messages.inputs = {file};
    env.messages.answers = {msg::Answer::Yes};
    w.run(QStringLiteral("@restore"));
    QVERIFY2(env.messages.last().startsWith(QStringLiteral("数据恢复成功！")),
             qPrintable(env.messages.texts().join('|')));
    // The result must match the backup, so sheet 4, sold after the backup, is gone.
    QCOMPARE(sheets(), whole(sheetsInBackup(file)));
}

void tst_restore::killedRestoreLeavesOldOrNew() {
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    if (pgToolsMissing(tdb)) QSKIP("pg_dump is not installed");
    // A database of some size, so that copying it takes a good part of a
    // restore and the kills land there too (about 30 MB on SQLite).
    {
        db::Transaction tx;
        for (int i = 1; i <= 1500; ++i) QVERIFY(sale(sheetNo(i)));
        const QString pad(50000, QLatin1Char('x'));
        // 600 rows of about 50 KB each give the SQLite file its size; PostgreSQL gets none of
        // them.
        for (int i = 0; i < (tdb.isPostgres() ? 0 : 600); ++i)
            QVERIFY(db::exec(QStringLiteral("insert into gys_info(gysno,gysmc) values(?,?)"),
                             {QString::number(i), pad + QString::number(i)}));
        QVERIFY(tx.commit());
    }
    const QString folder = env.path(QStringLiteral("bk"));
    QVERIFY(QDir().mkpath(folder));
    const QString file = takeBackup(folder, QDateTime::currentDateTime());
    QVERIFY(!file.isEmpty());
    const QStringList backup = whole(sheetsInBackup(file));
    // The backup holds 1500 sheets. Removing 1–499, lines first, leaves 1001 sheets, so the live
    // database differs from the backup before any restore.
    QVERIFY(db::exec(QStringLiteral("delete from pos_saleflow where sheetno<?"), {sheetNo(500)}));
    QVERIFY(db::exec(QStringLiteral("delete from pos_payflow where sheetno<?"), {sheetNo(500)}));
    QStringList current = sheets();
    // Closing here leaves the database to the children, and a kill can be judged only on a fresh
    // open.
    db::close();
    int next = 5000;
    qint64 fullRun = 0;
    int killed = 0, oldSeen = 0, newSeen = 0;
    // A run stops at 24 kills or 80 rounds. Each child sells 3 fresh sheets, and next moves on by
    // 10, so no round reuses a number. old is the live state plus those 3.
    for (int round = 0; killed < 24 && round < 80; ++round) {
        Child c;
        QVERIFY(
            c.start({QStringLiteral("--child-restore"), file, QString::number(next), QStringLiteral("3")}, "WROTE"));
        QStringList old = current;
        for (int i = 0; i < 3; ++i) old << sheetNo(next + i) + QStringLiteral(":3");
        old.sort();
        next += 10;
        QElapsedTimer t;
        t.start();
        // Round 0 runs to completion, so from then on the live database is the backup plus each
        // child's 3 sales. fullRun is at least 5 ms, and later kills land after a random
        // 0..fullRun ms.
        if (round == 0) {
            // Once to the end, to learn how long a restore takes here.
            QVERIFY(c.p.waitForFinished(120000));
            QCOMPARE(c.p.exitCode(), 0);
            fullRun = std::max<qint64>(t.elapsed(), 5);
        } else {
            QThread::msleep(QRandomGenerator::global()->bounded(int(fullRun) + 1));
            // A child that had already finished is not counted as killed, but its result is still
            // checked.
            if (c.p.state() != QProcess::NotRunning) ++killed;
            c.p.kill();
            c.p.waitForFinished(10000);
        }
        // Whatever this machine's settings name now opens whole.
        if (tdb.isPostgres()) machine::setValue(QStringLiteral("database/name"), configuredName());
        QString why;
        QVERIFY2(db::open(db::configFromSettings(), &why), qPrintable(why));
        // SQLite's own integrity check must report "ok" even when the kill came in the middle of a
        // write.
        if (!tdb.isPostgres()) QCOMPARE(db::scalar(QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
        current = sheets();
        if (current == backup) ++newSeen;
        else if (current == old) ++oldSeen;
        else QFAIL(qPrintable(QStringLiteral("round %1: neither the old nor the new database").arg(round)));
        db::close();
    }
    // At least 20 kills must hit a running restore. Both outcomes must occur, so kills landed both
    // before and after the switch.
    QVERIFY2(killed >= 20, qPrintable(QString::number(killed)));
    qInfo("restores killed: %d; old database left %d times, new %d times", killed, oldSeen, newSeen);
    QVERIFY(oldSeen > 0 && newSeen > 0);
}

int main(int argc, char** argv) {
    // Child modes branch off before QApplication is created, so child processes never build the
    // GUI application.
    if (argc >= 2 && QByteArray(argv[1]).startsWith("--child-")) return childMain(argc, argv);
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    tst_restore tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_restore.moc"
