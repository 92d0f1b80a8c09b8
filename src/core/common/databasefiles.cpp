#include "common/databasefiles.h"

#include "db/db.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <sys/stat.h>

namespace dbfiles {

namespace {

// The absolute name of a file, its folder resolved (the file need not exist).
QString absoluteName(const QString& path) {
    const QFileInfo fi(path);
    const QString dir = fi.absolutePath();
    const QString canonicalDir = QFileInfo(dir).canonicalFilePath();
    return QDir(canonicalDir.isEmpty() ? dir : canonicalDir).filePath(fi.fileName());
}

// The database files this process may hold: the open connection's file and
// the configured one (they differ only before the connection is opened).
QStringList databaseFiles() {
    QStringList mains;
    if (db::isOpen() && db::engine() == db::Engine::SQLite) {
        const db::Result r = db::query(QStringLiteral("PRAGMA database_list"));
        for (int i = 0; i < r.size(); ++i)
            if (!r.value(i, "file").isEmpty()) mains << r.value(i, "file");
    }
    const db::Config c = db::configFromSettings();
    if (c.engine == db::Engine::SQLite && !c.sqliteFile.isEmpty()) mains << c.sqliteFile;
    QStringList out;
    for (const QString& m : mains)
        for (const char* suffix : {"", "-wal", "-shm", "-journal"}) out << m + QString::fromLatin1(suffix);
    return out;
}

bool sameFile(const QString& a, const QString& b) {
    struct stat sa {};
    struct stat sb {};
    const QByteArray na = QFile::encodeName(a);
    const QByteArray nb = QFile::encodeName(b);
    if (::stat(na.constData(), &sa) == 0 && ::stat(nb.constData(), &sb) == 0)
        return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    return absoluteName(a) == absoluteName(b);
}

}  // namespace

bool isDatabaseFile(const QString& path) {
    if (path.trimmed().isEmpty()) return false;
    const QStringList files = databaseFiles();
    for (const QString& f : files)
        if (sameFile(path, f)) return true;
    return false;
}

QString refusedText(const QString& path) {
    return QStringLiteral("“%1”是数据库文件，不能在这里使用。").arg(QDir::toNativeSeparators(path));
}

}  // namespace dbfiles
