// Month page of the calendar without windows: accepted years, the first day
// shown, moves by keys and arrows, the cell layout, festival texts cut to
// their area, and the days a reader checks against a printed calendar.
#include <QtTest>

#include "calendar/lunar.h"
#include "calendar/monthgrid.h"
#include "common/gbk.h"

using calendar::Move;

// Each X_data slot declares named columns and adds rows; QtTest then runs the matching X slot once
// per row, and QFETCH reads that row's value by column name. Only the lunar year texts below
// depend on the calendar tables; the grid tests depend only on dates and sizes.
class TestMonthGrid : public QObject {
    Q_OBJECT

private slots:
    void acceptedYears_data();
    void acceptedYears();
    void firstShownDay_data();
    void firstShownDay();
    void moves_data();
    void moves();
    void layout_data();
    void layout();
    void festivalByteLimit_data();
    void festivalByteLimit();
    void fitFestivalText_data();
    void fitFestivalText();

    void daysOfAPrintedCalendar_data();
    void daysOfAPrintedCalendar();
    void springDayStemBranch();
    void weekFestivalDays_data();
    void weekFestivalDays();
    void weekNumberAroundNewYear_data();
    void weekNumberAroundNewYear();
    void solarTermDates_data();
    void solarTermDates();
    void solarListIsFull();
};

// Rows sit on either side of 1900-01-01 and 2100-12-31, so both ends of the accepted range are
// inclusive. A null QDate must be refused rather than treated as some default day.
void TestMonthGrid::acceptedYears_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("1899-12-31") << QDate(1899, 12, 31) << false;
    QTest::newRow("1900-01-01") << QDate(1900, 1, 1) << true;
    QTest::newRow("2100-12-31") << QDate(2100, 12, 31) << true;
    QTest::newRow("2101-01-01") << QDate(2101, 1, 1) << false;
    QTest::newRow("null") << QDate() << false;
}

void TestMonthGrid::acceptedYears()
{
    QFETCH(QDate, date);
    QFETCH(bool, accepted);
    QCOMPARE(calendar::acceptsDate(date), accepted);
}

// The expected day is the Sunday before the 1st. When the 1st is itself a Sunday the page starts a
// full week earlier: 2024-09-01 gives 2024-08-25, so some days of the previous month always show.
// The 1900 row expects 1899-12-31, outside the accepted range, so firstShownDay must not clamp to
// that range.
void TestMonthGrid::firstShownDay_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QDate>("first");
    QTest::newRow("1st on a Thursday") << QDate(2024, 2, 10) << QDate(2024, 1, 28);
    QTest::newRow("1st on a Sunday: a week earlier") << QDate(2024, 9, 30) << QDate(2024, 8, 25);
    QTest::newRow("1st on a Saturday") << QDate(2024, 6, 1) << QDate(2024, 5, 26);
    QTest::newRow("1st on a Monday") << QDate(1900, 1, 15) << QDate(1899, 12, 31);
    QTest::newRow("December 2100") << QDate(2100, 12, 31) << QDate(2100, 11, 28);
}

void TestMonthGrid::firstShownDay()
{
    QFETCH(QDate, date);
    QFETCH(QDate, first);
    const QDate shown = calendar::firstShownDay(date);
    QCOMPARE(shown, first);
    // In QDate::dayOfWeek, 7 means Sunday, so every page starts on a Sunday.
    QCOMPARE(shown.dayOfWeek(), 7);
    // The page holds the whole month and some days before it.
    QVERIFY(shown < QDate(date.year(), date.month(), 1));
    // The last cell, kCells - 1 days after the first, must reach the month's last day. December
    // 2100 starts 2100-11-28 and still has to cover the 31st.
    QVERIFY(shown.addDays(calendar::kCells - 1) >=
            QDate(date.year(), date.month(), date.daysInMonth()));
}

