// The receipt history: the sheets of a day and their lines, the reprint of a
// stored sheet byte for byte (GBK, CR LF, its own layout), the print switch,
// the receipt printer as a plain file, and the dialog 小票历史查询 offscreen.
#include "app/screens.h"
#include "app/session.h"
#include "common/gbk.h"
#include "db/db.h"
#include "devices/printers.h"
#include "frontdesk/receipthistorydialog.h"
#include "frontdesk/printing.h"
#include "frontdesk/receipthistory.h"
#include "common/resultgrid.h"
#include "support/modal.h"
#include "support/testdb.h"
#include "support/testenv.h"

#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QtTest>

namespace {

using Row = QVariantMap;

const QString kDashes(32, QLatin1Char('-'));
const QString kTotals = QStringLiteral("------------合  计--------------");
const QString kPayments = QStringLiteral("------------支  付--------------");

QStringList blanks(int n) { return QStringList(n, QString()); }

// A figures line from its padded pieces: dish number (5), quantity (7),
// price (6), amount (8).
QString figures(const char* number, const char* quantity, const char* price, const char* amount) {
    return QStringLiteral("  ") + number + quantity + " * " + price + amount;
}

// Every line followed by CR LF, in GBK.
QByteArray crlf(const QStringList& lines) {
    QByteArray out;
    for (const QString& l : lines) out += gbk::encode(l) + "\r\n";
    return out;
}

QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Inserts one row; the columns not given stay null.
void insert(const QString& table, const Row& row) {
    QStringList columns, marks;
    QVariantList values;
    for (auto it = row.constBegin(); it != row.constEnd(); ++it) {
        columns << it.key();
        marks << QStringLiteral("?");
        values << it.value();
    }
    QString error;
    QVERIFY2(db::exec(QStringLiteral("insert into %1(%2) values(%3)").arg(table, columns.join(','), marks.join(',')),
                      values, &error),
             qPrintable(error));
}

void insertDishes() {
    insert("spxx_info", {{"spno", "101"}, {"spmc", "宫保鸡丁"}, {"sj", "20"}});
    insert("spxx_info", {{"spno", "102"}, {"spmc", "米饭"}, {"sj", "2"}});
    insert("spxx_info", {{"spno", "301"}, {"spmc", "午市套餐"}, {"sj", "30"}});
    insert("spxx_info", {{"spno", "1000123"}, {"spmc", "鲜榨橙汁"}, {"sj", "15"}});
}

// A sheet line: sheet, idno, dish, quantity, regular price, charged price, kitchen mark.
Row line(const QString& sheet, int idno, const QString& spno, const QString& spsl, const QString& spsj,
         const QString& yhj, const QString& cdbz = QString()) {
    return {{"sheetno", sheet}, {"idno", idno}, {"spno", spno}, {"spsl", spsl},
            {"spsj", spsj},     {"yhj", yhj},   {"cdbz", cdbz}};
}

frontdesk::PosSettings settings(const QString& title = QStringLiteral("欢迎光临")) {
    frontdesk::PosSettings s;
    s.ym = title;
    s.yj1 = QStringLiteral("  谢谢惠顾  ");
    s.yj2 = QStringLiteral("   ");
    s.yj3 = QStringLiteral("电话:12345");
    return s;
}

// The footer lines of settings(): yj1 as stored, the blank yj2 left out, yj3.
QStringList footers() { return {QStringLiteral("  谢谢惠顾  "), QStringLiteral("电话:12345")}; }

// Two sheets on 12 April 2006 (a refund in the morning, a cash sale in the
// evening) and sheets that must not be listed for that day: the same day one
// year earlier and the next day.
const QString kRefundSheet = QStringLiteral("88060412093010");
const QString kCashSheet = QStringLiteral("88060412183005");

void insertDay() {
    insertDishes();
    insert("pos_payflow", {{"sheetno", kCashSheet}, {"fs", "销售"}, {"operid", "1001"}, {"zh", "12"},
                           {"operdate", "2006-04-12"}, {"zje", "74.69"}, {"ys", "74.6"}, {"ml", "0.09"},
                           {"xj", "74.6"}, {"lkje", "0"}, {"dq", "0"}, {"czkhjje", "0"}});
    // Lines stored out of order: the listing and the receipt follow idno.
    insert("pos_saleflow", line(kCashSheet, 3, "102", "2", "2", "0"));
    insert("pos_saleflow", line(kCashSheet, 1, "101", "1.2345", "20", "20", "√"));
    insert("pos_saleflow", line(kCashSheet, 2, "301", "2", "30", "25"));
    insert("pos_payflow", {{"sheetno", kRefundSheet}, {"fs", "退货"}, {"operid", "1002"}, {"zh", "8"},
                           {"operdate", "2006-04-12"}, {"zje", "36"}, {"ys", "36"}, {"ml", "0"}, {"xj", "36"}});
    insert("pos_saleflow", line(kRefundSheet, 1, "101", "2", "20", "18"));
    insert("pos_payflow", {{"sheetno", "88050412120000"}, {"fs", "销售"}, {"operdate", "2005-04-12"}, {"ys", "1"}});
    insert("pos_payflow", {{"sheetno", "88060413080000"}, {"fs", "销售"}, {"operdate", "2006-04-13"}, {"ys", "2"}});
    insert("pos_saleflow", line("88060413080000", 1, "101", "1", "20", "20"));
}

const QDate kDay(2006, 4, 12);

// The receipts of the two sheets, line by line as laid out.
QStringList refundReceipt() {
    return QStringList{QString(12, ' ') + "欢迎光临(退单)",
                       "",
                       "单号:88060412093010   2006-04-12",
                       "收款员：1002   桌号：8",
                       kDashes,
                       "1.宫保鸡丁(原价:20.00)",
                       figures("101  ", "  -2.00", "18.00 ", "  -36.00"),
                       kTotals,
                       "总计:36.00   项数:1.00",
                       "实收:36.00",
                       kPayments,
                       "现金:36.00",
                       "",
                       ""} +
           footers() + blanks(5) + QStringList{"##########"};
}

QStringList cashReceipt() {
    return QStringList{QString(12, ' ') + "欢迎光临",
                       "",
                       "单号:88060412183005   2006-04-12",
                       "收款员：1001   桌号：12",
                       kDashes,
                       "1.宫保鸡丁",
                       figures("101  ", "  1.234", "20.00 ", "   24.69"),
                       "2.午市套餐(原价:30.00)",
                       figures("301  ", "   2.00", "25.00 ", "   50.00"),
                       "3.米饭",
                       figures("102  ", "   2.00", "0.00  ", "    0.00"),
                       kTotals,
                       "总计:74.69   项数:3.00",
                       "免零:0.09",
                       "实收:74.60",
                       kPayments,
                       "现金:74.60",
                       "",
                       ""} +
           footers() + blanks(5) + QStringList{"##########"};
}

// The receipt of a day without sheets: empty header fields, no lines.
QStringList emptyReceipt() {
    return QStringList{QString(12, ' ') + "欢迎光临",
                       "",
                       "单号:   ",
                       "收款员：   桌号：",
                       kDashes,
                       kTotals,
                       "总计:0.00   项数:0.00",
                       "实收:0.00",
                       kPayments,
                       ""} +
           footers() + blanks(5) + QStringList{"##########"};
}

// What the printer receives of a receipt file: everything before the end line.
QByteArray printed(const QStringList& receipt) { return crlf(receipt.mid(0, receipt.size() - 1)); }

}  // namespace

