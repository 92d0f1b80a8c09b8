#pragma once
// Codes that guard a few front-desk and back-office actions. They used to be
// built in; now they are store settings (kept hashed in the database) whose
// defaults are the old values.
#include <QString>

namespace accesscodes {

enum class Code { SalesPurge, Reprint };

QString defaultValue(Code code);
// Does the typed text match the code in force?
bool check(Code code, const QString& typed);
// Stores a new code (hashed).
bool set(Code code, const QString& value, QString* error = nullptr);

}  // namespace accesscodes