void TestMonthGrid::moves_data()
{
    QTest::addColumn<QDate>("from");
    QTest::addColumn<int>("move");
    QTest::addColumn<QDate>("to");
    QTest::newRow("year back keeps the day") << QDate(2024, 5, 17) << int(Move::PrevYear) << QDate(2023, 5, 17);
    QTest::newRow("year on from 29 Feb") << QDate(2024, 2, 29) << int(Move::NextYear) << QDate(2025, 2, 28);
    QTest::newRow("month back to a shorter month") << QDate(2024, 3, 31) << int(Move::PrevMonth) << QDate(2024, 2, 29);
    QTest::newRow("month on over the year") << QDate(2023, 12, 31) << int(Move::NextMonth) << QDate(2024, 1, 31);
    QTest::newRow("month on to a shorter month") << QDate(2023, 1, 30) << int(Move::NextMonth) << QDate(2023, 2, 28);
    QTest::newRow("home") << QDate(2023, 2, 17) << int(Move::MonthStart) << QDate(2023, 2, 1);
    QTest::newRow("end") << QDate(2023, 2, 17) << int(Move::MonthEnd) << QDate(2023, 2, 28);
    QTest::newRow("day back over a month") << QDate(2024, 3, 1) << int(Move::PrevDay) << QDate(2024, 2, 29);
    QTest::newRow("day on over a year") << QDate(2023, 12, 31) << int(Move::NextDay) << QDate(2024, 1, 1);
    QTest::newRow("week back") << QDate(2024, 3, 3) << int(Move::PrevWeek) << QDate(2024, 2, 25);
    QTest::newRow("week on") << QDate(2024, 12, 28) << int(Move::NextWeek) << QDate(2025, 1, 4);
    QTest::newRow("out of the range at the start") << QDate(1900, 1, 1) << int(Move::PrevDay) << QDate(1899, 12, 31);
}

void TestMonthGrid::moves()
{
    QFETCH(QDate, from);
    QFETCH(int, move);
    QFETCH(QDate, to);
    QCOMPARE(calendar::moved(from, Move(move)), to);
}

// There are seven columns and eight equal rows: the title, the week band and six rows of days. For
// 700x560 that gives 100 wide and 70 high. Cell 8 is column 1 in the first day row, so it sits at
// x 100 and y 3 * 70 = 210. The day area is what the lunar width and the festival height leave:
// 100 - 40 = 60 wide and 70 - 18 = 52 high.
void TestMonthGrid::layout_data()
{
    QTest::addColumn<QSize>("client");
    // Cell indices run row by row, seven per row, so index 8 is the second column of the second
    // day row.
    QTest::addColumn<QRect>("cell8");     // second row, second column
    QTest::addColumn<QRect>("day8");
    QTest::addColumn<QRect>("lunar8");
    QTest::addColumn<QRect>("festival8");
    // 100 x 70 cells: lunar 100 / 2.5 = 40 wide, festival 70 / 4 = 17.5 -> 18 high.
    QTest::newRow("700x560") << QSize(700, 560) << QRect(100, 210, 100, 70)
                             << QRect(100, 210, 60, 52) << QRect(160, 210, 40, 52)
                             << QRect(100, 262, 100, 18);
    // Remainders are left over; 101 / 2.5 = 40.4 -> 40, 75 / 4 = 18.75 -> 19.
    QTest::newRow("713x607") << QSize(713, 607) << QRect(101, 225, 101, 75)
                             << QRect(101, 225, 61, 56) << QRect(162, 225, 40, 56)
                             << QRect(101, 281, 101, 19);
}

void TestMonthGrid::layout()
{
    QFETCH(QSize, client);
    QFETCH(QRect, cell8);
    QFETCH(QRect, day8);
    QFETCH(QRect, lunar8);
    QFETCH(QRect, festival8);

    // The divisors 2.5 and 4.0 give the lunar width from the cell width and the festival height
    // from the cell height. The data rows show both being rounded to the nearest pixel.
    const calendar::Layout l = calendar::layoutFor(client, 2.5, 4.0);
    QCOMPARE(l.cell(8), cell8);
    QCOMPARE(l.dayArea(8), day8);
    QCOMPARE(l.lunarArea(8), lunar8);
    QCOMPARE(l.festivalArea(8), festival8);
    QCOMPARE(l.title, QRect(0, 0, client.width(), cell8.height()));
    QCOMPARE(l.week, QRect(0, cell8.height(), client.width(), cell8.height()));
    // bottomRight() is the last pixel inside a QRect, so both corners hit cell 8. One pixel
    // further diagonally lands in cell 16, the next row and next column.
    QCOMPARE(l.cellAt(cell8.topLeft()), 8);
    QCOMPARE(l.cellAt(cell8.bottomRight()), 8);
    QCOMPARE(l.cellAt(cell8.bottomRight() + QPoint(1, 1)), 16);
    // Cell 41 is the last cell. The pixel below it and any point in the week band lie outside the
    // grid, so cellAt returns -1 for them.
    QCOMPARE(l.cellAt(l.cell(41).bottomRight()), 41);
    QCOMPARE(l.cellAt(l.cell(41).bottomRight() + QPoint(0, 1)), -1);
    QCOMPARE(l.cellAt(QPoint(5, 2 * cell8.height() - 1)), -1);  // week band
}

