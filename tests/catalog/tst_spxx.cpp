// 菜品信息管理 through the real window, its dialog and the dish lookup:
// numbering, saving with the messages, member price kept, deleting, the
// category tree with "其它", the lookup's conditions and sorting, 查找.
#include "catalog/dishlookup.h"
#include "catalog/dishwindow.h"
#include "catalog/dishdialog.h"
#include "screenhelp.h"
#include "support/modal.h"
#include "support/testdb.h"
#include "support/testenv.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>

using msg::Answer;

// Each private slot is a test; the Qt test runner pairs a slot with the one named like it plus
// "_data" and runs it once for every row that _data adds. Most _data slots here take all their
// rows from testdb::addRows(), so those tests run once for each row the helper adds.
class tst_spxx : public QObject {
    Q_OBJECT
private slots:
    void numbering_data();
    void numbering();
    void numberTypedByHandStays_data() { testdb::addRows(); }
    void numberTypedByHandStays();
    void editorSavesChangesAndDeletes_data() { testdb::addRows(); }
    void editorSavesChangesAndDeletes();
    void refusedInserts_data();
    void refusedInserts();
    void categoryTreeAndOthers_data() { testdb::addRows(); }
    void categoryTreeAndOthers();
    void dialogAddsOneAfterAnother_data() { testdb::addRows(); }
    void dialogAddsOneAfterAnother();
    void dialogModifiesKeepingMemberPrice_data() { testdb::addRows(); }
    void dialogModifiesKeepingMemberPrice();
    void lookupConditionsAndSorting_data() { testdb::addRows(); }
    void lookupConditionsAndSorting();
    void findTakesOverTheLookup_data() { testdb::addRows(); }
    void findTakesOverTheLookup();
    void closingAsksForUnsavedChanges_data() { testdb::addRows(); }
    void closingAsksForUnsavedChanges();
    void exportWritesTheGrid_data() { testdb::addRows(); }
    void exportWritesTheGrid();
};

namespace {
// Owns one real dish window and holds pointers to its controls, found by object name. w is
// declared first, so it is built before the member initializers below look the controls up; moving
// it lower would make those lookups search a window that does not exist yet.
struct Window {
    Tform_spxx w;
    QComboBox* lb = control<QComboBox>(&w, "edt_lb");
    QLineEdit* bh = control<QLineEdit>(&w, "edt_bh");
    QLineEdit* mc = control<QLineEdit>(&w, "edt_mc");
    QComboBox* dw = control<QComboBox>(&w, "edt_dw");
    QCheckBox* tc = control<QCheckBox>(&w, "ctc");
    QLineEdit* sj = control<QLineEdit>(&w, "edt_sj");
    QTreeWidget* tree = control<QTreeWidget>(&w, "tv1");
    ResultGrid* grid = control<ResultGrid>(&w, "DBGrid1");

    // The label must match an item exactly, as "code-->name". An unknown label gives findText -1,
    // which clears the selection instead of failing.
    void chooseCategory(const QString& label) { lb->setCurrentIndex(lb->findText(label)); }
    // Enter in the price box is 保存.
    void save() {
        // Focus is set first so the key press reaches the window the way a user's Enter in this
        // box would.
        sj->setFocus();
        QTest::keyClick(sj, Qt::Key_Return);
    }
};

// Builds prefix plus a two-digit, zero-padded number for every value from from to to, inclusive.
// For example, range("3", 1, 3) gives 301, 302, 303. rightJustified does not truncate, so a value
// of 100 would give "3100".
QStringList range(const char* prefix, int from, int to) {
    QStringList out;
    for (int i = from; i <= to; ++i) out << QString::fromUtf8(prefix) + QString::number(i).rightJustified(2, QLatin1Char('0'));
    return out;
}

// Reads the stored row of one dish by its number, passing the number as a bound parameter. The
// tests use it to check what a save or delete really wrote.
db::Result dish(const QString& spno) { return db::query(QStringLiteral("select * from spxx_info where spno=?"), {spno}); }
}  // namespace

// Each row gives a category, the dish numbers already stored in it, the number expected after
// Enter in the empty number box, and the single message expected, if any. The name goes to
// testdb::addRows, which makes the rows' tags.
void tst_spxx::numbering_data() {
    QTest::addColumn<QString>("category");
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<QString>("proposal");  // empty: the category is full or cannot be numbered
    QTest::addColumn<QString>("message");
    auto add = [](const char* name, const char* category, QStringList stored, const char* proposal, const char* message) {
        testdb::addRows([&](const QByteArray& tag) {
            QTest::newRow(tag.constData()) << QString::fromUtf8(category) << stored << QString::fromUtf8(proposal)
                                           << QString::fromUtf8(message);
        }, name);
    };
    const char* full = "该类别的商品已满！";
    // The first dish of category 3 gets suffix 01. With 301 to 398 stored, the next row expects
    // 399; with 399 also stored, no number is left and the full message is shown.
    add("first of a category", "3", {}, "301", "");
    add("last free number", "3", range("3", 1, 98), "399", "");
    add("category full", "3", range("3", 1, 99), "", full);
    // Category 0 checks that the leading zero survives, so 001 must not become 1, and that 009 is
    // followed by 010.
    add("category 0 first", "0", {}, "001", "");
    add("category 0 second", "0", {"001"}, "002", "");
    add("category 0 after 009", "0", range("0", 1, 9), "010", "");
    add("category 0 last", "0", range("0", 1, 98), "099", "");
    add("category 0 full", "0", range("0", 1, 99), "", full);
    // The greatest number is chosen as text. "301" sorts below "3100" because '0' < '1', so the
    // greatest is 3100 and 3101 is proposed. In the next row "399" sorts above "3100" because '9'
    // > '1', so 399 counts as last and the category is full.
    add("numbers compare as text", "3", {"301", "3100"}, "3101", "");
    add("text order makes full", "3", {"399", "3100"}, "", full);
    add("letter category first", "A", {}, "A01", "");
}