class tst_lscx : public QObject {
    Q_OBJECT
private slots:
    void listing_data() { testdb::addRows(); }
    void listing();
    void reprintByteForByte_data();
    void reprintByteForByte();
    void reprintPrintsToTheReceiptPrinter();
    void receiptFileCannotBeWritten_data() { testdb::addRows(); }
    void receiptFileCannotBeWritten();
    void dialogThroughTheScreen_data() { testdb::addRows(); }
    void dialogThroughTheScreen();
    void dialogKeys_data();
    void dialogKeys();
    void dayByTheSheetNumber_data();
    void dayByTheSheetNumber();
    void dayAnsweredFromTheIndex_data() { testdb::addRows(); }
    void dayAnsweredFromTheIndex();
};

// Sheets around midnight, of two tills, and sheets whose recorded date is not
// the date of their number (a clock set back, an older program, no date): the
// listing goes by the number alone, in number order.
void tst_lscx::dayByTheSheetNumber_data() {
    QTest::addColumn<QDate>("day");
    QTest::addColumn<QStringList>("sheets");
    auto add = [](const char* caseName, const QDate& day, const QStringList& sheets) {
        testdb::addRows([&](const QByteArray& tag) { QTest::newRow(tag) << day << sheets; }, caseName);
    };
    add("the day before midnight", QDate(2026, 4, 12),
        {"01260412000000", "01260412235959", "88260412000001", "88260412180000", "88260412235959",
         "88260412235960"});
    add("the day after midnight", QDate(2026, 4, 13), {"01260413000000", "88260413000000", "88260413000001"});
    add("a century apart shares the number", QDate(1926, 4, 13),
        {"01260413000000", "88260413000000", "88260413000001"});
    add("a day without sheets", QDate(2026, 4, 14), {});
}

