// Scheduled backups: a backup at its time (every N hours, first login of the
// day) and no more, the oldest beyond the count removed; a folder that fails
// is told at the next login and in the log and tried again; one till at a
// time; the run away from the screen's thread; 日结 takes a backup first when
// the shop has a backup folder and names it.
#include "admin/backupschedule.h"
#include "admin/backupschedulewindow.h"
#include "admin/purgedialog.h"
#include "app/applog.h"
#include "app/mainwindow.h"
#include "app/session.h"
#include "db/db.h"
#include "support/login.h"
#include "support/backupsheets.h"
#include "support/testdb.h"
#include "support/testenv.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStandardPaths>
#include <QtTest>
#include <thread>

using namespace backupschedule;

namespace {

const QDateTime kStart(QDate(2026, 12, 13), QTime(8, 0));

// The schedule of this process stopped (and its thread waited for) when a
// test ends.
struct SchedulerStopped {
    ~SchedulerStopped() {
        Scheduler::instance().suspend();
        Scheduler::instance().resume();
    }
};

bool pgToolsMissing(const TestDb& tdb) {
    return tdb.isPostgres() && (QStandardPaths::findExecutable(QStringLiteral("pg_dump")).isEmpty() ||
                                QStandardPaths::findExecutable(QStringLiteral("pg_restore")).isEmpty());
}

void sale(const QString& no, const QString& date = QStringLiteral("2026-12-13")) {
    db::Transaction tx;
    QVERIFY(db::exec(QStringLiteral("insert into pos_payflow(sheetno,zje,fs,operdate) values(?,?,?,?)"),
                     {no, QStringLiteral("20"), QStringLiteral("销售"), date}));
    for (int i = 1; i <= 2; ++i)
        QVERIFY(db::exec(QStringLiteral("insert into pos_saleflow(sheetno,spno,spsl,spsj,idno) values(?,?,?,?,?)"),
                         {no, QStringLiteral("1001"), QStringLiteral("1"), QStringLiteral("10"), i}));
    QVERIFY(tx.commit());
}

QStringList filesIn(const QString& dir) { return QDir(dir).entryList(QDir::Files | QDir::Hidden, QDir::Name); }

Settings settings(const QString& folder, bool daily, int hours, int keep) {
    Settings s;
    s.folder = folder;
    s.daily = daily;
    s.hours = hours;
    s.keep = keep;
    return s;
}

}  // namespace

class tst_backupschedule : public QObject {
    Q_OBJECT
private slots:
    void takesAtItsTimeAndKeepsCount_data();
    void takesAtItsTimeAndKeepsCount();
    void failingFolderToldAndRetried_data() { testdb::addRows(); }
    void failingFolderToldAndRetried();
    void oneTillAtATime_data() { testdb::addRows(); }
    void oneTillAtATime();
    void runsAwayFromTheScreen_data() { testdb::addRows(); }
    void runsAwayFromTheScreen();
    void purgeTakesBackupFirst_data() { testdb::addRows(); }
    void purgeTakesBackupFirst();
    void settingsWindow_data() { testdb::addRows(); }
    void settingsWindow();
};

// Steps: "minutes after the start:L(ogin)/T(imer):expected result" with
// expected T(aken) or N(ot due); then the backups left, by their times.
void tst_backupschedule::takesAtItsTimeAndKeepsCount_data() {
    QTest::addColumn<bool>("daily");
    QTest::addColumn<int>("hours");
    QTest::addColumn<int>("keep");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("left");
    auto rows = [](const char* name, bool daily, int hours, int keep, QStringList steps, QStringList left) {
        testdb::addRows([=](const QByteArray& tag) { QTest::newRow(tag) << daily << hours << keep << steps << left; },
                        name);
    };
    rows("every 2 hours, keep 3", false, 2, 3,
         {"0:T:T", "60:T:N", "119:L:N", "120:T:T", "240:T:T", "300:T:N", "360:T:T"},
         {"20261213-100000", "20261213-120000", "20261213-140000"});
    rows("first login of the day", true, 0, 5,
         {"0:T:N", "60:L:T", "120:L:N", "600:T:N", "1440:T:N", "1500:L:T", "1560:L:N"},
         {"20261213-090000", "20261214-090000"});
    rows("first login and every 8 hours, keep 2", true, 8, 2,
         {"0:L:T", "10:L:N", "480:T:T", "900:T:N", "960:T:T", "1440:L:T"}, {"20261214-000000", "20261214-080000"});
    rows("no folder: nothing", false, 0, 3, {"0:T:N", "0:L:N"}, {});
}

