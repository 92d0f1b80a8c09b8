// 菜品销售汇总报表 through the real window: the filters (dates, sales and
// refunds, cashier, dish, literal sheet-number prefix), lines charged at 0
// left out, dishes no longer on the menu, the footer and 导出.
#include "../catalog/screenhelp.h"
#include "common/xlsexport.h"
#include "reports/dishsummary.h"
#include "reports/dishsummarywindow.h"
#include "support/testdb.h"
#include "support/testenv.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLineEdit>

class tst_lshz_cx : public QObject {
    Q_OBJECT
private slots:
    void filters_data();
    void filters();
    void footerText_data();
    void footerText();
    void exportReadsBack_data() { testdb::addRows(); }
    void exportReadsBack();
};

namespace {
// Holds the report window and its result grid. The grid is looked up by object name in w, which
// works only because w is declared first and so is built first.
struct Window {
    Tform_lshz_cx w;
    ResultGrid* grid = control<ResultGrid>(&w, "cxGrid1");

    // Flattens each grid row into its cells joined by '|', in the grid's column order. The column
    // whose field is "#" is skipped, so the expected rows hold only data columns.
    QStringList shown() const {
        QStringList out;
        for (int r = 0; r < grid->rows(); ++r) {
            QStringList cells;
            for (const GridColumn& c : grid->gridColumns())
                if (c.field != "#") cells << grid->value(r, c.field);
            out << cells.join(QLatin1Char('|'));
        }
        return out;
    }
};

// Adds one line to pos_saleflow: qty goes to spsl, price to yhj and cost to spjj. A null QVariant
// cost leaves spjj NULL, and the report shows such a line with cost 0 (dish 999, and the 12-12
// line of 101).
bool line(const char* sheet, const char* spno, int idno, double qty, const QVariant& price, const QVariant& cost) {
    return db::exec(QStringLiteral("insert into pos_saleflow(sheetno,spno,spsl,yhj,spjj,idno) values(?,?,?,?,?,?)"),
                    {QString::fromLatin1(sheet), QString::fromLatin1(spno), qty, price, cost, idno});
}

// Adds a receipt header with ys fixed at 0. fs is UTF-8, either 销售 or 退货, and day is the operdate
// text that the date filters compare against.
bool sheet(const char* no, const char* fs, const char* oper, const char* day) {
    return db::exec(QStringLiteral("insert into pos_payflow(sheetno,fs,operid,operdate,ys) values(?,?,?,?,0)"),
                    {QString::fromLatin1(no), QString::fromUtf8(fs), QString::fromLatin1(oper), QString::fromLatin1(day)});
}

// Seeds two cashiers and two dishes. On 12-13 cashier 1 sells three 101 at 10 (cost 4) plus the
// zero-priced 201, and refunds one 101. Also on 12-13, cashier 2 sells under prefix 77: two 201 at
// 30 (cost 12) and one 999, which has no spxx_info row. On 12-12 cashier 2 sells one 101.
bool seed() {
    return db::exec(QStringLiteral("insert into syy_info(syyno,syymc) values('1','张三'),('2','李四')")) &&
           db::exec(QStringLiteral("insert into spxx_info(spno,spmc,spgg,spdw) values('101','拍黄瓜','小','盘'),"
                                   "('201','鱼香肉丝','','份')")) &&
           sheet("88261213100000", "销售", "1", "2026-12-13") && line("88261213100000", "101", 1, 3, 10, 4) &&
           // A set meal's part, charged at 0.
           line("88261213100000", "201", 2, 1, 0, 12) &&
           sheet("88261213110000", "退货", "1", "2026-12-13") && line("88261213110000", "101", 1, 1, 10, 4) &&
           sheet("77261213120000", "销售", "2", "2026-12-13") && line("77261213120000", "201", 1, 2, 30, 12) &&
           line("77261213120000", "999", 2, 1, 5, QVariant()) &&
           sheet("88261212120000", "销售", "2", "2026-12-12") && line("88261212120000", "101", 1, 1, 10, QVariant());
}
}  // namespace

