#pragma once
// Inside the db module: the reason given while the database is busy (a sale
// waits and tries again on it).

namespace db {

inline constexpr const char* kBusyReason = "数据库忙，请稍后再试";

}  // namespace db
