// Lunar calendar core: year table, lunar dates, solar terms, stem-branch
// numbers, names, festivals, week numbers and the clock's texts.
#include <QFile>
#include <QTextStream>
#include <QtTest>

#include "calendar/lunar.h"

#ifndef TOLVANE_SOURCE_DIR
#error "TOLVANE_SOURCE_DIR must name the repository root"
#endif

namespace {

// Term offsets in minutes from 小寒, and the term names, as the calendar
// defines them; kept here independently of the code under test.
const qint64 kTermMinutes[24] = {0,      21208,  42467,  63836,  85337,  107014,
                                 128867, 150921, 173149, 195551, 218072, 240693,
                                 263343, 285989, 308563, 331033, 353350, 375494,
                                 397447, 419210, 440795, 462224, 483532, 504758};
// Index k names the same term as kTermMinutes[k]; index 2 is 立春, and index 2m-2 is the first term
// falling in Gregorian month m (0 小寒 in January, 22 大雪 in December).
const char* const kTermNames[24] = {"小寒", "大寒", "立春", "雨水", "惊蛰", "春分",
                                    "清明", "谷雨", "立夏", "小满", "芒种", "夏至",
                                    "小暑", "大暑", "立秋", "处暑", "白露", "秋分",
                                    "寒露", "霜降", "立冬", "小雪", "大雪", "冬至"};

// Keeps the expected date and wall time apart, so they compare against the parts of termMoment's
// QDateTime while the expected value carries no time zone.
struct Moment {
    QDate date;
    QTime time;
};

// Term k of a year (1900 on) by plain integer arithmetic on milliseconds
// counted from the start of the Julian day count: 1900-01-06 02:05 plus
// 31556925974.7 ms per year (rounded, half up) plus the term's minutes.
Moment expectedTerm(int year, int k)
{
    // Counts only whole milliseconds in qint64, so a year's fraction never builds up a
    // floating-point error.
    const qint64 dayMs = 86400000;
    // The Julian day number of 1900-01-06 times a day's milliseconds, plus 125 minutes (02:05).
    const qint64 base = QDate(1900, 1, 6).toJulianDay() * dayMs + (2 * 60 + 5) * 60000;
    // 315569259747 is the year length in tenths of a millisecond; adding 5 before dividing by 10
    // rounds half up. For 1901: (315569259747 + 5) / 10 = 31556925975, and for 1900 it gives 0.
    const qint64 yearMs = (315569259747LL * (year - 1900) + 5) / 10;
    const qint64 t = base + yearMs + kTermMinutes[k] * 60000;
    // t is positive for years from 1900 on, so t / dayMs is the Julian day and t % dayMs the
    // milliseconds into that day, below 86400000 and fitting an int. For 1900 term 0 this gives
    // 1900-01-06 02:05.
    return {QDate::fromJulianDay(t / dayMs), QTime::fromMSecsSinceStartOfDay(int(t % dayMs))};
}

// Stem-branch of a day from its Julian day number (day 0 of the cycle, 甲子,
// has JD ≡ 11 mod 60).
QString dayGanzhiFromJulian(const QDate& d)
{
    // Sixty-day cycle index n yields stem n mod 10 and branch n mod 12.
    static const QString stems = QStringLiteral("甲乙丙丁戊己庚辛壬癸");
    static const QString branches = QStringLiteral("子丑寅卯辰巳午未申酉戌亥");
    // Adding 49 maps a Julian day ≡ 11 (mod 60) to n = 0 (11 + 49 = 60), so JD ≡ 12 gives n = 1,
    // that is 乙丑.
    const int n = int((d.toJulianDay() + 49) % 60);
    return stems.mid(n % 10, 1) + branches.mid(n % 12, 1);
}

// The first Gregorian day of the given lunar date, searched from the year's
// start onwards.
QDate findLunar(int gregorianYear, int month, int day, bool leap = false)
{
    // Scans up to the end of the following Gregorian year, so lunar dates falling early in the
    // next year are still found; the first match in time is returned.
    for (QDate d(gregorianYear, 1, 1); d.year() <= gregorianYear + 1; d = d.addDays(1)) {
        const lunar::LunarDate l = lunar::fromSolar(d);
        if (l.valid && l.month == month && l.day == day && l.leap == leap)
            return d;
    }
    // A null QDate means no day matched; callers check it with isValid().
    return {};
}

// The n-th (1..4) or, for n == 5, the last given weekday (0 Sunday) of a month.
QDate nthWeekday(int year, int month, int n, int weekday)
{
    // dayOfWeek() runs 1 (Monday) to 7 (Sunday); the % 7 below turns Sunday into 0, matching the
    // weekday argument.
    if (n == 5) {
        // For the last occurrence, walk back from the month's final day to the first matching
        // weekday.
        QDate d(year, month, QDate(year, month, 1).daysInMonth());
        while (d.dayOfWeek() % 7 != weekday)
            d = d.addDays(-1);
        return d;
    }
    QDate d(year, month, 1);
    while (d.dayOfWeek() % 7 != weekday)
        d = d.addDays(1);
    // From the first matching day, n - 1 whole weeks on; the fourth occurrence is at latest day
    // 28, so n from 1 to 4 stays in the month. September 2024 starts on a Sunday, so n = 4 gives
    // the 22nd and n = 5 the 29th.
    return d.addDays(7 * (n - 1));
}

}  // namespace

// Each xxx_data slot fills rows that QtTest feeds one at a time to the slot of the same name,
// where QFETCH reads them by column name; initTestCase runs once before every other slot.
class TestLunar : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void tableMatchesFile();
    void yearWords_data();
    void yearWords();

    void conversion_data();
    void conversion();
    void range_data();
    void range();
    void dayByDayWalk();

    void termMoments_data();
    void termMoments();
    void publishedTermDates_data();
    void publishedTermDates();
    void ganzhiChangesOnTermDays();
    void ganzhiOnSpringDay_data();
    void ganzhiOnSpringDay();
    void ganzhiNames_data();
    void ganzhiNames();

    void monthNames_data();
    void monthNames();
    void dayNames_data();
    void dayNames();
    void yearNames_data();
    void yearNames();

    void cellTexts_data();
    void cellTexts();
    void lunarFestivals_data();
    void lunarFestivals();
    void weekFestivals_data();
    void weekFestivals();
    void solarFestivals_data();
    void solarFestivals();
    void festivalTexts_data();
    void festivalTexts();
    void lastWeekEntryReplacesCountedOne();

    void weekNumberCountsSundayWeeks();
    void hintLines();

    void clockLunarText_data();
    void clockLunarText();
    void clockText();
};

