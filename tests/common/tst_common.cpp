// Exact decimal arithmetic and GBK measuring, which every amount and every
// printed line depends on.
#include "common/decimal.h"
#include "common/gbk.h"

#include <QtTest>

// A QtTest object: QTEST_GUILESS_MAIN runs each private slot in turn, and a slot ending in _data
// supplies the rows that the slot of the same name then reads with QFETCH.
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
    void exactWithinTheRange_data();
    void exactWithinTheRange();
    void refusesBeyondTheRange();
    void fifteenSignificantDigits();
    void fromDouble();
    void gbkMeasuresAndPads();
};

// Each row pairs an input with the shortest form toString gives. Blanks, leading zeros, trailing
// zeros and a trailing dot go, minus zero becomes 0, and an empty text reads as 0 and is still
// accepted. The 64-bit row scaled by 10^10 is about 9.9e20, more than a signed 64-bit integer
// holds (about 9.2e18).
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
    // parse must both give the shortest form and set ok; a refused text would leave ok false and
    // fail the next check.
    QCOMPARE(Decimal::parse(text, &ok).toString(), shortest);
    QVERIFY(ok);
    // The UTF-8 reading used for column sums agrees.
    const QByteArray u = text.toUtf8();
    // The length passed is the UTF-8 byte count, not the QString length, so the blanks row and any
    // multibyte text are measured the same way fromUtf8 sees them.
    QCOMPARE(Decimal::fromUtf8(u.constData(), u.size()).toString(), shortest);
}

// Exponents, commas, a lone sign or dot, letters and full-width digits all make parse clear ok,
// while fromText and fromUtf8 give 0 for them instead of reporting.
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
        // No expected value is fixed here: these texts carry more whole digits or more decimals
        // than the ten kept, and fromUtf8 only has to agree with fromText.
        const Decimal general = Decimal::fromText(QString::fromUtf8(t));
        QCOMPARE(Decimal::fromUtf8(t, qsizetype(strlen(t))).toString(), general.toString());
    }
}

// Results are the exact decimal answers: 0.1 + 0.2 gives 0.3, not the binary 0.30000000000000004,
// and 99999999.99 + 0.01 carries through every digit to 100000000.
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
    // Any op other than + or - multiplies.
    const Decimal r = op == "+" ? x + y : op == "-" ? x - y : x * y;
    QCOMPARE(r.toString(), result);
}

// Halves round away from zero: 2.25 gives 2.3, not 2.2 as with rounding to even. 1.005 gives 1.01,
// though its nearest double lies below the half. -0.004 at two decimals prints 0.00 with no minus
// sign, and 9.995 carries into a new whole digit, giving 10.00.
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

// div reports through ok. A default-constructed divisor gives 0 with ok cleared. A quotient is
// rounded at the tenth decimal: 1/3 ends in 3, 2/3 ends in 7.
void tst_common::divisionRounds() {
    bool ok = true;
    QCOMPARE(Decimal(10).div(Decimal(4), &ok).toString(), QStringLiteral("2.5"));
    QVERIFY(ok);
    QCOMPARE((Decimal(1) / Decimal(3)).toString(), QStringLiteral("0.3333333333"));
    QCOMPARE((Decimal(2) / Decimal(3)).toString(), QStringLiteral("0.6666666667"));
    QCOMPARE(Decimal(5).div(Decimal(), &ok).toString(), QStringLiteral("0"));
    QVERIFY(!ok);
}

// Every digit of a value, not cut to 15 significant ones (for messages).
QString allDigits(const Decimal& d) {
    // raw() is the scaled integer. Its magnitude is written digit by digit from the lowest, in a
    // 128-bit integer so that values beyond 64 bits print whole.
    __int128 v = d.raw() < 0 ? -d.raw() : d.raw();
    QString digits;
    do {
        digits.prepend(QChar(u'0' + int(v % 10)));
        v /= 10;
    } while (v);
    while (digits.size() <= Decimal::kScale) digits.prepend(u'0');
    digits.insert(digits.size() - Decimal::kScale, u'.');
    return (d.raw() < 0 ? QStringLiteral("-") : QString()) + digits;
}

// Quotients and products are exact to the tenth decimal, rounded half away
// from zero whatever the signs, also for amounts far beyond 64 bits whose
// intermediate products exceed 128 bits.
void tst_common::exactWithinTheRange_data() {
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("op");
    QTest::addColumn<QString>("b");
    QTest::addColumn<QString>("result");  // every decimal
    QTest::newRow("-2 / 3") << "-2" << "/" << "3" << "-0.6666666667";
    QTest::newRow("2 / -3") << "2" << "/" << "-3" << "-0.6666666667";
    QTest::newRow("-2 / -3") << "-2" << "/" << "-3" << "0.6666666667";
    QTest::newRow("-1 / 3") << "-1" << "/" << "3" << "-0.3333333333";
    QTest::newRow("-10 / 4") << "-10" << "/" << "4" << "-2.5";
    // -1 / 20000000000 is -0.00000000005, exactly half of the last decimal, so it rounds away to
    // -0.0000000001.
    QTest::newRow("negative half at the last decimal") << "-1" << "/" << "20000000000" << "-0.0000000001";
    QTest::newRow("half, divisor negative") << "1" << "/" << "-20000000000" << "-0.0000000001";
    // -0.000000000025 is below half of the last decimal, so it rounds to 0 with no sign.
    QTest::newRow("below half, negative") << "-1" << "/" << "40000000000" << "0";
    // -0.5 × 0.0000000003 is -0.00000000015, a half, so it rounds away to -0.0000000002.
    QTest::newRow("negative product's half") << "-0.5" << "*" << "0.0000000003" << "-0.0000000002";
    QTest::newRow("10^20 / 3") << "100000000000000000000" << "/" << "3" << "33333333333333333333.3333333333";
    QTest::newRow("-10^20 / 7") << "-100000000000000000000" << "/" << "7" << "-14285714285714285714.2857142857";
    QTest::newRow("large / 0.5") << "12345678901234567890.5" << "/" << "0.5" << "24691357802469135781";
    QTest::newRow("large / negative") << "-98765432109876543210" << "/" << "-0.3" << "329218107032921810700";
    QTest::newRow("1 / tiny") << "1" << "/" << "0.0000000003" << "3333333333.3333333333";
    QTest::newRow("0.5 x 10^20") << "0.5" << "*" << "100000000000000000000" << "50000000000000000000";
    QTest::newRow("1.5 x 10^19") << "1.5" << "*" << "10000000000000000000" << "15000000000000000000";
    QTest::newRow("tiny x large, negative") << "-0.0000000001" << "*" << "99999999999999999999" << "-9999999999.9999999999";
    QTest::newRow("fraction x large, negative") << "123456789.123456789" << "*" << "-1000000000000"
                                                << "-123456789123456789000";
}

