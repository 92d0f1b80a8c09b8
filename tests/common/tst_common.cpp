// Exact decimal arithmetic and GBK measuring, which every amount and every
// printed line depends on.
#include "common/decimal.h"
#include "common/gbk.h"

#include <QtTest>

class tst_common : public QObject {
    Q_OBJECT
private slots:
    void parseAndShortestForm_data();
    void parseAndShortestForm();
    void refusesWhatIsNotANumber();
    void arithmeticIsExact_data();
    void arithmeticIsExact();
    void fixedRoundsHalfAwayFromZero_data();
    void fixedRoundsHalfAwayFromZero();
    void truncateAndRoundToDecimals();
    void divisionRounds();
    void fifteenSignificantDigits();
    void fromDouble();
    void gbkMeasuresAndPads();
};

void tst_common::parseAndShortestForm_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shortest");
    QTest::newRow("integer") << "66" << "66";
    QTest::newRow("trailing zeros") << "66.0000" << "66";
    QTest::newRow("one decimal") << "12.50" << "12.5";
    QTest::newRow("blanks") << "  7.25 " << "7.25";
    QTest::newRow("leading dot") << ".5" << "0.5";
    QTest::newRow("trailing dot") << "3." << "3";
    QTest::newRow("negative") << "-0.30" << "-0.3";
    QTest::newRow("minus zero") << "-0" << "0";
    QTest::newRow("plus sign") << "+4" << "4";
    QTest::newRow("empty counts as 0") << "" << "0";
    QTest::newRow("leading zeros") << "007.10" << "7.1";
    QTest::newRow("beyond 64 bits of 10^-10") << "-98765432109.2500" << "-98765432109.25";
    QTest::newRow("tenth decimal") << "0.0000000001" << "0.0000000001";
}

void tst_common::parseAndShortestForm() {
    QFETCH(QString, text);
    QFETCH(QString, shortest);
    bool ok = false;
    QCOMPARE(Decimal::parse(text, &ok).toString(), shortest);
    QVERIFY(ok);
    // The UTF-8 reading used for column sums agrees.
    const QByteArray u = text.toUtf8();
    QCOMPARE(Decimal::fromUtf8(u.constData(), u.size()).toString(), shortest);
}

void tst_common::refusesWhatIsNotANumber() {
    for (const char* t : {"1.2.3", "abc", "1e3", "12a", "-", ".", "1,5", "１２"}) {
        bool ok = true;
        Decimal::parse(QString::fromUtf8(t), &ok);
        QVERIFY2(!ok, t);
        QCOMPARE(Decimal::fromText(QString::fromUtf8(t)).toString(), QStringLiteral("0"));
        QCOMPARE(Decimal::fromUtf8(t, qsizetype(strlen(t))).toString(), QStringLiteral("0"));
    }
    // Beyond the plain form's digits: the general reading takes over.
    for (const char* t : {"123456789012345678901.5", "-0.123456789012345", "1.00000000005"}) {
        const Decimal general = Decimal::fromText(QString::fromUtf8(t));
        QCOMPARE(Decimal::fromUtf8(t, qsizetype(strlen(t))).toString(), general.toString());
    }
}

void tst_common::arithmeticIsExact_data() {
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("op");
    QTest::addColumn<QString>("b");
    QTest::addColumn<QString>("result");
    QTest::newRow("change from 100") << "100" << "-" << "99.7" << "0.3";
    QTest::newRow("0.1+0.2") << "0.1" << "+" << "0.2" << "0.3";
    QTest::newRow("price x qty") << "1.5" << "*" << "1.5" << "2.25";
    QTest::newRow("small product") << "0.0001" << "*" << "0.0001" << "0.00000001";
    QTest::newRow("large sum") << "99999999.99" << "+" << "0.01" << "100000000";
    QTest::newRow("negative product") << "-12.5" << "*" << "3" << "-37.5";
    QTest::newRow("big amount x qty") << "12345678.12" << "*" << "999" << "12333332441.88";
}

void tst_common::arithmeticIsExact() {
    QFETCH(QString, a);
    QFETCH(QString, op);
    QFETCH(QString, b);
    QFETCH(QString, result);
    const Decimal x = Decimal::fromText(a), y = Decimal::fromText(b);
    const Decimal r = op == "+" ? x + y : op == "-" ? x - y : x * y;
    QCOMPARE(r.toString(), result);
}