// Sets the variable for the whole process before the first test function, so any local-time
// conversion inside the tested code sees this zone, while expectedTerm uses none.
void TestLunar::initTestCase()
{
    // A zone with daylight saving: term moments must not move with it.
    qputenv("TZ", "Europe/Berlin");
}

// ---- Year table ---------------------------------------------------------------

void TestLunar::tableMatchesFile()
{
    // The path is joined at compile time from the source-root macro that the #error guard
    // requires.
    QFile file(QStringLiteral(TOLVANE_SOURCE_DIR "/src/core/calendar/lunar_words.txt"));
    QVERIFY2(file.open(QIODevice::ReadOnly | QIODevice::Text), qPrintable(file.fileName()));
    QTextStream in(&file);
    // Rows must start at the first table year and go up by one with no gaps or repeats.
    int expectedYear = lunar::kTableFirstYear;
    while (!in.atEnd()) {
        // Trimmed lines that end up empty are skipped, so blank lines anywhere in the file are
        // allowed.
        const QString line = in.readLine().trimmed();
        if (line.isEmpty())
            continue;
        // Runs of spaces count as one separator; each row must hold exactly a year and a word.
        const QStringList fields = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        QCOMPARE(fields.size(), 2);
        bool ok = false;
        const int year = fields[0].toInt(&ok);
        QVERIFY(ok);
        QCOMPARE(year, expectedYear);
        // The word is read in base 16, so "4BD8" is compared as 0x4BD8.
        const int word = fields[1].toInt(&ok, 16);
        QVERIFY2(ok, qPrintable(line));
        QVERIFY2(lunar::yearWord(year) == word, qPrintable(line));
        ++expectedYear;
    }
    // The last row must be the table's last year; a file that stopped early or ran on would fail
    // here.
    QCOMPARE(expectedYear, lunar::kTableLastYear + 1);
    // Years just outside the table give word 0 on both sides.
    QCOMPARE(lunar::yearWord(lunar::kTableFirstYear - 1), 0);
    QCOMPARE(lunar::yearWord(lunar::kTableLastYear + 1), 0);
}

void TestLunar::yearWords_data()
{
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("word");
    // Character m - 1 belongs to month m; '0' means 29 days.
    QTest::addColumn<QString>("bigMonths");  // months 1..12, '1' = 30 days
    QTest::addColumn<int>("leap");
    QTest::addColumn<int>("leapDays");
    QTest::addColumn<int>("yearDays");

    // Decoded by hand from the words.
    QTest::newRow("1900") << 1900 << 0x4BD8 << "010010111101" << 8 << 29 << 384;
    // Without a leap month: six big months give 6·30 + 6·29 = 354.
    QTest::newRow("1901") << 1901 << 0x4AE0 << "010010101110" << 0 << 0 << 354;
    QTest::newRow("1902") << 1902 << 0xA570 << "101001010111" << 0 << 0 << 355;
    QTest::newRow("1903") << 1903 << 0x54D5 << "010101001101" << 5 << 29 << 383;
    QTest::newRow("2000") << 2000 << 0xC960 << "110010010110" << 0 << 0 << 354;
    QTest::newRow("2001") << 2001 << 0xD954 << "110110010101" << 4 << 29 << 384;
    // The same 354 for the twelve months, plus a 30-day leap month, gives 384.
    QTest::newRow("2017 leap of 30 days") << 2017 << 0x5176 << "010100010111" << 6 << 30 << 384;
    QTest::newRow("2018 F = no leap") << 2018 << 0x52BF << "010100101011" << 0 << 0 << 354;
    QTest::newRow("2020") << 2020 << 0x7954 << "011110010101" << 4 << 29 << 384;
    QTest::newRow("2023") << 2023 << 0x5B52 << "010110110101" << 2 << 29 << 384;
    QTest::newRow("2100") << 2100 << 0xD520 << "110101010010" << 0 << 0 << 354;
}

void TestLunar::yearWords()
{
    QFETCH(int, year);
    QFETCH(int, word);
    QFETCH(QString, bigMonths);
    QFETCH(int, leap);
    QFETCH(int, leapDays);
    QFETCH(int, yearDays);

    QCOMPARE(lunar::yearWord(year), word);
    // Every ordinary month is checked against the row's pattern, 30 days for '1' and 29 for '0'.
    for (int m = 1; m <= 12; ++m)
        QCOMPARE(lunar::monthDays(year, m), bigMonths.at(m - 1) == QLatin1Char('1') ? 30 : 29);
    // Month numbers outside 1..12 have length 0 instead of being read from the word.
    QCOMPARE(lunar::monthDays(year, 0), 0);
    QCOMPARE(lunar::monthDays(year, 13), 0);
    // A leap month of 0 means the year has none, and its length is then 0 as well.
    QCOMPARE(lunar::leapMonth(year), leap);
    QCOMPARE(lunar::leapMonthDays(year), leapDays);
    QCOMPARE(lunar::yearDays(year), yearDays);
}

// ---- Lunar dates --------------------------------------------------------------

