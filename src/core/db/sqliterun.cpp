/*
 * Runs statements on the raw SQLite handle opened by Qt's driver and turns each cell straight into
 * its text. prepare compiles exactly one statement. The run template in the header then calls
 * start to reset and bind, step to advance, describe after the first step to read the column names
 * and numeric flags, fill for each row, and finish to reset. numeric_ is shared per statement:
 * describe sets it from the declared types, and fill settles the undecided columns on the first
 * row.
 */
#include "db/sqliterun.h"

#include "common/decimal.h"
#include "db/celltext.h"

#include <QDateTime>
#include <charconv>
#include <cstring>
#include <sqlite3.h>

namespace db::sqliterun {

namespace {

// Uses SQLite's current message for the connection as the driver text, and the code as the number
// text.
QSqlError makeError(sqlite3* db, const char* what, int code) {
    return QSqlError(QString::fromLatin1(what), QString::fromUtf8(sqlite3_errmsg(db)), QSqlError::StatementError,
                     QString::number(code));
}

int bindText(sqlite3_stmt* s, int at, const QString& text) {
    const QByteArray u = text.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, because u is destroyed when this function
    // returns.
    return sqlite3_bind_text(s, at, u.constData(), int(u.size()), SQLITE_TRANSIENT);
}

// One value bound as the driver binds it: numbers of a floating or 64-bit
// kind as numbers, everything else as its text.
int bindValue(sqlite3_stmt* s, int at, const QVariant& v) {
    // Null-bound values are checked before the type switch, so they never reach it.
    if (celltext::boundAsNull(v)) return sqlite3_bind_null(s, at);
    switch (v.typeId()) {
    case QMetaType::QByteArray: {
        const QByteArray* b = static_cast<const QByteArray*>(v.constData());
        return sqlite3_bind_blob(s, at, b->constData(), int(b->size()), SQLITE_TRANSIENT);
    }
    case QMetaType::Bool: return sqlite3_bind_int(s, at, v.toBool() ? 1 : 0);
    case QMetaType::Int: return sqlite3_bind_int(s, at, v.toInt());
    case QMetaType::Double: return sqlite3_bind_double(s, at, v.toDouble());
    case QMetaType::UInt:
    // UInt goes in as 64-bit because it can exceed int: 3000000000 would not fit in
    // sqlite3_bind_int.
    case QMetaType::LongLong: return sqlite3_bind_int64(s, at, v.toLongLong());
    // Dates are bound as ISO text with milliseconds, the same text form the DATE columns hold on
    // SQLite.
    case QMetaType::QDateTime: return bindText(s, at, v.toDateTime().toString(Qt::ISODateWithMs));
    case QMetaType::QTime: return bindText(s, at, v.toTime().toString(QStringLiteral("hh:mm:ss.zzz")));
    case QMetaType::QString: return bindText(s, at, *static_cast<const QString*>(v.constData()));
    default: return bindText(s, at, v.toString());
    }
}

// A column the driver reads as a number, by its declared type.
int declaredNumeric(const char* decl) {
    // -1 means no declared type, as for an expression; fill decides such a column from its first
    // row.
    if (!decl || !*decl) return -1;
    const QByteArray t = QByteArray(decl).toLower();
    // "NUMERIC(19,4)" matches through startsWith and gives 1. "TEXT" gives 0, and so do "BIGINT"
    // and "DECIMAL", because only these exact words count.
    if (t == "integer" || t == "int" || t == "double" || t == "float" || t == "real" || t.startsWith("numeric"))
        return 1;
    return 0;
}

}  // namespace

sqlite3* handleOf(const QVariant& h) {
    // Checks the variant's type name, so a handle from any other driver gives null.
    if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3*") != 0) return nullptr;
    return *static_cast<sqlite3* const*>(h.constData());
}

std::unique_ptr<Statement> Statement::prepare(sqlite3* db, const QString& sql, QSqlError* error) {
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt* s = nullptr;
    const char* tail = nullptr;
    // tail is left pointing just past the first statement, which the loop below uses to reject a
    // second one.
    const int rc = sqlite3_prepare_v2(db, text.constData(), int(text.size()), &s, &tail);
    if (rc != SQLITE_OK) {
        *error = makeError(db, "Unable to execute statement", sqlite3_extended_errcode(db));
        sqlite3_finalize(s);
        return nullptr;
    }
    if (tail) {
        // Only blanks and semicolons may follow. "select 1; " prepares, but "select 1; select 2"
        // is refused and its first statement is finalized.
        for (; *tail; ++tail) {
            if (!QChar::isSpace(uchar(*tail)) && *tail != ';') {
                sqlite3_finalize(s);
                *error = QSqlError(QStringLiteral("Unable to execute multiple statements at a time"), QString(),
                                   QSqlError::StatementError, QString::number(SQLITE_MISUSE));
                return nullptr;
            }
        }
    }
    // SQLITE_OK with a null statement means the text held nothing to run.
    if (!s) {  // nothing but blanks or a comment
        *error = QSqlError(QStringLiteral("Unable to execute statement"), QStringLiteral("empty statement"),
                           QSqlError::StatementError, QString::number(SQLITE_MISUSE));
        return nullptr;
    }
    return std::unique_ptr<Statement>(new Statement(db, s));
}

Statement::~Statement() { sqlite3_finalize(s_); }

int Statement::changes() const { return sqlite3_changes(db_); }

bool Statement::start(const QVariantList& binds, QSqlError* error) {
    // The reset lets a statement that ran before be bound again; binding a statement in the middle
    // of a run is refused by SQLite.
    sqlite3_reset(s_);
    // The count of "?" must equal the count of values. Two markers with three values fail here,
    // before anything is bound.
    if (sqlite3_bind_parameter_count(s_) != binds.size()) {
        *error = QSqlError(QStringLiteral("Parameter count mismatch"), QString(), QSqlError::StatementError,
                           QString::number(SQLITE_RANGE));
        return false;
    }
    for (int i = 0; i < binds.size(); ++i) {
        const int rc = bindValue(s_, i + 1, binds[i]);
        if (rc != SQLITE_OK) {
            *error = makeError(db_, "Unable to bind parameters", rc);
            // Clears the values already bound, so a later run does not see some of them left over
            // from this one.
            sqlite3_clear_bindings(s_);
            return false;
        }
    }
    return true;
}

void Statement::describe(QStringList* columns) {
    const int n = sqlite3_column_count(s_);
    columns->clear();
    numeric_.assign(size_t(n), 0);
    for (int i = 0; i < n; ++i) {
        *columns << QString::fromUtf8(sqlite3_column_name(s_, i)).remove(QLatin1Char('"'));
        // The declared type is null for expressions, which gives -1 here.
        numeric_[size_t(i)] = static_cast<signed char>(declaredNumeric(sqlite3_column_decltype(s_, i)));
    }
}

int Statement::step(bool first, QSqlError* error) {
    const int rc = sqlite3_step(s_);
    if (rc == SQLITE_ROW) return 1;
    if (rc == SQLITE_DONE) return 0;
    *error = makeError(db_, first ? "Unable to execute statement" : "Unable to fetch row",
                       sqlite3_extended_errcode(db_));
    return -1;
}

void Statement::fill(RowView* row, bool first) {
    row->clear();
    const int n = int(numeric_.size());
    for (int i = 0; i < n; ++i) {
        const int type = sqlite3_column_type(s_, i);
        signed char& numeric = numeric_[size_t(i)];
        // A column without a declared type (an expression) is numeric when
        // its first row holds a number.
        if (first && numeric < 0) numeric = (type == SQLITE_INTEGER || type == SQLITE_FLOAT) ? 1 : 0;
        switch (type) {
        case SQLITE_NULL:
            row->add(nullptr, 0);
            break;
        case SQLITE_INTEGER: {
            char buf[24];
            // 24 bytes hold any 64-bit integer, which needs at most 20 characters with its sign.
            const auto res = std::to_chars(buf, buf + sizeof buf, sqlite3_column_int64(s_, i));
            row->add(buf, res.ptr - buf);
            break;
        }
        case SQLITE_FLOAT:
            celltext::addDouble(row, sqlite3_column_double(s_, i));
            break;
        default: {  // text, and bytes read as UTF-8
            const char* p = reinterpret_cast<const char*>(sqlite3_column_text(s_, i));
            const int len = sqlite3_column_bytes(s_, i);
            // A text that is not a number, such as "abc" in a NUMERIC column, falls through and is
            // kept unchanged.
            if (numeric > 0) {
                // A text in a number column: its number's shortest form when it is one.
                bool ok = false;
                const Decimal d = Decimal::parse(QString::fromUtf8(p, len), &ok);
                if (ok) {
                    row->add(d.toString());
                    break;
                }
            }
            row->add(p, len);
            break;
        }
        }
    }
}

// The reset keeps the bindings, but start binds every value again before the next run.
void Statement::finish() { sqlite3_reset(s_); }

}  // namespace db::sqliterun
