/*
 * Wraps a Qt SQL connection registered under a name of its own, opened either on an SQLite file or
 * on the head office's PostgreSQL server; each open first closes whatever the name held, and a
 * failed open removes it again. Statements run through exec, prepare and run, and transactions
 * through begin, commit and rollback. Failures pass through errorText, which logs the driver's
 * text and hands the caller a plain reason.
 */
#include "exchange/sqllink.h"

#include "db/db.h"

#include <QAtomicInt>
#include <QLoggingCategory>
#include <QSqlDriver>
#include <QSqlError>

namespace exchange {

namespace {
// Counts the links made in this process, so two links of the same role still get different
// connection names.
QAtomicInt g_serial;
}

Q_LOGGING_CATEGORY(lcExchange, "tolvane.exchange")

QString errorText(const QSqlError& e) {
    // The driver's and the database's words go to the log; the window shows
    // a plain reason.
    qCWarning(lcExchange).noquote() << "exchange statement failed:" << db::logText(e) << "[" << e.nativeErrorCode()
                                    << "]";
    return db::reasonFor(e);
}

Link::Link(const char* role)
    : name_(QStringLiteral("exchange_%1_%2").arg(QLatin1String(role)).arg(g_serial.fetchAndAddRelaxed(1) + 1)) {}

Link::~Link() { close(); }

bool Link::openFile(const QString& path, QString* error) {
    close();
    bool ok;
    {
        QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name_);
        d.setDatabaseName(path);
        d.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
        ok = d.open();
        if (!ok && error) *error = errorText(d.lastError());
    }
    // A moved sale is on the head office before it leaves this file, so a
    // delete lost to a power cut is found again on the next run: the file
    // needs atomic commits, not a disk flush per sale.
    if (ok) ok = exec(QStringLiteral("PRAGMA journal_mode=WAL"), {}, error) &&
                 exec(QStringLiteral("PRAGMA synchronous=NORMAL"), {}, error);
    // A connection that failed to open or to set its journal mode is removed, so isOpen() stays
    // false.
    if (!ok) close();
    return ok;
}

bool Link::openHeadOffice(const HeadOffice& h, QString* error) {
    close();
    bool ok;
    {
        QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name_);
        d.setHostName(h.host);
        d.setPort(h.port);
        d.setDatabaseName(h.name);
        if (!h.user.isEmpty()) d.setUserName(h.user);
        d.setConnectOptions(QStringLiteral("connect_timeout=%1").arg(h.connectTimeout));
        // isValid is false when the QPSQL driver could not be loaded.
        if (!d.isValid()) {
            ok = false;
            if (error) *error = QStringLiteral("数据库驱动不可用");
        } else {
            ok = d.open();
            if (!ok) {
                qCWarning(lcExchange).noquote() << "head office" << h.host << h.port << h.name
                                                << "cannot be reached:" << db::logText(d.lastError());
                if (error)
                    *error = QStringLiteral("无法连接总部数据库 %1（服务器没有响应、拒绝连接或不接受本机登录）")
                                 .arg(QStringLiteral("%1:%2/%3").arg(h.host).arg(h.port).arg(h.name));
            }
            // High precision keeps numeric columns as text rather than double, so amounts arrive
            // without rounding.
            if (ok) d.setNumericalPrecisionPolicy(QSql::HighPrecision);
        }
    }
    if (!ok) close();
    return ok;
}

bool Link::isOpen() const { return QSqlDatabase::contains(name_) && database().isOpen(); }

void Link::close() {
    if (!QSqlDatabase::contains(name_)) return;
    {
        QSqlDatabase d = QSqlDatabase::database(name_, false);
        if (d.isOpen()) d.close();
    }
    QSqlDatabase::removeDatabase(name_);
}

QSqlDatabase Link::database() const { return QSqlDatabase::database(name_, false); }

QSqlQuery Link::prepare(const QString& sql, QString* error, bool* ok) {
    QSqlQuery q(database());
    q.setForwardOnly(true);
    const bool good = q.prepare(sql);
    if (!good && error) *error = errorText(q.lastError());
    if (ok) *ok = good;
    return q;
}

bool Link::run(QSqlQuery& q, const QVariantList& binds, QString* error) {
    for (int i = 0; i < binds.size(); ++i) q.bindValue(i, binds.at(i));
    if (q.exec()) return true;
    if (error) *error = errorText(q.lastError());
    return false;
}

bool Link::exec(const QString& sql, const QVariantList& binds, QString* error) {
    if (!isOpen()) {
        if (error) *error = QStringLiteral("数据库未连接");
        return false;
    }
    if (binds.isEmpty()) {
        QSqlQuery q(database());
        if (q.exec(sql)) return true;
        if (error) *error = errorText(q.lastError());
        return false;
    }
    bool ok = false;
    QSqlQuery q = prepare(sql, error, &ok);
    return ok && run(q, binds, error);
}

bool Link::begin(QString* error) {
    QSqlDatabase d = database();
    if (d.transaction()) return true;
    if (error) *error = errorText(d.lastError());
    return false;
}

bool Link::commit(QString* error) {
    QSqlDatabase d = database();
    if (d.commit()) return true;
    if (error) *error = errorText(d.lastError());
    return false;
}

void Link::rollback() { database().rollback(); }

bool Link::hasTable(const QString& table) {
    QSqlQuery q(database());
    // Any failed statement, not only a missing table, gives false.
    return q.exec(QStringLiteral("select * from %1 where 1=0").arg(table));
}

}  // namespace exchange