void TestLunar::conversion_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("day");
    QTest::addColumn<bool>("leap");

    QTest::newRow("first day of the table") << QDate(1900, 1, 31) << 1900 << 1 << 1 << false;
    // Lunar day 1 is 1900-01-31, so a 29-day first month ends on 02-28 (1900 is no Gregorian leap
    // year) and month 2 begins on 03-01.
    QTest::newRow("1900 month 1 has 29 days") << QDate(1900, 3, 1) << 1900 << 2 << 1 << false;
    QTest::newRow("2024 new year") << QDate(2024, 2, 10) << 2024 << 1 << 1 << false;
    // 2023's twelfth month has 30 days, so its day 30 is the eve of 2024-02-10.
    QTest::newRow("2023 last day") << QDate(2024, 2, 9) << 2023 << 12 << 30 << false;
    QTest::newRow("2023 new year") << QDate(2023, 1, 22) << 2023 << 1 << 1 << false;
    // 2023's leap month comes after month 2, which has 30 days; the leap month spans 03-22 to
    // 04-19, 10 + 19 = 29 days, as the year table gives.
    QTest::newRow("before leap month") << QDate(2023, 3, 21) << 2023 << 2 << 30 << false;
    QTest::newRow("leap month starts") << QDate(2023, 3, 22) << 2023 << 2 << 1 << true;
    QTest::newRow("leap month ends") << QDate(2023, 4, 19) << 2023 << 2 << 29 << true;
    QTest::newRow("after leap month") << QDate(2023, 4, 20) << 2023 << 3 << 1 << false;
}

void TestLunar::conversion()
{
    QFETCH(QDate, date);
    QFETCH(int, year);
    QFETCH(int, month);
    QFETCH(int, day);
    QFETCH(bool, leap);

    const lunar::LunarDate l = lunar::fromSolar(date);
    // Checked first, because an invalid result carries only zero fields.
    QVERIFY(l.valid);
    QCOMPARE(l.year, year);
    QCOMPARE(l.month, month);
    QCOMPARE(l.day, day);
    QCOMPARE(l.leap, leap);
}

void TestLunar::range_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<bool>("valid");

    QTest::newRow("1899-12-31") << QDate(1899, 12, 31) << false;
    // Days of January 1900 before the first lunar new year fall outside the table.
    QTest::newRow("1900-01-01") << QDate(1900, 1, 1) << false;
    QTest::newRow("1900-01-30") << QDate(1900, 1, 30) << false;
    QTest::newRow("1900-01-31") << QDate(1900, 1, 31) << true;
    // The last Gregorian day still inside the lunar table.
    QTest::newRow("2100-12-31") << QDate(2100, 12, 31) << true;
    QTest::newRow("2101-01-01") << QDate(2101, 1, 1) << false;
    // A null QDate is treated as out of range, not as a date.
    QTest::newRow("null date") << QDate() << false;
}

void TestLunar::range()
{
    QFETCH(QDate, date);
    QFETCH(bool, valid);

    // For a valid result the fields lie in their ranges; for an invalid one, every field is zero
    // and leap is false.
    const lunar::LunarDate l = lunar::fromSolar(date);
    QCOMPARE(l.valid, valid);
    if (valid) {
        QVERIFY(l.year >= 1900 && l.year <= 2100);
        QVERIFY(l.month >= 1 && l.month <= 12);
        QVERIFY(l.day >= 1 && l.day <= 30);
    } else {
        QCOMPARE(l.year, 0);
        QCOMPARE(l.month, 0);
        QCOMPARE(l.day, 0);
        QVERIFY(!l.leap);
    }
}

// Every day of the range follows its predecessor: the next day of the same
// month, or day 1 of the next month when the month's length from the table is
// used up; the leap month follows its namesake; each year's length sums up.
void TestLunar::dayByDayWalk()
{
    // prev always holds the lunar date of the day before d.
    lunar::LunarDate prev = lunar::fromSolar(lunar::firstDate());
    QVERIFY(prev.valid);
    QCOMPARE(prev.year, 1900);
    QCOMPARE(prev.month, 1);
    QCOMPARE(prev.day, 1);
    QDate yearStart = lunar::firstDate();
    // Running total of the lengths of finished lunar years, checked against the day count from the
    // first date.
    qint64 daysOfPastYears = 0;

    for (QDate d = lunar::firstDate().addDays(1); d <= lunar::lastDate(); d = d.addDays(1)) {
        const lunar::LunarDate cur = lunar::fromSolar(d);
        const QByteArray where = d.toString(Qt::ISODate).toLatin1();
        QVERIFY2(cur.valid, where.constData());
        // A day one higher means the same month, leap flag included; any other change must be a
        // month boundary.
        if (cur.day == prev.day + 1) {
            QVERIFY2(cur.year == prev.year && cur.month == prev.month && cur.leap == prev.leap,
                     where.constData());
        } else {
            // The length of the month just ended comes from the leap or the ordinary table,
            // depending on prev.
            const int length = prev.leap ? lunar::leapMonthDays(prev.year)
                                         : lunar::monthDays(prev.year, prev.month);
            QVERIFY2(prev.day == length, where.constData());
            QVERIFY2(cur.day == 1, where.constData());
            // The leap month follows the ordinary month with the same number; leapMonth()
            // returning 0 never matches, since months start at 1.
            if (!prev.leap && prev.month == lunar::leapMonth(prev.year)) {
                QVERIFY2(cur.year == prev.year && cur.month == prev.month && cur.leap,
                         where.constData());
            } else if (prev.month == 12) {
                QVERIFY2(cur.year == prev.year + 1 && cur.month == 1 && !cur.leap,
                         where.constData());
                // A new lunar year: the old one lasted exactly its table length.
                QVERIFY2(yearStart.daysTo(d) == lunar::yearDays(prev.year), where.constData());
                daysOfPastYears += lunar::yearDays(prev.year);
                // The cumulative check catches small offsets that the year-by-year check alone
                // would not show.
                QVERIFY2(lunar::firstDate().daysTo(d) == daysOfPastYears, where.constData());
                yearStart = d;
            } else {
                QVERIFY2(cur.year == prev.year && cur.month == prev.month + 1 && !cur.leap,
                         where.constData());
            }
        }
        prev = cur;
    }
    // The walk has to end inside lunar year 2100, on lunar::lastDate().
    QCOMPARE(prev.year, 2100);
    // Every new year from 1901 to 2100 was passed.
    QCOMPARE(lunar::fromSolar(yearStart).year, 2100);
}

// ---- Solar terms and stem-branch ----------------------------------------------

