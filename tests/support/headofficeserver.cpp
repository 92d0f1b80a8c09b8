/*
 * Runs a throwaway PostgreSQL cluster for tests. `start` makes a temporary directory, initialises
 * a cluster in it and starts a server that listens only on a Unix socket there. `createDatabase`
 * makes a uniquely named database, lays down the program's schema through db::open and fills the
 * HeadOffice settings a test connects with. It uses the temporary directory, so it needs a
 * successful `start` first. `stop`, also run by the destructor, shuts the server down and removes
 * the directory.
 */
#include "support/headofficeserver.h"

#include "db/db.h"

#include <QDir>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <unistd.h>

namespace {
// Picks the newest installed server. Version directories are sorted as numbers, so 16 comes after
// 9, and the first from the top that has pg_ctl wins; the result is empty when none has it.
QString serverBin() {
    QStringList found = QDir(QStringLiteral("/usr/lib/postgresql")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    std::sort(found.begin(), found.end(), [](const QString& a, const QString& b) { return a.toInt() < b.toInt(); });
    for (auto it = found.crbegin(); it != found.crend(); ++it) {
        const QString bin = QStringLiteral("/usr/lib/postgresql/%1/bin").arg(*it);
        if (QFile::exists(bin + QStringLiteral("/pg_ctl"))) return bin;
    }
    return {};
}
}  // namespace

HeadOfficeServer::HeadOfficeServer(int port) : bin_(serverBin()), port_(port) {
    // A positive TOLVANE_HEADOFFICE_PG_PORT overrides the port; unset or non-numeric reads as 0
    // and keeps the given port.
    const int fromEnv = qEnvironmentVariableIntValue("TOLVANE_HEADOFFICE_PG_PORT");
    if (fromEnv > 0) port_ = fromEnv;
}

HeadOfficeServer::~HeadOfficeServer() { stop(); }

bool HeadOfficeServer::available(QString* why) {
    if (!serverBin().isEmpty()) return true;
    if (why) *why = QStringLiteral("PostgreSQL server binaries not found under /usr/lib/postgresql");
    return false;
}

bool HeadOfficeServer::runAsServerUser(const QStringList& command, QString* output) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    // As root the command runs as the postgres user through runuser, since the PostgreSQL server
    // refuses to run as root; otherwise it runs directly.
    if (geteuid() == 0) p.start(QStringLiteral("runuser"), QStringList{QStringLiteral("-u"), QStringLiteral("postgres"), QStringLiteral("--")} + command);
    else p.start(command.first(), command.mid(1));
    // Output and errors are merged, the wait is 120 s, and success needs a normal exit with code
    // 0.
    const bool ok = p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    if (output) *output = QString::fromLocal8Bit(p.readAll());
    return ok;
}

