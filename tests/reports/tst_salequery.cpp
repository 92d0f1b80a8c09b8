// The sale-line query window on both engines: a refund's quantity, amount and
// discount negated and the footer totals the net, lines listed in receipt and
// line order with their dish names, lines without a receipt left out, and
// each filter (the cashier list filters only with "-->", texts literal).
#include "common/decimal.h"
#include "db/db.h"
#include "reports/querygrid.h"
#include "reports/salequerywindow.h"
#include "support/testdb.h"
#include "support/testenv.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QTableView>
#include <QtTest>

namespace {

// Every header falls on this day unless another is given; the one receipt dated a day earlier must
// never appear in a search of kDay alone.
const QDate kDay(2024, 3, 15);

// The member card number is "H" followed by the cashier id, so a check of the card column also
// shows that a line was joined to the right receipt header.
bool header(const char* sheetno, const char* fs, const char* operid, const QDate& day = kDay) {
    return db::exec(QStringLiteral("insert into pos_payflow(sheetno,fs,operid,operdate,hykno,ys) values(?,?,?,?,?,0)"),
                    {QString::fromUtf8(sheetno), QString::fromUtf8(fs), QString::fromUtf8(operid), db::dateText(day),
                     QStringLiteral("H%1").arg(QString::fromUtf8(operid))});
}

// The values are QVariants so that a line can be stored with a null list price, as the second
// refund line is.
bool line(const char* sheetno, int idno, const char* spno, const QVariant& spsl, const QVariant& spsj,
          const QVariant& yhj) {
    return db::exec(QStringLiteral("insert into pos_saleflow(sheetno,idno,spno,spsl,spsj,yhj,jfz) values(?,?,?,?,?,?,0)"),
                    {QString::fromUtf8(sheetno), idno, QString::fromUtf8(spno), spsl, spsj, yhj});
}

// The && chain stops at the first insert that fails. Cashier " 01 " and " 小王 " carry blanks to
// test trimming, and dish "1_02" tests that "_" is matched literally. Dish 1002 has no menu row,
// and the last line belongs to a receipt that has no header.
bool shop() {
    return db::exec(QStringLiteral("insert into spxx_info(spno,spmc) values('1001','宫保鸡丁'),('1_02','米饭')")) &&
           db::exec(QStringLiteral("insert into syy_info(syyno,syymc) values(' 01 ',' 小王 '),('02','小李')")) &&
           header("88240315100000", "销售", "01") && header("88240315110000", "退货", "02") &&
           header("88240314100000", "销售", "01", kDay.addDays(-1)) &&
           line("88240315100000", 2, "1_02", 3, 2, 2) && line("88240315100000", 1, "1001", 1, 28, 25.5) &&
           line("88240315110000", 1, "1001", 2, 7, 6.25) && line("88240315110000", 2, "1002", 1, QVariant(), 4) &&
           line("88240314100000", 1, "1001", 1, 28, 28) &&
           line("88240315999999", 1, "1001", 9, 9, 9);  // no receipt header
}

// Cutting off the first six characters ("882403") leaves the day, the time and the line number,
// e.g. "15100000/1".
QStringList listed(const Tform_sale_cx& w) {
    QStringList out;
    for (int i = 0; i < w.rows().size(); ++i)
        out << w.rows().value(i, "sheetno").mid(6) + "/" + w.rows().value(i, "idno");
    return out;
}

// Returns -1 when no header matches the title.
int columnOf(Tform_sale_cx& w, const char* title) {
    QAbstractItemModel* m = w.grid()->view()->model();
    for (int c = 0; c < m->columnCount(); ++c)
        if (m->headerData(c, Qt::Horizontal).toString() == QString::fromUtf8(title)) return c;
    return -1;
}

// Reads the text the view's model shows, which is not the same as the stored row values.
QString shown(Tform_sale_cx& w, int row, const char* title) {
    return w.grid()->view()->model()->index(row, columnOf(w, title)).data().toString();
}

}  // namespace

class tst_salequery : public QObject {
    Q_OBJECT
private slots:
    void signedLines_data() { testdb::addRows(); }
    void signedLines();
    void filters_data();
    void filters();
};