// Category 9, with its dish 901, is added beside the tested category. That way a proposal taken
// from the wrong category's dishes would show up as a wrong number.
void tst_spxx::numbering() {
    QFETCH(QString, category);
    QFETCH(QStringList, stored);
    QFETCH(QString, proposal);
    QFETCH(QString, message);
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    QVERIFY(addCategory(category, QStringLiteral("类") + category));
    QVERIFY(addCategory(QStringLiteral("9"), QStringLiteral("别的")));
    QVERIFY(addDish(QStringLiteral("901"), QStringLiteral("别的菜"), QStringLiteral("9")));
    for (const QString& n : stored) QVERIFY(addDish(n, QStringLiteral("菜") + n, category));
    Window f;
    QVERIFY(showActive(&f.w));
    f.chooseCategory(category + QStringLiteral("-->类") + category);
    f.bh->setFocus();
    QTest::keyClick(f.bh, Qt::Key_Return);  // leaving the empty number box proposes a number
    QCOMPARE(f.bh->text(), proposal);
    // After a proposal, focus moves on to the name box. After the full message, it goes back to
    // the category box so another category can be chosen.
    if (message.isEmpty()) {
        QVERIFY(env.messages.shown.isEmpty());
        QVERIFY(f.mc->hasFocus());
    } else {
        QCOMPARE(env.messages.texts(), QStringList({message}));
        QVERIFY(f.lb->hasFocus());
    }
}

// Covers three number-box cases: a letter category whose greatest number cannot be raised, a
// number typed by hand, and no category at all.
void tst_spxx::numberTypedByHandStays() {
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    QVERIFY(addCategory(QStringLiteral("A"), QStringLiteral("特色")));
    QVERIFY(addDish(QStringLiteral("A01"), QStringLiteral("特色菜"), QStringLiteral("A")));
    Window f;
    QVERIFY(showActive(&f.w));
    f.chooseCategory(QStringLiteral("A-->特色"));
    // The greatest number of a letter category is not an integer: said clearly, nothing proposed.
    f.bh->setFocus();
    QTest::keyClick(f.bh, Qt::Key_Return);
    QCOMPARE(f.bh->text(), QString());
    QCOMPARE(env.messages.shown.size(), 1);
    QCOMPARE(env.messages.shown[0].kind, msg::Kind::Error);
    // The error text names the offending number A01, so the check only needs it to contain that.
    QVERIFY(env.messages.last().contains(QStringLiteral("A01")));
    // A number typed by hand is taken as typed.
    env.messages.clear();
    f.bh->setFocus();
    typeText(f.bh, QStringLiteral("A-7"));
    QTest::keyClick(f.bh, Qt::Key_Return);
    QCOMPARE(f.bh->text(), QStringLiteral("A-7"));
    typeText(f.mc, QStringLiteral("手编"));
    f.save();
    QCOMPARE(env.messages.texts(), QStringList({"保存成功！"}));
    QCOMPARE(dish(QStringLiteral("A-7")).value(0, "lbno"), QStringLiteral("A"));
    // Without a category nothing is proposed.
    env.messages.clear();
    // Both the index and the edit text are cleared, so the editable box holds no category, neither
    // chosen nor typed.
    f.lb->setCurrentIndex(-1);
    f.lb->setEditText(QString());
    f.bh->setFocus();
    QTest::keyClick(f.bh, Qt::Key_Return);
    QCOMPARE(f.bh->text(), QString());
    QVERIFY(env.messages.shown.isEmpty());
}

