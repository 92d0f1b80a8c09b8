// Making, keeping and copying the benchmark shop. The schema is the program's
// own (a new database opened through the db module); the rows are then loaded
// with the engines' own bulk paths: prepared inserts in large transactions on
// SQLite, COPY on PostgreSQL.
#include "shopstore.h"

#include "app/passwords.h"
#include "db/schema.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <chrono>
#include <libpq-fe.h>
#include <sqlite3.h>

namespace benchshop {

namespace {

// Both the version and the seed appear in the name, so changing either leaves older cached shops
// unused and builds a new one.
QString shopName() { return QStringLiteral("benchshop_v%1_%2").arg(kVersion).arg(kSeed); }

QString shopFolder() {
    // TOLVANE_BENCHSHOP, when set and not empty, replaces the default folder, which is
    // ../benchshop next to the executable.
    const QString env = qEnvironmentVariable("TOLVANE_BENCHSHOP");
    if (!env.isEmpty()) return env;
    return QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("../benchshop"));
}
QString shopFile() { return QDir(shopFolder()).absoluteFilePath(shopName() + QStringLiteral(".db")); }

void removeSqlite(const QString& file) {
    // Removes the database together with its WAL, shared-memory and rollback-journal files,
    // whichever of them exist.
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) QFile::remove(file + QLatin1String(suffix));
}

// --- SQLite -----------------------------------------------------------------

class SqliteSink : public Sink {
public:
    explicit SqliteSink(sqlite3* db) : db_(db) {}
    ~SqliteSink() override {
        for (sqlite3_stmt* s : stmts_) sqlite3_finalize(s);
    }
    // Builds "insert into name(a,b) values(?,?)" once per table. A statement that fails to prepare
    // is still stored as null, so later handles keep their positions, and row() then refuses it.
    int table(const std::string& name, const std::vector<std::string>& columns) override {
        std::string sql = "insert into " + name + "(", marks;
        for (size_t i = 0; i < columns.size(); ++i) {
            sql += (i ? "," : "") + columns[i];
            marks += i ? ",?" : "?";
        }
        sql += ") values(" + marks + ")";
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &s, nullptr) != SQLITE_OK) error_ = sqlite3_errmsg(db_);
        stmts_.push_back(s);
        return int(stmts_.size()) - 1;
    }
    bool row(int t, const Row& values) override {
        sqlite3_stmt* s = stmts_[size_t(t)];
        if (!s) return false;
        for (size_t i = 0; i < values.size(); ++i) {
            // SQLITE_STATIC is used because the strings in `values` outlive the step below. The
            // statement is reset right after the step, so each row starts from a fresh execution.
            if (values[i]) sqlite3_bind_text(s, int(i) + 1, values[i]->data(), int(values[i]->size()), SQLITE_STATIC);
            else sqlite3_bind_null(s, int(i) + 1);
        }
        const int rc = sqlite3_step(s);
        sqlite3_reset(s);
        if (rc != SQLITE_DONE) {
            error_ = sqlite3_errmsg(db_);
            return false;
        }
        // Large transactions, not one for the whole shop.
        if (++rows_ % 500000 == 0) return exec("COMMIT") && exec("BEGIN");
        return true;
    }
    bool finish() override { return true; }
    std::string error() const override { return error_; }

    // Runs one statement. SQLite's message is kept as the sink's error and then freed.
    bool exec(const char* sql) {
        char* e = nullptr;
        if (sqlite3_exec(db_, sql, nullptr, nullptr, &e) == SQLITE_OK) return true;
        error_ = e ? e : "sqlite error";
        sqlite3_free(e);
        return false;
    }

private:
    sqlite3* db_;
    std::vector<sqlite3_stmt*> stmts_;
    std::string error_;
    long long rows_ = 0;
};

// --- PostgreSQL ---------------------------------------------------------------