void TestLunar::termMoments_data()
{
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("k");

    // Each of the 24 terms of one year, then four chosen terms for years including both ends of
    // the range.
    for (int k = 0; k < 24; ++k)
        QTest::addRow("2024 term %d", k) << 2024 << k;
    for (int year : {1900, 1901, 1905, 1955, 1999, 2000, 2033, 2100}) {
        for (int k : {0, 2, 11, 23})
            QTest::addRow("%d term %d", year, k) << year << k;
    }
}

void TestLunar::termMoments()
{
    QFETCH(int, year);
    QFETCH(int, k);

    const Moment expected = expectedTerm(year, k);
    const QDateTime moment = lunar::termMoment(year, k);
    // Date and time are compared separately, so the QDateTime's zone plays no part.
    QCOMPARE(moment.date(), expected.date);
    QCOMPARE(moment.time(), expected.time);

    // The term lands on its own day only: neither the day before nor the day after reports the
    // same index.
    QCOMPARE(lunar::termOfDate(expected.date), k);
    QVERIFY(lunar::termOfDate(expected.date.addDays(-1)) != k);
    QVERIFY(lunar::termOfDate(expected.date.addDays(1)) != k);
    // The name table must agree with the independent list, index by index.
    QCOMPARE(lunar::termName(k), QString::fromUtf8(kTermNames[k]));
}

// Term days as the almanacs publish them (Beijing time), written out here
// rather than computed: a wrong constant in the term table or the base moment
// moves some of them. The terms computed close to midnight are the sharpest
// rows (2024 小暑 a few minutes before it, 2025 大寒 two hours after it).
void TestLunar::publishedTermDates_data()
{
    // Rows give a term by name, so they also test termName's table when looking up the index.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QDate>("date");
    QTest::newRow("2020 立春") << "立春" << QDate(2020, 2, 4);
    QTest::newRow("2020 夏至") << "夏至" << QDate(2020, 6, 21);
    QTest::newRow("2020 冬至") << "冬至" << QDate(2020, 12, 21);
    QTest::newRow("2021 立春") << "立春" << QDate(2021, 2, 3);
    QTest::newRow("2021 冬至") << "冬至" << QDate(2021, 12, 21);
    QTest::newRow("2022 清明") << "清明" << QDate(2022, 4, 5);
    QTest::newRow("2022 夏至") << "夏至" << QDate(2022, 6, 21);
    QTest::newRow("2022 冬至") << "冬至" << QDate(2022, 12, 22);
    QTest::newRow("2023 立春") << "立春" << QDate(2023, 2, 4);
    QTest::newRow("2023 清明") << "清明" << QDate(2023, 4, 5);
    QTest::newRow("2023 冬至") << "冬至" << QDate(2023, 12, 22);
    QTest::newRow("2024 小寒") << "小寒" << QDate(2024, 1, 6);
    QTest::newRow("2024 大寒") << "大寒" << QDate(2024, 1, 20);
    QTest::newRow("2024 立春") << "立春" << QDate(2024, 2, 4);
    QTest::newRow("2024 惊蛰") << "惊蛰" << QDate(2024, 3, 5);
    QTest::newRow("2024 春分") << "春分" << QDate(2024, 3, 20);
    QTest::newRow("2024 清明") << "清明" << QDate(2024, 4, 4);
    QTest::newRow("2024 谷雨") << "谷雨" << QDate(2024, 4, 19);
    QTest::newRow("2024 立夏") << "立夏" << QDate(2024, 5, 5);
    QTest::newRow("2024 小满") << "小满" << QDate(2024, 5, 20);
    QTest::newRow("2024 芒种") << "芒种" << QDate(2024, 6, 5);
    QTest::newRow("2024 夏至") << "夏至" << QDate(2024, 6, 21);
    QTest::newRow("2024 小暑") << "小暑" << QDate(2024, 7, 6);
    QTest::newRow("2024 大暑") << "大暑" << QDate(2024, 7, 22);
    QTest::newRow("2024 立秋") << "立秋" << QDate(2024, 8, 7);
    QTest::newRow("2024 白露") << "白露" << QDate(2024, 9, 7);
    QTest::newRow("2024 秋分") << "秋分" << QDate(2024, 9, 22);
    QTest::newRow("2024 寒露") << "寒露" << QDate(2024, 10, 8);
    QTest::newRow("2024 霜降") << "霜降" << QDate(2024, 10, 23);
    QTest::newRow("2024 立冬") << "立冬" << QDate(2024, 11, 7);
    QTest::newRow("2024 小雪") << "小雪" << QDate(2024, 11, 22);
    QTest::newRow("2024 大雪") << "大雪" << QDate(2024, 12, 6);
    QTest::newRow("2024 冬至") << "冬至" << QDate(2024, 12, 21);
    QTest::newRow("2025 小寒") << "小寒" << QDate(2025, 1, 5);
    QTest::newRow("2025 大寒") << "大寒" << QDate(2025, 1, 20);
    QTest::newRow("2025 立春") << "立春" << QDate(2025, 2, 3);
    QTest::newRow("2025 雨水") << "雨水" << QDate(2025, 2, 18);
    QTest::newRow("2025 春分") << "春分" << QDate(2025, 3, 20);
    QTest::newRow("2025 清明") << "清明" << QDate(2025, 4, 4);
    QTest::newRow("2025 谷雨") << "谷雨" << QDate(2025, 4, 20);
    QTest::newRow("2025 立夏") << "立夏" << QDate(2025, 5, 5);
    QTest::newRow("2025 夏至") << "夏至" << QDate(2025, 6, 21);
    QTest::newRow("2025 小暑") << "小暑" << QDate(2025, 7, 7);
    QTest::newRow("2025 立秋") << "立秋" << QDate(2025, 8, 7);
    QTest::newRow("2025 处暑") << "处暑" << QDate(2025, 8, 23);
    QTest::newRow("2025 秋分") << "秋分" << QDate(2025, 9, 23);
    QTest::newRow("2025 立冬") << "立冬" << QDate(2025, 11, 7);
    QTest::newRow("2025 大雪") << "大雪" << QDate(2025, 12, 7);
    QTest::newRow("2025 冬至") << "冬至" << QDate(2025, 12, 21);
    QTest::newRow("2026 立春") << "立春" << QDate(2026, 2, 4);
    QTest::newRow("2026 春分") << "春分" << QDate(2026, 3, 20);
    QTest::newRow("2026 清明") << "清明" << QDate(2026, 4, 5);
    QTest::newRow("2026 夏至") << "夏至" << QDate(2026, 6, 21);
    QTest::newRow("2026 冬至") << "冬至" << QDate(2026, 12, 22);
}

