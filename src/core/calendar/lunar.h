#pragma once
// Chinese lunar calendar: lunar dates, the 24 solar terms, stem-branch (干支)
// numbers, names, festivals, and the texts shown by the status-bar clock and
// the calendar window. No widgets here.
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

namespace lunar {

// ---- Year table ---------------------------------------------------------
// One 16-bit word per lunar year, 1900..2101 (2101 is only read for the length
// of 2100's leap month). Bits 15..4: months 1..12, set = 30 days, clear = 29.
// Bits 3..0: the leap month (it follows the month of that number); 0 and 0xF
// mean none, and 0xF also says that the previous year's leap month has 30 days.
// The same table is kept as text in lunar_words.txt beside this file.
constexpr int kTableFirstYear = 1900;
constexpr int kTableLastYear = 2101;
// Lunar years that can be walked through: 1900..2100.
constexpr int kFirstYear = 1900;
constexpr int kLastYear = 2100;

// The raw word of a year, 0 outside 1900..2101.
int yearWord(int year);
// The leap month of a year (1..12), 0 when it has none or outside 1900..2100.
int leapMonth(int year);
// Length of the year's leap month: 0 when it has none, else 29 or 30.
int leapMonthDays(int year);
// Length of the ordinary month 1..12 of a year (29 or 30), 0 when out of range.
int monthDays(int year, int month);
// Length of the lunar year: 348 + the 30-day months + the leap month.
int yearDays(int year);

// ---- Lunar date ---------------------------------------------------------
struct LunarDate {
    bool valid = false;
    int year = 0, month = 0, day = 0;
    bool leap = false;
};

// First and last Gregorian day that have a lunar date.
QDate firstDate();  // 1900-01-31, lunar 1900 正月初一
QDate lastDate();   // 2100-12-31

// The lunar date of a Gregorian day; invalid (all zero) outside
// firstDate()..lastDate().
LunarDate fromSolar(const QDate& date);

// ---- Solar terms --------------------------------------------------------
// Term k (0 小寒 .. 23 冬至) of Gregorian year `year`. The moment is wall-clock
// time computed on a naive clock: the returned value is marked Qt::UTC only
// so that no time-zone or daylight-saving rule is applied. Compare
// it with other values built the same way, or use its date().
QDateTime termMoment(int year, int k);
// The term that falls on a day (checking the two terms of the day's month),
// -1 when none.
int termOfDate(const QDate& date);
// Name of term 0..23 ("小寒" .. "冬至"), empty otherwise.
QString termName(int k);

// ---- Stem-branch numbers --------------------------------------------------
// Meant for days from 1900 on. A number n is written with stem n mod 10 and
// branch n mod 12.
// Year: changes at the exact moment of 立春, so on 立春's day itself the
// previous year's number still applies.
int yearGanzhiNumber(const QDate& date);
// Month: changes on the day of the month's first term (term 2M-2).
int monthGanzhiNumber(const QDate& date);
// Day: days since 1900-01-01 (甲戌) plus 10.
int dayGanzhiNumber(const QDate& date);
QString ganzhi(int n);   // "甲子" ..
QString animal(int n);   // zodiac animal of branch n mod 12

// ---- Names ----------------------------------------------------------------
// "正月", "二月" .. "十月", "十一月", "腊月"; "闰" in front for a leap month.
QString lunarMonthName(int month, bool leap);
// "初一" .. "初十", "十一" .. "十九", "二十", "廿一" .. "廿九", "三十".
QString lunarDayName(int day);
// Each digit as a numeral, 0 as "零", then "年": 2024 -> "二零二四年".
QString lunarYearName(int year);
// "星期日" .. "星期六" (the calendar's long weekday names).
QString weekdayName(const QDate& date);

// ---- Calendar window texts ------------------------------------------------
// Text of a day cell's lunar area: the term name when a term falls on the day
// (*isTerm set), else the lunar month name on the first day of a lunar month
// and the lunar day name on other days; empty outside the table's range.
QString cellLunarText(const QDate& date, bool* isTerm = nullptr);

// Festival lists, keyed by four digits MMDD as a number (0100 -> 100).
// Solar: Gregorian month and day. Lunar: lunar month and day, day 00 meaning
// the last day of the month before. Week: month, occurrence (1..4 from the
// start, 5 the last, 6 the second-to-last) and weekday (0 Sunday .. 6).
QString solarFestival(int key);
QString lunarFestival(int key);
QString weekFestival(int key);
int solarFestivalCount();
int lunarFestivalCount();
int weekFestivalCount();

// All festivals of a day, joined by single spaces; empty when none.
QString festivalText(const QDate& date);

// Week of the year with weeks starting on Sunday, as shown in the hint.
int weekNumber(const QDate& date);

// The lines of a day's hint ("公元= …", "农历= …", "干支= …", and "节日= …"
// when the day has festivals).
QStringList hintLines(const QDate& date);

// ---- Status-bar clock -------------------------------------------------------
// "农历 " + the Gregorian year's stem-branch + "年" + the term name with a
// blank between its characters, or the lunar month and day (leap months not
// marked, 十二月 instead of 腊月) + " " + the weekday ("星期天" .. "星期六").
QString clockLunarText(const QDate& date);
// " yyyy年MM月dd日  " + clockLunarText + "      hh点mm分ss秒".
QString clockText(const QDateTime& now);

}  // namespace lunar
