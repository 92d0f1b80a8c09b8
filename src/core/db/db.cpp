#include "db/db.h"

#include "app/machinesettings.h"
#include "common/decimal.h"
#include "db/schema.h"

#include <QDateTime>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

namespace db {

namespace {
Engine g_engine = Engine::SQLite;
int g_txDepth = 0;
bool g_txFailed = false;

QSqlDatabase conn() { return QSqlDatabase::database(QString::fromLatin1(kConnectionName), false); }

bool isNumericType(QMetaType t) {
    switch (t.id()) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Double: case QMetaType::Float: case QMetaType::Short: case QMetaType::UShort:
    case QMetaType::Long: case QMetaType::ULong:
        return true;
    default:
        return false;
    }
}

QString errorText(const QSqlError& e) {
    QString t = e.text().trimmed();
    return t.isEmpty() ? QStringLiteral("数据库错误") : t;
}
}  // namespace

Config configFromSettings() {
    Config c;
    const QString engine = machine::value(QStringLiteral("database/engine"), QStringLiteral("sqlite")).toString().trimmed().toLower();
    if (engine == QLatin1String("postgresql") || engine == QLatin1String("postgres")) c.engine = Engine::PostgreSQL;
    c.sqliteFile = machine::value(QStringLiteral("database/file"), QString::fromUtf8(kSqliteFile)).toString();
    c.host = machine::value(QStringLiteral("database/host"), QStringLiteral("localhost")).toString();
    c.port = machine::value(QStringLiteral("database/port"), 5432).toInt();
    c.name = machine::value(QStringLiteral("database/name"), QStringLiteral("tolvane")).toString();
    c.user = machine::value(QStringLiteral("database/user")).toString();
    c.options = machine::value(QStringLiteral("database/options")).toString();
    return c;
}

bool open(const Config& config, QString* error) {
    close();
    const QString name = QString::fromLatin1(kConnectionName);
    g_engine = config.engine;
    g_txDepth = 0;
    g_txFailed = false;
    QString why;
    {
        QSqlDatabase d;
        if (config.engine == Engine::SQLite) {
            d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            d.setDatabaseName(config.sqliteFile);
            d.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
        } else {
            d = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
            d.setHostName(config.host);
            d.setPort(config.port);
            d.setDatabaseName(config.name);
            if (!config.user.isEmpty()) d.setUserName(config.user);
            QString opts = QStringLiteral("connect_timeout=5");
            if (!config.options.isEmpty()) opts += QLatin1Char(';') + config.options;
            d.setConnectOptions(opts);
        }
        if (!d.isValid()) {
            why = QStringLiteral("数据库驱动不可用");
        } else if (!d.open()) {
            why = errorText(d.lastError());
        } else {
            d.setNumericalPrecisionPolicy(QSql::HighPrecision);
        }
    }
    if (why.isEmpty() && config.engine == Engine::SQLite) {
        // An existing file that is not a database opens without complaint;
        // the first statement tells. WAL lets a back office and a till on the
        // same machine share the file.
        QString e;
        if (!exec(QStringLiteral("PRAGMA journal_mode=WAL"), {}, &e)) why = e;
        else if (!exec(QStringLiteral("PRAGMA foreign_keys=OFF"), {}, &e)) why = e;
    }
    if (why.isEmpty()) {
        QString e;
        if (!schema::ensureCreated(&e)) why = e;
    }
    if (!why.isEmpty()) {
        close();
        if (error) *error = why;
        return false;
    }
    return true;
}

void close() {
    const QString name = QString::fromLatin1(kConnectionName);
    if (QSqlDatabase::contains(name)) {
        {
            QSqlDatabase d = QSqlDatabase::database(name, false);
            if (d.isOpen()) d.close();
        }
        QSqlDatabase::removeDatabase(name);
    }
    g_txDepth = 0;
    g_txFailed = false;
}

bool isOpen() { return conn().isOpen(); }

Engine engine() { return g_engine; }

int Result::column(const QString& name) const { return index_.value(name.toLower(), -1); }

QString Result::value(int row, const QString& col) const { return value(row, column(col)); }

QString Result::value(int row, int col) const {
    if (row < 0 || row >= rows_.size() || col < 0 || col >= rows_[row].size()) return {};
    return rows_[row][col];
}

