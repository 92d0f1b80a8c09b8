// 数据恢复: the dialogs and questions around the restore.
#include "admin/restoreaction.h"

#include "admin/backupschedule.h"
#include "admin/restore.h"
#include "app/permissions.h"
#include "app/screens.h"
#include "app/session.h"
#include "common/messages.h"
#include "db/db.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QThread>

namespace restoreaction {

namespace {

// Every restore failure message begins with the same heading, followed by the reason.
QString failed(const QString& why) { return QStringLiteral("数据恢复失败！\n") + why; }

// The back-office windows show the old data: they are closed first (each may
// still ask to keep its edits). False when one stays open.
bool closeWindows() {
    // Without a main window or an MDI area there is nothing to close, and the restore may go on.
    QWidget* main = screens::mainWindow();
    QMdiArea* area = main ? main->findChild<QMdiArea*>() : nullptr;
    if (!area) return true;
    area->closeAllSubWindows();
    // closeAllSubWindows sends each window a close event that it may refuse; any window still
    // listed means false.
    return area->subWindowList().isEmpty();
}

// Scheduled backups wait while the database changes hands.
struct SchedulePaused {
    // The constructor suspends the scheduler and the destructor resumes it, so every return from
    // run resumes it.
    SchedulePaused() { backupschedule::Scheduler::instance().suspend(); }
    ~SchedulePaused() { backupschedule::Scheduler::instance().resume(); }
};

// Restores the cursor on every exit from the scope, including early returns.
struct Busy {
    Busy() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~Busy() { QApplication::restoreOverrideCursor(); }
};

bool restoreSqlite(const QString& file, QWidget* parent) {
    const QString live = QFileInfo(db::configFromSettings().sqliteFile).absoluteFilePath();
    // One timestamp serves both keptName in the question and switchSqlite, so the two are given
    // the same time.
    const QDateTime now = QDateTime::currentDateTime();
    restore::Prepared p;
    QString why;
    bool ok = false;
    {
        // Copying and checking a large file takes a while: on a thread of its
        // own, the screen is repainted meanwhile.
        Busy busy;
        QEventLoop wait;
        // The thread writes ok, p and why by reference; they are read only after th->wait() below.
        QThread* th = QThread::create([&] { ok = restore::prepareSqlite(file, live, &p, &why); });
        QObject::connect(th, &QThread::finished, &wait, &QEventLoop::quit);
        th->start();
        // Repaints and timers still run, but clicks and keys are held back until the thread quits
        // the loop.
        wait.exec(QEventLoop::ExcludeUserInputEvents);
        // quit can arrive before the thread object is fully done; waiting makes the delete that
        // follows come after the thread has ended.
        th->wait();
        delete th;
    }
    if (!ok) {
        msg::warn(failed(why), parent);
        return false;
    }
    const QString question =
        QStringLiteral("备份文件：%1\n%2\n\n恢复后，现在的数据库另存为：%3\n是否用这个备份替换现在的数据库？")
            .arg(QDir::toNativeSeparators(file), restore::describe(p.summary),
                 QDir::toNativeSeparators(restore::keptName(live, now)));
    // Declining throws away the prepared copy and leaves the live file untouched.
    if (msg::yesNo(question, parent) != msg::Answer::Yes) {
        restore::discard(p);
        return false;
    }
    // Windows are closed only after the owner agrees; if one refuses to close, the prepared copy
    // is discarded.
    if (!closeWindows()) {
        restore::discard(p);
        msg::warn(failed(QStringLiteral("请先关闭其他窗口。")), parent);
        return false;
    }
    QString kept;
    {
        Busy busy;
        // On success kept holds the path the old database was saved under, for the final message.
        ok = restore::switchSqlite(p, now, &kept, &why);
    }
    if (!ok) {
        // On a failed switch the prepared copy is discarded too, before the reason is shown.
        restore::discard(p);
        msg::warn(failed(why), parent);
        return false;
    }
    msg::warn(QStringLiteral("数据恢复成功！\n恢复前的数据库已另存为：") + QDir::toNativeSeparators(kept), parent);
    return true;
}

bool restorePostgres(const QString& file, QWidget* parent) {
    QString name;
    QString why;
    restore::Summary summary;
    bool ok;
    {
        Busy busy;
        // The backup goes into a new database, whose name comes back in name; the current one is
        // not touched.
        ok = restore::restorePostgres(backup::currentSource(), file, QDateTime::currentDateTime(), &name, &summary,
                                      &why);
    }
    if (!ok) {
        msg::warn(failed(why), parent);
        return false;
    }
    const QString question = QStringLiteral(
                                 "备份已恢复到新的数据库“%1”。\n%2\n\n是否让本机改用这个数据库？"
                                 "（现在的数据库“%3”保留不动；其他收银机要把 [database] 的 name 也改为 %1。）")
                                 .arg(name, restore::describe(summary), db::configFromSettings().name);
    if (msg::yesNo(question, parent) != msg::Answer::Yes) {
        // Declining drops the database just created, so nothing is left behind.
        restore::dropPostgres(name);
        return false;
    }
    // Holders are checked again, as time passes while the question is open; any holder, or a
    // window that will not close, drops the new database.
    const QStringList others = restore::holdersPostgres();
    if (!others.isEmpty() || !closeWindows()) {
        restore::dropPostgres(name);
        // The reason names the other programs when there are any, and otherwise asks for the
        // windows to be closed.
        msg::warn(failed(others.isEmpty() ? QStringLiteral("请先关闭其他窗口。") : restore::refusedText(others)),
                  parent);
        return false;
    }
    if (!restore::switchPostgres(name, &why)) {
        restore::dropPostgres(name);
        msg::warn(failed(why), parent);
        return false;
    }
    msg::warn(QStringLiteral("数据恢复成功！\n本机现在使用数据库“%1”。\n其他收银机：把 tolvane.conf 中 [database] 的 "
                             "name 改为 %1，再重新启动本程序。")
                  .arg(name),
              parent);
    return true;
}

}  // namespace

bool run(QWidget* parent) {
    // Only the administrator name from permissions may restore; everyone else is told so and
    // nothing happens.
    if (session().operName != QLatin1String(permissions::kAdministrator)) {
        msg::warn(QStringLiteral("只有系统管理员（1001）可以恢复数据。"), parent);
        return false;
    }
    // No open database: returns quietly, without a message.
    if (!db::isOpen()) return false;
    const bool pg = db::engine() == db::Engine::PostgreSQL;
    QString file;
    if (!msg::openFile(QStringLiteral("数据恢复"),
                       pg ? QStringLiteral("数据库备份 (*.dump);;所有文件 (*)")
                          : QStringLiteral("数据库备份 (*.db);;所有文件 (*)"),
                       &file, parent))
        return false;
    // Scheduled backups wait (their connection is not another program's).
    SchedulePaused paused;
    // Another program at work on the database: said before anything is done.
    const QStringList others = pg ? restore::holdersPostgres()
                                  : restore::holders(QFileInfo(db::configFromSettings().sqliteFile).absoluteFilePath());
    // A holder found here stops the restore before any file is copied or any database is created.
    if (!others.isEmpty()) {
        msg::warn(failed(restore::refusedText(others)), parent);
        return false;
    }
    // Each branch pauses the scheduler for its whole length through paused, which lives until run
    // returns.
    return pg ? restorePostgres(file, parent) : restoreSqlite(file, parent);
}

void afterLogin(QWidget* parent) {
    // The scheduler is told of the login before the notices are read; any notice with empty text
    // is skipped.
    backupschedule::Scheduler::instance().loggedIn();
    for (const QString& text : {restore::movedNotice(), backupschedule::loginNotice()})
        if (!text.isEmpty()) msg::warn(text, parent);
}

}  // namespace restoreaction
