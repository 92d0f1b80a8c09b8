#pragma once
// 数据备份: a copy of the store database taken while this program and the
// other tills keep working. SQLite writes a consistent snapshot through the
// open connection (VACUUM INTO, a read transaction: a sale being recorded is
// in the copy whole or not at all); PostgreSQL runs pg_dump in its custom
// format with this machine's connection settings. The copy is written under
// a temporary name beside the target and only then given the target's name,
// so a failed backup leaves nothing behind and an existing file is never
// overwritten.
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

}  // namespace backup
