// The order sheet without the screen: which price a line is charged, amounts,
// points and totals, the fen rule, set meals, deleting lines, the grid's
// quantity rule, the sheet number, and the dish lookup on both engines.
#include "common/decimal.h"
#include "db/db.h"
#include "frontdesk/menufixture.h"
#include "frontdesk/ordersheet.h"
#include "frontdesk/possettings.h"
#include "frontdesk/pricing.h"
#include "frontdesk/sale.h"
#include "support/testdb.h"
#include "support/testenv.h"

#include <QtTest>

using namespace frontdesk;
using namespace orderline;

namespace {

// A priced line as the Enter action leaves it (cells 0, 5, 7, 11 to recalc).
Line dishLine(const QString& no, const QString& name, const QString& regular, const QString& quantity,
              const QString& special = QStringLiteral("0"), const QString& memberSpecial = QStringLiteral("0"),
              const QString& ratio = QStringLiteral("1")) {
    // Special and member price default to "0", which the unitPrice cases show means no special
    // price. Cells left unset stay as emptyLine gives them.
    Line l = emptyLine();
    l[DishNo] = no;
    l[Name] = name;
    l[RegularPrice] = regular;
    l[Quantity] = quantity;
    l[PointsRatio] = ratio;
    l[Special] = special;
    l[MemberSpecial] = memberSpecial;
    return l;
}

// UnitPrice "套菜" marks a component line. The tests below show recalc leaves its amount and points
// empty and that setPrice refuses it.
Line componentLine(const QString& no, const QString& name, const QString& quantity) {
    Line l = emptyLine();
    l[DishNo] = no;
    l[Name] = name;
    l[UnitPrice] = QStringLiteral("套菜");
    l[Quantity] = quantity;
    return l;
}

// With the defaults, the context is a non-member sale that has no fen setting and no category
// names.
pricing::Context context(bool member = false, bool refund = false, const QString& fenset = QString(),
                         const QString& names = QString()) {
    pricing::Context c;
    c.member = member;
    c.refund = refund;
    c.fenset = fenset;
    c.categoryNames = names;
    return c;
}

}  // namespace

class tst_ordersheet : public QObject {
    Q_OBJECT
private slots:
    void unitPrice_data();
    void unitPrice();
    void lineAmountAndPoints_data();
    void lineAmountAndPoints();
    void fenRule_data();
    void fenRule();
    void sheetTotals();
    void refundCarriesNoKitchenMarks();
    void salePoints_data();
    void salePoints();
    void quantityRule_data();
    void quantityRule();
    void sheetNumber();
    void removingLines();
    void priceQuantityAndKitchenKeys();
    void rememberedRecalcMatchesWhole();

    void dishByNumberAndBarcode_data() { testdb::addRows(); }
    void dishByNumberAndBarcode();
    void pricingFromDatabase_data();
    void pricingFromDatabase();
    void setMealAddedAndDeleted_data() { testdb::addRows(); }
    void setMealAddedAndDeleted();
    void entryRefusals_data();
    void entryRefusals();
    void quotesAndChineseAsStored_data() { testdb::addRows(); }
    void quotesAndChineseAsStored();
    void settingsCopied_data() { testdb::addRows(); }
    void settingsCopied();
};

// ---- Pricing without a database --------------------------------------------

void tst_ordersheet::unitPrice_data() {
    // The cases show the rule for a regular price of 20. Without a card, the price is the special
    // when it is non-zero and below regular, and otherwise regular. With a card, a non-zero member
    // price below that result replaces it. For example, member 19 against special 18 stays 18.
    QTest::addColumn<QString>("special");
    QTest::addColumn<QString>("memberSpecial");
    QTest::addColumn<QString>("guest");   // price without a member card
    QTest::addColumn<QString>("member");  // price with a member card
    // Regular price 20 throughout.
    QTest::newRow("neither") << "0" << "0" << "20" << "20";
    QTest::newRow("special only") << "18" << "0" << "18" << "18";
    QTest::newRow("member price only") << "0" << "16" << "20" << "16";
    QTest::newRow("both") << "18" << "16" << "18" << "16";
    QTest::newRow("special above regular") << "25" << "0" << "20" << "20";
    QTest::newRow("member price above special") << "18" << "19" << "18" << "18";
    QTest::newRow("empty cells count 0") << "" << "" << "20" << "20";
}

void tst_ordersheet::unitPrice() {
    QFETCH(QString, special);
    QFETCH(QString, memberSpecial);
    QFETCH(QString, guest);
    QFETCH(QString, member);
    // Each case is checked through unitPrice directly first and then through a full line recalc.
    QCOMPARE(pricing::unitPrice(QStringLiteral("20"), special, memberSpecial, false), guest);
    QCOMPARE(pricing::unitPrice(QStringLiteral("20"), special, memberSpecial, true), member);
    // The same through a recalculated line of quantity 2.
    for (bool withCard : {false, true}) {
        Lines lines{dishLine("101", "宫保鸡丁", "20", "2", special, memberSpecial)};
        pricing::recalc(lines, context(withCard));
        const QString unit = withCard ? member : guest;
        QCOMPARE(lines[0][UnitPrice], unit);
        // The amount is unit price times 2 with one decimal, so a unit price of 16 gives "32.0".
        QCOMPARE(lines[0][Amount], (Decimal::fromText(unit) * Decimal(2)).toFixed(1));
    }
}

