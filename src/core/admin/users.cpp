// The operators: rows of userinfo, with hashed passwords.
#include "admin/users.h"

#include "app/passwords.h"
#include "app/permissions.h"
#include "catalog/rowwrite.h"

namespace users {

namespace {
// Maps a row-write outcome onto Save. Failed, and any value outside the three named cases, ends at
// Save::Failed.
Save fromWrite(catalog::RowWrite w) {
    switch (w) {
    case catalog::RowWrite::Written: return Save::Ok;
    case catalog::RowWrite::Missing: return Save::Missing;
    case catalog::RowWrite::Failed: break;
    }
    return Save::Failed;
}
}  // namespace

// Leaves out the id permissions::kAdministrator and orders by userid, so the list comes back in id
// order.
db::Result listForEditing() {
    return db::query(QStringLiteral("select userid,usermc from userinfo where userid<>? order by userid"),
                     {QString::fromLatin1(permissions::kAdministrator)});
}

// Same statement as listForEditing, but the excluded id is a literal string rather than
// permissions::kAdministrator.
db::Result listForPermissions() {
    return db::query(QStringLiteral("select userid,usermc from userinfo where userid<>? order by userid"),
                     {QStringLiteral("系统管理员")});
}

Save insert(const QString& idIn, const QString& nameIn, const QString& firstPassword, QString* error) {
    // The id is trimmed first, so an id of only spaces gives EmptyId before any query runs.
    const QString id = idIn.trimmed();
    if (id.isEmpty()) return Save::EmptyId;
    // Looks for the id first, so a duplicate returns Exists instead of a failed insert.
    const db::Result r = db::query(QStringLiteral("select userid from userinfo where userid=?"), {id});
    if (!r.ok()) {
        if (error) *error = r.error();
        return Save::Failed;
    }
    if (!r.isEmpty()) return Save::Exists;
    // An empty first password is still hashed, so the new user can log in with an empty password.
    // An empty result means hashing itself failed.
    const QString hashed = passwords::hash(firstPassword.trimmed());
    if (hashed.isEmpty()) {
        if (error) *error = QStringLiteral("密码加密失败");
        return Save::Failed;
    }
    if (!db::exec(QStringLiteral("insert into userinfo(userid,usermc,pass) values(?,?,?)"), {id, nameIn.trimmed(), hashed},
                  error))
        return Save::Failed;
    return Save::Ok;
}

// Through fromWrite, an id that matches no row gives Save::Missing.
Save rename(const QString& id, const QString& name, QString* error) {
    return fromWrite(catalog::writeRow(QStringLiteral("update userinfo set usermc=? where userid=?"),
                                       {name.trimmed(), id.trimmed()}, error));
}

Save remove(const QString& id, QString* error) {
    // The administrator cannot be deleted from here: it is never listed.
    if (id.trimmed() == QLatin1String(permissions::kAdministrator)) return Save::Missing;
    return fromWrite(catalog::writeRow(QStringLiteral("delete from userinfo where userid=?"), {id.trimmed()}, error));
}

QString permissions(const QString& id, bool* ok) {
    // *ok reports only whether the query ran, not whether the id exists.
    const db::Result r = db::query(QStringLiteral("select quanxian from userinfo where userid=?"), {id.trimmed()});
    if (ok) *ok = r.ok();
    return r.value(0, 0);
}

Save setPermissions(const QString& id, const QString& list, QString* error) {
    // The list is stored exactly as given; only the id is trimmed.
    return fromWrite(catalog::writeRow(QStringLiteral("update userinfo set quanxian=? where userid=?"),
                                       {list, id.trimmed()}, error));
}

PasswordChange changePassword(const QString& idIn, const QString& oldPassword, const QString& newPassword,
                              const QString& repeated, QString* error) {
    const QString id = idIn.trimmed();
    // The nopass column is worked out in SQL, so a null password can be told apart from an empty
    // text.
    const db::Result r = db::query(QStringLiteral("select pass,case when pass is null then 1 else 0 end as nopass "
                                                  "from userinfo where userid=?"),
                                   {id});
    if (!r.ok()) {
        if (error) *error = r.error();
        return PasswordChange::Failed;
    }
    // A user without a password (null) cannot log in and so never gets here;
    // such a row matches no old password.
    bool matched = false;
    // Stops at the first row whose stored password verifies.
    for (int i = 0; i < r.size() && !matched; ++i)
        matched = r.value(i, QStringLiteral("nopass")) != QLatin1String("1") &&
                  passwords::verify(oldPassword.trimmed(), r.value(i, QStringLiteral("pass")));
    if (!matched) return PasswordChange::WrongOld;
    // Both entries are compared after trimming, so "abc " and "abc" count as the same.
    if (newPassword.trimmed() != repeated.trimmed()) return PasswordChange::Mismatch;
    const QString hashed = passwords::hash(newPassword.trimmed());
    if (hashed.isEmpty()) {
        if (error) *error = QStringLiteral("密码加密失败");
        return PasswordChange::Failed;
    }
    // Only Written counts as success; a row that vanished (Missing) is reported as Failed.
    if (catalog::writeRow(QStringLiteral("update userinfo set pass=? where userid=?"), {hashed, id}, error) !=
        catalog::RowWrite::Written)
        return PasswordChange::Failed;
    return PasswordChange::Ok;
}

}  // namespace users