// Each row's expected limit is two bytes for every character that fits. For example, five fit and
// six do not: 6 * 2 - 2 = 10 bytes.
void TestMonthGrid::festivalByteLimit_data()
{
    QTest::addColumn<int>("fitting");  // characters that fit the area
    QTest::addColumn<int>("limit");
    QTest::newRow("five fit: six do not, 12 - 2") << 5 << 10;
    QTest::newRow("three fit") << 3 << 6;
    QTest::newRow("not even three") << 2 << 4;
}

void TestMonthGrid::festivalByteLimit()
{
    QFETCH(int, fitting);
    QFETCH(int, limit);
    // The predicate looks only at the length of the probe text. The result therefore depends on
    // how many characters festivalByteLimit tries, not on which characters it uses.
    QCOMPARE(calendar::festivalByteLimit([&](const QString& t) { return t.size() <= fitting; }),
             limit);
}

// Lengths are counted in GBK bytes: two per Chinese character and one per ASCII character or
// blank. In the "no half character" row the limit is 9, so 7 bytes remain before the ellipsis.
// "1a世界" takes 6 bytes, and 森 would need 8, so the cut falls at 6.
void TestMonthGrid::fitFestivalText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("limit");
    QTest::addColumn<QString>("shown");
    QTest::newRow("short text stays") << "春节" << 10 << "春节";
    QTest::newRow("exactly the limit stays") << "国际妇女节" << 10 << "国际妇女节";
    // The text is 20 bytes, over the limit of 10. It keeps 10 - 2 = 8 bytes, which is four
    // characters, and then the ellipsis.
    QTest::newRow("long: limit - 2 bytes and …") << "世界森林日 世界儿歌日" << 10 << "世界森林…";
    QTest::newRow("no half character") << "1a世界森林日" << 9 << "1a世界…";
    QTest::newRow("a blank counts one byte") << "元宵节 中国情人节" << 9 << "元宵节 …";
}

void TestMonthGrid::fitFestivalText()
{
    QFETCH(QString, text);
    QFETCH(int, limit);
    QFETCH(QString, shown);
    const QString fitted = calendar::fitFestivalText(text, limit);
    QCOMPARE(fitted, shown);
    if (gbk::length(text) > limit) {
        QVERIFY(fitted.endsWith(QChar(0x2026)));
        QVERIFY(gbk::length(fitted) <= limit);
    }
}

// What a day shows: the text of its lunar area, its festivals and the hint's
// lunar line.
void TestMonthGrid::daysOfAPrintedCalendar_data()
{
    // The cell text is the month name on a lunar month's first day, the day name on other days,
    // and the term name on a term day. Dates before 1900-01-31 have no lunar text at all, yet
    // 1900-01-01 still shows its solar festival.
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QString>("festivals");
    QTest::addColumn<QString>("lunarLine");
    QTest::newRow("lunar new year") << QDate(2024, 2, 10) << "正月" << "春节 国际气象节"
                                    << "农历= 二零二四年正月初一";
    QTest::newRow("new year's eve") << QDate(2024, 2, 9) << "三十" << "除夕"
                                    << "农历= 二零二三年腊月三十";
    QTest::newRow("leap month") << QDate(2023, 3, 22) << "闰二月" << "世界水日"
                                << "农历= 二零二三年闰二月初一";
    QTest::newRow("first lunar day") << QDate(1900, 1, 31) << "正月" << "春节"
                                     << "农历= 一九零零年正月初一";
    QTest::newRow("January 1900 before the 31st") << QDate(1900, 1, 30) << "" << ""
                                                  << "农历= ";
    QTest::newRow("1900-01-01") << QDate(1900, 1, 1) << "" << "新年元旦" << "农历= ";
    QTest::newRow("term day shows the term") << QDate(2024, 2, 4) << "立春" << "世界抗癌日"
                                             << "农历= 二零二三年腊月廿五";
}

