// The small shared pieces of the edit windows: node labels, the numeric entry
// rule, the grid's title-click sorting and the lookup dialog contract.
#include "common/lookupdialog.h"
#include "common/nodelabel.h"
#include "common/numericbox.h"
#include "common/numericentry.h"
#include "common/panelcache.h"
#include "common/resultgrid.h"
#include "support/inputroutes.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QtTest>

namespace {
// Builds a db::Result by filling its fields directly: ok set, the column names, a map from each
// lower-cased name to its position, and the rows. Grids can then be fed without a database.
db::Result rows(const QStringList& columns, const QList<QStringList>& data) {
    db::Result r;
    r.ok_ = true;
    r.columns_ = columns;
    for (int i = 0; i < columns.size(); ++i) r.index_.insert(columns[i].toLower(), i);
    for (const QStringList& d : data) r.rows_ << d;
    return r;
}

// The smallest LookupDialog: one grid with a single column, code, titled 编码, handed to the dialog
// through setGrid.
class Picker : public LookupDialog {
public:
    Picker() {
        auto* g = new ResultGrid(this);
        g->setColumns({{QStringLiteral("code"), QStringLiteral("编码")}});
        setGrid(g);
    }
};
}  // namespace

// A widget test: QTEST_MAIN creates a QApplication, and the slots run in order, each _data slot
// feeding the slot of the same name.
class tst_formhelpers : public QObject {
    Q_OBJECT
private slots:
    void nodeLabels_data();
    void nodeLabels();
    void numericRule_data();
    void numericRule();
    void amountRule_data();
    void amountRule();
    void numericRuleWhereTheCursorIs_data();
    void numericRuleWhereTheCursorIs();
    void numericBoxRefusesWhatTheRuleRefuses();
    void numericBoxesHoldAgainstEveryInput_data();
    void numericBoxesHoldAgainstEveryInput();
    void titleClickSortsWithOneToggle();
    void lookupConfirmsOnlyWithARow();
    void keptPanelsDrawTheSamePixels();
};

// make trims both parts and joins them with an arrow. The name may itself contain the arrow, as in
// the third row.
void tst_formhelpers::nodeLabels_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("label");
    QTest::newRow("plain") << "2" << "N" << "2-->N";
    QTest::newRow("trimmed parts") << " 3 " << "  凉菜 " << "3-->凉菜";
    QTest::newRow("quote and arrow in name") << "01" << "O'Neil-->特" << "01-->O'Neil-->特";
    QTest::newRow("empty name") << "7" << "" << "7-->";
}

void tst_formhelpers::nodeLabels() {
    QFETCH(QString, code);
    QFETCH(QString, name);
    QFETCH(QString, label);
    QCOMPARE(nodelabel::make(code, name), label);
    // The code is read back as the text before the first arrow.
    QCOMPARE(nodelabel::code(label), code.trimmed());
    QCOMPARE(nodelabel::code(QStringLiteral("  ") + label + QStringLiteral(" ")), code.trimmed());
    // A text without the arrow has no code.
    if (!name.contains(QStringLiteral("-->"))) QCOMPARE(nodelabel::code(name), QString());
    QCOMPARE(nodelabel::code(QStringLiteral("单位规格")), QString());
    // Blanks on either side of the code before the arrow are trimmed.
    QCOMPARE(nodelabel::code(QStringLiteral(" 4 -->x")), QStringLiteral("4"));
}

// Each row asks whether one character typed at the end of text is accepted. Digits are, and one
// dot once a digit is there. A sign, a comma or a full-width digit is not. A fourth decimal is
// accepted (1.234 then 5), a fifth refused.
void tst_formhelpers::numericRule_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("digit into empty") << "" << "7" << true;
    QTest::newRow("dot into empty") << "" << "." << false;
    QTest::newRow("dot after digits") << "12" << "." << true;
    QTest::newRow("second dot") << "12.5" << "." << false;
    QTest::newRow("digit after dot") << "12." << "5" << true;
    QTest::newRow("letter") << "12" << "a" << false;
    QTest::newRow("minus") << "" << "-" << false;
    QTest::newRow("comma") << "1" << "," << false;
    QTest::newRow("full-width digit") << "1" << "２" << false;
    QTest::newRow("fourth decimal") << "1.234" << "5" << true;
    QTest::newRow("fifth decimal") << "1.2345" << "6" << false;
    QTest::newRow("fifth decimal of a price") << "0.0001" << "0" << false;
}

