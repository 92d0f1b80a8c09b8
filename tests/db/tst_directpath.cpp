// Statements run straight on the connection's handle (SQLite's own calls,
// libpq) give the same texts, column names, errors and changed-row counts as
// through Qt's driver: every statement of the table runs both ways on the
// same rows, on both engines.
#include "db/db.h"
#include "db/sqliterun.h"
#include "support/testdb.h"
#include "support/testenv.h"

#include <QtTest>

namespace {

// Holds everything the two paths are compared on. affected stays 0 for selects, and streamed is
// filled only for a successful result that has columns.
struct Outcome {
    bool ok = false;
    QString error;
    QStringList columns;
    QVector<QStringList> rows;
    int affected = 0;
    QVector<QStringList> streamed;  // the same select through queryEach
};

// chooseDriverPath(true) sends the following calls through Qt's driver; false sends them to the
// handle path, which the test confirms with handlePathInUse. Rows are read from the result's rows_
// member. The same select then runs again through queryEach, whose callback collects each row's
// texts and returns true.
Outcome runBoth(bool driver, const QString& sql, const QVariantList& binds) {
    db::chooseDriverPath(driver);
    Outcome o;
    const db::Result r = db::query(sql, binds);
    o.ok = r.ok();
    o.error = r.error();
    o.columns = r.columns();
    o.rows = r.rows_;
    // Only texts that start with a lowercase "select" skip the changed-row count; every other
    // statement is compared on numRowsAffected.
    o.affected = sql.startsWith(QLatin1String("select")) ? 0 : r.numRowsAffected();
    if (r.ok() && !r.columns().isEmpty()) {
        db::queryEach(sql, binds, [&](const db::RowView& row) {
            QStringList cells;
            for (int i = 0; i < row.size(); ++i) cells << row.text(i);
            o.streamed << cells;
            return true;
        });
    }
    return o;
}

// The two lists differ only in the second to fourth pos_payflow rows. The SQLite list puts texts
// such as '', 'abc' and ' 12.50 ' into number columns and 'x' into the date column, and uses other
// sizes of values. The sale rows and the dish row are the same on both engines.
void fillFixture(bool postgres) {
    // Values of every kind the tables hold: whole and fractional amounts,
    // nulls, dates and names (on SQLite also texts in number columns).
    const char* const postgresRows[] = {
        "insert into pos_payflow(sheetno,zje,yh,ys,ml,xj,qk,operdate,fs,hykno,moneycard)"
        " values('01261212000001',66,12.5,0.1,0.2,-3.75,0,'2026-12-12','销售',null,'#001#0012')",
        "insert into pos_payflow(sheetno,zje,yh,ys,ml,xj,operdate,fs)"
        " values('01261212000002',0.0001,1234567.8912,99999999.9999,-0.0,0.00001,'2026-12-13','退货')",
        "insert into pos_payflow(sheetno,zje,yh,ys,operdate,fs) values('01261212000003',0,-12.5,12.50,'2026-12-14','')",
        "insert into pos_payflow(sheetno,zje,yh,ys,operdate) values('01261212000004',1e14,123456.789,2.675,null)",
        "insert into pos_saleflow(sheetno,spno,spsl,spsj,yhj,idno) values('01261212000001','0101',3,12.5,11.3,1)",
        "insert into pos_saleflow(sheetno,spno,spsl,spsj,yhj,idno) values('01261212000001','0102',0.5,8,8,2)",
        "insert into pos_saleflow(sheetno,spno,spsl,spsj,yhj,idno) values('01261212000002','0101',1,0.1,0.1,1)",
        "insert into spxx_info(spno,spmc,sj) values('0101','宫保鸡丁',12.5)",
    };
    if (postgres) {
        for (const char* s : postgresRows) QVERIFY2(db::exec(QString::fromUtf8(s)), s);
        return;
    }
    const char* const rows[] = {
        "insert into pos_payflow(sheetno,zje,yh,ys,ml,xj,qk,operdate,fs,hykno,moneycard)"
        " values('01261212000001',66,12.5,0.1,0.2,-3.75,0,'2026-12-12','销售',null,'#001#0012')",
        "insert into pos_payflow(sheetno,zje,yh,ys,ml,xj,operdate,fs)"
        " values('01261212000002',0.0001,1234567.8912,99999999.9999,-0.0,1e-7,'2026-12-13','退货')",
        "insert into pos_payflow(sheetno,zje,yh,ys,operdate,fs) values('01261212000003','','abc',' 12.50 ','2026-12-14','')",
        "insert into pos_payflow(sheetno,zje,yh,ys,operdate) values('01261212000004',1e15,123456.789012345,2.675,'x')",
        "insert into pos_saleflow(sheetno,spno,spsl,spsj,yhj,idno) values('01261212000001','0101',3,12.5,11.3,1)",
        "insert into pos_saleflow(sheetno,spno,spsl,spsj,yhj,idno) values('01261212000001','0102',0.5,8,8,2)",
        "insert into pos_saleflow(sheetno,spno,spsl,spsj,yhj,idno) values('01261212000002','0101',1,0.1,0.1,1)",
        "insert into spxx_info(spno,spmc,sj) values('0101','宫保鸡丁',12.5)",
    };
    for (const char* s : rows) QVERIFY2(db::exec(QString::fromUtf8(s)), s);
}

}  // namespace

