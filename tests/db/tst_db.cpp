// The store database on both engines: the schema, the text form of values,
// bound values, transactions, the upgrades and what happens when a database
// cannot be opened.
#include "app/accesscodes.h"
#include "app/login.h"
#include "app/passwords.h"
#include "app/machinesettings.h"
#include "app/session.h"
#include "app/startup.h"
#include "db/db.h"
#include "db/schema.h"
#include "frontdesk/lookups.h"
#include "support/testdb.h"
#include "support/testenv.h"

#include <QFile>
#include <QtTest>

class tst_db : public QObject {
    Q_OBJECT
private slots:
    void newDatabaseHasWholeSchema_data() { testdb::addRows(); }
    void newDatabaseHasWholeSchema();
    void valuesComeBackAsScreenTexts_data() { testdb::addRows(); }
    void valuesComeBackAsScreenTexts();
    void quotesAreStoredAsTyped_data() { testdb::addRows(); }
    void quotesAreStoredAsTyped();
    void transactionIsAllOrNothing_data() { testdb::addRows(); }
    void transactionIsAllOrNothing();
    void keysAreUnique_data() { testdb::addRows(); }
    void keysAreUnique();
    void olderDatabaseIsUpgraded_data() { testdb::addRows(); }
    void olderDatabaseIsUpgraded();
    void settingsWindowUpgrades_data() { testdb::addRows(); }
    void settingsWindowUpgrades();
    void passwordsAreHashed_data() { testdb::addRows(); }
    void passwordsAreHashed();
    void accessCodeIsASetting_data() { testdb::addRows(); }
    void accessCodeIsASetting();
    void unopenableDatabases();
    void probesReadNoRow_data();
    void probesReadNoRow();
    void textColumnsTakeAnyLength_data();
    void textColumnsTakeAnyLength();
    void lookupsUseAnIndex_data();
    void lookupsUseAnIndex();
};

void tst_db::newDatabaseHasWholeSchema() {
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    const QStringList have = db::tables();
    for (const char* t : {"userinfo", "pos_set", "server", "pos_payflow", "pos_saleflow", "splb_info", "spdw_info",
                          "spxx_info", "tccf", "lbjf", "cpbz", "hyk_info", "hyklx", "hyk_fen", "hyk_jjf", "czk_info",
                          "czk_jjq", "tjd_pos", "syy_info", "ywy_info", "gys_info"})
        QVERIFY2(have.contains(QString::fromLatin1(t)), t);
    // Every column the screens name is there, including the upgraded ones.
    for (const char* probe :
         {"select userid,usermc,pass,quanxian from userinfo",
          "select ym,yj1,yj2,yj3,hyk_ks,hyk_ws,czk_ks,czk_ws,tmksbz,tmlx,ckno,fenset,maxml,jfbl,printye,cdlx,jzcd,dykg from pos_set",
          "select dm from server",
          "select sheetno,zje,czkhjje,yh,ys,ml,bcjf,lkje,zq,dq,xj,qk,moneycard,cardje,fs,hykno,ywyno,operid,zh,operdate from pos_payflow",
          "select sheetno,spno,spsl,spjj,spsj,hyj,yhj,jfz,sptj,idno,cdbz from pos_saleflow",
          "select lbno,lbmc,cd,zf,lbbz from splb_info", "select lbno,lbmc,lbbz from spdw_info",
          "select spno,spmc,jj,sj,hyj,spdw,tc,lbno,tiaoma,spgg,last_gys,zhsp,zuno from spxx_info",
          "select spno,cfno,sl from tccf", "select lbno,jfbl from lbjf", "select lbno,lbmc,lbbz from cpbz",
          "select hykno,xm,lx,xb,jtzz,sfz,dh,gzdw,bz,zt,csrq,djrq,ksrq,jsrq,zk from hyk_info",
          "select hyklx from hyklx", "select hykno,dqjf,jian,jia,je from hyk_fen",
          "select hykno,operdate,operid,jj,fz,bz,idno from hyk_jjf",
          "select czkno,xm,mm,ffje,ye,zt,jiaqian,jianqian,xfje,xb,jtzz,sfz,dh,gzdw,bz,csrq,djrq,ksrq,jsrq from czk_info",
          "select czkno,operdate,operid,jj,fz,bz,idno from czk_jjq",
          "select sheetno,spno,spsj,sptj,ksdate,jsdate,kstime,jstime from tjd_pos",
          "select syyno,syymc,mm,qx,bz from syy_info", "select userid,usermc,pass from ywy_info",
          "select gysno,gysmc from gys_info"})
        QVERIFY2(db::probe(QString::fromUtf8(probe)), probe);
    // The delivered administrator, with an empty password, and nobody else.
    const db::Result users = db::query(QStringLiteral("select userid from userinfo"));
    QCOMPARE(users.size(), 1);
    QCOMPARE(users.value(0, "userid"), QStringLiteral("1001"));
    QCOMPARE(login::check(QStringLiteral("1001"), QString()).result, login::Result::Ok);
    // Re-opening a database that has tables creates nothing again.
    db::close();
    QVERIFY(db::open(db::configFromSettings()));
    QCOMPARE(db::scalar(QStringLiteral("select count(*) from userinfo")), QStringLiteral("1"));
    if (!tdb.isPostgres()) QVERIFY(QFile::exists(env.path(QStringLiteral("数据库.db"))));
    // A recorded sale is on the disk when its commit returns.
    if (!tdb.isPostgres()) QCOMPARE(db::scalar(QStringLiteral("PRAGMA synchronous")), QStringLiteral("2"));
}

