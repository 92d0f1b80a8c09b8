// 套菜信息 through the real window and its component picker: the totals line,
// adding and removing components, duplicates, and edits typed into the grids.
#include "catalog/setmealwindow.h"
#include "screenhelp.h"
#include "support/modal.h"
#include "support/testdb.h"
#include "support/testenv.h"

#include <QGroupBox>
#include <QLineEdit>

class tst_tcxx : public QObject {
    Q_OBJECT
private slots:
    void totalsLine_data();
    void totalsLine();
    void pickerAddsComponents_data() { testdb::addRows(); }
    void pickerAddsComponents();
    void removingAComponent_data() { testdb::addRows(); }
    void removingAComponent();
    void gridEditsAreStored_data() { testdb::addRows(); }
    void gridEditsAreStored();
};

namespace {
// Members initialise in declaration order after w, so each lookup finds a child of the already
// built window: DBGrid2 lists set meals, DBGrid1 lists the current meal's components, and
// GroupBox2's title is the totals line.
struct Window {
    Tform_tcxx w;
    ResultGrid* meals = control<ResultGrid>(&w, "DBGrid2");
    ResultGrid* parts = control<ResultGrid>(&w, "DBGrid1");
    QGroupBox* partsBox = control<QGroupBox>(&w, "GroupBox2");
};

bool addPart(const QString& meal, const QString& part, const QString& sl) {
    // The CAST stores the quantity as a number rather than as text.
    return db::exec(QStringLiteral("insert into tccf(spno,cfno,sl) values(?,?,CAST(? AS NUMERIC))"), {meal, part, sl});
}

// Types into a grid cell through its editor, as a user does.
void typeIntoCell(ResultGrid* grid, int row, int column, const QString& text) {
    const QModelIndex i = grid->model()->index(row, column);
    grid->setCurrentIndex(i);
    grid->edit(i);
    auto* editor = qobject_cast<QLineEdit*>(grid->indexWidget(i));
    QVERIFY(editor);
    // Selecting all first makes the typed text replace the cell's value instead of being appended
    // to it.
    editor->selectAll();
    typeText(editor, text);
}
}  // namespace

void tst_tcxx::totalsLine_data() {
    QTest::addColumn<QStringList>("quantities");
    QTest::addColumn<QStringList>("prices");
    QTest::addColumn<QString>("caption");
    auto add = [](const char* name, QStringList q, QStringList p, const char* caption) {
        testdb::addRows([&](const QByteArray& tag) {
            QTest::newRow(tag.constData()) << q << p << QString::fromUtf8(caption);
        }, name);
    };
    add("no components", {}, {}, "成分     数量:0     金额:0");
    add("two and one at 10 and 17.5", {"2", "1"}, {"10", "17.5"}, "成分     数量:3     金额:37.5");
    add("empty quantity and price count 0", {"", "0.5"}, {"9", ""}, "成分     数量:0.5     金额:0");
    add("decimal quantities exact", {"0.1", "0.2"}, {"3", "3"}, "成分     数量:0.3     金额:0.9");
}

void tst_tcxx::totalsLine() {
    QFETCH(QStringList, quantities);
    QFETCH(QStringList, prices);
    QFETCH(QString, caption);
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    QVERIFY(addCategory(QStringLiteral("1"), QStringLiteral("凉菜")));
    QVERIFY(addDish(QStringLiteral("901"), QStringLiteral("双人餐"), QStringLiteral("1"), QStringLiteral("45"),
                    QStringLiteral("1")));
    for (int i = 0; i < quantities.size(); ++i) {
        // Component dishes are numbered 101, 102, … in list order.
        const QString spno = QStringLiteral("10") + QString::number(i + 1);
        // An empty string becomes QVariant(), so a NULL is stored rather than empty text.
        QVERIFY(db::exec(QStringLiteral("insert into spxx_info(spno,spmc,lbno,sj,tc) values(?,?,'1',CAST(? AS NUMERIC),'0')"),
                         {spno, QStringLiteral("菜") + spno, prices[i].isEmpty() ? QVariant() : QVariant(prices[i])}));
        QVERIFY(db::exec(QStringLiteral("insert into tccf(spno,cfno,sl) values('901',?,CAST(? AS NUMERIC))"),
                         {spno, quantities[i].isEmpty() ? QVariant() : QVariant(quantities[i])}));
    }
    // A component whose dish is gone is not shown and not counted.
    QVERIFY(addPart(QStringLiteral("901"), QStringLiteral("999"), QStringLiteral("5")));
    // The window is never shown; construction alone selects set meal 901 and fills both its title
    // and its totals.
    Window f;
    QCOMPARE(f.w.windowTitle(), QStringLiteral("套菜信息"));
    QCOMPARE(f.parts->rows(), int(quantities.size()));
    QCOMPARE(f.partsBox->title(), caption);
}