class tst_directpath : public QObject {
    Q_OBJECT
private slots:
    void sameAsTheDriver_data();
    void sameAsTheDriver();
    void oneStatementAtATime();
};

// add reads only by reference, so each case takes the engine filter in force at the moment add is
// called. The assignments between the calls mark which cases run on one engine alone.
void tst_directpath::sameAsTheDriver_data() {
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QVariantList>("binds");
    QTest::addColumn<QString>("only");  // "sqlite", "postgresql" or empty for both
    QString only;
    const auto add = [&](const char* name, const char* sql, const QVariantList& binds) {
        testdb::addRows([&](const QByteArray& tag) { QTest::newRow(tag) << QString::fromUtf8(sql) << binds << only; },
                        name);
    };
    add("every column", "select * from pos_payflow order by sheetno", {});
    // The sums, the average, 0.1*3, and 7/2 against 7/2.0 show whether both paths render whole and
    // fractional results in the same text.
    add("sums and products", "select sum(zje), sum(ys)+sum(ml), count(*), avg(xj), 0.1*3, 7/2, 7/2.0 from pos_payflow",
        {});
    add("join with names", "select a.sheetno, b.spno as \"dish\", c.spmc, b.spsl*b.yhj je from pos_payflow a"
        " join pos_saleflow b on b.sheetno=a.sheetno left join spxx_info c on c.spno=b.spno order by 1, b.idno", {});
    // (An expression column with a "?" in it is named by its text, which the
    // driver rewrites: such columns are given names here, as in the program.)
    add("signed amounts", "select case when fs=? then -coalesce(zje,0) else coalesce(zje,0) end zje from pos_payflow"
        " order by sheetno", {QStringLiteral("退货")});
    only = QStringLiteral("sqlite");  // a column of numbers and texts, typeof
    add("expression: number first, then text",
        "select case when sheetno like '%1' then 5 else ys end, case when sheetno like '%1' then null else ys end"
        " from pos_payflow order by sheetno", {});
    add("expression: text first", "select case when sheetno like '%1' then 'a' else zje end from pos_payflow"
        " order by sheetno", {});
    only.clear();
    add("no rows", "select sheetno, zje from pos_payflow where 1=0", {});
    only = QStringLiteral("sqlite");
    // Binds a null text, an empty text, an int, 2^40 (1099511627776), a double, a bool, a date and
    // bytes. typeof(7) and typeof(7.0) show whether both paths bind a whole number and a real the
    // same way.
    add("bound kinds", "select ? a, ? b, ? c, ? d, ? e, ? f, ? g, ? h, ? is null i, ? is null j, typeof(?) k, typeof(?) l",
        {QString(), QStringLiteral(""), 5, qlonglong(1) << 40, 2.5, true, QDate(2026, 12, 13), QByteArray("ab"),
         QString(), QStringLiteral(""), 7, 7.0});
    only = QStringLiteral("postgresql");
    // The casts give each placeholder a server type. The last value holds a quote, a question mark
    // and a backslash, which must travel as data and not change the statement.
    add("bound kinds (server types)", "select ?::text a, ?::text b, ?::int c, ?::bigint d, ?::float8 e, ?::bool f,"
        " ?::date g, ?::text is null h, ?::numeric i, ?::text j",
        {QString(), QStringLiteral(""), 5, qlonglong(1) << 40, 2.5, true, QDate(2026, 12, 13), QString(),
         QStringLiteral("12.50"), QStringLiteral("a'b?\\c")});
    add("server types read back", "select true a, false b, 0.1::float8*3 c, 1e20::float8 d, 'NaN'::float8 e,"
        " 12.5000::numeric f, -0.000::numeric g, 123456789012345678::numeric h, 0.000000000001::numeric i,"
        " timestamp '2026-12-13 10:11:12' j, timestamp '2026-12-13 00:00:00' k, date '2026-12-13' l, 7::int2 m,"
        " count(*) n, sum(zje) o, avg(ys) p from pos_payflow", {});
    // The '?' inside quotes is not a placeholder, so one bound value is enough for the statement.
    add("a question mark in quotes", "select '?' a, \"zje\" from pos_payflow where sheetno=?",
        {QStringLiteral("01261212000001")});
    only.clear();
    // A QDate and a text are bound against the same stored dates. The rows of 2026-12-12 and
    // 2026-12-13 fall inside the range, and both paths must give the same count.
    add("bound dates compare as stored", "select count(*) from pos_payflow where operdate between ? and ?",
        {QDate(2026, 12, 12), QStringLiteral("2026-12-13")});
    // Changes the two sale rows of sheet …0001 (dishes 0101 and 0102), so both paths must report 2
    // changed rows.
    add("update counts rows", "update pos_saleflow set cdbz=? where sheetno=?",
        {QStringLiteral("1"), QStringLiteral("01261212000001")});
    add("duplicate key", "insert into pos_saleflow(sheetno,spno,idno) values(?,?,?)",
        {QStringLiteral("01261212000001"), QStringLiteral("x"), 1});
    add("missing table", "select * from no_such_table", {});
    add("missing column", "select nosuchcolumn from pos_payflow", {});
    // A text of blanks only, and below it one value for two placeholders, check that both paths
    // fail the same way.
    add("nothing to run", "  ", {});
    add("too few values", "select ? + ? total", {1});
}

