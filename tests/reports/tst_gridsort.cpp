// A click on a column title of a list or query grid sorts by that column on
// the real windows: numbers as numbers and dates as dates (会员卡信息), the
// totals row staying last (前台对帐), and a query list of the sales sorted
// without losing its footer, its row numbers or the receipt a double click
// opens (付款查询).
#include "cards/membercards.h"
#include "cards/membercardwindow.h"
#include "common/resultgrid.h"
#include "db/db.h"
#include "reports/cashierreconciliationwindow.h"
#include "reports/paymentquerywindow.h"
#include "reports/querygrid.h"
#include "support/testdb.h"
#include "support/testenv.h"

#include <QDateEdit>
#include <QHeaderView>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QtTest>

namespace {

// Returns the index of the first column whose header text equals the UTF-8 title, or -1 when none
// does, so the tests find columns by the title a user sees rather than by field name.
int columnTitled(QTableView* view, const char* title) {
    QAbstractItemModel* m = view->model();
    for (int c = 0; c < m->columnCount(); ++c)
        if (m->headerData(c, Qt::Horizontal).toString() == QString::fromUtf8(title)) return c;
    return -1;
}

// Clicks the title of a column as a user does, scrolled into view first.
bool clickTitle(QTableView* view, const char* title) {
    const int c = columnTitled(view, title);
    if (c < 0) return false;
    // Scrolling to row 0 of the column brings it into horizontal view; with no rows nothing is
    // scrolled, and a column off screen then fails the check below.
    if (view->model()->rowCount() > 0) view->scrollTo(view->model()->index(0, c));
    QHeaderView* h = view->horizontalHeader();
    // x is the middle of the section in viewport coordinates; a negative value or one past the
    // viewport width means the column is still off screen, so false is returned rather than
    // clicking a neighbouring column.
    const int x = h->sectionViewportPosition(c) + h->sectionSize(c) / 2;
    if (x < 0 || x >= h->viewport()->width()) return false;
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(x, h->height() / 2));
    return true;
}

// Reads display text row by row through the view's model, so the list shows the order after
// sorting and not the order the rows were loaded in.
QStringList shownColumn(QTableView* view, const char* title) {
    QStringList out;
    const int c = columnTitled(view, title);
    for (int r = 0; r < view->model()->rowCount(); ++r) out << view->model()->index(r, c).data().toString();
    return out;
}

// Adds an enabled card whose number doubles as its name, valid for one year from `from`
// (2026-10-02 runs to 2027-10-02), then sets the balance with a NUMERIC cast; false if either step
// fails.
bool card(const QString& no, const QDate& from, const QString& balance) {
    cards::Card c;
    c.hykno = no;
    c.xm = no;
    c.zt = QStringLiteral("启用");
    c.ksrq = from;
    c.jsrq = from.addYears(1);
    c.csrq = from;
    return cards::insertCard(c, QDate::currentDate()) == cards::SaveResult::Ok &&
           db::exec(QStringLiteral("update czk_info set ye=CAST(? AS NUMERIC) where czkno=?"), {balance, no});
}

// Adds a 销售 receipt dated 2024-03-15 in which the total, receivable and cash all equal ys and
// every other amount is zero, booked to operid.
bool receipt(const char* sheetno, const char* ys, const QString& operid) {
    return db::exec(QStringLiteral("insert into pos_payflow(sheetno,fs,zje,yh,ml,ys,xj,qk,zq,dq,lkje,czkhjje,moneycard,"
                                   "cardje,hykno,operid,ywyno,zh,operdate,bcjf) values(?,'销售',CAST(? AS NUMERIC),0,0,"
                                   "CAST(? AS NUMERIC),CAST(? AS NUMERIC),0,0,0,0,0,'','','',?,'','1',?,0)"),
                    {QString::fromLatin1(sheetno), QString::fromLatin1(ys), QString::fromLatin1(ys),
                     QString::fromLatin1(ys), operid, QStringLiteral("2024-03-15")});
}

}  // namespace

class tst_gridsort : public QObject {
    Q_OBJECT
private slots:
    void numbersAndDates_data() { testdb::addRows(); }
    void numbersAndDates();
    void totalsRowStaysLast_data() { testdb::addRows(); }
    void totalsRowStaysLast();
    void queryListSorts_data() { testdb::addRows(); }
    void queryListSorts();
};

void tst_gridsort::numbersAndDates() {
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    // The balances as text would sort -2, 10.5, 100, 9; only a numeric sort gives -2, 9, 10.5,
    // 100.
    QVERIFY(card(QStringLiteral("A1"), QDate(2026, 10, 2), QStringLiteral("9")));
    QVERIFY(card(QStringLiteral("A2"), QDate(2025, 12, 31), QStringLiteral("100")));
    QVERIFY(card(QStringLiteral("A3"), QDate(2026, 9, 30), QStringLiteral("10.5")));
    QVERIFY(card(QStringLiteral("A4"), QDate(2026, 1, 5), QStringLiteral("-2")));
    Tform_hyk w;
    w.resize(1200, 700);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    ResultGrid* sg = w.grid();
    QVERIFY(clickTitle(sg, "余额"));
    QCOMPARE(shownColumn(sg, "余额"), QStringList({"-2", "9", "10.5", "100"}));
    // One toggle for all titles: the next click sorts descending.
    QVERIFY(clickTitle(sg, "开始日期"));
    // This is the second click overall, so it sorts descending even though it is the first click
    // on this column.
    QCOMPARE(shownColumn(sg, "开始日期"), QStringList({"2026-10-02", "2026-09-30", "2026-01-05", "2025-12-31"}));
    // The third click sorts ascending again: 2025-12-31 (A2), 2026-01-05 (A4), 2026-09-30 (A3),
    // 2026-10-02 (A1).
    QVERIFY(clickTitle(sg, "开始日期"));
    QCOMPARE(shownColumn(sg, "会员卡号"), QStringList({"A2", "A4", "A3", "A1"}));
    // The row numbers stay in order; a click on their title changes nothing.
    QCOMPARE(shownColumn(sg, "序号"), QStringList({"1", "2", "3", "4"}));
    QVERIFY(clickTitle(sg, "序号"));
    QCOMPARE(shownColumn(sg, "会员卡号"), QStringList({"A2", "A4", "A3", "A1"}));
    // A click loads the card shown in the row clicked.
    sg->setCurrentRowIndex(1);
    QCOMPARE(sg->currentValue(QStringLiteral("hykno")), QStringLiteral("A4"));
}

