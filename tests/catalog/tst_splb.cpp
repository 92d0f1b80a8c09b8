// 菜品类别 through the real window: saving, changing and deleting a category
// with the record editor's questions and messages, and the category lookup.
#include "catalog/categorywindow.h"
#include "catalog/categorylookup.h"
#include "screenhelp.h"
#include "support/modal.h"
#include "support/testdb.h"
#include "support/testenv.h"

#include <QCheckBox>
#include <QLineEdit>

using msg::Answer;

class tst_splb : public QObject {
    Q_OBJECT
private slots:
    void saveChangeAndDelete_data() { testdb::addRows(); }
    void saveChangeAndDelete();
    void refusedSaves_data() { testdb::addRows(); }
    void refusedSaves();
    void leavingAChangedCategory_data() { testdb::addRows(); }
    void leavingAChangedCategory();
    void leavingANewCategory_data() { testdb::addRows(); }
    void leavingANewCategory();
    void deletingKeepsTheDishes_data() { testdb::addRows(); }
    void deletingKeepsTheDishes();
    void categoryLookup_data() { testdb::addRows(); }
    void categoryLookup();
};

namespace {
struct Window {
    TForm_splb w;
    QLineEdit* bh = control<QLineEdit>(&w, "edt_bh");
    QLineEdit* mc = control<QLineEdit>(&w, "edt_mc");
    QLineEdit* bz = control<QLineEdit>(&w, "edt_bz");
    QCheckBox* cd = control<QCheckBox>(&w, "cd");
    QCheckBox* zf = control<QCheckBox>(&w, "zf");
    QTreeWidget* tree = control<QTreeWidget>(&w, "tv1");
};
const QString kSaved = QStringLiteral("保存成功！");
}  // namespace

void tst_splb::saveChangeAndDelete() {
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    Window f;
    QVERIFY(showActive(&f.w));
    QCOMPARE(f.w.windowTitle(), QStringLiteral("菜品类别"));

    // A new category typed with Enter from box to box; Enter in the remark saves.
    f.bh->setFocus();
    typeText(f.bh, QStringLiteral("12"));  // the code box takes one character
    QCOMPARE(f.bh->text(), QStringLiteral("1"));
    QTest::keyClick(f.bh, Qt::Key_Return);
    QVERIFY(f.mc->hasFocus());
    typeText(f.mc, QStringLiteral("O'Brien's 凉菜"));
    QTest::keyClick(f.mc, Qt::Key_Return);
    QVERIFY(f.bz->hasFocus());
    typeText(f.bz, QStringLiteral("含'引号'的备注"));
    f.cd->click();
    QTest::keyClick(f.bz, Qt::Key_Return);
    QCOMPARE(env.messages.texts(), QStringList({kSaved}));
    QCOMPARE(env.messages.shown.last().title, QStringLiteral("提示"));
    const db::Result r = db::query(QStringLiteral("select * from splb_info"));
    QCOMPARE(r.size(), 1);
    QCOMPARE(r.value(0, "lbno"), QStringLiteral("1"));
    QCOMPARE(r.value(0, "lbmc"), QStringLiteral("O'Brien's 凉菜"));
    QCOMPARE(r.value(0, "lbbz"), QStringLiteral("含'引号'的备注"));
    QCOMPARE(r.value(0, "cd"), QStringLiteral("1"));
    QCOMPARE(r.value(0, "zf"), QStringLiteral("0"));
    // The tree is rebuilt, the editor blank (the check boxes keep their marks), focus in the code box.
    QCOMPARE(treeTexts(f.tree), QStringList({"1-->O'Brien's 凉菜"}));
    QCOMPARE(f.bh->text(), QString());
    QCOMPARE(f.mc->text(), QString());
    QVERIFY(f.cd->isChecked());
    QVERIFY(f.bh->hasFocus());
    // 保存 with nothing typed.
    env.messages.clear();
    press(&f.w, "cmbSave");
    QCOMPARE(env.messages.texts(), QStringList({"不能保存空信息！"}));

    // Loading: the code of a stored category cannot be typed over.
    QVERIFY(db::exec(QStringLiteral("insert into splb_info(lbno,lbmc,cd,zf,lbbz) values('2','热菜','0','1','')")));
    press(&f.w, "sp_sx");
    env.messages.clear();
    QVERIFY(clickNode(f.tree, QStringLiteral("2-->热菜")));
    QCOMPARE(f.bh->text(), QStringLiteral("2"));
    QCOMPARE(f.mc->text(), QStringLiteral("热菜"));
    QVERIFY(!f.cd->isChecked());
    QVERIFY(f.zf->isChecked());
    f.bh->setFocus();
    QTest::keyClick(f.bh, Qt::Key_Backspace);
    typeText(f.bh, QStringLiteral("9"));
    QCOMPARE(f.bh->text(), QStringLiteral("2"));
    press(&f.w, "cmbSave");  // Loaded and unchanged: nothing happens
    QVERIFY(env.messages.shown.isEmpty());

    // Only a check box changed: 保存 writes cd/zf, the label stays.
    f.cd->click();
    press(&f.w, "cmbSave");
    QCOMPARE(env.messages.texts(), QStringList({kSaved}));
    QCOMPARE(cell(QStringLiteral("select cd from splb_info where lbno='2'")), QStringLiteral("1"));
    QCOMPARE(treeTexts(f.tree), QStringList({"1-->O'Brien's 凉菜", "2-->热菜"}));
    // A new name relabels its node.
    f.mc->setText(QStringLiteral("热菜'辣'"));
    press(&f.w, "cmbSave");
    QCOMPARE(cell(QStringLiteral("select lbmc from splb_info where lbno=?"), {"2"}), QStringLiteral("热菜'辣'"));
    QCOMPARE(treeTexts(f.tree), QStringList({"1-->O'Brien's 凉菜", "2-->热菜'辣'"}));

    // 删除: Cancel keeps everything, OK deletes the row and its node.
    env.messages.clear();
    env.messages.answers = {Answer::Cancel};
    press(&f.w, "sp_delete");
    QCOMPARE(env.messages.texts(), QStringList({"是否要删除您选定的记录?"}));
    QCOMPARE(env.messages.shown.last().kind, msg::Kind::OkCancel);
    QCOMPARE(cell(QStringLiteral("select count(*) from splb_info")), QStringLiteral("2"));
    QCOMPARE(f.bh->text(), QStringLiteral("2"));
    env.messages.answers = {Answer::Ok};
    press(&f.w, "sp_delete");
    QCOMPARE(cell(QStringLiteral("select count(*) from splb_info where lbno='2'")), QStringLiteral("0"));
    QCOMPARE(treeTexts(f.tree), QStringList({"1-->O'Brien's 凉菜"}));
    QCOMPARE(f.bh->text(), QString());
    // After the delete the editor is empty again: typing a code is possible.
    typeText(f.bh, QStringLiteral("5"));
    QCOMPARE(f.bh->text(), QStringLiteral("5"));
}

