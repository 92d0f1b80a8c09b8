// 数据恢复: checking a backup and putting it in place of the store database.
#include "admin/restore.h"

#include "admin/sidelink.h"
#include "app/machinesettings.h"
#include "db/db.h"
#include "db/schema.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStandardPaths>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>

namespace restore {

// Every warning and info message of the restore path goes to this category, so it can be turned on
// or off on its own.
Q_LOGGING_CATEGORY(lcRestore, "tolvane.restore")

namespace {

// Tables and columns added by the upgrades: an older backup may lack them
// (opening it adds them).
bool addedLater(const QString& table, const QString& column) {
    // An older backup may lack these whole tables or table.column pairs, so check() does not
    // require them; opening such a backup adds them.
    static const QStringList tables = {QStringLiteral("cpbz"), QStringLiteral("tolvane_set"),
                                       QStringLiteral("tolvane_backup")};
    static const QStringList columns = {QStringLiteral("hyk_info.zt"), QStringLiteral("pos_set.dykg"),
                                        QStringLiteral("pos_set.cdlx"), QStringLiteral("pos_set.jzcd"),
                                        QStringLiteral("pos_saleflow.cdbz")};
    // A column counts as added later when its whole table does, or when its "table.column" text is
    // listed; the pair must match exactly.
    return tables.contains(table) || columns.contains(table + QLatin1Char('.') + column);
}

// Each table of the schema with its columns, read from its CREATE statement.
QList<QPair<QString, QStringList>> schemaColumns() {
    // Example: "CREATE TABLE t (a TEXT, b NUMERIC(19,4), PRIMARY KEY (a))" gives ("t", ["a",
    // "b"]). The text after the first '(' loses its last ')' and everything from ", PRIMARY KEY",
    // and the first word of each part becomes a column name.
    QList<QPair<QString, QStringList>> out;
    for (const QString& create : schema::createStatements()) {
        if (!create.startsWith(QLatin1String("CREATE TABLE "))) continue;
        // The third space-separated word is taken as the table name, so this expects a space
        // between the name and its '('.
        const QString table = create.section(QLatin1Char(' '), 2, 2);
        QString body = create.mid(create.indexOf(QLatin1Char('(')) + 1);
        body.chop(1);
        const int pk = body.indexOf(QLatin1String(", PRIMARY KEY"));
        if (pk >= 0) body.truncate(pk);
        // Commas inside a type (NUMERIC(19,4)) do not part columns.
        QStringList cols;
        int depth = 0;
        QString part;
        // A comma is appended so that the last column is flushed by the same branch as the others.
        // Depth counts open brackets, so the comma inside "(19,4)" stays part of the type.
        for (const QChar c : body + QLatin1Char(',')) {
            if (c == QLatin1Char('(')) ++depth;
            if (c == QLatin1Char(')')) --depth;
            if (c == QLatin1Char(',') && depth == 0) {
                cols << part.trimmed().section(QLatin1Char(' '), 0, 0);
                part.clear();
            } else {
                part += c;
            }
        }
        out.append({table, cols});
    }
    return out;
}

// The path is made absolute so that the side files and the folder built from it name the same
// place wherever the program was started.
QString sqliteLiveFile() { return QFileInfo(db::configFromSettings().sqliteFile).absoluteFilePath(); }

// Returns -1 for a missing file, so "> 0" treats a missing file and an empty one alike.
qint64 sizeOf(const QString& f) { return QFileInfo(f).exists() ? QFileInfo(f).size() : -1; }

// Doubles any embedded double quote, so a"b becomes "a""b". The name is then read as one
// identifier even though it cannot be bound as a parameter.
QString quoteIdent(const QString& s) {
    return QLatin1Char('"') + QString(s).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}
// Doubles single quotes the same way for string literals, such as the locale words of CREATE
// DATABASE.
QString quoteLiteral(const QString& s) {
    return QLatin1Char('\'') + QString(s).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
}

}  // namespace

// Formats a Summary for the user. With zero sheets the newest sheet and date are not mentioned,
// because check() leaves them empty then.
QString describe(const Summary& s) {
    if (s.sheets == 0) return QStringLiteral("备份中没有销售单。");
    return QStringLiteral("备份中共有 %1 张销售单，最新的一张：%2（%3）。")
        .arg(s.sheets)
        .arg(s.newestSheet, s.newestDate);
}

// Works on a side connection, never on the program's own one. It succeeds only when the database
// passes SQLite's integrity check (skipped on PostgreSQL), has every column of the current schema
// except the later additions, and its sales sheets can be counted.
bool check(SideLink& link, Summary* summary, QString* error) {
    auto fail = [error](const QString& why) {
        if (error) *error = why;
        return false;
    };
    QString why;
    if (!link.isPostgres()) {
        QList<QStringList> rows;
        // A file that is not a database fails here, already at the first statement.
        if (!link.run(QStringLiteral("PRAGMA integrity_check"), {}, &rows, &why))
            return fail(QStringLiteral("不是数据库文件：") + why);
        // integrity_check returns exactly one row reading "ok" when sound; otherwise its rows
        // describe problems, and the first one is shown.
        if (rows.size() != 1 || rows[0].value(0) != QLatin1String("ok"))
            return fail(QStringLiteral("数据库文件已损坏：") + (rows.isEmpty() ? QString() : rows[0].value(0)));
    }
    for (const auto& t : schemaColumns()) {
        for (const QString& c : t.second) {
            if (addedLater(t.first, c)) continue;
            // The "where 1=0" probe reads no rows but fails if the column or table is missing.
            // This rejects a database of some other program without scanning its data.
            if (!link.run(QStringLiteral("select %1 from %2 where 1=0").arg(c, t.first), {}, nullptr, &why))
                return fail(QStringLiteral("不是本程序的数据库（缺少 %1.%2）").arg(t.first, c));
        }
    }
    QList<QStringList> rows;
    if (!link.run(QStringLiteral("select count(*) from pos_payflow"), {}, &rows, &why) || rows.isEmpty())
        return fail(QStringLiteral("无法读取销售单：") + why);
    Summary s;
    s.sheets = rows[0].value(0).toInt();
    // The newest sheet is chosen by operdate. Ties are broken by characters 3 to 14 of sheetno,
    // then by the whole sheetno.
    if (!link.run(QStringLiteral("select sheetno, operdate from pos_payflow order by operdate desc, "
                                 "SUBSTR(sheetno,3,12) desc, sheetno desc limit 1"),
                  {}, &rows, &why))
        return fail(QStringLiteral("无法读取销售单：") + why);
    if (!rows.isEmpty()) {
        s.newestSheet = rows[0].value(0);
        // left(10) keeps the date part of a "yyyy-MM-dd hh:mm:ss" text.
        s.newestDate = rows[0].value(1).left(10);
    }
    if (summary) *summary = s;
    return true;
}

// ---- SQLite ----------------------------------------------------------------

bool prepareSqlite(const QString& backupFile, const QString& liveFile, Prepared* out, QString* error) {
    auto fail = [error](const QString& why) {
        if (error) *error = why;
        return false;
    };
    // Leftovers named "<live>.restore-*" come from a restore cut off earlier. They are removed
    // first so that they do not pile up.
    const QFileInfo live(liveFile);
    // Copies left by a restore that was cut off.
    for (const QFileInfo& fi :
         live.dir().entryInfoList({live.fileName() + QStringLiteral(".restore-*")}, QDir::Files | QDir::Hidden))
        QFile::remove(fi.absoluteFilePath());
    if (!QFileInfo(backupFile).isFile()) return fail(QStringLiteral("找不到备份文件：") + backupFile);
    Prepared p;
    // The copy sits beside the live file under a random hex suffix. The later rename then stays on
    // one file system, and two restores do not collide on the name.
    p.part = liveFile + QStringLiteral(".restore-") + QString::number(QRandomGenerator::global()->generate(), 16);
    if (!QFile::copy(backupFile, p.part)) return fail(QStringLiteral("无法复制备份文件（磁盘已满或没有权限）"));
    // The copy gets read and write for owner and group only, whatever the backup file's own mode
    // was.
    QFile::setPermissions(p.part, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup);
    QString why;
    bool ok;
    {
        // The link lives in its own scope, so it is closed before the side files are looked at
        // below.
        SideLink link;
        ok = link.openSqlite(p.part, false, &why) && check(link, &p.summary, &why);
        // A copy in WAL mode comes back to one file of its own when closed.
        if (ok) link.run(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    }
    for (const char* s : {"-wal", "-shm", "-journal"})
        if (sizeOf(p.part + QLatin1String(s)) > 0) ok = ok && false;
    // The copy is forced to disk before it is offered, so a later rename cannot expose a
    // half-written file after a crash.
    if (ok && !backup::syncPath(p.part)) {
        ok = false;
        why = QStringLiteral("无法写入磁盘");
    }
    if (!ok) {
        discard(p);
        // When no step gave a reason (only the side-file test failed), a general message is used.
        return fail(why.isEmpty() ? QStringLiteral("备份文件无法检查") : why);
    }
    *out = p;
    return true;
}

// An empty part means nothing was prepared. Otherwise the copy and any side files SQLite may have
// made beside it are removed.
void discard(const Prepared& p) {
    if (p.part.isEmpty()) return;
    for (const char* s : {"", "-wal", "-shm", "-journal"}) QFile::remove(p.part + QLatin1String(s));
}

// Processes are matched by device and inode, not by path, so a process that opened the database
// under another path is still found.
QStringList holders(const QString& liveFile) {
    QStringList names;
    QList<QPair<dev_t, ino_t>> inodes;
    for (const char* s : {"", "-wal", "-shm", "-journal"}) {
        const QString f = liveFile + QLatin1String(s);
        struct stat st {};
        // A side file that does not exist is simply not looked for.
        if (::stat(QFile::encodeName(f).constData(), &st) == 0) inodes.append({st.st_dev, st.st_ino});
    }
    const qint64 self = QCoreApplication::applicationPid();
    QSet<qint64> pids;
    // Open files: the links in /proc/<pid>/fd (a name is read, no file opened).
    for (const QString& pidName : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool isPid = false;
        const qint64 pid = pidName.toLongLong(&isPid);
        // Entries that are not numbers and this program's own process are skipped.
        if (!isPid || pid == self) continue;
        const QString fdDir = QStringLiteral("/proc/") + pidName + QStringLiteral("/fd");
        for (const QString& fd : QDir(fdDir).entryList(QDir::System | QDir::NoDotAndDotDot)) {
            struct stat st {};
            if (::stat(QFile::encodeName(fdDir + QLatin1Char('/') + fd).constData(), &st) != 0) continue;
            // One matching descriptor is enough for a process, so the inner loop stops there.
            if (inodes.contains({st.st_dev, st.st_ino})) {
                pids.insert(pid);
                break;
            }
        }
    }
    // Locks: /proc/locks names the holder of every record lock, also of a
    // process whose files this user may not look at.
    QFile locks(QStringLiteral("/proc/locks"));
    if (locks.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : locks.readAll().split('\n')) {
            const QList<QByteArray> w = line.simplified().split(' ');
            // Lines with "->" in the second field describe waiters on a lock, not holders, and are
            // skipped.
            if (w.size() < 6 || w.at(1) == "->") continue;
            // "1: POSIX  ADVISORY  WRITE 1234 08:01:5678 0 EOF": pid, device (hex) and inode.
            const qint64 pid = w.at(4).toLongLong();
            const QList<QByteArray> dev = w.at(5).split(':');
            if (dev.size() != 3 || pid <= 0 || pid == self) continue;
            for (const auto& i : inodes)
                if (dev[0].toUInt(nullptr, 16) == major(i.first) && dev[1].toUInt(nullptr, 16) == minor(i.first) &&
                    dev[2] == QByteArray::number(qulonglong(i.second)))
                    pids.insert(pid);
        }
    }
    // The pids are sorted so the list shown to the user has a stable order.
    QList<qint64> sorted(pids.begin(), pids.end());
    std::sort(sorted.begin(), sorted.end());
    for (qint64 pid : sorted) {
        QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
        QString name = comm.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(comm.readAll()).trimmed() : QString();
        // Falls back to the bare pid when /proc/<pid>/comm cannot be read.
        names << (name.isEmpty() ? QStringLiteral("进程 %1").arg(pid)
                                 : QStringLiteral("进程 %1（%2）").arg(pid).arg(name));
    }
    return names;
}

// Example: "pos.db" at a given time becomes "pos_恢复前_<yyyyMMdd-hhmmss>.db" in the same folder.
QString keptName(const QString& liveFile, const QDateTime& now) {
    const QFileInfo fi(liveFile);
    return fi.dir().filePath(fi.completeBaseName() + QStringLiteral("_恢复前_") +
                             now.toString(QStringLiteral("yyyyMMdd-hhmmss")) + QLatin1Char('.') + fi.suffix());
}

// Order matters. The logs are folded into the live file, the old file gets a second name, the old
// side files are removed, and only then does the prepared copy take the live name by rename(2).
// That step either happens whole or not at all.
bool replaceSqlite(const Prepared& p, const QString& liveFile, const QDateTime& now, QString* keptAs, QString* error) {
    auto fail = [error](const QString& why) {
        qCWarning(lcRestore).noquote() << "restore failed:" << why;
        if (error) *error = why;
        return false;
    };
    const QString wal = liveFile + QStringLiteral("-wal");
    const QString shm = liveFile + QStringLiteral("-shm");
    const QString journal = liveFile + QStringLiteral("-journal");
    const QString dir = QFileInfo(liveFile).absolutePath();
    if (QFileInfo::exists(liveFile)) {
        // What the log or a hot journal still holds goes into the file first,
        // by SQLite itself on a connection of its own.
        if (sizeOf(wal) > 0 || sizeOf(journal) > 0) {
            SideLink link;
            QString why;
            if (!link.openSqlite(liveFile, false, &why) ||
                !link.run(QStringLiteral("select count(*) from sqlite_master"), {}, nullptr, &why) ||
                !link.run(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"), {}, nullptr, &why))
                return fail(QStringLiteral("无法整理现在的数据库：") + why);
        }
        // The sizes are checked again: if a log still has content, replacing the file would lose
        // what is in it, so nothing is changed.
        if (sizeOf(wal) > 0 || sizeOf(journal) > 0) return fail(QStringLiteral("现在的数据库仍有未写完的日志"));
        // The old database under a second name (the same file, nothing copied).
        QString kept = keptName(liveFile, now);
        // Name clashes get a number before the suffix: "pos_恢复前_<time>.db", then
        // "pos_恢复前_<time>-2.db", "-3" and so on.
        for (int n = 2; QFileInfo::exists(kept); ++n) {
            const QFileInfo first(keptName(liveFile, now));
            kept = first.dir().filePath(first.completeBaseName() + QStringLiteral("-%1.").arg(n) + first.suffix());
        }
        // A hard link gives the old inode a second name. After the rename below the old database
        // stays under the kept name without a byte being copied.
        if (::link(QFile::encodeName(liveFile).constData(), QFile::encodeName(kept).constData()) != 0) {
            // A file system without hard links: a copy (nothing has the file
            // open now), written whole before it gets its name.
            const QString temp = kept + QStringLiteral(".part");
            QFile::remove(temp);
            // The ".part" copy is written and synced before it gets the kept name, so the kept
            // name never shows a partial copy.
            if (!QFile::copy(liveFile, temp) || !backup::syncPath(temp) || !QFile::rename(temp, kept)) {
                QFile::remove(temp);
                return fail(QStringLiteral("无法保留现在的数据库"));
            }
        }
        // The folder is synced so the new directory entry survives a crash.
        backup::syncPath(dir);
        if (keptAs) *keptAs = kept;
    }
    // Log files of the old database must not meet the new one.
    QFile::remove(wal);
    QFile::remove(shm);
    if (::rename(QFile::encodeName(p.part).constData(), QFile::encodeName(liveFile).constData()) != 0)
        return fail(QStringLiteral("无法替换数据库：") + QString::fromLocal8Bit(strerror(errno)));
    backup::syncPath(dir);
    qCInfo(lcRestore).noquote() << "database restored; the old one is kept as" << (keptAs ? *keptAs : QString());
    return true;
}

// The program's own connection is closed first, so the file is only replaced while no process
// holds it. It is reopened with the same settings whether the replacement happened or not.
bool switchSqlite(const Prepared& p, const QDateTime& now, QString* keptAs, QString* error) {
    const db::Config cfg = db::configFromSettings();
    const QString live = sqliteLiveFile();
    db::close();
    const QStringList others = holders(live);
    bool ok = false;
    if (!others.isEmpty()) {
        if (error) *error = refusedText(others);
    } else {
        ok = replaceSqlite(p, live, now, keptAs, error);
    }
    QString why;
    if (!db::open(cfg, &why)) {
        // Keeps any earlier reason and adds the open failure on a new line beneath it.
        if (error)
            *error =
                (error->isEmpty() ? QString() : *error + QLatin1Char('\n')) + QStringLiteral("数据库无法打开：") + why;
        return false;
    }
    return ok;
}

// Each holder goes on its own line between the two sentences.
QString refusedText(const QStringList& others) {
    return QStringLiteral("数据库正被其他程序使用，不能恢复：\n%1\n请先关闭这些程序（其他收银机上的本程序也要关闭）。")
        .arg(others.join(QLatin1Char('\n')));
}

// ---- PostgreSQL --------------------------------------------------------------

QStringList holdersPostgres() {
    // Lists every other client session on the current database, leaving out this connection and
    // background workers.
    const db::Result r = db::query(QStringLiteral(
        "select pid, usename, application_name, client_addr from pg_stat_activity "
        "where datname=current_database() and pid<>pg_backend_pid() and backend_type='client backend' order by pid"));
    QStringList out;
    for (int i = 0; i < r.size(); ++i) {
        QString who = QStringLiteral("会话 %1（用户 %2").arg(r.value(i, 0), r.value(i, 1));
        if (!r.value(i, 2).isEmpty()) who += QStringLiteral("，程序 ") + r.value(i, 2);
        // An empty client_addr is shown as this machine.
        who += QStringLiteral("，地址 ") + (r.value(i, 3).isEmpty() ? QStringLiteral("本机") : r.value(i, 3)) +
               QStringLiteral("）");
        out << who;
    }
    return out;
}

// A program set in the machine's settings wins; otherwise pg_restore is looked for on PATH, and an
// empty result means none was found.
QString pgRestoreProgram() {
    const QString set = machine::value(QStringLiteral("database/pg_restore")).toString().trimmed();
    if (!set.isEmpty()) return set;
    return QStandardPaths::findExecutable(QStringLiteral("pg_restore"));
}

// The dump is restored into a new database next to the current one, which is left alone. The new
// name is returned for switchPostgres(), and on any failure the new database is dropped.
bool restorePostgres(const backup::Source& source, const QString& dumpFile, const QDateTime& now, QString* newName,
                     Summary* summary, QString* error) {
    auto fail = [error](const QString& why) {
        qCWarning(lcRestore).noquote() << "restore failed:" << why;
        if (error) *error = why;
        return false;
    };
    const QString program = pgRestoreProgram();
    if (program.isEmpty()) return fail(QStringLiteral("找不到 pg_restore（请安装 postgresql-client）"));
    if (!QFileInfo(dumpFile).isFile()) return fail(QStringLiteral("找不到备份文件：") + dumpFile);
    // The new database: the current name and the time, same encoding and order.
    const db::Result loc =
        db::query(QStringLiteral("select datcollate, datctype from pg_database where datname=current_database()"));
    if (!loc.ok() || loc.isEmpty()) return fail(loc.error());
    // Example: a source named "shop" gives "shop_<yyyyMMdd_hhmmss>", then "_2", "_3" while a
    // database of that name exists. The source name is cut to 40 characters to keep the whole name
    // short.
    QString name = source.config.name.left(40) + QLatin1Char('_') + now.toString(QStringLiteral("yyyyMMdd_hhmmss"));
    QString why;
    for (int n = 2;; ++n) {
        if (db::scalar(QStringLiteral("select count(*) from pg_database where datname=?"), {name}) ==
            QLatin1String("0"))
            break;
        name = source.config.name.left(40) + QLatin1Char('_') + now.toString(QStringLiteral("yyyyMMdd_hhmmss")) +
               QLatin1Char('_') + QString::number(n);
    }
    // Names and locale words cannot be bound: they are quoted as the server
    // reads them.
    if (!db::exec(QStringLiteral("CREATE DATABASE %1 TEMPLATE template0 ENCODING 'UTF8' LC_COLLATE %2 LC_CTYPE %3")
                      .arg(quoteIdent(name), quoteLiteral(loc.value(0, 0)), quoteLiteral(loc.value(0, 1))),
                  {}, &why))
        return fail(QStringLiteral("无法建立新的数据库（数据库用户需要 CREATEDB 权限）：") + why);
    db::Config target = source.config;
    target.name = name;
    QString password;
    const QString conn = backup::connInfo(target, &password);
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!password.isEmpty()) env.insert(QStringLiteral("PGPASSWORD"), password);
    p.setProcessEnvironment(env);
    // --single-transaction with --exit-on-error leaves nothing half-restored. --no-owner and
    // --no-privileges make the connecting user own everything. --no-password keeps pg_restore from
    // waiting for a prompt, since the password comes in PGPASSWORD.
    p.start(program, {QStringLiteral("--no-owner"), QStringLiteral("--no-privileges"),
                      QStringLiteral("--exit-on-error"), QStringLiteral("--single-transaction"),
                      QStringLiteral("--no-password"), QStringLiteral("--dbname=") + conn, dumpFile});
    bool ok = p.waitForStarted(10000);
    if (ok) {
        // Closing stdin means pg_restore reads end of input at once instead of blocking on it.
        p.closeWriteChannel();
        // There is no time limit: a large dump may take long. Only a normal exit with code 0
        // counts as success.
        ok = p.waitForFinished(-1) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }
    if (!ok) {
        const QString err = QString::fromLocal8Bit(p.readAllStandardError()).trimmed();
        dropPostgres(name);
        return fail(QStringLiteral("备份文件无法恢复：") +
                    (err.isEmpty() ? p.errorString() : err.section(QLatin1Char('\n'), 0, 1)));
    }
    Summary s;
    {
        SideLink link;
        // The restored database goes through the same check() as a SQLite backup, on a connection
        // of its own.
        ok = link.openPostgres(target, &why) && check(link, &s, &why);
    }
    if (!ok) {
        dropPostgres(name);
        return fail(why);
    }
    if (newName) *newName = name;
    if (summary) *summary = s;
    return true;
}

bool dropPostgres(const QString& name, QString* error) {
    return db::exec(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(quoteIdent(name)), {}, error);
}

// The marker is written into the old database before switching. Tills still using that database
// can then learn from movedNotice() where the shop went.
bool switchPostgres(const QString& newName, QString* error) {
    const QString old = db::configFromSettings().name;
    // The other tills are told at their next start where the shop went.
    db::exec(QStringLiteral("delete from tolvane_set where name='restored_to'"));
    db::exec(QStringLiteral("insert into tolvane_set(name,value) values('restored_to',?)"), {newName});
    db::close();
    // The machine's settings are changed before reopening, because the open reads its target from
    // them.
    machine::setValue(QStringLiteral("database/name"), newName);
    QString why;
    if (db::open(db::configFromSettings(), &why)) {
        // A dump of a database that was itself left behind by a restore.
        db::exec(QStringLiteral("delete from tolvane_set where name='restored_to'"));
        qCInfo(lcRestore).noquote() << "this machine now uses database" << newName << "instead of" << old;
        return true;
    }
    // The new one does not open: back to the old one.
    machine::setValue(QStringLiteral("database/name"), old);
    // If the new database does not open, the old name is put back and reopened, and the marker is
    // removed there since no move took place.
    db::open(db::configFromSettings());
    db::exec(QStringLiteral("delete from tolvane_set where name='restored_to'"));
    if (error) *error = QStringLiteral("新的数据库无法打开：") + why;
    return false;
}

QString movedNotice() {
    // Only PostgreSQL moves the shop to a new database, so on SQLite, or with no connection open,
    // there is nothing to tell.
    if (!db::isOpen() || db::engine() != db::Engine::PostgreSQL) return {};
    const QString to = db::scalar(QStringLiteral("select value from tolvane_set where name='restored_to'"));
    // No notice when there is no marker or when it already names this machine's database.
    if (to.isEmpty() || to == db::configFromSettings().name) return {};
    return QStringLiteral(
               "本店的数据已经恢复到数据库“%1”，这台机器还在用旧的数据库“%2”。\n"
               "请把本机设置 tolvane.conf 中 [database] 的 name 改为 %1，然后重新启动本程序。")
        .arg(to, db::configFromSettings().name);
}

}  // namespace restore