void tst_db::valuesComeBackAsScreenTexts() {
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    QVERIFY(db::exec(QStringLiteral("insert into pos_payflow(sheetno,zje,yh,ys,ml,operdate,fs,hykno) values(?,?,?,?,?,?,?,?)"),
                     {"88261212103000", "66", "12.5", "0.1", "0.2", "2026-12-12", "销售", QVariant()}));
    QVERIFY(db::exec(QStringLiteral("insert into pos_payflow(sheetno,zje,yh,operdate) values(?,?,?,?)"),
                     {"88261212103001", "0.0001", "1234567.8912", db::dateText(QDate(2026, 1, 5))}));
    const db::Result r = db::query(QStringLiteral("select * from pos_payflow order by sheetno"));
    QVERIFY2(r.ok(), qPrintable(r.error()));
    QCOMPARE(r.size(), 2);
    QCOMPARE(r.value(0, "zje"), QStringLiteral("66"));
    QCOMPARE(r.value(0, "yh"), QStringLiteral("12.5"));
    QCOMPARE(r.value(0, "operdate"), QStringLiteral("2026-12-12"));
    QCOMPARE(r.value(0, "hykno"), QString());
    QCOMPARE(r.value(0, "czkhjje"), QString());  // null amounts read as empty
    QCOMPARE(r.value(0, "FS"), QStringLiteral("销售"));  // column names are case-insensitive
    QCOMPARE(r.value(1, "zje"), QStringLiteral("0.0001"));
    QCOMPARE(r.value(1, "yh"), QStringLiteral("1234567.8912"));
    QCOMPARE(r.value(1, "operdate"), QStringLiteral("2026-01-05"));
    // Sums and counts are numbers in the shortest form too.
    QCOMPARE(db::scalar(QStringLiteral("select sum(ys)+sum(ml) from pos_payflow")), QStringLiteral("0.3"));
    QCOMPARE(db::scalar(QStringLiteral("select count(*) from pos_payflow")), QStringLiteral("2"));
    QCOMPARE(db::scalar(QStringLiteral("select sum(coalesce(ys,0)) from pos_payflow where operdate between ? and ?"),
                        {"2026-12-01", "2026-12-31"}),
             QStringLiteral("0.1"));
    // SUBSTR and || mean the same on both engines.
    QCOMPARE(db::scalar(QStringLiteral("select substr(sheetno,3,6) || '-' from pos_payflow where zje=?"), {"66"}),
             QStringLiteral("261212-"));
}

void tst_db::quotesAreStoredAsTyped() {
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    const QString name = QStringLiteral("O'Brien's \"特辣\" 宫保鸡丁; drop table spxx_info; --");
    QVERIFY(db::exec(QStringLiteral("insert into spxx_info(spno,spmc,sj) values(?,?,?)"), {"A'1", name, "18"}));
    QCOMPARE(db::scalar(QStringLiteral("select spmc from spxx_info where spno=?"), {"A'1"}), name);
    QCOMPARE(db::scalar(QStringLiteral("select count(*) from spxx_info where spmc like ?"), {"%'s \"特辣%"}),
             QStringLiteral("1"));
    // An id built to widen the login statement is simply an unknown user.
    QCOMPARE(login::check(QStringLiteral("1' or '1'='1"), QStringLiteral("x' or '1'='1")).result, login::Result::Wrong);
    QCOMPARE(login::check(QStringLiteral("1001' --"), QString()).result, login::Result::Wrong);
}