void tst_lscx::dayByTheSheetNumber() {
    QFETCH(QDate, day);
    QFETCH(QStringList, sheets);
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    const std::pair<const char*, const char*> rows[] = {
        {"88260412235959", "2026-04-12"}, {"88260413000000", "2026-04-13"},
        {"88260413000001", "2026-04-12"},  // recorded a second after midnight with the day before's date
        {"88260412000001", "2026-04-11"},  // the clock was set back
        {"88260412180000", nullptr},       // no date at all
        {"01260412235959", "2026-04-12"}, {"01260413000000", "2026-04-13"}, {"01260412000000", "2026-04-12"},
        {"88260412235960", "2026-04-13"},  // an odd number written by hand
        {"88250412120000", "2025-04-12"}, {"88270412120000", "2027-04-12"}, {"8826041", "2026-04-12"},
    };
    for (const auto& [no, date] : rows)
        insert("pos_payflow", {{"sheetno", QString::fromLatin1(no)}, {"fs", "销售"},
                               {"operdate", date ? QVariant(QString::fromLatin1(date)) : QVariant()}});
    const db::Result r = receipthistory::sheetsOfDay(day);
    QVERIFY2(r.ok(), qPrintable(r.error()));
    QStringList got;
    for (int i = 0; i < r.size(); ++i) got << r.value(i, "sheetno");
    QCOMPARE(got, sheets);
}

void tst_lscx::dayAnsweredFromTheIndex() {
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    // A database made before the index: it is made when the database is opened.
    QVERIFY(db::exec(QStringLiteral("DROP INDEX ix_payflow_sheetday")));
    db::close();
    QString why;
    QVERIFY2(db::open(db::configFromSettings(), &why), qPrintable(why));
    {
        // Two years of a small shop, ten sheets a day, enough for the planner to choose.
        db::Transaction tx;
        QVERIFY(tx.active());
        const QDateTime first(QDate(2024, 1, 1), QTime(11, 0));
        for (int d = 0; d < 730; ++d)
            for (int s = 0; s < 10; ++s) {
                const QDateTime t = first.addDays(d).addSecs(s * 1800);
                QVERIFY(db::exec(QStringLiteral("insert into pos_payflow(sheetno,fs,ys,operdate) values(?,?,?,?)"),
                                 {QStringLiteral("88") + t.toString(QStringLiteral("yyMMddHHmmss")), "销售", s,
                                  db::dateText(t.date())}));
            }
        QVERIFY(tx.commit());
    }
    QVERIFY(db::exec(QStringLiteral("ANALYZE")));
    const QString day = QStringLiteral("'250612'");
    const QString statement = receipthistory::sheetsOfDayStatement().replace(QLatin1Char('?'), day);
    const db::Result plan = db::query((tdb.isPostgres() ? QStringLiteral("EXPLAIN ") : QStringLiteral("EXPLAIN QUERY PLAN ")) +
                                      statement);
    QVERIFY2(plan.ok(), qPrintable(plan.error()));
    const int detail = tdb.isPostgres() ? 0 : plan.column(QStringLiteral("detail"));
    QStringList steps;
    for (int i = 0; i < plan.size(); ++i) steps << plan.value(i, detail);
    const QString text = steps.join(QLatin1Char('\n'));
    QVERIFY2(text.contains(QLatin1String("ix_payflow_sheetday")), qPrintable(text));
    // No step reads the whole table, and the order comes from the index too.
    QVERIFY2(!text.contains(QLatin1String("Seq Scan")), qPrintable(text));
    for (const QString& step : steps) QVERIFY2(!step.startsWith(QLatin1String("SCAN")), qPrintable(text));
    QVERIFY2(!text.contains(QLatin1String("TEMP B-TREE")), qPrintable(text));
    QCOMPARE(receipthistory::sheetsOfDay(QDate(2025, 6, 12)).size(), 10);
}

