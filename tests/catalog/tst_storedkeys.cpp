// The key of a stored record in 菜品类别, 单位规格 and 菜品信息: no input of
// any kind changes the key box of a loaded record, 保存 and 删除 act on the
// record that was loaded, and an update or delete that finds its record gone
// (deleted meanwhile by another till) reports failure, never success.
#include "catalog/categories.h"
#include "catalog/dishes.h"
#include "catalog/setmeals.h"
#include "catalog/unitwindow.h"
#include "catalog/categorywindow.h"
#include "catalog/dishwindow.h"
#include "screenhelp.h"
#include "support/inputroutes.h"
#include "support/testdb.h"
#include "support/testenv.h"

#include <QLineEdit>
#include <memory>

using msg::Answer;

namespace {

// Both texts must match the window's message text exactly, because the tests compare them with
// env.messages.texts().
const QString kSaved = QStringLiteral("保存成功！");
const QString kFailed = QStringLiteral("保存失败！");

// One maintenance window with two stored records, A (loaded) and B.
struct Screen {
    // Owns the window; key and name are child boxes found by object name, so they are valid only
    // while w lives.
    std::unique_ptr<QWidget> w;
    QLineEdit* key = nullptr;
    QLineEdit* name = nullptr;
    // keyA is the record that loadA brings into the editor; keyB is the second stored record,
    // checked afterwards to prove it was never touched.
    QString keyA, keyB;
    // These names are spliced into SQL text with arg() by nameOf, rows and the external delete in
    // aRecordGoneMeanwhileIsAFailure; only key values are bound as parameters.
    QString table, keyColumn, nameColumn;
    // loadA drives the window's own tree, or tree and grid, to load record A; save triggers 保存 in
    // whichever way that window offers it.
    std::function<void()> loadA;
    std::function<void()> save;

    // Bound select of the name column for one key; the tests expect an empty QString when the key
    // has no row.
    QString nameOf(const QString& key) const {
        return cell(QStringLiteral("select %1 from %2 where %3=?").arg(nameColumn, table, keyColumn), {key});
    }
    // Counts every row in the table, so after the A/B setup a result of 1 means exactly one of the
    // two records is left.
    int rows() const { return cell(QStringLiteral("select count(*) from %1").arg(table)).toInt(); }
};

// Seeds two records for the given kind and builds its window, returning nullptr if seeding fails
// so the caller's QVERIFY(s) stops the test; any kind other than "category" or "unit" takes the
// dish branch.
std::unique_ptr<Screen> open(const QString& kind) {
    auto s = std::make_unique<Screen>();
    if (kind == QLatin1String("category")) {
        if (!addCategory(QStringLiteral("1"), QStringLiteral("凉菜")) || !addCategory(QStringLiteral("2"), QStringLiteral("热菜")))
            return nullptr;
        s->w = std::make_unique<TForm_splb>();
        s->keyA = QStringLiteral("1");
        s->keyB = QStringLiteral("2");
        s->table = QStringLiteral("splb_info");
        s->keyColumn = QStringLiteral("lbno");
        s->nameColumn = QStringLiteral("lbmc");
        auto* tree = control<QTreeWidget>(s->w.get(), "tv1");
        // The node text has the form key-->name, so the tree must show exactly "1-->凉菜" for the
        // click to find record A.
        s->loadA = [tree] { clickNode(tree, QStringLiteral("1-->凉菜")); };
    } else if (kind == QLatin1String("unit")) {
        // Units are seeded by a direct insert, with two-digit keys and an empty lbbz.
        if (!db::exec(QStringLiteral("insert into spdw_info(lbno,lbmc,lbbz) values('01','份',''),('02','例','')")))
            return nullptr;
        s->w = std::make_unique<Tform_spdw>();
        s->keyA = QStringLiteral("01");
        s->keyB = QStringLiteral("02");
        s->table = QStringLiteral("spdw_info");
        s->keyColumn = QStringLiteral("lbno");
        s->nameColumn = QStringLiteral("lbmc");
        auto* tree = control<QTreeWidget>(s->w.get(), "tv1");
        s->loadA = [tree] { clickNode(tree, QStringLiteral("01-->份")); };
    } else {
        // The category is added first because both dishes are filed under category "1".
        if (!addCategory(QStringLiteral("1"), QStringLiteral("凉菜")) ||
            !addDish(QStringLiteral("101"), QStringLiteral("拍黄瓜"), QStringLiteral("1")) ||
            !addDish(QStringLiteral("102"), QStringLiteral("皮蛋"), QStringLiteral("1")))
            return nullptr;
        s->w = std::make_unique<Tform_spxx>();
        s->keyA = QStringLiteral("101");
        s->keyB = QStringLiteral("102");
        s->table = QStringLiteral("spxx_info");
        s->keyColumn = QStringLiteral("spno");
        s->nameColumn = QStringLiteral("spmc");
        auto* tree = control<QTreeWidget>(s->w.get(), "tv1");
        auto* grid = control<ResultGrid>(s->w.get(), "DBGrid1");
        // A dish is reached in two steps: the category node fills the grid, then row spno=101 is
        // located and clicked so the editor loads it.
        s->loadA = [tree, grid] {
            clickNode(tree, QStringLiteral("1-->凉菜"));
            grid->locate(QStringLiteral("spno"), QStringLiteral("101"));
            clickRow(grid, grid->currentRowIndex());
        };
    }
    // All three windows name their key and name boxes edt_bh and edt_mc, so the lookup is shared
    // after the branch.
    QWidget* w = s->w.get();
    s->key = control<QLineEdit>(w, "edt_bh");
    s->name = control<QLineEdit>(w, "edt_mc");
    if (kind == QLatin1String("dish")) {
        auto* price = control<QLineEdit>(w, "edt_sj");
        s->save = [price] {  // Enter in the price box is 保存
            price->setFocus();
            QTest::keyClick(price, Qt::Key_Return);
        };
    } else {
        // The category and unit windows save through their cmbSave button.
        s->save = [w] { press(w, "cmbSave"); };
    }
    return s;
}

// Adds one row for each tag that testdb::addRows produces for each of the three kinds.
void addScreenRows() {
    QTest::addColumn<QString>("kind");
    for (const char* kind : {"category", "unit", "dish"})
        testdb::addRows([&](const QByteArray& tag) { QTest::newRow(tag.constData()) << QString::fromLatin1(kind); },
                        kind);
}

}  // namespace