void tst_common::exactWithinTheRange() {
    QFETCH(QString, a);
    QFETCH(QString, op);
    QFETCH(QString, b);
    QFETCH(QString, result);
    bool ok = false;
    const Decimal x = Decimal::parse(a, &ok);
    QVERIFY(ok);
    const Decimal y = Decimal::parse(b, &ok);
    QVERIFY(ok);
    // The expected value goes through the same parse and must be accepted. The comparison is then
    // by Decimal equality, because toString would cut these results to 15 significant digits.
    const Decimal want = Decimal::parse(result, &ok);
    QVERIFY(ok);
    const Decimal got = op == "/" ? x.div(y, &ok) : x * y;
    QVERIFY(ok);
    // On a mismatch the message shows every digit of both values through allDigits.
    QVERIFY2(got == want, qPrintable(allDigits(got) + QStringLiteral(" instead of ") + allDigits(want)));
    // The other way round gives the same, and so does either sign swapped.
    if (op == "*") {
        QVERIFY2(y * x == want, qPrintable(allDigits(y * x)));
        QVERIFY2(-x * -y == want, qPrintable(allDigits(-x * -y)));
    } else {
        QVERIFY2(-x / -y == want, qPrintable(allDigits(-x / -y)));
    }
}

// The range: 27 whole digits are read, a 28th is refused, not wrapped.
void tst_common::refusesBeyondTheRange() {
    bool ok = false;
    const QString widest(27, u'9');
    // 27 nines with .5 are kept in full, all ten decimals shown.
    QCOMPARE(allDigits(Decimal::parse(widest + QStringLiteral(".5"), &ok)), widest + QStringLiteral(".5000000000"));
    QVERIFY(ok);
    // 28 nines, and -1 followed by 28 zeros (29 whole digits), both clear ok, and fromText gives 0
    // rather than a wrapped value.
    for (const QString& t : {QString(28, u'9'), QStringLiteral("-1") + QString(28, u'0')}) {
        Decimal::parse(t, &ok);
        QVERIFY2(!ok, qPrintable(t));
        QCOMPARE(Decimal::fromText(t).toString(), QStringLiteral("0"));
    }
}

// 3703702 / 3 is 1234567.3333333333, 17 significant digits, and toString keeps 15.
// 123456789012345.6 has 16, so its last kept digit rounds up: 123456789012346.
void tst_common::fifteenSignificantDigits() {
    // 1234567.3333333333 has 17 significant digits: written back with 15.
    const Decimal d = Decimal::fromText("3703702") / Decimal(3);
    QCOMPARE(d.toString(), QStringLiteral("1234567.33333333"));
    QCOMPARE(Decimal::fromText("123456789012345.6").toString(), QStringLiteral("123456789012346"));
}

void tst_common::fromDouble() {
    // The double sum 0.1 + 0.2 is not exactly 0.3, yet fromDouble reads it back as 0.3. 1e-7 is
    // written out in full, without an exponent.
    QCOMPARE(Decimal::fromDouble(0.1 + 0.2).toString(), QStringLiteral("0.3"));
    QCOMPARE(Decimal::fromDouble(100 - 99.7).toString(), QStringLiteral("0.3"));
    QCOMPARE(Decimal::fromDouble(66.0).toString(), QStringLiteral("66"));
    QCOMPARE(Decimal::fromDouble(1e-7).toString(), QStringLiteral("0.0000001"));
}

// Each Chinese character takes two bytes and each ASCII one, so A宫1 measures 1 + 2 + 1 = 4.
// Padding adds spaces up to the byte width: 8 to 10 adds two. leftBytes(dish, 5) stops at 宫保 (4
// bytes), because the third character would end at byte 6.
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
    // a宫保 with 4 bytes: a is 1, 宫 reaches 3, and 保 would need 5, so the cut falls before it.
    QCOMPARE(gbk::leftBytes(QStringLiteral("a宫保"), 4), QStringLiteral("a宫"));
    QCOMPARE(gbk::decode(gbk::encode(dish)), dish);
    // A CR LF line is measured in bytes too.
    QCOMPARE(gbk::encode(QStringLiteral("合计\r\n")), QByteArray("\xBA\xCF\xBC\xC6\r\n"));
}

// Nothing here shows a widget, so a QCoreApplication is enough.
QTEST_GUILESS_MAIN(tst_common)
#include "tst_common.moc"
