// 数据备份 from the main window: a consistent copy taken while another till is
// in the middle of recording a sale; the suffix; an existing file is never
// overwritten; a failed backup leaves no file behind.
#include "app/machinesettings.h"
#include "app/mainwindow.h"
#include "db/db.h"
#include "support/testdb.h"
#include "support/testenv.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QtTest>

namespace {

// Another till's connection to the same store database.
QSqlDatabase otherTill(const QString& name) {
    // A second, separately named connection built from the same settings, so it can hold its own
    // open transaction beside the program's connection. On SQLite the busy timeout makes it wait
    // up to 5000 ms for a lock instead of failing at once. The open result is not checked here;
    // the caller checks isOpen.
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
    d.open();
    return d;
}

// Logs the statement with its error on failure; isActive is true only after a successful exec.
bool run(QSqlDatabase& d, const QString& sql) {
    QSqlQuery q(d);
    if (!q.exec(sql)) qWarning() << sql << q.lastError().text();
    return q.isActive();
}

// Rows of the sheet in a backup: payment rows, sale lines.
QPair<int, int> sheetRows(const QString& file, const QString& sheet) {
    // The backup is opened read-only under its own connection name, and counts are taken only if
    // integrity_check answers "ok". Otherwise the result stays {-1, -1}, which no expected count
    // matches.
    if (db::engine() == db::Engine::SQLite) {
        QPair<int, int> n{-1, -1};
        {
            QSqlDatabase b = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("backupcheck"));
            b.setDatabaseName(file);
            b.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
            if (b.open()) {
                QSqlQuery q(b);
                q.exec(QStringLiteral("PRAGMA integrity_check"));
                if (q.next() && q.value(0).toString() == QLatin1String("ok")) {
                    q.exec(QStringLiteral("select count(*) from pos_payflow where sheetno='%1'").arg(sheet));
                    if (q.next()) n.first = q.value(0).toInt();
                    q.exec(QStringLiteral("select count(*) from pos_saleflow where sheetno='%1'").arg(sheet));
                    if (q.next()) n.second = q.value(0).toInt();
                }
            }
        }
        // The braces above end the QSqlDatabase and QSqlQuery before this call; removing a
        // connection still referenced makes Qt warn that it is in use.
        QSqlDatabase::removeDatabase(QStringLiteral("backupcheck"));
        return n;
    }
    // A custom-format dump: its data as text, one COPY block per table.
    QProcess p;
    p.start(QStringLiteral("pg_restore"), {QStringLiteral("--data-only"), QStringLiteral("-f"), QStringLiteral("-"), file});
    // A timeout after 60 s or a nonzero exit gives {-1, -1}, which keeps an unreadable dump apart
    // from a dump that has 0 rows of the sheet.
    if (!p.waitForFinished(60000) || p.exitCode() != 0) return {-1, -1};
    QPair<int, int> n{0, 0};
    // Points at the counter of the COPY block being read. Another table's COPY or the "\."
    // terminator resets it, so only data lines of the two tables count. A line counts only when
    // its first field is the sheet number followed by a tab.
    int* table = nullptr;
    for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("COPY public.pos_payflow "))) table = &n.first;
        else if (line.startsWith(QLatin1String("COPY public.pos_saleflow "))) table = &n.second;
        else if (line.startsWith(QLatin1String("COPY "))) table = nullptr;
        else if (line == QLatin1String("\\.")) table = nullptr;
        else if (table && line.startsWith(sheet + QLatin1Char('\t'))) ++*table;
    }
    return n;
}

// The messages shown (file dialogs left out).
QStringList said(const MessageRecorder& m) {
    // Drops SaveFile entries, which record the answered file dialogs, so only message texts
    // remain.
    QStringList out;
    for (const MessageRecorder::Shown& s : m.shown)
        if (s.kind != msg::Kind::SaveFile) out << s.text;
    return out;
}

// Files matching *.part-* left in the folder; the tests expect none after a backup, successful or
// not.
QStringList leftovers(const QString& dir) {
    return QDir(dir).entryList({QStringLiteral("*.part-*")}, QDir::Files);
}

}  // namespace

class tst_backup : public QObject {
    Q_OBJECT
private slots:
    void backupDuringSale_data() { testdb::addRows(); }
    void backupDuringSale();
    void existingFileIsKept_data() { testdb::addRows(); }
    void existingFileIsKept();
    void failedDumpLeavesNothing_data() { testdb::addRows(); }
    void failedDumpLeavesNothing();
};

