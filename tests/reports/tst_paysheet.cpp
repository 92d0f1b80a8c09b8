// 单据明细 through the real window: every line of a receipt, numbered, and
// the totals row with the receipt's amount received and points.
#include "reports/saledetail.h"
#include "reports/saledetailwindow.h"
#include "catalog/screenhelp.h"
#include "support/modal.h"
#include "support/testdb.h"
#include "support/testenv.h"

class tst_paysheet : public QObject {
    Q_OBJECT
private slots:
    void linesAndTotal_data() { testdb::addRows(); }
    void linesAndTotal();
    void openedByTheQueries_data() { testdb::addRows(); }
    void openedByTheQueries();
};

namespace {
// Receipt S01 has zje 30, yh 2, ml 0.5, ys 27.5 and bcjf 3. Its three lines sum to 2 + 2 + 26 =
// 30. The S02 line must not show up in S01's window.
bool addSale() {
    return db::exec(QStringLiteral("insert into pos_payflow(sheetno,zje,yh,ml,ys,bcjf,fs,hykno,operid,operdate)"
                                   " values('S01',30,2,0.5,27.5,3,'销售','M1','1001','2026-12-01')")) &&
           db::exec(QStringLiteral("insert into spxx_info(spno,spmc,tiaoma,sj) values('D1','米饭','690',2)")) &&
           db::exec(QStringLiteral("insert into spxx_info(spno,spmc,tiaoma,sj) values('D2','鱼香肉丝','691',26)")) &&
           // Two equal lines of one dish, and a line of another receipt.
           db::exec(QStringLiteral("insert into pos_saleflow(sheetno,idno,spno,spsl,spsj,yhj,jfz) values"
                                   " ('S01',1,'D1',1,2,2,0),('S01',2,'D1',1,2,2,0),('S01',3,'D2',1,26,26,3),"
                                   " ('S02',1,'D2',5,26,26,0)"));
}
}  // namespace

void tst_paysheet::linesAndTotal() {
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    QVERIFY(addSale());
    // The window loads the receipt named in its constructor; no button is pressed.
    Tform_pay_sheet w(QStringLiteral("S01"));
    QCOMPARE(w.windowTitle(), QStringLiteral("单据明细"));
    ResultGrid* g = w.grid();
    // Lines are numbered 1–3 and the two equal D1 lines stay separate. The last row is the totals
    // row, with no number.
    QCOMPARE(column(g, "bh"), QStringList({"1", "2", "3", ""}));
    QCOMPARE(column(g, "sheetno"), QStringList({"S01", "S01", "S01", "合计："}));
    QCOMPARE(column(g, "spmc"), QStringList({"米饭", "米饭", "鱼香肉丝", ""}));
    // The totals row shows the receipt's ys, 27.5, not the lines' sum of 30. The 积分 total is 3,
    // the receipt's bcjf.
    QCOMPARE(column(g, "je"), QStringList({"2", "2", "26", "27.5"}));
    QCOMPARE(column(g, "jf"), QStringList({"0", "0", "3", "3"}));
    QStringList titles;
    for (int c = 0; c < g->model()->columnCount(); ++c) titles << g->model()->headerData(c, Qt::Horizontal).toString();
    QCOMPARE(titles, QStringList({"编号", "单号", "编品编码", "条码", "商品名称", "单价", "数量", "金额", "积分"}));
    QVERIFY(env.messages.shown.isEmpty());
}

void tst_paysheet::openedByTheQueries() {
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    QVERIFY(addSale());
    QWidget opener;
    QString caption;
    QStringList shown;
    // The callback runs on the window that saledetail::show brings up. It records the title and
    // the DBGrid1 sheet numbers before pressing BitBtn4.
    modal::whenShown([&](QWidget* w) {
        caption = w->windowTitle();
        if (auto* g = modal::child<ResultGrid>(w, "DBGrid1")) shown = column(g, "sheetno");
        press(w, "BitBtn4");
    });
    QVERIFY(saledetail::show(QStringLiteral("S01"), &opener));
    QCOMPARE(caption, QStringLiteral("单据明细"));
    // Three lines plus the totals row.
    QCOMPARE(shown.size(), 4);
    QCOMPARE(shown.last(), QStringLiteral("合计："));
}

QTEST_MAIN(tst_paysheet)
#include "tst_paysheet.moc"