void tst_ordersheet::lineAmountAndPoints_data() {
    // Amount is quantity times price, rounded half away from zero to one decimal. For example, 3 ×
    // 0.35 is exactly 1.05 and becomes 1.1. Points are the rounded amount divided by the ratio,
    // with two decimals: 1.5 × 1.5 = 2.25 gives amount 2.3 and points 2.30, not 2.25. A ratio of
    // 10 divided by 3 gives 3.33, and ratio 0 acts as 1.
    QTest::addColumn<QString>("quantity");
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("ratio");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("points");
    QTest::newRow("half away from zero on the exact decimal") << "1.5" << "1.5" << "1" << "2.3" << "2.30";
    QTest::newRow("whole") << "2" << "18" << "1" << "36.0" << "36.00";
    QTest::newRow("1.05 rounds up") << "3" << "0.35" << "1" << "1.1" << "1.10";
    QTest::newRow("weighed") << "0.333" << "3" << "1" << "1.0" << "1.00";
    QTest::newRow("ratio divides points") << "1" << "10" << "3" << "10.0" << "3.33";
    QTest::newRow("ratio 0 counts 1") << "1" << "10" << "0" << "10.0" << "10.00";
    QTest::newRow("empty quantity") << "" << "10" << "1" << "0.0" << "0.00";
}

void tst_ordersheet::lineAmountAndPoints() {
    QFETCH(QString, quantity);
    QFETCH(QString, price);
    QFETCH(QString, ratio);
    QFETCH(QString, amount);
    QFETCH(QString, points);
    Lines lines{dishLine("101", "宫保鸡丁", price, quantity, "0", "0", ratio)};
    pricing::recalc(lines, context());
    QCOMPARE(lines[0][UnitPrice], price);
    QCOMPARE(lines[0][Amount], amount);
    QCOMPARE(lines[0][Points], points);
    // A single line gets sequence number 1, so Seq counts from 1.
    QCOMPARE(lines[0][Seq], QStringLiteral("1"));
}

void tst_ordersheet::fenRule_data() {
    // With 四舍五入, the total rounds half up to one decimal and always shows that decimal, so 86
    // becomes "86.0". The 2.249 case gives 2.2, which shows the exact value is rounded once and
    // not first to 2.25. Any other setting shows the total in its shortest form.
    QTest::addColumn<QString>("fenset");
    QTest::addColumn<QString>("total");
    QTest::addColumn<QString>("shown");
    QTest::newRow("四舍五入 second decimal 5") << "四舍五入" << "2.25" << "2.3";
    QTest::newRow("四舍五入 2.35") << "四舍五入" << "2.35" << "2.4";
    QTest::newRow("四舍五入 2.251") << "四舍五入" << "2.251" << "2.3";
    QTest::newRow("四舍五入 2.249") << "四舍五入" << "2.249" << "2.2";
    QTest::newRow("四舍五入 one decimal") << "四舍五入" << "2.3" << "2.3";
    QTest::newRow("四舍五入 whole") << "四舍五入" << "86" << "86.0";
    QTest::newRow("other keeps the fen") << "抹零" << "2.25" << "2.25";
    QTest::newRow("empty setting, whole") << "" << "86" << "86";
}

void tst_ordersheet::fenRule() {
    QFETCH(QString, fenset);
    QFETCH(QString, total);
    QFETCH(QString, shown);
    // totalText gets the total as an exact Decimal parsed from text, so cases like 2.25 carry no
    // binary drift.
    QCOMPARE(pricing::totalText(Decimal::fromText(total), fenset), shown);
}