void tst_tcxx::pickerAddsComponents() {
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    // The quote in the category name and in "O'Brien 黄瓜" exercises quoting in the picker's
    // queries; dish 501 names category "5", which is not stored.
    QVERIFY(addCategory(QStringLiteral("1"), QStringLiteral("凉'菜")));
    QVERIFY(addDish(QStringLiteral("901"), QStringLiteral("双人餐"), QStringLiteral("1"), QStringLiteral("45"), QStringLiteral("1")));
    QVERIFY(addDish(QStringLiteral("902"), QStringLiteral("单人餐"), QStringLiteral("1"), QStringLiteral("25"), QStringLiteral("1")));
    QVERIFY(addDish(QStringLiteral("101"), QStringLiteral("O'Brien 黄瓜"), QStringLiteral("1"), QStringLiteral("10")));
    QVERIFY(addDish(QStringLiteral("102"), QStringLiteral("米饭"), QStringLiteral("1"), QStringLiteral("2")));
    QVERIFY(addDish(QStringLiteral("501"), QStringLiteral("无类别汤"), QStringLiteral("5"), QStringLiteral("6"), QVariant()));
    Window f;
    QVERIFY(showActive(&f.w));
    // Only the two dishes added as set meals are listed in the set-meal grid.
    QCOMPARE(column(f.meals, "spno"), QStringList({"901", "902"}));
    QCOMPARE(column(f.meals, "#"), QStringList({"", ""}));  // the position column is drawn, not stored
    // The position column shows one-based row numbers, so row index 1 displays "2".
    QCOMPARE(f.meals->model()->data(f.meals->model()->index(1, 0)).toString(), QStringLiteral("2"));
    QCOMPARE(f.partsBox->title(), QStringLiteral("成分     数量:0     金额:0"));
    // Checks inside the modal callback are collected rather than asserted, because a QVERIFY there
    // would return only from the lambda with the picker still open; they are reported after it
    // closes.
    QStringList failures;
    auto expect = [&](bool ok, const char* what) {
        if (!ok) failures << QString::fromUtf8(what);
    };
    // Registered before sp_add is pressed, because the picker opens modally inside that press.
    modal::whenShown([&](QWidget* d) {
        expect(d->windowTitle() == QStringLiteral("套菜成分查询"), "caption");
        auto* grid = control<ResultGrid>(d, "DBGrid1");
        // Every dish that is not a set meal, its category by name; no category: blank.
        expect(column(grid, "spno") == QStringList({"101", "102", "501"}), "candidates");
        expect(column(grid, "lbno") == QStringList({"凉'菜", "凉'菜", ""}), "category names");
        // 选定 adds with quantity 1 and the window shows it at once.
        grid->setCurrentRowIndex(0);
        // sp_sh adds the selected dish 101 with quantity 1, so the totals become 1 and 1×10=10.
        press(d, "sp_sh");
        expect(column(f.parts, "cfno") == QStringList({"101"}), "added");
        expect(f.partsBox->title() == QStringLiteral("成分     数量:1     金额:10"), "totals after adding");
        // The same dish again.
        press(d, "sp_sh");
        expect(env.messages.texts() == QStringList({"该菜品已存在于套菜中！"}), "duplicate message");
        // A double click adds too; the picker stays open.
        doubleClickRow(grid, 1);
        expect(d->isVisible(), "picker stays open");
        expect(column(f.parts, "cfno") == QStringList({"101", "102"}), "double click adds");
        // 查询 with a text containing a quote.
        auto* edit = control<QLineEdit>(d, "Edit1");
        // "o'b" finds "O'Brien 黄瓜", so the name search ignores case and copes with the quote.
        typeText(edit, QStringLiteral("o'b"));
        press(d, "BitBtn1");
        expect(column(grid, "spno") == QStringList({"101"}), "query by name");
        edit->setText(QStringLiteral("50"));
        // Enter in the query box runs the same search as BitBtn1; "50" finds 501 by its number.
        QTest::keyClick(edit, Qt::Key_Return);
        expect(column(grid, "spno") == QStringList({"501"}), "query by number");
        // BitBtn2 closes the picker, which lets press(&f.w, "sp_add") return.
        press(d, "BitBtn2");
    });
    press(&f.w, "sp_add");
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QLatin1Char('\n'))));
    QCOMPARE(cell(QStringLiteral("select sl from tccf where spno='901' and cfno='101'")), QStringLiteral("1"));
    QCOMPARE(cell(QStringLiteral("select count(*) from tccf")), QStringLiteral("2"));
    // The same dish may belong to another set meal.
    f.meals->setCurrentRowIndex(1);
    QCOMPARE(f.parts->rows(), 0);
    modal::whenShown([&](QWidget* d) {
        control<ResultGrid>(d, "DBGrid1")->setCurrentRowIndex(0);
        press(d, "sp_sh");
        press(d, "BitBtn2");
    });
    press(&f.w, "sp_add");
    QCOMPARE(cell(QStringLiteral("select count(*) from tccf where cfno='101'")), QStringLiteral("2"));
    QCOMPARE(column(f.parts, "cfno"), QStringList({"101"}));
    // A component later marked as a set meal stays a component.
    QVERIFY(db::exec(QStringLiteral("update spxx_info set tc='1' where spno='101'")));
    Window again;
    // Once marked as a set meal, dish 101 is listed among the set meals, and the list comes out in
    // spno order.
    QCOMPARE(column(again.meals, "spno"), QStringList({"101", "901", "902"}));
    // Row 1 is now 901, which still lists 101 as a component.
    again.meals->setCurrentRowIndex(1);
    QCOMPARE(column(again.parts, "cfno"), QStringList({"101", "102"}));
}

