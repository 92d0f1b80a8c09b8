#pragma once
// 数据恢复: brings a backup back as the store database.
//
// SQLite: the backup is copied beside the database under a part name and the
// copy is checked (integrity_check, this program's tables, its newest sale);
// after the user's yes, and only while no other program has the database
// open, the current database is kept beside it under a dated name (a second
// name of the same file), any hot journal or log is merged into it, its
// -wal/-shm are removed and the checked copy is renamed over it in one step.
// A restore cut off at any moment leaves either the old or the new database.
//
// PostgreSQL: pg_restore loads the dump into a new database on the same
// server, which is checked the same way; this machine's [database] name is
// switched to it only after the user's yes. The other tills follow by
// setting the same name (they are told at their next start).
#include "admin/backup.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

class SideLink;

namespace restore {

// What a backup holds, shown before the user confirms.
struct Summary {
    int sheets = 0;
    QString newestSheet;
    QString newestDate;
};
// One line for the question: the newest sale and the number of sheets.
QString describe(const Summary& s);

// Checks the database on link: integrity (SQLite), this program's tables and
// columns, and reads its newest sale. False with the reason.
bool check(SideLink& link, Summary* summary, QString* error);

// ---- SQLite ----
struct Prepared {
    QString part;  // the checked copy beside the live database
    Summary summary;
};
// Copies backupFile beside liveFile, flushes and checks the copy. On failure
// nothing is left behind.
bool prepareSqlite(const QString& backupFile, const QString& liveFile, Prepared* out, QString* error);
void discard(const Prepared& p);
// Other processes that have the database (or its -wal/-shm/-journal) open or
// locked, as "进程 1234（tolvane）"; this process is left out.
QStringList holders(const QString& liveFile);
// The name the current database is kept under: "<name>_恢复前_<time>.db".
QString keptName(const QString& liveFile, const QDateTime& now);
// Replaces liveFile by the prepared copy. Every connection of this process to
// liveFile must be closed. *keptAs: where the old database is now.
bool replaceSqlite(const Prepared& p, const QString& liveFile, const QDateTime& now, QString* keptAs, QString* error);
// The whole exchange for the program's open database: closes the connection,
// refuses while another program holds the file, replaces it and opens it
// again (also after a refusal or failure).
bool switchSqlite(const Prepared& p, const QDateTime& now, QString* keptAs, QString* error);

// ---- PostgreSQL ----
// Other sessions on the program's database (other tills, other programs).
QStringList holdersPostgres();
// Loads the dump into a new database named after the current one and the
// time, and checks it. On failure the new database is dropped again.
bool restorePostgres(const backup::Source& source, const QString& dumpFile, const QDateTime& now, QString* newName,
                     Summary* summary, QString* error);
// Drops a database made by restorePostgres (the user said no).
bool dropPostgres(const QString& name, QString* error = nullptr);
// Makes newName this machine's database and opens it.
bool switchPostgres(const QString& newName, QString* error);

// The pg_restore program (settings key "database/pg_restore", else on PATH).
QString pgRestoreProgram();

// Told at login on a PostgreSQL database that a restore on another machine
// replaced: where the shop's data is now. Empty otherwise.
QString movedNotice();

// The message that refuses a restore while others hold the database.
QString refusedText(const QStringList& holders);

}  // namespace restore
