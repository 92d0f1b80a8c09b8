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

namespace backup {

namespace {

// A libpq connection-string value: quoted, with \ and ' escaped.
QString quoted(const QString& v) {
    QString out = v;
    out.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    out.replace(QLatin1Char('\''), QStringLiteral("\\'"));
    return QLatin1Char('\'') + out + QLatin1Char('\'');
}

// A name beside the target that does not exist yet.
QString tempBeside(const QString& target) {
    for (int i = 0; i < 100; ++i) {
        const QString name = target + QStringLiteral(".part-") +
                             QString::number(QRandomGenerator::global()->generate(), 16);
        if (!QFileInfo::exists(name) && !dbfiles::isDatabaseFile(name)) return name;
    }
    return {};
}

bool sqliteCopy(const QString& temp, QString* error) {
    // A read transaction of its own: the copy is the database as one commit
    // left it, while other connections go on writing.
    return db::exec(QStringLiteral("VACUUM INTO ?"), {temp}, error);
}

bool pgDump(const QString& temp, QString* error) {
    const db::Config c = db::configFromSettings();
    QStringList conn;
    QString password;
    conn << QStringLiteral("host=") + quoted(c.host) << QStringLiteral("port=") + QString::number(c.port)
         << QStringLiteral("dbname=") + quoted(c.name) << QStringLiteral("connect_timeout=10");
    if (!c.user.isEmpty()) conn << QStringLiteral("user=") + quoted(c.user);
    for (const QString& part : c.options.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const int eq = part.indexOf(QLatin1Char('='));
        if (eq <= 0) continue;
        const QString key = part.left(eq).trimmed();
        const QString value = part.mid(eq + 1).trimmed();
        // A password goes through the environment, never the command line.
        if (key == QLatin1String("password")) password = value;
        else conn << key + QLatin1Char('=') + quoted(value);
    }
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!password.isEmpty()) env.insert(QStringLiteral("PGPASSWORD"), password);
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::SeparateChannels);
    const QString program = pgDumpProgram();
    if (program.isEmpty()) {
        if (error) *error = QStringLiteral("找不到 pg_dump（请安装 postgresql-client）");
        return false;
    }
    p.start(program, {QStringLiteral("--format=custom"), QStringLiteral("--no-password"),
                      QStringLiteral("--file=") + temp, QStringLiteral("--dbname=") + conn.join(QLatin1Char(' '))});
    if (!p.waitForStarted(10000)) {
        if (error) *error = p.errorString();
        return false;
    }
    p.closeWriteChannel();
    if (!p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        if (error) {
            const QString err = QString::fromLocal8Bit(p.readAllStandardError()).trimmed();
            *error = err.isEmpty() ? p.errorString() : err;
        }
        return false;
    }
    return true;
}

}  // namespace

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
    if (QFileInfo::exists(target) || QFileInfo(target).isSymLink()) return fail(QStringLiteral("文件已存在：") + target);
    const QString temp = tempBeside(target);
    if (temp.isEmpty()) return fail(QStringLiteral("无法在目标目录中建立临时文件"));
    QString why;
    const bool copied = db::engine() == db::Engine::PostgreSQL ? pgDump(temp, &why) : sqliteCopy(temp, &why);
    if (!copied || !QFileInfo(temp).isFile()) {
        QFile::remove(temp);
        return fail(why.isEmpty() ? QStringLiteral("备份文件没有写成") : why);
    }
    // Give the finished copy its name only if that name is still free
    // (QFile::rename never replaces an existing file).
    QFile f(temp);
    if (!f.rename(target)) {
        const QString reason = QFileInfo::exists(target) ? QStringLiteral("文件已存在：") + target : f.errorString();
        QFile::remove(temp);
        return fail(reason);
    }
    return true;
}

}  // namespace backup
