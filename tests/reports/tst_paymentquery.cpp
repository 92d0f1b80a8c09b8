// The payment query window on both engines: a refund's amounts negated and
// the footer totals the net, each filter (the card filter wants "#" right
// before the text, filter texts are literal, list entries filter only with
// "-->"), a 小票金额 that is not a number refused, and the export read back.
#include "common/decimal.h"
#include "db/db.h"
#include "reports/paymentquerywindow.h"
#include "reports/querygrid.h"
#include "support/testdb.h"
#include "support/testenv.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QTableView>
#include <QtTest>

namespace {

// The day every test queries. shop() puts one receipt on the day before to check that it stays
// out.
const QDate kDay(2024, 3, 15);

// One pos_payflow row, with fields in the order add() binds them. day defaults to kDay, so only a
// receipt on another day has to give it.
struct Receipt {
    const char* sheetno;
    const char* fs;
    QVariant zje, yh, ml, ys, xj;
    const char* moneycard;
    const char* hykno;
    const char* operid;
    const char* ywyno;
    const char* zh;
    QDate day = kDay;
};

// Inserts a receipt with qk, zq, dq, lkje, czkhjje and bcjf all 0, and cardje as an empty string.
// The day is written through db::dateText.
bool add(const Receipt& r) {
    return db::exec(QStringLiteral("insert into pos_payflow(sheetno,fs,zje,yh,ml,ys,xj,qk,zq,dq,lkje,czkhjje,moneycard,"
                                   "cardje,hykno,operid,ywyno,zh,operdate,bcjf) values(?,?,?,?,?,?,?,0,0,0,0,0,?,?,?,?,?,?,?,0)"),
                    {QString::fromUtf8(r.sheetno), QString::fromUtf8(r.fs), r.zje, r.yh, r.ml, r.ys, r.xj,
                     QString::fromUtf8(r.moneycard), QString(), QString::fromUtf8(r.hykno),
                     QString::fromUtf8(r.operid), QString::fromUtf8(r.ywyno), QString::fromUtf8(r.zh),
                     db::dateText(r.day)});
}

// Five receipts of one day and one of the day before.
bool shop() {
    // A null QVariant, used for the receipt whose xj is NULL.
    const QVariant none;
    // The cards are picked for the filters. #123 and #9#12 contain "#12" and #312 does not. #1%5
    // and #105 tell a literal % from a wildcard, and the member cards A1_9 and A109 do the same
    // for _. Waiter w1 is stored as ' 张三 ', and w1x exists so that "w1-->" is shown not to reach
    // it.
    return add({"88240315100000", "销售", 30, 0.5, 1, 28.5, 28.5, "#123", "A1_9", "1001", "w1", "5"}) &&
           add({"88240315110000", "退货", 12.5, 0, 0, 12.5, 12.5, "#9#12", "A109", "1002", "w2", "6"}) &&
           add({"88240315120000", "销售", 20, 0, 0, 20, none, "#312", "B200", "1001", "w1", "7"}) &&
           add({"88240315130000", "销售", 8, 0, 0, 8, 8, "#1%5", "", "1002", "", "5"}) &&
           add({"88240315140000", "销售", 9, 0, 0, 9, 9, "#105", "", "1002", "", "5"}) &&
           add({"88240314100000", "销售", 7, 0, 0, 7, 7, "#12", "", "1001", "w1", "5", kDay.addDays(-1)}) &&
           db::exec(QStringLiteral("insert into ywy_info(userid,usermc) values('w1',' 张三 '),('w1x','李四')")) &&
           db::exec(QStringLiteral("insert into ywy_info(userid,usermc) values('w2','王五')")) &&
           db::exec(QStringLiteral("insert into userinfo(userid,usermc) values('1002','收银二')"));
}

// Sheet numbers of the window's result rows, in row order.
QStringList sheets(const Tform_pay_cx& w) {
    QStringList out;
    for (int i = 0; i < w.rows().size(); ++i) out << w.rows().value(i, QStringLiteral("sheetno"));
    return out;
}

// Finds the column by its header title in the view's model and returns the cell's display text. An
// unknown title returns "no column …", so the comparison fails with the title named instead of
// matching an empty value.
QString shown(Tform_pay_cx& w, int row, const char* title) {
    QAbstractItemModel* m = w.grid()->view()->model();
    for (int c = 0; c < m->columnCount(); ++c)
        if (m->headerData(c, Qt::Horizontal).toString() == QString::fromUtf8(title))
            return m->index(row, c).data().toString();
    return QStringLiteral("no column %1").arg(QString::fromUtf8(title));
}

// Footer text under the column with that header. footerTexts is indexed by the model's column
// number, and an unknown title gives an empty string.
QString footer(Tform_pay_cx& w, const char* title) {
    QAbstractItemModel* m = w.grid()->view()->model();
    for (int c = 0; c < m->columnCount(); ++c)
        if (m->headerData(c, Qt::Horizontal).toString() == QString::fromUtf8(title)) return w.grid()->footerTexts()[c];
    return {};
}

void oneDay(Tform_pay_cx& w) {
    w.dtp1->setDate(kDay);
    w.dtp2->setDate(kDay);
}

}  // namespace