void TestLunar::publishedTermDates()
{
    QFETCH(QString, name);
    QFETCH(QDate, date);
    // Linear search for the index of the row's name; if none is found, k ends at 24.
    int k = 0;
    while (k < 24 && lunar::termName(k) != name)
        ++k;
    // An unknown name fails here, showing the name, before it can index the term functions out of
    // range.
    QVERIFY2(k < 24, qPrintable(name));
    // All 24 terms of a Gregorian year, from 小寒 in January to 冬至 in December, belong to termMoment
    // of that year.
    QCOMPARE(lunar::termMoment(date.year(), k).date(), date);
    QCOMPARE(lunar::termOfDate(date), k);
    QVERIFY(lunar::termOfDate(date.addDays(-1)) != k);
    QVERIFY(lunar::termOfDate(date.addDays(1)) != k);
}

// Over the whole range the month number rises by one exactly on the day of
// each month's first term, and the year number exactly on the day after 立春.
void TestLunar::ganzhiChangesOnTermDays()
{
    int termDays = 0;
    // Starts on January 2nd, so the day before is still a valid date.
    for (QDate d(1900, 1, 2); d <= QDate(2100, 12, 31); d = d.addDays(1)) {
        const QDate before = d.addDays(-1);
        const QByteArray where = d.toString(Qt::ISODate).toLatin1();
        // The month's first term is index 2m-2, so the month number should rise by one exactly on
        // that day.
        const bool monthTermDay = expectedTerm(d.year(), 2 * d.month() - 2).date == d;
        // The bool adds as 0 or 1.
        termDays += monthTermDay;
        QVERIFY2(lunar::monthGanzhiNumber(d) - lunar::monthGanzhiNumber(before) ==
                     (monthTermDay ? 1 : 0),
                 where.constData());
        // The year number should rise only on the day after the 立春 of the year before d, not on 立春
        // itself.
        const bool dayAfterSpring = expectedTerm(before.year(), 2).date == before;
        QVERIFY2(lunar::yearGanzhiNumber(d) - lunar::yearGanzhiNumber(before) ==
                     (dayAfterSpring ? 1 : 0),
                 where.constData());
        // The day number is a running count that rises by exactly one each day and never wraps.
        QVERIFY2(lunar::dayGanzhiNumber(d) - lunar::dayGanzhiNumber(before) == 1,
                 where.constData());
    }
    // 201 years times 12 month terms: the count only reaches 2412 if every first term lands inside
    // its own Gregorian month.
    QCOMPARE(termDays, 201 * 12);
}

void TestLunar::ganzhiOnSpringDay_data()
{
    QTest::addColumn<int>("year");
    for (int year : {1900, 1901, 1950, 2024, 2099})
        QTest::addRow("%d", year) << year;
}

void TestLunar::ganzhiOnSpringDay()
{
    QFETCH(int, year);

    const QDate spring = expectedTerm(year, 2).date;
    // The tested years all have their 立春 in February, which the month checks below rely on.
    QCOMPARE(spring.month(), 2);
    // The month number before 小寒 in January; for 2024 that is 124·12 + 12 = 1500.
    const int januaryMonth = (year - 1900) * 12 + 1 + 11;

    // January and the 立春 day itself still count to the previous year ...
    QCOMPARE(lunar::yearGanzhiNumber(QDate(year, 1, 15)), year - 1865);
    QCOMPARE(lunar::yearGanzhiNumber(spring.addDays(-1)), year - 1865);
    QCOMPARE(lunar::yearGanzhiNumber(spring), year - 1865);
    QCOMPARE(lunar::yearGanzhiNumber(spring.addDays(1)), year - 1864);
    // ... while the month has already moved on that day.
    QCOMPARE(lunar::monthGanzhiNumber(spring.addDays(-1)), januaryMonth + 1);
    QCOMPARE(lunar::monthGanzhiNumber(spring), januaryMonth + 2);
    QCOMPARE(lunar::monthGanzhiNumber(QDate(year, 1, 1)), januaryMonth);
}

void TestLunar::ganzhiNames_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("year");
    QTest::addColumn<QString>("animal");
    QTest::addColumn<QString>("month");

    QTest::newRow("1900 after 立春") << QDate(1900, 3, 1) << "庚子" << "鼠" << "戊寅";
    // 1900-01-02 comes before that year's 小寒 (01-06), so the month is still the previous one.
    QTest::newRow("1900 before 小寒") << QDate(1900, 1, 2) << "己亥" << "猪" << "丙子";
    QTest::newRow("2024 after 立春") << QDate(2024, 2, 20) << "甲辰" << "龙" << "丙寅";
    QTest::newRow("2024 before 立春") << QDate(2024, 2, 1) << "癸卯" << "兔" << "乙丑";
    QTest::newRow("2100 December") << QDate(2100, 12, 31) << "庚申" << "猴" << "戊子";
}

void TestLunar::ganzhiNames()
{
    QFETCH(QDate, date);
    QFETCH(QString, year);
    QFETCH(QString, animal);
    QFETCH(QString, month);

    const int y = lunar::yearGanzhiNumber(date);
    QCOMPARE(lunar::ganzhi(y), year);
    QCOMPARE(lunar::animal(y), animal);
    QCOMPARE(lunar::ganzhi(lunar::monthGanzhiNumber(date)), month);
    // The day's name is checked against the Julian-day formula, which does not use the tested
    // code.
    QCOMPARE(lunar::ganzhi(lunar::dayGanzhiNumber(date)), dayGanzhiFromJulian(date));
}

// ---- Names --------------------------------------------------------------------