void tst_ordersheet::sheetTotals() {
    // 2 × 101 at 18 (special), 1.5 × 102 at 1.5, a set meal of 2 with one
    // component, 3 × 205 at 10; categories 1 and 2.
    Lines lines{dishLine("101", "宫保鸡丁", "20", "2", "18"),
                dishLine("102", "毛豆", "1.5", "1.5"),
                dishLine("301", "套餐A(套菜)", "30", "2", "0", "0", "2"),
                componentLine("201", "米饭", "2"),
                dishLine("205", "鱼香肉丝", "10", "3")};
    // Category names are listed as "number:name." pairs, and these names label the portion counts.
    const QString names = QStringLiteral("1:凉菜.2:热菜.3:套餐.");
    // Both fen settings must give the same figures here, because 128.3 already has a single
    // decimal.
    for (const QString& fenset : {QStringLiteral("四舍五入"), QString()}) {
        Lines sheet = lines;
        const pricing::Totals t = pricing::recalc(sheet, context(false, false, fenset, names));
        // 36.0 + 2.3 + 60.0 + 30.0
        QCOMPARE(t.rawTotal, QStringLiteral("128.3"));
        QCOMPARE(t.total, QStringLiteral("128.3"));
        QCOMPARE(t.totalLabel, QStringLiteral(" 合计：128.3元 "));
        QCOMPARE(t.lineCount, 5);
        // Points: 36 + 2.3 + 60/2 + 30
        QCOMPARE(t.points, QStringLiteral("98.3"));
        // A weighed quantity is one portion; component lines count their quantity.
        QCOMPARE(t.portions, QStringLiteral("凉菜:3份 热菜:5份 套餐:2份 "));
        QCOMPARE(t.memberPoints, QString());
        QCOMPARE(sheet[3][UnitPrice], QStringLiteral("套菜"));
        QCOMPARE(sheet[3][Amount], QString());
        QCOMPARE(sheet[3][Points], QString());
        QCOMPARE(sheet[3][Seq], QStringLiteral("4"));
        QCOMPARE(sheet[4][Seq], QStringLiteral("5"));
    }
    // A whole total shows its decimal only with 四舍五入.
    Lines whole{dishLine("205", "鱼香肉丝", "10", "2")};
    // The same 20 shows as "20.0" under 四舍五入 and as "20" with no setting.
    QCOMPARE(pricing::recalc(whole, context(false, false, QStringLiteral("四舍五入"))).total, QStringLiteral("20.0"));
    QCOMPARE(pricing::recalc(whole, context()).total, QStringLiteral("20"));
    // With a member card the label shows this sale's points: 36 is a special, 2.3 + 60 + 30 are not.
    Lines member = lines;
    // 2.3 + 60 + 30 = 92.3 of non-special amount gives 9. The salePoints cases show one point for
    // each whole 10.
    QCOMPARE(pricing::recalc(member, context(true, false, QString(), names)).memberPoints,
             QStringLiteral("本次积分:9"));
    // An empty sheet: one line, no total.
    Lines empty{emptyLine()};
    // With only the empty line, the total is "0" and no portions are listed.
    const pricing::Totals e = pricing::recalc(empty, context());
    QCOMPARE(e.total, QStringLiteral("0"));
    QCOMPARE(e.portions, QString());
}

// A recalc in refund mode clears the kitchen mark on every line, component lines included. A sale
// recalc keeps the marks.
void tst_ordersheet::refundCarriesNoKitchenMarks() {
    Lines lines{dishLine("101", "宫保鸡丁", "20", "1"), componentLine("201", "米饭", "1")};
    lines[0][Kitchen] = QStringLiteral("厨打");
    lines[1][Kitchen] = QStringLiteral("厨打");
    Lines sale = lines;
    pricing::recalc(sale, context(false, false));
    QCOMPARE(sale[0][Kitchen], QStringLiteral("厨打"));
    pricing::recalc(lines, context(false, true));
    QCOMPARE(lines[0][Kitchen], QString());
    QCOMPARE(lines[1][Kitchen], QString());
}

void tst_ordersheet::salePoints_data() {
    // One point is earned per whole 10 of amount on lines not at a special price. The rows work
    // out as follows: 50 alone gives 5; 36 + 50 = 86 gives 8; all specials give 0; 0.5 × 18 = 9
    // gives 0. The component line adds nothing.
    QTest::addColumn<QStringList>("quantities");
    QTest::addColumn<QStringList>("specials");
    QTest::addColumn<QString>("points");
    // Regular price 18 for the first line, 50 for the second.
    QTest::newRow("special earns nothing") << QStringList{"2", "1"} << QStringList{"16", "0"} << "5";
    QTest::newRow("all regular") << QStringList{"2", "1"} << QStringList{"0", "0"} << "8";
    QTest::newRow("all special") << QStringList{"2", "1"} << QStringList{"16", "45"} << "0";
    QTest::newRow("below ten") << QStringList{"0.5", "0"} << QStringList{"0", "0"} << "0";
}

void tst_ordersheet::salePoints() {
    QFETCH(QStringList, quantities);
    QFETCH(QStringList, specials);
    QFETCH(QString, points);
    Lines lines{dishLine("101", "宫保鸡丁", "18", quantities[0], specials[0]),
                dishLine("205", "水煮鱼", "50", quantities[1], specials[1]), componentLine("201", "米饭", "3")};
    // The recalc runs first, with a card, so unit prices and amounts are filled before salePoints
    // reads them.
    pricing::recalc(lines, context(true));
    QCOMPARE(pricing::salePoints(lines), points);
}

