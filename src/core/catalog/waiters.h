#pragma once
// The waiters (ywy_info) to whom a sale is credited: code, name and an unused
// password written empty. Every value is bound as typed.
#include "catalog/categories.h"

namespace catalog {

// The code of the administrator's row, stored but never listed as a waiter.
inline constexpr const char* kHiddenWaiter = "1001";

// Every waiter in code order, the hidden code left out.
db::Result waiters();
// Inserts a waiter (code and name trimmed). An empty code is not refused.
SaveResult insertWaiter(const QString& code, const QString& name, QString* error = nullptr);
// Renames the stored waiter whose code is key; Missing when none is stored.
SaveResult updateWaiter(const QString& key, const QString& name, QString* error = nullptr);
bool deleteWaiter(const QString& code, QString* error = nullptr);

}  // namespace catalog
