/*
 * Gives each test data row a fresh database on the engine named at the start of its tag. For
 * PostgreSQL, start() creates a uniquely named database through an admin connection built from
 * TOLVANE_TEST_PG. It then writes machine settings pointing at that database and, if asked, opens
 * it the way the program does. The destructor closes the program's connection and drops the
 * database it created.
 */
#include "support/testdb.h"

#include "app/machinesettings.h"
#include "db/db.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <QtTest>

namespace {

// Reads TOLVANE_TEST_PG as space-separated key=value pairs, so "host=/tmp/pg port=5432" gives host
// and port. Parts with no '=' or starting with '=' are ignored, values cannot hold spaces, and a
// repeated key keeps its last value.
QMap<QString, QString> pgParams() {
    QMap<QString, QString> m;
    const QString s = qEnvironmentVariable("TOLVANE_TEST_PG").trimmed();
    for (const QString& part : s.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const int eq = part.indexOf(QLatin1Char('='));
        if (eq > 0) m.insert(part.left(eq), part.mid(eq + 1));
    }
    return m;
}

// The named admin connection is reused across calls and stays open. No password is set, so the
// server must accept this user without one.
bool adminExec(const QString& sql, QString* error) {
    const auto p = pgParams();
    const QString name = QStringLiteral("tolvane_test_admin");
    bool ok;
    {
        QSqlDatabase d = QSqlDatabase::contains(name) ? QSqlDatabase::database(name, false)
                                                      : QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        d.setHostName(p.value(QStringLiteral("host"), QStringLiteral("localhost")));
        // A missing port gives 5432; a port that is not a number gives 0.
        d.setPort(p.value(QStringLiteral("port"), QStringLiteral("5432")).toInt());
        d.setUserName(p.value(QStringLiteral("user")));
        d.setDatabaseName(p.value(QStringLiteral("dbname"), QStringLiteral("postgres")));
        ok = d.isOpen() || d.open();
        if (!ok) {
            if (error) *error = d.lastError().text();
        } else {
            QSqlQuery q(d);
            ok = q.exec(sql);
            if (!ok && error) *error = q.lastError().text();
        }
    }
    return ok;
}

}  // namespace

namespace testdb {

bool postgresConfigured() { return !qEnvironmentVariable("TOLVANE_TEST_PG").trimmed().isEmpty(); }

QStringList engines() { return {QStringLiteral("sqlite"), QStringLiteral("postgresql")}; }

void addRows() {
    QTest::addColumn<QString>("engine");
    for (const QString& e : engines()) QTest::newRow(e.toUtf8().constData()) << e;
}

void addRows(const std::function<void(const QByteArray& tag)>& makeRow, const char* caseName) {
    // Each tag joins engine and case, such as "postgresql:case one", and TestDb reads the engine
    // back from the part before ':'.
    for (const QString& e : engines()) makeRow(e.toUtf8() + ':' + caseName);
}

}  // namespace testdb

TestDb::TestDb() {
    const QString tag = QString::fromUtf8(QTest::currentDataTag());
    // "postgresql:case one" gives "postgresql". An unknown engine, or an empty tag outside a data
    // row, falls back to SQLite.
    engine_ = tag.section(QLatin1Char(':'), 0, 0);
    if (!testdb::engines().contains(engine_)) engine_ = QStringLiteral("sqlite");
}

TestDb::~TestDb() {
    db::close();
    if (!pgName_.isEmpty()) {
        QString e;
        // db::close() comes first so the program's own session is gone, and FORCE ends any other
        // session. The error is collected but ignored, so teardown never fails a test.
        adminExec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(pgName_), &e);
    }
}

bool TestDb::start(bool open) {
    if (isPostgres()) {
        // Reached only when the row was not skipped, that is, when TOLVANE_REQUIRE_PG is 1.
        if (!testdb::postgresConfigured()) {
            error_ = "PostgreSQL is required (TOLVANE_REQUIRE_PG=1) but TOLVANE_TEST_PG is not set";
            return false;
        }
        // A prefix plus 16 hex digits gives each row its own database, with a name usable unquoted
        // in SQL.
        pgName_ = QStringLiteral("tolvane_t_") + QUuid::createUuid().toString(QUuid::Id128).left(16);
        QString e;
        // template0 with UTF8 and C collation gives the same encoding and byte-order sorting
        // whatever the server's defaults.
        if (!adminExec(QStringLiteral("CREATE DATABASE %1 TEMPLATE template0 ENCODING 'UTF8' LC_COLLATE 'C' LC_CTYPE 'C'")
                           .arg(pgName_),
                       &e)) {
            error_ = ("cannot create the PostgreSQL test database: " + e).toUtf8();
            // Cleared so the destructor drops nothing that was never created.
            pgName_.clear();
            return false;
        }
        const auto p = pgParams();
        // The settings reuse the admin host, port and user, so configFromSettings() reaches the
        // same server but the new database.
        machine::setValue(QStringLiteral("database/engine"), QStringLiteral("postgresql"));
        machine::setValue(QStringLiteral("database/host"), p.value(QStringLiteral("host"), QStringLiteral("localhost")));
        machine::setValue(QStringLiteral("database/port"), p.value(QStringLiteral("port"), QStringLiteral("5432")).toInt());
        machine::setValue(QStringLiteral("database/name"), pgName_);
        machine::setValue(QStringLiteral("database/user"), p.value(QStringLiteral("user")));
    } else {
        machine::setValue(QStringLiteral("database/engine"), QStringLiteral("sqlite"));
    }
    // With open=false the database exists and the settings are written, but nothing is opened.
    if (!open) return true;
    QString e;
    if (!db::open(db::configFromSettings(), &e)) {
        error_ = ("cannot open the test database: " + e).toUtf8();
        return false;
    }
    return true;
}

// Skips only when PostgreSQL is not required; when it is required, start() fails with a message
// instead.
bool TestDb::shouldSkip() const {
    return isPostgres() && !testdb::postgresConfigured() &&
           qEnvironmentVariable("TOLVANE_REQUIRE_PG") != QLatin1String("1");
}
