// 前台对帐 through the real window: the rows per cashier and in total for the
// time presets and a chosen cashier, exact sums, the reconciliation printout
// byte for byte, a dead printer and a failing statement.
#include "../catalog/screenhelp.h"
#include "../frontdesk/deadprinters.h"
#include "common/gbk.h"
#include "devices/printers.h"
#include "devices/printqueue.h"
#include "reports/cashierreconciliationwindow.h"
#include "support/testdb.h"
#include "support/testenv.h"

#include <QComboBox>
#include <QDateEdit>
#include <QTimeEdit>

class tst_qtdz : public QObject {
    Q_OBJECT
private slots:
    void rows_data();
    void rows();
    void exactTotals_data() { testdb::addRows(); }
    void exactTotals();
    void printout_data();
    void printout();
    void deadPrinter_data() { testdb::addRows(); }
    void deadPrinter();
    void failingStatementKeepsGrid_data() { testdb::addRows(); }
    void failingStatementKeepsGrid();
};

namespace {
// The eleven amount columns, all 0.
const QString kZeros = QStringLiteral("0|0|0|0|0|0|0|0|0|0|0");

// Controls are looked up in w by object name. w is declared first, so it exists before each lookup
// runs.
struct Window {
    Tform_qtdz w;
    QDateEdit* from = control<QDateEdit>(&w, "dtp1");
    QTimeEdit* fromTime = control<QTimeEdit>(&w, "dtp12");
    QDateEdit* to = control<QDateEdit>(&w, "dtp2");
    QTimeEdit* toTime = control<QTimeEdit>(&w, "dtp22");
    QComboBox* cashier = control<QComboBox>(&w, "com1");
    QComboBox* preset = control<QComboBox>(&w, "ComboBox1");
    ResultGrid* grid = control<ResultGrid>(&w, "DBGrid1");

    // Rows as "id|name|销售|退货|免零|折扣|实收|欠款|信用卡|储值卡|礼券|面券|现金".
    QStringList shown() const {
        QStringList out;
        for (int r = 0; r < grid->rows(); ++r) {
            QStringList cells;
            for (const GridColumn& c : grid->gridColumns()) cells << grid->value(r, c.field);
            out << cells.join(QLatin1Char('|'));
        }
        return out;
    }
    // A cashierIndex of −1 leaves the list untouched. An empty preset keeps the times the window
    // opened with.
    void choose(const QString& from, const QString& to, const QString& preset, int cashierIndex) {
        this->from->setDate(QDate::fromString(from, Qt::ISODate));
        this->to->setDate(QDate::fromString(to, Qt::ISODate));
        if (!preset.isEmpty()) {
            // Choosing the preset shown already changes nothing: pass by another.
            this->preset->setCurrentText(preset == QStringLiteral("中午") ? QStringLiteral("晚上") : QStringLiteral("中午"));
            this->preset->setCurrentText(preset);
        }
        if (cashierIndex >= 0) cashier->setCurrentIndex(cashierIndex);
    }
};

// No operdate is written. The test cases read the digits after 88 as yymmddhhmmss, so
// 88261213235800 is the 23:58 sale that 全天 leaves out.
bool addSheet(const QString& sheetno, const QString& oper, const QString& fs, const QVariantList& amounts) {
    // amounts: ys, yh, ml, qk, lkje, czkhjje, zq, dq, xj
    QVariantList binds{sheetno, oper, fs};
    binds << amounts;
    return db::exec(QStringLiteral("insert into pos_payflow(sheetno,operid,fs,ys,yh,ml,qk,lkje,czkhjje,zq,dq,xj)"
                                   " values(?,?,?,?,?,?,?,?,?,?,?,?)"),
                    binds);
}

// Cashier 1 on 12-13 has: a 10:00 sale using every payment column, a 12:00 refund, a 16:00 sale
// with qk 2 and NULL xj, and a 23:58 sale. Cashier 2 has a sale on 12-12 and a refund on 12-13.
bool seed() {
    const QString sale = QStringLiteral("销售"), refund = QStringLiteral("退货");
    return db::exec(QStringLiteral("delete from userinfo")) &&
           db::exec(QStringLiteral("insert into userinfo(userid,usermc) values('1','张三'),('2','李四')")) &&
           db::exec(QStringLiteral("delete from server")) && db::exec(QStringLiteral("insert into server(dm) values('小店')")) &&
           addSheet("88261213100000", "1", sale, {100, 5, 0.5, 0, 20, 10, 5, 5, 60}) &&
           addSheet("88261213120000", "1", refund, {10, 0, 0.1, 0, 0, 0, 0, 0, 10}) &&
           addSheet("88261213235800", "1", sale, {7, 0, 0, 0, 0, 0, 0, 0, 7}) &&
           addSheet("88261213160000", "1", sale, {2, 0, 0, 2, 0, 0, 0, 0, QVariant()}) &&
           addSheet("88261212120000", "2", sale, {50, 0, 0, 0, 0, 0, 0, 0, 50}) &&
           addSheet("88261213130000", "2", refund, {30, 0, 0, 0, 0, 0, 0, 0, 30}) &&
           // Rung up by an operator who is no longer a user: counted in the total.
           addSheet("88261213080000", "9", sale, {3, 0, 0, 0, 0, 0, 0, 0, 3});
}
}  // namespace