void tst_ordersheet::quantityRule_data() {
    // A quantity is Ok up to 9999 and at most 11 characters; anything longer or larger is Wrong,
    // and 9999.5 is Wrong too. Thirteen digits starting 69, or twelve starting 0000, give
    // WrongScanned even though their length alone would make them Wrong. Eight characters starting
    // 0000 read as 1234 and pass.
    QTest::addColumn<QString>("quantity");
    QTest::addColumn<int>("check");
    QTest::newRow("9999") << "9999" << int(pricing::QuantityCheck::Ok);
    QTest::newRow("weighed") << "1.5" << int(pricing::QuantityCheck::Ok);
    QTest::newRow("11 characters") << "0.333333333" << int(pricing::QuantityCheck::Ok);
    QTest::newRow("12 characters") << "0.3333333333" << int(pricing::QuantityCheck::Wrong);
    QTest::newRow("above 9999") << "10000" << int(pricing::QuantityCheck::Wrong);
    QTest::newRow("9999.5") << "9999.5" << int(pricing::QuantityCheck::Wrong);
    QTest::newRow("barcode 69") << "6901234567892" << int(pricing::QuantityCheck::WrongScanned);
    QTest::newRow("barcode 0000") << "000012345678" << int(pricing::QuantityCheck::WrongScanned);
    QTest::newRow("short 0000 is a quantity") << "00001234" << int(pricing::QuantityCheck::Ok);
}

void tst_ordersheet::quantityRule() {
    QFETCH(QString, quantity);
    QFETCH(int, check);
    QCOMPARE(int(pricing::checkQuantity(quantity)), check);
}

void tst_ordersheet::sheetNumber() {
    // The sheet number is the prefix, then the two-digit year, month and day, then hours, minutes
    // and seconds. With a two-character prefix, that makes 14 characters.
    const QString no = sale::sheetNumber(QStringLiteral("88"), QDateTime(QDate(2006, 4, 12), QTime(18, 30, 5)));
    QCOMPARE(no, QStringLiteral("88") + QStringLiteral("06") + QStringLiteral("0412") + QStringLiteral("183005"));
    QCOMPARE(no.size(), 14);
    QCOMPARE(no.mid(2, 6), QStringLiteral("060412"));
}

void tst_ordersheet::removingLines() {
    // The sheet never drops below one line. Removing the only line fails when that line is empty
    // and otherwise leaves a single empty line.
    OrderSheet s;
    QVERIFY(!s.hasLines());
    QVERIFY(!s.removeLine(0));  // an empty line is not removed
    QCOMPARE(s.lineCount(), 1);

    s.setLines({dishLine("301", "套餐A(套菜)", "30", "1"), componentLine("201", "米饭", "1"),
                componentLine("202", "汤", "1"), dishLine("101", "宫保鸡丁", "20", "1"),
                dishLine("102", "毛豆", "5", "1")});
    // A component line on its own leaves its set meal alone.
    QCOMPARE(s.removeWithComponents(2), 1);
    QCOMPARE(s.lineCount(), 4);
    QCOMPARE(s.cell(0, DishNo), QStringLiteral("301"));
    QCOMPARE(s.cell(2, DishNo), QStringLiteral("101"));
    QCOMPARE(s.current(), 2);
    // The set meal takes its remaining component line along.
    QCOMPARE(s.removeWithComponents(0), 2);
    QCOMPARE(s.lineCount(), 2);
    QCOMPARE(s.cell(0, DishNo), QStringLiteral("101"));
    QCOMPARE(s.current(), 0);
    // The last line: the current line becomes the new last one.
    QVERIFY(s.removeLine(1));
    QCOMPARE(s.lineCount(), 1);
    QCOMPARE(s.current(), 0);
    // The only line is emptied.
    QVERIFY(s.removeLine(0));
    QCOMPARE(s.lineCount(), 1);
    QVERIFY(!s.hasLines());
    QCOMPARE(s.line(0), emptyLine());
}

void tst_ordersheet::priceQuantityAndKitchenKeys() {
    // A new sheet holds one empty line, and both keys refuse to act on it.
    OrderSheet s;
    QVERIFY(!s.setPrice(QStringLiteral("5")));  // nothing on an empty sheet
    QVERIFY(!s.setQuantity(QStringLiteral("5")));
    s.setLines({dishLine("101", "宫保鸡丁", "20", "1", "18"), componentLine("201", "米饭", "1")});
    s.setCurrent(0);
    // A typed price replaces the regular price; a lower special still applies.
    QVERIFY(s.setPrice(QStringLiteral("15")));
    s.recalc(context());
    QCOMPARE(s.cell(0, RegularPrice), QStringLiteral("15"));
    QCOMPARE(s.cell(0, UnitPrice), QStringLiteral("15"));
    QVERIFY(s.setPrice(QStringLiteral("25")));
    s.recalc(context());
    QCOMPARE(s.cell(0, UnitPrice), QStringLiteral("18"));
    QVERIFY(s.setQuantity(QStringLiteral("3")));
    s.recalc(context());
    QCOMPARE(s.cell(0, Amount), QStringLiteral("54.0"));
    // A set meal's quantity does not change its components; a component is never priced.
    QCOMPARE(s.cell(1, Quantity), QStringLiteral("1"));
    s.setCurrent(1);
    QVERIFY(!s.setPrice(QStringLiteral("9")));
    QCOMPARE(s.cell(1, UnitPrice), QStringLiteral("套菜"));
    // The kitchen mark switches on and off.
    QVERIFY(s.toggleKitchen(0));
    QCOMPARE(s.cell(0, Kitchen), QStringLiteral("厨打"));
    QVERIFY(s.toggleKitchen(0));
    QCOMPARE(s.cell(0, Kitchen), QString());
}

