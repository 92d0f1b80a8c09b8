// The cashier screen driven offscreen: opening, the pads, the entry box and
// its command keys, the order grid's keys and quantity rules, totals on the
// screen, the refund state, closing and logging in again.
#include "app/logindialog.h"
#include "app/screens.h"
#include "app/session.h"
#include "common/decimal.h"
#include "db/db.h"
#include "frontdesk/menufixture.h"
#include "frontdesk/cashierscreen.h"
#include "support/modal.h"
#include "support/testdb.h"
#include "support/testenv.h"

#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTableView>
#include <QTableWidget>
#include <QToolButton>
#include <QtTest>
#include <memory>

using namespace orderline;

namespace {

// The small menu most tests sell from.
void standardMenu() {
    // Builds the menu that most tests sell from: three categories, five plain dishes, set meal 301
    // made of 101, 202 and 203, and two special rows on dish 201. Dish 201 lists at 20, but the
    // tests expect it to sell at 18 without a member card and at 16 with one.
    menu::category("1", "凉菜", "0", "1");
    menu::category("2", "热菜", "1", "0");
    menu::category("3", "套餐", "1", "0");
    menu::dish("101", "拍黄瓜", "8", "1");
    menu::dish("102", "毛豆", "6", "1");
    // The extra argument gives dish 201 the barcode 6901234500011, which entryBoxFollowsPads rings
    // up to find 201.
    menu::dish("201", "宫保鸡丁", "20", "2", "6901234500011");
    menu::dish("202", "米饭", "2", "2");
    menu::dish("203", "例汤", "5", "2");
    // Ringing up 301 adds its own line at 38 plus one line for each of its three components. For
    // example, 202 then 301 gives 1 + 4 = 5 grid rows and a total of 2 + 38 = 40.
    menu::dish("301", "商务套餐", "38", "3", QString(), QString(), QStringLiteral("1"));
    menu::component("301", "101", "1");
    menu::component("301", "202", "1");
    menu::component("301", "203", "1");
    menu::special("D001", "201", "18");
    menu::special("H001", "201", "16");
}

// Returns null if no Tform_pos is registered, if it is registered as something other than modal,
// or if make() yields a different class. The screen is made without a parent, so the unique_ptr
// owns it. It is shown and activated, and pending events are processed so geometry and focus are
// settled before a test reads widths or sends keys.
std::unique_ptr<Tform_pos> openPos() {
    const screens::Entry* e = screens::find(QStringLiteral("Tform_pos"));
    if (!e || e->kind != screens::Kind::Modal) return nullptr;
    std::unique_ptr<Tform_pos> pos(qobject_cast<Tform_pos*>(e->make(nullptr)));
    if (pos) {
        pos->show();
        pos->activateWindow();
        QApplication::processEvents();
    }
    return pos;
}

// Finds a descendant by object name; it returns null when no child of that type has the name, so
// callers that dereference it assume the screen built that widget.
template <class T>
T* child(Tform_pos* pos, const char* name) {
    return pos->findChild<T*>(QString::fromLatin1(name));
}

// edt_cpno is the entry box that receives typed dish numbers, barcodes, operands and the
// single-key commands.
QLineEdit* entryBox(Tform_pos* pos) { return child<QLineEdit>(pos, "edt_cpno"); }

// Types a code into the entry box and presses Enter.
void ringUp(Tform_pos* pos, const QString& code) {
    QLineEdit* e = entryBox(pos);
    e->clear();
    QTest::keyClicks(e, code);
    QTest::keyClick(e, Qt::Key_Return);
}

// Sends the key with Qt::KeypadModifier, the form in which the tests press the numeric-pad / and *
// that apply an operand.
void keypad(Tform_pos* pos, Qt::Key key) { QTest::keyClick(entryBox(pos), key, Qt::KeypadModifier); }

// Mouse events go to the table's viewport(), and visualRect() is in viewport coordinates, so its
// centre can be passed straight to QTest::mouseClick.
QPoint cellCentre(QTableWidget* t, int row, int column) {
    return t->visualRect(t->model()->index(row, column)).center();
}

}  // namespace

// Each slot pairs with a _data function. Most call testdb::addRows() alone, so the test runs once
// per row it adds. The parameterised ones pass a lambda that appends their own columns under a
// tag. Every test builds a fresh TestEnv and TestDb and starts the database before touching the
// screen.
class tst_pos : public QObject {
    Q_OBJECT
private slots:
    void opensWithEverything_data() { testdb::addRows(); }
    void opensWithEverything();
    void emptyDatabaseOpens_data() { testdb::addRows(); }
    void emptyDatabaseOpens();
    void dishPad_data();
    void dishPad();
    void entryBoxFollowsPads_data() { testdb::addRows(); }
    void entryBoxFollowsPads();
    void padClicks_data() { testdb::addRows(); }
    void padClicks();
    void entryBoxTypesNumbersOnly_data() { testdb::addRows(); }
    void entryBoxTypesNumbersOnly();
    void priceQuantityAndKitchenKeys_data() { testdb::addRows(); }
    void priceQuantityAndKitchenKeys();
    void deletingLinesAndSetMeals_data() { testdb::addRows(); }
    void deletingLinesAndSetMeals();
    void totalsOnScreen_data() { testdb::addRows(); }
    void totalsOnScreen();
    void refundSwitch_data();
    void refundSwitch();
    void gridQuantityRules_data();
    void gridQuantityRules();
    void gridKeys_data() { testdb::addRows(); }
    void gridKeys();
    void cancelSheet_data() { testdb::addRows(); }
    void cancelSheet();
    void closingAndLoggingInAgain_data() { testdb::addRows(); }
    void closingAndLoggingInAgain();
};