void tst_salequery::signedLines() {
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    QVERIFY(shop());
    Tform_sale_cx w;
    QCOMPARE(w.grid()->rows(), 0);
    w.dtp1->setDate(kDay);
    w.dtp2->setDate(kDay);
    QVERIFY(w.search());
    // Lines are sorted by receipt and then by line number: idno 2 of 15100000 was inserted first
    // but is listed second. The earlier day's receipt and the headerless line are both left out.
    QCOMPARE(listed(w), (QStringList{"15100000/1", "15100000/2", "15110000/1", "15110000/2"}));
    QCOMPARE(shown(w, 0, "菜品名称"), QStringLiteral("宫保鸡丁"));
    // Dish 1002 has no spxx_info row, so its name cell is empty.
    QCOMPARE(shown(w, 3, "菜品名称"), QString());  // a dish no longer in the menu
    // The refund line: 2 at 6.25 (list price 7).
    QCOMPARE(Decimal::fromText(shown(w, 2, "数量")), Decimal(-2));
    QCOMPARE(Decimal::fromText(shown(w, 2, "金额")), Decimal::parse("-12.5"));
    QCOMPARE(Decimal::fromText(shown(w, 2, "折扣金额")), Decimal::parse("-1.5"));
    // A missing list price counts as 0: the discount of 1 at 4 is -4, negated on a refund.
    QCOMPARE(Decimal::fromText(shown(w, 3, "折扣金额")), Decimal(4));
    QCOMPARE(shown(w, 2, "方式"), QStringLiteral("退货"));
    // The cashier column shows the stored operid, not the cashier's name.
    QCOMPARE(shown(w, 2, "收银员"), QStringLiteral("02"));
    QCOMPARE(shown(w, 2, "销售日期"), QStringLiteral("2024-03-15"));
    QCOMPARE(shown(w, 2, "会员卡号"), QStringLiteral("H02"));
    // This column numbers the rows from 1, so row index 3 shows "4".
    QCOMPARE(shown(w, 3, "序号"), QStringLiteral("4"));
    const QStringList footer = w.grid()->footerTexts();
    QCOMPARE(footer[columnOf(w, "数量")], QStringLiteral("1.00"));       // 1 + 3 - 2 - 1
    QCOMPARE(footer[columnOf(w, "金额")], QStringLiteral("15.00"));      // 25.5 + 6 - 12.5 - 4
    QCOMPARE(footer[columnOf(w, "折扣金额")], QStringLiteral("5.00"));   // 2.5 + 0 - 1.5 + 4
    // The footer writes two decimals and gives the list-price column no total.
    QCOMPARE(footer[columnOf(w, "售价")], QString());
    // After a search the last row is current.
    QCOMPARE(w.grid()->currentRow(), 3);
}

void tst_salequery::filters_data() {
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("expected");
    const auto row = [](const char* name, const char* box, const char* text, QStringList expected) {
        testdb::addRows([&](const QByteArray& tag) {
            QTest::newRow(tag) << QString::fromUtf8(box) << QString::fromUtf8(text) << expected;
        }, name);
    };
    const QStringList all{"15100000/1", "15100000/2", "15110000/1", "15110000/2"};
    row("dish equal", "Edit2", "1001", {"15100000/1", "15110000/1"});
    // Under LIKE, "_" would also match dish 1002 on the refund receipt; only dish 1_02 is expected
    // here.
    row("dish _ is no wildcard", "Edit2", "1_02", {"15100000/2"});
    row("receipt number begins with", "Edit3", "8824031511", {"15110000/1", "15110000/2"});
    // Taken as a LIKE prefix this would match all three receipts; matched literally it matches
    // none.
    row("receipt number _ literal", "Edit3", "8824031_", {});
    // Picking the list entry keeps only cashier 01's lines, even though the stored id is " 01 "
    // with blanks.
    row("cashier from the list", "com1", "01-->小王", {"15100000/1", "15100000/2"});
    // Without "-->" the text sets no filter, so all four lines come back.
    row("cashier typed without -->", "com1", "02", all);
    row("all cashiers", "com1", "所有收银员", all);
    // Unchecking ct drops the refund receipt's lines; unchecking cx drops the sale's.
    row("refunds excluded", "ct", "", {"15100000/1", "15100000/2"});
    row("sales excluded", "cx", "", {"15110000/1", "15110000/2"});
}

void tst_salequery::filters() {
    QFETCH(QString, box);
    QFETCH(QString, text);
    QFETCH(QStringList, expected);
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    QVERIFY(shop());
    Tform_sale_cx w;
    QStringList entries;
    for (int i = 0; i < w.com1->count(); ++i) entries << w.com1->itemText(i);
    // The list starts with the all-cashiers entry, then has one "id-->name" entry per syy_info
    // row, with the blanks trimmed from " 01 " and " 小王 ".
    QCOMPARE(entries, (QStringList{"所有收银员", "01-->小王", "02-->小李"}));
    w.dtp1->setDate(kDay);
    w.dtp2->setDate(kDay);
    if (box == "Edit2") w.Edit2->setText(text);
    else if (box == "Edit3") w.Edit3->setText(text);
    else if (box == "com1") w.com1->setEditText(text);
    else w.findChild<QCheckBox*>(box)->setChecked(false);
    QVERIFY(w.search());
    QCOMPARE(listed(w), expected);
}

QTEST_MAIN(tst_salequery)
#include "tst_salequery.moc"
