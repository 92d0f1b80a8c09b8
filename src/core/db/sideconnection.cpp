// A second PostgreSQL connection under another role (see sideconnection.h).
#include "db/sideconnection.h"

#include "db/pgrun.h"

#include <libpq-fe.h>
#include <vector>

namespace db {

SideConnection::~SideConnection() { close(); }

bool SideConnection::open(const Config& config, const QString& user, QString* error) {
    // Drops any earlier handle first, so opening again replaces the old connection instead of
    // leaking it.
    close();
    // Keywords and values for libpq, kept alive for the call.
    std::vector<QByteArray> keys, values;
    auto add = [&](const char* k, const QString& v) {
        // An empty value leaves the keyword out, so libpq uses its own default for it, as it does
        // for the password when the server asks for one.
        if (v.isEmpty()) return;
        keys.emplace_back(k);
        values.push_back(v.toUtf8());
    };
    add("host", config.host);
    add("port", QString::number(config.port));
    add("dbname", config.name);
    add("user", user);
    add("connect_timeout", QStringLiteral("5"));
    add("client_encoding", QStringLiteral("UTF8"));
    add("application_name", QStringLiteral("tolvane-console"));
    add("options", QStringLiteral("-c DateStyle=ISO"));
    // Extra options as the main connection takes them: key=value;key=value.
    for (const QString& part : config.options.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const int eq = part.indexOf(QLatin1Char('='));
        // Skips a part with no '=' or with an empty key: "sslmode" and "=x" are ignored, while
        // "sslmode = require" gives the key sslmode and the value require.
        if (eq <= 0) continue;
        keys.push_back(part.left(eq).trimmed().toUtf8());
        values.push_back(part.mid(eq + 1).trimmed().toUtf8());
    }
    // These pointers point into the byte arrays of keys and values, so neither vector may change
    // before PQconnectdbParams returns. Both lists end with a null, as libpq requires, and
    // expand_dbname 0 keeps dbname from being read as a connection string.
    std::vector<const char*> k, v;
    for (size_t i = 0; i < keys.size(); ++i) {
        k.push_back(keys[i].constData());
        v.push_back(values[i].constData());
    }
    k.push_back(nullptr);
    v.push_back(nullptr);
    PGconn* c = PQconnectdbParams(k.data(), v.data(), 0);
    if (!c || PQstatus(c) != CONNECTION_OK) {
        // libpq returns a null handle only when it could not allocate one.
        const QString why = c ? QString::fromUtf8(PQerrorMessage(c)).trimmed() : QStringLiteral("out of memory");
        qCWarning(lcDb).noquote() << "second connection as" << user << "failed:" << why;
        if (error) *error = why;
        // A handle that failed to connect still holds memory and must be freed.
        if (c) PQfinish(c);
        return false;
    }
    c_ = c;
    return true;
}

void SideConnection::close() {
    if (c_) PQfinish(c_);
    c_ = nullptr;
}

bool SideConnection::inTransaction() const {
    if (!c_) return false;
    const PGTransactionStatusType t = PQtransactionStatus(c_);
    // ACTIVE (a command still running) and INERROR (a failed transaction not yet rolled back) both
    // count as open.
    return t == PQTRANS_INTRANS || t == PQTRANS_INERROR || t == PQTRANS_ACTIVE;
}

Result SideConnection::query(const QString& sql, const QVariantList& binds) {
    Result r;
    if (!c_) {
        r.error_ = QStringLiteral("数据库未连接");
        return r;
    }
    // A handle the server dropped is reconnected with its first parameters before the statement
    // runs.
    if (PQstatus(c_) == CONNECTION_BAD) PQreset(c_);
    if (sql.trimmed().isEmpty()) {
        r.error_ = QStringLiteral("没有可执行的语句");
        return r;
    }
    RowView view;
    pgrun::Outcome out;
    QSqlError e;
    const bool ok = pgrun::runOnce(
        c_, sql, binds, true, &view,
        [&r](const RowView& row) {
            // Each row's cells are copied out as texts. Returning true asks for the next row.
            QStringList cells;
            cells.reserve(row.size());
            for (int i = 0; i < row.size(); ++i) cells << row.text(i);
            r.rows_.append(cells);
            return true;
        },
        &out, &e);
    if (!ok) {
        // Rows read before the failure are dropped, so a failed result never holds part of a
        // result set.
        r.rows_.clear();
        r.error_ = QStringLiteral("数据库错误");
        r.detail_ = e.text().trimmed();
        qCDebug(lcDb).noquote() << "second connection: statement failed:" << e.text();
        return r;
    }
    r.columns_ = out.columns;
    // Column lookups ignore case. A name given twice maps to its last column, because insert
    // replaces the earlier entry.
    for (int i = 0; i < r.columns_.size(); ++i) r.index_.insert(r.columns_[i].toLower(), i);
    r.affected_ = out.affected;
    r.ok_ = true;
    return r;
}

}  // namespace db