void tst_tcxx::removingAComponent() {
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    QVERIFY(addCategory(QStringLiteral("1"), QStringLiteral("凉菜")));
    QVERIFY(addDish(QStringLiteral("901"), QStringLiteral("双人餐"), QStringLiteral("1"), QStringLiteral("45"), QStringLiteral("1")));
    QVERIFY(addDish(QStringLiteral("101"), QStringLiteral("黄瓜"), QStringLiteral("1"), QStringLiteral("10")));
    QVERIFY(addDish(QStringLiteral("102"), QStringLiteral("米饭"), QStringLiteral("1"), QStringLiteral("2")));
    QVERIFY(addPart(QStringLiteral("901"), QStringLiteral("101"), QStringLiteral("2")));
    QVERIFY(addPart(QStringLiteral("901"), QStringLiteral("102"), QStringLiteral("3")));
    Window f;
    QVERIFY(showActive(&f.w));
    // The totals are 2+3=5 and 2×10+3×2=26.
    QCOMPARE(f.partsBox->title(), QStringLiteral("成分     数量:5     金额:26"));
    f.parts->setCurrentRowIndex(1);
    // The current component is removed without a confirmation question. Removing 102 leaves 数量:2
    // and 金额:20, and dish 102 itself stays in spxx_info.
    press(&f.w, "sp_delete");  // no question
    QVERIFY(env.messages.shown.isEmpty());
    QCOMPARE(column(f.parts, "cfno"), QStringList({"101"}));
    QCOMPARE(f.partsBox->title(), QStringLiteral("成分     数量:2     金额:20"));
    QCOMPARE(cell(QStringLiteral("select count(*) from spxx_info where spno='102'")), QStringLiteral("1"));
    press(&f.w, "sp_delete");
    // With no components left, sp_delete does nothing and shows no message.
    press(&f.w, "sp_delete");  // nothing left: nothing happens
    QCOMPARE(cell(QStringLiteral("select count(*) from tccf")), QStringLiteral("0"));
    QCOMPARE(f.partsBox->title(), QStringLiteral("成分     数量:0     金额:0"));
}