// Checks the state right after opening, that settings are read only when the screen opens, and
// that destroying the screen clears Tform_pos::instance().
void tst_pos::opensWithEverything() {
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    standardMenu();
    // maxml is stored as an empty string here, yet settings().maxml reads back as "0" below.
    QVERIFY(db::exec(QStringLiteral("update pos_set set fenset=?,maxml=?"), {"四舍五入", ""}));
    session().operName = QStringLiteral("1001");
    auto pos = openPos();
    QVERIFY(pos);
    QCOMPARE(Tform_pos::instance(), pos.get());

    // Every one of these named children must exist; QVERIFY2 prints the missing name so a renamed
    // widget shows up directly.
    for (const char* name : {"syjno", "operid", "opername", "danhao", "zhuangtai", "hykno", "hjje", "zhjje", "zsl",
                             "zjfz", "hykjf", "l_zh", "l_ywy", "l_hyk", "l_bcjf", "hj", "lzj", "lyf", "lfk", "lzl",
                             "p_je", "wangluo", "edt_cpno", "edt_sl", "edt_sj", "edt_cpmc", "edt_lbmc", "Memo1", "sg",
                             "sg_lb", "sg_cp", "ToolBar1", "Timer1", "SpeedButton1", "SpeedButton2", "SpeedButton3",
                             "SpeedButton4", "SpeedButton5", "SpeedButton6", "SpeedButton7", "SpeedButton8",
                             "SpeedButton9"})
        QVERIFY2(pos->findChild<QObject*>(QString::fromLatin1(name)), name);

    // The operator id comes from session().operName, and opername is the operator's name as the
    // screen shows it for that id.
    QCOMPARE(pos->tillNo(), QStringLiteral("88"));
    QCOMPARE(pos->operatorId(), QStringLiteral("1001"));
    QCOMPARE(pos->fieldText("opername"), QStringLiteral("系统管理员"));
    QCOMPARE(pos->fieldText("zhuangtai"), QStringLiteral("销售"));
    QCOMPARE(pos->fieldText("edt_sl"), QStringLiteral("1"));
    QCOMPARE(pos->fieldText("l_bcjf"), QStringLiteral("本次积分："));
    QCOMPARE(pos->fieldText("lzj"), QStringLiteral("总计："));
    QCOMPARE(pos->fieldText("wangluo"), QStringLiteral("单机"));
    // The large amount panel already holds text while it is hidden; gridKeys toggles it with X.
    QCOMPARE(pos->fieldText("p_je"), QStringLiteral("1234"));
    QVERIFY(!child<QLabel>(pos.get(), "p_je")->isVisible());
    QVERIFY(!child<QLineEdit>(pos.get(), "syjno")->isVisible());
    // Opening the screen leaves a guadan directory under the test environment's path.
    QVERIFY(QDir(env.path(QStringLiteral("guadan"))).exists());
    QCOMPARE(pos->settings().fenset, QStringLiteral("四舍五入"));
    QCOMPARE(pos->settings().maxml, QStringLiteral("0"));

    // The category pad: one cell per category and a last column of width 0.
    auto* lb = child<QTableWidget>(pos.get(), "sg_lb");
    // Three categories give four columns; the extra last column has width 0.
    QCOMPARE(lb->rowCount(), 1);
    QCOMPARE(lb->columnCount(), 4);
    QCOMPARE(lb->columnWidth(0), 54);
    QCOMPARE(lb->columnWidth(3), 0);
    // The cell text for category 2 is its number right-aligned in five characters, 17 blanks, then
    // the name.
    QCOMPARE(lb->item(0, 1)->text(), QStringLiteral("    2") + QString(17, QLatin1Char(' ')) + QStringLiteral("热菜"));
    // edt_lbmc lists each category as "number:name." in pad order.
    QCOMPARE(pos->fieldText("edt_lbmc"), QStringLiteral("1:凉菜.2:热菜.3:套餐."));
    // Pad positions are QPoint(column, row): the first category is preselected, and (-1, -1) means
    // no dish is picked.
    QCOMPARE(pos->selectedCategory(), QPoint(0, 0));
    QCOMPARE(pos->selectedDish(), QPoint(-1, -1));

    // The order grid: one empty line, titles, widths, hidden columns.
    auto* sg = child<QTableView>(pos.get(), "sg");
    // Even an empty sheet shows one line in the grid; the 16 columns include eight hidden ones.
    QCOMPARE(sg->model()->rowCount(), 1);
    QCOMPARE(sg->model()->columnCount(), 16);
    QCOMPARE(sg->model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("菜品名称"));
    QCOMPARE(sg->model()->headerData(14, Qt::Horizontal).toString(), QStringLiteral("厨打"));
    for (int c : {3, 4, 8, 9, 10, 11, 12, 13}) QVERIFY(sg->isColumnHidden(c));
    // The name column takes 45% of the grid's width, truncated to an int.
    QCOMPARE(sg->columnWidth(2), int(sg->width() * 0.45));

    // The title-bar clock.
    const QString title = pos->windowTitle();
    // The title holds the till number, then operator id--name, then the current date and time;
    // only the year and the fixed ending are compared, so the test does not depend on the clock's
    // exact value.
    QVERIFY2(title.startsWith(QStringLiteral("【前台营业】: 88    收银员：1001--系统管理员           ") +
                              QString::number(QDate::currentDate().year()) + QStringLiteral("年")),
             qPrintable(title));
    QVERIFY(title.endsWith(QStringLiteral("秒   帮助键”H“")));

    // A change in 前台设置 waits for the next opening.
    QVERIFY(db::exec(QStringLiteral("update pos_set set fenset=?"), {"不处理"}));
    ringUp(pos.get(), QStringLiteral("202"));
    ringUp(pos.get(), QStringLiteral("301"));
    QCOMPARE(pos->fieldText("hjje"), QStringLiteral("40.0"));
    // The grid keeps its layout while lines come and go.
    QCOMPARE(sg->model()->rowCount(), 5);
    for (int c : {3, 4, 8, 9, 10, 11, 12, 13}) QVERIFY(sg->isColumnHidden(c));
    QCOMPARE(sg->columnWidth(2), int(sg->width() * 0.45));
    QCOMPARE(sg->model()->index(4, 5).data().toString(), QStringLiteral("套菜"));
    // Resetting the unique_ptr destroys the screen, and instance() must drop back to null before
    // the next openPos().
    pos.reset();
    QVERIFY(!Tform_pos::instance());
    pos = openPos();
    ringUp(pos.get(), QStringLiteral("202"));
    QCOMPARE(pos->fieldText("hjje"), QStringLiteral("2"));
}

