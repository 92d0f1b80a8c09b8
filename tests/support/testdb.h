#pragma once
// Database tests run as rows on SQLite and on PostgreSQL. PostgreSQL rows run
// when TOLVANE_TEST_PG names a server ("host=/tmp/pg port=5432 user=postgres");
// without it they are skipped, or fail when TOLVANE_REQUIRE_PG=1 (CI).
//
//   void tst::foo_data() { testdb::addRows(); }            // one row per engine
//   void tst::bar_data() {                                  // cases x engines
//       QTest::addColumn<QString>("input");
//       testdb::addRows([](const QByteArray& tag) { QTest::newRow(tag) << "x"; }, "case one");
//   }
//   void tst::foo() { TestEnv env; TestDb tdb; START_TEST_DB(tdb); ... }
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

namespace testdb {

QStringList engines();  // "sqlite", "postgresql"
bool postgresConfigured();

// Adds the column "engine" and one row per engine (tag = engine name).
void addRows();
// Adds one row per engine for a case; the callback makes the row with the
// given tag ("sqlite:case", "postgresql:case") and streams its values.
void addRows(const std::function<void(const QByteArray& tag)>& makeRow, const char* caseName);

}  // namespace testdb

// A fresh store database for the current data row, set up as this machine's
// database (so the start-up opens it) and opened as ado_server by start().
class TestDb {
public:
    TestDb();
    ~TestDb();
    // Creates the fresh database and writes the machine settings for it.
    // With open=true also opens it (creating the schema) as the program does.
    bool start(bool open = true);
    const char* error() const { return error_.constData(); }
    QString engine() const { return engine_; }
    bool isPostgres() const { return engine_ == QLatin1String("postgresql"); }
    // A PostgreSQL row without a configured server (and not required).
    bool shouldSkip() const;

private:
    QString engine_;
    QString pgName_;
    QByteArray error_;
};

// Skips the row when its engine is not available here, else starts the
// fresh database (and opens it) or fails the test.
#define START_TEST_DB(tdb)                                                         \
    do {                                                                           \
        if ((tdb).shouldSkip()) QSKIP("PostgreSQL not configured (set TOLVANE_TEST_PG)"); \
        QVERIFY2((tdb).start(), (tdb).error());                                    \
    } while (0)