void TestMonthGrid::daysOfAPrintedCalendar()
{
    QFETCH(QDate, date);
    QFETCH(QString, cell);
    QFETCH(QString, festivals);
    QFETCH(QString, lunarLine);
    QCOMPARE(lunar::cellLunarText(date), cell);
    QCOMPARE(lunar::festivalText(date), festivals);
    const QStringList hint = lunar::hintLines(date);
    QCOMPARE(hint.value(1), lunarLine);
    QCOMPARE(hint.size(), festivals.isEmpty() ? 3 : 4);
    if (!festivals.isEmpty())
        QCOMPARE(hint.value(3), QStringLiteral("节日= ") + festivals);
}

// 立春 2024 falls on 4 February: that day still belongs to 癸卯 while its
// month is already 丙寅; the next day belongs to 甲辰.
void TestMonthGrid::springDayStemBranch()
{
    QCOMPARE(lunar::hintLines(QDate(2024, 2, 3)).value(2), QStringLiteral("干支= 癸卯(兔)年乙丑月丁酉日"));
    QCOMPARE(lunar::hintLines(QDate(2024, 2, 4)).value(2), QStringLiteral("干支= 癸卯(兔)年丙寅月戊戌日"));
    QCOMPARE(lunar::hintLines(QDate(2024, 2, 5)).value(2), QStringLiteral("干支= 甲辰(龙)年丙寅月己亥日"));
}

// The rows cover an nth-Sunday rule and a last-Sunday rule. In January 2023 there are five
// Sundays: the fourth Sunday must not match and the fifth must.
void TestMonthGrid::weekFestivalDays_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("festival");
    QTest::addColumn<bool>("shown");
    QTest::newRow("0520 second Sunday of May 2024") << QDate(2024, 5, 12) << "国际母亲节" << true;
    QTest::newRow("0520 not the first Sunday") << QDate(2024, 5, 5) << "国际母亲节" << false;
    QTest::newRow("0520 2023") << QDate(2023, 5, 14) << "国际母亲节" << true;
    QTest::newRow("0150 last Sunday of January 2024") << QDate(2024, 1, 28) << "世界麻风日" << true;
    QTest::newRow("0150 fourth but not last Sunday 2023") << QDate(2023, 1, 22) << "世界麻风日" << false;
    QTest::newRow("0150 fifth Sunday is the last 2023") << QDate(2023, 1, 29) << "世界麻风日" << true;
}

void TestMonthGrid::weekFestivalDays()
{
    QFETCH(QDate, date);
    QFETCH(QString, festival);
    QFETCH(bool, shown);
    const QString text = lunar::festivalText(date);
    // Festival names are joined by single blanks. Splitting the text and using contains matches
    // whole names, not substrings. On failure the full text is printed.
    QVERIFY2(text.split(QLatin1Char(' ')).contains(festival) == shown, qPrintable(text));
}

// Weeks start on Sunday, and week 1 is the one containing January 1. So 2022-01-01, a Saturday, is
// week 1 and the next day starts week 2. This differs from ISO numbering, which puts 2016-01-01 in
// week 53.
void TestMonthGrid::weekNumberAroundNewYear_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<int>("week");
    QTest::newRow("2021-12-31 Friday") << QDate(2021, 12, 31) << 53;
    QTest::newRow("2022-01-01 Saturday") << QDate(2022, 1, 1) << 1;
    QTest::newRow("2022-01-02 Sunday") << QDate(2022, 1, 2) << 2;
    QTest::newRow("2022-12-31 Saturday") << QDate(2022, 12, 31) << 53;
    QTest::newRow("2023-01-01 Sunday") << QDate(2023, 1, 1) << 1;
    QTest::newRow("2023-01-07 Saturday") << QDate(2023, 1, 7) << 1;
    QTest::newRow("2023-01-08 Sunday") << QDate(2023, 1, 8) << 2;
    QTest::newRow("2024-12-28 Saturday") << QDate(2024, 12, 28) << 52;
    QTest::newRow("2024-12-29 Sunday") << QDate(2024, 12, 29) << 53;
    QTest::newRow("2024-12-31 Tuesday") << QDate(2024, 12, 31) << 53;
    QTest::newRow("2025-01-01 Wednesday") << QDate(2025, 1, 1) << 1;
    QTest::newRow("2025-01-05 Sunday") << QDate(2025, 1, 5) << 2;
    QTest::newRow("2016-01-01 Friday, ISO week 53") << QDate(2016, 1, 1) << 1;
    QTest::newRow("2016-01-03 Sunday") << QDate(2016, 1, 3) << 2;
    QTest::newRow("2017-12-31 Sunday") << QDate(2017, 12, 31) << 53;
}

