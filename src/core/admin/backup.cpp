// 数据备份: a consistent copy of the store database under a new file name.
#include "admin/backup.h"

#include "app/machinesettings.h"
#include "common/databasefiles.h"
#include "db/db.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRandomGenerator>
#include <QStandardPaths>

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

namespace backup {

namespace {

// A libpq connection-string value: quoted, with \ and ' escaped.
QString quoted(const QString& v) {
    // The backslash is escaped before the quote, so the backslash added in front of a quote is not
    // doubled again: a'b\c becomes 'a\'b\\c'.
    QString out = v;
    out.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    out.replace(QLatin1Char('\''), QStringLiteral("\\'"));
    return QLatin1Char('\'') + out + QLatin1Char('\'');
}

bool sqliteCopy(const QString& temp, QString* error) {
    // A read transaction of its own: the copy is the database as one commit
    // left it, while other connections go on writing.
    return db::exec(QStringLiteral("VACUUM INTO ?"), {temp}, error);
}

// The password travels in PGPASSWORD and --no-password stops pg_dump from prompting, so a missing
// or wrong password ends the run with an error instead of waiting for input.
bool pgDump(const db::Config& c, const QString& program, const QString& temp, QString* error) {
    QString password;
    const QString conn = connInfo(c, &password);
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!password.isEmpty()) env.insert(QStringLiteral("PGPASSWORD"), password);
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::SeparateChannels);
    // An empty program means neither the setting nor a search of PATH found pg_dump.
    if (program.isEmpty()) {
        if (error) *error = QStringLiteral("找不到 pg_dump（请安装 postgresql-client）");
        return false;
    }
    p.start(program, {QStringLiteral("--format=custom"), QStringLiteral("--no-password"),
                      QStringLiteral("--file=") + temp, QStringLiteral("--dbname=") + conn});
    if (!p.waitForStarted(10000)) {
        if (error) *error = p.errorString();
        return false;
    }
    // Closing stdin gives pg_dump end-of-file at once, so it can never sit waiting for input.
    p.closeWriteChannel();
    // The wait has no time limit. A crash or a non-zero exit counts as failure, and pg_dump's own
    // stderr text is preferred over QProcess's generic message.
    if (!p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        if (error) {
            const QString err = QString::fromLocal8Bit(p.readAllStandardError()).trimmed();
            *error = err.isEmpty() ? p.errorString() : err;
        }
        return false;
    }
    return true;
}

// VACUUM INTO on a connection of this thread's own to the database file.
bool sqliteSnapshot(const QString& file, const QString& temp, QString* error) {
    sqlite3* c = nullptr;
    const QByteArray name = QFile::encodeName(file);
    QString why;
    // NOMUTEX is enough because this connection never leaves the calling thread. c can be null
    // here only when SQLite could not allocate a handle.
    if (sqlite3_open_v2(name.constData(), &c, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
        why = QString::fromUtf8(c ? sqlite3_errmsg(c) : "out of memory");
    } else {
        // While other tills hold write locks, each step retries for up to 10 s instead of failing
        // with SQLITE_BUSY at once.
        sqlite3_busy_timeout(c, 10000);
        sqlite3_stmt* st = nullptr;
        const QByteArray target = temp.toUtf8();
        // The || chain stops at the first failing step, and that step's message is then read from
        // the connection.
        if (sqlite3_prepare_v2(c, "VACUUM INTO ?", -1, &st, nullptr) != SQLITE_OK ||
            sqlite3_bind_text(st, 1, target.constData(), int(target.size()), SQLITE_TRANSIENT) != SQLITE_OK ||
            sqlite3_step(st) != SQLITE_DONE)
            why = QString::fromUtf8(sqlite3_errmsg(c));
        sqlite3_finalize(st);
    }
    // This runs on the failed-open path too, because sqlite3_open_v2 can hand back a handle even
    // when it fails, and closing a null handle does nothing.
    sqlite3_close(c);
    if (!why.isEmpty()) {
        qCWarning(db::lcDb).noquote() << "backup snapshot failed:" << why;
        if (error) *error = QStringLiteral("数据库错误：") + why;
        return false;
    }
    return true;
}

}  // namespace

// Tries up to 100 random 32-bit hex suffixes, so "/b/x.db" may become "/b/x.db.part-1a2b3c4d". A
// name that dbfiles counts as a database file is skipped just like one that exists.
QString tempBeside(const QString& target) {
    for (int i = 0; i < 100; ++i) {
        const QString name =
            target + QStringLiteral(".part-") + QString::number(QRandomGenerator::global()->generate(), 16);
        if (!QFileInfo::exists(name) && !dbfiles::isDatabaseFile(name)) return name;
    }
    return {};
}

