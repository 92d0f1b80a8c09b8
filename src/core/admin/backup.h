#pragma once
// 数据备份: a copy of the store database taken while this program and the
// other tills keep working. SQLite writes a consistent snapshot through the
// open connection (VACUUM INTO, a read transaction: a sale being recorded is
// in the copy whole or not at all); PostgreSQL runs pg_dump in its custom
// format with this machine's connection settings. The copy is written under
// a temporary name beside the target and only then given the target's name,
// so a failed backup leaves nothing behind and an existing file is never
// overwritten.
#include "db/db.h"

#include <QString>

namespace backup {

// The suffix appended to the name the user typed: ".db" for SQLite, ".dump"
// for PostgreSQL (always appended, also to a name that already ends so).
QString suffix();
// The file the backup is written to for the name the user typed.
QString targetFor(const QString& typed);

// Writes the backup to exactly `target`. False (with a reason) when the file
// exists, names the live database, or the copy fails.
bool write(const QString& target, QString* error = nullptr);

// The pg_dump program used (settings key "database/pg_dump", else on PATH).
QString pgDumpProgram();

// What a backup taken away from the screen's thread needs, read on that
// thread (this machine's settings are read there only): the database this
// machine uses, a SQLite file name made absolute, and the dump program.
struct Source {
    db::Config config;
    QString pgDump;
};
Source currentSource();

// Writes the same consistent snapshot as write() to `temp`, on a connection
// of its own, so it may run on any thread: SQLite through VACUUM INTO on a
// new connection to the database file (SQLite itself opens the file, so the
// locks of the open connection are untouched), PostgreSQL through pg_dump.
// The file is on the disk (flushed) when it returns true.
bool snapshot(const Source& source, const QString& temp, QString* error = nullptr);

// A libpq connection string for the configured server; a password given in
// the options is handed back apart (it goes through the environment).
QString connInfo(const db::Config& c, QString* password = nullptr);

// A free name beside target for writing it ("target.part-…"), empty when
// none can be found.
QString tempBeside(const QString& target);
// Flushes a written file, or a folder after a rename in it, to the disk.
bool syncPath(const QString& path);

}  // namespace backup