// A dish whose category is empty does not appear on either pad. With no categories the category
// pad has no columns, the dish pad keeps two empty rows, and edt_lbmc stays empty.
void tst_pos::emptyDatabaseOpens() {
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    menu::dish("901", "无类别菜", "5", "");
    auto pos = openPos();
    QVERIFY(pos);
    auto* lb = child<QTableWidget>(pos.get(), "sg_lb");
    auto* cp = child<QTableWidget>(pos.get(), "sg_cp");
    QCOMPARE(lb->columnCount(), 0);
    QCOMPARE(cp->rowCount(), 2);
    for (int r = 0; r < cp->rowCount(); ++r)
        for (int c = 0; c < cp->columnCount(); ++c) QVERIFY(!cp->item(r, c));
    QCOMPARE(pos->fieldText("edt_lbmc"), QString());
}

// The dish pad's hidden row 0 comes first, then five dishes per row from row 1, then a trailing
// row. So rows = 2 + dishes / 5 (5→3, 7→3, 4→2), and the last row holds dishes % 5 (0, 2, 4).
void tst_pos::dishPad_data() {
    QTest::addColumn<int>("dishes");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("lastRowFilled");
    testdb::addRows([](const QByteArray& tag) { QTest::newRow(tag) << 5 << 3 << 0; }, "5 dishes");
    testdb::addRows([](const QByteArray& tag) { QTest::newRow(tag) << 7 << 3 << 2; }, "7 dishes");
    testdb::addRows([](const QByteArray& tag) { QTest::newRow(tag) << 4 << 2 << 4; }, "4 dishes");
}

void tst_pos::dishPad() {
    QFETCH(int, dishes);
    QFETCH(int, rows);
    QFETCH(int, lastRowFilled);
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    // Only the number and name are given here, so every dish below belongs to category 1.
    menu::category("1", "凉菜");
    // The first dishes have names of every length class.
    const QStringList names{"宫保鸡丁", "汤", "北京烤鸭配荷叶饼和甜面酱", "凉拌木耳", "酸辣土豆丝", "毛豆", "皮蛋"};
    const QStringList prices{"20", "5", "98.5", "12", "9", "6", "7"};
    // The dishes are numbered 101 upwards, one per name, with the matching price.
    for (int i = 0; i < dishes; ++i) menu::dish(QStringLiteral("10%1").arg(i + 1), names[i], prices[i], "1");
    auto pos = openPos();
    auto* cp = child<QTableWidget>(pos.get(), "sg_cp");
    QCOMPARE(cp->rowCount(), rows);
    QCOMPARE(cp->columnCount(), 6);
    // Row 0 and column 5 are kept at size 0; the visible dish cells are 94 wide and 84 high.
    QCOMPARE(cp->rowHeight(0), 0);
    QCOMPARE(cp->rowHeight(1), 84);
    QCOMPARE(cp->columnWidth(0), 94);
    QCOMPARE(cp->columnWidth(5), 0);
    // Row 1 fills from the left with up to five dishes, so only the first min(dishes, 5) cells
    // hold items.
    for (int c = 0; c < 5; ++c) QCOMPARE(bool(cp->item(1, c)), c < dishes);
    for (int c = 0; c < 5; ++c) QCOMPARE(bool(cp->item(rows - 1, c)), c < lastRowFilled);
    // The pad's current row starts at 1, the first visible row.
    QCOMPARE(pos->dishPadCurrentRow(), 1);
    // Cell texts in GBK bytes: number and price centred to 10 (here 11), a
    // short name centred and followed by 10 blanks, a long one cut to 20 bytes.
    const QString sp = QStringLiteral(" ");
    // For 101, the number "101" gets four blanks on each side. 宫保鸡丁 is 8 GBK bytes, so centring it
    // to 10 adds one blank on each side before the 10 trailing blanks. The price shows as 20.00
    // with three blanks on each side.
    QCOMPARE(cp->item(1, 0)->text(), sp.repeated(4) + "101" + sp.repeated(4) + " 宫保鸡丁 " + sp.repeated(10) +
                                         sp.repeated(4) + "   20.00   ");
    // 汤 is 2 GBK bytes, so centring it to 10 puts four blanks on each side. The blank run before
    // the price is six instead of four, and 5.00 is padded to 10.
    QCOMPARE(cp->item(1, 1)->text(), sp.repeated(4) + "102" + sp.repeated(4) + "    汤    " + sp.repeated(10) +
                                         sp.repeated(6) + "   5.00   ");
    // The 24-byte name is cut to its first 20 bytes, ten characters, with no blanks after it. The
    // price keeps the form 98.5 it was stored in.
    QCOMPARE(cp->item(1, 2)->text(), sp.repeated(4) + "103" + sp.repeated(4) + "北京烤鸭配荷叶饼和甜" + "   98.5   ");
}