// Walks one window through inserting, loading, changing, refreshing and deleting dishes. It checks
// both the stored rows and the state of the boxes after each step.
void tst_spxx::editorSavesChangesAndDeletes() {
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    QVERIFY(addCategory(QStringLiteral("1"), QStringLiteral("凉菜")));
    QVERIFY(db::exec(QStringLiteral("insert into spdw_info(lbno,lbmc) values('02','例'),('01','份')")));
    Window f;
    QVERIFY(showActive(&f.w));
    QCOMPARE(f.w.windowTitle(), QStringLiteral("菜品信息管理"));
    QCOMPARE(f.dw->count(), 2);
    QCOMPARE(f.dw->itemText(0), QStringLiteral("份"));
    QVERIFY(!f.grid->isOpen());  // empty until a category is chosen
    // A new dish typed with Enter from box to box.
    f.lb->setFocus();
    f.chooseCategory(QStringLiteral("1-->凉菜"));
    QTest::keyClick(f.lb, Qt::Key_Return);
    QVERIFY(f.bh->hasFocus());
    QTest::keyClick(f.bh, Qt::Key_Return);
    QCOMPARE(f.bh->text(), QStringLiteral("101"));
    typeText(f.mc, QStringLiteral("O'Brien's \"拍\"黄瓜"));
    QTest::keyClick(f.mc, Qt::Key_Return);
    QVERIFY(f.dw->hasFocus());
    f.dw->setCurrentIndex(1);
    QTest::keyClick(f.dw, Qt::Key_Return);
    QVERIFY(f.sj->hasFocus());
    // Typing goes key by key through the price box's filter: the leading ".", the "a" and the
    // second "." are each refused, which leaves 12.5.
    typeText(f.sj, QStringLiteral(".12.a.5"));  // a leading ".", a second "." and letters are refused
    QCOMPARE(f.sj->text(), QStringLiteral("12.5"));
    QTest::keyClick(f.sj, Qt::Key_Return);
    QCOMPARE(env.messages.texts(), QStringList({"保存成功！"}));
    db::Result r = dish(QStringLiteral("101"));
    QCOMPARE(r.size(), 1);
    QCOMPARE(r.value(0, "spmc"), QStringLiteral("O'Brien's \"拍\"黄瓜"));
    QCOMPARE(r.value(0, "lbno"), QStringLiteral("1"));
    QCOMPARE(r.value(0, "spdw"), QStringLiteral("例"));
    QCOMPARE(r.value(0, "sj"), QStringLiteral("12.5"));
    // On insert the member price hyj is copied from the price, and jj and tc are stored as 0 when
    // not given.
    QCOMPARE(r.value(0, "hyj"), QStringLiteral("12.5"));
    QCOMPARE(r.value(0, "jj"), QStringLiteral("0"));
    QCOMPARE(r.value(0, "tc"), QStringLiteral("0"));
    // Cleared for the next dish of the same category; the grid is not re-read.
    QCOMPARE(f.bh->text(), QString());
    QCOMPARE(f.mc->text(), QString());
    QCOMPARE(f.sj->text(), QString());
    QCOMPARE(f.lb->currentText(), QStringLiteral("1-->凉菜"));
    QVERIFY(f.lb->hasFocus());
    // The grid stays closed after an insert made before any tree node was clicked.
    QVERIFY(!f.grid->isOpen());
    // A set meal with an empty price.
    env.messages.clear();
    f.bh->setFocus();
    QTest::keyClick(f.bh, Qt::Key_Return);
    QCOMPARE(f.bh->text(), QStringLiteral("102"));
    typeText(f.mc, QStringLiteral("双人套餐"));
    // Ticking the set-meal box with no price typed stores tc 1 and a price of 0, as the next two
    // checks read back.
    f.tc->click();
    f.save();
    QCOMPARE(env.messages.texts(), QStringList({"保存成功！"}));
    QCOMPARE(dish(QStringLiteral("102")).value(0, "tc"), QStringLiteral("1"));
    QCOMPARE(dish(QStringLiteral("102")).value(0, "sj"), QStringLiteral("0"));

    // Loading a dish from the grid; its number cannot be typed over.
    QVERIFY(clickNode(f.tree, QStringLiteral("1-->凉菜")));
    QCOMPARE(column(f.grid, "spno"), QStringList({"101", "102"}));
    QCOMPARE(column(f.grid, "lbmc"), QStringList({"凉菜", "凉菜"}));
    clickRow(f.grid, 0);
    QCOMPARE(f.bh->text(), QStringLiteral("101"));
    QCOMPARE(f.sj->text(), QStringLiteral("12.5"));
    QCOMPARE(f.dw->currentText(), QStringLiteral("例"));
    QVERIFY(!f.tc->isChecked());
    // Typing into the number box of a loaded dish leaves it as it was, so a stored dish cannot be
    // given a new number here.
    typeText(f.bh, QStringLiteral("9"));
    QCOMPARE(f.bh->text(), QStringLiteral("101"));
    // A new price: the member price stays as it was.
    env.messages.clear();
    f.sj->clear();
    typeText(f.sj, QStringLiteral("15"));
    f.save();
    QCOMPARE(env.messages.texts(), QStringList({"保存成功！"}));
    r = dish(QStringLiteral("101"));
    QCOMPARE(r.value(0, "sj"), QStringLiteral("15"));
    QCOMPARE(r.value(0, "hyj"), QStringLiteral("12.5"));
    QCOMPARE(r.value(0, "jj"), QStringLiteral("0"));
    QCOMPARE(f.grid->currentValue(QStringLiteral("spno")), QStringLiteral("101"));
    QCOMPARE(f.grid->currentValue(QStringLiteral("sj")), QStringLiteral("15"));
    // A dish stored without member price gets the price on its next change.
    QVERIFY(db::exec(QStringLiteral("update spxx_info set hyj=null,jj=null where spno='102'")));
    press(&f.w, "sp_sx");
    QVERIFY(clickNode(f.tree, QStringLiteral("1-->凉菜")));
    clickRow(f.grid, 1);
    typeText(f.sj, QStringLiteral("30"));
    f.save();
    r = dish(QStringLiteral("102"));
    QCOMPARE(r.value(0, "hyj"), QStringLiteral("30"));
    QCOMPARE(r.value(0, "jj"), QStringLiteral("0"));

    // 删除: the grid is put on the dish before the deleted one.
    env.messages.clear();
    // Only the first confirmation is given Cancel, so the first 删除 keeps the dish. The second
    // press deletes it, as the next checks show.
    env.messages.answers = {Answer::Cancel};
    press(&f.w, "sp_delete");
    QCOMPARE(env.messages.texts(), QStringList({"是否要删除您选定的记录?"}));
    QCOMPARE(dish(QStringLiteral("102")).size(), 1);
    press(&f.w, "sp_delete");
    QCOMPARE(dish(QStringLiteral("102")).size(), 0);
    // With 102 gone, the grid is re-read, its current row is 101, and the edit boxes are emptied.
    QCOMPARE(column(f.grid, "spno"), QStringList({"101"}));
    QCOMPARE(f.grid->currentValue(QStringLiteral("spno")), QStringLiteral("101"));
    QCOMPARE(f.bh->text(), QString());
}

