/*
 * Finds the file's inode with stat, then scans /proc/locks for a POSIX lock owned by this process
 * id whose device:inode field ends in that inode. A missing file or an unreadable list gives
 * false.
 */
#include "support/filelocks.h"

#include <QByteArray>
#include <QFile>
#include <QList>

#include <sys/stat.h>
#include <unistd.h>

namespace filelocks {

bool heldByThisProcess(const QString& file) {
    struct stat s {};
    if (::stat(QFile::encodeName(file).constData(), &s) != 0) return false;
    QFile f(QStringLiteral("/proc/locks"));
    if (!f.open(QIODevice::ReadOnly)) return false;
    const QByteArray pid = QByteArray::number(::getpid());
    const QByteArray inode = ':' + QByteArray::number(qulonglong(s.st_ino));
    // "1: POSIX  ADVISORY  READ 1234 08:01:5678 128 128"
    for (const QByteArray& line : f.readAll().split('\n')) {
        const QList<QByteArray> w = line.simplified().split(' ');
        // After simplifying, field 1 is the lock kind, field 4 the pid and field 5 device:inode;
        // only the inode part is compared.
        if (w.size() >= 6 && w.at(1) == "POSIX" && w.at(4) == pid && w.at(5).endsWith(inode)) return true;
    }
    return false;
}

}  // namespace filelocks
