/*
 * Lists, inserts, renames and deletes waiters in ywy_info. Rename and delete go through writeRow,
 * so a vanished row gives Missing or false. Insert first checks lookups::waiterTaken so that it
 * can report Exists.
 */
#include "catalog/waiters.h"
#include "frontdesk/lookups.h"

#include "catalog/rowwrite.h"

namespace catalog {

db::Result waiters() {
    db::Result r = db::query(QStringLiteral("select * from ywy_info order by userid"));
    if (!r.ok()) return r;
    // Filtering happens on the fetched rows by the index of the userid column. Codes are trimmed
    // before comparing, so a padded hidden code is also left out.
    const int at = r.column(QStringLiteral("userid"));
    QVector<QStringList> kept;
    for (const QStringList& row : std::as_const(r.rows_))
        if (row.value(at).trimmed() != QLatin1String(kHiddenWaiter)) kept << row;
    r.rows_ = kept;
    return r;
}

SaveResult insertWaiter(const QString& code, const QString& name, QString* error) {
    const QString c = code.trimmed();
    const db::Result r = db::query(lookups::waiterTaken(), {c});
    if (!r.ok()) {
        if (error) *error = r.error();
        return SaveResult::Failed;
    }
    // Any row returned by waiterTaken counts as taken.
    if (!r.isEmpty()) return SaveResult::Exists;
    if (!db::exec(QStringLiteral("insert into ywy_info(userid,usermc,pass) values(?,?,'')"), {c, name.trimmed()}, error))
        return SaveResult::Failed;
    return SaveResult::Ok;
}

SaveResult updateWaiter(const QString& key, const QString& name, QString* error) {
    switch (writeRow(QStringLiteral("update ywy_info set usermc=? where userid=?"), {name.trimmed(), key.trimmed()},
                     error)) {
    case RowWrite::Written: return SaveResult::Ok;
    case RowWrite::Missing: return SaveResult::Missing;
    // A database error leaves the switch and reaches the Failed return below it.
    case RowWrite::Failed: break;
    }
    return SaveResult::Failed;
}

bool deleteWaiter(const QString& code, QString* error) {
    return writeRow(QStringLiteral("delete from ywy_info where userid=?"), {code.trimmed()}, error) ==
           RowWrite::Written;
}

}  // namespace catalog
