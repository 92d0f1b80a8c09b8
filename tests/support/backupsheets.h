#pragma once
// The sheet numbers a backup file holds, sorted: an SQLite backup (.db) read
// on a connection of its own, a PostgreSQL dump (.dump) read back through
// pg_restore. "<unreadable>" alone when the file cannot be read.
#include <QString>
#include <QStringList>

QStringList sheetsInBackup(const QString& file);
