// Statements over much of the sales history (see db.h): planned for their
// own values on PostgreSQL, read in parts at once on SQLite.
#include "db/db.h"
#include "db/sqliterun.h"

#include <sqlite3.h>
#include <thread>
#include <vector>

namespace db {

namespace {

template <class Run>
Result planned(const Run& run) {
    if (engine() != Engine::PostgreSQL) return run();
    Transaction t;
    // A shop's sales stay in the server's memory: reading a month's lines by
    // their index costs little more than reading them in order, and planned
    // as if it did, a month is not answered by reading all of history. Only
    // the settings this server knows (plan_cache_mode since 12, jit since
    // 11): an unknown one would end the transaction.
    query(QStringLiteral("select set_config(name, case name when 'jit' then 'off' when 'random_page_cost' then '1.1'"
                         " else 'force_custom_plan' end, true)"
                         " from pg_settings where name in ('jit', 'plan_cache_mode', 'random_page_cost')"));
    Result r = run();
    if (r.ok()) t.commit();
    return r;
}

// One part on a read-only connection of its own; empty when it ran.
QString runOnOwnConnection(const QByteArray& file, const QString& sql, const QVariantList& binds, const RowSink& sink) {
    sqlite3* c = nullptr;
    if (sqlite3_open_v2(file.constData(), &c, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
        const QString why = QString::fromUtf8(c ? sqlite3_errmsg(c) : "out of memory");
        sqlite3_close(c);
        return why;
    }
    sqlite3_busy_timeout(c, 5000);
    QString why;
    {
        QSqlError e;
        std::unique_ptr<sqliterun::Statement> st = sqliterun::Statement::prepare(c, sql, &e);
        QStringList columns;
        RowView row;
        if (!st || !st->run(binds, true, &columns, &row, [&](const RowView& r) { return sink(r); }, &e))
            why = e.databaseText().isEmpty() ? e.text() : e.databaseText();
    }
    sqlite3_close(c);
    return why;
}

}  // namespace

Result queryHistory(const QString& sql, const QVariantList& binds) {
    return planned([&] { return query(sql, binds); });
}

Result queryHistoryEach(const QString& sql, const QVariantList& binds, const RowSink& sink) {
    return planned([&] { return queryEach(sql, binds, sink); });
}

bool queryHistoryParts(const QString& sql, const QList<QVariantList>& parts, const std::vector<RowSink>& sinks,
                       QString* error) {
    std::vector<QString> why(size_t(parts.size()));  // written by the threads, one each
    sqlite3* h = sqliteHandleInUse();
    const char* name = h ? sqlite3_db_filename(h, "main") : nullptr;
    const QByteArray file = name ? QByteArray(name) : QByteArray();
    if (file.isEmpty() || parts.size() < 2) {
        for (int i = 0; i < parts.size(); ++i) {
            const Result r = queryHistoryEach(sql, parts[i], sinks[size_t(i)]);
            if (!r.ok()) {
                if (error) *error = r.error();
                return false;
            }
        }
        return true;
    }
    std::vector<std::thread> others;
    for (int i = 1; i < parts.size(); ++i)
        others.emplace_back([&, i] { why[size_t(i)] = runOnOwnConnection(file, sql, parts[i], sinks[size_t(i)]); });
    const Result first = queryHistoryEach(sql, parts[0], sinks[0]);
    for (std::thread& t : others) t.join();
    if (!first.ok()) why[0] = first.error();
    for (size_t i = 0; i < why.size(); ++i) {
        if (why[i].isEmpty()) continue;
        if (i > 0) qCWarning(lcDb) << "statement" << sql << "failed on a reading connection:" << why[i];
        // A reading connection's failure is in SQLite's words: those stay in the log.
        if (error) *error = i == 0 ? why[i] : QStringLiteral("数据库错误：报表没有读完，详情见日志");
        return false;
    }
    return true;
}

}  // namespace db