// ---- With the database -----------------------------------------------------

// The sheet prices only the lines changed since its last recalculation. After
// every kind of change, in a long random run, its cells and totals must be
// those of a recalculation of every line of a copy.
void tst_ordersheet::rememberedRecalcMatchesWhole() {
    // A fixed seed makes any failing step repeat on every run.
    QRandomGenerator rng(20261213);
    // Builds a varied dish from k. Every 11th is a set meal with three components of 1.5; every
    // 5th has a special; every 7th has a member price. Two in three prices end in .5, and the
    // ratio is 2 except on every 4th dish, where it is empty. For example, k = 0 gives number
    // "1000", price "5", special 4 and member price 3.
    auto dish = [&](int k) {
        DishInfo d;
        d.spno = QString::number(1 + k % 9) + QStringLiteral("%1").arg(k, 3, 10, QLatin1Char('0'));
        d.spmc = QStringLiteral("菜%1").arg(k);
        d.tc = k % 11 == 0 ? QStringLiteral("1") : QStringLiteral("0");
        d.sj = QString::number(5 + k % 40) + (k % 3 ? QStringLiteral(".5") : QString());
        d.jj = QStringLiteral("3");
        d.lbno = QString::number(1 + k % 9);
        d.jfbl = k % 4 ? QStringLiteral("2") : QString();
        d.special = k % 5 == 0 ? QString::number(4 + k % 30) : QString();
        d.memberSpecial = k % 7 == 0 ? QString::number(3 + k % 20) : QString();
        if (d.isSetMeal())
            for (int c = 0; c < 3; ++c) d.components.push_back({QStringLiteral("9%1").arg(c), QStringLiteral("份%1").arg(c), QStringLiteral("1.5"), QString()});
        return d;
    };
    OrderSheet sheet;
    bool member = false, refund = false;
    int longest = 0;
    for (int step = 0; step < 3000; ++step) {
        const int n = sheet.lineCount();
        // n is at least 1, because the sheet keeps one line, so bounded(n) picks an existing index
        // from 0 to n-1.
        const int i = int(rng.bounded(n));
        longest = std::max(longest, n);
        // Cases 10 to 19 all add a dish, so about half the steps grow the sheet, which lets it
        // pass 100 lines.
        switch (rng.bounded(20)) {
        case 0: sheet.removeLine(i); break;
        case 1: sheet.removeWithComponents(i); break;
        case 2: sheet.setCurrent(i); sheet.setPrice(QString::number(rng.bounded(1, 90)) + QStringLiteral(".25")); break;
        case 3: sheet.setCurrent(i); sheet.setQuantity(rng.bounded(2) ? QStringLiteral("0.345678") : QString::number(rng.bounded(1, 6))); break;
        case 4: sheet.toggleKitchen(i); break;
        case 5: sheet.setCell(i, rng.bounded(2) ? Special : MemberSpecial, QString::number(rng.bounded(0, 30))); break;
        case 6: member = !member; break;
        case 7: if (rng.bounded(8) == 0) refund = !refund; break;
        case 8: if (rng.bounded(100) == 0) sheet.clear(); break;
        // Replacing all lines from outside, one shorter, must leave no stale remembered state in
        // the sheet.
        case 9: if (rng.bounded(30) == 0) { Lines copy = sheet.lines(); copy.removeLast(); sheet.setLines(copy); } break;
        default: sheet.addDish(dish(int(rng.bounded(500))), QString::number(rng.bounded(1, 4)), refund); break;
        }
        // A third of the steps skip the comparison, so several changes pile up before the next
        // recalc.
        if (rng.bounded(3) == 0) continue;  // several changes between recalculations too
        Lines whole = sheet.lines();
        const pricing::Context c = context(member, refund, step % 2 ? QStringLiteral("四舍五入") : QString(),
                                           QStringLiteral("1:凉菜.2:热菜.3:汤."));
        // The copy is recalculated whole by pricing::recalc as the reference, before the sheet's
        // own recalc runs on the same context.
        const pricing::Totals expected = pricing::recalc(whole, c);
        const pricing::Totals got = sheet.recalc(c);
        QCOMPARE(sheet.lines(), whole);
        QCOMPARE(got.total, expected.total);
        QCOMPARE(got.rawTotal, expected.rawTotal);
        QCOMPARE(got.lineCount, expected.lineCount);
        QCOMPARE(got.points, expected.points);
        QCOMPARE(got.portions, expected.portions);
        QCOMPARE(got.totalLabel, expected.totalLabel);
        QCOMPARE(got.memberPoints, expected.memberPoints);
        // Member points are listed exactly when a card is set.
        QCOMPARE(got.memberPoints.isEmpty(), !member);
    }
    // The run must reach a sheet longer than 100 lines, and the message prints the longest it
    // reached.
    QVERIFY2(longest > 100, qPrintable(QString::number(longest)));
}