void tst_splb::refusedSaves() {
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    QVERIFY(addCategory(QStringLiteral("1"), QStringLiteral("凉菜")));
    Window f;
    QVERIFY(showActive(&f.w));
    // An existing code: the typed values stay, focus back in the code box.
    typeText(f.bh, QStringLiteral("1"));
    typeText(f.mc, QStringLiteral("另一个"));
    f.mc->setFocus();
    press(&f.w, "cmbSave");
    QCOMPARE(env.messages.texts(), QStringList({"该编码已存在！"}));
    QCOMPARE(f.bh->text(), QStringLiteral("1"));
    QCOMPARE(f.mc->text(), QStringLiteral("另一个"));
    QVERIFY(f.bh->hasFocus());
    QCOMPARE(cell(QStringLiteral("select lbmc from splb_info where lbno='1'")), QStringLiteral("凉菜"));
    // An empty code is refused with its own message.
    f.bh->clear();
    env.messages.clear();
    press(&f.w, "cmbSave");
    QCOMPARE(env.messages.texts(), QStringList({"类别编号不能为空！"}));
    QCOMPARE(cell(QStringLiteral("select count(*) from splb_info")), QStringLiteral("1"));
    // 删除 while typing a new category clears without a question.
    env.messages.clear();
    press(&f.w, "sp_delete");
    QVERIFY(env.messages.shown.isEmpty());
    QCOMPARE(f.mc->text(), QString());
    press(&f.w, "cmbSave");
    QCOMPARE(env.messages.texts(), QStringList({"不能保存空信息！"}));
}

void tst_splb::leavingAChangedCategory() {
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    QVERIFY(addCategory(QStringLiteral("1"), QStringLiteral("凉菜")));
    QVERIFY(addCategory(QStringLiteral("2"), QStringLiteral("热菜")));
    Window f;
    QVERIFY(showActive(&f.w));
    QVERIFY(clickNode(f.tree, QStringLiteral("1-->凉菜")));
    f.mc->setText(QStringLiteral("凉菜改"));
    // Cancel: the edited values and the record stay.
    env.messages.answers = {Answer::Cancel};
    QVERIFY(clickNode(f.tree, QStringLiteral("2-->热菜")));
    QCOMPARE(env.messages.texts(), QStringList({"是否要保存当前信息的修改？"}));
    QCOMPARE(env.messages.shown.last().kind, msg::Kind::YesNoCancel);
    QCOMPARE(f.bh->text(), QStringLiteral("1"));
    QCOMPARE(f.mc->text(), QStringLiteral("凉菜改"));
    QCOMPARE(f.tree->currentItem()->text(0), QStringLiteral("1-->凉菜"));
    // Yes: the edited category is saved and relabelled, then the clicked one shows.
    env.messages.clear();
    env.messages.answers = {Answer::Yes};
    QVERIFY(clickNode(f.tree, QStringLiteral("2-->热菜")));
    QCOMPARE(env.messages.texts(), QStringList({"是否要保存当前信息的修改？", "保存成功！"}));
    QCOMPARE(cell(QStringLiteral("select lbmc from splb_info where lbno='1'")), QStringLiteral("凉菜改"));
    QCOMPARE(treeTexts(f.tree), QStringList({"1-->凉菜改", "2-->热菜"}));
    QCOMPARE(f.bh->text(), QStringLiteral("2"));
    QCOMPARE(f.mc->text(), QStringLiteral("热菜"));
    // No: the edit is dropped.
    f.mc->setText(QStringLiteral("不要"));
    env.messages.clear();
    env.messages.answers = {Answer::No};
    QVERIFY(clickNode(f.tree, QStringLiteral("1-->凉菜改")));
    QCOMPARE(cell(QStringLiteral("select lbmc from splb_info where lbno='2'")), QStringLiteral("热菜"));
    QCOMPARE(f.mc->text(), QStringLiteral("凉菜改"));
}

