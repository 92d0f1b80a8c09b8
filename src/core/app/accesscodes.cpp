/*
 * Keeps the guard codes as hashed rows of tolvane_set, keyed by a per-code name, and falls back to
 * built-in defaults when no row can be read. set() creates the table when needed, then replaces
 * the code's row inside one transaction; check() verifies typed text against the stored hash.
 */
#include "app/accesscodes.h"

#include "app/passwords.h"
#include "db/db.h"

namespace accesscodes {

namespace {
// Any code other than SalesPurge maps to the reprint key.
QString key(Code code) {
    return code == Code::SalesPurge ? QStringLiteral("sales_purge_code") : QStringLiteral("reprint_password");
}
}  // namespace

bool ensureTable(QString* error) {
    // "where 1=0" returns no rows, so the probe only tests whether the table exists.
    if (db::probe(QStringLiteral("select name from tolvane_set where 1=0"))) return true;
    return db::exec(QStringLiteral("CREATE TABLE tolvane_set (name TEXT NOT NULL PRIMARY KEY, value TEXT)"), {}, error);
}

QString defaultValue(Code code) {
    return code == Code::SalesPurge ? QStringLiteral("907362") : QStringLiteral("814");
}

bool check(Code code, const QString& typed) {
    const db::Result r = db::query(QStringLiteral("select value from tolvane_set where name=?"), {key(code)});
    // When the query fails or no row is stored, the typed text is compared as plain text with the
    // default.
    if (!r.ok() || r.isEmpty()) return typed == defaultValue(code);
    return passwords::verify(typed, r.value(0, 0));
}

bool set(Code code, const QString& value, QString* error) {
    // Runs before the Transaction is opened, as ensureTable requires.
    if (!ensureTable()) {
        if (error) *error = QStringLiteral("无法保存设置");
        return false;
    }
    db::Transaction tx;
    // Deleting before inserting replaces any existing row for this key.
    if (!db::exec(QStringLiteral("delete from tolvane_set where name=?"), {key(code)}, error)) return false;
    if (!db::exec(QStringLiteral("insert into tolvane_set(name,value) values(?,?)"), {key(code), passwords::hash(value)},
                  error))
        return false;
    return tx.commit(error);
}

}  // namespace accesscodes
