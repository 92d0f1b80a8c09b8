#pragma once
// The PostgreSQL side of the db module: statements run with libpq straight on
// the connection that Qt's driver opened (the same library), so a cell
// becomes its text without a variant on the way. Values are sent as texts in
// the forms the driver writes them, and the cells come back as the driver's
// values give them through db::valueText. Internal to the db module.
#include "db/db.h"

#include <QSqlError>
#include <QString>
#include <QVariantList>
#include <memory>

struct pg_conn;
typedef struct pg_conn PGconn;

namespace db::pgrun {

// The handle of the open PostgreSQL connection, or null.
PGconn* handleOf(const QVariant& driverHandle);

// "?" placeholders outside quotes as $1, $2 … (as the driver numbers them).
QByteArray numbered(const QString& sql);

using OnRow = std::function<bool(const RowView&)>;

struct Outcome {
    QStringList columns;
    int affected = 0;
};

// A statement kept prepared on the server under a name of its own. It is
// not dropped on the server with the object (the connection may be gone
// already): drop() does that while the connection lives.
class Statement {
public:
    static std::unique_ptr<Statement> prepare(PGconn* c, const QString& sql, QSqlError* error);
    // DEALLOCATE on the server.
    void drop();
    // Binds the values in order and runs it. rowsWanted=false reads no row;
    // stream=true has the server hand the rows over one by one (a long
    // result is never held whole). onRow returns false to stop reading.
    bool run(const QVariantList& binds, bool rowsWanted, bool stream, RowView* row, const OnRow& onRow,
             Outcome* out, QSqlError* error);

private:
    Statement(PGconn* c, QByteArray name) : c_(c), name_(std::move(name)) {}
    PGconn* c_;
    QByteArray name_;
};

// Runs sql once without keeping it prepared (BEGIN, SET, DDL, or text with
// several statements when there are no values).
bool runOnce(PGconn* c, const QString& sql, const QVariantList& binds, bool rowsWanted, RowView* row,
             const OnRow& onRow, Outcome* out, QSqlError* error);

}  // namespace db::pgrun