// Each table's rows are gathered in COPY text form and sent a few megabytes at a time.
class CopySink : public Sink {
public:
    explicit CopySink(PGconn* c) : c_(c) {}
    // Only builds the COPY statement; nothing is sent until that table's buffer is flushed.
    int table(const std::string& name, const std::vector<std::string>& columns) override {
        std::string head = "COPY " + name + "(";
        for (size_t i = 0; i < columns.size(); ++i) head += (i ? "," : "") + columns[i];
        tables_.push_back({head + ") FROM STDIN", {}});
        return int(tables_.size()) - 1;
    }
    bool row(int t, const Row& values) override {
        std::string& b = tables_[size_t(t)].buffer;
        for (size_t i = 0; i < values.size(); ++i) {
            if (i) b += '\t';
            // Uses COPY text format: a null is \N, and backslash, tab, newline and carriage return
            // are escaped, so "a\tb" goes out as a, backslash, t, b.
            if (!values[i]) {
                b += "\\N";
                continue;
            }
            for (char ch : *values[i]) {
                if (ch == '\\' || ch == '\t' || ch == '\n' || ch == '\r') b += '\\';
                b += ch == '\t' ? 't' : ch == '\n' ? 'n' : ch == '\r' ? 'r' : ch;
            }
        }
        b += '\n';
        // A table's rows are sent once its buffer reaches 8 MiB, and the rest at finish().
        return b.size() < (8u << 20) || flush(tables_[size_t(t)]);
    }
    bool finish() override {
        for (Table& t : tables_)
            if (!flush(t)) return false;
        return true;
    }
    std::string error() const override { return error_; }

private:
    struct Table {
        std::string copy, buffer;
    };
    // Each flush is a COPY of its own, so one table may be loaded in several COPYs. The results
    // are drained until none remain, so the connection is free for the next statement, and the
    // buffer is emptied whether the flush succeeded or not.
    bool flush(Table& t) {
        if (t.buffer.empty()) return true;
        PGresult* r = PQexec(c_, t.copy.c_str());
        const bool started = PQresultStatus(r) == PGRES_COPY_IN;
        PQclear(r);
        bool ok = started && PQputCopyData(c_, t.buffer.data(), int(t.buffer.size())) == 1 &&
                  PQputCopyEnd(c_, nullptr) == 1;
        while ((r = PQgetResult(c_))) {
            ok = ok && PQresultStatus(r) == PGRES_COMMAND_OK;
            PQclear(r);
        }
        if (!ok) error_ = PQerrorMessage(c_);
        t.buffer.clear();
        return ok;
    }
    PGconn* c_;
    std::vector<Table> tables_;
    std::string error_;
};

QString pgWord(const QString& key, const QString& fallback = {}) {
    // Picks key=value words out of TOLVANE_TEST_PG: with "host=db port=5433", pgWord("port") is
    // "5433", and a missing key gives the fallback.
    for (const QString& part : postgresServer().split(QLatin1Char(' '), Qt::SkipEmptyParts))
        if (part.startsWith(key + QLatin1Char('='))) return part.mid(key.size() + 1);
    return fallback;
}

// Settings for the db module; host and port fall back to localhost and 5432.
db::Config pgConfig(const QString& name) {
    db::Config c;
    c.engine = db::Engine::PostgreSQL;
    c.host = pgWord(QStringLiteral("host"), QStringLiteral("localhost"));
    c.port = pgWord(QStringLiteral("port"), QStringLiteral("5432")).toInt();
    c.user = pgWord(QStringLiteral("user"));
    c.name = name;
    return c;
}

PGconn* pgConnect(const QString& database) {
    // Appends the database name to the server words from TOLVANE_TEST_PG, so the same settings
    // reach any database.
    const QByteArray info = (postgresServer() + QStringLiteral(" dbname=") + database).toUtf8();
    PGconn* c = PQconnectdb(info.constData());
    PQsetNoticeProcessor(c, [](void*, const char*) {}, nullptr);  // "does not exist, skipping" and the like
    return c;
}

// Only a finished command counts as success; a query that returns rows counts as a failure here.
bool pgExec(PGconn* c, const std::string& sql, std::string* error) {
    PGresult* r = PQexec(c, sql.c_str());
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
    if (!ok) *error = PQerrorMessage(c);
    PQclear(r);
    return ok;
}

