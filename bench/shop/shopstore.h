#pragma once
// Where the benchmark shop lives and how a benchmark gets it: made once per
// version and seed (SQLite: a file under $TOLVANE_BENCHSHOP, else
// build-test/benchshop; PostgreSQL: a database on the server named by
// TOLVANE_TEST_PG), then each run works on its own copy, opened as the
// program's connection.
#include "db/db.h"
#include "shopgen.h"

#include <QString>

namespace benchshop {

// The libpq connection words of TOLVANE_TEST_PG; empty when not set.
QString postgresServer();

// Makes the shop unless it is there already. *seconds: the time it took to
// make it (0 when it was reused); *sizes when it was made.
bool ensure(db::Engine engine, QString* error, double* seconds = nullptr, Sizes* sizes = nullptr);

// A fresh copy of the shop, opened through the db module as the program opens
// its database. *where: the file or database name of the copy.
bool openCopy(db::Engine engine, QString* where, QString* error);
// Closes the program's connection and removes the copy.
void dropCopy(db::Engine engine, const QString& where);

}  // namespace benchshop