void tst_db::transactionIsAllOrNothing() {
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    const QString insert = QStringLiteral("insert into ywy_info(userid,usermc) values(?,?)");
    {
        db::Transaction tx;
        QVERIFY(tx.active());
        QVERIFY(db::exec(insert, {"1", "张三"}));
        QVERIFY(db::exec(insert, {"2", "李四"}));
        // No commit: both rows go.
    }
    QCOMPARE(db::scalar(QStringLiteral("select count(*) from ywy_info")), QStringLiteral("0"));
    {
        db::Transaction tx;
        QVERIFY(db::exec(insert, {"1", "张三"}));
        QVERIFY(tx.commit());
    }
    QCOMPARE(db::scalar(QStringLiteral("select count(*) from ywy_info")), QStringLiteral("1"));
    {
        // An inner part that fails makes the whole operation roll back.
        db::Transaction outer;
        QVERIFY(db::exec(insert, {"2", "李四"}));
        {
            db::Transaction inner;
            QVERIFY(db::exec(insert, {"3", "王五"}));
        }
        QString why;
        QVERIFY(!outer.commit(&why));
    }
    QCOMPARE(db::scalar(QStringLiteral("select count(*) from ywy_info")), QStringLiteral("1"));
    // The connection is usable for a new transaction afterwards.
    {
        db::Transaction tx;
        QVERIFY(db::exec(insert, {"4", "赵六"}));
        QVERIFY(tx.commit());
    }
    QCOMPARE(db::scalar(QStringLiteral("select count(*) from ywy_info")), QStringLiteral("2"));
}

void tst_db::keysAreUnique() {
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    struct Case { const char* sql; QVariantList first; };
    const Case cases[] = {
        {"insert into pos_payflow(sheetno,zje) values(?,?)", {"88261212103000", "1"}},
        {"insert into pos_saleflow(sheetno,idno,spno) values(?,?,?)", {"88261212103000", 1, "A01"}},
        {"insert into spxx_info(spno,spmc) values(?,?)", {"A01", "x"}},
        {"insert into splb_info(lbno,lbmc) values(?,?)", {"A", "x"}},
        {"insert into hyk_info(hykno,xm) values(?,?)", {"00012", "x"}},
        {"insert into czk_info(czkno,xm) values(?,?)", {"00012", "x"}},
        {"insert into tjd_pos(sheetno,spno) values(?,?)", {"D001", "A01"}},
        {"insert into tccf(spno,cfno) values(?,?)", {"C01", "A01"}},
    };
    for (const Case& c : cases) {
        QVERIFY2(db::exec(QString::fromUtf8(c.sql), c.first), c.sql);
        QVERIFY2(!db::exec(QString::fromUtf8(c.sql), c.first), c.sql);
    }
}

void tst_db::olderDatabaseIsUpgraded() {
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    // An older database: no hyk_info.zt, no pos_set.dykg.
    QVERIFY(db::exec(QStringLiteral("ALTER TABLE hyk_info DROP COLUMN zt")));
    QVERIFY(db::exec(QStringLiteral("ALTER TABLE pos_set DROP COLUMN dykg")));
    QVERIFY(!db::probe(QStringLiteral("select zt from hyk_info ")));
    db::close();

    // Before the login: zt only.
    QVERIFY(startup::openDatabase());
    QVERIFY(db::probe(QStringLiteral("select zt from hyk_info ")));
    QVERIFY(!db::probe(QStringLiteral("select dykg from pos_set ")));
    // After the login: dykg, switched off, and the print switch read.
    startup::afterLogin();
    QCOMPARE(db::scalar(QStringLiteral("select dykg from pos_set")), QStringLiteral("关"));
    QCOMPARE(session().dyj, QStringLiteral("关"));

    // A second start runs the probes only: a changed switch stays.
    QVERIFY(db::exec(QStringLiteral("update pos_set set dykg=?"), {QString()}));
    db::close();
    QVERIFY(startup::openDatabase());
    startup::afterLogin();
    QCOMPARE(db::scalar(QStringLiteral("select dykg from pos_set")), QString());
    QCOMPARE(session().dyj, QString());
}

