#pragma once
// The operators (table userinfo): adding, renaming and deleting users, their
// permission lists, and a user changing their own password. Passwords are
// stored hashed (app/passwords.h); a new user gets the first password the
// owner typed for them, or the empty one.
#include "db/db.h"

#include <QString>

namespace users {

enum class Save { Ok, EmptyId, Exists, Missing, Failed };

// Every user but the administrator, by id (columns userid, usermc).
db::Result listForEditing();
// Every user except one whose id is "系统管理员" (columns userid, usermc).
db::Result listForPermissions();

// A new user with the given first password (trimmed, stored hashed).
Save insert(const QString& id, const QString& name, const QString& firstPassword = QString(),
            QString* error = nullptr);
Save rename(const QString& id, const QString& name, QString* error = nullptr);
Save remove(const QString& id, QString* error = nullptr);

// The user's stored permission list (empty for none or null).
QString permissions(const QString& id, bool* ok = nullptr);
Save setPermissions(const QString& id, const QString& list, QString* error = nullptr);

enum class PasswordChange { Ok, WrongOld, Mismatch, Failed };
// The logged-in user changes their password: the old one must match what is
// stored, the new one typed twice the same (an empty new password is allowed).
PasswordChange changePassword(const QString& id, const QString& oldPassword, const QString& newPassword,
                              const QString& repeated, QString* error = nullptr);

}  // namespace users
