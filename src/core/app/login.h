#pragma once
#include <QString>

namespace login {

enum class Result { Ok, Wrong, Failed };

struct Outcome {
    Result result = Result::Failed;
    QString userid;       // trimmed
    QString permissions;  // trimmed quanxian
    QString error;        // when the statement failed
};

// Checks an id and password (both trimmed) against userinfo. A plain-text
// password left from an older database is replaced by its hash on success.
Outcome check(const QString& id, const QString& password);

// Stores a new password for the user, hashed.
bool setPassword(const QString& id, const QString& password, QString* error = nullptr);

}  // namespace login