// An amount box also keeps to what a number column holds; a dish number box
// (the plain rule) takes a thirteen-digit barcode.
void tst_formhelpers::amountRule_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("amount");
    QTest::addColumn<bool>("plain");
    // acceptsAmount allows 12 whole digits and 15 digits in all. 12345678901 plus 2 makes 12 and
    // passes, a 13th does not. 123456789012.12 plus 3 makes 15 and passes, a 16th does not. The
    // plain rule takes all four; both refuse a fifth decimal.
    QTest::newRow("twelfth whole digit") << "12345678901" << "2" << true << true;
    QTest::newRow("thirteenth whole digit") << "123456789012" << "3" << false << true;
    QTest::newRow("fifteenth digit") << "123456789012.12" << "3" << true << true;
    QTest::newRow("sixteenth digit") << "123456789012.123" << "4" << false << true;
    QTest::newRow("fifth decimal") << "1.2345" << "6" << false << false;
}

void tst_formhelpers::amountRule() {
    QFETCH(QString, text);
    QFETCH(QString, typed);
    QFETCH(bool, amount);
    QFETCH(bool, plain);
    QCOMPARE(numericentry::acceptsAmount(text, typed.at(0)), amount);
    QCOMPARE(numericentry::accepts(text, typed.at(0)), plain);
}

void tst_formhelpers::numericRuleWhereTheCursorIs_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("cursor");
    QTest::addColumn<int>("selectionStart");
    QTest::addColumn<int>("selectionLength");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("digit before the dot of four decimals") << "1.2345" << 1 << -1 << 0 << "9" << true;
    QTest::newRow("digit after four decimals") << "1.2345" << 6 << -1 << 0 << "9" << false;
    QTest::newRow("digit among four decimals") << "1.2345" << 3 << -1 << 0 << "9" << false;
    QTest::newRow("dot leaving four decimals") << "1234567" << 3 << -1 << 0 << "." << true;
    QTest::newRow("dot leaving six decimals") << "1234567" << 1 << -1 << 0 << "." << false;
    QTest::newRow("a decimal replaced") << "1.2345" << 6 << 5 << 1 << "9" << true;
    QTest::newRow("decimals replaced by one") << "1.2345" << 6 << 2 << 4 << "7" << true;
}

void tst_formhelpers::numericRuleWhereTheCursorIs() {
    QFETCH(QString, text);
    QFETCH(int, cursor);
    QFETCH(int, selectionStart);
    QFETCH(int, selectionLength);
    QFETCH(QString, typed);
    QFETCH(bool, accepted);
    QCOMPARE(numericentry::accepts(text, typed.at(0), cursor, selectionStart, selectionLength), accepted);
}

// The two-argument form checks a character typed at the end of the text, as the data rows show.
void tst_formhelpers::numericRule() {
    QFETCH(QString, text);
    QFETCH(QString, typed);
    QFETCH(bool, accepted);
    QCOMPARE(numericentry::accepts(text, typed.at(0)), accepted);
}

// install filters what is typed into the box. Of .1a2.5.x only 1, 2, the first dot after a digit
// and 5 stay. Of 678 after 12.75, the 8 would make a fifth decimal. Home then 3 is accepted
// because the decimals are unchanged.
void tst_formhelpers::numericBoxRefusesWhatTheRuleRefuses() {
    QLineEdit box;
    numericentry::install(&box);
    QTest::keyClicks(&box, QStringLiteral(".1a2.5.x"));
    QCOMPARE(box.text(), QStringLiteral("12.5"));
    QTest::keyClick(&box, Qt::Key_Backspace);
    QTest::keyClick(&box, Qt::Key_Backspace);
    QCOMPARE(box.text(), QStringLiteral("12"));
    QTest::keyClicks(&box, QStringLiteral(".75"));
    QCOMPARE(box.text(), QStringLiteral("12.75"));
    // Four decimals at most, wherever the cursor is.
    QTest::keyClicks(&box, QStringLiteral("678"));
    QCOMPARE(box.text(), QStringLiteral("12.7567"));
    QTest::keyClick(&box, Qt::Key_Home);
    QTest::keyClicks(&box, QStringLiteral("3"));
    QCOMPARE(box.text(), QStringLiteral("312.7567"));
}