void TestLunar::monthNames_data()
{
    QTest::addColumn<int>("month");
    QTest::addColumn<bool>("leap");
    QTest::addColumn<QString>("name");

    // Months 1 and 12 have names of their own; the others are numbers followed by 月.
    QTest::newRow("1") << 1 << false << "正月";
    QTest::newRow("2") << 2 << false << "二月";
    QTest::newRow("7") << 7 << false << "七月";
    QTest::newRow("10") << 10 << false << "十月";
    QTest::newRow("11") << 11 << false << "十一月";
    QTest::newRow("12") << 12 << false << "腊月";
    // A leap month takes the prefix 闰 before the ordinary month name.
    QTest::newRow("leap 2") << 2 << true << "闰二月";
    QTest::newRow("leap 11") << 11 << true << "闰十一月";
    // Out-of-range months give an empty string rather than a name.
    QTest::newRow("0") << 0 << false << "";
    QTest::newRow("13") << 13 << false << "";
}

void TestLunar::monthNames()
{
    QFETCH(int, month);
    QFETCH(bool, leap);
    QFETCH(QString, name);
    QCOMPARE(lunar::lunarMonthName(month, leap), name);
}

void TestLunar::dayNames_data()
{
    QTest::addColumn<int>("day");
    QTest::addColumn<QString>("name");

    // Days 1 to 10 take 初; 20 and 30 are written 二十 and 三十, while 21 to 29 use 廿.
    QTest::newRow("1") << 1 << "初一";
    QTest::newRow("9") << 9 << "初九";
    QTest::newRow("10") << 10 << "初十";
    QTest::newRow("11") << 11 << "十一";
    QTest::newRow("19") << 19 << "十九";
    QTest::newRow("20") << 20 << "二十";
    QTest::newRow("21") << 21 << "廿一";
    QTest::newRow("29") << 29 << "廿九";
    QTest::newRow("30") << 30 << "三十";
    // Days outside 1..30 give an empty string.
    QTest::newRow("0") << 0 << "";
    QTest::newRow("31") << 31 << "";
}

void TestLunar::dayNames()
{
    QFETCH(int, day);
    QFETCH(QString, name);
    QCOMPARE(lunar::lunarDayName(day), name);
}

void TestLunar::yearNames_data()
{
    QTest::addColumn<int>("year");
    QTest::addColumn<QString>("name");

    // Each digit is written on its own, with 0 written as 零, followed by 年.
    QTest::newRow("2024") << 2024 << "二零二四年";
    QTest::newRow("1900") << 1900 << "一九零零年";
    QTest::newRow("2023") << 2023 << "二零二三年";
    QTest::newRow("1987") << 1987 << "一九八七年";
}

void TestLunar::yearNames()
{
    QFETCH(int, year);
    QFETCH(QString, name);
    QCOMPARE(lunar::lunarYearName(year), name);
}

// ---- Calendar window texts ------------------------------------------------------

void TestLunar::cellTexts_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("term");

    // On a month's first day the cell shows the month name instead of 初一.
    QTest::newRow("lunar new year shows the month") << QDate(2024, 2, 10) << "正月" << false;
    QTest::newRow("last day of 腊月") << QDate(2024, 2, 9) << "三十" << false;
    // A leap month's first day shows the month with its 闰 prefix.
    QTest::newRow("leap month start") << QDate(2023, 3, 22) << "闰二月" << false;
    QTest::newRow("ordinary day") << QDate(2024, 2, 24) << "十五" << false;
    QTest::newRow("before the table") << QDate(1900, 1, 15) << "" << false;
    QTest::newRow("after the table") << QDate(2101, 1, 15) << "" << false;
    const Moment spring = expectedTerm(2024, 2);
    // On a term day the cell shows the term's name and reports it through the out flag.
    QTest::newRow("term day") << spring.date << "立春" << true;
}

void TestLunar::cellTexts()
{
    QFETCH(QDate, date);
    QFETCH(QString, text);
    QFETCH(bool, term);

    // The flag starts as the opposite of the expected value, so each row proves cellLunarText
    // writes it.
    bool isTerm = !term;
    QCOMPARE(lunar::cellLunarText(date, &isTerm), text);
    QCOMPARE(isTerm, term);
}

void TestLunar::lunarFestivals_data()
{
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("day");
    QTest::addColumn<QString>("name");

    QTest::newRow("0101") << 1 << 1 << "春节";
    QTest::newRow("0115") << 1 << 15 << "元宵节 中国情人节";
    QTest::newRow("0202") << 2 << 2 << "龙抬头节";
    QTest::newRow("0323") << 3 << 23 << "妈祖生辰 (天上圣母诞辰)";
    QTest::newRow("0505") << 5 << 5 << "端午节";
    QTest::newRow("0707") << 7 << 7 << "七夕中国情人节";
    QTest::newRow("0715") << 7 << 15 << "中元节";
    QTest::newRow("0815") << 8 << 15 << "中秋节";
    QTest::newRow("0909") << 9 << 9 << "重阳节";
    QTest::newRow("1208") << 12 << 8 << "腊八节";
    QTest::newRow("1223") << 12 << 23 << "灶君(祭灶)节";
    QTest::newRow("1224") << 12 << 24 << "小年";
    QTest::newRow("0100 eve") << 0 << 0 << "除夕";
}

void TestLunar::lunarFestivals()
{
    QFETCH(int, month);
    QFETCH(int, day);
    QFETCH(QString, name);

    // The count matches the 13 rows above, so an added or dropped entry is noticed.
    QCOMPARE(lunar::lunarFestivalCount(), 13);
    // The first such day from Gregorian 2024 on; the eve is the day before 2025's
    // lunar new year.
    const QDate date = month == 0 ? findLunar(2025, 1, 1).addDays(-1) : findLunar(2024, month, day);
    QVERIFY(date.isValid());
    // contains() allows other festivals on the same day; on failure the full text is shown.
    QVERIFY2(lunar::festivalText(date).contains(name), qPrintable(lunar::festivalText(date)));
    // The day after must not repeat it; for the eve, that is lunar new year.
    QVERIFY(!lunar::festivalText(date.addDays(1)).contains(name));
}