class tst_paymentquery : public QObject {
    Q_OBJECT
private slots:
    void signedAmounts_data() { testdb::addRows(); }
    void signedAmounts();
    void refundsNetInEveryColumn_data();
    void refundsNetInEveryColumn();
    void filters_data();
    void filters();
    void lists_data() { testdb::addRows(); }
    void lists();
    void amountNotANumber_data() { testdb::addRows(); }
    void amountNotANumber();
    void exportReadBack_data() { testdb::addRows(); }
    void exportReadBack();
    void moneyFormat_data();
    void moneyFormat();
};

void tst_paymentquery::signedAmounts() {
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    QVERIFY(shop());
    Tform_pay_cx w;
    oneDay(w);
    QVERIFY(w.search());
    QCOMPARE(sheets(w), (QStringList{"88240315100000", "88240315110000", "88240315120000", "88240315130000",
                                     "88240315140000"}));
    // The refund of 12.50: negative under 应收, 实收 and 现金; its 免零头 negated like a sale's.
    for (const char* title : {"应收", "实收", "现金"})
        QCOMPARE(Decimal::fromText(shown(w, 1, title)), Decimal::parse(QStringLiteral("-12.5")));
    QCOMPARE(Decimal::fromText(shown(w, 0, "免零头")), Decimal(-1));
    QCOMPARE(Decimal::fromText(shown(w, 0, "折扣金额")), Decimal::parse(QStringLiteral("0.5")));
    // A receipt without cash shows 0 under 现金.
    QCOMPARE(shown(w, 2, "现金"), QStringLiteral("0"));
    // The waiter's name is shown as stored, with its surrounding spaces.
    QCOMPARE(shown(w, 0, "服务员名称"), QStringLiteral(" 张三 "));
    QCOMPARE(shown(w, 1, "服务员名称"), QStringLiteral("王五"));
    QCOMPARE(shown(w, 4, "序号"), QStringLiteral("5"));
    // Totals: the net of sales and refunds.
    QCOMPARE(footer(w, "应收"), QStringLiteral("54.50"));
    QCOMPARE(footer(w, "实收"), QStringLiteral("53.00"));
    QCOMPARE(footer(w, "现金"), QStringLiteral("33.00"));
    QCOMPARE(footer(w, "免零头"), QStringLiteral("-1.00"));
    // A column that is not an amount has no total.
    QCOMPARE(footer(w, "单号"), QString());
    // The last row is current.
    QCOMPARE(w.grid()->currentRow(), 4);
}

// One row per payment column that add() always leaves at 0, each with the title it appears under
// in the grid.
void tst_paymentquery::refundsNetInEveryColumn_data() {
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("title");
    const auto row = [](const char* column, const char* title) {
        testdb::addRows([&](const QByteArray& tag) {
            QTest::newRow(tag) << QString::fromLatin1(column) << QString::fromUtf8(title);
        }, column);
    };
    row("czkhjje", "储值卡合计");
    row("qk", "欠款");
    row("zq", "礼券");
    row("dq", "面券");
    row("lkje", "信用卡金额");
}

// A sale of 30 and a refund of 28 on one day, paid the same way: the refund
// row shows -28 and the footer the net 2.00, as the reconciliation has it.
void tst_paymentquery::refundsNetInEveryColumn() {
    QFETCH(QString, column);
    QFETCH(QString, title);
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    // Each receipt puts the same amount in zje, ys and the tested column. %1 becomes the column
    // name from the data row.
    for (const auto& [sheetno, fs, amount] : {std::tuple{"88240315100000", "销售", 30}, {"88240315110000", "退货", 28}})
        QVERIFY(db::exec(QStringLiteral("insert into pos_payflow(sheetno,fs,zje,ys,%1,operid,operdate) values(?,?,?,?,?,?,?)")
                             .arg(column),
                         {QString::fromLatin1(sheetno), QString::fromUtf8(fs), amount, amount, amount,
                          QStringLiteral("1001"), db::dateText(kDay)}));
    Tform_pay_cx w;
    oneDay(w);
    QVERIFY(w.search());
    const QByteArray t = title.toUtf8();
    QCOMPARE(Decimal::fromText(shown(w, 0, t.constData())), Decimal(30));
    QCOMPARE(Decimal::fromText(shown(w, 1, t.constData())), Decimal(-28));
    QCOMPARE(footer(w, t.constData()), QStringLiteral("2.00"));
    // 应收 nets the same way: 30 − 28.
    QCOMPARE(footer(w, "应收"), QStringLiteral("2.00"));
}

