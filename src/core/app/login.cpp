/*
 * Checks a login against the userinfo rows returned by lookups::login(), and accepts the first row
 * whose stored password verifies. A stored plain-text password that matches is rewritten as its
 * hash through setPassword during the check.
 */
#include "app/login.h"
#include "frontdesk/lookups.h"

#include "app/passwords.h"
#include "db/db.h"

namespace login {

Outcome check(const QString& idIn, const QString& passwordIn) {
    // The Outcome starts as Failed and stays that way only when the query fails.
    Outcome o;
    const QString id = idIn.trimmed();
    const QString password = passwordIn.trimmed();
    const db::Result r = db::query(lookups::login(), {id});
    if (!r.ok()) {
        o.error = r.error();
        return o;
    }
    o.result = Result::Wrong;
    // Several rows may come back; the first one that verifies supplies userid and permissions.
    for (int i = 0; i < r.size(); ++i) {
        const QString stored = r.value(i, QStringLiteral("pass"));
        // A user whose password is null matches no password at all.
        if (r.value(i, QStringLiteral("nopass")) == QLatin1String("1")) continue;
        bool rehash = false;
        if (!passwords::verify(password, stored, &rehash)) continue;
        // Passes the trimmed id and password, so the stored hash matches what verify will compare
        // next time.
        if (rehash) setPassword(id, password);
        o.result = Result::Ok;
        o.userid = r.value(i, QStringLiteral("userid")).trimmed();
        o.permissions = r.value(i, QStringLiteral("quanxian")).trimmed();
        break;
    }
    return o;
}

bool setPassword(const QString& id, const QString& password, QString* error) {
    const QString h = passwords::hash(password.trimmed());
    if (h.isEmpty()) {
        if (error) *error = QStringLiteral("密码加密失败");
        return false;
    }
    return db::exec(QStringLiteral("update userinfo set pass=? where userid=?"), {h, id.trimmed()}, error);
}

}  // namespace login
