// A connection of its own: SQLite's or libpq's calls, values as texts.
#include "admin/sidelink.h"

#include "admin/backup.h"

#include <libpq-fe.h>
#include <sqlite3.h>
#include <QFile>

// Destroying a SideLink closes whichever connection it still holds.
SideLink::~SideLink() { close(); }

// Either handle may be null; afterwards both are null, so isOpen() is false and a second close()
// does nothing.
void SideLink::close() {
    if (sqlite_) sqlite3_close(sqlite_);
    if (pg_) PQfinish(pg_);
    sqlite_ = nullptr;
    pg_ = nullptr;
}

bool SideLink::openSqlite(const QString& file, bool readOnly, QString* error) {
    // Any earlier connection, of either engine, is closed first, so a SideLink holds at most one
    // at a time.
    close();
    const QByteArray name = QFile::encodeName(file);
    // Without SQLITE_OPEN_CREATE a missing file fails here rather than becoming an empty database.
    // NOMUTEX leaves locking to the caller, one thread at a time.
    const int flags = (readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) | SQLITE_OPEN_NOMUTEX;
    sqlite3* c = nullptr;
    if (sqlite3_open_v2(name.constData(), &c, flags, nullptr) != SQLITE_OK) {
        // sqlite3_open_v2 can hand back a handle even when it fails; that handle carries the
        // message and must still be closed. A null handle means it could not allocate one.
        if (error) *error = QString::fromUtf8(c ? sqlite3_errmsg(c) : "out of memory");
        sqlite3_close(c);
        return false;
    }
    // Statements wait up to 10000 ms for another connection's lock before failing as busy.
    sqlite3_busy_timeout(c, 10000);
    sqlite_ = c;
    return true;
}

bool SideLink::openPostgres(const db::Config& config, QString* error) {
    close();
    QString password;
    // The password is added here, quoted. Backslashes are doubled before quotes are escaped, so
    // the backslash put before a quote is not doubled again: a'b\c becomes 'a\'b\\c'.
    QString info = backup::connInfo(config, &password) + QStringLiteral(" application_name='Tolvane'");
    if (!password.isEmpty())
        info += QStringLiteral(" password='") +
                QString(password)
                    .replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
                    .replace(QLatin1Char('\''), QStringLiteral("\\'")) +
                QLatin1Char('\'');
    PGconn* c = PQconnectdb(info.toUtf8().constData());
    // PQconnectdb may return a connection that failed; it still has to be finished.
    if (!c || PQstatus(c) != CONNECTION_OK) {
        if (error) *error = QString::fromUtf8(c ? PQerrorMessage(c) : "out of memory").trimmed();
        if (c) PQfinish(c);
        return false;
    }
    // Texts go in through toUtf8 and come out through fromUtf8, so the server must speak UTF-8 on
    // this connection.
    PQsetClientEncoding(c, "UTF8");
    pg_ = c;
    return true;
}

bool SideLink::run(const QString& sql, const QStringList& binds, QList<QStringList>* rows, QString* error) {
    // Rows of an earlier call are never kept.
    if (rows) rows->clear();
    if (sqlite_) {
        sqlite3_stmt* st = nullptr;
        const QByteArray text = sql.toUtf8();
        // Only the first statement in sql is compiled; any text after it is ignored.
        if (sqlite3_prepare_v2(sqlite_, text.constData(), int(text.size()), &st, nullptr) != SQLITE_OK) {
            if (error) *error = QString::fromUtf8(sqlite3_errmsg(sqlite_));
            return false;
        }
        // Parameters are numbered from 1. A null QString binds SQL NULL, while an empty one binds
        // an empty text. SQLITE_TRANSIENT makes SQLite copy v, which is gone after this iteration.
        for (int i = 0; i < binds.size(); ++i) {
            const QByteArray v = binds[i].toUtf8();
            if (binds[i].isNull()) sqlite3_bind_null(st, i + 1);
            else sqlite3_bind_text(st, i + 1, v.constData(), int(v.size()), SQLITE_TRANSIENT);
        }
        int rc;
        // Stepping goes on to the end even when no rows are wanted, so the statement runs
        // completely.
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            if (!rows) continue;
            QStringList row;
            for (int c = 0; c < sqlite3_column_count(st); ++c) {
                const char* p = reinterpret_cast<const char*>(sqlite3_column_text(st, c));
                row << (p ? QString::fromUtf8(p, sqlite3_column_bytes(st, c)) : QString());
            }
            rows->append(row);
        }
        // Any final code other than SQLITE_DONE fails, such as still busy after the timeout or a
        // constraint.
        const bool ok = rc == SQLITE_DONE;
        if (!ok && error) *error = QString::fromUtf8(sqlite3_errmsg(sqlite_));
        sqlite3_finalize(st);
        return ok;
    }
    if (pg_) {
        // "?" as $1, $2 … outside quotes.
        QByteArray text;
        const QByteArray in = sql.toUtf8();
        bool quoted = false;
        int n = 0;
        // Each ' toggles quoting, so a doubled '' inside a literal leaves the state unchanged:
        // "select ? where a='?' and b=?" becomes "select $1 where a='?' and b=$2".
        for (char ch : in) {
            if (ch == '\'') quoted = !quoted;
            if (ch == '?' && !quoted) text += '$' + QByteArray::number(++n);
            else text += ch;
        }
        QList<QByteArray> values;
        std::vector<const char*> ptrs;
        for (const QString& b : binds) values << b.toUtf8();
        // The pointers point into values, which outlives the call. A null QString gives a null
        // pointer, which libpq sends as NULL.
        for (int i = 0; i < binds.size(); ++i) ptrs.push_back(binds[i].isNull() ? nullptr : values[i].constData());
        PGresult* r = PQexecParams(pg_, text.constData(), int(ptrs.size()), nullptr, ptrs.data(), nullptr, nullptr, 0);
        const ExecStatusType s = PQresultStatus(r);
        // Any other status fails.
        const bool ok = s == PGRES_COMMAND_OK || s == PGRES_TUPLES_OK;
        if (!ok && error) *error = QString::fromUtf8(PQresultErrorMessage(r)).trimmed();
        if (ok && rows && s == PGRES_TUPLES_OK) {
            for (int i = 0; i < PQntuples(r); ++i) {
                QStringList row;
                for (int c = 0; c < PQnfields(r); ++c)
                    row << (PQgetisnull(r, i, c) ? QString() : QString::fromUtf8(PQgetvalue(r, i, c)));
                rows->append(row);
            }
        }
        PQclear(r);
        return ok;
    }
    if (error) *error = QStringLiteral("数据库没有打开");
    return false;
}

QString SideLink::scalar(const QString& sql, const QStringList& binds) {
    QList<QStringList> rows;
    // A failure, no rows and a NULL first cell all give the same null QString.
    if (!run(sql, binds, &rows) || rows.isEmpty() || rows[0].isEmpty()) return {};
    return rows[0][0];
}