void tst_common::fixedRoundsHalfAwayFromZero_data() {
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("fixed");
    QTest::newRow("2.25 at 1") << "2.25" << 1 << "2.3";
    QTest::newRow("0.15 at 1") << "0.15" << 1 << "0.2";
    QTest::newRow("1.005 at 2") << "1.005" << 2 << "1.01";
    QTest::newRow("-2.25 at 1") << "-2.25" << 1 << "-2.3";
    QTest::newRow("pads zeros") << "3" << 2 << "3.00";
    QTest::newRow("small") << "0.004" << 2 << "0.00";
    QTest::newRow("negative to zero") << "-0.004" << 2 << "0.00";
    QTest::newRow("integer") << "2.5" << 0 << "3";
    QTest::newRow("carry") << "9.995" << 2 << "10.00";
    QTest::newRow("beyond 64 bits of 10^-10") << "98765432109.875" << 2 << "98765432109.88";
    QTest::newRow("negative beyond 64 bits") << "-98765432109.5" << 0 << "-98765432110";
    QTest::newRow("all decimals") << "-0.0000000007" << 10 << "-0.0000000007";
}

void tst_common::fixedRoundsHalfAwayFromZero() {
    QFETCH(QString, value);
    QFETCH(int, decimals);
    QFETCH(QString, fixed);
    QCOMPARE(Decimal::fromText(value).toFixed(decimals), fixed);
}

void tst_common::truncateAndRoundToDecimals() {
    QCOMPARE(Decimal::fromText("57.39").truncated(1).toString(), QStringLiteral("57.3"));
    QCOMPARE(Decimal::fromText("-57.39").truncated(1).toString(), QStringLiteral("-57.3"));
    QCOMPARE(Decimal::fromText("2.25").rounded(1).toString(), QStringLiteral("2.3"));
    QCOMPARE((Decimal::fromText("1.5") * Decimal::fromText("1.5")).rounded(1).toString(), QStringLiteral("2.3"));
    QCOMPARE(Decimal::fromText("12.99").toLongLong(), 12LL);
    QCOMPARE(Decimal::fromText("-12.99").toLongLong(), -12LL);
}

void tst_common::divisionRounds() {
    bool ok = true;
    QCOMPARE(Decimal(10).div(Decimal(4), &ok).toString(), QStringLiteral("2.5"));
    QVERIFY(ok);
    QCOMPARE((Decimal(1) / Decimal(3)).toString(), QStringLiteral("0.3333333333"));
    QCOMPARE((Decimal(2) / Decimal(3)).toString(), QStringLiteral("0.6666666667"));
    QCOMPARE(Decimal(5).div(Decimal(), &ok).toString(), QStringLiteral("0"));
    QVERIFY(!ok);
}

void tst_common::fifteenSignificantDigits() {
    // 1234567.3333333333 has 17 significant digits: written back with 15.
    const Decimal d = Decimal::fromText("3703702") / Decimal(3);
    QCOMPARE(d.toString(), QStringLiteral("1234567.33333333"));
    QCOMPARE(Decimal::fromText("123456789012345.6").toString(), QStringLiteral("123456789012346"));
}

void tst_common::fromDouble() {
    QCOMPARE(Decimal::fromDouble(0.1 + 0.2).toString(), QStringLiteral("0.3"));
    QCOMPARE(Decimal::fromDouble(100 - 99.7).toString(), QStringLiteral("0.3"));
    QCOMPARE(Decimal::fromDouble(66.0).toString(), QStringLiteral("66"));
    QCOMPARE(Decimal::fromDouble(1e-7).toString(), QStringLiteral("0.0000001"));
}

void tst_common::gbkMeasuresAndPads() {
    const QString dish = QStringLiteral("宫保鸡丁");
    QCOMPARE(gbk::length(dish), 8);
    QCOMPARE(gbk::encode(dish).size(), 8);
    QCOMPARE(gbk::length(QStringLiteral("A宫1")), 4);
    QCOMPARE(gbk::padRight(dish, 10), dish + QStringLiteral("  "));
    QCOMPARE(gbk::padLeft(QStringLiteral("12.50"), 8), QStringLiteral("   12.50"));
    QCOMPARE(gbk::padRight(dish, 6), dish);  // never cut by padding
    // A cut never splits a Chinese character.
    QCOMPARE(gbk::leftBytes(dish, 5), QStringLiteral("宫保"));
    QCOMPARE(gbk::leftBytes(QStringLiteral("a宫保"), 4), QStringLiteral("a宫"));
    QCOMPARE(gbk::decode(gbk::encode(dish)), dish);
    // A CR LF line is measured in bytes too.
    QCOMPARE(gbk::encode(QStringLiteral("合计\r\n")), QByteArray("\xBA\xCF\xBC\xC6\r\n"));
}

QTEST_GUILESS_MAIN(tst_common)
#include "tst_common.moc"
