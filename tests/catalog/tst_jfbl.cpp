// 类别积分比例设置 through the real window: categories without a ratio get 1
// on opening, only the ratio column takes input (a decimal number), a ratio
// left empty is saved as 0, saving is all-or-nothing, and the till earns
// points by the ratios saved here at once.
#include "catalog/pointsratios.h"
#include "catalog/pointsratiowindow.h"
#include "frontdesk/menufixture.h"
#include "frontdesk/orderline.h"
#include "frontdesk/tillfixture.h"
#include "screenhelp.h"
#include "support/testdb.h"
#include "support/testenv.h"

#include <QLineEdit>

class tst_jfbl : public QObject {
    Q_OBJECT
private slots:
    void openingGivesMissingRatios_data() { testdb::addRows(); }
    void openingGivesMissingRatios();
    void onlyDecimalsInTheRatioColumn_data() { testdb::addRows(); }
    void onlyDecimalsInTheRatioColumn();
    void savedRatiosEarnPointsAtTheTill_data() { testdb::addRows(); }
    void savedRatiosEarnPointsAtTheTill();
    void saveIsAllOrNothing_data() { testdb::addRows(); }
    void saveIsAllOrNothing();
};

namespace {
constexpr int kRatio = 3;

QStringList ratios() {
    const db::Result r = db::query(QStringLiteral("select lbno,jfbl from lbjf order by lbno"));
    QStringList out;
    for (int i = 0; i < r.size(); ++i) out << r.value(i, "lbno") + QLatin1Char('=') + r.value(i, "jfbl");
    return out;
}

QStringList gridRows(ResultGrid* g) {
    QStringList out;
    for (int i = 0; i < g->rows(); ++i) {
        QStringList cells;
        for (int c = 0; c < g->model()->columnCount(); ++c) cells << g->model()->index(i, c).data().toString();
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

// Opens the ratio cell of a row for editing, replaces its text by typing and
// leaves it.
void typeRatio(ResultGrid* g, int row, const QString& keys) {
    g->setCurrentIndex(g->model()->index(row, kRatio));
    QTest::keyClick(g, Qt::Key_F2);
    auto* editor = qobject_cast<QLineEdit*>(g->indexWidget(g->currentIndex()));
    QVERIFY(editor);
    editor->selectAll();
    QTest::keyClick(editor, Qt::Key_Backspace);
    typeText(editor, keys);
    g->commitEditor();
}

void categories() {
    menu::category("1", "凉菜");
    menu::category("2", "热菜");
    menu::category("3", "主食");
}
}  // namespace

void tst_jfbl::openingGivesMissingRatios() {
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    categories();
    menu::ratio("2", "2.5");
    menu::ratio("9", "3");  // its category was deleted
    Tform_jfbl w;
    QVERIFY(showActive(&w));
    QCOMPARE(ratios(), (QStringList{"1=1", "2=2.5", "3=1", "9=3"}));
    auto* sg = control<ResultGrid>(&w, "sg");
    QCOMPARE(gridRows(sg), (QStringList{"1|1|凉菜|1", "2|2|热菜|2.5", "3|3|主食|1", "4|9||3"}));
    QCOMPARE(sg->currentIndex().row(), 0);
    QCOMPARE(sg->currentIndex().column(), kRatio);
    QCOMPARE(env.messages.texts(), QStringList());
}

void tst_jfbl::onlyDecimalsInTheRatioColumn() {
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    categories();
    Tform_jfbl w;
    QVERIFY(showActive(&w));
    auto* sg = control<ResultGrid>(&w, "sg");
    // Letters, signs and a second "." are discarded; a leading "." too.
    typeRatio(sg, 0, QStringLiteral(".a1-.5.x"));
    QCOMPARE(sg->value(0, QStringLiteral("jfbl")), QStringLiteral("1.5"));
    // The other columns take no input at all.
    for (int c = 0; c < kRatio; ++c) {
        sg->setCurrentIndex(sg->model()->index(1, c));
        QTest::keyClicks(sg, QStringLiteral("7"));
        QTest::keyClick(sg, Qt::Key_F2);
        QVERIFY(!sg->indexWidget(sg->currentIndex()));  // no editor opened
    }
    QCOMPARE(gridRows(sg).at(1), QStringLiteral("2|2|热菜|1"));
}

void tst_jfbl::savedRatiosEarnPointsAtTheTill() {
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    categories();
    menu::dish("101", "拍黄瓜", "8", "1");
    menu::dish("201", "宫保鸡丁", "20", "2");
    menu::dish("301", "米饭", "3", "3");
    menu::ratio("1", "4");
    auto pos = till::open();  // open before the ratios change

    Tform_jfbl w;
    QVERIFY(showActive(&w));
    auto* sg = control<ResultGrid>(&w, "sg");
    typeRatio(sg, 0, QString());  // left empty: saved as 0
    typeRatio(sg, 1, QStringLiteral("2"));
    typeRatio(sg, 2, QStringLiteral("0.5"));
    press(&w, "BitBtn2");
    QCOMPARE(env.messages.texts(), QStringList{"保存成功！"});
    QCOMPARE(ratios(), (QStringList{"1=0", "2=2", "3=0.5"}));

    // A ratio of 0 counts as 1 at the till: amount / ratio points per line.
    till::ringUp(pos.get(), QStringLiteral("101"));
    till::ringUp(pos.get(), QStringLiteral("201"));
    till::ringUp(pos.get(), QStringLiteral("301"));
    QCOMPARE(pos->sheet().cell(0, orderline::Points), QStringLiteral("8.00"));
    QCOMPARE(pos->sheet().cell(1, orderline::Points), QStringLiteral("10.00"));
    QCOMPARE(pos->sheet().cell(2, orderline::Points), QStringLiteral("6.00"));
}

void tst_jfbl::saveIsAllOrNothing() {
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    categories();
    Tform_jfbl w;
    QVERIFY(showActive(&w));
    auto* sg = control<ResultGrid>(&w, "sg");
    typeRatio(sg, 0, QStringLiteral("3"));
    // A cell that holds no number (as an older till may have stored) stops
    // the save before anything is written.
    QVERIFY(sg->model()->setData(sg->model()->index(1, kRatio), QStringLiteral("x"), Qt::EditRole));
    typeRatio(sg, 2, QStringLiteral("5"));
    press(&w, "BitBtn2");
    QCOMPARE(env.messages.texts(), QStringList{"保存失败！"});
    QCOMPARE(ratios(), (QStringList{"1=1", "2=1", "3=1"}));

    // Mended, the same grid saves whole.
    typeRatio(sg, 1, QStringLiteral("2"));
    press(&w, "BitBtn2");
    QCOMPARE(env.messages.last(), QStringLiteral("保存成功！"));
    QCOMPARE(ratios(), (QStringList{"1=3", "2=2", "3=5"}));
}

QTEST_MAIN(tst_jfbl)
#include "tst_jfbl.moc"