void tst_backup::backupDuringSale() {
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    if (tdb.isPostgres())
        REQUIRE_INSTALLED(!testenv::program(QStringLiteral("pg_dump")).isEmpty() &&
                              !testenv::program(QStringLiteral("pg_restore")).isEmpty(),
                          "pg_dump and pg_restore");
    Tform_main w;
    const QString sheet = QStringLiteral("8826121300001");
    {
        QSqlDatabase till = otherTill(QStringLiteral("till2"));
        QVERIFY2(till.isOpen(), qPrintable(till.lastError().text()));
        // The other till has written the sale's lines but not yet its payment
        // row, nor committed.
        QVERIFY(till.transaction());
        // Three sale lines go into an open, uncommitted transaction; the backup taken next must
        // not contain them, so it is checked for (0, 0).
        for (int i = 1; i <= 3; ++i)
            QVERIFY(run(till, QStringLiteral("insert into pos_saleflow(sheetno,spno,spsl,spsj,idno) values('%1','1001',1,12,%2)")
                                  .arg(sheet).arg(i)));
        // The queued answer to the save-file dialog is the name "during".
        env.messages.inputs = {env.path(QStringLiteral("during"))};
        w.findChild<QAction*>(QStringLiteral("N16"))->trigger();  // 数据备份
        // Committing the payment row after the first backup means the second one must hold 1
        // payment row and 3 lines.
        QVERIFY(run(till, QStringLiteral("insert into pos_payflow(sheetno,zje,operdate) values('%1',36,'2026-12-13')").arg(sheet)));
        QVERIFY(till.commit());
        env.messages.inputs = {env.path(QStringLiteral("after.db"))};
        w.findChild<QAction*>(QStringLiteral("SpeedButton11"))->trigger();  // 备份
        till.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("till2"));
    QCOMPARE(said(env.messages), (QStringList{QStringLiteral("备份成功！"), QStringLiteral("备份成功！")}));
    const QString suffix = tdb.isPostgres() ? QStringLiteral(".dump") : QStringLiteral(".db");
    // The suffix is always appended, also to a name that ends in it already.
    QVERIFY(QFile::exists(env.path(QStringLiteral("during") + suffix)));
    QVERIFY(QFile::exists(env.path(QStringLiteral("after.db") + suffix)));
    QCOMPARE(sheetRows(env.path(QStringLiteral("during") + suffix), sheet), qMakePair(0, 0));
    QCOMPARE(sheetRows(env.path(QStringLiteral("after.db") + suffix), sheet), qMakePair(1, 3));
    QVERIFY(leftovers(env.dataDir()).isEmpty());
    // The program goes on working on its connection.
    QVERIFY(db::exec(QStringLiteral("delete from pos_saleflow where sheetno=?"), {sheet}));
    QCOMPARE(db::scalar(QStringLiteral("select count(*) from pos_payflow")), QStringLiteral("1"));
}

void tst_backup::existingFileIsKept() {
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    if (tdb.isPostgres()) REQUIRE_INSTALLED(!testenv::program(QStringLiteral("pg_dump")).isEmpty(), "pg_dump");
    Tform_main w;
    const QString suffix = tdb.isPostgres() ? QStringLiteral(".dump") : QStringLiteral(".db");
    // The file to keep already has the suffixed name that the answer "old" turns into.
    const QString target = env.path(QStringLiteral("old") + suffix);
    {
        QFile f(target);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("yesterday's backup");
    }
    env.messages.inputs = {env.path(QStringLiteral("old"))};
    w.run(QStringLiteral("@backup"));
    QCOMPARE(said(env.messages).size(), 1);
    QVERIFY2(env.messages.last().startsWith(QStringLiteral("备份失败！")), qPrintable(env.messages.last()));
    QFile f(target);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("yesterday's backup"));
    QVERIFY(leftovers(env.dataDir()).isEmpty());
    // Cancelling the dialog does nothing.
    env.messages.clear();
    w.run(QStringLiteral("@backup"));
    QVERIFY(said(env.messages).isEmpty());
    if (!tdb.isPostgres()) {
        // The name that would be the live database itself is refused.
        env.messages.inputs = {QFileInfo(db::configFromSettings().sqliteFile).absoluteFilePath().chopped(3)};
        w.run(QStringLiteral("@backup"));
        QVERIFY2(env.messages.last().startsWith(QStringLiteral("备份失败！")), qPrintable(env.messages.last()));
        QCOMPARE(db::scalar(QStringLiteral("select userid from userinfo")), QStringLiteral("1001"));
    }
}

void tst_backup::failedDumpLeavesNothing() {
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    // Each engine gets its own way to fail. On SQLite it is a target in a folder that does not
    // exist.
    if (!tdb.isPostgres()) {
        // A folder that does not exist: the copy fails and nothing is made.
        env.messages.inputs = {env.path(QStringLiteral("missing/b"))};
    } else {
        // A dump program that writes half a file and then fails.
        const QString fake = env.path(QStringLiteral("fake_pg_dump"));
        QFile f(fake);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The script writes "partial" into the file named by its --file= argument, prints an error
        // on stderr and exits with 1.
        f.write("#!/bin/sh\nfor a in \"$@\"; do case \"$a\" in --file=*) echo partial > \"${a#--file=}\";; esac; done\n"
                "echo 'pg_dump: error: connection lost' >&2\nexit 1\n");
        f.close();
        // The script must be executable by its owner to be started in place of pg_dump, which the
        // database/pg_dump setting points at.
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        machine::setValue(QStringLiteral("database/pg_dump"), fake);
        env.messages.inputs = {env.path(QStringLiteral("b"))};
    }
    Tform_main w;
    w.run(QStringLiteral("@backup"));
    QCOMPARE(said(env.messages).size(), 1);
    QVERIFY2(env.messages.last().startsWith(QStringLiteral("备份失败！")), qPrintable(env.messages.last()));
    // On PostgreSQL the failure message must carry the dump program's stderr text.
    if (tdb.isPostgres()) QVERIFY2(env.messages.last().contains(QStringLiteral("connection lost")), qPrintable(env.messages.last()));
    // The half-written dump must be gone, with no part files left behind, and the main connection
    // still open and answering.
    QVERIFY(!QFile::exists(env.path(QStringLiteral("b.dump"))));
    QVERIFY(leftovers(env.dataDir()).isEmpty());
    QVERIFY(db::isOpen());
    QCOMPARE(db::scalar(QStringLiteral("select userid from userinfo")), QStringLiteral("1001"));
}

QTEST_MAIN(tst_backup)
#include "tst_backup.moc"