class tst_storedkeys : public QObject {
    Q_OBJECT
private slots:
    void noInputChangesALoadedKey_data();
    void noInputChangesALoadedKey();
    void saveAndDeleteActOnTheLoadedKey_data() { addScreenRows(); }
    void saveAndDeleteActOnTheLoadedKey();
    void aRecordGoneMeanwhileIsAFailure_data() { addScreenRows(); }
    void aRecordGoneMeanwhileIsAFailure();
    void writesThatTouchNoRowFail_data() { testdb::addRows(); }
    void writesThatTouchNoRowFail();
};

// Crosses every kind with every route in inputroutes::all(); the tags here are built by hand with
// a "sqlite:" prefix rather than through testdb::addRows.
void tst_storedkeys::noInputChangesALoadedKey_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<inputroutes::Route>("route");
    for (const char* kind : {"category", "unit", "dish"})
        for (const auto& [name, route] : inputroutes::all())
            QTest::newRow(QByteArray("sqlite:") .append(kind).append(", ").append(name).constData())
                << QString::fromLatin1(kind) << route;
}

void tst_storedkeys::noInputChangesALoadedKey() {
    QFETCH(QString, kind);
    QFETCH(inputroutes::Route, route);
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    const auto s = open(kind);
    QVERIFY(s);
    QVERIFY(showActive(s->w.get()));
    s->loadA();
    QCOMPARE(s->key->text(), s->keyA);
    // put returns false when a route cannot be used on this platform; the row is then skipped
    // rather than failed.
    if (!inputroutes::put(s->key, route, s->keyB)) QSKIP("this platform has no selection clipboard");
    // The box must still show keyA, whatever the route tried to put into it.
    QCOMPARE(s->key->text(), s->keyA);
    // Saving the loaded record writes it and nothing else.
    s->name->setText(QStringLiteral("改名"));
    s->save();
    QCOMPARE(env.messages.texts(), QStringList({kSaved}));
    QCOMPARE(s->nameOf(s->keyA), QStringLiteral("改名"));
    // B must keep its own name, so the save wrote the loaded key and not anything taken from
    // input.
    QVERIFY(s->nameOf(s->keyB) != QStringLiteral("改名"));
    // An empty editor's key box takes input again.
    press(s->w.get(), "sp_sx");
    // Only a loaded record locks the key box; after sp_sx empties the editor, a new key can be
    // typed.
    QVERIFY(!s->key->isReadOnly());
}

void tst_storedkeys::saveAndDeleteActOnTheLoadedKey() {
    QFETCH(QString, kind);
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    const auto s = open(kind);
    QVERIFY(s);
    QVERIFY(showActive(s->w.get()));
    // B's name is captured before any edit so that it can be compared unchanged after both the
    // save and the delete.
    const QString nameB = s->nameOf(s->keyB);
    s->loadA();
    // Whatever way another key got into the box, 保存 writes the loaded record.
    s->key->setText(s->keyB);
    s->name->setText(QStringLiteral("改名"));
    s->save();
    QCOMPARE(env.messages.texts(), QStringList({kSaved}));
    QCOMPARE(s->nameOf(s->keyA), QStringLiteral("改名"));
    QCOMPARE(s->nameOf(s->keyB), nameB);
    // And 删除 deletes the loaded record.
    s->key->setText(s->keyB);
    env.messages.clear();
    // The queued Ok answers the delete question; the only message expected is that question, with
    // no success text afterwards.
    env.messages.answers = {Answer::Ok};
    press(s->w.get(), "sp_delete");
    QCOMPARE(env.messages.texts(), QStringList({"是否要删除您选定的记录?"}));
    QCOMPARE(s->nameOf(s->keyA), QString());
    QCOMPARE(s->nameOf(s->keyB), nameB);
    // One row left means only A was deleted.
    QCOMPARE(s->rows(), 1);
}