// Each row gives the category text and number typed, the single refusal expected, and the object
// name of the control that must get focus afterwards.
void tst_spxx::refusedInserts_data() {
    QTest::addColumn<QString>("category");
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    auto add = [](const char* name, const char* category, const char* number, const char* price, const char* message,
                  const char* focus) {
        testdb::addRows([&](const QByteArray& tag) {
            QTest::newRow(tag.constData()) << QString::fromUtf8(category) << QString::fromUtf8(number)
                                           << QString::fromUtf8(price) << QString::fromUtf8(message)
                                           << QString::fromUtf8(focus);
        }, name);
    };
    add("no category", "", "105", "8", "商品类别不能为空！", "edt_lb");
    add("no number", "1-->凉菜", "", "8", "商品编码不能为空！", "edt_bh");
    add("category not stored", "7-->没有", "701", "8", "类别编码不存在！", "edt_lb");
    // A label without "-->" has no code to take, so it is refused like a category that is not
    // stored.
    add("label without code", "凉菜", "105", "8", "类别编码不存在！", "edt_lb");
    // 101 is stored by the test itself, so this row hits the duplicate check after the category
    // has passed.
    add("number in use", "1-->凉菜", "101", "8", "该编码已存在！", "edt_bh");
}

void tst_spxx::refusedInserts() {
    QFETCH(QString, category);
    QFETCH(QString, number);
    QFETCH(QString, price);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    QVERIFY(addCategory(QStringLiteral("1"), QStringLiteral("凉菜")));
    QVERIFY(addDish(QStringLiteral("101"), QStringLiteral("拍黄瓜"), QStringLiteral("1")));
    Window f;
    QVERIFY(showActive(&f.w));
    // setEditText and setText put the values in directly, without key events, so labels missing
    // from the list can be entered and no number is proposed.
    f.lb->setEditText(category);
    f.bh->setText(number);
    typeText(f.mc, QStringLiteral("新菜"));
    typeText(f.sj, price);
    f.save();
    QCOMPARE(env.messages.texts(), QStringList({message}));
    QCOMPARE(QApplication::focusWidget()->objectName(), focus);
    // The count stays 1, only dish 101, which proves the refused save inserted nothing. The typed
    // name is kept for correction.
    QCOMPARE(cell(QStringLiteral("select count(*) from spxx_info")), QStringLiteral("1"));
    QCOMPARE(f.mc->text(), QStringLiteral("新菜"));  // typed values stay
}