// Rows for the other engine are skipped before any database is started. The driver path runs
// first, then the handle path on the same fixture. The last comparison also checks that queryEach
// sees exactly the rows that query returns.
void tst_directpath::sameAsTheDriver() {
    QFETCH(QString, sql);
    QFETCH(QVariantList, binds);
    QFETCH(QString, only);
    TestEnv env;
    TestDb tdb;
    if (!only.isEmpty() && only != tdb.engine()) QSKIP("a case of the other engine");
    START_TEST_DB(tdb);
    fillFixture(tdb.isPostgres());
    const Outcome driver = runBoth(true, sql, binds);
    // The write is undone so that the second run meets the same rows.
    if (driver.affected > 0) QVERIFY(db::exec(QStringLiteral("update pos_saleflow set cdbz=null")));
    const Outcome direct = runBoth(false, sql, binds);
    QVERIFY(db::handlePathInUse());
    QCOMPARE(direct.ok, driver.ok);
    QCOMPARE(direct.error, driver.error);
    QCOMPARE(direct.columns, driver.columns);
    QCOMPARE(direct.rows, driver.rows);
    QCOMPARE(direct.streamed, driver.streamed);
    QCOMPARE(direct.affected, driver.affected);
    if (driver.ok && !driver.columns.isEmpty()) QCOMPARE(direct.streamed, direct.rows);
}

// Two statements in one text are refused as the driver refuses them; the
// message is the plain "数据库错误" instead of SQLite's "not an error".
void tst_directpath::oneStatementAtATime() {
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    // Each text holds two statements and must be refused as a whole. The seed row of userinfo, the
    // second delete's table, shows that the second statement did not run. A single statement
    // followed by a semicolon and blanks is still accepted.
    QVERIFY(!db::query(QStringLiteral("select 1; select 2")).ok());
    QVERIFY(!db::exec(QStringLiteral("delete from pos_set; delete from userinfo")));
    QCOMPARE(db::scalar(QStringLiteral("select count(*) from userinfo")), QStringLiteral("1"));
    QVERIFY(db::query(QStringLiteral("select 1;  ")).ok());
}

QTEST_GUILESS_MAIN(tst_directpath)
#include "tst_directpath.moc"