bool HeadOfficeServer::start(QString* error) {
    // A server that is already running is kept and reported as started.
    if (running_) return true;
    if (!available(error)) return false;
    dir_ = std::make_unique<QTemporaryDir>();
    const QString d = dir_->path();
    // Owner gets full access and group and others read and traverse, so the postgres user can
    // reach the directory.
    QFile::setPermissions(d, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                 QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                 QFileDevice::ExeOther);
    if (geteuid() == 0 && QProcess::execute(QStringLiteral("chown"), {QStringLiteral("postgres"), d}) != 0) {
        if (error) *error = QStringLiteral("cannot hand %1 to the postgres user").arg(d);
        return false;
    }
    QString out;
    // Trust authentication, UTF8 and the C locale, so no password is needed and collation does not
    // depend on the machine.
    if (!runAsServerUser({bin_ + QStringLiteral("/initdb"), QStringLiteral("-D"), d + QStringLiteral("/data"),
                          QStringLiteral("-U"), QStringLiteral("postgres"), QStringLiteral("-A"), QStringLiteral("trust"),
                          QStringLiteral("-E"), QStringLiteral("UTF8"), QStringLiteral("--locale=C")},
                         &out)) {
        if (error) *error = QStringLiteral("initdb failed: ") + out;
        return false;
    }
    // No TCP listening, the socket in the temporary directory on `port_`, and durability switched
    // off for speed.
    const QString opts = QStringLiteral("-c listen_addresses='' -c unix_socket_directories='%1' -p %2 -c fsync=off "
                                        "-c synchronous_commit=off -c full_page_writes=off -c max_connections=20")
                             .arg(d)
                             .arg(port_);
    // -w waits until the server accepts connections; on failure the server log is added to the
    // error text.
    if (!runAsServerUser({bin_ + QStringLiteral("/pg_ctl"), QStringLiteral("-D"), d + QStringLiteral("/data"),
                          QStringLiteral("-l"), d + QStringLiteral("/server.log"), QStringLiteral("-w"),
                          QStringLiteral("-o"), opts, QStringLiteral("start")},
                         &out)) {
        QFile log(d + QStringLiteral("/server.log"));
        log.open(QIODevice::ReadOnly);
        if (error) *error = QStringLiteral("pg_ctl start failed: ") + out + QString::fromLocal8Bit(log.readAll());
        return false;
    }
    running_ = true;
    return true;
}

void HeadOfficeServer::stop() {
    if (!running_) return;
    // Immediate shutdown; resetting `dir_` then removes the cluster's files with the temporary
    // directory.
    runAsServerUser({bin_ + QStringLiteral("/pg_ctl"), QStringLiteral("-D"), dir_->path() + QStringLiteral("/data"),
                     QStringLiteral("-m"), QStringLiteral("immediate"), QStringLiteral("stop")},
                    nullptr);
    running_ = false;
    dir_.reset();
}

bool HeadOfficeServer::createDatabase(exchange::HeadOffice* out, QString* error) {
    // A counter plus 8 hex characters of a fresh UUID, e.g. headoffice_1_3f2a9c1b, keeps names
    // apart within and across runs.
    const QString name = QStringLiteral("headoffice_%1_%2").arg(++serial_).arg(QUuid::createUuid().toString(QUuid::Id128).left(8));
    const QString admin = QStringLiteral("headoffice_admin");
    bool ok;
    {
        QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), admin);
        d.setHostName(dir_->path());
        d.setPort(port_);
        d.setUserName(QStringLiteral("postgres"));
        d.setDatabaseName(QStringLiteral("postgres"));
        ok = d.open();
        if (!ok) {
            if (error) *error = d.lastError().text();
        } else {
            QSqlQuery q(d);
            ok = q.exec(QStringLiteral("CREATE DATABASE %1 TEMPLATE template0 ENCODING 'UTF8' LC_COLLATE 'C' LC_CTYPE 'C'").arg(name));
            if (!ok && error) *error = q.lastError().text();
        }
        d.close();
    }
    QSqlDatabase::removeDatabase(admin);
    if (!ok) return false;
    out->host = dir_->path();
    out->port = port_;
    out->name = name;
    out->user = QStringLiteral("postgres");
    // The program's own schema, made through the store connection for a moment.
    db::Config c;
    c.engine = db::Engine::PostgreSQL;
    c.host = out->host;
    c.port = out->port;
    c.name = out->name;
    c.user = out->user;
    QString e;
    ok = db::open(c, &e);
    // The store connection is closed at once; only what it made in the database remains.
    db::close();
    if (!ok && error) *error = e;
    return ok;
}

exchange::HeadOffice HeadOfficeServer::unreachable() const {
    exchange::HeadOffice h;
    // A socket directory under the temp path where this class starts no server, on the same port,
    // with connectTimeout 2.
    h.host = QDir::tempPath() + QStringLiteral("/tolvane-no-head-office");
    h.port = port_;
    h.name = QStringLiteral("nothing");
    h.user = QStringLiteral("postgres");
    h.connectTimeout = 2;
    return h;
}