// Works through the maintenance database "postgres" on a connection of its own, closed before
// returning. `found` is true only for a query that returned at least one row.
bool pgAdmin(const QString& sql, QString* error, bool* found = nullptr) {
    PGconn* c = pgConnect(QStringLiteral("postgres"));
    PGresult* r = PQexec(c, sql.toUtf8().constData());
    const ExecStatusType st = PQresultStatus(r);
    const bool ok = PQstatus(c) == CONNECTION_OK && (st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK);
    if (!ok && error) *error = QString::fromUtf8(PQerrorMessage(c));
    if (found) *found = ok && st == PGRES_TUPLES_OK && PQntuples(r) > 0;
    PQclear(r);
    PQfinish(c);
    return ok;
}

// The program's indexes (other than primary keys), by name and statement:
// dropped before the bulk load and made again after it, which is quicker than
// keeping them up to date row by row.
std::vector<std::pair<std::string, std::string>> programIndexes() {
    // Takes only CREATE INDEX statements, so primary keys stay in place during the load.
    std::vector<std::pair<std::string, std::string>> out;
    for (const QString& s : schema::createStatements())
        if (s.startsWith(QStringLiteral("CREATE INDEX"))) {
            // "CREATE INDEX [IF NOT EXISTS] name ON …"
            const int at = s.startsWith(QStringLiteral("CREATE INDEX IF NOT EXISTS ")) ? 5 : 2;
            // The name is the third word, or the sixth after IF NOT EXISTS: in "CREATE INDEX IF
            // NOT EXISTS ix ON t(a)" that is "ix".
            out.push_back({s.section(QLatin1Char(' '), at, at).toStdString(), s.toStdString()});
        }
    return out;
}

// Runs on the connection the db module currently has open, and stops at the first failure.
bool applySettings(QString* error) {
    for (const std::string& s : settingsSql())
        if (!db::exec(QString::fromStdString(s), {}, error)) return false;
    return true;
}

// Builds under a ".part" name and renames it only when complete. ensure() checks the final name,
// so a half-built shop is never taken for a finished one, and a leftover part file is removed
// before each build.
bool makeSqlite(QString* error, Sizes* sizes) {
    const QString file = shopFile(), part = file + QStringLiteral(".part");
    QDir().mkpath(QFileInfo(file).absolutePath());
    removeSqlite(part);
    db::Config c;
    c.sqliteFile = part;
    // Opening through the db module lays down the program's schema and its fixed rows, and the
    // settings are applied before the module closes the file.
    if (!db::open(c, error) || !applySettings(error)) return false;
    db::close();

    sqlite3* h = nullptr;
    if (sqlite3_open(part.toUtf8().constData(), &h) != SQLITE_OK) {
        *error = QString::fromUtf8(sqlite3_errmsg(h));
        sqlite3_close(h);
        return false;
    }
    bool ok;
    std::string why;
    {
        SqliteSink sink(h);
        // Journal and sync are turned off only for the load; the BEGIN is the transaction that
        // row() commits and reopens.
        ok = sink.exec("PRAGMA journal_mode=OFF") && sink.exec("PRAGMA synchronous=OFF") &&
             sink.exec("PRAGMA cache_size=-500000") && sink.exec("BEGIN");
        for (const auto& [name, create] : programIndexes()) ok = ok && sink.exec(("DROP INDEX " + name).c_str());
        ok = ok && generate(sink, passwords::hash(QString()).toStdString(), sizes);
        for (const auto& [name, create] : programIndexes()) ok = ok && sink.exec(create.c_str());
        // Switches to WAL once the load has committed.
        ok = ok && sink.exec("COMMIT") && sink.exec("PRAGMA journal_mode=WAL");
        why = sink.error();
    }
    // The sink goes out of scope first, so its statements are finalized before the handle is
    // closed.
    sqlite3_close(h);
    if (!ok) {
        *error = QString::fromStdString(why);
        return false;
    }
    removeSqlite(file);
    return QFile::rename(part, file);
}