void tst_pos::entryBoxFollowsPads() {
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    standardMenu();
    auto pos = openPos();
    auto* cp = child<QTableWidget>(pos.get(), "sg_cp");
    // The first dish cell, trimmed, begins with its number 101.
    QCOMPARE(cp->item(1, 0)->data(Qt::DisplayRole).toString().trimmed().left(3), QStringLiteral("101"));
    // Typing "2" while category 2 exists switches the dish pad to it.
    QTest::keyClick(entryBox(pos.get()), Qt::Key_2);
    QCOMPARE(pos->selectedCategory(), QPoint(1, 0));
    QVERIFY(cp->item(1, 0)->text().contains(QStringLiteral("201")));
    QCOMPARE(pos->selectedDish(), QPoint(-1, -1));
    // Typing a dish number of the shown category highlights it.
    QTest::keyClicks(entryBox(pos.get()), QStringLiteral("02"));
    QCOMPARE(pos->selectedDish(), QPoint(1, 1));
    // Enter adds the picked dish to the sheet, then empties the entry box and drops the highlight.
    QTest::keyClick(entryBox(pos.get()), Qt::Key_Return);
    QCOMPARE(pos->sheet().cell(0, Name), QStringLiteral("米饭"));
    QCOMPARE(pos->fieldText("edt_cpno"), QString());
    QCOMPARE(pos->selectedDish(), QPoint(-1, -1));
    // A barcode finds its dish.
    ringUp(pos.get(), QStringLiteral("6901234500011"));
    QCOMPARE(pos->sheet().lineCount(), 2);
    QCOMPARE(pos->sheet().cell(1, DishNo), QStringLiteral("201"));
    QCOMPARE(pos->sheet().cell(1, Kitchen), QStringLiteral("厨打"));
    // Unknown numbers are refused and the text stays selected.
    env.messages.clear();
    // The refused code is left selected, so the next keystroke replaces it; the sheet is
    // unchanged.
    ringUp(pos.get(), QStringLiteral("999"));
    QCOMPARE(env.messages.texts(), QStringList{QStringLiteral("无此商品！")});
    QCOMPARE(entryBox(pos.get())->selectedText(), QStringLiteral("999"));
    QCOMPARE(pos->sheet().lineCount(), 2);
    entryBox(pos.get())->clear();
    // Enter with an empty box gives a different message from an unknown number.
    QTest::keyClick(entryBox(pos.get()), Qt::Key_Return);
    QCOMPARE(env.messages.last(), QStringLiteral("没有菜品！"));
    // Page Down / Page Up move the dish pad's current row.
    QTest::keyClick(entryBox(pos.get()), Qt::Key_PageDown);
    QCOMPARE(pos->dishPadCurrentRow(), cp->rowCount() - 1);
    QTest::keyClick(entryBox(pos.get()), Qt::Key_PageUp);
    QCOMPARE(pos->dishPadCurrentRow(), 1);
}

void tst_pos::padClicks() {
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    standardMenu();
    auto pos = openPos();
    auto* lb = child<QTableWidget>(pos.get(), "sg_lb");
    auto* cp = child<QTableWidget>(pos.get(), "sg_cp");
    // The typed "55" shows that clicking a category also empties the entry box.
    QTest::keyClicks(entryBox(pos.get()), QStringLiteral("55"));
    QTest::mouseClick(lb->viewport(), Qt::LeftButton, {}, cellCentre(lb, 0, 1));
    QCOMPARE(pos->selectedCategory(), QPoint(1, 0));
    QCOMPARE(pos->fieldText("edt_cpno"), QString());
    QVERIFY(cp->item(1, 2)->text().contains(QStringLiteral("203")));
    // A single click only fills the entry boxes.
    QTest::mouseClick(cp->viewport(), Qt::LeftButton, {}, cellCentre(cp, 1, 2));
    QCOMPARE(pos->selectedDish(), QPoint(2, 1));
    QCOMPARE(pos->fieldText("edt_cpno"), QStringLiteral("203"));
    QCOMPARE(pos->fieldText("edt_cpmc"), QStringLiteral("例汤"));
    QCOMPARE(pos->fieldText("edt_sj"), QStringLiteral("5.00"));
    QCOMPARE(pos->fieldText("edt_sl"), QStringLiteral("1"));
    QCOMPARE(entryBox(pos.get())->selectedText(), QStringLiteral("203"));
    QVERIFY(!pos->sheet().hasLines());
    // A click on an empty cell picks nothing.
    QTest::mouseClick(cp->viewport(), Qt::LeftButton, {}, cellCentre(cp, 2, 4));
    QCOMPARE(pos->fieldText("edt_cpno"), QStringLiteral("203"));
    // A double click (a click, then the second press) adds the dish.
    QTest::mouseClick(cp->viewport(), Qt::LeftButton, {}, cellCentre(cp, 1, 0));
    QCOMPARE(pos->sheet().lineCount(), 1);
    QVERIFY(!pos->sheet().hasLines());
    // The double click adds dish 201 at the special price 18, not its listed 20, and records it as
    // the last picked dish.
    QTest::mouseDClick(cp->viewport(), Qt::LeftButton, {}, cellCentre(cp, 1, 0));
    QCOMPARE(pos->sheet().lineCount(), 1);
    QCOMPARE(pos->sheet().cell(0, DishNo), QStringLiteral("201"));
    QCOMPARE(pos->sheet().cell(0, UnitPrice), QStringLiteral("18"));
    QCOMPARE(pos->lastPickedDish(), QStringLiteral("201"));
}

// Runs without any menu, since only the box's input filter is checked.
void tst_pos::entryBoxTypesNumbersOnly() {
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    auto pos = openPos();
    QLineEdit* e = entryBox(pos.get());
    // A period is refused as the first character and refused again once the text already holds
    // one, so "12.5.3" becomes "12.53".
    QTest::keyClick(e, Qt::Key_Period);
    QCOMPARE(e->text(), QString());  // not first
    QTest::keyClicks(e, QStringLiteral("12.5.3"));
    QCOMPARE(e->text(), QStringLiteral("12.53"));  // not twice
    QTest::keyClicks(e, QStringLiteral("a;#"));
    QCOMPARE(e->text(), QStringLiteral("12.53"));
    // A keypad digit is accepted like a main-row digit; two backspaces then take "12.537" back to
    // "12.5".
    QTest::keyClick(e, Qt::Key_7, Qt::KeypadModifier);
    QTest::keyClick(e, Qt::Key_Backspace);
    QTest::keyClick(e, Qt::Key_Backspace);
    QCOMPARE(e->text(), QStringLiteral("12.5"));
    // Entering the read-only boxes hands the focus back to the entry box.
    pos->activateWindow();
    child<QLineEdit>(pos.get(), "edt_sl")->setFocus();
    QTRY_VERIFY(e->hasFocus());
}

