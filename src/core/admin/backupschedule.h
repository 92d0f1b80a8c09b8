#pragma once
// Scheduled backups of the store database, an option of the shop (off until a
// backup folder is set): at the first login of the day and/or every N hours,
// the same consistent snapshot as 数据备份 is written into the shop's backup
// folder as "<shop name>_<yyyyMMdd-hhmmss>.db" (".dump" on PostgreSQL), under
// a temporary name first and renamed when complete; the oldest beyond the
// number to keep are removed only after a new one succeeded. A failure is
// logged, kept in the database for the next login to tell, and retried.
//
// The settings are rows of tolvane_set (one set for the whole shop); what
// happened is the row 'schedule' of tolvane_backup. Only one till takes the
// scheduled backup at a time, decided by the database:
// - SQLite: the row is claimed in a write transaction (BEGIN IMMEDIATE) that
//   re-reads it, checks that the backup is still due and that no other till
//   holds an unexpired lease, and writes this till's name with a lease time;
//   a till that dies mid-backup leaves a lease that expires by itself.
// - PostgreSQL: a session advisory lock, held on the backup's own connection
//   for the whole backup (released by the server if the till dies; another
//   till waits for it up to 10 seconds, then leaves it), and the row read and
//   claimed under it with SELECT … FOR UPDATE.
// The work runs on a thread of its own with a connection of its own, never
// on the screen's thread and never inside a sale's transaction.
#include "admin/backup.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

class QThread;
class QTimer;

namespace backupschedule {

struct Settings {
    QString folder;      // empty: no scheduled backups
    bool daily = false;  // at the first login of the day
    int hours = 0;       // every N hours, 0: not by the hour
    int keep = 7;        // how many scheduled backups to keep
    bool enabled() const { return !folder.trimmed().isEmpty() && (daily || hours > 0); }
};

// The row 'schedule' of tolvane_backup; times as yyyy-MM-dd hh:mm:ss.
struct State {
    QString holder;      // the till taking the backup now
    QString leaseUntil;  // its claim ends then
    QString lastTry;     // the last attempt began
    QString lastOk;      // the last backup that succeeded
    QString lastFile;    // and its file
    QString lastError;   // why the last attempt failed; empty after a success
};

enum class Trigger { Login, Timer };

// Minutes after a failed attempt before it is tried again, and how long a
// claim holds on SQLite.
inline constexpr int kRetryMinutes = 10;
inline constexpr int kLeaseMinutes = 60;

// Read and written on the screen's thread (db module).
Settings loadSettings();
bool saveSettings(const Settings& s, QString* error = nullptr);
State loadState();
// The shop's name as files carry it (server.dm, characters a file name
// cannot hold replaced), "Tolvane" when it is empty.
QString shopFileName();

// Whether a scheduled backup is due at `now` for this trigger.
bool due(const Settings& s, const State& st, const QDateTime& now, Trigger t);
// The file name of a backup taken at `now`, and the pattern that names the
// scheduled backups of a shop (the ones counted and removed).
QString fileName(const QString& shop, const QDateTime& now, const QString& suffix);
bool isScheduledName(const QString& shop, const QString& name);

// What a run needs; made on the screen's thread by job().
struct Job {
    backup::Source source;
    Settings settings;
    QString shop;
    QString holder;  // this till: host and process
    QDateTime now;
    Trigger trigger = Trigger::Timer;
};
Job job(Trigger t, const QDateTime& now = QDateTime::currentDateTime());

enum class Result { Taken, NotDue, Busy, Failed };
struct Outcome {
    Result result = Result::Failed;
    QString file;   // the backup written
    QString error;  // why it failed
};
// Claims the schedule, takes the backup, removes the oldest, records what
// happened. Blocks; runs on any thread.
Outcome run(const Job& job);

// A backup into the shop's folder outside the schedule, named
// "<shop>_<label>_<time>" (before 日结); not counted among the scheduled
// ones, never removed by them. Blocks; runs on any thread.
Outcome takeExtra(const backup::Source& source, const QString& folder, const QString& shop, const QString& label,
                  const QDateTime& now);

// Runs fn on a thread of its own and waits for it while the screen's events
// go on (a caller that must have the backup before going on, like 日结).
Outcome runAside(const std::function<Outcome()>& fn);

// The backup 日结 takes first when the shop has a backup folder: Taken with
// its file, Failed with the reason; NotDue when no folder is set (then no
// backup is taken, as before).
Outcome beforePurge();

// The text told at login while the last scheduled attempt failed, else empty.
QString loginNotice();

// Runs the schedule of this program: a run at each login and when the timer
// says one is due, each on a thread of its own, one at a time.
class Scheduler : public QObject {
    Q_OBJECT
public:
    static Scheduler& instance();
    // A login happened: runs now when due and sets the timer.
    void loggedIn();
    // Waits for a running backup and stops the timer (before a restore);
    // resume() starts again.
    void suspend();
    void resume();
    bool running() const { return thread_ != nullptr; }
    // What the last run that finished did.
    const Outcome& lastOutcome() const { return last_; }

signals:
    // A run on its thread ended (lastOutcome() says how).
    void finished();

private:
    Scheduler() = default;
    void start(Trigger t);
    void rearm();

    QThread* thread_ = nullptr;
    QTimer* timer_ = nullptr;
    bool suspended_ = false;
    Outcome last_;
};

}  // namespace backupschedule
