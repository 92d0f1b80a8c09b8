#include "db/db.h"

#include "app/machinesettings.h"
#include "common/decimal.h"
#include "db/schema.h"
#include "db/dberrors.h"
#include "db/pgrun.h"
#include "db/sqliterun.h"

#include <QDateTime>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

#include <QLoggingCategory>
#include <QThread>
#include <list>
#include <memory>
#include <optional>

namespace db {

Q_LOGGING_CATEGORY(lcDb, "tolvane.db")

namespace {
Engine g_engine = Engine::SQLite;
int g_txDepth = 0;
bool g_txFailed = false;
bool g_opened = false;  // open() succeeded and close() was not called since
// SQLite statements run straight on the connection's handle (see sqliterun.h);
// null on PostgreSQL, and while the driver's own path is chosen for a test.
sqlite3* g_sqlite = nullptr;
bool g_driverPathChosen = false;
// PostgreSQL statements run with libpq on the connection's handle (pgrun.h);
// null on SQLite and while the connection is being made again.
PGconn* g_pg = nullptr;

sqlite3* direct() { return g_driverPathChosen ? nullptr : g_sqlite; }
PGconn* directPg() { return g_driverPathChosen ? nullptr : g_pg; }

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

// ---- Prepared statements kept for reuse ----------------------------------
// A sale, a ring-up and a lookup repeat the same few statements; each is
// parsed once per connection and kept, the least recently used dropped first.
// Dropped whole when the connection closes or is re-made and when this
// connection changes the schema.
constexpr int kCachedStatements = 96;

struct CachedStatement {
    QString sql;
    std::unique_ptr<QSqlQuery> query;                // the driver's (PostgreSQL)
    std::unique_ptr<sqliterun::Statement> statement;  // or SQLite's own
    std::unique_ptr<pgrun::Statement> pgStatement;    // or libpq's
    int columns = -1;  // of the last run; another count means the table changed
};
std::list<CachedStatement> g_cache;  // most recently used first
QHash<QString, std::list<CachedStatement>::iterator> g_cacheIndex;

void clearCache() {
    g_cacheIndex.clear();
    g_cache.clear();
}

void dropCached(const QString& sql) {
    const auto it = g_cacheIndex.find(sql);
    if (it == g_cacheIndex.end()) return;
    if (it.value()->pgStatement) it.value()->pgStatement->drop();
    g_cache.erase(it.value());
    g_cacheIndex.erase(it);
}

QString firstWord(const QString& sql) {
    const QString t = sql.trimmed();
    int n = 0;
    while (n < t.size() && t[n].isLetter()) ++n;
    return t.left(n).toLower();
}

// Only plain data statements are kept prepared (PostgreSQL cannot prepare
// BEGIN, PRAGMA or DDL).
bool cacheable(const QString& word) {
    return word == QLatin1String("select") || word == QLatin1String("insert") || word == QLatin1String("update") ||
           word == QLatin1String("delete") || word == QLatin1String("with");
}

bool changesSchema(const QString& word) {
    return word == QLatin1String("create") || word == QLatin1String("alter") || word == QLatin1String("drop");
}

// The kept statement for sql, prepared on first use; null when it cannot be
// prepared (the caller runs it unprepared and reports the error).
CachedStatement* cachedStatement(const QString& sql) {
    const auto it = g_cacheIndex.find(sql);
    if (it != g_cacheIndex.end()) {
        if (it.value() != g_cache.begin()) g_cache.splice(g_cache.begin(), g_cache, it.value());
        return &g_cache.front();
    }
    CachedStatement kept{sql, nullptr, nullptr, nullptr, -1};
    QSqlError ignored;  // the caller runs it again unprepared and reports
    if (sqlite3* h = direct()) {
        kept.statement = sqliterun::Statement::prepare(h, sql, &ignored);
        if (!kept.statement) return nullptr;
    } else if (PGconn* c = directPg()) {
        kept.pgStatement = pgrun::Statement::prepare(c, sql, &ignored);
        if (!kept.pgStatement) return nullptr;
    } else {
        kept.query = std::make_unique<QSqlQuery>(conn());
        kept.query->setForwardOnly(true);
        if (!kept.query->prepare(sql)) return nullptr;
    }
    if (int(g_cache.size()) >= kCachedStatements) {
        g_cacheIndex.remove(g_cache.back().sql);
        if (g_cache.back().pgStatement) g_cache.back().pgStatement->drop();
        g_cache.pop_back();
    }
    g_cache.push_front(std::move(kept));
    g_cacheIndex.insert(sql, g_cache.begin());
    return &g_cache.front();
}

// A failed statement: its words to the log, a plain reason back (dberrors.cpp).
QString failure(const QString& what, const QSqlError& e, bool expected = false) {
    if (expected) qCDebug(lcDb).noquote() << what << "failed:" << logText(e);
    else qCWarning(lcDb).noquote() << what << "failed:" << logText(e) << "[" << e.nativeErrorCode() << "]";
    return reasonFor(e);
}

// ---- Running one statement -----------------------------------------------

void readRows(QSqlQuery& q, Result* r, const RowSink* sink) {
    const QSqlRecord rec = q.record();
    const int n = rec.count();
    QVector<bool> numeric(n);
    for (int i = 0; i < n; ++i) numeric[i] = isNumericType(rec.field(i).metaType());
    r->columns_.reserve(n);
    for (int i = 0; i < n; ++i) {
        const QString c = rec.fieldName(i);
        r->columns_ << c;
        r->index_.insert(c.toLower(), i);
    }
    RowView view;
    while (q.next()) {
        if (!sink) {
            QStringList row;
            row.reserve(n);
            for (int i = 0; i < n; ++i) row << valueText(q.value(i), numeric[i]);
            r->rows_.append(row);
            continue;
        }
        view.clear();
        for (int i = 0; i < n; ++i) view.add(valueText(q.value(i), numeric[i]));
        if (!(*sink)(view)) break;
    }
}

enum class Run { Ok, Failed, FailedCached };

// A row read on the handle: to the caller's sink, or kept as texts in *r.
bool handOver(const RowView& row, Result* r, const RowSink* sink) {
    if (sink) return (*sink)(row);
    QStringList cells;
    cells.reserve(row.size());
    for (int i = 0; i < row.size(); ++i) cells << row.text(i);
    r->rows_.append(cells);
    return true;
}

// runOnce with libpq.
Run runOnceDirectPg(PGconn* c, const QString& sql, const QString& word, const QVariantList& binds, bool rowsWanted,
                    Result* r, QSqlError* err, const RowSink* sink) {
    CachedStatement* cached = cacheable(word) ? cachedStatement(sql) : nullptr;
    RowView view;
    const pgrun::OnRow onRow = [&](const RowView& row) { return handOver(row, r, sink); };
    pgrun::Outcome out;
    const bool ok = cached ? cached->pgStatement->run(binds, rowsWanted, sink != nullptr, &view, onRow, &out, err)
                           : pgrun::runOnce(c, sql, binds, rowsWanted, &view, onRow, &out, err);
    if (!ok) {
        r->rows_.clear();
        if (cached) {
            dropCached(sql);
            return Run::FailedCached;
        }
        return Run::Failed;
    }
    r->columns_ = out.columns;
    for (int i = 0; i < r->columns_.size(); ++i) r->index_.insert(r->columns_[i].toLower(), i);
    r->affected_ = out.affected;
    if (changesSchema(word)) clearCache();
    r->ok_ = true;
    return Run::Ok;
}

// runOnce on SQLite's own statements.
Run runOnceDirect(sqlite3* h, const QString& sql, const QString& word, const QVariantList& binds, bool rowsWanted,
                  Result* r, QSqlError* err, const RowSink* sink) {
    CachedStatement* cached = cacheable(word) ? cachedStatement(sql) : nullptr;
    std::unique_ptr<sqliterun::Statement> local;
    sqliterun::Statement* st;
    if (cached) {
        st = cached->statement.get();
    } else {
        local = sqliterun::Statement::prepare(h, sql, err);
        if (!local) return Run::Failed;
        st = local.get();
    }
    RowView view;
    const bool ok =
        st->run(binds, rowsWanted, &r->columns_, &view, [&](const RowView& row) { return handOver(row, r, sink); }, err);
    if (!ok) {
        r->columns_.clear();
        r->rows_.clear();
        if (cached) {
            dropCached(sql);
            return Run::FailedCached;
        }
        return Run::Failed;
    }
    for (int i = 0; i < r->columns_.size(); ++i) r->index_.insert(r->columns_[i].toLower(), i);
    r->affected_ = st->changes();
    if (changesSchema(word)) clearCache();
    r->ok_ = true;
    return Run::Ok;
}

// Runs sql once on the connection as it is. rowsWanted=false runs a select
// without reading any row (a probe).
Run runOnce(const QString& sql, const QVariantList& binds, bool rowsWanted, Result* r, QSqlError* err,
            const RowSink* sink = nullptr) {
    const QString word = firstWord(sql);
    if (sql.trimmed().isEmpty()) {
        // Said the same way on every engine and path.
        *err = QSqlError(QString(), QStringLiteral("没有可执行的语句"), QSqlError::StatementError);
        return Run::Failed;
    }
    if (sqlite3* h = direct()) return runOnceDirect(h, sql, word, binds, rowsWanted, r, err, sink);
    if (PGconn* c = directPg()) return runOnceDirectPg(c, sql, word, binds, rowsWanted, r, err, sink);
    CachedStatement* cached = cacheable(word) ? cachedStatement(sql) : nullptr;
    std::optional<QSqlQuery> local;
    QSqlQuery* q;
    bool ok;
    if (cached) {
        q = cached->query.get();
        for (int i = 0; i < binds.size(); ++i) q->bindValue(i, binds[i]);
        ok = q->exec();
    } else {
        local.emplace(conn());
        q = &*local;
        q->setForwardOnly(true);
        if (binds.isEmpty()) {
            ok = q->exec(sql);
        } else {
            ok = q->prepare(sql);
            if (ok) {
                for (const QVariant& b : binds) q->addBindValue(b);
                ok = q->exec();
            }
        }
    }
    if (!ok) {
        *err = q->lastError();
        q->finish();
        if (cached) {
            dropCached(sql);
            return Run::FailedCached;
        }
        return Run::Failed;
    }
    if (cached && q->isSelect()) {
        // Another program changed the table's columns: SQLite prepares the
        // statement again by itself, but the driver keeps the old column
        // count for the first row. Such a statement is prepared afresh.
        const int n = q->record().count();
        if (cached->columns >= 0 && n != cached->columns) {
            q->finish();
            dropCached(sql);
            return runOnce(sql, binds, rowsWanted, r, err, sink);
        }
        cached->columns = n;
    }
    r->affected_ = q->numRowsAffected();
    if (rowsWanted && q->isSelect()) {
        readRows(*q, r, sink);
        if (q->lastError().isValid()) {
            *err = q->lastError();
            q->finish();
            if (cached) dropCached(sql);
            r->columns_.clear();
            r->index_.clear();
            r->rows_.clear();
            return Run::Failed;
        }
    }
    q->finish();  // ends the statement: no read lock is kept between statements
    if (changesSchema(word)) clearCache();
    r->ok_ = true;
    return Run::Ok;
}

// True when the server no longer answers on this connection.
bool connectionGone() {
    if (g_engine != Engine::PostgreSQL) return false;
    if (!conn().isOpen()) return true;
    QSqlQuery q(conn());
    return !q.exec(QStringLiteral("select 1"));
}

// Makes the connection again (PostgreSQL after a server restart).
bool reconnect() {
    clearCache();
    g_pg = nullptr;
    QSqlDatabase d = conn();
    d.close();
    if (!d.open()) {
        qCWarning(lcDb).noquote() << "reconnect failed:" << logText(d.lastError());
        return false;
    }
    qCInfo(lcDb) << "connection to the database made again";
    g_pg = pgrun::handleOf(d.driver()->handle());
    return true;
}

// The values as they are sent, under the entry rule (see db.h): false with
// the reason when one is against it. *sent points at binds when nothing
// needed converting, else at *converted.
bool admit(const QVariantList& binds, QVariantList* converted, const QVariantList** sent, QString* why) {
    *sent = &binds;
    static const QMetaType decimalType = QMetaType::fromType<Decimal>();
    for (int i = 0; i < binds.size(); ++i) {
        const QVariant& v = binds[i];
        if (v.typeId() == QMetaType::QString) {
            if (hasControlCharacter(*static_cast<const QString*>(v.constData()))) {
                *why = controlCharacterText();
                return false;
            }
        } else if (v.metaType() == decimalType) {
            const Decimal d = v.value<Decimal>();
            if (!d.fitsStored()) {
                *why = Decimal::storedRangeText();
                return false;
            }
            if (*sent != converted) {
                *converted = binds;
                *sent = converted;
            }
            (*converted)[i] = d.toString();
        }
    }
    return true;
}

// Runs sql; outside a transaction a statement that failed because the
// connection was lost is run once more on a new connection, and a kept
// statement that the server no longer accepts (its table was changed by
// another program) is prepared afresh.
Result run(const QString& sql, const QVariantList& values, bool rowsWanted, const RowSink* sink = nullptr) {
    Result r;
    QVariantList converted;
    const QVariantList* sent = nullptr;
    if (!admit(values, &converted, &sent, &r.error_)) {
        // Said the same way on every engine; the value itself is not logged.
        qCInfo(lcDb).noquote() << "statement refused before it ran:" << r.error_;
        r.detail_ = r.error_;
        return r;
    }
    const QVariantList& binds = *sent;
    // The driver marks the connection closed when it finds the server gone.
    if (!conn().isOpen() && !(g_opened && g_txDepth == 0 && g_engine == Engine::PostgreSQL && reconnect())) {
        r.error_ = QStringLiteral("数据库未连接");
        return r;
    }
    QSqlError e;
    bool handedOver = false;
    RowSink counting;
    if (sink) counting = [&](const RowView& row) { handedOver = true; return (*sink)(row); };
    Run result = runOnce(sql, binds, rowsWanted, &r, &e, sink ? &counting : nullptr);
    if (result == Run::Ok) return r;
    if (g_txDepth == 0 && !handedOver) {
        bool again = false;
        if (connectionGone()) {
            if (reconnect()) again = true;
        } else if (result == Run::FailedCached && g_engine == Engine::PostgreSQL) {
            // PostgreSQL refuses a kept plan whose table another program
            // changed; SQLite prepares such a statement again by itself (and
            // a busy SQLite file has already been waited for).
            again = true;
        }
        if (again) {
            r = Result();
            QSqlError e2;
            if (runOnce(sql, binds, rowsWanted, &r, &e2, sink ? &counting : nullptr) == Run::Ok) return r;
            e = e2;
        }
    }
    r.ok_ = false;
    // A probe that fails is an answer (the column is missing), not a fault.
    r.error_ = failure(QStringLiteral("statement \"%1\"").arg(sql.simplified()), e, !rowsWanted);
    r.detail_ = consoleText(e);
    return r;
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
            why = failure(QStringLiteral("opening the database"), d.lastError());
        } else {
            d.setNumericalPrecisionPolicy(QSql::HighPrecision);
            g_opened = true;
            if (config.engine == Engine::SQLite) g_sqlite = sqliterun::handleOf(d.driver()->handle());
            else g_pg = pgrun::handleOf(d.driver()->handle());
        }
    }
    if (why.isEmpty() && config.engine == Engine::SQLite) {
        // An existing file that is not a database opens without complaint;
        // the first statement tells. WAL lets a back office and a till on the
        // same machine share the file.
        QString e;
        // FULL: a sale is on the disk when its commit returns, so neither a
        // crash of the program nor a power cut loses a recorded sale.
        // Switching a new file to WAL needs it alone for a moment and does
        // not wait by itself when another program opens it at the same time.
        for (int attempt = 0; !exec(QStringLiteral("PRAGMA journal_mode=WAL"), {}, &e); ++attempt) {
            if (e != QString::fromUtf8(kBusyReason) || attempt >= 100) {
                why = e;
                break;
            }
            QThread::msleep(50);
        }
        if (why.isEmpty() && !exec(QStringLiteral("PRAGMA synchronous=FULL"), {}, &e)) why = e;
        if (why.isEmpty() && !exec(QStringLiteral("PRAGMA foreign_keys=OFF"), {}, &e)) why = e;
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
    clearCache();
    g_sqlite = nullptr;
    g_pg = nullptr;
    g_opened = false;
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

// Open means opened and not closed: a connection the server dropped is made
// again by the next statement.
bool isOpen() { return g_opened; }

Engine engine() { return g_engine; }

bool handlePathInUse() { return direct() || directPg(); }

sqlite3* sqliteHandleInUse() { return g_txDepth == 0 ? direct() : nullptr; }

void chooseDriverPath(bool driver) {
    clearCache();
    g_driverPathChosen = driver;
}

bool hasControlCharacter(QStringView text) {
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x20 || (u >= 0x7f && u <= 0x9f)) return true;
    }
    return false;
}

