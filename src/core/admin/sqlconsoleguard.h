#pragma once
// What a statement typed into 执行语句 may do on SQLite, decided by SQLite's
// own authorizer while that statement is prepared and run on the shared
// connection, and removed right after (the program's own statements never
// see it). Allowed: reading and changing the shop's tables, creating,
// altering and dropping its tables and indexes. Refused: the users' table
// (passwords and permissions) and the table of the stored access codes,
// other database files (ATTACH, DETACH, VACUUM INTO, VACUUM), extensions,
// PRAGMAs that change anything, triggers, views and temporary objects (they
// would run or be read later by the till with its full rights), virtual
// tables and transaction control (each console statement takes effect on its
// own).
#include "db/db.h"

#include <QString>
#include <QVariantList>

struct sqlite3;

namespace sqlconsole::guard {

// The tables no console statement may read or write, lower case.
const QStringList& protectedTables();

// Runs one statement on h with the console's authorizer in force, its values
// bound to the "?" in order. A refused statement fails with the database's
// own words followed by a line saying what was refused.
db::Result run(sqlite3* h, const QString& sql, const QVariantList& binds = {});

}  // namespace sqlconsole::guard
