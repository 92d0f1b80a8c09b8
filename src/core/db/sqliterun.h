#pragma once
// The SQLite side of the db module: statements run straight on the handle of
// the connection that Qt's driver opened (the same SQLite library), so a cell
// becomes its text without a variant on the way. The texts are the ones the
// driver's values give through db::valueText. Internal to the db module.
#include "db/db.h"

#include <QSqlError>
#include <QString>
#include <QVariantList>
#include <memory>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace db {
// Runs statements through Qt's driver instead (true) or straight on the
// connection's handle with SQLite's or libpq's own calls (false, the
// default): tests compare the texts of the two.
void chooseDriverPath(bool driver);
// True when statements run on the connection's handle now.
bool handlePathInUse();
// The SQLite handle statements run on now, or null.
sqlite3* sqliteHandleInUse();
}  // namespace db

namespace db::sqliterun {

// The handle of the open SQLite connection, or null.
sqlite3* handleOf(const QVariant& driverHandle);

// A prepared statement, finalized with the object.
class Statement {
public:
    // Null with *error set when sql does not prepare (or holds more than one
    // statement).
    static std::unique_ptr<Statement> prepare(sqlite3* db, const QString& sql, QSqlError* error);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // Binds the values to the "?" in order and runs the statement to its end
    // (rowsWanted=false: no row is read). Each row is filled into *row and
    // handed to onRow, which returns false to stop. The column names are set
    // into *columns. Afterwards the statement is reset: no lock is kept.
    template <class OnRow>
    bool run(const QVariantList& binds, bool rowsWanted, QStringList* columns, RowView* row, OnRow&& onRow,
             QSqlError* error);
    int changes() const;

private:
    Statement(sqlite3* db, sqlite3_stmt* s) : db_(db), s_(s) {}
    bool start(const QVariantList& binds, QSqlError* error);
    void describe(QStringList* columns);
    // 1: a row is there, 0: done, -1: failed.
    int step(bool first, QSqlError* error);
    void fill(RowView* row, bool first);
    void finish();

    sqlite3* db_;
    sqlite3_stmt* s_;
    std::vector<signed char> numeric_;  // per column: 1 numeric, 0 not, -1 decided by the first row
};

template <class OnRow>
bool Statement::run(const QVariantList& binds, bool rowsWanted, QStringList* columns, RowView* row, OnRow&& onRow,
                    QSqlError* error) {
    if (!start(binds, error)) return false;
    bool first = true;
    for (;;) {
        const int got = step(first, error);
        if (got < 0) {
            finish();
            return false;
        }
        // After the first step: a statement that another program's schema
        // change made SQLite prepare again may have other columns now.
        if (first) describe(columns);
        if (got == 0 || !rowsWanted || columns->isEmpty()) break;
        fill(row, first);
        first = false;
        if (!onRow(*row)) break;
    }
    finish();
    return true;
}

}  // namespace db::sqliterun