void tst_lshz_cx::filters_data() {
    QTest::addColumn<QString>("from");
    QTest::addColumn<bool>("refunds");
    QTest::addColumn<bool>("sales");
    QTest::addColumn<QString>("cashier");  // typed into the list
    QTest::addColumn<QString>("dish");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QStringList>("footer");
    auto add = [](const char* name, const char* from, bool refunds, bool sales, const char* cashier, const char* dish,
                  const char* prefix, QStringList rows, QStringList footer) {
        testdb::addRows([&](const QByteArray& tag) {
            QTest::newRow(tag.constData()) << QString::fromUtf8(from) << refunds << sales << QString::fromUtf8(cashier)
                                           << QString::fromUtf8(dish) << QString::fromUtf8(prefix) << rows << footer;
        }, name);
    };
    // all101 nets the 12-13 lines of 101: sold 3 at 10 with cost 4 gives 3, 12, 30, and the refund
    // of 1 gives 1, 4, 10, so 2|8|20. all201 is only the 77 sale, 2 × 30 with cost 12, since the
    // 0-priced line is left out. gone is dish 999, with empty name, spec and unit, and its NULL
    // cost shown as 0.
    const QString all101 = "101|拍黄瓜|小|盘|2|8|20", all201 = "201|鱼香肉丝||份|2|24|60", gone = "999||||1|0|5";
    // The footer totals quantity, cost and amount: 2+2+1 = 5, 8+24+0 = 32, 20+60+5 = 85.
    add("refunds net out, zero-price lines and other days left out", "2026-12-13", true, true, "", "", "",
        {all101, all201, gone}, {"5.00", "32.00", "85.00"});
    // Without the refund, 101 stays at 3|12|30, so the totals become 6, 36 and 95.
    add("sales only", "2026-12-13", false, true, "", "", "", {"101|拍黄瓜|小|盘|3|12|30", all201, gone},
        {"6.00", "36.00", "95.00"});
    add("refunds only", "2026-12-13", true, false, "", "", "", {"101|拍黄瓜|小|盘|-1|-4|-10"}, {"-1.00", "-4.00", "-10.00"});
    add("neither", "2026-12-13", false, false, "", "", "", {}, {"0.00", "0.00", "0.00"});
    // Cashier 2 rang up the 77 sale and the 12-12 sale. The dates keep only the 77 sale, so the
    // totals are 3, 24 and 65.
    add("one cashier", "2026-12-13", true, true, "2-->李四", "", "", {all201, gone}, {"3.00", "24.00", "65.00"});
    add("a typed cashier without the arrow filters nothing", "2026-12-13", true, true, "2", "", "",
        {all101, all201, gone}, {"5.00", "32.00", "85.00"});
    // The blanks around 101 must not stop the dish match.
    add("one dish", "2026-12-13", true, true, "", " 101 ", "", {all101}, {"2.00", "8.00", "20.00"});
    add("sheet prefix", "2026-12-13", true, true, "", "", "77", {all201, gone}, {"3.00", "24.00", "65.00"});
    // As a LIKE pattern "7_" would match 77. Taken literally no sheet number starts with it, so
    // the grid is empty and the footer all zero.
    add("a prefix's wildcard is literal", "2026-12-13", true, true, "", "", "7_", {}, {"0.00", "0.00", "0.00"});
    // Starting at 12-12 adds cashier 2's line of 101 (1 at 10, NULL cost): 3 pieces, cost still 8,
    // amount 30.
    add("two days", "2026-12-12", true, true, "", "101", "", {"101|拍黄瓜|小|盘|3|8|30"}, {"3.00", "8.00", "30.00"});
}