void tst_db::settingsWindowUpgrades() {
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    QVERIFY(db::exec(QStringLiteral("ALTER TABLE pos_set DROP COLUMN cdlx")));
    QVERIFY(db::exec(QStringLiteral("ALTER TABLE pos_set DROP COLUMN jzcd")));
    QVERIFY(db::exec(QStringLiteral("ALTER TABLE pos_saleflow DROP COLUMN cdbz")));
    QVERIFY(db::exec(QStringLiteral("DROP TABLE cpbz")));
    QVERIFY(schema::upgradeKitchenTicketType());
    QVERIFY(schema::upgradeCheckoutKitchen());
    QVERIFY(schema::upgradeKitchenMark());
    QVERIFY(schema::upgradeDishRemarks());
    QCOMPARE(db::scalar(QStringLiteral("select cdlx from pos_set")), QStringLiteral("统一厨打"));
    QCOMPARE(db::scalar(QStringLiteral("select jzcd from pos_set")), QString());
    QVERIFY(db::probe(QStringLiteral("select cdbz from pos_saleflow ")));
    QVERIFY(db::exec(QStringLiteral("insert into cpbz(lbno,lbmc) values(?,?)"), {"1", "少辣"}));
    // Run again: nothing changes.
    QVERIFY(db::exec(QStringLiteral("update pos_set set cdlx=?"), {"按类别厨打"}));
    QVERIFY(schema::upgradeKitchenTicketType());
    QVERIFY(schema::upgradeDishRemarks());
    QCOMPARE(db::scalar(QStringLiteral("select cdlx from pos_set")), QStringLiteral("按类别厨打"));
    QCOMPARE(db::scalar(QStringLiteral("select lbmc from cpbz")), QStringLiteral("少辣"));
}

void tst_db::passwordsAreHashed() {
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    // Nothing is stored in the clear, not even the administrator's empty password.
    QVERIFY(passwords::isHash(db::scalar(QStringLiteral("select pass from userinfo where userid='1001'"))));

    // A plain-text password of an older database logs in once, then is hashed.
    QVERIFY(db::exec(QStringLiteral("insert into userinfo(userid,usermc,pass,quanxian) values(?,?,?,?)"),
                     {"2001", "收银员", "abc", ";收银;"}));
    QCOMPARE(login::check(QStringLiteral("2001"), QStringLiteral("wrong")).result, login::Result::Wrong);
    QCOMPARE(db::scalar(QStringLiteral("select pass from userinfo where userid='2001'")), QStringLiteral("abc"));
    const login::Outcome ok = login::check(QStringLiteral(" 2001 "), QStringLiteral(" abc "));
    QCOMPARE(ok.result, login::Result::Ok);
    QCOMPARE(ok.userid, QStringLiteral("2001"));
    QCOMPARE(ok.permissions, QStringLiteral(";收银;"));
    const QString stored = db::scalar(QStringLiteral("select pass from userinfo where userid='2001'"));
    QVERIFY(passwords::isHash(stored));
    QVERIFY(!stored.contains(QStringLiteral("abc")));
    QCOMPARE(login::check(QStringLiteral("2001"), QStringLiteral("abc")).result, login::Result::Ok);
    QCOMPARE(login::check(QStringLiteral("2001"), QStringLiteral("abd")).result, login::Result::Wrong);

    // A new user's empty password works; a null password matches nothing.
    QVERIFY(db::exec(QStringLiteral("insert into userinfo(userid,usermc,pass) values(?,?,?)"), {"2002", "新用户", ""}));
    QCOMPARE(login::check(QStringLiteral("2002"), QString()).result, login::Result::Ok);
    QVERIFY(db::exec(QStringLiteral("insert into userinfo(userid,usermc) values(?,?)"), {"2003", "无密码"}));
    QCOMPARE(login::check(QStringLiteral("2003"), QString()).result, login::Result::Wrong);
    // Salted: the same password hashes differently each time.
    QVERIFY(passwords::hash(QStringLiteral("abc")) != passwords::hash(QStringLiteral("abc")));
}

void tst_db::accessCodeIsASetting() {
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    using accesscodes::Code;
    QVERIFY(accesscodes::check(Code::SalesPurge, QStringLiteral("907362")));
    QVERIFY(!accesscodes::check(Code::SalesPurge, QStringLiteral("907363")));
    QVERIFY(accesscodes::check(Code::Reprint, QStringLiteral("814")));
    QVERIFY(accesscodes::set(Code::SalesPurge, QStringLiteral("135790")));
    QVERIFY(accesscodes::check(Code::SalesPurge, QStringLiteral("135790")));
    QVERIFY(!accesscodes::check(Code::SalesPurge, QStringLiteral("907362")));
    QVERIFY(accesscodes::check(Code::Reprint, QStringLiteral("814")));
    QVERIFY(!db::scalar(QStringLiteral("select value from tolvane_set")).contains(QStringLiteral("135790")));
}