bool makePostgres(QString* error, Sizes* sizes) {
    // Built as "<name>_part" and renamed at the end, so a database with the final name exists only
    // once complete.
    const QString name = shopName(), part = name + QStringLiteral("_part");
    // The part database is dropped, even while in use, and created again from template0 with UTF-8
    // and C collation.
    if (!pgAdmin(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(part), error) ||
        !pgAdmin(QStringLiteral("CREATE DATABASE %1 TEMPLATE template0 ENCODING 'UTF8' LC_COLLATE 'C' LC_CTYPE 'C'")
                     .arg(part),
                 error))
        return false;
    // The db module creates the schema and settings, as for SQLite. The rows then go over a libpq
    // connection of its own.
    if (!db::open(pgConfig(part), error) || !applySettings(error)) return false;
    db::close();
    PGconn* c = pgConnect(part);
    bool ok = PQstatus(c) == CONNECTION_OK;
    std::string why = PQerrorMessage(c);
    if (ok) {
        CopySink sink(c);
        for (const auto& [name, create] : programIndexes()) ok = ok && pgExec(c, "DROP INDEX " + name, &why);
        ok = ok && generate(sink, passwords::hash(QString()).toStdString(), sizes);
        if (!ok) why = sink.error();
        // Once the rows are in, the indexes are built again, in the same order as the schema gives
        // them.
        for (const auto& [name, create] : programIndexes()) ok = ok && pgExec(c, create, &why);
        // What autovacuum would long have done in a shop that has run for years.
        ok = ok && pgExec(c, "VACUUM ANALYZE", &why);
    }
    PQfinish(c);
    if (!ok) {
        *error = QString::fromStdString(why);
        return false;
    }
    // The rename is the last step, so the name that ensure() looks for appears only after success.
    return pgAdmin(QStringLiteral("ALTER DATABASE %1 RENAME TO %2").arg(part, name), error);
}

}  // namespace

// Empty when TOLVANE_TEST_PG is unset, which ensure() reports as an error for PostgreSQL.
QString postgresServer() { return qEnvironmentVariable("TOLVANE_TEST_PG").trimmed(); }

bool ensure(db::Engine engine, QString* error, double* seconds, Sizes* sizes) {
    // Stays 0 when the shop already exists. `sizes` is written only when the shop is built in this
    // call.
    if (seconds) *seconds = 0;
    if (engine == db::Engine::SQLite) {
        if (QFileInfo::exists(shopFile())) return true;
    } else {
        if (postgresServer().isEmpty()) {
            *error = QStringLiteral("TOLVANE_TEST_PG is not set");
            return false;
        }
        bool found = false;
        // Looks the shop up by its versioned name in pg_database.
        if (!pgAdmin(QStringLiteral("select 1 from pg_database where datname='%1'").arg(shopName()), error, &found))
            return false;
        if (found) return true;
    }
    const auto t0 = std::chrono::steady_clock::now();
    Sizes made;
    // Times the whole build, including the failures.
    const bool ok = engine == db::Engine::SQLite ? makeSqlite(error, &made) : makePostgres(error, &made);
    if (seconds) *seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    if (sizes) *sizes = made;
    return ok;
}

bool openCopy(db::Engine engine, QString* where, QString* error) {
    // Each run works on a copy named with its process id, so the cached shop is never changed and
    // runs don't share data.
    if (!ensure(engine, error)) return false;
    if (engine == db::Engine::SQLite) {
        *where = QDir(shopFolder()).absoluteFilePath(QStringLiteral("run-%1.db").arg(QCoreApplication::applicationPid()));
        removeSqlite(*where);
        if (!QFile::copy(shopFile(), *where)) {
            *error = QStringLiteral("cannot copy ") + shopFile();
            return false;
        }
        db::Config c;
        c.sqliteFile = *where;
        return db::open(c, error);
    }
    *where = shopName() + QStringLiteral("_run%1").arg(QCoreApplication::applicationPid());
    // Copies the cached shop at the server by using it as the template.
    if (!pgAdmin(QStringLiteral("CREATE DATABASE %1 TEMPLATE %2").arg(*where, shopName()), error)) return false;
    return db::open(pgConfig(*where), error);
}

void dropCopy(db::Engine engine, const QString& where) {
    // The module's connection is closed first, before the files are removed or the database
    // dropped. A failed drop is not reported.
    db::close();
    if (engine == db::Engine::SQLite) removeSqlite(where);
    else pgAdmin(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(where), nullptr);
}

}  // namespace benchshop