void tst_pos::priceQuantityAndKitchenKeys() {
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    standardMenu();
    auto pos = openPos();
    ringUp(pos.get(), QStringLiteral("102"));
    ringUp(pos.get(), QStringLiteral("201"));
    // The line just rung up becomes current, so after two dishes the current line is 1.
    QCOMPARE(pos->sheet().current(), 1);
    // Up moves to line 1; not above it.
    QTest::keyClick(entryBox(pos.get()), Qt::Key_Up);
    QTest::keyClick(entryBox(pos.get()), Qt::Key_Up);
    QCOMPARE(pos->sheet().current(), 0);
    // "4.5" followed by keypad / sets both the regular and unit price of the current line and
    // empties the box.
    QTest::keyClicks(entryBox(pos.get()), QStringLiteral("4.5"));
    keypad(pos.get(), Qt::Key_Slash);
    QCOMPARE(pos->sheet().cell(0, RegularPrice), QStringLiteral("4.5"));
    QCOMPARE(pos->sheet().cell(0, UnitPrice), QStringLiteral("4.5"));
    QCOMPARE(pos->fieldText("edt_cpno"), QString());
    QTest::keyClicks(entryBox(pos.get()), QStringLiteral("3"));
    keypad(pos.get(), Qt::Key_Asterisk);
    QCOMPARE(pos->sheet().cell(0, Quantity), QStringLiteral("3"));
    QCOMPARE(pos->sheet().cell(0, Amount), QStringLiteral("13.5"));
    QCOMPARE(pos->fieldText("hjje"), QStringLiteral("31.5"));  // 13.5 + 18
    // A scanned barcode is no quantity.
    env.messages.clear();
    // A 13-digit barcode used as a quantity raises the same message twice, keeps the old quantity
    // 3, and empties the box.
    QTest::keyClicks(entryBox(pos.get()), QStringLiteral("6901234500011"));
    keypad(pos.get(), Qt::Key_Asterisk);
    QCOMPARE(env.messages.texts(), (QStringList{QStringLiteral("数量有误！"), QStringLiteral("数量有误！")}));
    QCOMPARE(pos->sheet().cell(0, Quantity), QStringLiteral("3"));
    QCOMPARE(pos->fieldText("edt_cpno"), QString());
    // Down moves, not beyond the last line.
    QTest::keyClick(entryBox(pos.get()), Qt::Key_Down);
    QTest::keyClick(entryBox(pos.get()), Qt::Key_Down);
    QCOMPARE(pos->sheet().current(), 1);
    // End switches the kitchen mark after OK; Cancel keeps it.
    env.messages.clear();
    // Answers are taken in order, one per question. The first End is cancelled and keeps the mark,
    // the second clears it, and the third restores it; each press asks the question again.
    env.messages.answers = {msg::Answer::Cancel, msg::Answer::Ok, msg::Answer::Ok};
    QTest::keyClick(entryBox(pos.get()), Qt::Key_End);
    QCOMPARE(pos->sheet().cell(1, Kitchen), QStringLiteral("厨打"));
    QTest::keyClick(entryBox(pos.get()), Qt::Key_End);
    QCOMPARE(pos->sheet().cell(1, Kitchen), QString());
    QTest::keyClick(entryBox(pos.get()), Qt::Key_End);
    QCOMPARE(pos->sheet().cell(1, Kitchen), QStringLiteral("厨打"));
    QCOMPARE(env.messages.texts(), QStringList(3, QStringLiteral("您是否要修改厨打？")));
    // Without an operand the keys do nothing.
    keypad(pos.get(), Qt::Key_Slash);
    QCOMPARE(pos->sheet().cell(1, UnitPrice), QStringLiteral("18"));
}

void tst_pos::deletingLinesAndSetMeals() {
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    standardMenu();
    auto pos = openPos();
    // Nothing to delete on an empty sheet: no question.
    QTest::keyClick(entryBox(pos.get()), Qt::Key_Delete);
    QVERIFY(env.messages.shown.isEmpty());
    ringUp(pos.get(), QStringLiteral("102"));
    ringUp(pos.get(), QStringLiteral("301"));
    ringUp(pos.get(), QStringLiteral("201"));
    // The six lines are 102, 301 with its three components, and 201; zsl counts all six lines.
    QCOMPARE(pos->sheet().lineCount(), 6);
    QCOMPARE(pos->fieldText("zsl"), QStringLiteral("6"));
    pos->sheet().setCurrent(1);
    env.messages.answers = {msg::Answer::Cancel};
    QTest::keyClick(entryBox(pos.get()), Qt::Key_Delete);
    // The question names the line as number-name with (套菜) for a set meal; Cancel keeps all six
    // lines.
    QCOMPARE(env.messages.last(), QStringLiteral("您确实要删除\"301-商务套餐(套菜)\""));
    QCOMPARE(pos->sheet().lineCount(), 6);
    // OK: the set meal goes with its three component lines (tool button 删菜Del).
    env.messages.answers = {msg::Answer::Ok};
    // SpeedButton2 does what Delete does. With OK, 301 and its three components go, leaving 102
    // and 201. The current line moves to 201 at index 1, the total becomes 6 + 18 = 24, and the
    // grid shrinks to match.
    child<QToolButton>(pos.get(), "SpeedButton2")->click();
    QCOMPARE(pos->sheet().lineCount(), 2);
    QCOMPARE(pos->sheet().cell(1, DishNo), QStringLiteral("201"));
    QCOMPARE(pos->sheet().current(), 1);
    QCOMPARE(pos->fieldText("hjje"), QStringLiteral("24"));
    QCOMPARE(child<QTableView>(pos.get(), "sg")->model()->rowCount(), 2);
    // Delete in the order grid: no question, component lines stay.
    ringUp(pos.get(), QStringLiteral("301"));
    pos->sheet().setCurrent(2);
    pos->sheetChanged();
    env.messages.clear();
    auto* sg = child<QTableView>(pos.get(), "sg");
    QTest::keyClick(sg, Qt::Key_Delete);
    QVERIFY(env.messages.shown.isEmpty());
    QCOMPARE(pos->sheet().lineCount(), 5);
    QCOMPARE(pos->sheet().cell(2, UnitPrice), QStringLiteral("套菜"));
    QCOMPARE(pos->fieldText("hjje"), QStringLiteral("24"));
}

