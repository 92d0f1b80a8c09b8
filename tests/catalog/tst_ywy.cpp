// 服务员信息 through the real window: waiters saved here reach the cashier's
// waiter picker without a restart; the administrator's code 1001 is stored but
// never listed; an existing code is refused; a loaded waiter keeps its code.
#include "catalog/waiterwindow.h"
#include "common/resultgrid.h"
#include "frontdesk/menufixture.h"
#include "frontdesk/tillfixture.h"
#include "frontdesk/waiterpicker.h"
#include "screenhelp.h"
#include "support/testdb.h"
#include "support/testenv.h"

#include <QComboBox>
#include <QLineEdit>

class tst_ywy : public QObject {
    Q_OBJECT
private slots:
    void savedWaiterReachesTheTill_data() { testdb::addRows(); }
    void savedWaiterReachesTheTill();
    void existingCodeRefused_data() { testdb::addRows(); }
    void existingCodeRefused();
    void loadedWaiterRenamedAndDeleted_data() { testdb::addRows(); }
    void loadedWaiterRenamedAndDeleted();
};

namespace {
struct Window {
    Tform_ywy w;
    QLineEdit* code = control<QLineEdit>(&w, "edt_mc");
    QLineEdit* name = control<QLineEdit>(&w, "mc");
    ResultGrid* grid = control<ResultGrid>(&w, "DBGrid1");

    // Types a waiter as the user does: code, Enter, name, Enter (which saves).
    void type(const QString& c, const QString& n) {
        code->setFocus();
        typeText(code, c);
        QTest::keyClick(code, Qt::Key_Return);
        typeText(name, n);
        QTest::keyClick(name, Qt::Key_Return);
    }
};

QStringList stored() {
    const db::Result r = db::query(QStringLiteral("select userid,usermc,pass from ywy_info order by userid"));
    QStringList out;
    for (int i = 0; i < r.size(); ++i)
        out << r.value(i, "userid") + QLatin1Char('|') + r.value(i, "usermc") + QLatin1Char('|') + r.value(i, "pass");
    return out;
}

// The entries the cashier's waiter picker offers now.
QStringList tillWaiters(Tform_pos* pos) {
    QStringList items;
    const bool shown = till::withPicker<Tform_gz>(pos, Qt::Key_Minus, Qt::KeypadModifier, [&](Tform_gz* d) {
        auto* box = modal::child<QComboBox>(d, "com_yw");
        for (int i = 0; i < box->count(); ++i) items << box->itemText(i);
    });
    if (!shown) items << QStringLiteral("(picker not shown)");
    return items;
}
}  // namespace

void tst_ywy::savedWaiterReachesTheTill() {
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    Tform_gz::discard();
    menu::run("insert into ywy_info(userid,usermc) values(?,?)", {"01", "张三"});
    auto pos = till::open();
    QCOMPARE(tillWaiters(pos.get()), QStringList{"01-->张三"});  // the picker now keeps its list

    Window f;
    QVERIFY(showActive(&f.w));
    QCOMPARE(column(f.grid, "userid"), QStringList{"01"});
    f.type(QStringLiteral(" 02 "), QStringLiteral("李四 "));
    QCOMPARE(env.messages.texts(), QStringList{"保存成功！"});
    // Stored trimmed with an empty password; the editor is ready for the next one.
    QCOMPARE(stored(), (QStringList{"01|张三|", "02|李四|"}));
    QCOMPARE(column(f.grid, "userid"), (QStringList{"01", "02"}));
    QCOMPARE(f.code->text(), QString());
    QCOMPARE(f.w.focusWidget(), f.code);

    // The administrator's code is stored like any other but never listed.
    f.type(QStringLiteral("1001"), QStringLiteral("管理员"));
    QCOMPARE(env.messages.texts(), (QStringList{"保存成功！", "保存成功！"}));
    QCOMPARE(stored(), (QStringList{"01|张三|", "02|李四|", "1001|管理员|"}));
    QCOMPARE(column(f.grid, "userid"), (QStringList{"01", "02"}));
    press(&f.w, "sp_sx");
    QCOMPARE(column(f.grid, "userid"), (QStringList{"01", "02"}));

    // The till offers the new waiter at once, the cashier screen still open.
    QCOMPARE(tillWaiters(pos.get()), (QStringList{"01-->张三", "02-->李四", "1001-->管理员"}));
    Tform_gz::discard();
}

void tst_ywy::existingCodeRefused() {
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    menu::run("insert into ywy_info(userid,usermc) values(?,?)", {"05", "王五"});
    Window f;
    QVERIFY(showActive(&f.w));
    f.type(QStringLiteral("05"), QStringLiteral("赵六"));
    QCOMPARE(env.messages.texts(), QStringList{"该供应商已存在！"});
    QCOMPARE(f.code->text(), QStringLiteral("05"));
    QCOMPARE(f.name->text(), QStringLiteral("赵六"));
    QCOMPARE(f.w.focusWidget(), f.code);
    QCOMPARE(stored(), QStringList{"05|王五|"});
}

void tst_ywy::loadedWaiterRenamedAndDeleted() {
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    Tform_gz::discard();
    menu::run("insert into ywy_info(userid,usermc) values(?,?)", {"01", "张三"});
    menu::run("insert into ywy_info(userid,usermc) values(?,?)", {"02", "李四"});
    auto pos = till::open();
    QCOMPARE(tillWaiters(pos.get()), (QStringList{"01-->张三", "02-->李四"}));

    Window f;
    QVERIFY(showActive(&f.w));
    clickRow(f.grid, 1);
    QCOMPARE(f.code->text(), QStringLiteral("02"));
    QCOMPARE(f.name->text(), QStringLiteral("李四"));
    // The code of a loaded waiter cannot be typed over; the name can.
    QVERIFY(f.code->isReadOnly());
    f.name->setFocus();
    f.name->selectAll();
    typeText(f.name, QStringLiteral("李小四"));
    QTest::keyClick(f.name, Qt::Key_Return);
    QCOMPARE(env.messages.texts(), QStringList{"保存成功！"});
    QCOMPARE(stored(), (QStringList{"01|张三|", "02|李小四|"}));
    QCOMPARE(f.grid->currentValue(QStringLiteral("userid")), QStringLiteral("02"));
    QCOMPARE(tillWaiters(pos.get()), (QStringList{"01-->张三", "02-->李小四"}));

    clickRow(f.grid, 0);
    QCOMPARE(f.code->text(), QStringLiteral("01"));
    env.messages.clear();
    press(&f.w, "sp_delete");
    QCOMPARE(env.messages.texts(), QStringList{"是否要删除您选定的记录?"});
    QCOMPARE(stored(), QStringList{"02|李小四|"});
    QCOMPARE(column(f.grid, "userid"), QStringList{"02"});
    QCOMPARE(tillWaiters(pos.get()), QStringList{"02-->李小四"});
    Tform_gz::discard();
}

QTEST_MAIN(tst_ywy)
#include "tst_ywy.moc"
