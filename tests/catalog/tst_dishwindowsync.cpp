// 菜品信息管理 keeps what it shows in step with what is stored: a proposed
// dish number follows the category finally chosen, the editor shows a dish as
// 修改 stored it, and clicking the chosen category again reads its dishes anew.
#include "catalog/dishwindow.h"
#include "screenhelp.h"
#include "support/modal.h"
#include "support/testdb.h"
#include "support/testenv.h"

#include <QComboBox>
#include <QLineEdit>

namespace {
struct Window {
    Tform_spxx w;
    QComboBox* lb = control<QComboBox>(&w, "edt_lb");
    QLineEdit* mc = control<QLineEdit>(&w, "edt_mc");
    QComboBox* dw = control<QComboBox>(&w, "edt_dw");
    QLineEdit* sj = control<QLineEdit>(&w, "edt_sj");
    QTreeWidget* tree = control<QTreeWidget>(&w, "tv1");
    ResultGrid* grid = control<ResultGrid>(&w, "DBGrid1");
    // Enter in the price box is 保存.
    void save() {
        sj->setFocus();
        QTest::keyClick(sj, Qt::Key_Return);
    }
};

db::Result dish(const QString& spno) { return db::query(QStringLiteral("select * from spxx_info where spno=?"), {spno}); }
}  // namespace

class tst_dishwindowsync : public QObject {
    Q_OBJECT
private slots:
    void proposalFollowsTheCategory_data();
    void proposalFollowsTheCategory();
    void editorShowsWhatModifyStored_data() { testdb::addRows(); }
    void editorShowsWhatModifyStored();
    void clickingTheChosenNodeReadsAgain_data() { testdb::addRows(); }
    void clickingTheChosenNodeReadsAgain();
};

void tst_dishwindowsync::proposalFollowsTheCategory_data() {
    QTest::addColumn<bool>("dialog");
    QTest::addColumn<QString>("typed");  // a number typed by hand, or empty for the proposal
    QTest::addColumn<QString>("stored");
    auto add = [](const char* name, bool dialog, const char* typed, const char* stored) {
        testdb::addRows([&](const QByteArray& tag) {
            QTest::newRow(tag.constData()) << dialog << QString::fromUtf8(typed) << QString::fromUtf8(stored);
        }, name);
    };
    add("window, proposal", false, "", "201");
    add("window, typed number", false, "777", "777");
    add("dialog, proposal", true, "", "201");
    add("dialog, typed number", true, "777", "777");
}

void tst_dishwindowsync::proposalFollowsTheCategory() {
    QFETCH(bool, dialog);
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    QVERIFY(addCategory(QStringLiteral("1"), QStringLiteral("凉菜")));
    QVERIFY(addCategory(QStringLiteral("2"), QStringLiteral("热菜")));
    QVERIFY(addDish(QStringLiteral("101"), QStringLiteral("拍黄瓜"), QStringLiteral("1")));
    // In the number box with category 1 chosen, the user clicks the category
    // box (which leaves the number box) and picks category 2.
    auto enter = [&](QWidget* w) {
        auto* lb = control<QComboBox>(w, "edt_lb");
        auto* bh = control<QLineEdit>(w, "edt_bh");
        lb->setCurrentIndex(lb->findText(QStringLiteral("1-->凉菜")));
        bh->setFocus();
        typeText(bh, typed);
        QTest::mouseClick(lb, Qt::LeftButton, {}, QPoint(5, lb->height() / 2));
        lb->setCurrentIndex(lb->findText(QStringLiteral("2-->热菜")));
        typeText(control<QLineEdit>(w, "edt_mc"), QStringLiteral("鱼香肉丝"));
        auto* sj = control<QLineEdit>(w, "edt_sj");
        sj->setFocus();
        typeText(sj, QStringLiteral("18"));
        QTest::keyClick(sj, Qt::Key_Return);  // 保存
    };
    Window f;
    QVERIFY(showActive(&f.w));
    if (dialog) {
        QString failure;
        modal::whenShown([&](QWidget* d) {
            enter(d);
            if (!control<QLineEdit>(d, "edt_bh")->text().isEmpty()) failure = QStringLiteral("not blanked after saving");
            press(d, "Button2");
        });
        press(&f.w, "sp_add");
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    } else {
        enter(&f.w);
    }
    QCOMPARE(env.messages.texts(), QStringList({"保存成功！"}));
    const db::Result r = dish(stored);
    QCOMPARE(r.size(), 1);
    QCOMPARE(r.value(0, "lbno"), QStringLiteral("2"));
    QCOMPARE(cell(QStringLiteral("select count(*) from spxx_info")), QStringLiteral("2"));
}

