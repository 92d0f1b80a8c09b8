#pragma once
// 数据恢复 (系统管理, the administrator only): the owner picks a backup; the
// program checks it and shows its newest sale, asks, and only then puts it in
// place of the store database (SQLite: the current file is kept beside it
// under a dated name; PostgreSQL: the backup becomes a new database that this
// machine switches to). Refused while another program or till has the
// database open, naming it.
class QWidget;

namespace restoreaction {

// True when a backup was restored.
bool run(QWidget* parent);

// After each login: starts the scheduled backups and tells what the last one
// failed with, or that the shop's data was restored into another database.
void afterLogin(QWidget* parent);

}  // namespace restoreaction
