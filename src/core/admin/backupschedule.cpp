// Scheduled backups: settings, the claim of the schedule, the backup itself
// on a thread and connection of its own, and the removal of the oldest.
#include "admin/backupschedule.h"

#include "admin/sidelink.h"
#include "db/db.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSysInfo>
#include <QThread>
#include <QTimer>
#include <memory>

namespace backupschedule {

// Category for the log lines of both scheduled and extra backups.
Q_LOGGING_CATEGORY(lcBackup, "tolvane.backup")

namespace {

// Names of the rows in tolvane_set that hold the schedule's settings.
constexpr const char* kFolder = "backup_folder";
constexpr const char* kDaily = "backup_daily";
constexpr const char* kHours = "backup_hours";
constexpr const char* kKeep = "backup_keep";
// Any fixed number of this program's own: the advisory lock of the schedule.
constexpr const char* kScheduleLock = "7365428102";
// A part file older than this is a leftover of a till that died mid-backup.
constexpr int kStalePartHours = 24;

// This fixed-width, big-endian format makes string order equal to time order, which the lease
// check in the claim relies on.
QString stamp(const QDateTime& t) { return t.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")); }
QDateTime parsed(const QString& s) { return QDateTime::fromString(s, QStringLiteral("yyyy-MM-dd hh:mm:ss")); }

// A success clears last_error, so an error counts only while the last try is no older than the
// last success.
bool lastAttemptFailed(const State& st) { return !st.lastError.isEmpty() && st.lastTry >= st.lastOk; }

// Derived from the Source rather than the open connection, so it can be called away from the
// screen's thread.
QString suffixFor(const backup::Source& s) {
    return s.config.engine == db::Engine::PostgreSQL ? QStringLiteral(".dump") : QStringLiteral(".db");
}

// Writes a snapshot into folder under name: a part file first, then renamed.
Outcome writeInto(const backup::Source& source, const QString& folder, const QString& name) {
    Outcome out;
    const QDir dir(folder);
    if (folder.trimmed().isEmpty() || !dir.exists()) {
        out.error = QStringLiteral("备份文件夹不存在：") + QDir::toNativeSeparators(folder);
        return out;
    }
    QString target = dir.filePath(name);
    // When the name is taken, -2, -3 and so on are inserted before the suffix: Shop_…-120000.db
    // becomes Shop_…-120000-2.db. That form matches the (-\d+)? of isScheduledName, so these files
    // are rotated too.
    for (int n = 2; QFileInfo::exists(target) || QFileInfo(target).isSymLink(); ++n) {
        const QFileInfo fi(name);
        target = dir.filePath(fi.completeBaseName() + QLatin1Char('-') + QString::number(n) + QLatin1Char('.') +
                              fi.suffix());
    }
    // The temp name matches the "_*.part-*" pattern that removeOldest uses, so a part file left by
    // a till that died is swept later.
    const QString temp =
        target + QStringLiteral(".part-") + QString::number(QRandomGenerator::global()->generate(), 16);
    QString why;
    // The snapshot may have left a partial file, so it is removed on failure.
    if (!backup::snapshot(source, temp, &why)) {
        QFile::remove(temp);
        out.error = why.isEmpty() ? QStringLiteral("备份文件没有写成") : why;
        return out;
    }
    // rename() of QFile never replaces a file that appeared meanwhile.
    QFile f(temp);
    if (!f.rename(target)) {
        out.error = f.errorString();
        QFile::remove(temp);
        return out;
    }
    // Flushes the folder so the rename survives a power loss. A failure here is not reported.
    backup::syncPath(dir.absolutePath());
    out.result = Result::Taken;
    out.file = target;
    return out;
}

// The oldest scheduled backups beyond keep, and part files left by a till
// that died while writing one.
void removeOldest(const QString& folder, const QString& shop, int keep, const QDateTime& now) {
    QDir dir(folder);
    QStringList ours;
    // Sorted by name. After the shop prefix each name holds yyyyMMdd-hhmmss, so name order is age
    // order and the first entries are the oldest.
    for (const QString& n : dir.entryList(QDir::Files, QDir::Name))
        if (isScheduledName(shop, n)) ours << n;
    // Removes the first size − max(keep,1) files. With keep 3 and 5 files, indexes 0 and 1 go. A
    // keep of 0 or less still leaves one file.
    for (int i = 0; i + std::max(keep, 1) < ours.size(); ++i) {
        if (!dir.remove(ours[i])) qCWarning(lcBackup).noquote() << "cannot remove old backup" << ours[i];
        else qCInfo(lcBackup).noquote() << "old backup removed:" << ours[i];
    }
    const QString parts = shop + QStringLiteral("_*.part-*");
    for (const QFileInfo& fi : dir.entryInfoList({parts}, QDir::Files))
        if (fi.lastModified().addSecs(kStalePartHours * 3600) < now) QFile::remove(fi.absoluteFilePath());
}

State stateOf(const QStringList& row) {
    State st;
    // QStringList::value gives an empty string past the end, so a short row leaves the later
    // fields empty.
    st.holder = row.value(0);
    st.leaseUntil = row.value(1);
    st.lastTry = row.value(2);
    st.lastOk = row.value(3);
    st.lastFile = row.value(4);
    st.lastError = row.value(5);
    return st;
}

// The order here must match the indexes read in stateOf.
const char* const kStateColumns = "holder,lease_until,last_try,last_ok,last_file,last_error";

}  // namespace

Settings loadSettings() {
    Settings s;
    const db::Result r = db::query(QStringLiteral("select name,value from tolvane_set where name in (?,?,?,?)"),
                                   {QString::fromLatin1(kFolder), QString::fromLatin1(kDaily),
                                    QString::fromLatin1(kHours), QString::fromLatin1(kKeep)});
    // Names without a row keep the Settings defaults. Hours below 0 become 0, a keep of 0 or less
    // is ignored, and only "1" turns daily on.
    for (int i = 0; i < r.size(); ++i) {
        const QString name = r.value(i, 0);
        const QString value = r.value(i, 1);
        if (name == QLatin1String(kFolder)) s.folder = value;
        else if (name == QLatin1String(kDaily)) s.daily = value == QLatin1String("1");
        else if (name == QLatin1String(kHours)) s.hours = std::max(0, value.toInt());
        else if (name == QLatin1String(kKeep) && value.toInt() > 0) s.keep = value.toInt();
    }
    return s;
}

bool saveSettings(const Settings& s, QString* error) {
    const QList<QPair<const char*, QString>> rows = {{kFolder, s.folder.trimmed()},
                                                     {kDaily, s.daily ? QStringLiteral("1") : QStringLiteral("0")},
                                                     {kHours, QString::number(std::max(0, s.hours))},
                                                     {kKeep, QString::number(std::max(1, s.keep))}};
    db::Transaction tx;
    // Each name is replaced by a delete and then an insert. On the first failing statement the
    // function returns before commit, so none of the rows are committed.
    for (const auto& r : rows) {
        const QString name = QString::fromLatin1(r.first);
        if (!db::exec(QStringLiteral("delete from tolvane_set where name=?"), {name}, error)) return false;
        if (!db::exec(QStringLiteral("insert into tolvane_set(name,value) values(?,?)"), {name, r.second}, error))
            return false;
    }
    return tx.commit(error);
}

State loadState() {
    const db::Result r = db::query(
        QStringLiteral("select %1 from tolvane_backup where job='schedule'").arg(QString::fromLatin1(kStateColumns)));
    // With no row yet, the State is all empty, which lastAttemptFailed does not count as a
    // failure.
    return r.isEmpty() ? State() : stateOf(r.row(0));
}

QString shopFileName() {
    QString name = db::scalar(QStringLiteral("select dm from server")).trimmed();
    // Control characters and characters not allowed in file names become '_'. "A/B" turns into
    // "A_B".
    for (QChar& c : name)
        if (c.category() == QChar::Other_Control || QStringLiteral("/\\:*?\"<>|").contains(c)) c = QLatin1Char('_');
    while (name.startsWith(QLatin1Char('.'))) name.remove(0, 1);
    return name.isEmpty() ? QStringLiteral("Tolvane") : name;
}

bool due(const Settings& s, const State& st, const QDateTime& now, Trigger t) {
    if (!s.enabled()) return false;
    // After a failure, a login retries at once and a timer retries only once kRetryMinutes have
    // passed since the last try. An unreadable last_try also counts as due.
    if (lastAttemptFailed(st)) {
        const QDateTime tried = parsed(st.lastTry);
        return t == Trigger::Login || !tried.isValid() || tried.addSecs(kRetryMinutes * 60) <= now;
    }
    const QDateTime ok = parsed(st.lastOk);
    // The daily backup comes only with a login, and only when there has been no success yet today.
    if (s.daily && t == Trigger::Login && (!ok.isValid() || ok.date() < now.date())) return true;
    // The interval applies to any trigger. With hours 4 and the last success at 08:00, the backup
    // is due from 12:00.
    if (s.hours > 0 && (!ok.isValid() || ok.addSecs(qint64(s.hours) * 3600) <= now)) return true;
    return false;
}

QString fileName(const QString& shop, const QDateTime& now, const QString& suffix) {
    return shop + QLatin1Char('_') + now.toString(QStringLiteral("yyyyMMdd-hhmmss")) + suffix;
}

bool isScheduledName(const QString& shop, const QString& name) {
    static const QString tail = QStringLiteral("_\\d{8}-\\d{6}(-\\d+)?\\.(db|dump)$");
    // The shop name is escaped, so its dots and brackets match literally. Names from takeExtra
    // carry a label between the shop and the time, so they never match and rotation keeps them.
    return QRegularExpression(QLatin1Char('^') + QRegularExpression::escape(shop) + tail).match(name).hasMatch();
}

Job job(Trigger t, const QDateTime& now) {
    Job j;
    j.source = backup::currentSource();
    j.settings = loadSettings();
    j.shop = shopFileName();
    // host/pid identifies this process as the claimant in the lease row.
    j.holder = QSysInfo::machineHostName() + QLatin1Char('/') + QString::number(QCoreApplication::applicationPid());
    j.now = now;
    j.trigger = t;
    return j;
}

Outcome run(const Job& j) {
    Outcome out;
    const bool pg = j.source.config.engine == db::Engine::PostgreSQL;
    SideLink link;
    QString why;
    // The backup uses a connection of its own instead of the program's, so it can run on this
    // thread.
    if (!(pg ? link.openPostgres(j.source.config, &why) : link.openSqlite(j.source.config.sqliteFile, false, &why))) {
        out.error = QStringLiteral("无法连接数据库：") + why;
        qCWarning(lcBackup).noquote() << "scheduled backup: cannot connect:" << why;
        return out;
    }
    // PostgreSQL: one till at a time holds the schedule's lock; a till that
    // asks meanwhile waits a little (and then finds the backup taken), or
    // gives up when the other is still at it.
    if (pg && (!link.run(QStringLiteral("SET lock_timeout = '10s'")) ||
               !link.run(QStringLiteral("select pg_advisory_lock(%1)").arg(QLatin1String(kScheduleLock))))) {
        // Busy covers both a lock still held after 10 s and a failure to run either statement.
        out.result = Result::Busy;
        return out;
    }
    // A single stamp is used for last_try, last_ok and the lease comparison.
    const QString now = stamp(j.now);
    // The claim: one write transaction that reads the row again.
    auto claim = [&]() -> Result {
        // BEGIN IMMEDIATE takes SQLite's write lock before the read, so two tills can never both
        // read the row as free and both claim it. If the lock cannot be had, the result is Busy.
        if (!link.run(pg ? QStringLiteral("BEGIN") : QStringLiteral("BEGIN IMMEDIATE"), {}, nullptr, &why))
            return Result::Busy;
        QList<QStringList> rows;
        // On the very first run the row is created inside the same transaction. On PostgreSQL,
        // "for update" also locks the row.
        if (!link.run(QStringLiteral("insert into tolvane_backup(job) select 'schedule' where not exists "
                                     "(select 1 from tolvane_backup where job='schedule')"),
                      {}, nullptr, &why) ||
            !link.run(QStringLiteral("select %1 from tolvane_backup where job='schedule'%2")
                          .arg(QString::fromLatin1(kStateColumns), pg ? QStringLiteral(" for update") : QString()),
                      {}, &rows, &why) ||
            rows.isEmpty()) {
            link.run(QStringLiteral("ROLLBACK"));
            return Result::Failed;
        }
        const State st = stateOf(rows[0]);
        Result r = Result::Taken;
        // Only SQLite checks the lease, because PostgreSQL is serialised by the advisory lock. A
        // lease that has run out lets a new claim through when a till died without clearing
        // holder.
        if (!pg && !st.holder.isEmpty() && st.leaseUntil > now) r = Result::Busy;
        else if (!due(j.settings, st, j.now, j.trigger)) r = Result::NotDue;
        if (r != Result::Taken) {
            link.run(QStringLiteral("ROLLBACK"));
            return r;
        }
        // The lease runs kLeaseMinutes from now. The write itself happens after COMMIT, so no
        // transaction is held open during the copy.
        if (!link.run(
                QStringLiteral("update tolvane_backup set holder=?, lease_until=?, last_try=? where job='schedule'"),
                {j.holder, stamp(j.now.addSecs(kLeaseMinutes * 60)), now}, nullptr, &why) ||
            !link.run(QStringLiteral("COMMIT"), {}, nullptr, &why)) {
            link.run(QStringLiteral("ROLLBACK"));
            return Result::Failed;
        }
        return Result::Taken;
    };
    const Result claimed = claim();
    if (claimed != Result::Taken) {
        out.result = claimed;
        if (claimed == Result::Failed) {
            out.error = QStringLiteral("数据库错误：") + why;
            qCWarning(lcBackup).noquote() << "scheduled backup: cannot claim the schedule:" << why;
        }
    } else {
        out = writeInto(j.source, j.settings.folder, fileName(j.shop, j.now, suffixFor(j.source)));
        if (out.result == Result::Taken) {
            // Old files are rotated only after a new one has been written.
            removeOldest(j.settings.folder, j.shop, j.settings.keep, j.now);
            qCInfo(lcBackup).noquote() << "scheduled backup written:" << out.file;
        } else {
            qCWarning(lcBackup).noquote() << "scheduled backup failed:" << out.error;
        }
        // What happened, for the next login and the other tills.
        const bool ok = out.result == Result::Taken;
        QString e;
        // On failure, last_ok and last_file are kept, so last_try is at or after last_ok and
        // lastAttemptFailed turns true. On success, last_error is cleared.
        if (!link.run(pg ? QStringLiteral("BEGIN") : QStringLiteral("BEGIN IMMEDIATE"), {}, nullptr, &e) ||
            !link.run(ok ? QStringLiteral("update tolvane_backup set holder=NULL, lease_until=NULL, last_ok=?, "
                                          "last_file=?, last_error=NULL where job='schedule'")
                         : QStringLiteral("update tolvane_backup set holder=NULL, lease_until=NULL, last_error=? "
                                          "where job='schedule'"),
                      ok ? QStringList{now, out.file} : QStringList{out.error}, nullptr, &e) ||
            !link.run(QStringLiteral("COMMIT"), {}, nullptr, &e)) {
            link.run(QStringLiteral("ROLLBACK"));
            qCWarning(lcBackup).noquote() << "scheduled backup: cannot record the outcome:" << e;
        }
    }
    // Unlocks on every path that reached the claim.
    if (pg) link.run(QStringLiteral("select pg_advisory_unlock(%1)").arg(QLatin1String(kScheduleLock)));
    return out;
}

Outcome takeExtra(const backup::Source& source, const QString& folder, const QString& shop, const QString& label,
                  const QDateTime& now) {
    // The file is named shop_label_yyyyMMdd-hhmmss. It is taken without a claim or a state row,
    // and rotation never removes it.
    const QString name = shop + QLatin1Char('_') + label + QLatin1Char('_') +
                         now.toString(QStringLiteral("yyyyMMdd-hhmmss")) + suffixFor(source);
    Outcome out = writeInto(source, folder, name);
    if (out.result == Result::Taken) qCInfo(lcBackup).noquote() << "backup written:" << out.file;
    else qCWarning(lcBackup).noquote() << "backup failed:" << out.error;
    return out;
}

Outcome runAside(const std::function<Outcome()>& fn) {
    Outcome out;
    QEventLoop loop;
    // out is written by the thread and read here only after wait(), so the caller blocks until fn
    // ends.
    QThread* th = QThread::create([&out, fn] { out = fn(); });
    QObject::connect(th, &QThread::finished, &loop, &QEventLoop::quit);
    th->start();
    // A local loop keeps timers and painting going while user input is held back until the backup
    // ends.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    th->wait();
    delete th;
    return out;
}

Outcome beforePurge() {
    const Settings s = loadSettings();
    // Without a folder, no backup is attempted and the result is NotDue.
    if (s.folder.trimmed().isEmpty()) {
        Outcome none;
        none.result = Result::NotDue;
        return none;
    }
    const backup::Source source = backup::currentSource();
    const QString shop = shopFileName();
    const QDateTime now = QDateTime::currentDateTime();
    // Everything that needs the settings or the connection is read on this thread and captured by
    // value.
    return runAside([=] { return takeExtra(source, s.folder, shop, QStringLiteral("日结前"), now); });
}

QString loginNotice() {
    const Settings s = loadSettings();
    // Empty unless the schedule is on and the last try failed.
    if (!s.enabled()) return {};
    const State st = loadState();
    if (!lastAttemptFailed(st)) return {};
    return QStringLiteral(
               "自动备份失败（%1）：%2\n备份文件夹：%3\n程序会自动重试，请检查备份文件夹是否存在、磁盘是否已满。")
        .arg(st.lastTry, st.lastError, QDir::toNativeSeparators(s.folder));
}

// ---- The schedule of this program -----------------------------------------

Scheduler& Scheduler::instance() {
    // Never deleted, so the timer and thread handlers always have an object to run on.
    static Scheduler* s = new Scheduler;  // lives as long as the program
    return *s;
}

void Scheduler::loggedIn() {
    start(Trigger::Login);
    rearm();
}

void Scheduler::start(Trigger t) {
    // Only one backup runs at a time. Nothing starts while suspended or when no database is open.
    if (thread_ || suspended_ || !db::isOpen()) return;
    const Job j = job(t);
    if (!due(j.settings, loadState(), j.now, t)) return;  // asked again under the claim
    auto result = std::make_shared<Outcome>();
    // The Job is copied into the thread, and the shared Outcome outlives both the thread and this
    // call.
    QThread* th = QThread::create([j, result] { *result = run(j); });
    thread_ = th;
    connect(th, &QThread::finished, this, [this, th, result] {
        if (thread_ != th) return;  // already handled by suspend()
        last_ = *result;
        thread_ = nullptr;
        th->deleteLater();
        // finished is emitted only for a run that ends on its own, never for one that suspend()
        // waited out.
        emit finished();
        rearm();
    });
    th->start();
}

void Scheduler::rearm() {
    if (!timer_) {
        timer_ = new QTimer(this);
        // The timer is created on first use and is single-shot. rearm() runs again only when no
        // backup was started, because otherwise the finished handler rearms it.
        timer_->setSingleShot(true);
        timer_->setTimerType(Qt::VeryCoarseTimer);
        connect(timer_, &QTimer::timeout, this, [this] {
            start(Trigger::Timer);
            if (!thread_) rearm();
        });
    }
    timer_->stop();
    if (suspended_ || !db::isOpen()) return;
    const Settings s = loadSettings();
    if (!s.enabled()) return;
    const State st = loadState();
    const QDateTime now = QDateTime::currentDateTime();
    // Wake when the next backup or retry is due, at least every quarter of an
    // hour (another till may have taken one, the settings may have changed).
    QDateTime next = now.addSecs(15 * 60);
    // A failed last try wakes the timer at the retry time. Otherwise, with an interval set, it
    // wakes at the last success plus the interval, or now when there has been none.
    if (lastAttemptFailed(st)) next = std::min(next, parsed(st.lastTry).addSecs(kRetryMinutes * 60));
    else if (s.hours > 0) {
        const QDateTime ok = parsed(st.lastOk);
        next = std::min(next, ok.isValid() ? ok.addSecs(qint64(s.hours) * 3600) : now);
    }
    // The wait is kept between 30 s and 15 min: a next time 5 s away, or already past, waits 30 s.
    timer_->start(int(std::clamp<qint64>(now.msecsTo(next), 30 * 1000, 15 * 60 * 1000)));
}

void Scheduler::suspend() {
    suspended_ = true;
    if (timer_) timer_->stop();
    // Blocks until a running backup ends. Its finished handler then sees thread_ changed, so last_
    // is not updated.
    if (QThread* th = thread_) {
        th->wait();
        thread_ = nullptr;
        th->deleteLater();
    }
}

void Scheduler::resume() {
    suspended_ = false;
    // rearm() picks up the schedule from the stored settings and state.
    rearm();
}

}  // namespace backupschedule