void tst_spxx::categoryTreeAndOthers() {
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    QVERIFY(addCategory(QStringLiteral("2"), QStringLiteral("热菜")));
    QVERIFY(addCategory(QStringLiteral("1"), QStringLiteral("凉菜")));
    QVERIFY(addCategory(QStringLiteral("5"), QStringLiteral("酒水")));
    QVERIFY(addCategory(QStringLiteral("12"), QStringLiteral("两位")));
    QVERIFY(addDish(QStringLiteral("201"), QStringLiteral("鱼香肉丝"), QStringLiteral("2")));
    QVERIFY(addDish(QStringLiteral("101"), QStringLiteral("拍黄瓜"), QStringLiteral("1")));
    QVERIFY(addDish(QStringLiteral("501"), QStringLiteral("啤酒"), QStringLiteral("5"), QStringLiteral("6")));
    QVERIFY(addDish(QStringLiteral("1201"), QStringLiteral("两位菜"), QStringLiteral("12")));
    Window f;
    QVERIFY(showActive(&f.w));
    // One node per one-character category, in code order, then "其它"; the
    // category box offers every category.
    QCOMPARE(treeTexts(f.tree), QStringList({"1-->凉菜", "2-->热菜", "5-->酒水", "其它"}));
    QCOMPARE(f.lb->count(), 4);
    QVERIFY(clickNode(f.tree, QStringLiteral("1-->凉菜")));
    QCOMPARE(column(f.grid, "spno").size(), 2);  // 101 and the dish of category 12
    QVERIFY(clickNode(f.tree, QStringLiteral("其它")));
    // While every dish has a stored category, "其它" lists nothing.
    QVERIFY(f.grid->rows() == 0);
    // A deleted category leaves its dishes under "其它", with no category shown.
    QVERIFY(db::exec(QStringLiteral("delete from splb_info where lbno='5'")));
    press(&f.w, "sp_sx");
    QCOMPARE(treeTexts(f.tree), QStringList({"1-->凉菜", "2-->热菜", "其它"}));
    QVERIFY(clickNode(f.tree, QStringLiteral("其它")));
    QCOMPARE(column(f.grid, "spno"), QStringList({"501"}));
    QCOMPARE(column(f.grid, "lbmc"), QStringList({""}));
    // Loading it leaves the category box empty: 保存 asks for a category.
    f.chooseCategory(QStringLiteral("1-->凉菜"));
    // With nothing loaded, 删除 asks nothing and only clears the unsaved input, so no confirmation
    // has to be answered here.
    press(&f.w, "sp_delete");  // drops the unsaved input; the category box keeps its value
    QCOMPARE(f.lb->currentText(), QStringLiteral("1-->凉菜"));
    QVERIFY(env.messages.shown.isEmpty());
    clickRow(f.grid, 0);
    QCOMPARE(f.bh->text(), QStringLiteral("501"));
    QCOMPARE(f.lb->currentText(), QString());
    f.sj->clear();
    typeText(f.sj, QStringLiteral("7"));
    f.save();
    // The window's save of a loaded dish words this refusal with 菜品. The insert check in
    // refusedInserts and the dialog use 商品.
    QCOMPARE(env.messages.texts(), QStringList({"菜品类别不能为空！"}));
    QVERIFY(f.lb->hasFocus());
    // With a category chosen the dish moves there.
    env.messages.clear();
    f.chooseCategory(QStringLiteral("2-->热菜"));
    f.save();
    QCOMPARE(env.messages.texts(), QStringList({"保存成功！"}));
    QCOMPARE(dish(QStringLiteral("501")).value(0, "lbno"), QStringLiteral("2"));
    QCOMPARE(dish(QStringLiteral("501")).value(0, "sj"), QStringLiteral("7"));
    // Saving moves 501 to category 2, and the re-read "其它" grid is left empty.
    QCOMPARE(f.grid->rows(), 0);  // no longer under "其它"
}

// The dialog runs modally from sp_add, so its checks run inside the callback given to
// modal::whenShown. Test macros there would only return from the lambda and leave the dialog open,
// so failures are collected as text and checked after the press returns.
void tst_spxx::dialogAddsOneAfterAnother() {
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    QVERIFY(addCategory(QStringLiteral("1"), QStringLiteral("凉菜")));
    QVERIFY(addCategory(QStringLiteral("2"), QStringLiteral("热菜")));
    QVERIFY(db::exec(QStringLiteral("insert into spdw_info(lbno,lbmc) values('01','份')")));
    Window f;
    QVERIFY(showActive(&f.w));
    QString failure;
    modal::whenShown([&](QWidget* d) {
        auto check = [&](bool ok, const char* what) {
            // Only the first failure is kept, since later checks usually fail because of it.
            if (!ok && failure.isEmpty()) failure = QString::fromUtf8(what);
        };
        check(d->windowTitle() == QStringLiteral("商品信息编辑"), "caption");
        auto* lb = control<QComboBox>(d, "edt_lb");
        auto* bh = control<QLineEdit>(d, "edt_bh");
        auto* mc = control<QLineEdit>(d, "edt_mc");
        auto* dw = control<QComboBox>(d, "edt_dw");
        auto* sj = control<QLineEdit>(d, "edt_sj");
        check(lb->count() == 2 && dw->count() == 1 && bh->isEnabled(), "lists handed over, number box enabled");
        // Typing in the category box goes on to the number box.
        lb->setFocus();
        // A single "2" typed into the category box completes to 2-->热菜 and moves on to the number
        // box, with no Enter needed.
        typeText(lb->lineEdit(), QStringLiteral("2"));
        check(bh->hasFocus(), "typing a category moves to the number box");
        check(lb->currentText() == QStringLiteral("2-->热菜"), "category completed");
        QTest::keyClick(bh, Qt::Key_Return);
        check(bh->text() == QStringLiteral("201"), "first number proposed");
        check(mc->hasFocus(), "Enter moves to the name");
        typeText(mc, QStringLiteral("麻婆'豆腐'"));
        QTest::keyClick(mc, Qt::Key_Return);
        typeText(dw->lineEdit(), QStringLiteral("碗"));
        QTest::keyClick(dw, Qt::Key_Return);
        check(sj->hasFocus(), "Enter moves to the price");
        // The price takes numbers only: the Chinese text typed is dropped.
        typeText(sj, QStringLiteral("1元8"));
        check(sj->text() == QStringLiteral("18"), "price box takes digits only");
        check(env.messages.texts().isEmpty(), "nothing said while typing");
        press(d, "Button1");
        check(env.messages.last() == QStringLiteral("保存成功！"), "saved");
        // Blank for the next dish of the same category.
        check(bh->text().isEmpty() && mc->text().isEmpty() && sj->text().isEmpty() && dw->currentText().isEmpty(),
              "boxes blanked");
        check(lb->currentText() == QStringLiteral("2-->热菜"), "category stays");
        check(bh->hasFocus(), "focus in the number box");
        QTest::keyClick(bh, Qt::Key_Return);
        check(bh->text() == QStringLiteral("202"), "next number proposed");
        typeText(mc, QStringLiteral("回锅肉"));
        press(d, "Button1");
        // The same number again is refused.
        bh->setText(QStringLiteral("201"));
        typeText(mc, QStringLiteral("重复"));
        press(d, "Button1");
        check(env.messages.last() == QStringLiteral("该编码已存在！"), "duplicate refused");
        // Button2 is pressed last so the dialog ends and the press on sp_add can return to the
        // checks that follow.
        press(d, "Button2");
    });
    press(&f.w, "sp_add");
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    const db::Result r = dish(QStringLiteral("201"));
    QCOMPARE(r.value(0, "spmc"), QStringLiteral("麻婆'豆腐'"));
    QCOMPARE(r.value(0, "spdw"), QStringLiteral("碗"));
    QCOMPARE(r.value(0, "sj"), QStringLiteral("18"));
    QCOMPARE(r.value(0, "hyj"), QStringLiteral("18"));
    QCOMPARE(r.value(0, "jj"), QStringLiteral("0"));
    // 202 was saved with no price typed, so its price is stored as 0.
    QCOMPARE(dish(QStringLiteral("202")).value(0, "sj"), QStringLiteral("0"));
    // After the dialog the window re-reads its grid.
    QCOMPARE(column(f.grid, "spno"), QStringList({"201", "202"}));
}