void tst_pos::totalsOnScreen() {
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    standardMenu();
    // fenset is changed before opening this time, so it applies: sums are shown with one decimal.
    QVERIFY(db::exec(QStringLiteral("update pos_set set fenset=?"), {"四舍五入"}));
    auto pos = openPos();
    ringUp(pos.get(), QStringLiteral("201"));
    ringUp(pos.get(), QStringLiteral("101"));
    // Quantity 1.5 on 101 at 8 gives 12.0, so the total is 18 + 12.0 = 30.0. zsl counts two lines,
    // and the category summary shows 1份 for the line with 1.5.
    pos->sheet().setCell(1, Quantity, QStringLiteral("1.5"));
    pos->Recalc();
    // 18 + 12.0
    QCOMPARE(pos->fieldText("hjje"), QStringLiteral("30.0"));
    QCOMPARE(pos->fieldText("zhjje"), QStringLiteral("30.0"));
    // The total label drops the decimal and shows 30元.
    QCOMPARE(pos->fieldText("lzj"), QStringLiteral(" 合计：30元 "));
    QCOMPARE(pos->fieldText("hj"), QStringLiteral("凉菜:1份 热菜:1份 "));
    QCOMPARE(pos->fieldText("zsl"), QStringLiteral("2"));
    QCOMPARE(pos->fieldText("zjfz"), QStringLiteral("30"));
    QCOMPARE(pos->fieldText("l_bcjf"), QString());
    // The large amount panel follows hjje and stays centred.
    auto* panel = child<QLabel>(pos.get(), "p_je");
    QCOMPARE(panel->text(), QStringLiteral("30.0"));
    // "30.0" has four characters, so the panel is 4 × 48 + 36 = 228 wide, and its x puts it in the
    // middle of the screen.
    QCOMPARE(panel->width(), 4 * 48 + 36);
    QCOMPARE(panel->x(), (pos->width() - panel->width()) / 2);
    // A member card set after entry applies the member price; removing it
    // (which also clears the member text) raises the total again.
    pos->setFieldText("hykno", QStringLiteral("8001"));
    pos->setFieldText("l_hyk", QStringLiteral("当前积分:10  剩余钱数:0"));
    pos->Recalc();
    QCOMPARE(pos->sheet().cell(0, UnitPrice), QStringLiteral("16"));
    QCOMPARE(pos->fieldText("hjje"), QStringLiteral("28.0"));
    QCOMPARE(pos->fieldText("l_bcjf"), QStringLiteral("本次积分:1"));
    QCOMPARE(pos->SalePoints(), QStringLiteral("1"));
    // A blank card number clears l_hyk at once. The next Recalc() restores 201 to 18, the total to
    // 30.0, and clears the points text.
    pos->setFieldText("hykno", QStringLiteral(" "));
    QCOMPARE(pos->fieldText("l_hyk"), QString());
    pos->Recalc();
    QCOMPARE(pos->fieldText("hjje"), QStringLiteral("30.0"));
    QCOMPARE(pos->fieldText("l_bcjf"), QString());
}

// origin picks how the switch is pressed, refund says whether the test starts in the refund state,
// and message is the refusal expected while lines exist. The button and the entry-box T share one
// wording, and the grid's T uses another.
void tst_pos::refundSwitch_data() {
    QTest::addColumn<QString>("origin");
    QTest::addColumn<bool>("refund");
    QTest::addColumn<QString>("message");
    auto row = [](const char* name, const char* origin, bool refund, const char* message) {
        testdb::addRows(
            [&](const QByteArray& tag) {
                QTest::newRow(tag) << QString::fromLatin1(origin) << refund << QString::fromUtf8(message);
            },
            name);
    };
    row("button in sale", "button", false, "菜品销售中不能退货，请结帐或清除商品，然后进入退货状态！");
    row("key T in refund", "key", true, "商菜品退货中不能销售，请结帐或清除商品，然后进入销售状态！");
    row("grid t in sale", "grid", false, "商品销售中不能退货，请结帐或清除商品，然后进入退货状态！");
    row("grid t in refund", "grid", true, "商品退货中不能销售，请结帐或清除商品，然后进入销售状态！");
}

void tst_pos::refundSwitch() {
    QFETCH(QString, origin);
    QFETCH(bool, refund);
    QFETCH(QString, message);
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    standardMenu();
    auto pos = openPos();
    auto* sg = child<QTableView>(pos.get(), "sg");
    auto* state = child<QLineEdit>(pos.get(), "zhuangtai");
    // The grid receives a plain T click, which types "t", while the entry box gets the T key.
    const auto doSwitch = [&] {
        if (origin == QLatin1String("button")) child<QToolButton>(pos.get(), "SpeedButton6")->click();
        else if (origin == QLatin1String("key")) QTest::keyClick(entryBox(pos.get()), Qt::Key_T);
        else QTest::keyClick(sg, Qt::Key_T);  // types "t"
    };
    const QString from = refund ? QStringLiteral("退货") : QStringLiteral("销售");
    const QString to = refund ? QStringLiteral("销售") : QStringLiteral("退货");
    // The refund state is entered with the button while the sheet is still empty, which is the
    // only time the switch is allowed.
    if (refund) child<QToolButton>(pos.get(), "SpeedButton6")->click();
    QCOMPARE(pos->fieldText("zhuangtai"), from);
    // With lines the switch is refused.
    ringUp(pos.get(), QStringLiteral("201"));
    // A dish rung up in the refund state gets no kitchen mark, while in sale it gets 厨打.
    QCOMPARE(pos->sheet().cell(0, Kitchen), refund ? QString() : QStringLiteral("厨打"));
    env.messages.clear();
    doSwitch();
    QCOMPARE(env.messages.texts(), QStringList{message});
    QCOMPARE(pos->fieldText("zhuangtai"), from);
    // On an empty sheet it switches, and the colours follow.
    pos->sheet().clear();
    pos->Recalc();
    doSwitch();
    QCOMPARE(pos->fieldText("zhuangtai"), to);
    const QColor red(Qt::red);
    // In the refund state both the state box and the grid draw their text red; in sale neither
    // does.
    QCOMPARE(state->palette().color(QPalette::Text) == red, to == QStringLiteral("退货"));
    QCOMPARE(sg->palette().color(QPalette::Text) == red, to == QStringLiteral("退货"));
    // ResetHeader returns to 销售.
    pos->ResetHeader();
    QCOMPARE(pos->fieldText("zhuangtai"), QStringLiteral("销售"));
    QVERIFY(state->palette().color(QPalette::Text) != red);
}

