#pragma once
// Whether this process holds a POSIX record lock on a file, as the kernel
// lists it in /proc/locks (SQLite keeps one on the -shm file of a database in
// WAL mode while its connection is open).
#include <QString>

namespace filelocks {

bool heldByThisProcess(const QString& file);

}  // namespace filelocks
