// 服务员销售统计 through the real window: waiters with their shares, receipts
// without a waiter or with an unknown one, refunds, one waiter chosen, the
// end time, a window without receipts and the 服务员对账单 printout byte for
// byte.
#include "../catalog/screenhelp.h"
#include "../frontdesk/deadprinters.h"
#include "common/gbk.h"
#include "devices/printers.h"
#include "devices/printqueue.h"
#include "reports/waitersaleswindow.h"
#include "support/testdb.h"
#include "support/testenv.h"

#include <QComboBox>
#include <QDateEdit>
#include <QTimeEdit>

// Each `*_data` slot feeds the slot of the same name; the print cases have no data columns and
// take only the rows `testdb::addRows` adds.
class tst_ywy_tj : public QObject {
    Q_OBJECT
private slots:
    void statistics_data();
    void statistics();
    void printout_data() { testdb::addRows(); }
    void printout();
    void deadPrinter_data() { testdb::addRows(); }
    void deadPrinter();
};

namespace {
// Holds the window and its result grid. `grid` is declared after `w`, so its initializer looks the
// child up in an already built window. `shown()` turns the grid into one string per row, cells in
// grid column order joined with '|', the form the expected rows in `statistics_data` use.
struct Window {
    Tform_ywy_tj w;
    ResultGrid* grid = control<ResultGrid>(&w, "DBGrid1");

    QStringList shown() const {
        QStringList out;
        for (int r = 0; r < grid->rows(); ++r) {
            QStringList cells;
            for (const GridColumn& c : grid->gridColumns()) cells << grid->value(r, c.field);
            out << cells.join(QLatin1Char('|'));
        }
        return out;
    }
};

// Inserts one `pos_payflow` receipt by operator 1. `fs` tells a sale from a refund, and `waiter`
// may be a null `QVariant` for a receipt without a waiter.
bool sheet(const char* no, const char* fs, const QVariant& waiter, double ys) {
    return db::exec(QStringLiteral("insert into pos_payflow(sheetno,fs,ywyno,ys,operid) values(?,?,?,?,'1')"),
                    {QString::fromLatin1(no), QString::fromUtf8(fs), waiter, ys});
}

// The single server row is the shop name the printout title starts with. Only W1 and W2 are
// registered, so W9 gets no name. The steps are chained with &&, so the first failed statement
// stops the seed. Totals: W1 110 sold less 10 refunded is 100; W2 has 60 plus a last receipt of
// 100 that the default 23:55:00 end leaves out; 30 has no waiter; 10 is for W9.
bool seed() {
    return db::exec(QStringLiteral("delete from server")) && db::exec(QStringLiteral("insert into server(dm) values('小店')")) &&
           db::exec(QStringLiteral("insert into ywy_info(userid,usermc) values('W1','小王'),('W2','小李')")) &&
           sheet("88261213100000", "销售", "W1", 110) && sheet("88261213110000", "退货", "W1", 10) &&
           sheet("88261213120000", "销售", "W2", 60) && sheet("88261213130000", "销售", QVariant(), 30) &&
           sheet("88261213140000", "销售", "W9", 10) && sheet("88261213235800", "销售", "W2", 100);
}
}  // namespace

void tst_ywy_tj::statistics_data() {
    QTest::addColumn<QString>("day");
    QTest::addColumn<QTime>("end");  // invalid: as the window opens (23:55:00)
    QTest::addColumn<int>("waiter");  // -1 none chosen, 0 所有业务员, 1 W1, 2 W2
    QTest::addColumn<QStringList>("rows");
    // `testdb::addRows` calls back with the tags it makes from the name, and each call adds one
    // row with the same data.
    auto add = [](const char* name, const char* day, QTime end, int waiter, QStringList rows) {
        testdb::addRows([&](const QByteArray& tag) {
            QTest::newRow(tag.constData()) << QString::fromUtf8(day) << end << waiter << rows;
        }, name);
    };
    // Shares are of the shown total 200: 30/200 is 15.0%, 100/200 is 50.0%, and 10/200 shows as "
    // 5.0%", padded to the width of the others.
    add("opening window ends at 23:55:00", "2026-12-13", QTime(), -1,
        {"||30|15.0%", "W1|小王|100|50.0%", "W2|小李|60|30.0%", "W9||10| 5.0%", "合计:||200|100.0%"});
    // With the last receipt taken the total is 300: W2 has 60+100=160, which is 53.3%, W1's
    // 100/300 is 33.3% and W9's 10/300 is 3.3%.
    add("23:59:59 takes the 23:58 receipt", "2026-12-13", QTime(23, 59, 59), 0,
        {"||30|10.0%", "W1|小王|100|33.3%", "W2|小李|160|53.3%", "W9||10| 3.3%", "合计:||300|100.0%"});
    // Choosing a waiter drops every other row, so that waiter's share is 100.0%.
    add("one waiter chosen", "2026-12-13", QTime(), 2, {"W2|小李|60|100.0%", "合计:||60|100.0%"});
    add("refunds lower the total", "2026-12-13", QTime(), 1, {"W1|小王|100|100.0%", "合计:||100|100.0%"});
    // With nothing found only the total line is left, its amount and share cells empty.
    add("a day without receipts", "2026-12-14", QTime(), -1, {"合计:|||"});
}