void tst_qtdz::rows_data() {
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("preset");  // empty: the opening times 00:00:00–23:59:59
    QTest::addColumn<int>("cashier");     // -1 none chosen, 0 所有收银员, 1 张三, 2 李四
    QTest::addColumn<QStringList>("rows");
    auto add = [](const char* name, const char* from, const char* to, const char* preset, int cashier, QStringList rows) {
        testdb::addRows([&](const QByteArray& tag) {
            QTest::newRow(tag.constData()) << QString::fromUtf8(from) << QString::fromUtf8(to) << QString::fromUtf8(preset)
                                           << cashier << rows;
        }, name);
    };
    // 李四's only 12-13 receipt is the 13:00 refund of 30, so 实收 and 现金 are −30.
    const QString b = QStringLiteral("2|李四|0|30|0|0|-30|0|0|0|0|0|-30");
    // 张三 from 08:00 to 23:55 covers the 10:00, 12:00 and 16:00 sheets. 销售 100+2 = 102, 退货 10, 免零
    // 0.5−0.1 = 0.4, 实收 102−10 = 92, 现金 60−10 = 50, with the NULL xj counted as 0. The total adds
    // 李四 and operator 9's 08:00 sale of 3: 105, 65, 23.
    add("全天 leaves out 23:58, keeps 08:00:00", "2026-12-13", "2026-12-13", "全天", -1,
        {"1|张三|102|10|0.4|5|92|2|20|10|5|5|50", b, "合计:||105|40|0.4|5|65|2|20|10|5|5|23"});
    // The whole day also keeps the 23:58 sale of 7: 109, 99 and 57 for 张三, and 112, 72 and 30 in
    // total.
    add("opening times take the whole day", "2026-12-13", "2026-12-13", "", 0,
        {"1|张三|109|10|0.4|5|99|2|20|10|5|5|57", b, "合计:||112|40|0.4|5|72|2|20|10|5|5|30"});
    // Only the 16:00 sale of 2 with qk 2 is left. 李四 still gets a row, all zeros.
    add("晚上 starts at 16:00:00", "2026-12-13", "2026-12-13", "晚上", 0,
        {"1|张三|2|0|0|0|2|2|0|0|0|0|0", "2|李四|" + kZeros, "合计:||2|0|0|0|2|2|0|0|0|0|0"});
    // Both ends are inclusive: the 16:00:00 sheet counts in 晚上 and in 中午, so 中午 equals 全天 here.
    add("中午 ends at 16:00:00", "2026-12-13", "2026-12-13", "中午", -1,
        {"1|张三|102|10|0.4|5|92|2|20|10|5|5|50", b, "合计:||105|40|0.4|5|65|2|20|10|5|5|23"});
    // With one cashier chosen, the total covers only that cashier, so operator 9's sale is out.
    add("one cashier with refunds only", "2026-12-13", "2026-12-13", "全天", 2,
        {b, "合计:||0|30|0|0|-30|0|0|0|0|0|-30"});
    add("one cashier over two days", "2026-12-12", "2026-12-13", "", 2,
        {"2|李四|50|30|0|0|20|0|0|0|0|0|20", "合计:||50|30|0|0|20|0|0|0|0|0|20"});
    // Users with no receipts still get rows of zeros.
    add("a period without sales", "2026-12-14", "2026-12-14", "", 0,
        {"1|张三|" + kZeros, "2|李四|" + kZeros, "合计:||" + kZeros});
}