// One row per input route from inputroutes::all. Each row starts from 7 and puts in text that the
// rule refuses, such as 20 digits, which is past the 15-digit limit. The box must still show 7.
void tst_formhelpers::numericBoxesHoldAgainstEveryInput_data() {
    QTest::addColumn<bool>("digitsOnly");
    QTest::addColumn<inputroutes::Route>("route");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    for (const auto& [name, route] : inputroutes::all()) {
        const QByteArray n(name);
        QTest::newRow(n + ", amount, letters") << false << route << "1a" << "7";
        QTest::newRow(n + ", amount, two points") << false << route << "1.2.3" << "7";
        QTest::newRow(n + ", amount, minus") << false << route << "-2" << "7";
        QTest::newRow(n + ", amount, five decimals") << false << route << "0.00001" << "7";
        QTest::newRow(n + ", amount, twenty digits") << false << route << "12345678901234567890" << "7";
        QTest::newRow(n + ", digits, point") << true << route << "1.5" << "7";
        QTest::newRow(n + ", digits, full-width") << true << route << "３" << "7";
    }
}

void tst_formhelpers::numericBoxesHoldAgainstEveryInput() {
    QFETCH(bool, digitsOnly);
    QFETCH(inputroutes::Route, route);
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QLineEdit box;
    // installDigits is the stricter variant: a point or a full-width digit is refused.
    if (digitsOnly) numericentry::installDigits(&box);
    else numericentry::install(&box);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    box.setText(QStringLiteral("7"));
    // A route that does not exist on this platform skips the row instead of failing it.
    if (!inputroutes::put(&box, route, text)) QSKIP("this platform has no selection clipboard");
    QCOMPARE(box.text(), shown);
}

void tst_formhelpers::titleClickSortsWithOneToggle() {
    ResultGrid grid;
    // The price column takes two extra flags. The clicks below show it sorting as numbers, while
    // spno sorts as text.
    grid.setColumns({{QStringLiteral("spno"), QStringLiteral("商品编号")},
                     {QStringLiteral("sj"), QStringLiteral("售价"), false, true}});
    grid.setTitleSort(true);
    grid.setResult(rows({QStringLiteral("spno"), QStringLiteral("sj")},
                        {{"301", "9"}, {"3100", "12.5"}, {"302", "100"}, {"399", ""}}));
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    // 302 is made the current record, so the check after the first sort can see it kept.
    grid.locate(QStringLiteral("spno"), QStringLiteral("302"));
    auto click = [&](int section) {
        QHeaderView* h = grid.horizontalHeader();
        // Clicks 5 pixels inside the left edge of the section, in header viewport coordinates.
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(h->sectionViewportPosition(section) + 5, 5));
    };
    auto spnos = [&] {
        QStringList out;
        for (int i = 0; i < grid.rows(); ++i) out << grid.value(i, QStringLiteral("spno"));
        return out;
    };
    // Ascending by price: empty (0) for 399, 9, 12.5, then 100.
    click(1);  // ascending by price, as numbers; an empty price counts as 0
    QCOMPARE(spnos(), QStringList({"399", "301", "3100", "302"}));
    QCOMPARE(grid.currentValue(QStringLiteral("spno")), QStringLiteral("302"));  // the current record stays current
    click(0);  // the one toggle: now descending, on any column; numbers as text
    // Descending as text: 399 > 3100 > 302 > 301, character by character.
    QCOMPARE(spnos(), QStringList({"399", "3100", "302", "301"}));
    click(0);
    QCOMPARE(spnos(), QStringList({"301", "302", "3100", "399"}));
    click(1);
    // One shared direction flips on every click whatever the column, so this is price descending:
    // 100, 12.5, 9, then the empty price.
    QCOMPARE(spnos(), QStringList({"302", "3100", "301", "399"}));
}