void TestLunar::weekFestivals_data()
{
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("occurrence");
    QTest::addColumn<int>("weekday");
    QTest::addColumn<QString>("name");

    // A row name joins month, occurrence and weekday: "1144" is the fourth Thursday (4) of
    // November, and occurrence 5 means the month's last such weekday.
    QTest::newRow("0110") << 1 << 1 << 0 << "黑人日";
    QTest::newRow("0150") << 1 << 5 << 0 << "世界麻风日";
    QTest::newRow("0520 mother") << 5 << 2 << 0 << "国际母亲节";
    QTest::newRow("0530") << 5 << 3 << 0 << "全国助残日";
    QTest::newRow("0630") << 6 << 3 << 0 << "父亲节";
    QTest::newRow("0911") << 9 << 1 << 1 << "劳动节";
    QTest::newRow("0932") << 9 << 3 << 2 << "国际和平日";
    QTest::newRow("0940") << 9 << 4 << 0 << "国际聋人节 世界儿童日";
    QTest::newRow("0950") << 9 << 5 << 0 << "世界海事日";
    QTest::newRow("1011") << 10 << 1 << 1 << "国际住房日";
    QTest::newRow("1013") << 10 << 1 << 3 << "国际减轻自然灾害日(减灾日)";
    QTest::newRow("1144 thanksgiving") << 11 << 4 << 4 << "感恩节";
}

void TestLunar::weekFestivals()
{
    QFETCH(int, month);
    QFETCH(int, occurrence);
    QFETCH(int, weekday);
    QFETCH(QString, name);

    // The count matches the 12 rows above.
    QCOMPARE(lunar::weekFestivalCount(), 12);
    // 2024: September's fourth Sunday (22nd) is not its last, so every entry shows.
    const QDate date = nthWeekday(2024, month, occurrence, weekday);
    QVERIFY2(lunar::festivalText(date).contains(name), qPrintable(lunar::festivalText(date)));
    // One week later and one week earlier fall on other occurrences of the same weekday, which
    // must not carry the entry.
    QVERIFY(!lunar::festivalText(date.addDays(7)).contains(name));
    QVERIFY(!lunar::festivalText(date.addDays(-7)).contains(name));
}

void TestLunar::solarFestivals_data()
{
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("day");
    QTest::addColumn<QString>("name");

    // Fixed Gregorian days, looked up by the key month·100 + day, e.g. 12·100 + 25 = 1225.
    QTest::newRow("0101") << 1 << 1 << "新年元旦";
    QTest::newRow("0202") << 2 << 2 << "世界湿地日";
    QTest::newRow("0214") << 2 << 14 << "西方情人节";
    QTest::newRow("0308") << 3 << 8 << "国际妇女节";
    QTest::newRow("0501") << 5 << 1 << "国际劳动节";
    QTest::newRow("0601") << 6 << 1 << "国际儿童节";
    QTest::newRow("0910") << 9 << 10 << "教师节";
    QTest::newRow("1001") << 10 << 1 << "国际音乐日";
    QTest::newRow("1225") << 12 << 25 << "圣诞节";
    QTest::newRow("1229") << 12 << 29 << "国际生物多样性日";
}

void TestLunar::solarFestivals()
{
    QFETCH(int, month);
    QFETCH(int, day);
    QFETCH(QString, name);

    QCOMPARE(lunar::solarFestival(month * 100 + day), name);
    // Two different years show the entry stays on its Gregorian day whatever the weekday or lunar
    // date.
    for (int year : {2021, 2022}) {
        const QDate date(year, month, day);
        QVERIFY2(lunar::festivalText(date).contains(name), qPrintable(lunar::festivalText(date)));
    }
}

void TestLunar::festivalTexts_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("text");
    // Marks rows whose text must match exactly.
    QTest::addColumn<bool>("whole");  // else other festivals may follow it

    // Lunar entries come first, then solar ones, then week ones, joined by single spaces.
    QTest::newRow("lunar, then solar") << QDate(2010, 2, 14) << "春节 西方情人节" << true;
    QTest::newRow("eve") << QDate(2010, 2, 13) << "除夕" << true;
    // 2018-10-01 is the first Monday of October, so the week entry follows the solar one.
    QTest::newRow("solar, then week") << QDate(2018, 10, 1) << "国际音乐日 国际住房日" << true;
    QTest::newRow("new year's day, first Sunday") << QDate(2023, 1, 1) << "新年元旦 黑人日" << true;
    // An entry with a space inside appears as written and is not split.
    QTest::newRow("space inside an entry") << QDate(2024, 2, 24) << "元宵节 中国情人节" << true;
    QTest::newRow("month 2 day 2") << QDate(2023, 2, 21) << "龙抬头节" << true;
    // 2023-03-23 is day 2 of the leap second month, so the lunar entry repeats there.
    QTest::newRow("leap month repeats it") << QDate(2023, 3, 23) << "龙抬头节" << false;
    // The last day of the leap month is not a year's last day, so no eve appears.
    QTest::newRow("end of leap month is no eve") << QDate(2023, 4, 19) << "" << true;
}

void TestLunar::festivalTexts()
{
    QFETCH(QDate, date);
    QFETCH(QString, text);
    QFETCH(bool, whole);
    const QString actual = lunar::festivalText(date);
    if (whole)
        QCOMPARE(actual, text);
    else
        QVERIFY2(actual == text || actual.startsWith(text + QLatin1Char(' ')), qPrintable(actual));
}