void tst_backupschedule::takesAtItsTimeAndKeepsCount() {
    QFETCH(bool, daily);
    QFETCH(int, hours);
    QFETCH(int, keep);
    QFETCH(QStringList, steps);
    QFETCH(QStringList, left);
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    if (pgToolsMissing(tdb)) QSKIP("pg_dump is not installed");
    QVERIFY(db::exec(QStringLiteral("update server set dm=?"), {QStringLiteral("老王/面馆")}));
    const QString folder = env.path(QStringLiteral("备份"));
    QVERIFY(QDir().mkpath(folder));
    // Files of the folder that are not scheduled backups are never removed.
    const QStringList others = {QStringLiteral("老王_面馆_日结前_20261201-080000.db"), QStringLiteral("说明.txt")};
    for (const QString& n : others) {
        QFile f(QDir(folder).filePath(n));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    QVERIFY(saveSettings(settings(left.isEmpty() && !daily && hours == 0 ? QString() : folder, daily, hours, keep)));
    int n = 0;
    for (const QString& step : steps) {
        const QDateTime now = kStart.addSecs(step.section(QLatin1Char(':'), 0, 0).toInt() * 60);
        const Trigger t = step.section(QLatin1Char(':'), 1, 1) == QLatin1String("L") ? Trigger::Login : Trigger::Timer;
        // A sale between backups: each backup holds what was sold before it.
        sale(QStringLiteral("88%1").arg(++n, 12, 10, QLatin1Char('0')));
        const Outcome o = run(job(t, now));
        const bool taken = step.endsWith(QLatin1String(":T"));
        QVERIFY2(o.result == (taken ? Result::Taken : Result::NotDue), qPrintable(step + QLatin1Char(' ') + o.error));
        if (!taken) continue;
        const QString expected = QStringLiteral("老王_面馆_") + now.toString(QStringLiteral("yyyyMMdd-hhmmss")) +
                                 (tdb.isPostgres() ? QStringLiteral(".dump") : QStringLiteral(".db"));
        QCOMPARE(QFileInfo(o.file).fileName(), expected);
        QCOMPARE(sheetsInBackup(o.file).size(), n);
        QCOMPARE(loadState().lastOk, now.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
    }
    QStringList expectedFiles = others;
    for (const QString& t : left)
        expectedFiles << QStringLiteral("老王_面馆_") + t +
                             (tdb.isPostgres() ? QStringLiteral(".dump") : QStringLiteral(".db"));
    expectedFiles.sort();
    QCOMPARE(filesIn(folder), expectedFiles);
    QVERIFY(loginNotice().isEmpty());
}

void tst_backupschedule::failingFolderToldAndRetried() {
    TestEnv env;
    SchedulerStopped stopped;
    TestDb tdb;
    START_TEST_DB(tdb);
    if (pgToolsMissing(tdb)) QSKIP("pg_dump is not installed");
    applog::install();
    const QString folder = env.path(QStringLiteral("U盘"));  // not plugged in
    QVERIFY(saveSettings(settings(folder, false, 4, 3)));
    Outcome o = run(job(Trigger::Timer, kStart));
    QCOMPARE(int(o.result), int(Result::Failed));
    QVERIFY2(o.error.contains(QStringLiteral("备份文件夹不存在")), qPrintable(o.error));
    QCOMPARE(loadState().lastError, o.error);
    // In the log.
    QFile log(applog::path());
    QVERIFY(log.open(QIODevice::ReadOnly));
    QVERIFY(QString::fromUtf8(log.readAll()).contains(QStringLiteral("scheduled backup failed: ") + o.error));
    // Tried again after a while, not at once; and at a login.
    QVERIFY(!due(loadSettings(), loadState(), kStart.addSecs(5 * 60), Trigger::Timer));
    QVERIFY(due(loadSettings(), loadState(), kStart.addSecs(5 * 60), Trigger::Login));
    QVERIFY(due(loadSettings(), loadState(), kStart.addSecs(kRetryMinutes * 60), Trigger::Timer));
    // Told at the next login, on any till.
    {
        Tform_main w;
        login::answerAsAdministrator();
        QVERIFY(w.startUp());
        QVERIFY(QTest::qWaitFor([] { return !Scheduler::instance().running(); }, 60000));
        bool told = false;
        for (const QString& t : env.messages.texts())
            told =
                told || (t.contains(QStringLiteral("自动备份失败")) && t.contains(QDir::toNativeSeparators(folder)) &&
                         t.contains(QStringLiteral("备份文件夹不存在")));
        QVERIFY2(told, qPrintable(env.messages.texts().join(QLatin1Char('|'))));
        Scheduler::instance().suspend();
        Scheduler::instance().resume();
    }
    // The disk is back: the retry succeeds and the failure is no longer told.
    QVERIFY(QDir().mkpath(folder));
    o = run(job(Trigger::Timer, QDateTime::currentDateTime().addSecs(kRetryMinutes * 60)));
    QVERIFY2(o.result == Result::Taken, qPrintable(o.error));
    QVERIFY(QFile::exists(o.file));
    QVERIFY(loadState().lastError.isEmpty());
    QVERIFY(loginNotice().isEmpty());
    // Nothing half-written stays in the folder.
    QCOMPARE(filesIn(folder), QStringList{QFileInfo(o.file).fileName()});
}

void tst_backupschedule::oneTillAtATime() {
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    if (pgToolsMissing(tdb)) QSKIP("pg_dump is not installed");
    for (int i = 1; i <= 50; ++i) sale(QStringLiteral("88%1").arg(i, 12, 10, QLatin1Char('0')));
    const QString folder = env.path(QStringLiteral("bk"));
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(saveSettings(settings(folder, false, 1, 100)));
    // Tills asking at the same moment, each on its own connection: one takes
    // the backup, the others find it taken (or being taken).
    int taken = 0;
    for (int round = 0; round < 5; ++round) {
        const QDateTime now = kStart.addSecs(round * 3600);
        std::vector<Job> jobs;
        for (int till = 0; till < 3; ++till) {
            Job j = job(Trigger::Timer, now.addSecs(till));
            j.holder = QStringLiteral("till%1").arg(till);
            jobs.push_back(j);
        }
        std::vector<Outcome> outs(jobs.size());
        std::vector<std::thread> threads;
        for (size_t i = 0; i < jobs.size(); ++i) threads.emplace_back([&, i] { outs[i] = run(jobs[i]); });
        for (std::thread& t : threads) t.join();
        int now_taken = 0;
        for (const Outcome& o : outs) {
            QVERIFY2(o.result != Result::Failed, qPrintable(o.error));
            if (o.result == Result::Taken) ++now_taken;
        }
        QCOMPARE(now_taken, 1);
        taken += now_taken;
    }
    QCOMPARE(filesIn(folder).size(), taken);
    // A till that holds the schedule keeps the others out until it is done
    // (SQLite: its lease; PostgreSQL: its lock), and no longer.
    const QDateTime later = kStart.addSecs(10 * 3600);
    if (tdb.isPostgres()) {
        QCOMPARE(db::scalar(QStringLiteral("select case when pg_try_advisory_lock(7365428102) then 1 else 0 end")),
                 QStringLiteral("1"));
        QCOMPARE(int(run(job(Trigger::Timer, later)).result), int(Result::Busy));
        QVERIFY(db::exec(QStringLiteral("select pg_advisory_unlock(7365428102)")));
    } else {
        QVERIFY(db::exec(QStringLiteral("update tolvane_backup set holder='till9', lease_until=?"),
                         {later.addSecs(60).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))}));
        QCOMPARE(int(run(job(Trigger::Timer, later)).result), int(Result::Busy));
        QCOMPARE(int(run(job(Trigger::Timer, later.addSecs(120))).result), int(Result::Taken));  // the lease ran out
        ++taken;
    }
    QCOMPARE(int(run(job(Trigger::Timer, later.addSecs(3 * 3600))).result), int(Result::Taken));
    QCOMPARE(filesIn(folder).size(), taken + 1);
}