// Sets each filter control by object name, presses BitBtn7, then compares the grid rows and the
// footer. No message may appear.
void tst_lshz_cx::filters() {
    QFETCH(QString, from);
    QFETCH(bool, refunds);
    QFETCH(bool, sales);
    QFETCH(QString, cashier);
    QFETCH(QString, dish);
    QFETCH(QString, prefix);
    QFETCH(QStringList, rows);
    QFETCH(QStringList, footer);
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    QVERIFY(seed());
    Window f;
    QVERIFY(showActive(&f.w));
    QCOMPARE(f.w.windowTitle(), QStringLiteral("菜品销售汇总报表"));
    auto* list = control<QComboBox>(&f.w, "com1");
    // The cashier list opens with no text. Item 2 is cashier 2 in the "id-->name" form, the only
    // form that filters.
    QCOMPARE(list->currentText(), QString());
    QCOMPARE(list->itemText(2), QStringLiteral("2-->李四"));
    control<QDateEdit>(&f.w, "dtp1")->setDate(QDate::fromString(from, Qt::ISODate));
    // The end date is always 12-13. Only the start date varies between rows.
    control<QDateEdit>(&f.w, "dtp2")->setDate(QDate(2026, 12, 13));
    control<QCheckBox>(&f.w, "ct")->setChecked(refunds);
    control<QCheckBox>(&f.w, "cx")->setChecked(sales);
    // setEditText types into the combo's edit field rather than choosing an item, which is how the
    // arrow-less case gets in.
    list->setEditText(cashier);
    control<QLineEdit>(&f.w, "Edit1")->setText(dish);
    control<QLineEdit>(&f.w, "Edit3")->setText(prefix);
    press(&f.w, "BitBtn7");
    QCOMPARE(env.messages.texts(), QStringList());
    QCOMPARE(f.shown(), rows);
    QCOMPARE(f.w.footer(), footer);
}

void tst_lshz_cx::footerText_data() {
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("text");
    // Two decimals with comma groups.
    QTest::newRow("thousands") << "1234.5" << "1,234.50";
    QTest::newRow("millions") << "1234567" << "1,234,567.00";
    QTest::newRow("negative") << "-1234.5" << "-1,234.50";
    // 999.999 rounds to 1000.00 and so gains a separator it did not have before rounding.
    QTest::newRow("rounding carries into a group") << "999.999" << "1,000.00";
    QTest::newRow("small") << "0.5" << "0.50";
}

void tst_lshz_cx::footerText() {
    QFETCH(QString, value);
    QFETCH(QString, text);
    QCOMPARE(dishsummary::footerText(Decimal::fromText(value)), text);
}

// Queries 12-13 (BitBtn7), exports (BitBtn8), then compares the written file byte for byte with
// xlsexport::build of the expected table.
void tst_lshz_cx::exportReadsBack() {
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    QVERIFY(seed());
    // Renaming 101 to 0101 in both tables checks that the leading zero survives the export.
    QVERIFY(db::exec(QStringLiteral("update spxx_info set spno='0101' where spno='101'")));
    QVERIFY(db::exec(QStringLiteral("update pos_saleflow set spno='0101' where spno='101'")));
    Window f;
    QVERIFY(showActive(&f.w));
    control<QDateEdit>(&f.w, "dtp1")->setDate(QDate(2026, 12, 13));
    control<QDateEdit>(&f.w, "dtp2")->setDate(QDate(2026, 12, 13));
    press(&f.w, "BitBtn7");
    press(&f.w, "BitBtn8");
    const QString path = env.path(QStringLiteral("菜品销售汇总报表.xls"));
    // The export goes to the env path named after the report, and that file is the only one
    // opened.
    QCOMPARE(env.openedFiles, QStringList({path}));
    QCOMPARE(env.messages.texts(), QStringList());
    xlsexport::Table expected;
    expected.sheetName = QStringLiteral("菜品销售汇总报表");
    expected.titles = QStringList{"序号", "菜品编码", "菜品名称", "规格", "单位", "商品数量", "进价金额", "售价金额"};
    expected.rows = {{"1", "0101", "拍黄瓜", "小", "盘", "2", "8", "20"},
                     {"2", "201", "鱼香肉丝", "", "份", "2", "24", "60"},
                     {"3", "999", "", "", "", "1", "0", "5"}};
    expected.footer = QStringList{"", "合计", "", "", "", "5.00", "32.00", "85.00"};
    // One flag per title. Only 菜品编码 is false, which keeps "0101" as text.
    expected.numericColumns = {true, false, true, true, true, true, true, true};
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), xlsexport::build(expected));
}

QTEST_MAIN(tst_lshz_cx)
#include "tst_lshz_cx.moc"