void tst_db::unopenableDatabases() {
    TestEnv env;
    QString why;
    // A file that is not a database.
    {
        QFile f(env.path(QStringLiteral("数据库.db")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(4096, 'x'));
    }
    QVERIFY(!startup::openDatabase(&why));
    QVERIFY(!why.isEmpty());
    QVERIFY(!db::isOpen());
    QFile::remove(env.path(QStringLiteral("数据库.db")));
    // A folder the program cannot write to.
    const QString locked = env.path(QStringLiteral("locked"));
    QVERIFY(QDir().mkpath(locked));
    QFile::setPermissions(locked, QFile::ReadOwner | QFile::ExeOwner);
    machine::setValue(QStringLiteral("database/file"), locked + QStringLiteral("/数据库.db"));
    if (QFileInfo(locked).isWritable()) {
        // root can write anywhere; the path test below still covers a missing folder
    } else {
        QVERIFY(!startup::openDatabase(&why));
    }
    machine::setValue(QStringLiteral("database/file"), env.path(QStringLiteral("missing/folder/数据库.db")));
    QVERIFY(!startup::openDatabase(&why));
    QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // An unreachable server.
    machine::setValue(QStringLiteral("database/engine"), QStringLiteral("postgresql"));
    machine::setValue(QStringLiteral("database/host"), QStringLiteral("127.0.0.1"));
    machine::setValue(QStringLiteral("database/port"), 1);
    QVERIFY(!startup::openDatabase(&why));
    QVERIFY(!db::isOpen());
}

void tst_db::probesReadNoRow_data() {
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("column");
    QTest::addColumn<int>("upgrade");
    const char* const cases[][2] = {{"hyk_info", "zt"},  {"pos_set", "dykg"},     {"pos_set", "cdlx"},
                                    {"pos_set", "jzcd"}, {"pos_saleflow", "cdbz"}, {"cpbz", "lbmc"}};
    for (int i = 0; i < int(std::size(cases)); ++i)
        testdb::addRows([&](const QByteArray& tag) { QTest::newRow(tag) << cases[i][0] << cases[i][1] << i; },
                        cases[i][1]);
}

// Each upgrade's probe finds a present column without reading a row (the
// rows of the table below fail when read, as a huge sale table would cost),
// and finds a missing one.
void tst_db::probesReadNoRow() {
    QFETCH(QString, table);
    QFETCH(QString, column);
    QFETCH(int, upgrade);
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    bool (*const upgrades[])() = {schema::upgradeMemberCardStatus, schema::upgradePrintSwitch,
                                  schema::upgradeKitchenTicketType, schema::upgradeCheckoutKitchen,
                                  schema::upgradeKitchenMark,       schema::upgradeDishRemarks};
    const auto probe = upgrades[upgrade];
    // Present, with a row that cannot be read: a view whose column fails.
    QVERIFY(db::exec(QStringLiteral("create table unreadable(n INTEGER)")));
    QVERIFY(db::exec(QStringLiteral("insert into unreadable(n) values(%1)")
                         .arg(tdb.isPostgres() ? QStringLiteral("0") : QStringLiteral("-9223372036854775807-1"))));
    const QString failing = tdb.isPostgres() ? QStringLiteral("1/n") : QStringLiteral("abs(n)");
    QVERIFY(!db::query(QStringLiteral("select %1 from unreadable").arg(failing)).ok());
    QVERIFY(db::exec(QStringLiteral("DROP TABLE %1").arg(table)));
    QVERIFY(db::exec(QStringLiteral("create view %1 as select %2 as %3 from unreadable").arg(table, failing, column)));
    QVERIFY(probe());  // a repair on a view would fail
    QVERIFY(db::exec(QStringLiteral("DROP VIEW %1").arg(table)));

    // Missing: the repair adds it.
    QVERIFY(db::exec(QStringLiteral("create table %1(other TEXT)").arg(table)));
    QVERIFY(!db::probe(QStringLiteral("select %1 from %2 where 1=0").arg(column, table)));
    if (table == QLatin1String("cpbz")) QVERIFY(db::exec(QStringLiteral("DROP TABLE cpbz")));
    QVERIFY(probe());
    QVERIFY(db::probe(QStringLiteral("select %1 from %2 where 1=0").arg(column, table)));
}

void tst_db::textColumnsTakeAnyLength_data() {
    QTest::addColumn<bool>("olderDatabase");
    testdb::addRows([](const QByteArray& tag) { QTest::newRow(tag) << false; }, "new");
    testdb::addRows([](const QByteArray& tag) { QTest::newRow(tag) << true; }, "older");
}

// One engine never refuses what the other stores: no text column is limited.
void tst_db::textColumnsTakeAnyLength() {
    QFETCH(bool, olderDatabase);
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    const char* const columns[][2] = {{"pos_set", "cdlx"}, {"pos_set", "jzcd"}, {"pos_set", "dykg"},
                                      {"pos_saleflow", "cdbz"}, {"hyk_info", "zt"}, {"cpbz", "lbno"},
                                      {"cpbz", "lbmc"}, {"cpbz", "lbbz"}};
    if (olderDatabase && tdb.isPostgres()) {
        // As an older version made them; opened again, they become TEXT.
        for (const auto& c : columns)
            QVERIFY(db::exec(QStringLiteral("ALTER TABLE %1 ALTER COLUMN %2 TYPE varchar(30)").arg(c[0], c[1])));
        db::close();
        QVERIFY(db::open(db::configFromSettings()));
    }
    const QString longText = QString(120, QChar(0x8fa3));  // 辣 x 120
    QVERIFY(db::exec(QStringLiteral("insert into cpbz(lbno,lbmc,lbbz) values(?,?,?)"), {longText, longText, longText}));
    QVERIFY(db::exec(QStringLiteral("insert into hyk_info(hykno,zt) values(?,?)"), {"001", longText}));
    QVERIFY(db::exec(QStringLiteral("insert into pos_saleflow(sheetno,idno,cdbz) values(?,?,?)"), {"88", 1, longText}));
    QVERIFY(db::exec(QStringLiteral("update pos_set set cdlx=?,jzcd=?,dykg=?"), {longText, longText, longText}));
    for (const auto& c : columns)
        QCOMPARE(db::scalar(QStringLiteral("select %1 from %2").arg(c[1], c[0])), longText);
}

void tst_db::lookupsUseAnIndex_data() {
    QTest::addColumn<QString>("sql");
    QTest::addColumn<int>("binds");
    // The statements as the program runs them, not copies of them.
    for (const lookups::Named& c : lookups::all()) {
        const QString sql = c.sql;
        testdb::addRows([&](const QByteArray& tag) { QTest::newRow(tag) << sql << int(sql.count(QLatin1Char('?'))); },
                        c.what);
    }
}

// The lookups the front desk runs per key press or window open never read a
// whole table: their plans find rows through a key or an index.
void tst_db::lookupsUseAnIndex() {
    QFETCH(QString, sql);
    QFETCH(int, binds);
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    QVariantList values;
    for (int i = 0; i < binds; ++i) values << QStringLiteral("2026-12-12");
    if (tdb.isPostgres()) {
        // Tiny tables are read whole by choice; forbid that to see whether
        // an index could serve.
        QVERIFY(db::exec(QStringLiteral("set enable_seqscan=off")));
        // EXPLAIN cannot be prepared with parameters: the value goes in as a literal.
        const db::Result plan = db::query(QStringLiteral("explain ") + QString(sql).replace(QLatin1Char('?'), QStringLiteral("'2026-12-12'")));
        QVERIFY2(plan.ok(), qPrintable(plan.error()));
        for (int i = 0; i < plan.size(); ++i)
            QVERIFY2(!plan.value(i, 0).contains(QLatin1String("Seq Scan")), qPrintable(plan.value(i, 0)));
        QVERIFY(db::exec(QStringLiteral("set enable_seqscan=on")));
    } else {
        const db::Result plan = db::query(QStringLiteral("explain query plan ") + sql, values);
        QVERIFY2(plan.ok(), qPrintable(plan.error()));
        QVERIFY(!plan.isEmpty());
        for (int i = 0; i < plan.size(); ++i) {
            const QString step = plan.value(i, QStringLiteral("detail"));
            // A select without a table reads its one constant row.
            QVERIFY2(!step.startsWith(QLatin1String("SCAN ")) || step == QLatin1String("SCAN CONSTANT ROW"), qPrintable(step));
        }
    }
}

QTEST_GUILESS_MAIN(tst_db)
#include "tst_db.moc"