void tst_backupschedule::runsAwayFromTheScreen() {
    TestEnv env;
    SchedulerStopped stopped;
    TestDb tdb;
    START_TEST_DB(tdb);
    if (pgToolsMissing(tdb)) QSKIP("pg_dump is not installed");
    sale(QStringLiteral("88000000000001"));
    const QString folder = env.path(QStringLiteral("bk"));
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(saveSettings(settings(folder, true, 0, 3)));
    QSignalSpy done(&Scheduler::instance(), &Scheduler::finished);
    session().operName = QStringLiteral("1001");
    Scheduler::instance().loggedIn();
    QVERIFY(Scheduler::instance().running());
    // The screen's connection goes on working meanwhile.
    sale(QStringLiteral("88000000000002"));
    QVERIFY(done.wait(60000));
    const Outcome o = Scheduler::instance().lastOutcome();
    QVERIFY2(o.result == Result::Taken, qPrintable(o.error));
    QVERIFY(!sheetsInBackup(o.file).isEmpty());
    // The second login of the day takes none.
    Scheduler::instance().loggedIn();
    QVERIFY(!Scheduler::instance().running());
    QCOMPARE(filesIn(folder).size(), 1);
}

void tst_backupschedule::purgeTakesBackupFirst() {
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    if (pgToolsMissing(tdb)) QSKIP("pg_dump is not installed");
    sale(QStringLiteral("88000000000001"), QStringLiteral("2026-02-01"));
    sale(QStringLiteral("88000000000002"), QStringLiteral("2026-03-01"));
    const QString folder = env.path(QStringLiteral("bk"));
    QVERIFY(saveSettings(settings(folder, false, 0, 3)));  // a folder, no schedule
    auto purge = [&] {
        TForm_del d;
        d.dtp1->setDate(QDate(2026, 1, 1));
        d.dtp2->setDate(QDate(2026, 2, 28));
        d.Button1->click();
    };
    // The folder is missing: no backup, so nothing is deleted.
    purge();
    QVERIFY2(env.messages.last().startsWith(QStringLiteral("日结失败！")), qPrintable(env.messages.last()));
    QVERIFY(env.messages.last().contains(QStringLiteral("备份文件夹不存在")));
    QCOMPARE(db::scalar(QStringLiteral("select count(*) from pos_payflow")), QStringLiteral("2"));
    // With the folder there: the backup first, named in the message.
    QVERIFY(QDir().mkpath(folder));
    purge();
    const QStringList files = filesIn(folder);
    QCOMPARE(files.size(), 1);
    QVERIFY2(files[0].startsWith(QStringLiteral("Tolvane_日结前_")), qPrintable(files[0]));
    const QString file = QDir(folder).filePath(files[0]);
    QCOMPARE(env.messages.last(),
             QStringLiteral("日结完毕！\n日结前的数据已备份到：") + QDir::toNativeSeparators(file));
    QCOMPARE(sheetsInBackup(file), (QStringList{QStringLiteral("88000000000001"), QStringLiteral("88000000000002")}));
    QCOMPARE(db::scalar(QStringLiteral("select count(*) from pos_payflow")), QStringLiteral("1"));
    // Such a backup is not among the scheduled ones the count removes.
    QVERIFY(!isScheduledName(QStringLiteral("Tolvane"), files[0]));
}