// Dish 102 gets jj 3 so the checks can show that a change made through the dialog keeps jj and
// hyj, and changes only the price and the category.
void tst_spxx::dialogModifiesKeepingMemberPrice() {
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    QVERIFY(addCategory(QStringLiteral("1"), QStringLiteral("凉菜")));
    QVERIFY(addCategory(QStringLiteral("2"), QStringLiteral("热菜")));
    QVERIFY(addDish(QStringLiteral("101"), QStringLiteral("拍黄瓜"), QStringLiteral("1"), QStringLiteral("8")));
    QVERIFY(addDish(QStringLiteral("102"), QStringLiteral("皮蛋"), QStringLiteral("1"), QStringLiteral("9")));
    QVERIFY(db::exec(QStringLiteral("update spxx_info set jj=3 where spno='102'")));
    Window f;
    QVERIFY(showActive(&f.w));
    // 修改 needs a grid with rows.
    press(&f.w, "sp_sh");
    QVERIFY(!QApplication::activeModalWidget());
    QVERIFY(clickNode(f.tree, QStringLiteral("1-->凉菜")));
    f.grid->setCurrentRowIndex(1);
    QString failure;
    modal::whenShown([&](QWidget* d) {
        auto* lb = control<QComboBox>(d, "edt_lb");
        auto* bh = control<QLineEdit>(d, "edt_bh");
        auto* sj = control<QLineEdit>(d, "edt_sj");
        // The dialog must open disabled on the number box and filled from grid row 1, dish 102.
        if (bh->isEnabled() || bh->text() != QStringLiteral("102") || lb->currentText() != QStringLiteral("1-->凉菜") ||
            sj->text() != QStringLiteral("9"))
            failure = QStringLiteral("not filled from the current row");
        sj->clear();
        typeText(sj, QStringLiteral("11.5"));
        lb->setCurrentIndex(lb->findText(QStringLiteral("2-->热菜")));
        press(d, "Button1");
        // An empty category box is refused.
        lb->setCurrentIndex(-1);
        lb->setEditText(QString());
        press(d, "Button1");
        press(d, "Button2");
    });
    press(&f.w, "sp_sh");
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    QCOMPARE(env.messages.texts(), QStringList({"保存成功！", "商品类别不能为空！"}));
    const db::Result r = dish(QStringLiteral("102"));
    QCOMPARE(r.value(0, "sj"), QStringLiteral("11.5"));
    // The price rose to 11.5 but hyj stays 9, the value given when the dish was added, and jj
    // stays 3.
    QCOMPARE(r.value(0, "hyj"), QStringLiteral("9"));
    QCOMPARE(r.value(0, "jj"), QStringLiteral("3"));
    QCOMPARE(r.value(0, "lbno"), QStringLiteral("2"));
    // The grid is read again; the dish left the category, so it is not found in it.
    QCOMPARE(column(f.grid, "spno"), QStringList({"101"}));
}