void tst_tcxx::gridEditsAreStored() {
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    QVERIFY(addCategory(QStringLiteral("1"), QStringLiteral("凉菜")));
    QVERIFY(addDish(QStringLiteral("901"), QStringLiteral("双人餐"), QStringLiteral("1"), QStringLiteral("45"), QStringLiteral("1")));
    QVERIFY(addDish(QStringLiteral("902"), QStringLiteral("单人餐"), QStringLiteral("1"), QStringLiteral("25"), QStringLiteral("1")));
    QVERIFY(addDish(QStringLiteral("101"), QStringLiteral("黄瓜"), QStringLiteral("1"), QStringLiteral("10")));
    QVERIFY(addDish(QStringLiteral("102"), QStringLiteral("米饭"), QStringLiteral("1"), QStringLiteral("2")));
    QVERIFY(addPart(QStringLiteral("901"), QStringLiteral("101"), QStringLiteral("2")));
    QVERIFY(addPart(QStringLiteral("901"), QStringLiteral("102"), QStringLiteral("1")));
    QVERIFY(addPart(QStringLiteral("902"), QStringLiteral("101"), QStringLiteral("1")));
    Window f;
    QVERIFY(showActive(&f.w));
    // A component's price is the dish's own selling price: stored when the row is left.
    typeIntoCell(f.parts, 0, 4, QStringLiteral("17.5"));
    QCOMPARE(cell(QStringLiteral("select sj from spxx_info where spno='101'")), QStringLiteral("10"));
    clickRow(f.parts, 1);
    QCOMPARE(cell(QStringLiteral("select sj from spxx_info where spno='101'")), QStringLiteral("17.5"));
    QCOMPARE(cell(QStringLiteral("select hyj from spxx_info where spno='101'")), QStringLiteral("10"));
    QCOMPARE(f.partsBox->title(), QStringLiteral("成分     数量:3     金额:37"));
    // A quantity, stored by 保存 for this set meal only.
    typeIntoCell(f.parts, 1, 3, QStringLiteral("1.5"));
    press(&f.w, "cmbSave");
    QCOMPARE(cell(QStringLiteral("select sl from tccf where spno='901' and cfno='102'")), QStringLiteral("1.5"));
    QCOMPARE(f.partsBox->title(), QStringLiteral("成分     数量:3.5     金额:38"));
    // Something that is not a number is refused and the cell shows the stored value again.
    typeIntoCell(f.parts, 0, 3, QStringLiteral("两"));
    press(&f.w, "cmbSave");
    QCOMPARE(env.messages.shown.size(), 1);
    QCOMPARE(env.messages.shown[0].kind, msg::Kind::Error);
    QCOMPARE(cell(QStringLiteral("select sl from tccf where spno='901' and cfno='101'")), QStringLiteral("2"));
    QCOMPARE(f.parts->value(0, QStringLiteral("sl")), QStringLiteral("2"));
    // The set meal's own price, stored when another set meal is chosen; the
    // other set meal shows the component's new price.
    typeIntoCell(f.meals, 0, 3, QStringLiteral("48"));
    clickRow(f.meals, 1);
    QCOMPARE(cell(QStringLiteral("select sj from spxx_info where spno='901'")), QStringLiteral("48"));
    QCOMPARE(column(f.parts, "cfno"), QStringList({"101"}));
    QCOMPARE(column(f.parts, "sj"), QStringList({"17.5"}));
    // A pending edit is stored when the window closes.
    typeIntoCell(f.parts, 0, 3, QStringLiteral("2"));
    // close() returns true and writes the pending quantity edit for 902/101.
    QVERIFY(f.w.close());
    QCOMPARE(cell(QStringLiteral("select sl from tccf where spno='902' and cfno='101'")), QStringLiteral("2"));
}

// QTEST_MAIN supplies main(); the .moc include covers the Q_OBJECT class in this file.
QTEST_MAIN(tst_tcxx)
#include "tst_tcxx.moc"