QString connInfo(const db::Config& c, QString* password) {
    QStringList conn;
    conn << QStringLiteral("host=") + quoted(c.host) << QStringLiteral("port=") + QString::number(c.port)
         << QStringLiteral("dbname=") + quoted(c.name) << QStringLiteral("connect_timeout=10");
    if (!c.user.isEmpty()) conn << QStringLiteral("user=") + quoted(c.user);
    // Options are ';'-separated key=value pairs. A part with no '=' or an empty key (eq <= 0) is
    // dropped. For example, "sslmode=require;password=x" adds sslmode='require' and hands x back
    // through *password.
    for (const QString& part : c.options.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const int eq = part.indexOf(QLatin1Char('='));
        if (eq <= 0) continue;
        const QString key = part.left(eq).trimmed();
        const QString value = part.mid(eq + 1).trimmed();
        // A password goes through the environment, never the command line.
        if (key == QLatin1String("password")) {
            if (password) *password = value;
        } else {
            conn << key + QLatin1Char('=') + quoted(value);
        }
    }
    return conn.join(QLatin1Char(' '));
}

bool syncPath(const QString& path) {
    // The same open-and-fsync call serves both a file and a folder. It returns false when either
    // the open or the fsync fails.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

Source currentSource() {
    Source s;
    s.config = db::configFromSettings();
    // The path is resolved against the current directory now, so a later connection on another
    // thread opens the same file.
    s.config.sqliteFile = QFileInfo(s.config.sqliteFile).absoluteFilePath();
    if (s.config.engine == db::Engine::PostgreSQL) s.pgDump = pgDumpProgram();
    return s;
}

bool snapshot(const Source& source, const QString& temp, QString* error) {
    const bool ok = source.config.engine == db::Engine::PostgreSQL
                        ? pgDump(source.config, source.pgDump, temp, error)
                        : sqliteSnapshot(source.config.sqliteFile, temp, error);
    if (!ok) return false;
    // A copy that reports success but left no regular file, or could not be flushed, is still a
    // failure.
    if (!QFileInfo(temp).isFile() || !syncPath(temp)) {
        if (error) *error = QStringLiteral("备份文件没有写成");
        return false;
    }
    return true;
}

// This reads the engine of the open connection, not a Source.
QString suffix() { return db::engine() == db::Engine::PostgreSQL ? QStringLiteral(".dump") : QStringLiteral(".db"); }

QString targetFor(const QString& typed) { return typed + suffix(); }

QString pgDumpProgram() {
    const QString set = machine::value(QStringLiteral("database/pg_dump")).toString().trimmed();
    if (!set.isEmpty()) return set;
    return QStandardPaths::findExecutable(QStringLiteral("pg_dump"));
}

bool write(const QString& target, QString* error) {
    auto fail = [error](const QString& why) {
        if (error) *error = why;
        return false;
    };
    if (!db::isOpen()) return fail(QStringLiteral("数据库没有打开"));
    if (dbfiles::isDatabaseFile(target)) return fail(dbfiles::refusedText(target));
    // exists() follows links, so a symlink whose target is missing only shows up through
    // isSymLink().
    if (QFileInfo::exists(target) || QFileInfo(target).isSymLink()) return fail(QStringLiteral("文件已存在：") + target);
    const QString temp = tempBeside(target);
    if (temp.isEmpty()) return fail(QStringLiteral("无法在目标目录中建立临时文件"));
    QString why;
    const bool copied = db::engine() == db::Engine::PostgreSQL
                            ? pgDump(db::configFromSettings(), pgDumpProgram(), temp, &why)
                            : sqliteCopy(temp, &why);
    // The part file is removed even when the copy reported success but no file is there, so a
    // failed backup leaves nothing beside the target.
    if (!copied || !QFileInfo(temp).isFile()) {
        QFile::remove(temp);
        return fail(why.isEmpty() ? QStringLiteral("备份文件没有写成") : why);
    }
    // Give the finished copy its name only if that name is still free
    // (QFile::rename never replaces an existing file).
    QFile f(temp);
    if (!f.rename(target)) {
        // The reason tells a target that appeared during the copy apart from any other rename
        // failure.
        const QString reason = QFileInfo::exists(target) ? QStringLiteral("文件已存在：") + target : f.errorString();
        QFile::remove(temp);
        return fail(reason);
    }
    return true;
}

}  // namespace backup
