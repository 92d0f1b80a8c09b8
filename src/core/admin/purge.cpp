// 日结: the two deletes of a date range's sales, all or nothing.
#include "admin/purge.h"

#include "db/db.h"

namespace purge {

bool salesBetween(const QDate& from, const QDate& to, QString* error) {
    const QString a = db::dateText(from);
    const QString b = db::dateText(to);
    db::Transaction tx;
    if (!db::exec(QStringLiteral("delete from pos_saleflow where sheetno in "
                                 "(select sheetno from pos_payflow where operdate between ? and ?)"),
                  {a, b}, error))
        return false;
    if (!db::exec(QStringLiteral("delete from pos_payflow where operdate between ? and ?"), {a, b}, error)) return false;
    return tx.commit(error);
}

}  // namespace purge
