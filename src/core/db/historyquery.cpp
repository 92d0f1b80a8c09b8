// Statements over much of the sales history (see db.h).
#include "db/db.h"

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

}  // namespace

Result queryHistory(const QString& sql, const QVariantList& binds) {
    return planned([&] { return query(sql, binds); });
}

Result queryHistoryEach(const QString& sql, const QVariantList& binds, const RowSink& sink) {
    return planned([&] { return queryEach(sql, binds, sink); });
}

}  // namespace db
