// The per-dish and per-category totals of a long period: exact to the cent
// however many lines are added up (SQLite keeps money as binary floating
// point), refunds subtracted, in dish-number order, on both engines.
#include "reports/categorysales.h"
#include "reports/dishsummary.h"
#include "reports/reportcommon.h"
#include "support/testdb.h"
#include "support/testenv.h"

#include <QtTest>

class tst_reporttotals : public QObject {
    Q_OBJECT
private slots:
    void manySmallAmounts_data() { testdb::addRows(); }
    void manySmallAmounts();
    void yearReadInHalves_data() { testdb::addRows(); }
    void yearReadInHalves();
};

namespace {
// n lines of one dish on one sheet, numbered from first.
bool lines(const char* sheet, const char* spno, int first, int n, double qty, double price, double cost) {
    return db::exec(QStringLiteral("insert into pos_saleflow(sheetno,spno,spsl,yhj,spjj,idno)"
                                   " with recursive n(i) as (select CAST(? AS INTEGER) union all"
                                   " select i+1 from n where i<CAST(? AS INTEGER))"
                                   " select ?, ?, CAST(? AS NUMERIC), CAST(? AS NUMERIC), CAST(? AS NUMERIC), i from n"),
                    {first, first + n - 1, QString::fromLatin1(sheet), QString::fromLatin1(spno), qty, price, cost});
}

QStringList rows(const db::Result& r, const QStringList& columns) {
    QStringList out;
    for (int i = 0; i < r.size(); ++i) {
        QStringList cells;
        for (const QString& c : columns) cells << r.value(i, c);
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}
}  // namespace

void tst_reporttotals::manySmallAmounts() {
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    QVERIFY(db::exec(QStringLiteral("insert into splb_info(lbno,lbmc) values('1','凉菜'),('2','热菜')")));
    QVERIFY(db::exec(QStringLiteral("insert into spxx_info(spno,spmc,lbno) values('101','拍黄瓜','1'),"
                                    "('102','毛豆','1'),('201','鱼香肉丝','2')")));
    QVERIFY(db::exec(QStringLiteral("insert into pos_payflow(sheetno,fs,operid,operdate) values"
                                    "('88261213120000','销售','1','2026-12-13'),('88261213130000','退货','1','2026-12-13')")));
    // 60,000 lines of 0.1 and 40,000 of half a portion at 0.3, cost 0.01 each;
    // a refund of one 0.1 line and one line of 0.35.
    QVERIFY(lines("88261213120000", "101", 1, 60000, 1, 0.1, 0.01));
    QVERIFY(lines("88261213120000", "102", 60001, 40000, 0.5, 0.3, 0.01));
    QVERIFY(lines("88261213130000", "101", 1, 1, 1, 0.1, 0.01));
    QVERIFY(lines("88261213130000", "201", 2, 1, 1, 0.35, 0.07));

    const reports::Period day{QDateTime(QDate(2026, 12, 13), QTime(0, 0)), QDateTime(QDate(2026, 12, 13), QTime(23, 59, 59))};
    const db::Result categories = categorysales::run(day);
    QVERIFY2(categories.ok(), qPrintable(categories.error()));
    QCOMPARE(rows(categories, {"lbno", "lbmc", "lbsj", "lbjj", "lr"}),
             (QStringList{"1|凉菜|11999.9|799.99|11199.91", "2|热菜|-0.35|-0.07|-0.28", "合计:||11999.55|799.92|11199.63"}));

    dishsummary::Filter f;
    f.from = f.to = QDate(2026, 12, 13);
    const db::Result dishes = dishsummary::run(f);
    QVERIFY2(dishes.ok(), qPrintable(dishes.error()));
    QCOMPARE(rows(dishes, {"spno", "spmc", "spsl", "jjje", "sjje"}),
             (QStringList{"101|拍黄瓜|59999|599.99|5999.9", "102|毛豆|20000|200|6000", "201|鱼香肉丝|-1|-0.07|-0.35"}));
    f.sales = false;  // the refunds alone
    QCOMPARE(rows(dishsummary::run(f), {"spno", "sjje"}), (QStringList{"101|-0.1", "201|-0.35"}));
}

// On SQLite a year is read as two halves at once, the second on a connection
// of its own: every sheet counts once, the two around the middle second too.
void tst_reporttotals::yearReadInHalves() {
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    QVERIFY(db::exec(QStringLiteral("insert into splb_info(lbno,lbmc) values('1','凉菜')")));
    QVERIFY(db::exec(QStringLiteral("insert into spxx_info(spno,spmc,lbno) values('101','拍黄瓜','1'),('102','毛豆','1')")));
    // The year's middle second is 2026-07-02 11:59:59.
    const struct {
        const char* sheet;
        const char* day;
        const char* fs;
    } sheets[] = {{"88260110120000", "2026-01-10", "销售"}, {"88260702115959", "2026-07-02", "销售"},
                  {"88260702120000", "2026-07-02", "销售"}, {"88261120180000", "2026-11-20", "退货"},
                  {"88251231235959", "2025-12-31", "销售"}};  // the year before: not counted
    for (const auto& s : sheets) {
        QVERIFY(db::exec(QStringLiteral("insert into pos_payflow(sheetno,fs,operid,operdate) values(?,?,'1',?)"),
                         {QString::fromLatin1(s.sheet), QString::fromUtf8(s.fs), QString::fromLatin1(s.day)}));
        QVERIFY(lines(s.sheet, "101", 1, 3, 1, 2.5, 1));
        QVERIFY(lines(s.sheet, "102", 4, 1, 2, 4, 1.5));
    }
    const reports::Period year{QDateTime(QDate(2026, 1, 1), QTime(0, 0)), QDateTime(QDate(2026, 12, 31), QTime(23, 59, 59))};
    QCOMPARE(reports::halves(year).size(), db::engine() == db::Engine::SQLite ? 2 : 1);
    // Three sales less one refund: twice a sheet's 7.5 + 8 of sales, 3 + 3 of cost.
    QCOMPARE(rows(categorysales::run(year), {"lbno", "lbsj", "lbjj"}), (QStringList{"1|31|12", "合计:|31|12"}));
    dishsummary::Filter f;
    f.from = QDate(2026, 1, 1);
    f.to = QDate(2026, 12, 31);
    QCOMPARE(rows(dishsummary::run(f), {"spno", "spsl", "sjje"}), (QStringList{"101|6|15", "102|4|16"}));
}

QTEST_MAIN(tst_reporttotals)
#include "tst_reporttotals.moc"