// Each row places a quantity on a line, then gives the number of "数量有误！" messages expected and the
// value the cell keeps. 9999 passes; 10000, a text longer than 11 characters, and a barcode are
// cleared. The check does not run on the last line.
void tst_pos::gridQuantityRules_data() {
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("quantity");
    QTest::addColumn<int>("messages");
    QTest::addColumn<QString>("kept");
    auto row = [](const char* name, int line, const char* quantity, int messages, const char* kept) {
        testdb::addRows(
            [&](const QByteArray& tag) {
                QTest::newRow(tag) << line << QString::fromLatin1(quantity) << messages << QString::fromLatin1(kept);
            },
            name);
    };
    row("9999 kept", 0, "9999", 0, "9999");
    row("above 9999", 0, "10000", 1, "");
    row("longer than 11", 0, "0.3333333333", 1, "");
    row("barcode told twice", 0, "6901234500011", 2, "");
    row("last line not checked", 1, "10000", 0, "10000");
}

void tst_pos::gridQuantityRules() {
    QFETCH(int, line);
    QFETCH(QString, quantity);
    QFETCH(int, messages);
    QFETCH(QString, kept);
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    standardMenu();
    auto pos = openPos();
    ringUp(pos.get(), QStringLiteral("101"));
    ringUp(pos.get(), QStringLiteral("102"));
    pos->sheet().setCell(line, Quantity, quantity);
    pos->sheet().setCurrent(line);
    pos->sheetChanged();
    env.messages.clear();
    auto* sg = child<QTableView>(pos.get(), "sg");
    // The check runs when a key is released in the grid, so any letter serves to trigger it.
    QTest::keyClick(sg, Qt::Key_Q);  // any key released in the grid
    QCOMPARE(env.messages.texts(), QStringList(messages, QStringLiteral("数量有误！")));
    QCOMPARE(pos->sheet().cell(line, Quantity), kept);
    QCOMPARE(pos->sheet().currentColumn(), line == 1 ? int(DishNo) : int(Quantity));
    // Column 6 recalculates; the last line (column 1) keeps its amount until the next recalculation.
    QCOMPARE(pos->sheet().cell(line, Amount),
             line == 0 ? (Decimal::fromText(kept) * Decimal(8)).toFixed(1) : QStringLiteral("6.0"));
}

void tst_pos::gridKeys() {
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    standardMenu();
    auto pos = openPos();
    auto* sg = child<QTableView>(pos.get(), "sg");
    ringUp(pos.get(), QStringLiteral("101"));
    ringUp(pos.get(), QStringLiteral("102"));
    ringUp(pos.get(), QStringLiteral("203"));
    // Up in the grid, then the release makes column 6 current.
    QTest::keyClick(sg, Qt::Key_Up);
    QCOMPARE(pos->sheet().current(), 1);
    QCOMPARE(pos->sheet().currentColumn(), int(Quantity));
    QCOMPARE(sg->currentIndex().row(), 1);
    // Enter in column 6 with no quantity: "必须有数量！" and the cell is cleared.
    pos->sheet().setCell(1, Quantity, QStringLiteral("0"));
    env.messages.clear();
    QTest::keyClick(sg, Qt::Key_Return);
    QCOMPARE(env.messages.texts(), QStringList{QStringLiteral("必须有数量！")});
    QCOMPARE(pos->sheet().cell(1, Quantity), QString());
    QCOMPARE(pos->sheet().cell(1, Amount), QStringLiteral("0.0"));
    // With a quantity Enter goes to the last line, column 1.
    pos->sheet().setCell(1, Quantity, QStringLiteral("2"));
    pos->sheet().setCurrent(1);
    pos->sheet().setCurrentColumn(Quantity);
    // Press and release are sent apart so the move is checked before the release runs its own
    // handling. With quantity 2, Enter goes to the last line's dish-number column, and the total
    // is 8 + 12 + 5 = 25.
    QTest::keyPress(sg, Qt::Key_Return);
    QCOMPARE(pos->sheet().current(), 2);
    QCOMPARE(pos->sheet().currentColumn(), int(DishNo));
    QCOMPARE(pos->fieldText("hjje"), QStringLiteral("25"));  // 8 + 12 + 5
    QTest::keyRelease(sg, Qt::Key_Return);
    // X shows and hides the large amount panel.
    auto* panel = child<QLabel>(pos.get(), "p_je");
    // Each X toggles the large amount panel.
    QTest::keyClick(sg, Qt::Key_X);
    QVERIFY(panel->isVisible());
    QTest::keyClick(sg, Qt::Key_X);
    QVERIFY(!panel->isVisible());
    // Space clears the last-sale labels.
    pos->setFieldText("lyf", QStringLiteral("50"));
    pos->setFieldText("lzl", QStringLiteral("10"));
    QTest::keyClick(sg, Qt::Key_Space);
    QCOMPARE(pos->fieldText("lyf"), QString());
    QCOMPARE(pos->fieldText("lzl"), QString());
    // D, R and F ask and change nothing; other letters are discarded.
    env.messages.clear();
    // D, R and F each ask once and use up the answers in order; A asks nothing. None of them
    // changes the three lines.
    env.messages.answers = {msg::Answer::Yes, msg::Answer::Yes, msg::Answer::No};
    QTest::keyClick(sg, Qt::Key_D);
    QTest::keyClick(sg, Qt::Key_R);
    QTest::keyClick(sg, Qt::Key_F);
    QTest::keyClick(sg, Qt::Key_A);
    QCOMPARE(env.messages.texts(), (QStringList{QStringLiteral("您是否要执行单机操作！"),
                                                QStringLiteral("您是否要执行联网操作！"),
                                                QStringLiteral("您是否要交换数据！")}));
    QCOMPARE(pos->sheet().lineCount(), 3);
    // * makes column 6 current on a line with a dish.
    pos->sheet().setCurrent(0);
    pos->sheet().setCurrentColumn(DishNo);
    // On a line with a dish, keypad * makes the quantity column current on the press; the release
    // is sent after the check.
    QTest::keyPress(sg, Qt::Key_Asterisk, Qt::KeypadModifier);
    QCOMPARE(pos->sheet().currentColumn(), int(Quantity));
    QTest::keyRelease(sg, Qt::Key_Asterisk, Qt::KeypadModifier);
    // Clicking the grid picks the line and hands the focus to the entry box.
    auto* view = sg->viewport();
    QTest::mouseClick(view, Qt::LeftButton, {}, sg->visualRect(sg->model()->index(2, 2)).center());
    QCOMPARE(pos->sheet().current(), 2);
    QTRY_VERIFY(entryBox(pos.get())->hasFocus());
}

