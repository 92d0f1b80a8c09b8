// The per-dish and per-category totals of a long period: exact to the cent
// however many lines are added up (SQLite keeps money as binary floating
// point), refunds subtracted, in dish-number order, on both engines.
#include "reports/categorysales.h"
#include "reports/dishsummary.h"
#include "support/testdb.h"
#include "support/testenv.h"

#include <QtTest>

class tst_reporttotals : public QObject {
    Q_OBJECT
private slots:
    void manySmallAmounts_data() { testdb::addRows(); }
    void manySmallAmounts();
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

QTEST_MAIN(tst_reporttotals)
#include "tst_reporttotals.moc"
