/*
 * Runs statements through libpq on the connection that Qt's PostgreSQL driver opened: handleOf
 * takes the PGconn out of the driver's handle, numbered turns "?" into "$n", and Params turns each
 * bound value into a text parameter. Statement::prepare keeps a statement prepared on the server
 * under a name from the process-wide g_serial counter, while runOnce sends text unprepared. Both
 * go through sent, which must switch on single-row mode before any result is read, and then
 * collect, which reads every PGresult until libpq has none left and turns each cell into text with
 * addCell. The connection takes no new command until collect has drained it.
 */
#include "db/pgrun.h"

#include "db/celltext.h"

#include <QDateTime>
#include <charconv>
#include <cstdlib>
#include <libpq-fe.h>
#include <vector>

namespace db::pgrun {

namespace {

// Type numbers of the server's built-in types that read as something else
// than their text.
enum : Oid {
    kBool = 16, kBytea = 17, kInt8 = 20, kInt2 = 21, kInt4 = 23, kOid = 26, kFloat4 = 700, kFloat8 = 701,
    kTime = 1083, kTimestamp = 1114, kTimestampTz = 1184, kNumeric = 1700,
};

// Shapes the error the way Qt's driver would: the driver text is "QPSQL: " plus what, the native
// code is the SQLSTATE that reasonFor and logText test, and the database text is "ERROR:  primary
// line" then "(23505)". Without a result (a failed send, a lost connection) it falls back on the
// connection's message.
QSqlError makeError(PGconn* c, const PGresult* r, const char* what) {
    // The server's severity and first line only: its DETAIL and CONTEXT lines
    // carry the row that was refused (a user's password hash, a sale's
    // values), and the error goes to the log.
    const char* severity = r ? PQresultErrorField(r, PG_DIAG_SEVERITY) : nullptr;
    const char* primary = r ? PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
    QString message = primary ? QString::fromUtf8(severity ? severity : "ERROR") + QStringLiteral(":  ") +
                                    QString::fromUtf8(primary) + QLatin1Char('\n')
                              : QString::fromUtf8(r ? PQresultErrorMessage(r) : PQerrorMessage(c));
    const char* state = r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
    const QString code = state ? QString::fromLatin1(state) : QString();
    if (!code.isEmpty()) message += QStringLiteral("(%1)").arg(code);
    return QSqlError(QStringLiteral("QPSQL: ") + QString::fromLatin1(what), message, QSqlError::StatementError, code);
}

// The values as texts for the server, kept alive for the call.
struct Params {
    std::vector<QByteArray> texts;
    // Each entry points into texts, or is null, which libpq sends as SQL NULL; a null value still
    // gets an empty entry in texts, so there is one per value.
    std::vector<const char*> values;