void tst_lscx::listing() {
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    insertDay();
    insert("pos_saleflow", line(kCashSheet, 4, "999", "1", "5", "5"));  // a dish that no longer exists

    const db::Result sheets = receipthistory::sheetsOfDay(kDay);
    QVERIFY2(sheets.ok(), qPrintable(sheets.error()));
    QCOMPARE(sheets.size(), 2);
    QCOMPARE(sheets.value(0, "sheetno"), kRefundSheet);
    QCOMPARE(sheets.value(1, "sheetno"), kCashSheet);
    QCOMPARE(sheets.value(1, "ys"), QStringLiteral("74.6"));
    QCOMPARE(sheets.value(1, "operdate"), QStringLiteral("2006-04-12"));
    QVERIFY(receipthistory::sheetsOfDay(QDate(2006, 4, 14)).ok());
    QCOMPARE(receipthistory::sheetsOfDay(QDate(2006, 4, 14)).size(), 0);

    const db::Result lines = receipthistory::linesOfSheet(kCashSheet);
    QVERIFY2(lines.ok(), qPrintable(lines.error()));
    QCOMPARE(lines.size(), 4);
    const QStringList idnos{lines.value(0, "idno"), lines.value(1, "idno"), lines.value(2, "idno"),
                            lines.value(3, "idno")};
    QCOMPARE(idnos, (QStringList{"1", "2", "3", "4"}));
    QCOMPARE(lines.value(0, "spmc"), QStringLiteral("宫保鸡丁"));
    QCOMPARE(lines.value(0, "spsl"), QStringLiteral("1.2345"));
    QCOMPARE(lines.value(0, "je"), QStringLiteral("24.69"));
    QCOMPARE(lines.value(0, "cdbz"), QStringLiteral("√"));
    QCOMPARE(lines.value(1, "je"), QStringLiteral("50"));
    QCOMPARE(lines.value(2, "je"), QStringLiteral("0"));
    QCOMPARE(lines.value(3, "spmc"), QString());
    QCOMPARE(receipthistory::linesOfSheet("no such sheet").size(), 0);
}

void tst_lscx::reprintByteForByte_data() {
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("sheet");  // empty: the day has no sheets
    QTest::addColumn<QStringList>("receipt");

    testdb::addRows([](const QByteArray& tag) { QTest::newRow(tag) << "欢迎光临" << kRefundSheet << refundReceipt(); },
                    "refund sheet");
    testdb::addRows([](const QByteArray& tag) { QTest::newRow(tag) << "欢迎光临" << kCashSheet << cashReceipt(); },
                    "cash only");
    testdb::addRows([](const QByteArray& tag) { QTest::newRow(tag) << "欢迎光临" << QString() << emptyReceipt(); },
                    "day without sheets");

    // A member sheet paid every other way: stored-value amount as stored, the
    // other payments in money format, no cash line; the card's current points;
    // a dish number of 7 characters and a dish that no longer exists; a title
    // of 33 bytes is not indented.
    const QString title = QStringLiteral("欢迎光临本店祝您用餐愉快万事如意!");
    const QStringList member =
        QStringList{title,
                    "",
                    "单号:88060412200000   2006-04-12",
                    "收款员：1001   桌号：3",
                    kDashes,
                    "1.鲜榨橙汁(原价:15.00)",
                    figures("1000123", "   3.00", "12.50 ", "   37.50"),
                    "2.",
                    figures("999  ", "   1.00", "5.00  ", "    5.00"),
                    kTotals,
                    "总计:42.50   项数:2.00",
                    "实收:42.50",
                    kPayments,
                    "储值卡消费:20.5",
                    "信用卡:10.00",
                    "礼券:5.00",
                    "面券:3.00",
                    "欠款:4.00",
                    "",
                    "会员卡:8001  累计积分:123.50",
                    "本次积分:4.00"} +
        footers() + blanks(5) + QStringList{"##########"};
    testdb::addRows([=](const QByteArray& tag) { QTest::newRow(tag) << title << "88060412200000" << member; },
                    "member, all payments");
}

