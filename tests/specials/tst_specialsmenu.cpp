// The main menu opens the waiter, remark, points-ratio and special-price
// windows inside the main window, one instance each.
#include "app/mainwindow.h"
#include "support/login.h"
#include "support/testdb.h"
#include "support/testenv.h"

#include <QAction>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QtTest>

class tst_specialsmenu : public QObject {
    Q_OBJECT
private slots:
    void menuOpensOneWindow_data();
    void menuOpensOneWindow();
};

// Each row pairs a menu action's object name with the object name and title of the sub window it
// must open.
void tst_specialsmenu::menuOpensOneWindow_data() {
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("caption");
    // `testdb::addRows` calls back with the tags it makes from the name, and each call adds one
    // row with the same data.
    auto add = [](const char* name, const char* item, const char* window, const char* caption) {
        testdb::addRows([&](const QByteArray& tag) {
            QTest::newRow(tag) << QString::fromUtf8(item) << QString::fromUtf8(window) << QString::fromUtf8(caption);
        }, name);
    };
    add("waiters", "N54", "form_ywy", "服务员信息");
    add("dish remarks", "N59", "form_cpbz", "菜品备注");
    add("points ratios", "N29", "form_jfbl", "类别积分比例设置");
    add("special prices", "N57", "form_tj_cx", "特价管理");
}

void tst_specialsmenu::menuOpensOneWindow() {
    QFETCH(QString, item);
    QFETCH(QString, window);
    QFETCH(QString, caption);
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    Tform_main w;
    // Arranged before `startUp` so the main window starts under the administrator.
    login::answerAsAdministrator();
    QVERIFY(w.startUp());
    // The menu action is found by its object name, e.g. N54 for the waiter window.
    auto* action = w.findChild<QAction*>(item);
    QVERIFY(action);
    action->trigger();
    action->trigger();  // brought forward, not opened twice
    // After two triggers exactly one sub window holds the expected widget under the expected
    // title, and no message is shown.
    const auto subs = w.mdiArea()->subWindowList();
    QCOMPARE(subs.size(), 1);
    QCOMPARE(subs[0]->widget()->objectName(), window);
    QCOMPARE(subs[0]->windowTitle(), caption);
    QCOMPARE(env.messages.texts(), QStringList());
}

QTEST_MAIN(tst_specialsmenu)
#include "tst_specialsmenu.moc"