// Opens the lookup on its own through run(). Inside the modal callback it checks each condition
// box, the category lookup and sorting by column title, and collects failures as text.
void tst_spxx::lookupConditionsAndSorting() {
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    QVERIFY(addCategory(QStringLiteral("1"), QStringLiteral("凉菜")));
    QVERIFY(addCategory(QStringLiteral("2"), QStringLiteral("热菜")));
    QVERIFY(addDish(QStringLiteral("201"), QStringLiteral("O'Brien 牛排"), QStringLiteral("2"), QStringLiteral("58")));
    QVERIFY(addDish(QStringLiteral("101"), QStringLiteral("拍黄瓜"), QStringLiteral("1"), QStringLiteral("12.5")));
    QVERIFY(addDish(QStringLiteral("102"), QStringLiteral("100%果汁"), QStringLiteral("1"), QStringLiteral("9")));
    // Category 9 is never added, so dish 901 is left out of the full query, which expects only
    // 101, 102 and 201.
    QVERIFY(addDish(QStringLiteral("901"), QStringLiteral("无类别"), QStringLiteral("9")));
    QVERIFY(db::exec(QStringLiteral("update spxx_info set tiaoma='6901234',jj=4,last_gys='G1' where spno='101'")));
    Tform_sp_cx d;
    QCOMPARE(d.windowTitle(), QStringLiteral("商品查询"));
    auto* grid = control<ResultGrid>(&d, "DBGrid1");
    auto* e1 = control<QLineEdit>(&d, "e1");
    auto* e3 = control<QLineEdit>(&d, "e3");
    auto* e4 = control<QLineEdit>(&d, "e4");
    auto* e5 = control<QLineEdit>(&d, "e5");
    auto* e6 = control<QLineEdit>(&d, "e6");
    QStringList failures;
    auto expect = [&](const QStringList& spnos, const char* what) {
        if (column(grid, "spno") != spnos)
            failures << QString::fromUtf8(what) + QStringLiteral(": ") + column(grid, "spno").join(QLatin1Char(','));
    };
    modal::whenShown([&](QWidget* w) {
        // 确定 before any 查询 does nothing.
        press(w, "BitBtn25");
        if (!w->isVisible()) failures << QStringLiteral("closed before a query");
        // Every dish of an existing category, by number.
        press(w, "BitBtn1");
        expect({"101", "102", "201"}, "all");
        // Enter in e1 queries: names containing the text, quotes and wildcards as typed.
        typeText(e1, QStringLiteral("o'brien"));
        QTest::keyClick(e1, Qt::Key_Return);
        expect({"201"}, "name with quote");
        e1->setText(QStringLiteral("0%"));
        QTest::keyClick(e1, Qt::Key_Return);
        // "100%果汁" is the only name containing 0 followed by %. Getting just 102 shows that % is
        // matched as a character.
        expect({"102"}, "percent sign taken literally");
        e1->setText(QStringLiteral("6901234"));
        QTest::keyClick(e1, Qt::Key_Return);
        expect({"101"}, "barcode");
        e1->clear();
        typeText(e4, QStringLiteral("12.5"));
        QTest::keyClick(e4, Qt::Key_Return);
        expect({"101"}, "price");
        e4->clear();
        typeText(e3, QStringLiteral("4"));
        typeText(e6, QStringLiteral("G1"));
        // Enter in e3 runs one query with both the cost 4 and the supplier G1, which only dish 101
        // has.
        QTest::keyClick(e3, Qt::Key_Return);
        expect({"101"}, "cost and supplier");
        e3->clear();
        e6->clear();
        // The category through its lookup.
        modal::whenShown([&](QWidget* c) {
            auto* cg = control<ResultGrid>(c, "DBGrid1");
            cg->setCurrentRowIndex(1);
            press(c, "BitBtn2");
        });
        press(w, "SpeedButton1");
        if (e5->text() != QStringLiteral("2")) failures << QStringLiteral("category lookup: ") + e5->text();
        press(w, "BitBtn1");
        expect({"201"}, "category");
        e5->clear();
        // e5 is cleared and the query run again, so all three dishes are listed before sorting.
        press(w, "BitBtn1");
        // A click on a title sorts; one toggle serves every column.
        QHeaderView* h = grid->horizontalHeader();
        auto clickTitle = [&](int section) {
            QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(h->sectionViewportPosition(section) + 5, 5));
        };
        // The prices are 9, 12.5 and 58. Sorted as numbers that is 102, 101, 201; sorted as text
        // it would be 101 (12.5), 201 (58), 102 (9).
        clickTitle(6);  // 售价 ascending, as numbers
        expect({"102", "101", "201"}, "price ascending");
        // A single direction flag serves every column. Clicking another title after an ascending
        // sort gives descending, and the next click on 售价 turns back to ascending.
        clickTitle(0);  // 商品编号, now descending
        expect({"201", "102", "101"}, "number descending");
        clickTitle(6);
        expect({"102", "101", "201"}, "price ascending again");
        // After the last sort, row 1 is dish 101, so confirming it makes run() return true, and
        // value() gives 101's number, name and price.
        grid->setCurrentRowIndex(1);
        press(w, "BitBtn25");
    });
    QVERIFY(d.run());
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QLatin1Char('\n'))));
    QCOMPARE(d.value(QStringLiteral("spno")), QStringLiteral("101"));
    QCOMPARE(d.value(QStringLiteral("spmc")), QStringLiteral("拍黄瓜"));
    QCOMPARE(d.value(QStringLiteral("sj")), QStringLiteral("12.5"));
    // The numeric boxes take the price rule.
    e3->clear();
    typeText(e3, QStringLiteral(".1x.2."));
    QCOMPARE(e3->text(), QStringLiteral("1.2"));
}