void tst_lscx::reprintByteForByte() {
    QFETCH(QString, title);
    QFETCH(QString, sheet);
    QFETCH(QStringList, receipt);
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    if (sheet.isEmpty()) {
        insert("pos_payflow", {{"sheetno", "88060413080000"}, {"operdate", "2006-04-13"}, {"ys", "2"}});
    } else {
        insertDay();
        insert("pos_payflow", {{"sheetno", "88060412200000"}, {"fs", "销售"}, {"operid", "1001"}, {"zh", "3"},
                               {"operdate", "2006-04-12"}, {"ys", "42.5"}, {"czkhjje", "20.5"}, {"lkje", "10"},
                               {"zq", "5"}, {"dq", "3"}, {"qk", "4"}, {"xj", "0"}, {"hykno", "8001"}, {"bcjf", "4"}});
        insert("pos_saleflow", line("88060412200000", 1, "1000123", "3", "15", "12.5"));
        insert("pos_saleflow", line("88060412200000", 2, "999", "1", "5", "5"));
        insert("hyk_fen", {{"hykno", "8001"}, {"dqjf", "123.5"}});
    }

    // The sheet as the dialog has it: from the day's listing and its lines.
    const db::Result sheets = receipthistory::sheetsOfDay(kDay);
    QVERIFY(sheets.ok());
    int row = -1;
    for (int i = 0; i < sheets.size(); ++i)
        if (sheets.value(i, "sheetno") == sheet) row = i;
    QCOMPARE(row < 0, sheet.isEmpty());
    const receipthistory::SheetHeader header = receipthistory::SheetHeader::fromRow(sheets, row);
    const QVector<receipthistory::SheetLine> lines =
        sheet.isEmpty() ? QVector<receipthistory::SheetLine>()
                        : receipthistory::linesFrom(receipthistory::linesOfSheet(sheet));

    QString error;
    QVERIFY2(receipthistory::ComposeReprint(header, lines, settings(title), &error), qPrintable(error));
    const QByteArray file = readFile(env.path("printsheet.txt"));
    QCOMPARE(file, crlf(receipt));
    // The Chinese texts go out in GBK: the refund title ends "(退单)" = 28 CD CB B5 A5 29.
    if (sheet == kRefundSheet)
        QVERIFY(file.startsWith(QByteArray(12, ' ') + QByteArray::fromHex("bbb6d3adb9e2c1d9") +
                                QByteArray::fromHex("28cdcbb5a529") + "\r\n\r\n"));
}

void tst_lscx::reprintPrintsToTheReceiptPrinter() {
    TestEnv env;
    devices::setReceiptTarget(env.path("receipt.out"));
    receipthistory::SheetHeader cash;
    cash.sheetno = kCashSheet;
    cash.operdate = QStringLiteral("2006-04-12");
    cash.operid = QStringLiteral("1001");
    cash.zh = QStringLiteral("12");
    cash.fs = QStringLiteral("销售");
    cash.ys = QStringLiteral("74.6");
    cash.ml = QStringLiteral("0.09");
    cash.xj = QStringLiteral("74.6");
    const QVector<receipthistory::SheetLine> lines{
        {"1", "101", "宫保鸡丁", "1.2345", "20", "20", "24.69", "√"},
        {"2", "301", "午市套餐", "2", "30", "25", "50", ""},
        {"3", "102", "米饭", "2", "2", "0", "0", ""}};

    // The receipt printer as a plain file takes the receipt without its end line.
    printing::setReceiptPending(true);
    QString error;
    QVERIFY2(receipthistory::Reprint(cash, lines, settings(), &error), qPrintable(error));
    QCOMPARE(readFile(env.path("printsheet.txt")), crlf(cashReceipt()));
    QVERIFY(printing::waitForPrinters(15000));
    QCOMPARE(readFile(env.path("receipt.out")), printed(cashReceipt()));
    QVERIFY(!printing::receiptPending());

    // With the print switch "关" the file is composed but nothing is printed.
    QVERIFY(QFile::remove(env.path("receipt.out")));
    session().dyj = QStringLiteral("关");
    printing::setReceiptPending(true);
    receipthistory::SheetHeader empty;
    QVERIFY(receipthistory::Reprint(empty, {}, settings(), &error));
    QCOMPARE(readFile(env.path("printsheet.txt")), crlf(emptyReceipt()));
    QVERIFY(printing::waitForPrinters(15000));
    QVERIFY(!QFile::exists(env.path("receipt.out")));
    QVERIFY(printing::receiptPending());
    printing::setReceiptPending(false);
}

