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
    " cdlx varchar(50), jzcd varchar(50), dykg varchar(50))",
    "CREATE TABLE server (dm TXT)",
    "CREATE TABLE pos_payflow (sheetno TXT NOT NULL PRIMARY KEY, zje MONEY, czkhjje MONEY, yh MONEY, ys MONEY,"
    " ml MONEY, bcjf MONEY, lkje MONEY, zq MONEY, dq MONEY, xj MONEY, qk MONEY, moneycard TXT, cardje TXT,"
    " fs TXT, hykno TXT, ywyno TXT, operid TXT, zh TXT, operdate DATE)",
    "CREATE TABLE pos_saleflow (sheetno TXT NOT NULL, spno TXT, spsl MONEY, spjj MONEY, spsj MONEY, hyj MONEY,"
    " yhj MONEY, jfz MONEY, sptj MONEY, idno INTV NOT NULL, cdbz varchar(50), PRIMARY KEY (sheetno, idno))",
    "CREATE TABLE splb_info (lbno TXT NOT NULL PRIMARY KEY, lbmc TXT, cd TXT, zf TXT, lbbz TXT)",
    "CREATE TABLE spdw_info (lbno TXT NOT NULL PRIMARY KEY, lbmc TXT, lbbz TXT)",
    "CREATE TABLE spxx_info (spno TXT NOT NULL PRIMARY KEY, spmc TXT, jj MONEY, sj MONEY, hyj MONEY, spdw TXT,"
    " tc TXT, lbno TXT, tiaoma TXT, spgg TXT, last_gys TXT, zhsp TXT, zuno TXT)",
    "CREATE TABLE tccf (spno TXT NOT NULL, cfno TXT NOT NULL, sl MONEY, PRIMARY KEY (spno, cfno))",
    "CREATE TABLE lbjf (lbno TXT NOT NULL PRIMARY KEY, jfbl MONEY)",
    "CREATE TABLE cpbz (lbno varchar(30) NOT NULL PRIMARY KEY, lbmc varchar(30), lbbz varchar(30))",
    "CREATE TABLE hyk_info (hykno TXT NOT NULL PRIMARY KEY, xm TXT, lx TXT, xb TXT, jtzz TXT, sfz TXT, dh TXT,"
    " gzdw TXT, bz TXT, zt varchar(50), csrq DATE, djrq DATE, ksrq DATE, jsrq DATE, zk DECV)",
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
};

// The receipt history lists one day's sheets by the date part of the sheet
// number, in sheet-number order. Also made on an existing database on open.
const char* const kSheetDayIndex =
    "CREATE INDEX IF NOT EXISTS ix_payflow_sheetday ON pos_payflow ((SUBSTR(sheetno,3,6)), sheetno)";

// What lookups and reports filter by.
const char* const kIndexes[] = {
    "CREATE INDEX ix_spxx_tiaoma ON spxx_info (tiaoma)",
    "CREATE INDEX ix_spxx_lbno ON spxx_info (lbno)",
    "CREATE INDEX ix_tccf_cfno ON tccf (cfno)",
    "CREATE INDEX ix_payflow_operdate ON pos_payflow (operdate)",
    "CREATE INDEX ix_payflow_hykno ON pos_payflow (hykno)",
    "CREATE INDEX ix_payflow_operid ON pos_payflow (operid)",
    "CREATE INDEX ix_saleflow_spno ON pos_saleflow (spno)",
    "CREATE INDEX ix_tjd_spno ON tjd_pos (spno, ksdate, jsdate)",
    "CREATE INDEX ix_hyk_jjf_hykno ON hyk_jjf (hykno)",
    "CREATE INDEX ix_czk_jjq_czkno ON czk_jjq (czkno)",
    kSheetDayIndex,
};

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
    if (db::probe(QString::fromUtf8(probe))) return true;
    for (const char* s : repair)
        if (!db::exec(QString::fromUtf8(s))) return false;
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
    for (const char* t : kTables) {
        const QString s = QString::fromUtf8(t);
        out << s.section(QLatin1Char(' '), 2, 2);
    }
    return out;
}

bool ensureCreated(QString* error) {
    const QStringList existing = db::tables();
    if (!existing.isEmpty()) {
        // An older database gets the index (the history still works without
        // it); looked up first, so an open takes no lock on the sheets.
        const bool pg = db::engine() == db::Engine::PostgreSQL;
        if (db::scalar(pg ? QStringLiteral("select count(*) from pg_indexes where indexname='ix_payflow_sheetday'"
                                " and schemaname=current_schema()")
                          : QStringLiteral("select count(*) from sqlite_master where name='ix_payflow_sheetday'")) == "0")
            db::exec(QString::fromUtf8(kSheetDayIndex));
        return true;
    }
    db::Transaction tx;
    if (!tx.active()) {
        if (error) *error = QStringLiteral("无法开始事务");
        return false;
    }
    for (const QString& s : createStatements())
        if (!db::exec(s, {}, error)) return false;
    // The delivered administrator; its password is empty.
    if (!db::exec(QStringLiteral("insert into userinfo(userid,usermc,pass) values(?,?,?)"),
                  {QStringLiteral("1001"), QStringLiteral("系统管理员"), passwords::hash(QString())}, error))
        return false;
    // The settings row and the store name row, as the settings window would make them.
    if (!db::exec(QStringLiteral("insert into pos_set(ym,hyk_ks,hyk_ws) values('',1,5)"), {}, error)) return false;
    if (!db::exec(QStringLiteral("insert into server(dm) values('')"), {}, error)) return false;
    return tx.commit(error);
}

bool upgradeMemberCardStatus() {
    return probeAndRepair("select zt from hyk_info ", {"ALTER TABLE hyk_info add column zt varchar(50) "});
}

bool upgradePrintSwitch() {
    return probeAndRepair("select dykg from pos_set ",
                          {"ALTER TABLE pos_set add column dykg varchar(50) ", "update pos_set set dykg='关' "});
}

bool upgradeKitchenTicketType() {
    return probeAndRepair("select cdlx from pos_set ",
                          {"ALTER TABLE pos_set add column cdlx varchar(50) ", "update pos_set set cdlx='统一厨打' "});
}

bool upgradeCheckoutKitchen() {
    return probeAndRepair("select jzcd from pos_set ", {"ALTER TABLE pos_set add column jzcd varchar(50)"});
}

bool upgradeKitchenMark() {
    return probeAndRepair("select cdbz from pos_saleflow ", {"ALTER TABLE pos_saleflow add column cdbz varchar(50) "});
}

bool upgradeDishRemarks() {
    return probeAndRepair("select * from cpbz",
                          {"create table cpbz(lbno varchar(30),lbmc varchar(30),lbbz varchar(30))"});
}

}  // namespace schema