void tst_splb::leavingANewCategory() {
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    QVERIFY(addCategory(QStringLiteral("1"), QStringLiteral("凉菜")));
    Window f;
    QVERIFY(showActive(&f.w));
    typeText(f.bh, QStringLiteral("3"));
    typeText(f.mc, QStringLiteral("汤"));
    env.messages.answers = {Answer::Yes};
    press(&f.w, "sp_add");  // 新建 runs the leave check
    QCOMPARE(env.messages.texts(), QStringList({"您正在编辑的信息还没有保存，是否要保存?", "保存成功！"}));
    QCOMPARE(cell(QStringLiteral("select lbmc from splb_info where lbno='3'")), QStringLiteral("汤"));
    QCOMPARE(f.bh->text(), QString());
    // Saved through the leave check: the tree shows it after 刷新.
    QCOMPARE(treeTexts(f.tree), QStringList({"1-->凉菜"}));
    press(&f.w, "sp_sx");
    QCOMPARE(treeTexts(f.tree), QStringList({"1-->凉菜", "3-->汤"}));
    // A failed save through the leave check keeps the editor as it was.
    typeText(f.bh, QStringLiteral("1"));
    env.messages.clear();
    env.messages.answers = {Answer::Yes};
    QVERIFY(clickNode(f.tree, QStringLiteral("3-->汤")));
    QCOMPARE(env.messages.texts(), QStringList({"您正在编辑的信息还没有保存，是否要保存?", "该编码已存在！"}));
    QCOMPARE(f.bh->text(), QStringLiteral("1"));
    QCOMPARE(f.mc->text(), QString());
}

void tst_splb::deletingKeepsTheDishes() {
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    QVERIFY(addCategory(QStringLiteral("1"), QStringLiteral("凉菜")));
    QVERIFY(addDish(QStringLiteral("101"), QStringLiteral("拍黄瓜"), QStringLiteral("1")));
    QVERIFY(db::exec(QStringLiteral("insert into lbjf(lbno,jfbl) values('1',2)")));
    Window f;
    QVERIFY(showActive(&f.w));
    QVERIFY(clickNode(f.tree, QStringLiteral("1-->凉菜")));
    press(&f.w, "sp_delete");
    QCOMPARE(cell(QStringLiteral("select count(*) from splb_info")), QStringLiteral("0"));
    QCOMPARE(cell(QStringLiteral("select lbno from spxx_info where spno='101'")), QStringLiteral("1"));
    QCOMPARE(cell(QStringLiteral("select jfbl from lbjf where lbno='1'")), QStringLiteral("2"));
    QVERIFY(treeTexts(f.tree).isEmpty());
}

void tst_splb::categoryLookup() {
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    {
        // An empty category table: 确定 does nothing, 退出 closes unconfirmed.
        Tform_splb_cx d;
        QCOMPARE(d.windowTitle(), QStringLiteral("商品类别查询"));
        bool stillOpen = false;
        modal::whenShown([&](QWidget* w) {
            press(w, "BitBtn2");
            stillOpen = w->isVisible();
            press(w, "BitBtn4");
        });
        QVERIFY(!d.run());
        QVERIFY(stillOpen);
    }
    QVERIFY(addCategory(QStringLiteral("2"), QStringLiteral("热'菜")));
    QVERIFY(addCategory(QStringLiteral("1"), QStringLiteral("凉菜")));
    {
        // Listed by code; a double click on a row confirms it.
        Tform_splb_cx d;
        auto* grid = control<ResultGrid>(&d, "DBGrid1");
        QCOMPARE(column(grid, "lbno"), QStringList({"1", "2"}));
        QCOMPARE(column(grid, "lbmc"), QStringList({"凉菜", "热'菜"}));
        modal::whenShown([&](QWidget*) { doubleClickRow(grid, 1); });
        QVERIFY(d.run());
        QCOMPARE(d.value(QStringLiteral("lbno")), QStringLiteral("2"));
    }
    {
        Tform_splb_cx d;
        modal::whenShown([&](QWidget* w) { press(w, "BitBtn2"); });
        QVERIFY(d.run());
        QCOMPARE(d.value(QStringLiteral("lbno")), QStringLiteral("1"));
    }
}

QTEST_MAIN(tst_splb)
#include "tst_splb.moc"