void tst_dishwindowsync::editorShowsWhatModifyStored() {
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    QVERIFY(addCategory(QStringLiteral("1"), QStringLiteral("凉菜")));
    QVERIFY(addDish(QStringLiteral("101"), QStringLiteral("拍黄瓜"), QStringLiteral("1"), QStringLiteral("8")));
    Window f;
    QVERIFY(showActive(&f.w));
    QVERIFY(clickNode(f.tree, QStringLiteral("1-->凉菜")));
    clickRow(f.grid, 0);
    QCOMPARE(f.mc->text(), QStringLiteral("拍黄瓜"));
    // 修改 renames the dish and changes its price.
    modal::whenShown([&](QWidget* d) {
        auto* mc = control<QLineEdit>(d, "edt_mc");
        auto* sj = control<QLineEdit>(d, "edt_sj");
        mc->setText(QStringLiteral("老醋黄瓜"));
        sj->setText(QStringLiteral("10"));
        press(d, "Button1");
        press(d, "Button2");
    });
    press(&f.w, "sp_sh");
    QCOMPARE(env.messages.texts(), QStringList({"保存成功！"}));
    // The editor shows the dish as stored now, unchanged ...
    QCOMPARE(f.mc->text(), QStringLiteral("老醋黄瓜"));
    QCOMPARE(f.sj->text(), QStringLiteral("10"));
    QCOMPARE(f.grid->currentValue(QStringLiteral("spno")), QStringLiteral("101"));
    // ... so that its next save keeps what 修改 stored.
    env.messages.clear();
    f.dw->setEditText(QStringLiteral("盘"));
    f.save();
    QCOMPARE(env.messages.texts(), QStringList({"保存成功！"}));
    const db::Result r = dish(QStringLiteral("101"));
    QCOMPARE(r.value(0, "spmc"), QStringLiteral("老醋黄瓜"));
    QCOMPARE(r.value(0, "sj"), QStringLiteral("10"));
    QCOMPARE(r.value(0, "spdw"), QStringLiteral("盘"));
}

void tst_dishwindowsync::clickingTheChosenNodeReadsAgain() {
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    QVERIFY(addCategory(QStringLiteral("1"), QStringLiteral("凉菜")));
    QVERIFY(addCategory(QStringLiteral("2"), QStringLiteral("热菜")));
    QVERIFY(addDish(QStringLiteral("101"), QStringLiteral("拍黄瓜"), QStringLiteral("1")));
    Window f;
    QVERIFY(showActive(&f.w));
    QVERIFY(clickNode(f.tree, QStringLiteral("1-->凉菜")));
    QCOMPARE(column(f.grid, "spno"), QStringList({"101"}));
    // Another till adds a dish; a click on the same node shows it.
    QVERIFY(addDish(QStringLiteral("102"), QStringLiteral("皮蛋"), QStringLiteral("1")));
    QVERIFY(clickNode(f.tree, QStringLiteral("1-->凉菜")));
    QCOMPARE(column(f.grid, "spno"), QStringList({"101", "102"}));
    QVERIFY(clickNode(f.tree, QStringLiteral("2-->热菜")));
    QCOMPARE(column(f.grid, "spno"), QStringList());
}

QTEST_MAIN(tst_dishwindowsync)
#include "tst_dishwindowsync.moc"