void tst_qtdz::rows() {
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QString, preset);
    QFETCH(int, cashier);
    QFETCH(QStringList, rows);
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    QVERIFY(seed());
    Window f;
    QVERIFY(showActive(&f.w));
    QCOMPARE(f.w.windowTitle(), QStringLiteral("前台对帐"));
    QCOMPARE(f.cashier->currentIndex(), -1);
    QCOMPARE(f.cashier->itemText(0), QStringLiteral("所有收银员"));
    QCOMPARE(f.cashier->itemText(2), QStringLiteral("2-->李四"));
    QCOMPARE(f.preset->currentText(), QStringLiteral("全天"));
    QCOMPARE(f.fromTime->time(), QTime(0, 0, 0));
    QCOMPARE(f.toTime->time(), QTime(23, 59, 59));
    f.choose(from, to, preset, cashier);
    // Each preset sets both times. 全天 means 08:00–23:55, unlike the opening 00:00:00–23:59:59.
    const QHash<QString, QPair<QTime, QTime>> times{{"中午", {QTime(8, 0), QTime(16, 0)}},
                                                    {"晚上", {QTime(16, 0), QTime(23, 55)}},
                                                    {"全天", {QTime(8, 0), QTime(23, 55)}}};
    if (!preset.isEmpty()) {
        QCOMPARE(f.fromTime->time(), times.value(preset).first);
        QCOMPARE(f.toTime->time(), times.value(preset).second);
    }
    press(&f.w, "BitBtn1");
    QCOMPARE(env.messages.texts(), QStringList());
    QCOMPARE(f.shown(), rows);
}

void tst_qtdz::exactTotals() {
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    QVERIFY(db::exec(QStringLiteral("delete from userinfo")));
    QVERIFY(db::exec(QStringLiteral("insert into userinfo(userid,usermc) values('1','张三')")));
    // 100,000 sales of 0.1 in cash: binary floating point would drift off 10000.
    QVERIFY(db::exec(QStringLiteral(
        "insert into pos_payflow(sheetno,operid,fs,ys,xj,ml)"
        " with recursive n(i) as (select 1 union all select i+1 from n where i<100000)"
        " select '88261213120000' || cast(1000000+i as text), '1', '销售', 0.1, 0.1, 0.01 from n")));
    Window f;
    QVERIFY(showActive(&f.w));
    f.choose("2026-12-13", "2026-12-13", "全天", 0);
    press(&f.w, "BitBtn1");
    // 100,000 receipts of ys and xj 0.1 give 10000, and their ml of 0.01 gives 1000 — all exact.
    QCOMPARE(f.shown(), QStringList({"1|张三|10000|0|1000|0|10000|0|0|0|0|0|10000",
                                     "合计:||10000|0|1000|0|10000|0|0|0|0|0|10000"}));
}

void tst_qtdz::printout_data() {
    QTest::addColumn<QString>("store");
    QTest::addColumn<QString>("day");
    QTest::addColumn<QStringList>("lines");
    // Rules printed 32 wide. The dashes row of 15 separates the amount lines.
    const QString minus(32, '-'), stars(32, '*'), dashes(15, '-');
    const QStringList head{"日期:  %1 08:00:00", "     至%1 23:55:00"};
    auto add = [&](const char* name, const char* store, const char* day, const char* title, QStringList blocks) {
        QStringList lines{QString::fromUtf8(title), QString()};
        for (const QString& h : head) lines << h.arg(QString::fromUtf8(day));
        lines << blocks;
        // Every printout ends with eleven blank lines.
        for (int i = 0; i < 11; ++i) lines << QString();
        testdb::addRows([&](const QByteArray& tag) {
            QTest::newRow(tag.constData()) << QString::fromUtf8(store) << QString::fromUtf8(day) << lines;
        }, name);
    };
    // A 24-column store name: the 36-column title has no leading blank.
    add("refunds only, 24-column store name", "老街坊家常菜馆第一分店总", "2026-12-13",
        "老街坊家常菜馆第一分店总收银员对账单",
        {minus, "收银员:2-李四", "      退货金额:30", dashes, "      实收金额:-30", dashes, "          现金:-30", minus,
         stars, "合计:", "      退货金额:30", dashes, "      实收金额:-30", dashes, "          现金:-30", stars});
    // 小店收银员对账单 takes 16 of the 32 columns, so the title is indented by 8 spaces to center it. With
    // no sales, each zero amount line is dropped and only the separators remain.
    add("without sales every 0 is left out", "小店", "2026-12-14", "        小店收银员对账单",
        {minus, "收银员:2-李四", dashes, dashes, minus, stars, "合计:", dashes, dashes, stars});
}