void tst_paymentquery::filters_data() {
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("text");
    // On kDay every sheet number starts with 882403, so only the rest is listed. The day-before
    // receipt never appears, because oneDay limits the dates.
    QTest::addColumn<QStringList>("expected");  // sheet numbers without "882403"
    const auto row = [](const char* name, const char* box, const char* text, QStringList expected) {
        testdb::addRows([&](const QByteArray& tag) {
            QTest::newRow(tag) << QString::fromUtf8(box) << QString::fromUtf8(text) << expected;
        }, name);
    };
    const QStringList all{"15100000", "15110000", "15120000", "15130000", "15140000"};
    // "#12" is in "#123" and "#9#12" but not in "#312". The day-before "#12" is outside the dates.
    row("card #12 and #9#12, not 312", "Edit4", "12", {"15100000", "15110000"});
    // Only #1%5 holds the text "1%". Read as a wildcard it would also match #123, #105 and others.
    row("card % taken literally", "Edit4", "1%", {"15130000"});
    row("member card contains", "Edit2", "A1", {"15100000", "15110000"});
    // A1_9 contains "1_". A109 would match only if _ were a wildcard.
    row("member card _ taken literally", "Edit2", "1_", {"15100000"});
    row("receipt number begins with", "Edit3", "8824031512", {"15120000"});
    row("receipt number % literal", "Edit3", "88%", {});
    // The refund's zje is stored as 12.5 and matches, although the grid shows it as −12.5.
    row("amount as stored, not signed", "Edit1", "12.5", {"15110000"});
    row("amount with trailing zeros", "Edit1", "20.00", {"15120000"});
    // An equality match on zh. The 15100000, 15130000 and 15140000 receipts have table 5, while
    // the day-before one, also at table 5, stays out through the dates.
    row("table equal", "Edit6", "5", {"15100000", "15130000", "15140000"});
    row("cashier from the list", "com1", "1002-->收银二", {"15110000", "15130000", "15140000"});
    row("cashier typed without -->", "com1", "1002", all);
    row("all cashiers", "com1", "所有收银员", all);
    row("waiter from the list", "com_ywy", "w1-->张三", {"15100000", "15120000"});
    row("all waiters", "com_ywy", "所有业务员", all);
    // Unchecking ct drops the refund, and unchecking cx drops every sale.
    row("refunds excluded", "ct", "", {"15100000", "15120000", "15130000", "15140000"});
    row("sales excluded", "cx", "", {"15110000"});
}

void tst_paymentquery::filters() {
    QFETCH(QString, box);
    QFETCH(QString, text);
    QFETCH(QStringList, expected);
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    QVERIFY(shop());
    Tform_pay_cx w;
    oneDay(w);
    // Line edits get the text, and the "com" test keeps the combos out of that branch. com1 is
    // typed into. com_ywy gets the item whose text matches exactly. A checkbox named by box is
    // unchecked.
    if (auto* e = w.findChild<QLineEdit*>(box, Qt::FindChildrenRecursively); e && !box.startsWith("com")) e->setText(text);
    else if (box == "com1") w.com1->setEditText(text);
    else if (box == "com_ywy") w.com_ywy->setCurrentIndex(w.com_ywy->findText(text));
    else if (auto* c = w.findChild<QCheckBox*>(box)) c->setChecked(false);
    else QFAIL("no such box");
    QVERIFY(w.search());
    QStringList got = sheets(w);
    // Strips the shared "882403" so the result compares with the data rows.
    for (QString& s : got) s.remove(0, 6);
    QCOMPARE(got, expected);
    QVERIFY(env.messages.shown.isEmpty());
}