void tst_pos::cancelSheet() {
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    standardMenu();
    auto pos = openPos();
    ringUp(pos.get(), QStringLiteral("101"));
    // A member card and l_zh text are set so the test can show that a cancelled sheet clears them
    // too.
    pos->setFieldText("hykno", QStringLiteral("8001"));
    pos->setFieldText("l_zh", QStringLiteral("8"));
    // Cancel keeps the sheet, but the entry box is already cleared.
    QTest::keyClicks(entryBox(pos.get()), QStringLiteral("12"));
    env.messages.answers = {msg::Answer::Cancel};
    QTest::keyClick(entryBox(pos.get()), Qt::Key_V);
    QCOMPARE(env.messages.last(), QStringLiteral("您确实要删除当前单据？"));
    QVERIFY(pos->sheet().hasLines());
    QCOMPARE(pos->fieldText("edt_cpno"), QString());
    // OK empties the sheet and the header.
    env.messages.answers = {msg::Answer::Ok};
    // SpeedButton1 asks the same question. With OK the sheet keeps only its empty line, the card
    // and l_zh are emptied, and the total shows "0".
    child<QToolButton>(pos.get(), "SpeedButton1")->click();
    QVERIFY(!pos->sheet().hasLines());
    QCOMPARE(pos->sheet().lineCount(), 1);
    QCOMPARE(pos->fieldText("hykno"), QString());
    QCOMPARE(pos->fieldText("l_zh"), QString());
    QCOMPARE(pos->fieldText("hjje"), QStringLiteral("0"));
}

void tst_pos::closingAndLoggingInAgain() {
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    standardMenu();
    // A second user 2001 with an empty password is added for the login that follows.
    QVERIFY(db::exec(QStringLiteral("insert into userinfo(userid,usermc,pass) values(?,?,?)"),
                     {"2001", "收银员", ""}));
    session().operName = QStringLiteral("1001");
    session().loggedIn = 1;
    auto pos = openPos();
    // The screen is hidden so exec() shows it again and starts its own event loop; the callback
    // below runs while exec() is in progress.
    pos->hide();
    auto* sg = child<QTableView>(pos.get(), "sg");
    // The QPointer becomes null if the screen is deleted during exec(), which the QVERIFY after
    // exec() checks.
    QPointer<Tform_pos> guard(pos.get());
    bool loginShown = false, visibleAgain = false;
    QString operAfter;
    modal::whenShown([&](QWidget*) {
        // With lines every way out is refused.
        ringUp(pos.get(), QStringLiteral("101"));
        QTest::keyClick(entryBox(pos.get()), Qt::Key_Escape);
        child<QToolButton>(pos.get(), "SpeedButton8")->click();
        QTest::keyClick(sg, Qt::Key_Escape);
        pos->reject();
        QVERIFY(pos->isVisible());
        pos->sheet().clear();
        pos->Recalc();
        // On an empty sheet Esc in the grid hides the screen and asks for a login.
        modal::whenShown([&](QWidget* w) {
            auto* login = qobject_cast<Tform_logo*>(w);
            loginShown = login && !pos->isVisible();
            if (!login) return;
            login->com1->setText(QStringLiteral("2001"));
            login->Edit2->clear();
            login->confirm();
        });
        // When this Esc returns, the login has finished; the screen is visible again and reports
        // operator 2001.
        QTest::keyClick(sg, Qt::Key_Escape);
        visibleAgain = pos->isVisible();
        operAfter = pos->operatorId();
        // 退出Esc on an empty sheet closes the screen.
        child<QToolButton>(pos.get(), "SpeedButton8")->click();
    });
    // exec() returns Accepted once SpeedButton8 closes the empty screen, and the screen object is
    // still alive afterwards.
    const int result = pos->exec();
    QVERIFY(guard);
    QCOMPARE(result, int(QDialog::Accepted));
    QCOMPARE(env.messages.texts(), (QStringList{QStringLiteral("有菜品存在，不能退出！"),
                                                QStringLiteral("有菜品存在，不能退出！"),
                                                QStringLiteral("有商品存在，不能退出！"),
                                                QStringLiteral("有菜品存在，不能退出！")}));
    QVERIFY(loginShown);
    QVERIFY(visibleAgain);
    QCOMPARE(operAfter, QStringLiteral("2001"));
    // The title bar already carries the new operator after the login.
    QVERIFY(pos->windowTitle().contains(QStringLiteral("收银员：2001--")));
}

// QTEST_MAIN creates the application object and runs every private slot; the .moc include supplies
// the Q_OBJECT code for tst_pos.
QTEST_MAIN(tst_pos)
#include "tst_pos.moc"