QString controlCharacterText() { return QStringLiteral("输入的文字中有控制字符（如换行、制表符），不能使用"); }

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

Result query(const QString& sql, const QVariantList& binds) { return run(sql, binds, true); }

Result queryEach(const QString& sql, const QVariantList& binds, const RowSink& sink) {
    return run(sql, binds, true, &sink);
}

bool exec(const QString& sql, const QVariantList& binds, QString* error) {
    const Result r = query(sql, binds);
    if (!r.ok() && error) *error = r.error();
    return r.ok();
}

bool probe(const QString& sql) { return run(sql, {}, false).ok(); }

QString scalar(const QString& sql, const QVariantList& binds) {
    const Result r = query(sql, binds);
    return r.ok() ? r.value(0, 0) : QString();
}

// The statements of a transaction run while the depth is above zero, so none
// of them (COMMIT and ROLLBACK included) is ever retried on a new connection:
// a transaction cut off by a lost connection fails and is rolled back by the
// server, nothing half-written.
namespace {
bool endOuter(const char* statement, QString* error) {
    QString e;
    const bool ok = exec(QString::fromLatin1(statement), {}, &e);
    if (!ok && error) *error = e;
    return ok;
}
}  // namespace

Transaction::Transaction() {
    if (!g_opened) return;
    if (g_txDepth == 0) {
        g_txFailed = false;
        // An immediate transaction takes the write lock at once, so two tills
        // on one SQLite file wait for each other instead of failing midway.
        // BEGIN itself runs outside any transaction: a lost connection is
        // made again before the transaction starts.
        if (!exec(g_engine == Engine::SQLite ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN"))) return;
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
    if (!outer_) {
        --g_txDepth;
        return !g_txFailed;
    }
    bool ok;
    if (g_txFailed) {
        endOuter("ROLLBACK", nullptr);
        if (error) *error = QStringLiteral("事务已回滚");
        ok = false;
    } else {
        ok = endOuter("COMMIT", error);
        if (!ok) endOuter("ROLLBACK", nullptr);
    }
    g_txFailed = false;
    --g_txDepth;
    return ok;
}

void Transaction::rollback() {
    if (!active_) return;
    active_ = false;
    if (!outer_) {
        --g_txDepth;
        g_txFailed = true;
        return;
    }
    endOuter("ROLLBACK", nullptr);
    g_txFailed = false;
    --g_txDepth;
}

QStringList tables() {
    QStringList out;
    for (const QString& t : conn().tables(QSql::Tables)) out << t.toLower();
    return out;
}

}  // namespace db
