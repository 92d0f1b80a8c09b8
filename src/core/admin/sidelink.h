#pragma once
// A connection of its own to the store database (or to a backup file), for
// work that runs away from the screen's thread (scheduled backups) or on a
// database the program has not opened (checking a backup before a restore).
// SQLite opens the file through its own library, so the locks of the
// program's connection are untouched; PostgreSQL connects with libpq. Values
// are bound as texts; cells come back as texts (null as empty). Used by one
// thread at a time.
#include "db/db.h"

#include <QList>
#include <QString>
#include <QStringList>

struct sqlite3;
struct pg_conn;

class SideLink {
public:
    SideLink() = default;
    ~SideLink();
    SideLink(const SideLink&) = delete;
    SideLink& operator=(const SideLink&) = delete;

    // Opens the SQLite file (it must exist; readOnly opens it for reading
    // only) or connects to the PostgreSQL database of config.
    bool openSqlite(const QString& file, bool readOnly, QString* error = nullptr);
    bool openPostgres(const db::Config& config, QString* error = nullptr);
    bool isOpen() const { return sqlite_ || pg_; }
    bool isPostgres() const { return pg_ != nullptr; }
    void close();

    // Runs one statement with the values bound to "?" in order; rows (if
    // any) as texts. False with the database's words in *error.
    bool run(const QString& sql, const QStringList& binds = {}, QList<QStringList>* rows = nullptr,
             QString* error = nullptr);
    // The first cell of the first row, empty when none or failed.
    QString scalar(const QString& sql, const QStringList& binds = {});

private:
    sqlite3* sqlite_ = nullptr;
    pg_conn* pg_ = nullptr;
};
