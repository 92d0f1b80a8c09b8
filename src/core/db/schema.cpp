#include "db/schema.h"

#include "app/passwords.h"
#include "db/db.h"

namespace schema {

namespace {

// The schema written once; the type words are replaced per engine.
//   MONEY  exact decimal with four places
//   DATE   a day, bound and read as yyyy-mm-dd
//   TXT    text (widths are kept by the edit boxes; the column never refuses a
//          longer value, so no sale can fail on a long card list or name)
//   INTV   a whole number, DECV a plain number
const char* const kTables[] = {
    "CREATE TABLE userinfo (userid TXT NOT NULL PRIMARY KEY, usermc TXT, pass TXT, quanxian TXT)",
    "CREATE TABLE pos_set (ym TXT, yj1 TXT, yj2 TXT, yj3 TXT, hyk_ks TXT, hyk_ws TXT, czk_ks TXT, czk_ws TXT,"
    " tmksbz TXT, tmlx TXT, ckno TXT, fenset TXT, maxml TXT, jfbl TXT, printye TXT,"
    " cdlx TXT, jzcd TXT, dykg TXT)",
    "CREATE TABLE server (dm TXT)",
    "CREATE TABLE pos_payflow (sheetno TXT NOT NULL PRIMARY KEY, zje MONEY, czkhjje MONEY, yh MONEY, ys MONEY,"
    " ml MONEY, bcjf MONEY, lkje MONEY, zq MONEY, dq MONEY, xj MONEY, qk MONEY, moneycard TXT, cardje TXT,"
    " fs TXT, hykno TXT, ywyno TXT, operid TXT, zh TXT, operdate DATE)",
    "CREATE TABLE pos_saleflow (sheetno TXT NOT NULL, spno TXT, spsl MONEY, spjj MONEY, spsj MONEY, hyj MONEY,"
    " yhj MONEY, jfz MONEY, sptj MONEY, idno INTV NOT NULL, cdbz TXT, PRIMARY KEY (sheetno, idno))",
    "CREATE TABLE splb_info (lbno TXT NOT NULL PRIMARY KEY, lbmc TXT, cd TXT, zf TXT, lbbz TXT)",
    "CREATE TABLE spdw_info (lbno TXT NOT NULL PRIMARY KEY, lbmc TXT, lbbz TXT)",
    "CREATE TABLE spxx_info (spno TXT NOT NULL PRIMARY KEY, spmc TXT, jj MONEY, sj MONEY, hyj MONEY, spdw TXT,"
    " tc TXT, lbno TXT, tiaoma TXT, spgg TXT, last_gys TXT, zhsp TXT, zuno TXT)",
    "CREATE TABLE tccf (spno TXT NOT NULL, cfno TXT NOT NULL, sl MONEY, PRIMARY KEY (spno, cfno))",
    "CREATE TABLE lbjf (lbno TXT NOT NULL PRIMARY KEY, jfbl MONEY)",
    "CREATE TABLE cpbz (lbno TXT NOT NULL PRIMARY KEY, lbmc TXT, lbbz TXT)",
    "CREATE TABLE hyk_info (hykno TXT NOT NULL PRIMARY KEY, xm TXT, lx TXT, xb TXT, jtzz TXT, sfz TXT, dh TXT,"
    " gzdw TXT, bz TXT, zt TXT, csrq DATE, djrq DATE, ksrq DATE, jsrq DATE, zk DECV)",
    "CREATE TABLE hyklx (hyklx TXT)",
    "CREATE TABLE hyk_fen (hykno TXT NOT NULL PRIMARY KEY, dqjf MONEY, jian MONEY, jia MONEY, je MONEY)",
    "CREATE TABLE hyk_jjf (hykno TXT, operdate DATE, operid TXT, jj TXT, fz MONEY, bz TXT, idno INTV)",
    "CREATE TABLE czk_info (czkno TXT NOT NULL PRIMARY KEY, xm TXT, mm TXT, ffje MONEY, ye MONEY, zt TXT,"
    " jiaqian MONEY, jianqian MONEY, xfje MONEY, xb TXT, jtzz TXT, sfz TXT, dh TXT, gzdw TXT, bz TXT,"
    " csrq DATE, djrq DATE, ksrq DATE, jsrq DATE)",
    "CREATE TABLE czk_jjq (czkno TXT, operdate DATE, operid TXT, jj TXT, fz MONEY, bz TXT, idno INTV)",
    "CREATE TABLE tjd_pos (sheetno TXT NOT NULL, spno TXT NOT NULL, spsj MONEY, sptj MONEY, ksdate DATE,"
    " jsdate DATE, kstime TXT, jstime TXT, PRIMARY KEY (sheetno, spno))",
    "CREATE TABLE syy_info (syyno TXT, syymc TXT, mm TXT, qx TXT, bz TXT)",
    "CREATE TABLE ywy_info (userid TXT NOT NULL PRIMARY KEY, usermc TXT, pass TXT)",
    "CREATE TABLE gys_info (gysno TXT, gysmc TXT)",
    // Settings of the whole store that replace built-in codes (stored hashed).
    "CREATE TABLE tolvane_set (name TXT NOT NULL PRIMARY KEY, value TXT)",
    // What the scheduled backups did, and which till is taking one now.
    "CREATE TABLE tolvane_backup (job TXT NOT NULL PRIMARY KEY, holder TXT, lease_until TXT, last_try TXT,"
    " last_ok TXT, last_file TXT, last_error TXT)",
};

// What lookups and reports filter by: every lookup of the front desk that
// runs per key press or per window open is answered from a key or one of
// these (dish by number: key; by barcode: tiaoma; set meals: tc; special
// prices of the day: spno with the dates; member card, points and wallet:
// keys; a sheet's lines: the key's sheetno). Applied to an existing database
// on open as well.
const char* const kIndexes[] = {
    "CREATE INDEX IF NOT EXISTS ix_spxx_tiaoma ON spxx_info (tiaoma)",
    "CREATE INDEX IF NOT EXISTS ix_spxx_lbno ON spxx_info (lbno)",
    "CREATE INDEX IF NOT EXISTS ix_spxx_tc ON spxx_info (tc)",
    "CREATE INDEX IF NOT EXISTS ix_tccf_cfno ON tccf (cfno)",
    "CREATE INDEX IF NOT EXISTS ix_payflow_operdate ON pos_payflow (operdate)",
    "CREATE INDEX IF NOT EXISTS ix_payflow_hykno ON pos_payflow (hykno)",
    "CREATE INDEX IF NOT EXISTS ix_payflow_operid ON pos_payflow (operid)",
    "CREATE INDEX IF NOT EXISTS ix_saleflow_spno ON pos_saleflow (spno)",
    "CREATE INDEX IF NOT EXISTS ix_tjd_spno ON tjd_pos (spno, ksdate, jsdate)",
    "CREATE INDEX IF NOT EXISTS ix_hyk_jjf_hykno ON hyk_jjf (hykno)",
    "CREATE INDEX IF NOT EXISTS ix_czk_jjq_czkno ON czk_jjq (czkno)",
    // The receipt history lists one day's sheets by the date part of the
    // sheet number, in sheet-number order.
    "CREATE INDEX IF NOT EXISTS ix_payflow_sheetday ON pos_payflow ((SUBSTR(sheetno,3,6)), sheetno)",
    // The sales paid with stored-value cards, a small part of all sales: a
    // card's consumption query reads only these.
    "CREATE INDEX IF NOT EXISTS ix_payflow_moneycard ON pos_payflow (moneycard) WHERE moneycard IS NOT NULL",
};

// Any fixed number: the transaction-scoped lock that lets one program at a
// time create or complete the schema of a PostgreSQL database.
constexpr const char* kSchemaLock = "select pg_advisory_xact_lock(7365428101)";

QString typed(QString sql) {
    const bool pg = db::engine() == db::Engine::PostgreSQL;
    sql.replace(QStringLiteral(" MONEY"), pg ? QStringLiteral(" NUMERIC(19,4)") : QStringLiteral(" NUMERIC"));
    sql.replace(QStringLiteral(" DATE"), pg ? QStringLiteral(" DATE") : QStringLiteral(" TEXT"));
    sql.replace(QStringLiteral(" TXT"), QStringLiteral(" TEXT"));
    sql.replace(QStringLiteral(" DECV"), QStringLiteral(" NUMERIC"));
    sql.replace(QStringLiteral(" INTV"), QStringLiteral(" INTEGER"));
    return sql;
}

bool probeAndRepair(const char* probe, std::initializer_list<const char*> repair) {
    const QString p = QString::fromUtf8(probe);
    if (db::probe(p)) return true;
    bool first = true;
    for (const char* r : repair) {
        if (!db::exec(typed(QString::fromUtf8(r)))) {
            // Another program made the same repair a moment earlier (and goes
            // on with the rest of it).
            return first && db::probe(p);
        }
        first = false;
    }
    return true;
}

QString tableOf(const char* createTable) { return QString::fromUtf8(createTable).section(QLatin1Char(' '), 2, 2); }
QString indexOf(const char* createIndex) { return QString::fromUtf8(createIndex).section(QLatin1Char(' '), 5, 5); }

QStringList indexNames() {
    const db::Result r = db::query(db::engine() == db::Engine::PostgreSQL
                                       ? QStringLiteral("select indexname from pg_indexes where schemaname=current_schema()")
                                       : QStringLiteral("select name from sqlite_master where type='index'"));
    QStringList out;
    for (int i = 0; i < r.size(); ++i) out << r.value(i, 0).toLower();
    return out;
}

// PostgreSQL columns of the schema's tables still limited in length (made
// by an older version); every text column is TEXT.
QList<QPair<QString, QString>> limitedColumns(bool* ok) {
    QList<QPair<QString, QString>> out;
    *ok = true;
    if (db::engine() != db::Engine::PostgreSQL) return out;
    const db::Result r = db::query(QStringLiteral(
        "select table_name,column_name from information_schema.columns where table_schema=current_schema()"
        " and data_type in ('character varying','character') order by table_name,column_name"));
    if (!r.ok()) {
        *ok = false;
        return out;
    }
    const QStringList ours = tableNames();
    for (int i = 0; i < r.size(); ++i)
        if (ours.contains(r.value(i, 0).toLower())) out.append({r.value(i, 0), r.value(i, 1)});
    return out;
}

// What the database lacks: tables, indexes, TEXT columns.
struct Missing {
    QStringList tables;
    QStringList indexes;
    QList<QPair<QString, QString>> limited;
    bool any() const { return !tables.isEmpty() || !indexes.isEmpty() || !limited.isEmpty(); }
};

bool findMissing(Missing* m, QString* error) {
    *m = Missing();
    const QStringList tables = db::tables();
    for (const char* t : kTables)
        if (!tables.contains(tableOf(t))) m->tables << tableOf(t);
    const QStringList indexes = indexNames();
    for (const char* i : kIndexes)
        if (!indexes.contains(indexOf(i))) m->indexes << indexOf(i);
    bool ok = false;
    m->limited = limitedColumns(&ok);
    if (!ok) {
        if (error) *error = QStringLiteral("无法读取数据库结构");
        return false;
    }
    return true;
}

}  // namespace

QStringList createStatements() {
    QStringList out;
    for (const char* t : kTables) out << typed(QString::fromUtf8(t));
    for (const char* i : kIndexes) out << QString::fromUtf8(i);
    return out;
}

QStringList tableNames() {
    QStringList out;
    for (const char* t : kTables) out << tableOf(t);
    return out;
}

bool ensureCreated(QString* error) {
    // The usual start: everything is there, nothing is locked.
    Missing m;
    if (!findMissing(&m, error)) return false;
    if (!m.any()) return true;

    // Another program may be creating the same schema at this moment: one at
    // a time (SQLite: the write lock of BEGIN IMMEDIATE; PostgreSQL: a lock
    // held until the transaction ends), and what is missing is read again
    // under the lock, so the second program finds the work done.
    db::Transaction tx;
    if (!tx.active()) {
        if (error) *error = QStringLiteral("无法开始事务，数据库忙或未连接");
        return false;
    }
    const bool pg = db::engine() == db::Engine::PostgreSQL;
    if (pg && !db::exec(QString::fromLatin1(kSchemaLock), {}, error)) return false;
    if (!findMissing(&m, error)) return false;

    for (const char* t : kTables) {
        if (!m.tables.contains(tableOf(t))) continue;
        if (!db::exec(typed(QString::fromUtf8(t)), {}, error)) return false;
    }
    for (const auto& c : m.limited)
        if (!db::exec(QStringLiteral("ALTER TABLE %1 ALTER COLUMN %2 TYPE TEXT").arg(c.first, c.second), {}, error))
            return false;
    for (const char* i : kIndexes)
        if (m.indexes.contains(indexOf(i)) && !db::exec(QString::fromUtf8(i), {}, error)) return false;

    // Seed rows go only into tables made just now. The delivered
    // administrator's password is empty. The settings row says what the till
    // does with it: one kitchen ticket for all dishes, printing on.
    if (m.tables.contains(QLatin1String("userinfo")) &&
        !db::exec(QStringLiteral("insert into userinfo(userid,usermc,pass) values(?,?,?)"),
                  {QStringLiteral("1001"), QStringLiteral("系统管理员"), passwords::hash(QString())}, error))
        return false;
    if (m.tables.contains(QLatin1String("pos_set")) &&
        !db::exec(QStringLiteral("insert into pos_set(ym,hyk_ks,hyk_ws,cdlx,dykg) values(?,?,?,?,?)"),
                  {QString(), QStringLiteral("1"), QStringLiteral("5"), QString::fromUtf8(kDefaultKitchenTicket),
                   QString::fromUtf8(kDefaultPrintSwitch)},
                  error))
        return false;
    if (m.tables.contains(QLatin1String("server")) &&
        !db::exec(QStringLiteral("insert into server(dm) values(?)"), {QString()}, error))
        return false;
    return tx.commit(error);
}

bool upgradeMemberCardStatus() {
    return probeAndRepair("select zt from hyk_info where 1=0", {"ALTER TABLE hyk_info add column zt TXT"});
}

bool upgradePrintSwitch() {
    return probeAndRepair("select dykg from pos_set where 1=0",
                          {"ALTER TABLE pos_set add column dykg TXT", "update pos_set set dykg='关'"});
}

bool upgradeKitchenTicketType() {
    return probeAndRepair("select cdlx from pos_set where 1=0",
                          {"ALTER TABLE pos_set add column cdlx TXT", "update pos_set set cdlx='统一厨打'"});
}

bool upgradeCheckoutKitchen() {
    return probeAndRepair("select jzcd from pos_set where 1=0", {"ALTER TABLE pos_set add column jzcd TXT"});
}

bool upgradeKitchenMark() {
    return probeAndRepair("select cdbz from pos_saleflow where 1=0", {"ALTER TABLE pos_saleflow add column cdbz TXT"});
}

bool upgradeDishRemarks() {
    return probeAndRepair("select * from cpbz where 1=0",
                          {"create table cpbz(lbno TXT,lbmc TXT,lbbz TXT)"});
}

bool upgradeHeadOfficeOutbox() {
    // One row per recorded sheet not yet on the head office, written in the
    // transaction that records the sale and removed after the head office
    // committed it.
    return probeAndRepair("select sheetno from zb_outbox where 1=0",
                          {"CREATE TABLE zb_outbox (sheetno TXT NOT NULL PRIMARY KEY)"});
}

}  // namespace schema