void TestMonthGrid::weekNumberAroundNewYear()
{
    QFETCH(QDate, date);
    QFETCH(int, week);
    QCOMPARE(lunar::weekNumber(date), week);
    // The hint's first line must end with two blanks and the same number that weekNumber returns.
    QVERIFY(lunar::hintLines(date).value(0).endsWith(QStringLiteral("  第%1周").arg(week)));
}

// Term days by the calendar's own rule (not the astronomical moments): 2023's
// 夏至, 霜降 and 立冬 and 2024's 处暑 fall a day off the published dates.
void TestMonthGrid::solarTermDates_data()
{
    QTest::addColumn<int>("year");
    // The entries follow the term order from index 0 in early January to index 23 in late
    // December. Each entry is one month/day pair, in the given year.
    QTest::addColumn<QString>("days");  // "M/D" of terms 0..23
    QTest::newRow("1900") << 1900 << "1/6 1/20 2/4 2/19 3/6 3/21 4/5 4/20 5/6 5/21 6/6 6/22 "
                                     "7/7 7/23 8/8 8/23 9/8 9/23 10/9 10/24 11/8 11/23 12/7 12/22";
    QTest::newRow("2023") << 2023 << "1/5 1/20 2/4 2/19 3/6 3/21 4/5 4/20 5/6 5/21 6/6 6/22 "
                                     "7/7 7/23 8/8 8/23 9/8 9/23 10/8 10/23 11/7 11/22 12/7 12/22";
    QTest::newRow("2024") << 2024 << "1/6 1/20 2/4 2/19 3/5 3/20 4/4 4/19 5/5 5/20 6/5 6/21 "
                                     "7/6 7/22 8/7 8/23 9/7 9/22 10/8 10/23 11/7 11/22 12/6 12/21";
    QTest::newRow("2025") << 2025 << "1/5 1/20 2/3 2/18 3/5 3/20 4/4 4/20 5/5 5/21 6/5 6/21 "
                                     "7/7 7/22 8/7 8/23 9/7 9/23 10/8 10/23 11/7 11/22 12/7 12/21";
    QTest::newRow("2100") << 2100 << "1/5 1/20 2/4 2/18 3/5 3/20 4/5 4/20 5/5 5/21 6/5 6/21 "
                                     "7/7 7/23 8/7 8/23 9/7 9/23 10/8 10/23 11/7 11/22 12/7 12/22";
}

void TestMonthGrid::solarTermDates()
{
    QFETCH(int, year);
    QFETCH(QString, days);
    // SkipEmptyParts keeps a doubled blank in the data from producing an empty entry. An empty
    // entry would make the count wrong and md[1] invalid.
    const QStringList list = days.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QCOMPARE(list.size(), 24);
    for (int k = 0; k < 24; ++k) {
        const QStringList md = list[k].split(QLatin1Char('/'));
        const QDate day(year, md[0].toInt(), md[1].toInt());
        QCOMPARE(lunar::termMoment(year, k).date(), day);
        QCOMPARE(lunar::termOfDate(day), k);
        // termOfDate must return -1 on the day before each term. A term marks exactly the day it
        // falls on, not the days leading up to it.
        QCOMPARE(lunar::termOfDate(day.addDays(-1)), -1);
        bool isTerm = false;
        // On a term day the cell shows the term name instead of the lunar day, and it sets the
        // flag passed through the pointer.
        QCOMPARE(lunar::cellLunarText(day, &isTerm), lunar::termName(k));
        QVERIFY(isTerm);
    }
}

void TestMonthGrid::solarListIsFull()
{
    // Festival keys are month and day written together, so 101 is 1 January. There must be exactly
    // 99 entries, from 新年元旦 through the key for 29 December.
    QCOMPARE(lunar::solarFestivalCount(), 99);
    QCOMPARE(lunar::solarFestival(101), QStringLiteral("新年元旦"));
    QCOMPARE(lunar::solarFestival(1229), QStringLiteral("国际生物多样性日"));
}

QTEST_GUILESS_MAIN(TestMonthGrid)
#include "tst_monthgrid.moc"