void tst_ordersheet::dishByNumberAndBarcode() {
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    menu::category("1", "热菜", "1", "1");
    menu::category("2", "酒水", "0", "3");
    menu::dish("101", "宫保鸡丁", "20", "1", "6901234500001", "8.5");
    menu::dish("205", "啤酒", "6", "2", "6901234500002");
    menu::dish("6901234500002", "编号像条码的菜", "9", "1");
    menu::ratio("2", "2");

    OrderSheet s;
    // The code is trimmed before lookup, and the first entry fills the empty line instead of
    // adding one.
    QCOMPARE(s.enter(QStringLiteral(" 101 "), QStringLiteral("2"), false, QDate::currentDate()), Entry::Added);
    QCOMPARE(s.lineCount(), 1);  // the empty line is filled
    const Line l = s.line(0);
    QCOMPARE(l[DishNo], QStringLiteral("101"));
    QCOMPARE(l[Name], QStringLiteral("宫保鸡丁"));
    QCOMPARE(l[PayMark], QStringLiteral("支付"));
    QCOMPARE(l[RegularPrice], QStringLiteral("20"));
    QCOMPARE(l[Quantity], QStringLiteral("2"));
    QCOMPARE(l[CostPrice], QStringLiteral("8.5"));
    QCOMPARE(l[Category], QStringLiteral("1"));
    QCOMPARE(l[PointsRatio], QStringLiteral("1"));  // no lbjf row
    QCOMPARE(l[Special], QStringLiteral("0"));
    QCOMPARE(l[MemberSpecial], QStringLiteral("0"));
    QCOMPARE(l[Kitchen], QStringLiteral("厨打"));

    // By barcode: the dish's own category's marks and ratio.
    QCOMPARE(s.enter(QStringLiteral("6901234500001"), QStringLiteral("1"), false, QDate::currentDate()),
             Entry::Added);
    QCOMPARE(s.lineCount(), 2);
    QCOMPARE(s.current(), 1);
    QCOMPARE(s.cell(1, DishNo), QStringLiteral("101"));
    QString number;
    // The last argument receives the number of the dish found.
    QCOMPARE(s.enter(QStringLiteral("205"), QStringLiteral("1"), false, QDate::currentDate(), nullptr, &number),
             Entry::Added);
    QCOMPARE(number, QStringLiteral("205"));
    // The arguments given to category 2 show up on its dishes as PayMark "3" and no kitchen mark.
    // A dish with no cost price gets "0".
    QCOMPARE(s.cell(2, PayMark), QStringLiteral("3"));
    QCOMPARE(s.cell(2, Kitchen), QString());
    QCOMPARE(s.cell(2, PointsRatio), QStringLiteral("2"));
    QCOMPARE(s.cell(2, CostPrice), QStringLiteral("0"));
    // A code that is one dish's number and another's barcode finds the number.
    QCOMPARE(s.enter(QStringLiteral("6901234500002"), QStringLiteral("1"), false, QDate::currentDate()),
             Entry::Added);
    QCOMPARE(s.cell(3, Name), QStringLiteral("编号像条码的菜"));
    // In 退货 no kitchen mark is set.
    OrderSheet refund;
    QCOMPARE(refund.enter(QStringLiteral("101"), QStringLiteral("1"), true, QDate::currentDate()), Entry::Added);
    QCOMPARE(refund.cell(0, Kitchen), QString());
    // The points of the beer line are its amount halved.
    s.recalc(context());
    // The beer line's amount of 6, divided by its category's ratio 2, gives "3.00".
    QCOMPARE(s.cell(2, Points), QStringLiteral("3.00"));
}

void tst_ordersheet::pricingFromDatabase_data() {
    // The two numbers go to menu::special as integers. The rows show that a range containing 0
    // applies, while one wholly below or wholly above 0 does not. A D sheet gives the special
    // price, an H sheet gives the member price, and an X sheet gives neither.
    QTest::addColumn<QStringList>("specials");  // "sheetno:price:from:to" rows of tjd_pos
    QTest::addColumn<QString>("guest");
    QTest::addColumn<QString>("member");
    auto row = [](const char* name, QStringList specials, const char* guest, const char* member) {
        testdb::addRows([&](const QByteArray& tag) { QTest::newRow(tag) << specials << guest << member; }, name);
    };
    row("neither", {}, "20", "20");
    row("special", {"D001:18:-1:1"}, "18", "18");
    row("member", {"H001:16:0:0"}, "20", "16");
    row("both", {"D001:18:-5:5", "H001:16:-5:5"}, "18", "16");
    row("special above regular", {"D001:25:-1:1"}, "20", "20");
    row("expired and future specials", {"D001:15:-10:-1", "H002:12:1:10"}, "20", "20");
    row("other sheet kinds ignored", {"X001:10:-1:1"}, "20", "20");
}

