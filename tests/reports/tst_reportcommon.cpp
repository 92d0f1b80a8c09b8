// The pieces the sales statistics share: the share column's text, the
// centred statement title, the time presets and the receipt-time keys.
#include "reports/reportcommon.h"

#include <QtTest>

// Each data slot fills a table with QTest::addColumn and QTest::newRow, and QtTest then runs the
// slot of the same name once per row, reading the cells back with QFETCH.
class tst_reportcommon : public QObject {
    Q_OBJECT
private slots:
    void share_data();
    void share();
    void title_data();
    void title();
    void presets();
};

void tst_reportcommon::share_data() {
    QTest::addColumn<QString>("part");
    QTest::addColumn<QString>("whole");
    QTest::addColumn<QString>("text");
    // The rows show the text's layout: one decimal and a percent sign, with a leading blank when
    // the whole number has one digit (" 5.0%"). A minus sign takes that place on a negative share
    // ("-5.0%"), and 100 widens the text to six characters.
    QTest::newRow("one digit gets a blank") << "5" << "100" << " 5.0%";
    QTest::newRow("rounded to one decimal") << "12.34" << "100" << "12.3%";
    QTest::newRow("half away from zero") << "1" << "8" << "12.5%";
    QTest::newRow("the whole") << "100" << "100" << "100.0%";
    QTest::newRow("a third") << "1" << "3" << "33.3%";
    QTest::newRow("missing part counts as 0") << "" << "10" << " 0.0%";
    QTest::newRow("a refund's negative share") << "-5" << "100" << "-5.0%";
    // A zero or empty whole gives an empty cell, not a division.
    QTest::newRow("zero whole shows nothing") << "5" << "0" << "";
    QTest::newRow("empty whole shows nothing") << "5" << "" << "";
}

void tst_reportcommon::share() {
    QFETCH(QString, part);
    QFETCH(QString, whole);
    QFETCH(QString, text);
    // Both texts go through Decimal::fromText, so the empty part in one row reaches shareText as
    // whatever fromText makes of "", which the expected " 0.0%" requires to be zero.
    QCOMPARE(reports::shareText(Decimal::fromText(part), Decimal::fromText(whole)), text);
}

void tst_reportcommon::title_data() {
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("line");
    // The expected texts fit a 32-column line in which each Chinese character counts as two
    // columns: 5 characters make 10, and (32 − 10) / 2 = 11 leading blanks; "A对账单" is 7 columns,
    // and (32 − 7) / 2 = 12.5 rounds down to 12.
    QTest::newRow("short") << "小店对账单" << QString(11, ' ') + "小店对账单";
    QTest::newRow("odd lack cut off") << "A对账单" << QString(12, ' ') + "A对账单";
    // Only leading blanks are added, never trailing ones, and a title of 32 columns or more comes
    // back unchanged.
    QTest::newRow("exactly 32") << "一二三四五六七八九十一二三四五六" << "一二三四五六七八九十一二三四五六";
    QTest::newRow("wider than 32") << "老街坊家常菜馆第一分店总收银员对账单" << "老街坊家常菜馆第一分店总收银员对账单";
}

void tst_reportcommon::title() {
    QFETCH(QString, title);
    QFETCH(QString, line);
    QCOMPARE(reports::centredTitle(title), line);
}

void tst_reportcommon::presets() {
    QTime from(1, 2, 3), to(4, 5, 6);
    // A name timePreset refuses returns false and leaves both times as they were.
    QVERIFY(!reports::timePreset("早上", &from, &to));
    QCOMPARE(from, QTime(1, 2, 3));
    QVERIFY(reports::timePreset("晚上", &from, &to));
    QCOMPARE(from, QTime(16, 0, 0));
    QCOMPARE(to, QTime(23, 55, 0));
    // The keys are yyMMddHHmmss with the seconds kept: 2026-12-31 23:55:09 becomes "261231235509".
    const reports::Period p{QDateTime(QDate(2026, 1, 2), QTime(8, 0, 0)), QDateTime(QDate(2026, 12, 31), QTime(23, 55, 9))};
    QCOMPARE(p.fromKey(), QStringLiteral("260102080000"));
    QCOMPARE(p.toKey(), QStringLiteral("261231235509"));
}

QTEST_MAIN(tst_reportcommon)
#include "tst_reportcommon.moc"