void tst_ywy_tj::statistics() {
    QFETCH(QString, day);
    QFETCH(QTime, end);
    QFETCH(int, waiter);
    QFETCH(QStringList, rows);
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    QVERIFY(seed());
    Window f;
    QVERIFY(showActive(&f.w));
    QCOMPARE(f.w.windowTitle(), QStringLiteral("服务员销售统计"));
    auto* list = control<QComboBox>(&f.w, "com_ywy");
    // The waiter list opens with nothing chosen; item 0 stands for all waiters and each waiter
    // item reads number-->name.
    QCOMPARE(list->currentIndex(), -1);
    QCOMPARE(list->itemText(0), QStringLiteral("所有业务员"));
    QCOMPARE(list->itemText(2), QStringLiteral("W2-->小李"));
    QCOMPARE(control<QComboBox>(&f.w, "ComboBox1")->currentText(), QStringLiteral("全天"));
    // The period defaults to the whole day (全天), 00:00:00 to 23:55:00, the end the opening case
    // relies on.
    QCOMPARE(control<QTimeEdit>(&f.w, "dtp12")->time(), QTime(0, 0, 0));
    QCOMPARE(control<QTimeEdit>(&f.w, "dtp22")->time(), QTime(23, 55, 0));
    control<QDateEdit>(&f.w, "dtp1")->setDate(QDate::fromString(day, Qt::ISODate));
    control<QDateEdit>(&f.w, "dtp2")->setDate(QDate::fromString(day, Qt::ISODate));
    // An invalid end keeps the default end time; a waiter of -1 leaves the list unchosen, which
    // lists the same rows as 所有业务员.
    if (end.isValid()) control<QTimeEdit>(&f.w, "dtp22")->setTime(end);
    if (waiter >= 0) list->setCurrentIndex(waiter);
    press(&f.w, "sp_sh");
    // The query must run without showing any message.
    QCOMPARE(env.messages.texts(), QStringList());
    QCOMPARE(f.shown(), rows);
}

void tst_ywy_tj::printout() {
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    QVERIFY(seed());
    // The receipt printer writes into a file in the test's directory, read back below.
    const QString out = env.path(QStringLiteral("receipt.prn"));
    devices::setReceiptTarget(out);
    Window f;
    QVERIFY(showActive(&f.w));
    control<QDateEdit>(&f.w, "dtp1")->setDate(QDate(2026, 12, 13));
    control<QDateEdit>(&f.w, "dtp2")->setDate(QDate(2026, 12, 13));
    press(&f.w, "sp_sh");
    press(&f.w, "BitBtn2");
    // Printing is queued, so the test waits up to 5 s for the queue to go idle before reading the
    // file.
    QVERIFY(devices::PrintQueue::instance().waitIdle(5000));
    const QString dash(32, '-');
    // Title indented 8 spaces, the period, a header, then 32 dashes around one line per waiter and
    // the total. A waiter line is number-name: "-" alone for no waiter, and no name for an
    // unregistered number. Eleven empty lines follow; every line ends in CRLF and the whole is GBK
    // encoded.
    QStringList lines{QString(8, ' ') + "小店服务员对账单", "", "日期:  2026-12-13 00:00:00", "     至2026-12-13 23:55:00",
                      "  服务员           销售金额     ", dash,
                      "  -                30", "  W1-小王          100", "  W2-小李          60", "  W9-              10",
                      dash, "  合计             200"};
    for (int i = 0; i < 11; ++i) lines << QString();
    QFile file(out);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), gbk::encode(lines.join("\r\n") + "\r\n"));
    QCOMPARE(env.messages.texts(), QStringList());
}

// A receipt printer that never accepts: the window does not wait, and the
// failure is told in Chinese when the print queue gives up.
void tst_ywy_tj::deadPrinter() {
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    QVERIFY(seed());
    NeverAcceptingPrinter printer;
    QVERIFY(printer.ok());
    devices::setReceiptTarget(printer.target());
    Window f;
    QVERIFY(showActive(&f.w));
    control<QDateEdit>(&f.w, "dtp1")->setDate(QDate(2026, 12, 13));
    control<QDateEdit>(&f.w, "dtp2")->setDate(QDate(2026, 12, 13));
    press(&f.w, "sp_sh");
    press(&f.w, "BitBtn2");
    // Checked straight after the press: no message yet, so printing did not hold up the window.
    QCOMPARE(env.messages.texts(), QStringList());
    // Waits up to 8 s for the one message shown once the print queue gives up.
    QTRY_COMPARE_WITH_TIMEOUT(env.messages.shown.size(), 1, 8000);
    QVERIFY2(env.messages.last().startsWith(QStringLiteral("服务员对账单没有打印出来：")), qPrintable(env.messages.last()));
    // The message must not carry the raw timeout text.
    QVERIFY2(!env.messages.last().contains(QStringLiteral("timed out"), Qt::CaseInsensitive), qPrintable(env.messages.last()));
}

QTEST_MAIN(tst_ywy_tj)
#include "tst_ywy_tj.moc"