void tst_backupschedule::settingsWindow() {
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    const QString folder = env.path(QStringLiteral("移动硬盘"));
    {
        Tform_zdbf w;
        // Off at first: no folder.
        QVERIFY(w.edt_folder->text().isEmpty());
        QVERIFY(!loadSettings().enabled());
        w.edt_folder->setText(folder);
        w.c_daily->setChecked(true);
        w.edt_hours->setValue(6);
        w.edt_keep->setValue(14);
        // A folder that is not there is not stored.
        QVERIFY(!w.save());
        QVERIFY2(env.messages.last().startsWith(QStringLiteral("保存失败！")), qPrintable(env.messages.last()));
        QVERIFY(loadSettings().folder.isEmpty());
        QVERIFY(QDir().mkpath(folder));
        w.BitBtn1->click();
        QCOMPARE(env.messages.last(), QStringLiteral("保存成功！"));
    }
    const Settings s = loadSettings();
    QCOMPARE(s.folder, QDir(folder).absolutePath());
    QVERIFY(s.daily);
    QCOMPARE(s.hours, 6);
    QCOMPARE(s.keep, 14);
    // The window shows what the last backup did.
    QVERIFY(QDir(folder).removeRecursively());
    QCOMPARE(int(run(job(Trigger::Login, kStart)).result), int(Result::Failed));
    Tform_zdbf again;
    QCOMPARE(again.edt_hours->value(), 6);
    QVERIFY2(again.lbl_state->text().contains(QStringLiteral("备份文件夹不存在")), qPrintable(again.lbl_state->text()));
}

QTEST_MAIN(tst_backupschedule)
#include "tst_backupschedule.moc"