void tst_spxx::findTakesOverTheLookup() {
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    QVERIFY(addCategory(QStringLiteral("1"), QStringLiteral("凉菜")));
    QVERIFY(addDish(QStringLiteral("101"), QStringLiteral("拍黄瓜"), QStringLiteral("1"), QStringLiteral("8")));
    QVERIFY(addDish(QStringLiteral("102"), QStringLiteral("黄瓜汁"), QStringLiteral("1"), QStringLiteral("6")));
    QVERIFY(addDish(QStringLiteral("103"), QStringLiteral("花生"), QStringLiteral("1"), QStringLiteral("5")));
    Window f;
    QVERIFY(showActive(&f.w));
    // A changed dish is asked about first; Cancel keeps it and opens nothing.
    QVERIFY(clickNode(f.tree, QStringLiteral("1-->凉菜")));
    clickRow(f.grid, 2);
    // typeText adds to the loaded name, which gives 花生米 and marks the dish as changed.
    typeText(f.mc, QStringLiteral("米"));
    env.messages.answers = {Answer::Cancel};
    press(&f.w, "sp_search");
    QCOMPARE(env.messages.texts(), QStringList({"是否要保存当前信息的修改？"}));
    QCOMPARE(f.mc->text(), QStringLiteral("花生米"));
    // No: the lookup opens; confirmed, its result becomes the grid's and the dish is loaded.
    env.messages.answers = {Answer::No};
    modal::whenShown([&](QWidget* w) {
        typeText(control<QLineEdit>(w, "e1"), QStringLiteral("黄瓜"));
        press(w, "BitBtn1");
        control<ResultGrid>(w, "DBGrid1")->setCurrentRowIndex(1);
        press(w, "BitBtn25");
    });
    press(&f.w, "sp_search");
    QCOMPARE(column(f.grid, "spno"), QStringList({"101", "102"}));
    QCOMPARE(f.grid->currentValue(QStringLiteral("spno")), QStringLiteral("102"));
    QCOMPARE(f.bh->text(), QStringLiteral("102"));
    QCOMPARE(f.mc->text(), QStringLiteral("黄瓜汁"));
    QCOMPARE(f.lb->currentText(), QStringLiteral("1-->凉菜"));
    QCOMPARE(cell(QStringLiteral("select spmc from spxx_info where spno='103'")), QStringLiteral("花生"));
    // Loaded, not changed: 保存 does nothing; the grid's query stays the lookup's after a change.
    env.messages.clear();
    // A dish that was loaded but not changed saves nothing and shows nothing.
    f.save();
    QVERIFY(env.messages.shown.isEmpty());
    f.sj->clear();
    typeText(f.sj, QStringLiteral("6.5"));
    f.save();
    QCOMPARE(env.messages.texts(), QStringList({"保存成功！"}));
    // After a real save the grid is re-read with the lookup's query, so it still lists 101 and 102
    // rather than the whole category.
    QCOMPARE(column(f.grid, "spno"), QStringList({"101", "102"}));
    QCOMPARE(f.grid->currentValue(QStringLiteral("sj")), QStringLiteral("6.5"));
}

void tst_spxx::closingAsksForUnsavedChanges() {
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    QVERIFY(addCategory(QStringLiteral("1"), QStringLiteral("凉菜")));
    QVERIFY(addDish(QStringLiteral("101"), QStringLiteral("拍黄瓜"), QStringLiteral("1")));
    Window f;
    QVERIFY(showActive(&f.w));
    QVERIFY(clickNode(f.tree, QStringLiteral("1-->凉菜")));
    clickRow(f.grid, 0);
    typeText(f.mc, QStringLiteral("!"));
    env.messages.answers = {Answer::Cancel};
    // Cancel makes close() return false and keeps the window shown. Yes saves the changed name
    // before closing.
    QVERIFY(!f.w.close());
    QVERIFY(f.w.isVisible());
    env.messages.answers = {Answer::Yes};
    QVERIFY(f.w.close());
    QCOMPARE(cell(QStringLiteral("select spmc from spxx_info where spno='101'")), QStringLiteral("拍黄瓜!"));
}

void tst_spxx::exportWritesTheGrid() {
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    QVERIFY(addCategory(QStringLiteral("1"), QStringLiteral("凉菜")));
    QVERIFY(addDish(QStringLiteral("101"), QStringLiteral("拍黄瓜"), QStringLiteral("1")));
    Window f;
    QVERIFY(showActive(&f.w));
    QVERIFY(clickNode(f.tree, QStringLiteral("1-->凉菜")));
    // sp_preview writes the grid to a file named after the window and opens it once. The test
    // checks the recorded open and that the file under env.path is not empty.
    press(&f.w, "sp_preview");
    QCOMPARE(env.openedFiles.size(), 1);
    QCOMPARE(QFileInfo(env.openedFiles[0]).fileName(), QStringLiteral("菜品信息管理.xls"));
    QVERIFY(QFileInfo(env.path(QStringLiteral("菜品信息管理.xls"))).size() > 0);
}

// Supplies main, which creates the application object the windows need and runs each test slot
// with its data rows.
QTEST_MAIN(tst_spxx)
#include "tst_spxx.moc"
