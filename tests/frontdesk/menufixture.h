#pragma once
// A small menu for the front-desk tests: categories, dishes, points ratios,
// special prices and set meals written straight into the store database.
#include "db/db.h"

#include <QDate>
#include <QtTest>

namespace menu {

inline void run(const char* sql, const QVariantList& binds) {
    QString error;
    QVERIFY2(db::exec(QString::fromUtf8(sql), binds, &error), qPrintable(error));
}

inline void category(const QString& lbno, const QString& lbmc, const QString& cd = QStringLiteral("0"),
                     const QString& zf = QStringLiteral("0")) {
    run("insert into splb_info(lbno,lbmc,cd,zf) values(?,?,?,?)", {lbno, lbmc, cd, zf});
}

inline void dish(const QString& spno, const QString& spmc, const QString& sj, const QString& lbno,
                 const QString& tiaoma = QString(), const QString& jj = QString(),
                 const QString& tc = QStringLiteral("0")) {
    run("insert into spxx_info(spno,spmc,sj,lbno,tiaoma,jj,tc) values(?,?,?,?,?,?,?)",
        {spno, spmc, sj.isEmpty() ? QVariant() : QVariant(sj), lbno, tiaoma.isEmpty() ? QVariant() : QVariant(tiaoma),
         jj.isEmpty() ? QVariant() : QVariant(jj), tc});
}

inline void ratio(const QString& lbno, const QString& jfbl) {
    run("insert into lbjf(lbno,jfbl) values(?,?)", {lbno, jfbl});
}

// A special price valid from `from` to `to` (days relative to today).
inline void special(const QString& sheetno, const QString& spno, const QString& sptj, int from = -1, int to = 1) {
    const QDate today = QDate::currentDate();
    run("insert into tjd_pos(sheetno,spno,sptj,ksdate,jsdate) values(?,?,?,?,?)",
        {sheetno, spno, sptj, db::dateText(today.addDays(from)), db::dateText(today.addDays(to))});
}

inline void component(const QString& spno, const QString& cfno, const QString& sl) {
    run("insert into tccf(spno,cfno,sl) values(?,?,?)", {spno, cfno, sl});
}

}  // namespace menu
