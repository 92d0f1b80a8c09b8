#pragma once
// An update or delete of one stored record. It succeeds only when a row was
// touched: a key that names no row (the record was deleted meanwhile, by
// another till or window) writes nothing, and that is a failure, never a
// success.
#include "db/db.h"

#include <QString>
#include <QVariantList>

namespace catalog {

enum class RowWrite { Written, Missing, Failed };

inline RowWrite writeRow(const QString& sql, const QVariantList& binds, QString* error) {
    const db::Result r = db::query(sql, binds);
    if (!r.ok()) {
        if (error) *error = r.error();
        return RowWrite::Failed;
    }
    if (r.numRowsAffected() < 1) {
        if (error) *error = QStringLiteral("该记录已不存在，可能已被其他收银台删除。");
        return RowWrite::Missing;
    }
    return RowWrite::Written;
}

}  // namespace catalog