void tst_gridsort::totalsRowStaysLast() {
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    // 1002 and 1003 get names; the three receipts below give 1001 30, 1002 5 and 1003 12.5.
    QVERIFY(db::exec(QStringLiteral("insert into userinfo(userid,usermc) values('1002','乙'),('1003','甲')")));
    QVERIFY(receipt("88240315100000", "30", QStringLiteral("1001")));
    QVERIFY(receipt("88240315110000", "5", QStringLiteral("1002")));
    QVERIFY(receipt("88240315120000", "12.5", QStringLiteral("1003")));
    Tform_qtdz w;
    w.resize(1280, 600);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    for (const char* name : {"dtp1", "dtp2"})
        w.findChild<QDateEdit*>(QString::fromLatin1(name))->setDate(QDate(2024, 3, 15));
    w.findChild<QPushButton*>(QStringLiteral("BitBtn1"))->click();  // 查询
    QTableView* grid = w.findChild<ResultGrid*>(QStringLiteral("DBGrid1"));
    QVERIFY(grid);
    QCOMPARE(shownColumn(grid, "编号").last(), QStringLiteral("合计:"));
    QVERIFY(clickTitle(grid, "销售金额"));
    // Ascending by amount is 5, 12.5, 30, with the totals row kept after the data rows.
    QCOMPARE(shownColumn(grid, "编号"), QStringList({"1002", "1003", "1001", "合计:"}));
    QVERIFY(clickTitle(grid, "销售金额"));
    // Descending is 30, 12.5, 5; the totals row still does not move to the top.
    QCOMPARE(shownColumn(grid, "编号"), QStringList({"1001", "1003", "1002", "合计:"}));
    QVERIFY(clickTitle(grid, "编号"));
    // The third click sorts 编号 ascending again, the totals row remaining last.
    QCOMPARE(shownColumn(grid, "编号"), QStringList({"1001", "1002", "1003", "合计:"}));
    // The totals row is marked.
    const QModelIndex total = grid->model()->index(3, 0);
    QVERIFY(total.data(Qt::FontRole).value<QFont>().bold());
    QVERIFY(!grid->model()->index(0, 0).data(Qt::FontRole).value<QFont>().bold());
    // Amounts stand right, names left.
    QCOMPARE(grid->model()->index(0, columnTitled(grid, "现金")).data(Qt::TextAlignmentRole).toInt() & Qt::AlignRight,
             int(Qt::AlignRight));
    QCOMPARE(grid->model()->index(0, columnTitled(grid, "姓名")).data(Qt::TextAlignmentRole).toInt() & Qt::AlignRight, 0);
}

void tst_gridsort::queryListSorts() {
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    // Four receipts for one user with 实收 30, 5, 100 and 12.5, in that result order.
    QVERIFY(receipt("88240315100000", "30", QStringLiteral("1001")));
    QVERIFY(receipt("88240315110000", "5", QStringLiteral("1001")));
    QVERIFY(receipt("88240315120000", "100", QStringLiteral("1001")));
    QVERIFY(receipt("88240315130000", "12.5", QStringLiteral("1001")));
    Tform_pay_cx w;
    w.resize(1280, 600);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.dtp1->setDate(QDate(2024, 3, 15));
    w.dtp2->setDate(QDate(2024, 3, 15));
    QVERIFY(w.search());
    QTableView* view = w.grid()->view();
    // The footer is taken before sorting so the comparison below shows that sorting leaves it
    // unchanged.
    const QStringList footer = w.grid()->footerTexts();
    QVERIFY(clickTitle(view, "实收"));
    // Ascending by 实收 gives 5, 12.5, 30, 100.
    QCOMPARE(shownColumn(view, "单号"),
             QStringList({"88240315110000", "88240315130000", "88240315100000", "88240315120000"}));
    // 序号 is each receipt's place in the query's result.
    QCOMPARE(shownColumn(view, "序号"), QStringList({"2", "4", "1", "3"}));
    QCOMPARE(w.grid()->footerTexts(), footer);
    // What a double click opens is the receipt of the row shown.
    QCOMPARE(w.grid()->value(0, QStringLiteral("sheetno")), QStringLiteral("88240315110000"));
    // The second click sorts descending, so 100 comes first.
    QVERIFY(clickTitle(view, "实收"));
    QCOMPARE(shownColumn(view, "单号").first(), QStringLiteral("88240315120000"));
}

QTEST_MAIN(tst_gridsort)
#include "tst_gridsort.moc"