void tst_qtdz::printout() {
    QFETCH(QString, store);
    QFETCH(QString, day);
    QFETCH(QStringList, lines);
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    QVERIFY(seed());
    // The store name is stored with blanks around it, and the expected title shows them trimmed.
    QVERIFY(db::exec(QStringLiteral("update server set dm=?"), {QStringLiteral("  ") + store + QStringLiteral(" ")}));
    const QString out = env.path(QStringLiteral("receipt.prn"));
    devices::setReceiptTarget(out);
    Window f;
    QVERIFY(showActive(&f.w));
    press(&f.w, "BitBtn2");  // nothing shown yet: nothing printed
    QVERIFY(devices::PrintQueue::instance().waitIdle(5000));
    QVERIFY(!QFile::exists(out));
    // Cashier 2 on one day with 全天 leaves 李四's row and the total, which the query below confirms.
    f.choose(day, day, "全天", 2);
    press(&f.w, "BitBtn1");
    QCOMPARE(f.grid->rows(), 2);
    press(&f.w, "BitBtn2");
    QVERIFY(devices::PrintQueue::instance().waitIdle(5000));
    QFile file(out);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The file is GBK, with CRLF after every line, the last included.
    QCOMPARE(file.readAll(), gbk::encode(lines.join("\r\n") + "\r\n"));
    QCOMPARE(env.messages.texts(), QStringList());
}

void tst_qtdz::deadPrinter() {
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    QVERIFY(seed());
    NeverAcceptingPrinter printer;
    QVERIFY(printer.ok());
    devices::setReceiptTarget(printer.target());
    Window f;
    QVERIFY(showActive(&f.w));
    f.choose("2026-12-13", "2026-12-13", "全天", 0);
    press(&f.w, "BitBtn1");
    // Cashier 0 gives three rows: 张三, 李四 and the total.
    press(&f.w, "BitBtn2");
    // The window does not wait for the printer; the failure comes afterwards.
    QCOMPARE(env.messages.texts(), QStringList());
    // The print failure is reported later, as a single message within six seconds.
    QTRY_COMPARE_WITH_TIMEOUT(env.messages.shown.size(), 1, 6000);
    QVERIFY2(env.messages.last().startsWith(QStringLiteral("收银员对账单没有打印出来：")), qPrintable(env.messages.last()));
    // The failed print leaves the grid as it was.
    QCOMPARE(f.grid->rows(), 3);
}

void tst_qtdz::failingStatementKeepsGrid() {
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    QVERIFY(seed());
    Window f;
    QVERIFY(showActive(&f.w));
    f.choose("2026-12-13", "2026-12-13", "全天", 0);
    press(&f.w, "BitBtn1");
    const QStringList before = f.shown();
    QCOMPARE(before.size(), 3);
    // 实收金额 on its pale green.
    const QRect cell = f.grid->visualRect(f.grid->model()->index(1, 6));
    QCOMPARE(f.grid->viewport()->grab().toImage().pixelColor(cell.topLeft() + QPoint(2, 2)), QColor(200, 217, 206));
    // Dropping the table makes the next query's statement fail.
    QVERIFY(db::exec(QStringLiteral("drop table pos_payflow")));
    press(&f.w, "BitBtn1");
    QCOMPARE(env.messages.shown.size(), 1);
    QVERIFY2(env.messages.last().startsWith(QStringLiteral("查询没有完成：")), qPrintable(env.messages.last()));
    // After the failed query the grid still holds the previous rows unchanged.
    QCOMPARE(f.shown(), before);
}

QTEST_MAIN(tst_qtdz)
#include "tst_qtdz.moc"