void tst_storedkeys::aRecordGoneMeanwhileIsAFailure() {
    QFETCH(QString, kind);
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    const auto s = open(kind);
    QVERIFY(s);
    QVERIFY(showActive(s->w.get()));
    s->loadA();
    // Another till deletes the record while it is on this screen.
    QVERIFY(db::exec(QStringLiteral("delete from %1 where %2=?").arg(s->table, s->keyColumn), {s->keyA}));
    s->name->setText(QStringLiteral("改名"));
    s->save();
    QCOMPARE(env.messages.texts(), QStringList({kFailed}));
    // The count stays at 1 (only B), so the failed save did not recreate A.
    QCOMPARE(s->rows(), 1);
    QCOMPARE(s->name->text(), QStringLiteral("改名"));  // still there to be saved elsewhere or dropped
    // Deleting it now reports the failure too; the screen stays as it was.
    env.messages.clear();
    env.messages.answers = {Answer::Ok};
    press(s->w.get(), "sp_delete");
    // Two messages: the delete question, answered Ok, followed by an error.
    QCOMPARE(env.messages.shown.size(), 2);
    QCOMPARE(env.messages.shown.last().kind, msg::Kind::Error);
    QCOMPARE(s->key->text(), s->keyA);
    QCOMPARE(s->rows(), 1);
}

// Calls the catalog functions directly, with no window. Set meal 901 holds dish 101 with quantity
// 1, so component writes have a real set meal to work with.
void tst_storedkeys::writesThatTouchNoRowFail() {
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    QVERIFY(addCategory(QStringLiteral("1"), QStringLiteral("凉菜")));
    QVERIFY(addDish(QStringLiteral("101"), QStringLiteral("拍黄瓜"), QStringLiteral("1")));
    QVERIFY(addDish(QStringLiteral("901"), QStringLiteral("套餐"), QStringLiteral("1"), QStringLiteral("20"), QStringLiteral("1")));
    QVERIFY(db::exec(QStringLiteral("insert into tccf(spno,cfno,sl) values('901','101',1)")));
    // Kept so the test can check that none of the failing writes added or removed a dish.
    const QString before = cell(QStringLiteral("select count(*) from spxx_info"));
    QString why;
    // Keys that name nothing: every update and delete says so.
    QCOMPARE(catalog::updateCategory(QStringLiteral("7"), {QStringLiteral("7"), QStringLiteral("x"), QString()}, &why),
             catalog::SaveResult::Missing);
    QVERIFY(!why.isEmpty());
    QCOMPARE(catalog::updateUnit(QStringLiteral("07"), {QStringLiteral("07"), QStringLiteral("x"), QString()}),
             catalog::SaveResult::Missing);
    catalog::Dish d;
    d.category = QStringLiteral("1-->凉菜");
    d.number = QStringLiteral("177");
    d.price = QStringLiteral("5");
    // Dish number 177 is not stored, so updateDish reports Failed.
    QCOMPARE(catalog::updateDish(d), catalog::DishSave::Failed);
    QVERIFY(!catalog::deleteCategory(QStringLiteral("7")));
    QVERIFY(!catalog::deleteUnit(QStringLiteral("07")));
    QVERIFY(!catalog::deleteDish(QStringLiteral("177")));
    QVERIFY(!catalog::setDishPrice(QStringLiteral("177"), QStringLiteral("9")));
    // The set meal exists but component 177 does not, so both component writes must fail.
    QVERIFY(!catalog::setComponentQuantity(QStringLiteral("901"), QStringLiteral("177"), QStringLiteral("2")));
    QVERIFY(!catalog::removeComponent(QStringLiteral("901"), QStringLiteral("177")));
    QCOMPARE(cell(QStringLiteral("select count(*) from spxx_info")), before);
    // The same writes on stored keys succeed.
    QCOMPARE(catalog::updateCategory(QStringLiteral("1"), {QStringLiteral("1"), QStringLiteral("凉菜"), QString()}),
             catalog::SaveResult::Ok);
    QVERIFY(catalog::setDishPrice(QStringLiteral("101"), QStringLiteral("9")));
    QVERIFY(catalog::setComponentQuantity(QStringLiteral("901"), QStringLiteral("101"), QStringLiteral("2")));
    // The component link is removed before dish 101 itself is deleted.
    QVERIFY(catalog::removeComponent(QStringLiteral("901"), QStringLiteral("101")));
    QVERIFY(catalog::deleteDish(QStringLiteral("101")));
}

// QTEST_MAIN supplies main(); the .moc include is needed because the Q_OBJECT class is declared in
// this .cpp.
QTEST_MAIN(tst_storedkeys)
#include "tst_storedkeys.moc"
