#pragma once
// The files of the store database that only SQLite may open: the database
// file and its -wal, -shm and -journal companions. SQLite's locks are POSIX
// record locks, which belong to the process: when anything else in the
// process opens and closes one of these files (a picture loader, a copy, an
// export written over it), the kernel drops every lock SQLite holds on it,
// and another till may then checkpoint and delete the live log. Whatever
// opens a file whose name comes from the user asks here first.
#include <QString>

namespace dbfiles {

// True when path names the SQLite database this process uses (the open
// connection's file, or the one this machine is set up for) or one of its
// companion files, under any name that reaches the same file (a symbolic or
// hard link included). Looks only at names and file status, never inside.
bool isDatabaseFile(const QString& path);

// The message shown when such a file is chosen.
QString refusedText(const QString& path);

}  // namespace dbfiles