    explicit Params(const QVariantList& binds) {
        texts.reserve(size_t(binds.size()));
        values.reserve(size_t(binds.size()));
        for (const QVariant& v : binds) {
            if (celltext::boundAsNull(v)) {
                texts.emplace_back();
                values.push_back(nullptr);
                continue;
            }
            texts.push_back(text(v));
            values.push_back(texts.back().constData());
        }
    }
    // Doubles go out in their shortest round-trip form (0.1 as "0.1"), byte arrays in bytea hex
    // form (bytes 01 and ff as "\x01ff"), and booleans as true or false.
    static QByteArray text(const QVariant& v) {
        switch (v.typeId()) {
        case QMetaType::Bool: return v.toBool() ? QByteArrayLiteral("true") : QByteArrayLiteral("false");
        case QMetaType::Double:
        case QMetaType::Float: {
            char buf[40];
            const auto r = std::to_chars(buf, buf + sizeof buf, v.toDouble());
            return QByteArray(buf, r.ptr - buf);
        }
        case QMetaType::QDate: return v.toDate().toString(Qt::ISODate).toLatin1();
        case QMetaType::QDateTime: return v.toDateTime().toString(Qt::ISODateWithMs).toLatin1();
        case QMetaType::QTime: return v.toTime().toString(QStringLiteral("hh:mm:ss.zzz")).toLatin1();
        case QMetaType::QByteArray: return QByteArrayLiteral("\\x") + v.toByteArray().toHex();
        case QMetaType::QString: return static_cast<const QString*>(v.constData())->toUtf8();
        default: return v.toString().toUtf8();
        }
    }
    int size() const { return int(values.size()); }
    const char* const* data() const { return values.data(); }
};

// A null becomes an empty cell. A boolean becomes "1" or "0", and timestamps and times are parsed
// and then written through valueText, so their texts match what query() gives on SQLite. Bytea is
// unescaped and read as UTF-8. Any other type keeps the server's text.
void addCell(RowView* row, const PGresult* r, int i, int c, Oid type) {
    if (PQgetisnull(r, i, c)) {
        row->add(nullptr, 0);
        return;
    }
    const char* p = PQgetvalue(r, i, c);
    const int n = PQgetlength(r, i, c);
    switch (type) {
    case kBool:
        row->add(n > 0 && p[0] == 't' ? "1" : "0", 1);
        return;
    case kNumeric:
        celltext::addDecimalText(row, p, n);
        return;
    case kFloat4:
    case kFloat8: {
        // As the driver reads them: the number, with NaN and the infinities by name.
        char* end = nullptr;
        double d = std::strtod(p, &end);
        // Nothing parsed: the server's names for NaN and the infinities are mapped by hand, and
        // any other text becomes an empty cell.
        if (end == p) {
            if (qstricmp(p, "NaN") == 0) d = qQNaN();
            else if (qstricmp(p, "Infinity") == 0) d = qInf();
            else if (qstricmp(p, "-Infinity") == 0) d = -qInf();
            else return row->add(nullptr, 0);
        }
        celltext::addDouble(row, d);
        return;
    }
    case kTimestamp:
    case kTimestampTz: {
        QDateTime dt = QDateTime::fromString(QString::fromLatin1(p, n), Qt::ISODate);
        if (type == kTimestampTz && dt.isValid()) dt = dt.toLocalTime();
        row->add(valueText(QVariant(dt), false));
        return;
    }
    case kTime:
        row->add(valueText(QVariant(QTime::fromString(QString::fromLatin1(p, n), Qt::ISODate)), false));
        return;
    case kBytea: {
        size_t len = 0;
        unsigned char* bytes = PQunescapeBytea(reinterpret_cast<const unsigned char*>(p), &len);
        if (bytes) row->add(QString::fromUtf8(reinterpret_cast<const char*>(bytes), qsizetype(len)));
        else row->add(nullptr, 0);
        PQfreemem(bytes);
        return;
    }
    default:  // whole numbers, dates (ISO), texts
        row->add(p, n);
        return;
    }
}

// Reads every result of the call sent last. Rows of a select go to onRow
// (until it says stop; the rest is read and dropped), the columns and the
// changed-row count into *out; the last result of several counts.
bool collect(PGconn* c, bool rowsWanted, RowView* row, const OnRow& onRow, Outcome* out, QSqlError* error) {
    // With rowsWanted false, reading starts false, so no row is handed over, yet every result is
    // still drained.
    bool ok = true, reading = rowsWanted, described = false;
    std::vector<Oid> types;
    while (PGresult* r = PQgetResult(c)) {
        const ExecStatusType st = PQresultStatus(r);
        if (st == PGRES_TUPLES_OK || st == PGRES_SINGLE_TUPLE) {
            // In single-row mode a 3-row select arrives as three single-tuple results and then an
            // empty tuples-ok one. The columns are read from the first and kept until that closing
            // result, so the next statement of a text describes itself again, and the last
            // select's columns stand.
            if (!described && ok) {
                const int n = PQnfields(r);
                out->columns.clear();
                types.assign(size_t(n), 0);
                for (int k = 0; k < n; ++k) {
                    out->columns << QString::fromUtf8(PQfname(r, k));
                    types[size_t(k)] = PQftype(r, k);
                }
                described = st == PGRES_SINGLE_TUPLE;  // a whole result describes itself each time
            }
            if (st == PGRES_TUPLES_OK) described = false;
            const int rows = PQntuples(r), n = PQnfields(r);
            for (int i = 0; i < rows && reading && ok; ++i) {
                row->clear();
                for (int k = 0; k < n; ++k) addCell(row, r, i, k, types[size_t(k)]);
                if (!onRow(*row)) reading = false;
            }
            out->affected = 0;
        } else if (st == PGRES_COMMAND_OK) {
            // PQcmdTuples gives "3" for an update of three rows and an empty text for a command
            // without a count, which atoi reads as 0.
            out->affected = std::atoi(PQcmdTuples(r));
        } else if (st == PGRES_COPY_OUT || st == PGRES_COPY_IN || st == PGRES_COPY_BOTH) {
            // A COPY to or from the client (typed into the console): nothing
            // here reads or sends such data. What the server sends is read
            // and dropped, a transfer to the server is ended as failed, so
            // the connection is ready again and the statement fails.
            if (st == PGRES_COPY_OUT) {
                char* buf = nullptr;
                while (PQgetCopyData(c, &buf, 0) > 0) PQfreemem(buf);
            } else {
                PQputCopyEnd(c, "COPY with the client is not supported");
            }
            // Only the first failure is kept; later results are still read so that the connection
            // is left idle.
            if (ok) {
                *error = QSqlError(QStringLiteral("QPSQL: Unable to create query"),
                                   QStringLiteral("COPY TO STDOUT / FROM STDIN is not supported"),
                                   QSqlError::StatementError);
                ok = false;
            }
        } else if (ok) {
            *error = makeError(c, r, "Unable to create query");
            ok = false;
        }
        PQclear(r);
    }
    // A connection that broke while it was being read may end with no error result, so a bad
    // status still fails the call, with libpq's message.
    if (ok && PQstatus(c) == CONNECTION_BAD) {
        *error = makeError(c, nullptr, "Unable to create query");
        ok = false;
    }
    return ok;
}

bool sent(PGconn* c, int accepted, bool stream, QSqlError* error) {
    if (!accepted) {
        *error = makeError(c, nullptr, "Unable to send query");
        return false;
    }
    // libpq accepts single-row mode only right after the send and before the first PQgetResult,
    // which is why it is switched on here.
    if (stream) PQsetSingleRowMode(c);
    return true;
}

// Counts up for every prepare in the process, so "tolvane_1", "tolvane_2" … never clash on a
// connection.
int g_serial = 0;

}  // namespace

PGconn* handleOf(const QVariant& h) {
    // Qt's driver hands its handle over in a QVariant typed by either spelling of the pointer; any
    // other handle, SQLite's for one, gives null.
    if (!h.isValid() || (qstrcmp(h.typeName(), "PGconn*") != 0 && qstrcmp(h.typeName(), "pg_conn*") != 0)) return nullptr;
    return *static_cast<PGconn* const*>(h.constData());
}

// Tracks one open quote at a time, so "select ? where a = '?' and b = ?" becomes "select $1 where
// a = '?' and b = $2"; a doubled quote closes and reopens, leaving the count right.
QByteArray numbered(const QString& sql) {
    QString out;
    out.reserve(sql.size() + 16);
    QChar closing;
    int count = 1;
    for (const QChar ch : sql) {
        if (!closing.isNull()) {
            if (ch == closing) closing = QChar();
            out += ch;
        } else if (ch == QLatin1Char('?')) {
            out += QLatin1Char('$') + QString::number(count++);
        } else {
            if (ch == QLatin1Char('\'') || ch == QLatin1Char('"') || ch == QLatin1Char('`')) closing = ch;
            out += ch;
        }
    }
    return out.toUtf8();
}

std::unique_ptr<Statement> Statement::prepare(PGconn* c, const QString& sql, QSqlError* error) {
    const QByteArray name = "tolvane_" + QByteArray::number(++g_serial);
    // No parameter types are given, so the server infers them from the statement.
    PGresult* r = PQprepare(c, name.constData(), numbered(sql).constData(), 0, nullptr);
    const bool ok = r && PQresultStatus(r) == PGRES_COMMAND_OK;
    if (!ok) *error = makeError(c, r, "Unable to prepare statement");
    PQclear(r);
    if (!ok) return nullptr;
    return std::unique_ptr<Statement>(new Statement(c, name));
}

void Statement::drop() {
    // A server whose transaction has failed refuses every command until it ends, and a lost
    // connection cannot take one, so the DEALLOCATE is skipped then; its result is ignored.
    if (PQstatus(c_) != CONNECTION_OK || PQtransactionStatus(c_) == PQTRANS_INERROR) return;
    PQclear(PQexec(c_, ("DEALLOCATE " + name_).constData()));
}

bool Statement::run(const QVariantList& binds, bool rowsWanted, bool stream, RowView* row, const OnRow& onRow,
                    Outcome* out, QSqlError* error) {
    const Params p(binds);
    // Every parameter goes as text, and the rows are asked for as text.
    const int accepted = PQsendQueryPrepared(c_, name_.constData(), p.size(), p.data(), nullptr, nullptr, 0);
    if (!sent(c_, accepted, stream && rowsWanted, error)) return false;
    return collect(c_, rowsWanted, row, onRow, out, error);
}

bool runOnce(PGconn* c, const QString& sql, const QVariantList& binds, bool rowsWanted, RowView* row,
             const OnRow& onRow, Outcome* out, QSqlError* error) {
    int accepted;
    // Without values the simple protocol is used, which accepts several statements in one text;
    // with values a single statement goes through the extended protocol, numbered as in prepare.
    if (binds.isEmpty()) {
        accepted = PQsendQuery(c, sql.toUtf8().constData());
    } else {
        const Params p(binds);
        accepted = PQsendQueryParams(c, numbered(sql).constData(), p.size(), nullptr, p.data(), nullptr, nullptr, 0);
    }
    if (!sent(c, accepted, false, error)) return false;
    return collect(c, rowsWanted, row, onRow, out, error);
}

}  // namespace db::pgrun
