// 商品信息编辑: the price box takes numbers only whatever way text comes in,
// and a save the dialog refuses names the field and the reason; a price of 0
// is asked about.
#include "catalog/dishdialog.h"
#include "screenhelp.h"
#include "support/inputroutes.h"
#include "support/testdb.h"
#include "support/testenv.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>

using msg::Answer;

namespace {
// Reads every column of the dish with the given number. The callers use the row count, 0 or 1, to
// tell whether the dish was stored.
db::Result dish(const QString& spno) { return db::query(QStringLiteral("select * from spxx_info where spno=?"), {spno}); }
}  // namespace

class tst_dishdialog : public QObject {
    Q_OBJECT
private slots:
    void dialogPriceTakesNumbersOnly_data();
    void dialogPriceTakesNumbersOnly();
    void dialogSaysWhichFieldAndWhy_data();
    void dialogSaysWhichFieldAndWhy();
};

// In every row the kept text is empty, so no part of a bad entry may stay. "12元" keeps nothing
// rather than "12", and "1.2.3" keeps nothing rather than "1.2".
void tst_dishdialog::dialogPriceTakesNumbersOnly_data() {
    QTest::addColumn<inputroutes::Route>("route");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("kept");
    // Each input route gives three rows, tagged with the route name plus ", Chinese", ", mixed" or
    // ", two points".
    for (const auto& [name, route] : inputroutes::all()) {
        QTest::newRow(QByteArray(name).append(", Chinese").constData()) << route << QStringLiteral("十二元") << QString();
        QTest::newRow(QByteArray(name).append(", mixed").constData()) << route << QStringLiteral("12元") << QString();
        QTest::newRow(QByteArray(name).append(", two points").constData()) << route << QStringLiteral("1.2.3") << QString();
    }
}

// Whatever way text comes into the dialog's price box, only a number stays.
void tst_dishdialog::dialogPriceTakesNumbersOnly() {
    QFETCH(inputroutes::Route, route);
    QFETCH(QString, text);
    QFETCH(QString, kept);
    TestEnv env;
    // No test database is opened here, because only the price box is checked. The dialog is given
    // one category and one unit.
    Tform_spxx_tj d(Tform_spxx_tj::Mode::Add, {QStringLiteral("1-->凉菜")}, {QStringLiteral("份")});
    QVERIFY(showActive(&d));
    auto* sj = control<QLineEdit>(&d, "edt_sj");
    // put returns false when the route cannot be used on this platform, and the row is then
    // skipped instead of failed.
    if (!inputroutes::put(sj, route, text)) QSKIP("this platform has no selection clipboard");
    QCOMPARE(sj->text(), kept);
}

void tst_dishdialog::dialogSaysWhichFieldAndWhy_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("answer");  // to the question about a price of 0
    QTest::addColumn<QStringList>("said");
    QTest::addColumn<QString>("focus");
    QTest::addColumn<bool>("saved");
    // Each case is passed through testdb::addRows under its tag. The lambda copies its arguments,
    // so the rows never point at the temporaries of the call.
    auto add = [](const char* tag, const char* name, const char* price, const char* answer, QStringList said,
                  const char* focus, bool saved) {
        testdb::addRows(
            [=](const QByteArray& t) {
                QTest::newRow(t) << QString::fromUtf8(name) << QString::fromUtf8(price) << QString::fromLatin1(answer)
                                 << said << QString::fromLatin1(focus) << saved;
            },
            tag);
    };
    add("no name", "", "8", "", {"菜品名称不能为空！"}, "edt_mc", false);
    // With both the name and the price empty, only the name is reported, so the name is checked
    // before the price.
    add("no name, no price", "", "", "", {"菜品名称不能为空！"}, "edt_mc", false);
    // An empty price is treated like 0: the same question is asked, and answering No leaves the
    // focus in the price box with nothing stored.
    add("no price, not meant", "米饭", "", "no", {"售价为0，是否保存？"}, "edt_sj", false);
    add("price 0, not meant", "米饭", "0", "no", {"售价为0，是否保存？"}, "edt_sj", false);
    // "0.00" counts as 0. After the save the focus goes back to the code box, ready for the next
    // dish.
    add("price 0, meant", "米饭", "0.00", "yes", {"售价为0，是否保存？", "保存成功！"}, "edt_bh", true);
    add("a price", "米饭", "2", "", {"保存成功！"}, "edt_bh", true);
}

// A save the dialog refuses names the field and the reason; a price of 0 is
// asked about.
void tst_dishdialog::dialogSaysWhichFieldAndWhy() {
    QFETCH(QString, name);
    QFETCH(QString, price);
    QFETCH(QString, answer);
    QFETCH(QStringList, said);
    QFETCH(QString, focus);
    QFETCH(bool, saved);
    TestEnv env;
    TestDb tdb;
    START_TEST_DB(tdb);
    QVERIFY(addCategory(QStringLiteral("1"), QStringLiteral("凉菜")));
    Tform_spxx_tj d(Tform_spxx_tj::Mode::Add, {QStringLiteral("1-->凉菜")}, {QStringLiteral("份")});
    QVERIFY(showActive(&d));
    auto* lb = control<QComboBox>(&d, "edt_lb");
    lb->setCurrentIndex(0);
    control<QLineEdit>(&d, "edt_bh")->setText(QStringLiteral("101"));
    control<QLineEdit>(&d, "edt_mc")->setText(name);
    control<QLineEdit>(&d, "edt_sj")->setText(price);
    // An answer is queued only for the rows that expect the question. An empty answer means that
    // no question should appear.
    if (!answer.isEmpty()) env.messages.answers = {answer == QLatin1String("yes") ? Answer::Yes : Answer::No};
    press(&d, "Button1");
    QCOMPARE(env.messages.texts(), said);
    // focusWidget() can be null, and then the empty name is compared.
    QCOMPARE(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(), focus);
    QCOMPARE(dish(QStringLiteral("101")).size(), saved ? 1 : 0);
    // A price of 0 entered as "0.00" is stored as "0", and an empty price would be stored the same
    // way. Any other price is stored as it was typed, so "2" is stored as "2".
    if (saved) QCOMPARE(dish(QStringLiteral("101")).value(0, "sj"), price.isEmpty() || price == QLatin1String("0.00")
                                                                         ? QStringLiteral("0")
                                                                         : price);
}

QTEST_MAIN(tst_dishdialog)
#include "tst_dishdialog.moc"