QString valueText(const QVariant& v, bool numericColumn) {
    if (v.isNull() || !v.isValid()) return {};
    switch (v.typeId()) {
    case QMetaType::QDate:
        return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        if (dt.time() == QTime(0, 0)) return dt.date().toString(QStringLiteral("yyyy-MM-dd"));
        return dt.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    }
    case QMetaType::Double:
    case QMetaType::Float:
        return Decimal::fromDouble(v.toDouble()).toString();
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
        return v.toString();
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    default:
        break;
    }
    const QString s = v.toString();
    if (numericColumn) {
        bool ok = false;
        const Decimal d = Decimal::parse(s, &ok);
        if (ok) return d.toString();
    }
    return s;
}

Result query(const QString& sql, const QVariantList& binds) {
    Result r;
    QSqlDatabase d = conn();
    if (!d.isOpen()) {
        r.error_ = QStringLiteral("数据库未连接");
        return r;
    }
    QSqlQuery q(d);
    q.setForwardOnly(true);
    bool ok;
    if (binds.isEmpty()) {
        ok = q.exec(sql);
    } else {
        ok = q.prepare(sql);
        if (ok) {
            for (const QVariant& b : binds) q.addBindValue(b);
            ok = q.exec();
        }
    }
    if (!ok) {
        r.error_ = errorText(q.lastError());
        return r;
    }
    r.ok_ = true;
    r.affected_ = q.numRowsAffected();
    if (q.isSelect()) {
        const QSqlRecord rec = q.record();
        const int n = rec.count();
        QVector<bool> numeric(n);
        for (int i = 0; i < n; ++i) {
            const QString c = rec.fieldName(i);
            r.columns_ << c;
            r.index_.insert(c.toLower(), i);
            numeric[i] = isNumericType(rec.field(i).metaType());
        }
        while (q.next()) {
            QStringList row;
            row.reserve(n);
            for (int i = 0; i < n; ++i) row << valueText(q.value(i), numeric[i]);
            r.rows_.append(row);
        }
        if (q.lastError().isValid()) {
            r.ok_ = false;
            r.error_ = errorText(q.lastError());
        }
    }
    return r;
}

bool exec(const QString& sql, const QVariantList& binds, QString* error) {
    const Result r = query(sql, binds);
    if (!r.ok() && error) *error = r.error();
    return r.ok();
}

bool probe(const QString& sql) { return query(sql).ok(); }

QString scalar(const QString& sql, const QVariantList& binds) {
    const Result r = query(sql, binds);
    return r.ok() ? r.value(0, 0) : QString();
}

Transaction::Transaction() {
    if (!isOpen()) return;
    if (g_txDepth == 0) {
        g_txFailed = false;
        // An immediate transaction takes the write lock at once, so two tills
        // on one SQLite file wait for each other instead of failing midway.
        const bool ok = g_engine == Engine::SQLite ? exec(QStringLiteral("BEGIN IMMEDIATE"))
                                                   : conn().transaction();
        if (!ok) return;
        outer_ = true;
    }
    ++g_txDepth;
    active_ = true;
}

Transaction::~Transaction() {
    if (active_) rollback();
}

bool Transaction::commit(QString* error) {
    if (!active_) {
        if (error) *error = QStringLiteral("事务未开始");
        return false;
    }
    active_ = false;
    --g_txDepth;
    if (!outer_) return !g_txFailed;
    if (g_txFailed) {
        g_engine == Engine::SQLite ? (void)exec(QStringLiteral("ROLLBACK")) : (void)conn().rollback();
        g_txFailed = false;
        if (error) *error = QStringLiteral("事务已回滚");
        return false;
    }
    bool ok;
    QString e;
    if (g_engine == Engine::SQLite) {
        ok = exec(QStringLiteral("COMMIT"), {}, &e);
        if (!ok) exec(QStringLiteral("ROLLBACK"));
    } else {
        QSqlDatabase d = conn();
        ok = d.commit();
        if (!ok) { e = errorText(d.lastError()); d.rollback(); }
    }
    if (!ok && error) *error = e;
    return ok;
}

void Transaction::rollback() {
    if (!active_) return;
    active_ = false;
    --g_txDepth;
    if (!outer_) {
        g_txFailed = true;
        return;
    }
    g_engine == Engine::SQLite ? (void)exec(QStringLiteral("ROLLBACK")) : (void)conn().rollback();
    g_txFailed = false;
}

QStringList tables() {
    QStringList out;
    for (const QString& t : conn().tables(QSql::Tables)) out << t.toLower();
    return out;
}

}  // namespace db