void tst_lscx::receiptFileCannotBeWritten() {
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    devices::setReceiptTarget(env.path("receipt.out"));
    // Something that is not a file stands where the receipt file goes.
    QVERIFY(QDir(env.dataDir()).mkpath("printsheet.txt/old"));
    printing::setReceiptPending(true);
    receipthistory::SheetHeader sheet;
    sheet.sheetno = kCashSheet;
    QString error;
    QVERIFY(!receipthistory::Reprint(sheet, {}, settings(), &error));
    QVERIFY2(error.contains("printsheet.txt"), qPrintable(error));
    // Nothing was sent to the printer, not even an old receipt.
    QVERIFY(printing::waitForPrinters(15000));
    QVERIFY(!QFile::exists(env.path("receipt.out")));
    QVERIFY(printing::receiptPending());
    printing::setReceiptPending(false);

    // The dialog reports it and stays open.
    Tform_lscx dialog(settings());
    dialog.show();
    QTest::keyClick(dialog.findChild<QWidget*>("DBGrid1"), Qt::Key_Space);
    QCOMPARE(env.messages.shown.size(), 1);
    QVERIFY(env.messages.last().contains("printsheet.txt"));
    QVERIFY(dialog.isVisible());
    QVERIFY(printing::waitForPrinters(15000));
    QVERIFY(!QFile::exists(env.path("receipt.out")));
}

