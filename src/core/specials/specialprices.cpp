/*
 * Stores, lists and deletes special-price entries in tjd_pos. save() checks the entry's code and
 * prices, then works forward second by second from the clock's moment. Each second gets a number,
 * a fresh transaction, a lookup and an insert, until one insert commits or 120 seconds have been
 * tried. numberTaken() serves both the check before the insert and the recheck after a failed one.
 * query() joins entries to their dishes, adding optional date, dish and kind conditions with bound
 * values. remove() deletes by number and dish code.
 */
#include "specials/specialprices.h"

#include "catalog/dishes.h"
#include "common/decimal.h"

namespace specials {

namespace {
// A new number is tried this many seconds on before saving gives up.
constexpr int kNumberAttempts = 120;

// A failed lookup returns false with *failed set, so callers must check the flag as well as the
// result. True means the query succeeded and found a row.
bool numberTaken(const QString& sheetno, bool* failed) {
    const db::Result r = db::query(QStringLiteral("select sheetno from tjd_pos where sheetno=? limit 1"), {sheetno});
    *failed = !r.ok();
    return r.ok() && !r.isEmpty();
}
}  // namespace

// Always the letter plus 14 digits, 15 characters in all.
QString entryNumber(Kind kind, const QDateTime& moment) {
    return (kind == Kind::General ? QStringLiteral("D") : QStringLiteral("H")) +
           moment.toString(QStringLiteral("yyyyMMddHHmmss"));
}

Save save(const Entry& e, QString* sheetno, QString* error, const Clock& clock) {
    const QString spno = e.spno.trimmed();
    // The checks run in order: empty dish code first, then empty special price. An empty normal
    // price is not caught here; it ends as Failed below.
    if (spno.isEmpty()) return Save::NoDish;
    if (e.sptj.trimmed().isEmpty()) return Save::NoPrice;
    bool okNormal = false, okSpecial = false;
    const Decimal normal = Decimal::parse(e.spsj.trimmed(), &okNormal);
    const Decimal special = Decimal::parse(e.sptj.trimmed(), &okSpecial);
    // A dish without a sale price gives no entry: the normal price is part of it.
    if (e.spsj.trimmed().isEmpty() || !okNormal || !okSpecial) {
        if (error) *error = QStringLiteral("价格不是数字。");
        return Save::Failed;
    }

    // A supplied clock replaces the current time, so a caller can fix the starting second.
    QDateTime moment = clock ? clock() : QDateTime::currentDateTime();
    // The increment also runs after each continue, so every retry moves the number one second
    // later.
    for (int attempt = 0; attempt < kNumberAttempts; ++attempt, moment = moment.addSecs(1)) {
        const QString number = entryNumber(e.kind, moment);
        db::Transaction tx;
        if (!tx.active()) {
            if (error) *error = QStringLiteral("数据库忙或未连接。");
            return Save::Failed;
        }
        bool failed = false;
        // The lookup and the insert run in the same transaction.
        if (numberTaken(number, &failed)) continue;  // saved this second already: the next one
        if (failed) {
            if (error) *error = QStringLiteral("无法检查特价单号。");
            return Save::Failed;
        }
        // The prices are bound as Decimal values and cast to NUMERIC in the statement.
        if (!db::exec(QStringLiteral("insert into tjd_pos(sheetno,spno,spsj,sptj,ksdate,jsdate,kstime,jstime)"
                                     " values(?,?,CAST(? AS NUMERIC),CAST(? AS NUMERIC),?,?,?,?)"),
                      {number, spno, QVariant::fromValue(normal), QVariant::fromValue(special), db::dateText(e.ksdate),
                       db::dateText(e.jsdate), e.kstime, e.jstime},
                      error)) {
            // Another till took the number meanwhile: the next second's.
            tx.rollback();
            bool gone = false;
            // If the number now exists, the next second is tried. Otherwise the insert failed for
            // another reason, and the error that exec wrote is returned.
            if (numberTaken(number, &gone)) continue;
            return Save::Failed;
        }
        // The number is reported only after the commit succeeds.
        if (!tx.commit(error)) return Save::Failed;
        if (sheetno) *sheetno = number;
        return Save::Ok;
    }
    // Reached only when all 120 numbers were taken.
    if (error) *error = QStringLiteral("没有空闲的特价单号。");
    return Save::Failed;
}

db::Result query(const Filter& f) {
    QString sql = QStringLiteral(
        "select a.sheetno,a.spno,b.spmc,b.spgg,b.spdw,a.spsj,a.sptj,a.ksdate,a.jsdate,a.kstime,a.jstime"
        " from tjd_pos a,spxx_info b where a.spno=b.spno");
    QVariantList binds;
    if (f.byDate) {
        // Only entries whose whole span lies inside the range are kept: they start on or after
        // from and end on or before to.
        sql += QStringLiteral(" and a.ksdate>=? and a.jsdate<=?");
        binds << db::dateText(f.from) << db::dateText(f.to);
    }
    if (f.byDish) {
        const QString t = f.dish.trimmed();
        // The text is matched exactly against the code. Its containsPattern form is matched
        // against the lower-cased name, specification and unit. Binds go in the same order: the
        // text, then the pattern three times.
        const QString like = catalog::containsPattern(t);
        sql += QStringLiteral(" and (b.spno=? or lower(b.spmc) like ? escape '\\' or lower(b.spgg) like ? escape '\\'"
                              " or lower(b.spdw) like ? escape '\\')");
        binds << t << like << like << like;
    }
    // Clearing both boxes leaves only numbers that begin with neither letter.
    if (!f.general) sql += QStringLiteral(" and a.sheetno not like 'D%'");
    if (!f.member) sql += QStringLiteral(" and a.sheetno not like 'H%'");
    sql += QStringLiteral(" order by a.sheetno");
    return db::query(sql, binds);
}

bool remove(const QString& sheetno, const QString& spno, QString* error) {
    // Success is the statement's ok(); the number of rows removed is not checked.
    const db::Result r = db::query(QStringLiteral("delete from tjd_pos where sheetno=? and spno=?"), {sheetno, spno});
    if (!r.ok() && error) *error = r.error();
    return r.ok();
}

}  // namespace specials
