#pragma once
// Codes that guard a few front-desk and back-office actions. They used to be
// built in; now they are store settings (kept hashed in the database) whose
// defaults are the old values.
#include <QString>

namespace accesscodes {

enum class Code { SalesPurge, Reprint };

QString defaultValue(Code code);
// Makes the codes' table in an older database that lacks it. Call it outside
// a transaction: a failing probe would end one on PostgreSQL.
bool ensureTable(QString* error = nullptr);
// Does the typed text match the code in force?
bool check(Code code, const QString& typed);
// Stores a new code (hashed).
bool set(Code code, const QString& value, QString* error = nullptr);

}  // namespace accesscodes
