// 菜品备注 through the real window: the remark table is made when missing, a
// remark saved here is offered by the cashier's remark picker at once, and
// the two-level delete guard works on the remark codes.
#include "catalog/dishremarkwindow.h"
#include "frontdesk/dishremarks.h"
#include "frontdesk/menufixture.h"
#include "frontdesk/tillfixture.h"
#include "screenhelp.h"
#include "support/testdb.h"
#include "support/testenv.h"

#include <QLineEdit>
#include <QTableWidget>

// Each test slot has a matching _data slot that calls testdb::addRows(), so QtTest runs each test
// once for every row that function adds.
class tst_cpbz : public QObject {
    Q_OBJECT
private slots:
    void missingTableMade_data() { testdb::addRows(); }
    void missingTableMade();
    void savedRemarkReachesTheTill_data() { testdb::addRows(); }
    void savedRemarkReachesTheTill();
    void secondLevelGuardsDelete_data() { testdb::addRows(); }
    void secondLevelGuardsDelete();
};

namespace {
// The members are initialised in the order they are declared, so the window w is built before the
// lookups that take &w. Each lookup finds a box or the tree of that window by its object name.
struct Window {
    Tform_cpbz w;
    QLineEdit* bh = control<QLineEdit>(&w, "edt_bh");
    QLineEdit* mc = control<QLineEdit>(&w, "edt_mc");
    QLineEdit* bz = control<QLineEdit>(&w, "edt_bz");
    QTreeWidget* tree = control<QTreeWidget>(&w, "tv1");

    // Types into each box and presses Enter in each, as a user would. Only the Enter in the remark
    // box is counted on to save. An empty note types nothing before that last Enter.
    void type(const QString& code, const QString& text, const QString& note) {
        bh->setFocus();
        typeText(bh, code);
        QTest::keyClick(bh, Qt::Key_Return);
        typeText(mc, text);
        QTest::keyClick(mc, Qt::Key_Return);
        typeText(bz, note);
        QTest::keyClick(bz, Qt::Key_Return);  // saves
    }
};

// Joins each stored row as code|name|remark, ordered by code. An empty remark leaves a trailing
// bar, as in "01|少辣|".
QStringList remarks() {
    const db::Result r = db::query(QStringLiteral("select lbno,lbmc,lbbz from cpbz order by lbno"));
    QStringList out;
    for (int i = 0; i < r.size(); ++i)
        out << r.value(i, "lbno") + QLatin1Char('|') + r.value(i, "lbmc") + QLatin1Char('|') + r.value(i, "lbbz");
    return out;
}
}  // namespace

void tst_cpbz::missingTableMade() {
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    QVERIFY(db::exec(QStringLiteral("drop table cpbz")));
    // A "where 1=0" query returns no rows even when the table is there, so a failed probe can only
    // mean that cpbz is missing.
    QVERIFY(!db::probe(QStringLiteral("select lbno from cpbz where 1=0")));
    Window f;
    QVERIFY(showActive(&f.w));
    QCOMPARE(f.w.windowTitle(), QStringLiteral("菜品备注"));
    QCOMPARE(treeTexts(f.tree), QStringList{"菜品备注"});
    QCOMPARE(env.messages.texts(), QStringList());
    f.type(QStringLiteral("01"), QStringLiteral("少辣"), QString());
    QCOMPARE(env.messages.texts(), QStringList{"保存成功！"});
    QCOMPARE(remarks(), QStringList{"01|少辣|"});
}

// The till is opened and a dish is rung up before the window saves remark 02. The picker is opened
// only afterwards, so it must read the table at that point rather than when the till was opened.
void tst_cpbz::savedRemarkReachesTheTill() {
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    menu::category("2", "热菜");
    menu::dish("204", "鱼香肉丝", "18", "2");
    menu::run("insert into cpbz(lbno,lbmc,lbbz) values(?,?,?)", {"01", "少辣", ""});
    auto pos = till::open();
    till::ringUp(pos.get(), QStringLiteral("204"));

    Window f;
    QVERIFY(showActive(&f.w));
    f.type(QStringLiteral("02"), QStringLiteral("不要香菜"), QStringLiteral("常用"));
    QCOMPARE(env.messages.texts(), QStringList{"保存成功！"});
    QCOMPARE(remarks(), (QStringList{"01|少辣|", "02|不要香菜|常用"}));
    // Tree nodes are labelled as code-->name.
    QVERIFY(treeNode(f.tree, QStringLiteral("02-->不要香菜")));

    QStringList listed;
    pos->activateWindow();
    // The O key on the till opens the Tform_cp_bz picker. The lambda reads that picker while it is
    // open, and QVERIFY checks that it was reached.
    QVERIFY(till::withPicker<Tform_cp_bz>(pos.get(), Qt::Key_O, Qt::NoModifier, [&](Tform_cp_bz* d) {
        auto* sg = modal::child<QTableWidget>(d, "sg");
        // Column 1 holds each remark name in brackets, for example "[少辣]".
        for (int r = 0; r < sg->rowCount(); ++r) listed << sg->item(r, 1)->text();
    }));
    QCOMPARE(listed, (QStringList{"[少辣]", "[不要香菜]"}));
}

// Code 0101 lies under 01, so 01 is refused while 0101 exists. Deleting 0101 asks first and then
// goes through.
void tst_cpbz::secondLevelGuardsDelete() {
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    menu::run("insert into cpbz(lbno,lbmc,lbbz) values(?,?,?)", {"01", "口味", ""});
    menu::run("insert into cpbz(lbno,lbmc,lbbz) values(?,?,?)", {"0101", "少辣", ""});
    Window f;
    QVERIFY(showActive(&f.w));
    QVERIFY(clickNode(f.tree, QStringLiteral("01-->口味")));
    press(&f.w, "sp_delete");
    QCOMPARE(env.messages.texts(), QStringList{"请先删除该类别的二级编码！"});
    QCOMPARE(remarks(), (QStringList{"01|口味|", "0101|少辣|"}));

    env.messages.clear();
    QVERIFY(clickNode(f.tree, QStringLiteral("0101-->少辣")));
    press(&f.w, "sp_delete");
    // No answer is queued here, yet the next check finds the row gone, so the default answer to
    // this question lets the delete proceed.
    QCOMPARE(env.messages.texts(), QStringList{"是否要删除您选定的记录?"});
    QCOMPARE(remarks(), QStringList{"01|口味|"});
    QCOMPARE(treeTexts(f.tree), (QStringList{"菜品备注", "01-->口味"}));
}

QTEST_MAIN(tst_cpbz)
#include "tst_cpbz.moc"