void TestLunar::lastWeekEntryReplacesCountedOne()
{
    // Find Septembers where the fourth Sunday is also the last one, and where
    // it is not.
    int replaced = 0, separate = 0;
    for (int year = 2000; year <= 2030; ++year) {
        // The fourth and the last Sunday are the same day in Septembers with four Sundays, as in
        // 2025 (the 28th), and differ in 2024 (the 22nd and 29th).
        const QDate fourth = nthWeekday(year, 9, 4, 0);
        const QDate last = nthWeekday(year, 9, 5, 0);
        const QString text = lunar::festivalText(fourth);
        // Here the last-Sunday entry must show alone and the fourth-Sunday entry be dropped.
        if (fourth == last) {
            ++replaced;
            QVERIFY2(text.contains(QStringLiteral("世界海事日")), qPrintable(text));
            QVERIFY2(!text.contains(QStringLiteral("国际聋人节")), qPrintable(text));
        } else {
            ++separate;
            QVERIFY2(text.contains(QStringLiteral("国际聋人节 世界儿童日")), qPrintable(text));
            QVERIFY2(!text.contains(QStringLiteral("世界海事日")), qPrintable(text));
            // When the two differ, the last-Sunday entry moves to its own day.
            QVERIFY(lunar::festivalText(last).contains(QStringLiteral("世界海事日")));
        }
    }
    // Both cases must occur in 2000–2030, or the loop would test only one rule.
    QVERIFY(replaced > 0 && separate > 0);
}

// ---- Hint -------------------------------------------------------------------------

// Weeks start on Sunday; week 1 is the one holding January 1st.
void TestLunar::weekNumberCountsSundayWeeks()
{
    for (QDate d(1995, 1, 1); d <= QDate(2040, 12, 31); d = d.addDays(1)) {
        // dayOfWeek() % 7 gives 0 for Sunday, so the first week is shortened by the weekdays
        // before January 1st.
        const int jan1Weekday = QDate(d.year(), 1, 1).dayOfWeek() % 7;  // 0 Sunday
        // For 2024 (January 1st a Monday, weekday 1), February 4th is day 35: (34 + 1) / 7 + 1 =
        // 6.
        const int expected = (d.dayOfYear() - 1 + jan1Weekday) / 7 + 1;
        QVERIFY2(lunar::weekNumber(d) == expected,
                 qPrintable(QStringLiteral("%1: %2 instead of %3")
                                .arg(d.toString(Qt::ISODate))
                                .arg(lunar::weekNumber(d))
                                .arg(expected)));
    }
}

void TestLunar::hintLines()
{
    // 2024's 立春: the year is still 癸卯 while the month is already 丙寅.
    const QDate spring = expectedTerm(2024, 2).date;
    // Pins the expected date, so the fixed strings below match the formula's day.
    QCOMPARE(spring, QDate(2024, 2, 4));
    const QStringList lines = lunar::hintLines(spring);
    QVERIFY(lines.size() >= 3);
    // Gregorian date, weekday 星期日 and week 6, as the week-number formula gives for that day.
    QCOMPARE(lines[0], QStringLiteral("公元= 2024年2月4日 星期日  第6周"));
    // The lunar line uses the lunar year's name, so January and February days before new year
    // still show 2023.
    QCOMPARE(lines[1], QStringLiteral("农历= 二零二三年腊月廿五"));
    // The day's stem-branch is built from the Julian-day formula, not from the tested code.
    QCOMPARE(lines[2], QStringLiteral("干支= 癸卯(兔)年丙寅月") + dayGanzhiFromJulian(spring) +
                           QStringLiteral("日"));

    const QStringList leap = lunar::hintLines(QDate(2023, 3, 22));
    QCOMPARE(leap[1], QStringLiteral("农历= 二零二三年闰二月初一"));

    const QStringList newYear = lunar::hintLines(QDate(2024, 2, 10));
    // On a festival day a fourth line, starting with 节日=, follows the three fixed ones.
    QCOMPARE(newYear.size(), 4);
    QVERIFY2(newYear[3].startsWith(QStringLiteral("节日= 春节")), qPrintable(newYear[3]));
}

// ---- Clock ------------------------------------------------------------------------

void TestLunar::clockLunarText_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<bool>("termDay");
    QTest::addColumn<QString>("text");

    QTest::newRow("term day, Gregorian year")
        << QDate(2024, 2, 4) << true << "农历 甲辰年立 春 星期天";
    QTest::newRow("lunar new year") << QDate(2024, 2, 10) << false << "农历 甲辰年正月初一 星期六";
    // The year here is 甲辰 though the lunar date is still 2023's, and month 12 is written 十二月
    // rather than 腊月.
    QTest::newRow("twelfth month, Gregorian year")
        << QDate(2024, 2, 9) << false << "农历 甲辰年十二月三十 星期五";
    // The leap month is shown like its ordinary namesake, without 闰.
    QTest::newRow("leap month not marked")
        << QDate(2023, 3, 22) << false << "农历 癸卯年二月初一 星期三";
    // Month 11 is written 十一月, and a first day shows as 初一 rather than the month name alone.
    QTest::newRow("eleventh month") << QDate(2023, 12, 13) << false << "农历 癸卯年十一月初一 星期三";
}

void TestLunar::clockLunarText()
{
    QFETCH(QDate, date);
    QFETCH(bool, termDay);
    QFETCH(QString, text);
    // Term days by the formula, computed independently.
    const int first = 2 * date.month() - 2;
    QCOMPARE(expectedTerm(date.year(), first).date == date ||
                 expectedTerm(date.year(), first + 1).date == date,
             termDay);
    QCOMPARE(lunar::clockLunarText(date), text);
}

void TestLunar::clockText()
{
    // A date-time with no zone given; clockText is checked only on its printed fields.
    const QDateTime now(QDate(2024, 2, 10), QTime(9, 5, 7));
    QCOMPARE(lunar::clockText(now),
             QStringLiteral(" 2024年02月10日  农历 甲辰年正月初一 星期六      09点05分07秒"));
    const QDateTime evening(QDate(2023, 11, 3), QTime(21, 30, 0));
    // The first 12 characters are a space, four year digits, 年, two digits, 月, two digits and 日.
    QCOMPARE(lunar::clockText(evening).left(12), QStringLiteral(" 2023年11月03日"));
    // Hours are printed on a 24-hour clock, as 21点.
    QVERIFY(lunar::clockText(evening).endsWith(QStringLiteral("      21点30分00秒")));
}

// Runs every private slot of TestLunar under a QCoreApplication, with no GUI; the .moc include
// that follows is needed because the Q_OBJECT class is declared in this .cpp.
QTEST_GUILESS_MAIN(TestLunar)
#include "tst_lunar.moc"