void tst_ordersheet::pricingFromDatabase() {
    QFETCH(QStringList, specials);
    QFETCH(QString, guest);
    QFETCH(QString, member);
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    menu::category("1", "热菜");
    menu::dish("101", "宫保鸡丁", "20", "1");
    for (const QString& s : specials) {
        const QStringList p = s.split(QLatin1Char(':'));
        menu::special(p[0], QStringLiteral("101"), p[1], p[2].toInt(), p[3].toInt());
    }
    OrderSheet sheet;
    QCOMPARE(sheet.enter(QStringLiteral("101"), QStringLiteral("2"), false, QDate::currentDate()), Entry::Added);
    // The sheet total in its shortest form (no 四舍五入 setting here).
    const auto amount = [](const QString& unit) { return (Decimal::fromText(unit) * Decimal(2)).toString(); };
    // Without a card, with a card set after entry, and with the card removed again.
    pricing::Totals t = sheet.recalc(context(false));
    QCOMPARE(sheet.cell(0, UnitPrice), guest);
    QCOMPARE(t.total, amount(guest));
    t = sheet.recalc(context(true));
    QCOMPARE(sheet.cell(0, UnitPrice), member);
    QCOMPARE(t.total, amount(member));
    // Points come only from non-special amounts. At 20, the amount 40 gives 4; at any special
    // price the line earns 0.
    QCOMPARE(t.memberPoints,
             QStringLiteral("本次积分:") + (member == QLatin1String("20") ? QStringLiteral("4") : QStringLiteral("0")));
    t = sheet.recalc(context(false));
    QCOMPARE(sheet.cell(0, UnitPrice), guest);
    QCOMPARE(t.total, amount(guest));
}

void tst_ordersheet::setMealAddedAndDeleted() {
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    menu::category("1", "凉菜", "0");
    menu::category("2", "热菜", "1");
    menu::category("3", "套餐", "1");
    menu::dish("101", "拍黄瓜", "8", "1");
    menu::dish("201", "米饭", "2", "2");
    menu::dish("202", "例汤", "5", "2");
    menu::dish("301", "商务套餐", "38", "3", QString(), QString(), QStringLiteral("1"));
    menu::component("301", "101", "1");
    menu::component("301", "201", "2");
    menu::component("301", "202", "0.5");

    OrderSheet s;
    QCOMPARE(s.enter(QStringLiteral("202"), QStringLiteral("1"), false, QDate::currentDate()), Entry::Added);
    // A component's quantity is its quantity in the meal times the meal's quantity: 1 × 2 = 2, 2 ×
    // 2 = 4, and 0.5 × 2 = 1.
    QCOMPARE(s.enter(QStringLiteral("301"), QStringLiteral("2"), false, QDate::currentDate()), Entry::Added);
    QCOMPARE(s.lineCount(), 5);
    // After a set meal is entered, the current line is the meal's own line and not its last
    // component.
    QCOMPARE(s.current(), 1);  // the set meal's own line
    QCOMPARE(s.cell(1, Name), QStringLiteral("商务套餐(套菜)"));
    QCOMPARE(s.cell(1, Kitchen), QStringLiteral("厨打"));
    const QStringList numbers{"101", "201", "202"}, names{"拍黄瓜", "米饭", "例汤"}, quantities{"2", "4", "1"},
        kitchen{"", "厨打", "厨打"};
    for (int k = 0; k < 3; ++k) {
        const Line l = s.line(2 + k);
        QCOMPARE(l[DishNo], numbers[k]);
        QCOMPARE(l[Name], names[k]);
        QCOMPARE(l[UnitPrice], QStringLiteral("套菜"));
        QCOMPARE(l[Quantity], quantities[k]);
        QCOMPARE(l[Kitchen], kitchen[k]);
        QCOMPARE(l[RegularPrice], QString());
        QCOMPARE(l[Category], QString());
    }
    const pricing::Totals t = s.recalc(context());
    QCOMPARE(t.total, QStringLiteral("81"));  // 5 + 2 × 38; components carry no amount
    QCOMPARE(s.cell(2, Amount), QString());
    QCOMPARE(t.lineCount, 5);
    // 删菜Del on the set meal removes it with its three component lines.
    QCOMPARE(s.removeWithComponents(1), 4);
    QCOMPARE(s.lineCount(), 1);
    QCOMPARE(s.cell(0, DishNo), QStringLiteral("202"));
    QCOMPARE(s.recalc(context()).total, QStringLiteral("5"));
    // A set meal on an empty sheet fills the empty line.
    OrderSheet fresh;
    QCOMPARE(fresh.enter(QStringLiteral("301"), QStringLiteral("1"), false, QDate::currentDate()), Entry::Added);
    // On a new sheet, the set meal fills the empty line, giving 4 lines rather than 5.
    QCOMPARE(fresh.lineCount(), 4);
    QCOMPARE(fresh.cell(0, DishNo), QStringLiteral("301"));
}