void tst_lscx::dialogThroughTheScreen() {
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    insertDay();
    QVERIFY(db::exec("update pos_set set ym=?,yj1=?,yj2=?,yj3=?",
                     {QStringLiteral("欢迎光临"), QStringLiteral("  谢谢惠顾  "), QStringLiteral("   "),
                      QStringLiteral("电话:12345")}));
    devices::setReceiptTarget(env.path("receipt.out"));

    const screens::Entry* entry = screens::find("Tform_lscx");
    QVERIFY(entry);
    QCOMPARE(entry->kind, screens::Kind::Modal);
    auto* dialog = qobject_cast<QDialog*>(entry->make(nullptr));
    QVERIFY(dialog);
    QCOMPARE(dialog->windowTitle(), QStringLiteral("小票历史查询"));

    bool ran = false;
    modal::whenShown([&](QWidget* w) {
        ran = true;
        // Whatever fails below, the dialog does not stay open.
        struct Closer {
            QWidget* w;
            ~Closer() {
                if (w->isVisible()) static_cast<QDialog*>(w)->reject();
            }
        } closer{w};
        auto* dtp1 = modal::child<QDateEdit>(w, "dtp1");
        auto* grid1 = modal::child<ResultGrid>(w, "DBGrid1");
        auto* grid2 = modal::child<ResultGrid>(w, "DBGrid2");
        QVERIFY(dtp1 && grid1 && grid2);
        QCOMPARE(dtp1->date(), QDate::currentDate());
        QCOMPARE(grid1->rows(), 0);
        QCOMPARE(grid2->rows(), 0);

        QStringList titles1, titles2;
        for (int c = 0; c < grid1->model()->columnCount(); ++c)
            titles1 << grid1->model()->headerData(c, Qt::Horizontal).toString();
        for (int c = 0; c < grid2->model()->columnCount(); ++c)
            titles2 << grid2->model()->headerData(c, Qt::Horizontal).toString();
        QCOMPARE(titles1, (QStringList{"单号", "桌号", "金额", "会员卡号"}));
        QCOMPARE(titles2, (QStringList{"菜品编号", "菜品名称", "数量", "单价", "金额", "厨打"}));
        QCOMPARE(grid1->selectionBehavior(), QAbstractItemView::SelectRows);
        QCOMPARE(grid2->selectionBehavior(), QAbstractItemView::SelectRows);

        // A date with sheets: the latest is current, its lines are listed.
        dtp1->setDate(kDay);
        QCOMPARE(grid1->rows(), 2);
        QCOMPARE(grid1->currentRowIndex(), 1);
        QCOMPARE(grid1->currentValue("sheetno"), kCashSheet);
        QCOMPARE(grid2->rows(), 3);
        QCOMPARE(grid2->value(0, "spmc"), QStringLiteral("宫保鸡丁"));
        QCOMPARE(grid2->value(0, "je"), QStringLiteral("24.69"));
        QCOMPARE(grid2->value(2, "spno"), QStringLiteral("102"));

        // 金额 stands on a pale background (row 0 is not selected); 单号 does not.
        QCoreApplication::processEvents();
        const QImage image = grid1->viewport()->grab().toImage();
        const QRect amount = grid1->visualRect(grid1->model()->index(0, 2));
        const QRect number = grid1->visualRect(grid1->model()->index(0, 0));
        const qreal ratio = image.devicePixelRatio();
        QCOMPARE(image.pixelColor((amount.topLeft() + QPoint(2, 2)) * ratio), QColor(0xFF, 0xFF, 0xE1));
        QVERIFY(image.pixelColor((number.topLeft() + QPoint(2, 2)) * ratio) != QColor(0xFF, 0xFF, 0xE1));

        // Another sheet becomes current: its lines replace the others.
        QTest::keyClick(grid1, Qt::Key_Up);
        QCOMPARE(grid1->currentValue("sheetno"), kRefundSheet);
        QCOMPARE(grid2->rows(), 1);
        QCOMPARE(grid2->value(0, "yhj"), QStringLiteral("18"));

        // A date without sheets empties both grids; back to the day.
        dtp1->setDate(QDate(2006, 4, 14));
        QCOMPARE(grid1->rows(), 0);
        QCOMPARE(grid2->rows(), 0);
        dtp1->setDate(kDay);
        QTest::keyClick(grid1, Qt::Key_Up);
        QCOMPARE(grid1->currentValue("sheetno"), kRefundSheet);

        // Space in the line grid reprints the current sheet and closes.
        QTest::keyClick(grid2, Qt::Key_Space);
    });
    const int result = dialog->exec();
    delete dialog;
    QVERIFY(ran);
    QCOMPARE(result, int(QDialog::Accepted));
    QVERIFY(env.messages.shown.isEmpty());
    // The settings came from pos_set: the refund sheet's receipt exactly.
    QCOMPARE(readFile(env.path("printsheet.txt")), crlf(refundReceipt()));
    QVERIFY(printing::waitForPrinters(15000));
    QCOMPARE(readFile(env.path("receipt.out")), printed(refundReceipt()));
}

void tst_lscx::dialogKeys_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("reprints");
    for (const char* control : {"dtp1", "DBGrid1", "DBGrid2"}) {
        testdb::addRows(
            [=](const QByteArray& tag) { QTest::newRow(tag) << QString(control) << int(Qt::Key_Space) << true; },
            QByteArray(control).append(" Space").constData());
        testdb::addRows(
            [=](const QByteArray& tag) { QTest::newRow(tag) << QString(control) << int(Qt::Key_Escape) << false; },
            QByteArray(control).append(" Esc").constData());
    }
}

void tst_lscx::dialogKeys() {
    QFETCH(QString, control);
    QFETCH(int, key);
    QFETCH(bool, reprints);
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    insertDay();
    devices::setReceiptTarget(env.path("receipt.out"));

    // The cashier screen's settings are used, not pos_set (which is empty).
    Tform_lscx dialog(settings());
    dialog.show();
    dialog.findChild<QDateEdit*>("dtp1")->setDate(kDay);
    QWidget* w = dialog.findChild<QWidget*>(control);
    QVERIFY(w);
    QTest::keyClick(w, Qt::Key(key));
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), reprints ? int(QDialog::Accepted) : int(QDialog::Rejected));
    QVERIFY(printing::waitForPrinters(15000));
    QCOMPARE(readFile(env.path("receipt.out")), reprints ? printed(cashReceipt()) : QByteArray());
    QCOMPARE(QFile::exists(env.path("printsheet.txt")), reprints);
    QVERIFY(env.messages.shown.isEmpty());
}

QTEST_MAIN(tst_lscx)
#include "tst_lscx.moc"
