/*
 * Turns Gregorian dates into Chinese calendar facts for the calendar window and the status-bar
 * clock: the lunar date, solar terms, stem-branch names for year, month and day, and festivals.
 * Lunar dates come from walking a table of per-year words forward from firstDate(). Term moments
 * come from a fixed tropical-year length plus per-term minute offsets, on a UTC clock with no time
 * zone. The text functions combine these: a solar term takes the place of the lunar day in cells
 * and in the clock, and festivalText joins lunar, solar and weekday-rule festivals.
 */
#include "calendar/lunar.h"

#include <array>
#include <cstdint>

namespace lunar {

namespace {

// Lunar year words 1900..2101; lunar_words.txt holds the same table as text.
constexpr std::array<std::uint16_t, kTableLastYear - kTableFirstYear + 1> kYearWords = {
    /* 1900 */ 0x4BD8, 0x4AE0, 0xA570, 0x54D5, 0xD260, 0xD950, 0x6554, 0x56AF, 0x9AD0, 0x55D2,
    /* 1910 */ 0x4AE0, 0xA5B6, 0xA4D0, 0xD250, 0xD255, 0xB54F, 0xD6A0, 0xADA2, 0x95B0, 0x4977,
    /* 1920 */ 0x497F, 0xA4B0, 0xB4B5, 0x6A50, 0x6D40, 0xAB54, 0x2B6F, 0x9570, 0x52F2, 0x4970,
    /* 1930 */ 0x6566, 0xD4A0, 0xEA50, 0x6A95, 0x5ADF, 0x2B60, 0x86E3, 0x92EF, 0xC8D7, 0xC95F,
    /* 1940 */ 0xD4A0, 0xD8A6, 0xB55F, 0x56A0, 0xA5B4, 0x25DF, 0x92D0, 0xD2B2, 0xA950, 0xB557,
    /* 1950 */ 0x6CA0, 0xB550, 0x5355, 0x4DAF, 0xA5B0, 0x4573, 0x52BF, 0xA9A8, 0xE950, 0x6AA0,
    /* 1960 */ 0xAEA6, 0xAB50, 0x4B60, 0xAAE4, 0xA570, 0x5260, 0xF263, 0xD950, 0x5B57, 0x56A0,
    /* 1970 */ 0x96D0, 0x4DD5, 0x4AD0, 0xA4D0, 0xD4D4, 0xD250, 0xD558, 0xB540, 0xB6A0, 0x95A6,
    /* 1980 */ 0x95BF, 0x49B0, 0xA974, 0xA4B0, 0xB27A, 0x6A50, 0x6D40, 0xAF46, 0xAB60, 0x9570,
    /* 1990 */ 0x4AF5, 0x4970, 0x64B0, 0x74A3, 0xEA50, 0x6B58, 0x5AC0, 0xAB60, 0x96D5, 0x92E0,
    /* 2000 */ 0xC960, 0xD954, 0xD4A0, 0xDA50, 0x7552, 0x56A0, 0xABB7, 0x25D0, 0x92D0, 0xCAB5,
    /* 2010 */ 0xA950, 0xB4A0, 0xBAA4, 0xAD50, 0x55D9, 0x4BA0, 0xA5B0, 0x5176, 0x52BF, 0xA930,
    /* 2020 */ 0x7954, 0x6AA0, 0xAD50, 0x5B52, 0x4B60, 0xA6E6, 0xA4E0, 0xD260, 0xEA65, 0xD530,
    /* 2030 */ 0x5AA0, 0x76A3, 0x96D0, 0x4AFB, 0x4AD0, 0xA4D0, 0xD0B6, 0xD25F, 0xD520, 0xDD45,
    /* 2040 */ 0xB5A0, 0x56D0, 0x55B2, 0x49B0, 0xA577, 0xA4B0, 0xAA50, 0xB255, 0x6D2F, 0xADA0,
    /* 2050 */ 0x4B63, 0x937F, 0x49F8, 0x4970, 0x64B0, 0x68A6, 0xEA5F, 0x6AA0, 0xA6C4, 0xAAEF,
    /* 2060 */ 0x92E0, 0xD2E3, 0xC960, 0xD557, 0xD4A0, 0xDA50, 0x5D55, 0x56A0, 0xA6D0, 0x55D4,
    /* 2070 */ 0x52D0, 0xA9B8, 0xA950, 0xB4A0, 0xB6A6, 0xAD50, 0x55A0, 0xABA4, 0xA5B0, 0x52B0,
    /* 2080 */ 0xB273, 0x6930, 0x7337, 0x6AA0, 0xAD50, 0x4B55, 0x4B6F, 0xA570, 0x54E4, 0xD160,
    /* 2090 */ 0xE968, 0xD520, 0xDAA0, 0x6AA6, 0x56DF, 0x4AE0, 0xA9D4, 0xA2D0, 0xD150, 0xF252,
    /* 2100 */ 0xD520, 0xDB27
};

// Minutes from the year's 小寒 to each term.
constexpr std::array<qint64, 24> kTermMinutes = {
    0,      21208,  42467,  63836,  85337,  107014, 128867, 150921,
    173149, 195551, 218072, 240693, 263343, 285989, 308563, 331033,
    353350, 375494, 397447, 419210, 440795, 462224, 483532, 504758,
};

// One tropical year in tenths of a millisecond (31556925974.7 ms).
constexpr qint64 kYearTenthMs = 315569259747LL;

// Index k matches termMoment's k, so term 2 is 立春 and term 23 is 冬至.
const char* const kTermNames[24] = {
    "小寒", "大寒", "立春", "雨水", "惊蛰", "春分", "清明", "谷雨",
    "立夏", "小满", "芒种", "夏至", "小暑", "大暑", "立秋", "处暑",
    "白露", "秋分", "寒露", "霜降", "立冬", "小雪", "大雪", "冬至",
};

const char* const kStems[10] = {"甲", "乙", "丙", "丁", "戊", "己", "庚", "辛", "壬", "癸"};
const char* const kBranches[12] = {"子", "丑", "寅", "卯", "辰", "巳",
                                   "午", "未", "申", "酉", "戌", "亥"};
const char* const kAnimals[12] = {"鼠", "牛", "虎", "兔", "龙", "蛇",
                                  "马", "羊", "猴", "鸡", "狗", "猪"};
// Index 0 is "日" for weekday names and "零" for year digits (see below).
const char* const kNumerals[11] = {"日", "一", "二", "三", "四", "五",
                                   "六", "七", "八", "九", "十"};

// For solar and lunar festivals the key is month × 100 + day. For week festivals it is month × 100
// + week × 10 + weekday, with 0 for Sunday.
struct Festival {
    int key;
    const char* name;
};

// Sorted by key.
const Festival kSolarFestivals[] = {
    {101, "新年元旦"},
    {110, "中国人民警察节"},
    {126, "国际海关日"},
    {202, "世界湿地日"},
    {204, "世界抗癌日"},
    {210, "国际气象节"},
    {214, "西方情人节"},
    {301, "国际海豹日"},
    {303, "全国爱耳日"},
    {305, "学雷锋纪念日"},
    {308, "国际妇女节"},
    {312, "植树节"},
    {314, "国际警察日"},
    {315, "消费者权益日"},
    {317, "中国国医节 国际航海日"},
    {318, "全国科技人才活动日"},
    {321, "世界森林日 世界儿歌日"},
    {322, "世界水日"},
    {323, "世界气象日"},
    {324, "世界防治结核病日"},
    {401, "愚人节"},
    {407, "世界卫生日"},
    {411, "世界帕金森病日"},
    {422, "世界地球日"},
    {423, "世界图书和版权日"},
    {425, "全国预防接种宣传日"},
    {426, "世界知识产权日"},
    {501, "国际劳动节"},
    {504, "中国五四青年节"},
    {508, "世界红十字日"},
    {512, "国际护士节"},
    {515, "国际家庭日"},
    {517, "世界电信日"},
    {518, "国际博物馆日"},
    {519, "中国旅游日"},
    {520, "全国学生营养日"},
    {531, "世界无烟日"},
    {601, "国际儿童节"},
    {605, "世界环境保护日"},
    {606, "全国爱眼日"},
    {611, "中国人口日"},
    {617, "防治荒漠化和干旱日"},
    {620, "世界难民日"},
    {623, "国际奥林匹克日"},
    {625, "全国土地日"},
    {626, "国际禁毒日"},
    {701, "香港回归纪念日 世界建筑日"},
    {702, "国际体育记者日"},
    {707, "抗日战争纪念日"},
    {711, "世界人口日"},
    {730, "非洲妇女日"},
    {801, "建军节"},
    {808, "中国男子节(爸爸节)"},
    {812, "国际青年日"},
    {903, "抗日战争胜利纪念日"},
    {908, "国际扫盲日"},
    {910, "教师节"},
    {914, "世界清洁地球日"},
    {916, "国际臭氧层保护日"},
    {918, "九一八事变纪念日"},
    {920, "国际爱牙日"},
    {927, "世界旅游日"},
    {928, "孔子诞辰"},
    {1001, "国际音乐日"},
    {1002, "国际和平与民主自由斗争日"},
    {1004, "世界动物日"},
    {1008, "全国高血压日"},
    {1009, "世界邮政日"},
    {1010, "世界精神卫生日"},
    {1013, "世界保健日 国际教师节"},
    {1014, "世界标准日"},
    {1015, "国际盲人节"},
    {1016, "世界粮食日"},
    {1017, "世界消除贫困日"},
    {1020, "世界骨质疏松日"},
    {1022, "世界传统医药日"},
    {1024, "联合国日"},
    {1031, "世界勤俭日"},
    {1101, "万圣节"},
    {1108, "中国记者日"},
    {1109, "消防宣传日"},
    {1110, "世界青年节"},
    {1114, "世界糖尿病日"},
    {1116, "国际宽容日"},
    {1117, "国际大学生节"},
    {1121, "世界问候日 世界电视日"},
    {1201, "世界艾滋病日"},
    {1203, "世界残疾人日"},
    {1204, "全国法制宣传日"},
    {1205, "国际志愿人员日"},
    {1208, "国际儿童电视日"},
    {1209, "世界足球日"},
    {1210, "世界人权日"},
    {1213, "南京大屠杀死难者国家公祭日"},
    {1220, "澳门回归纪念日"},
    {1221, "国际篮球日"},
    {1224, "平安夜"},
    {1225, "圣诞节"},
    {1229, "国际生物多样性日"},
};

// Key 100 (month 1, day 0) marks the eve of the first month, which festivalText builds from the
// next day's month.
const Festival kLunarFestivals[] = {
    {100, "除夕"},
    {101, "春节"},
    {115, "元宵节 中国情人节"},
    {202, "龙抬头节"},
    {323, "妈祖生辰 (天上圣母诞辰)"},
    {505, "端午节"},
    {707, "七夕中国情人节"},
    {715, "中元节"},
    {815, "中秋节"},
    {909, "重阳节"},
    {1208, "腊八节"},
    {1223, "灶君(祭灶)节"},
    {1224, "小年"},
};

const Festival kWeekFestivals[] = {
    {110, "黑人日"},
    {150, "世界麻风日"},
    {520, "国际母亲节"},
    {530, "全国助残日"},
    {630, "父亲节"},
    {911, "劳动节"},
    {932, "国际和平日"},
    {940, "国际聋人节 世界儿童日"},
    {950, "世界海事日"},
    {1011, "国际住房日"},
    {1013, "国际减轻自然灾害日(减灾日)"},
    {1144, "感恩节"},
};

template <std::size_t N>
QString findFestival(const Festival (&list)[N], int key)
{
    // A linear search, so it does not depend on the table order.
    for (const Festival& f : list) {
        if (f.key == key)
            return QString::fromUtf8(f.name);
    }
    return {};
}

int positiveMod(qint64 n, int m)
{
    // C++ % keeps the sign of the dividend: -3 % 10 is -3, which becomes 7 here.
    const int r = int(n % m);
    return r < 0 ? r + m : r;
}

bool inWalkRange(int year) { return year >= kFirstYear && year <= kLastYear; }

// Wall-clock midnight of a day on the same naive clock as termMoment().
QDateTime naiveMidnight(const QDate& date) { return QDateTime(date, QTime(0, 0), Qt::UTC); }

// Clock month names: twelfth month is 十二月 there, not 腊月.
QString clockMonthName(int month)
{
    // Months outside 1..12 get an empty name.
    if (month == 1)
        return QStringLiteral("正月");
    if (month == 11)
        return QStringLiteral("十一月");
    if (month == 12)
        return QStringLiteral("十二月");
    if (month >= 2 && month <= 10)
        return QString::fromUtf8(kNumerals[month]) + QStringLiteral("月");
    return {};
}

}  // namespace

// ---- Year table -------------------------------------------------------------

int yearWord(int year)
{
    // 0 outside the table, which yields no leap month and only 29-day months.
    if (year < kTableFirstYear || year > kTableLastYear)
        return 0;
    return kYearWords[std::size_t(year - kTableFirstYear)];
}

int leapMonth(int year)
{
    if (!inWalkRange(year))
        return 0;
    // The leap month sits in the low four bits; values 0 and 13..15 mean there is none.
    const int m = yearWord(year) & 0xF;
    return (m >= 1 && m <= 12) ? m : 0;
}

int leapMonthDays(int year)
{
    if (leapMonth(year) == 0)
        return 0;
    // The leap month's length is read from the next year's word: a low nibble of 0xF means 30
    // days, anything else 29.
    return (yearWord(year + 1) & 0xF) == 0xF ? 30 : 29;
}

int monthDays(int year, int month)
{
    if (!inWalkRange(year) || month < 1 || month > 12)
        return 0;
    // 0x10000 >> month tests 0x8000 for month 1 and 0x10 for month 12, which keeps these bits
    // clear of the leap nibble.
    return (yearWord(year) & (0x10000 >> month)) ? 30 : 29;
}

int yearDays(int year)
{
    if (!inWalkRange(year))
        return 0;
    // 348 is 12 × 29; each set month bit adds one day.
    int days = 348;
    for (int m = 1; m <= 12; ++m) {
        if (yearWord(year) & (0x10000 >> m))
            ++days;
    }
    return days + leapMonthDays(year);
}

// ---- Lunar date -------------------------------------------------------------

QDate firstDate() { return QDate(1900, 1, 31); }
QDate lastDate() { return QDate(2100, 12, 31); }

LunarDate fromSolar(const QDate& date)
{
    if (!date.isValid() || date < firstDate() || date > lastDate())
        return {};

    // Whole lunar years first.
    qint64 rest = firstDate().daysTo(date);
    int year = kFirstYear;
    int length = 0;
    // Whole years are subtracted while days remain. Stopping at exactly 0 leaves year on the
    // following year, and the date is that year's first day.
    while (year <= kLastYear && rest > 0) {
        length = yearDays(year);
        rest -= length;
        ++year;
    }
    // After an overshoot, go back one year and add its length again, which leaves rest in
    // 0..length-1.
    if (rest < 0) {
        --year;
        rest += length;
    }

    // Then the months of that year; the leap month follows its namesake.
    const int leap = leapMonth(year);
    for (int month = 1; month <= 12; ++month) {
        int days = monthDays(year, month);
        rest -= days;
        // Once rest turns negative, the day is rest + days + 1: with rest 5 before a 29-day month,
        // rest becomes -24 and the day is 6.
        if (rest < 0)
            return {true, year, month, int(rest + days + 1), false};
        // The leap month is tried right after the month whose number it shares.
        if (month == leap) {
            days = leapMonthDays(year);
            rest -= days;
            if (rest < 0)
                return {true, year, month, int(rest + days + 1), true};
        }
    }
    return {};  // not reached for dates inside the range
}

// ---- Solar terms ------------------------------------------------------------

QDateTime termMoment(int year, int k)
{
    if (k < 0 || k > 23)
        return {};
    // Whole milliseconds, halves rounded away from zero.
    const qint64 tenths = kYearTenthMs * (year - 1900);
    // For 1901, tenths is 315569259747, giving ms 31556925974 with frac 7, so ms becomes
    // 31556925975.
    qint64 ms = tenths / 10;
    const qint64 frac = tenths % 10;
    // C++ division truncates toward zero, so frac is negative for years before 1900; testing both
    // signs rounds halves away from zero in either case.
    if (frac >= 5)
        ++ms;
    else if (frac <= -5)
        --ms;
    ms += kTermMinutes[std::size_t(k)] * 60000;
    // Offset 0 is the 小寒 of 1900. Using Qt::UTC means adding milliseconds never runs into
    // daylight-saving shifts, and naiveMidnight compares on the same clock.
    return QDateTime(QDate(1900, 1, 6), QTime(2, 5), Qt::UTC).addMSecs(ms);
}

int termOfDate(const QDate& date)
{
    if (!date.isValid())
        return -1;
    // Each month holds two terms: March (3) checks k 4 and 5, that is 惊蛰 and 春分.
    const int first = 2 * date.month() - 2;
    for (int k = first; k <= first + 1; ++k) {
        if (termMoment(date.year(), k).date() == date)
            return k;
    }
    return -1;
}

QString termName(int k)
{
    if (k < 0 || k > 23)
        return {};
    return QString::fromUtf8(kTermNames[k]);
}

// ---- Stem-branch ------------------------------------------------------------

int yearGanzhiNumber(const QDate& date)
{
    const int y = date.year();
    // January is always before spring. In February the day's midnight is compared with the moment
    // of term 2, so the day of 立春 itself counts as before spring whenever the term falls after
    // midnight.
    const bool beforeSpring =
        date.month() == 1 || (date.month() == 2 && naiveMidnight(date) < termMoment(y, 2));
    // y − 1864 puts 1864 at 0, which ganzhi names 甲子.
    return beforeSpring ? y - 1865 : y - 1864;
}

int monthGanzhiNumber(const QDate& date)
{
    const int m = date.month();
    // January 1900 before 小寒 gives 12, which is 丙子.
    int n = (date.year() - 1900) * 12 + m + 11;
    // Term 2m−2 is the month's first term; from its date on, the stem-branch month moves forward
    // by one.
    if (date >= termMoment(date.year(), 2 * m - 2).date())
        ++n;
    return n;
}

// Adding 10 makes 1 January 1900 number 10, which is 甲戌.
int dayGanzhiNumber(const QDate& date) { return int(QDate(1900, 1, 1).daysTo(date)) + 10; }

QString ganzhi(int n)
{
    return QString::fromUtf8(kStems[positiveMod(n, 10)]) +
           QString::fromUtf8(kBranches[positiveMod(n, 12)]);
}

QString animal(int n) { return QString::fromUtf8(kAnimals[positiveMod(n, 12)]); }

// ---- Names ------------------------------------------------------------------

QString lunarMonthName(int month, bool leap)
{
    QString name;
    if (month == 1)
        name = QStringLiteral("正");
    else if (month >= 2 && month <= 10)
        name = QString::fromUtf8(kNumerals[month]);
    else if (month == 11)
        name = QStringLiteral("十一");
    else if (month == 12)
        name = QStringLiteral("腊");
    else
        return {};
    // A leap month gets the 闰 prefix, for example 闰四月.
    return (leap ? QStringLiteral("闰") : QString()) + name + QStringLiteral("月");
}

QString lunarDayName(int day)
{
    if (day < 1 || day > 30)
        return {};
    if (day == 10)
        return QStringLiteral("初十");
    if (day == 20)
        return QStringLiteral("二十");
    if (day == 30)
        return QStringLiteral("三十");
    // day / 10 picks the prefix: 3 gives 初三, 15 gives 十五, 21 gives 廿一.
    static const char* const tens[3] = {"初", "十", "廿"};
    return QString::fromUtf8(tens[day / 10]) + QString::fromUtf8(kNumerals[day % 10]);
}

QString lunarYearName(int year)
{
    QString name;
    for (const QChar c : QString::number(year)) {
        // Non-digits such as a minus sign give -1 and are skipped. 0 is spelled 零 because
        // kNumerals[0] is 日, so 1900 becomes 一九零零年.
        const int digit = c.digitValue();
        if (digit == 0)
            name += QStringLiteral("零");
        else if (digit > 0)
            name += QString::fromUtf8(kNumerals[digit]);
    }
    return name + QStringLiteral("年");
}

QString weekdayName(const QDate& date)
{
    if (!date.isValid())
        return {};
    // Sunday is 7 in dayOfWeek; 7 % 7 is 0, which gives 星期日.
    return QStringLiteral("星期") + QString::fromUtf8(kNumerals[date.dayOfWeek() % 7]);
}

// ---- Calendar window texts ------------------------------------------------

QString cellLunarText(const QDate& date, bool* isTerm)
{
    const int term = termOfDate(date);
    if (isTerm)
        *isTerm = term >= 0;
    if (term >= 0)
        return termName(term);
    const LunarDate l = fromSolar(date);
    if (!l.valid)
        return {};
    // The first day of a month shows the month's name instead of 初一.
    return l.day == 1 ? lunarMonthName(l.month, l.leap) : lunarDayName(l.day);
}

QString solarFestival(int key) { return findFestival(kSolarFestivals, key); }
QString lunarFestival(int key) { return findFestival(kLunarFestivals, key); }
QString weekFestival(int key) { return findFestival(kWeekFestivals, key); }
int solarFestivalCount() { return int(std::size(kSolarFestivals)); }
int lunarFestivalCount() { return int(std::size(kLunarFestivals)); }
int weekFestivalCount() { return int(std::size(kWeekFestivals)); }

QString festivalText(const QDate& date)
{
    if (!date.isValid())
        return {};
    QStringList parts;
    auto add = [&parts](const QString& text) {
        const QString t = text.trimmed();
        if (!t.isEmpty())
            parts << t;
    };

    const LunarDate l = fromSolar(date);
    if (l.valid) {
        // Eve of a lunar month: keyed by the coming month with day 00. Passing
        // from a month into its leap month keeps the number and does not count.
        const LunarDate next = fromSolar(date.addDays(1));
        // On the last day of 腊月 the next day is in month 1, which gives key 100, 除夕.
        if (next.valid && next.month != l.month)
            add(lunarFestival(next.month * 100));
        add(lunarFestival(l.month * 100 + l.day));
    }

    const int m = date.month();
    const int d = date.day();
    add(solarFestival(m * 100 + d));

    const int weekday = date.dayOfWeek() % 7;  // 0 Sunday
    const int fromStart = (d - 1) / 7 + 1;
    // fromStart counts weeks from the month's start (1..5). fromEnd is 5 for the last seven days,
    // 6 for the seven before them, and so on. So 150 means January's last Sunday and 520 May's
    // second Sunday. The from-end key is tried first.
    const int fromEnd = (date.daysInMonth() - d) / 7 + 5;
    QString week = weekFestival(m * 100 + fromEnd * 10 + weekday);
    if (week.isEmpty())
        week = weekFestival(m * 100 + fromStart * 10 + weekday);
    add(week);

    return parts.join(QLatin1Char(' '));
}

int weekNumber(const QDate& date)
{
    if (!date.isValid())
        return 0;
    const bool sunday = date.dayOfWeek() == 7;
    const int w = date.weekNumber();
    // January days that still belong to the previous ISO year's week 52 or 53 become week 1, or
    // week 2 on a Sunday other than 1 January.
    if (w > 50 && date.month() == 1) {
        if (sunday && date.day() != 1)
            return 2;
        return 1;
    }
    int result = w;
    const QDate jan1(date.year(), 1, 1);
    // When 1 January falls in the previous ISO year and is not a Sunday, this count runs one ahead
    // of the ISO number.
    if (jan1.weekNumber() > 50 && jan1.dayOfWeek() != 7)
        ++result;
    // December days in ISO week 1 of the next year continue from the week of 28 December, which is
    // always the year's last ISO week, plus one.
    if (result == 1 && date.month() == 12)
        return QDate(date.year(), 12, 28).weekNumber() + 1;
    // Weeks here begin on Sunday, while ISO weeks begin on Monday, so a Sunday moves up one week.
    if (sunday)
        ++result;
    return result;
}

QStringList hintLines(const QDate& date)
{
    QStringList lines;
    lines << QStringLiteral("公元= %1年%2月%3日 %4  第%5周")
                 .arg(date.year())
                 .arg(date.month())
                 .arg(date.day())
                 .arg(weekdayName(date))
                 .arg(weekNumber(date));

    const LunarDate l = fromSolar(date);
    QString lunarText;
    // Outside the table's range the line is just "农历= ".
    if (l.valid)
        lunarText = lunarYearName(l.year) + lunarMonthName(l.month, l.leap) + lunarDayName(l.day);
    lines << QStringLiteral("农历= ") + lunarText;

    const int y = yearGanzhiNumber(date);
    lines << QStringLiteral("干支= ") + ganzhi(y) + QStringLiteral("(") + animal(y) +
                 QStringLiteral(")年") + ganzhi(monthGanzhiNumber(date)) + QStringLiteral("月") +
                 ganzhi(dayGanzhiNumber(date)) + QStringLiteral("日");

    const QString festivals = festivalText(date);
    if (!festivals.isEmpty())
        lines << QStringLiteral("节日= ") + festivals;
    return lines;
}

// ---- Status-bar clock -------------------------------------------------------

QString clockLunarText(const QDate& date)
{
    // year − 4 lands on the same stem-branch as year − 1864, since 1860 is a multiple of 60. No 立春
    // check is made here, unlike in yearGanzhiNumber.
    QString text = QStringLiteral("农历 ") + ganzhi(date.year() - 4) + QStringLiteral("年");
    const int term = termOfDate(date);
    if (term >= 0) {
        const QString name = termName(term);
        // A term name is split after its first character: 小寒 becomes "小 寒".
        text += name.left(1) + QLatin1Char(' ') + name.mid(1);
    } else {
        const LunarDate l = fromSolar(date);
        if (l.valid)
            text += clockMonthName(l.month) + lunarDayName(l.day);
    }
    // Sunday is 天 in the clock, whereas weekdayName uses 日.
    static const char* const weekdays[7] = {"天", "一", "二", "三", "四", "五", "六"};
    return text + QStringLiteral(" 星期") + QString::fromUtf8(weekdays[date.dayOfWeek() % 7]);
}

QString clockText(const QDateTime& now)
{
    const QDate d = now.date();
    const QTime t = now.time();
    auto two = [](int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); };
    // The year is zero-padded to four digits and month and day to two, so March shows as 03.
    const QString day = QStringLiteral(" %1年%2月%3日  ")
                            .arg(QStringLiteral("%1").arg(d.year(), 4, 10, QLatin1Char('0')),
                                 two(d.month()), two(d.day()));
    const QString time = QStringLiteral("      %1点%2分%3秒")
                             .arg(two(t.hour()), two(t.minute()), two(t.second()));
    return day + clockLunarText(d) + time;
}

}  // namespace lunar