// Checks the state after construction, before any search: both lists filled, nothing chosen, today
// as the start date, an empty grid.
void tst_paymentquery::lists() {
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    QVERIFY(shop());
    Tform_pay_cx w;
    QStringList waiters, cashiers;
    for (int i = 0; i < w.com_ywy->count(); ++i) waiters << w.com_ywy->itemText(i);
    for (int i = 0; i < w.com1->count(); ++i) cashiers << w.com1->itemText(i);
    waiters.sort();
    cashiers.sort();
    // Sorted to ignore list order. The entry for w1 shows 张三 without the spaces stored around it.
    QCOMPARE(waiters, (QStringList{"w1-->张三", "w1x-->李四", "w2-->王五", "所有业务员"}));
    QVERIFY(cashiers.contains("1002-->收银二"));
    QVERIFY(cashiers.contains("所有收银员"));
    QCOMPARE(w.com1->currentText(), QString());
    QCOMPARE(w.com_ywy->currentIndex(), -1);
    QCOMPARE(w.dtp1->date(), QDate::currentDate());
    QCOMPARE(w.grid()->rows(), 0);
    // "w1-->" must not reach w1x.
    oneDay(w);
    w.com_ywy->setCurrentIndex(w.com_ywy->findText("w1x-->李四"));
    QVERIFY(w.search());
    // No receipt has waiter w1x, so a filter that matched "w1-->" as a prefix would wrongly return
    // rows.
    QCOMPARE(w.rows().size(), 0);
}

void tst_paymentquery::amountNotANumber() {
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    QVERIFY(shop());
    Tform_pay_cx w;
    oneDay(w);
    QVERIFY(w.search());
    QCOMPARE(w.grid()->rows(), 5);
    w.Edit1->setText("1.2.3");
    // The failed search returns false and shows exactly one message, naming the 小票金额 field.
    QVERIFY(!w.search());
    QCOMPARE(env.messages.shown.size(), 1);
    QVERIFY2(env.messages.last().contains("小票金额"), qPrintable(env.messages.last()));
    // The previous list is closed.
    QCOMPARE(w.grid()->rows(), 0);
    // The footer is emptied along with the rows.
    QCOMPARE(w.grid()->footerTexts().join(""), QString());
}

void tst_paymentquery::exportReadBack() {
    // Skips unless python3 with xlrd is installed, since the file is read back with it.
    REQUIRE_INSTALLED(QProcess::execute("/usr/bin/python3", {"-c", "import xlrd"}) == 0, "python3-xlrd");
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    QVERIFY(shop());
    Tform_pay_cx w;
    oneDay(w);
    QVERIFY(w.search());
    QVERIFY(w.exportList());
    const QString file = env.path("前台付款查询.xls");
    QCOMPARE(env.openedFiles, QStringList{file});
    QProcess p;
    // The script prints each sheet row as its cell values joined by '|', one line per row.
    p.start("/usr/bin/python3",
            {"-c",
             "import sys, xlrd\n"
             "s = xlrd.open_workbook(sys.argv[1]).sheet_by_index(0)\n"
             "for r in range(s.nrows):\n"
             "    print('|'.join(str(c.value) for c in s.row(r)))\n",
             file});
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(p.exitCode(), 0);
    const QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 1 + 5 + 1);  // titles, rows, totals
    const QStringList titles = lines[0].split('|');
    QCOMPARE(titles.mid(0, 6), (QStringList{"序号", "单号", "应收", "折扣金额", "免零头", "实收"}));
    const QStringList refund = lines[2].split('|');
    // A numeric cell would print as a float through str(), so the exact text shows the sheet
    // number was written as a string.
    QCOMPARE(refund[1], QStringLiteral("88240315110000"));  // kept as text
    QCOMPARE(refund[2].toDouble(), -12.5);
    // The card text keeps its # signs.
    QCOMPARE(refund[titles.indexOf("储值卡")], QStringLiteral("#9#12"));
    const QStringList totals = lines[6].split('|');
    // The totals cell carries thousands separators, so they are removed before converting. 54.5
    // matches the grid footer.
    QCOMPARE(QString(totals[titles.indexOf("应收")]).remove(QLatin1Char(',')).toDouble(), 54.5);
}

void tst_paymentquery::moneyFormat_data() {
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << "0" << "0.00";
    QTest::newRow("three digits") << "999.5" << "999.50";
    QTest::newRow("groups") << "1234567.8" << "1,234,567.80";
    QTest::newRow("negative") << "-1234.5" << "-1,234.50";
    // 999999.995 rounds up to 1,000,000.00, adding a group.
    QTest::newRow("rounding adds a group") << "999999.995" << "1,000,000.00";
    // Seventeen significant digits; every one must come through from Decimal::parse to the text.
    QTest::newRow("beyond a double's digits") << "123456789012345.67" << "123,456,789,012,345.67";
}

void tst_paymentquery::moneyFormat() {
    QFETCH(QString, value);
    QFETCH(QString, text);
    QCOMPARE(querytext::money(Decimal::parse(value)), text);
}

QTEST_MAIN(tst_paymentquery)
#include "tst_paymentquery.moc"