void tst_ordersheet::entryRefusals_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("quantity");
    QTest::addColumn<int>("entry");
    QTest::addColumn<QString>("message");
    auto row = [](const char* name, const char* code, const char* quantity, Entry e, const char* message) {
        testdb::addRows(
            [&](const QByteArray& tag) {
                QTest::newRow(tag) << QString::fromUtf8(code) << QString::fromUtf8(quantity) << int(e)
                                   << QString::fromUtf8(message);
            },
            name);
    };
    // A code that is only spaces counts as no code, because entry trims the code first.
    row("no code", "  ", "1", Entry::NoCode, "没有菜品！");
    row("no quantity", "101", "", Entry::NoQuantity, "数量不能为空！");
    row("unknown", "999", "1", Entry::NotFound, "无此商品！");
    // Dish 401 names category 9, which does not exist, so the dish is not found.
    row("dish without category", "401", "1", Entry::NotFound, "无此商品！");
    // A price of "0" and a missing price are both refused with the same message.
    row("price zero", "102", "1", Entry::NoPrice, "该商品售价为零，不能销售！");
    row("price missing", "103", "1", Entry::NoPrice, "该商品售价为零，不能销售！");
}

void tst_ordersheet::entryRefusals() {
    QFETCH(QString, code);
    QFETCH(QString, quantity);
    QFETCH(int, entry);
    QFETCH(QString, message);
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    menu::category("1", "热菜", "1");
    menu::dish("101", "宫保鸡丁", "20", "1");
    menu::dish("102", "赠送小菜", "0", "1");
    menu::dish("103", "未定价", "", "1");
    menu::dish("401", "无类别", "10", "9");
    OrderSheet s;
    QCOMPARE(s.enter(QStringLiteral("101"), QStringLiteral("1"), false, QDate::currentDate()), Entry::Added);
    const Lines before = s.lines();
    QCOMPARE(int(s.enter(code, quantity, false, QDate::currentDate())), entry);
    QCOMPARE(entryMessage(Entry(entry)), message);
    // A refused entry leaves the sheet's lines exactly as they were.
    QCOMPARE(s.lines(), before);
}

void tst_ordersheet::quotesAndChineseAsStored() {
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    // Quotes appear in the dish number, name, category, barcode and special's sheet number, and
    // each must come back as stored.
    const QString name = QStringLiteral("O'Brien's \"特辣\" 宫保鸡丁");
    menu::category("1'a", "川'菜", "0", "1");
    menu::dish("12'3", name, "18", "1'a", "条码'9");
    menu::ratio("1'a", "2");
    menu::special("D'1", "12'3", "15");
    OrderSheet s;
    QCOMPARE(s.enter(QStringLiteral("12'3"), QStringLiteral("1"), false, QDate::currentDate()), Entry::Added);
    QCOMPARE(s.enter(QStringLiteral("条码'9"), QStringLiteral("1"), false, QDate::currentDate()), Entry::Added);
    for (int i = 0; i < 2; ++i) {
        QCOMPARE(s.cell(i, DishNo), QStringLiteral("12'3"));
        QCOMPARE(s.cell(i, Name), name);
        QCOMPARE(s.cell(i, Category), QStringLiteral("1'a"));
        QCOMPARE(s.cell(i, PointsRatio), QStringLiteral("2"));
        QCOMPARE(s.cell(i, Special), QStringLiteral("15"));
        QCOMPARE(s.cell(i, PayMark), QStringLiteral("支付"));
    }
    // "1' or '1'='1" finds nothing.
    QCOMPARE(s.enter(QStringLiteral("1' or '1'='1"), QStringLiteral("1"), false, QDate::currentDate()),
             Entry::NotFound);
}

void tst_ordersheet::settingsCopied() {
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    // The values are stored with surrounding spaces; maxml is stored empty.
    QVERIFY(db::exec(QStringLiteral("update pos_set set ym=?,yj1=?,fenset=?,maxml=?,printye=?,cdlx=?,jzcd=?"),
                     {" 好味道 ", " 谢谢惠顾 ", " 四舍五入 ", "", "打印 ", "按类别厨打", " 打印"}));
    PosSettings s;
    QVERIFY(s.load());
    // Loading trims these fields but keeps yj1 with its spaces. An empty maxml reads as "0", and
    // hyk_ws, which this update leaves unchanged, reads "5".
    QCOMPARE(s.ym, QStringLiteral("好味道"));
    QCOMPARE(s.yj1, QStringLiteral(" 谢谢惠顾 "));  // footer lines as stored
    QCOMPARE(s.fenset, QStringLiteral("四舍五入"));
    QCOMPARE(s.maxml, QStringLiteral("0"));
    QCOMPARE(s.printye, QStringLiteral("打印"));
    QCOMPARE(s.cdlx, QStringLiteral("按类别厨打"));
    QCOMPARE(s.jzcd, QStringLiteral("打印"));
    QCOMPARE(s.hyk_ws, QStringLiteral("5"));
}

QTEST_MAIN(tst_ordersheet)
#include "tst_ordersheet.moc"