// confirm closes the dialog only when the grid has a current row. With no result at all, or a
// result with no rows, it stays open and unconfirmed.
void tst_formhelpers::lookupConfirmsOnlyWithARow() {
    Picker d;
    // Before any rows: 确定 does nothing and the dialog stays open.
    d.show();
    d.confirm();
    QVERIFY(d.isVisible());
    QVERIFY(!d.confirmed());
    d.grid()->setResult(rows({QStringLiteral("code")}, {}));
    d.confirm();
    QVERIFY(d.isVisible());
    d.grid()->setResult(rows({QStringLiteral("code")}, {{" A1 "}, {"B2"}}));
    d.grid()->setCurrentRowIndex(1);
    d.confirm();
    QVERIFY(!d.isVisible());
    QVERIFY(d.confirmed());
    QCOMPARE(d.value(QStringLiteral("code")), QStringLiteral("B2"));
    // value reads the current row at the moment it is asked, so moving the row after confirming
    // changes what it returns.
    d.grid()->setCurrentRowIndex(0);
    QCOMPARE(d.value(QStringLiteral("code")), QStringLiteral("A1"));  // trimmed
    d.show();
    // cancel hides the dialog and clears the confirmed state left by the earlier confirm.
    d.cancel();
    QVERIFY(!d.isVisible());
    QVERIFY(!d.confirmed());
}


// Boxes whose panels are kept look exactly like the application's own, in
// every state they show: empty, with text, read-only, large bold, focused.
void tst_formhelpers::keptPanelsDrawTheSamePixels() {
    // Builds the same window both ways: an empty entry, a read-only double-size bold total, and a
    // disabled box. Only the kept variant gets PanelCacheStyle on its text boxes.
    auto window = [](bool kept) {
        auto* w = new QWidget;
        w->resize(300, 160);
        auto* entry = new QLineEdit(w);
        entry->setObjectName(QStringLiteral("entry"));
        entry->setGeometry(10, 10, 241, 22);
        auto* total = new QLineEdit(QStringLiteral("1234.5"), w);
        total->setObjectName(QStringLiteral("total"));
        total->setReadOnly(true);
        QFont big = total->font();
        big.setPointSize(big.pointSize() * 2);
        big.setBold(true);
        total->setFont(big);
        total->setGeometry(10, 50, 253, 36);
        auto* off = new QLineEdit(QStringLiteral("停用"), w);
        off->setEnabled(false);
        off->setGeometry(10, 100, 120, 24);
        if (kept) PanelCacheStyle::applyToTextBoxes(w);
        return w;
    };
    // Returns the largest difference in any colour channel over all pixels, or 2^20 when the sizes
    // differ, so any mismatch fails the exact checks.
    auto differs = [](const QImage& a, const QImage& b) {
        if (a.size() != b.size()) return 1 << 20;
        int worst = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x) {
                const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
                worst = std::max({worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                  std::abs(qBlue(p) - qBlue(q))});
            }
        return worst;
    };
    std::unique_ptr<QWidget> plain(window(false)), kept(window(true));
    QVERIFY(dynamic_cast<PanelCacheStyle*>(kept->findChild<QLineEdit*>(QStringLiteral("entry"))->style()));
    QVERIFY(!dynamic_cast<PanelCacheStyle*>(plain->findChild<QLineEdit*>(QStringLiteral("entry"))->style()));
    // First index: plain or kept window. Second index: total focused or entry focused.
    QImage shots[2][2];
    int k = 0;
    for (QWidget* w : {plain.get(), kept.get()}) {
        w->show();
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        w->findChild<QLineEdit*>(QStringLiteral("total"))->setFocus();
        QTRY_VERIFY(w->findChild<QLineEdit*>(QStringLiteral("total"))->hasFocus());
        shots[k][0] = w->grab().toImage();
        shots[k][0] = w->grab().toImage();  // the second time from what was kept
        w->findChild<QLineEdit*>(QStringLiteral("entry"))->setFocus();
        QTRY_VERIFY(w->findChild<QLineEdit*>(QStringLiteral("entry"))->hasFocus());
        shots[k][1] = w->grab().toImage();
        w->hide();
        ++k;
    }
    QVERIFY(differs(shots[0][0], shots[0][1]) > 0);  // focus shows, so both states were seen
    // Both focus states must be pixel-identical between the plain and kept windows.
    QCOMPARE(differs(shots[0][0], shots[1][0]), 0);
    QCOMPARE(differs(shots[0][1], shots[1][1]), 0);
}

QTEST_MAIN(tst_formhelpers)
#include "tst_formhelpers.moc"
