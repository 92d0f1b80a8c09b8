// The benchmark shop's rows: menu, staff, member cards with wallets, special
// prices and three years of sheets, priced and paid the way the cashier screen
// and the checkout would have done it. Money is kept in cents.
#include "shopgen.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <ctime>

namespace benchshop {

namespace {

// splitmix64: small, fast and the same on every machine.
class Rng {
public:
    // Seeds the state directly. Equal seeds give equal sequences, so every row drawn through one
    // generator repeats from run to run.
    explicit Rng(std::uint64_t seed) : s_(seed) {}
    // Each call advances the state by a fixed step and mixes the result with shifts and
    // multiplies. The output depends only on the seed and the number of earlier calls.
    std::uint64_t next() {
        std::uint64_t z = (s_ += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    // Divides the top 53 bits of next() by 2 to the 53rd, so the result is at least 0 and below 1,
    // and each value is exact in a double.
    double unit() { return double(next() >> 11) * (1.0 / 9007199254740992.0); }  // [0,1)
    // Gives 0 to n-1 for a positive n, by truncating unit()*n. below(1) is always 0.
    int below(int n) { return int(unit() * n); }
    // Compares a single draw with p: chance(0) never holds and chance(1) always holds.
    bool chance(double p) { return unit() < p; }
    // About normal around `mean` with spread `sd` (sum of four uniforms).
    double bell(double mean, double sd) { return mean + (unit() + unit() + unit() + unit() - 2.0) * sd * 1.7320508; }

private:
    // The only state; each next() adds the fixed step to it before mixing.
    std::uint64_t s_;
};

// Shortest decimal text of an amount in cents ("12", "12.5", "12.05").
std::string money(long long cents) {
    // Prints whole yuan when there are no cents, one decimal when the cents end in 0, two
    // otherwise: 1200 gives "12", 1250 gives "12.5", 1205 gives "12.05", and -50 gives "-0.5".
    char b[32];
    const char* sign = cents < 0 ? "-" : "";
    const long long a = cents < 0 ? -cents : cents;
    if (a % 100 == 0) std::snprintf(b, sizeof b, "%s%lld", sign, a / 100);
    else if (a % 10 == 0) std::snprintf(b, sizeof b, "%s%lld.%lld", sign, a / 100, (a % 100) / 10);
    else std::snprintf(b, sizeof b, "%s%lld.%02lld", sign, a / 100, a % 100);
    return b;
}

// Plain decimal text of a count or index.
std::string num(long long n) { return std::to_string(n); }
std::string pad(long long n, int width) {
    char b[32];
    // Pads on the left with zeros to `width` and never cuts: pad(7, 4) is "0007", but pad(12345,
    // 4) stays "12345".
    std::snprintf(b, sizeof b, "%0*lld", width, n);
    return b;
}

// Days since 1970-01-01 and back (civil calendar).
long long dayNumber(int y, int m, int d) {
    // The year is counted from March, so January and February belong to the year before and a leap
    // day falls at the end of the counted year. Worked through for 1970-01-01: y becomes 1969, era
    // 4, yoe 369, doy 306, and the sum less 719468 is 0.
    y -= m <= 2;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const long long yoe = y - era * 400;
    const long long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    return era * 146097 + yoe * 365 + yoe / 4 - yoe / 100 + doy - 719468;
}
// The inverse of dayNumber on the same March-based year. civil(0) gives 1970-01-01, and
// civil(dayNumber(y, m, d)) returns y, m, d.
void civil(long long z, int* y, int* m, int* d) {
    z += 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const long long doe = z - era * 146097;
    const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long long mp = (5 * doy + 2) / 153;
    *d = int(doy - (153 * mp + 2) / 5 + 1);
    *m = int(mp < 10 ? mp + 3 : mp - 9);
    *y = int(yoe + era * 400 + (*m <= 2));
}
// A day number as "yyyy-mm-dd", the form the date columns are written in.
std::string dateText(long long day) {
    int y, m, d;
    civil(day, &y, &m, &d);
    char b[16];
    std::snprintf(b, sizeof b, "%04d-%02d-%02d", y, m, d);
    return b;
}
// Day 0 (1970-01-01) gives 3, a Thursday. Only days after 1970 occur here, which keeps the
// remainder non-negative.
int weekday(long long day) { return int((day + 3) % 7); }  // 0 = Monday

// Indexed by category number less one. Category 30 is the set-meal category, as writeMenu assigns
// it.
const char* const kCategoryNames[kCategories] = {
    "凉菜", "热菜", "汤羹", "主食", "面点", "粥品", "小吃", "烧腊", "海鲜", "河鲜",
    "素菜", "煲仔", "铁板", "砂锅", "火锅", "烧烤", "炖品", "甜品", "水果", "冷饮",
    "热饮", "酒水", "啤酒", "白酒", "红酒", "饮料", "茶水", "早点", "特色", "套餐"};
// Combined with kFoods by dish index: 16 of these times 18 foods make 288 names before a pair
// repeats.
const char* const kNameParts[] = {"红烧", "清蒸", "干煸", "宫保", "鱼香", "麻辣", "椒盐", "蒜蓉", "酸菜", "香辣",
                                  "糖醋", "白灼", "黄焖", "爆炒", "卤水", "孜然"};
const char* const kFoods[] = {"牛肉", "鸡丁", "排骨", "鲈鱼", "豆腐", "茄子", "虾仁", "鸭块", "肥肠", "土豆",
                              "猪蹄", "羊肉", "鱿鱼", "青菜", "蘑菇", "鸡翅", "牛腩", "带鱼"};
const char* const kSurnames[] = {"王", "李", "张", "刘", "陈", "杨", "黄", "赵", "吴", "周", "徐", "孙"};
const char* const kGiven[] = {"伟", "芳", "娜", "敏", "静", "丽", "强", "磊", "军", "洋", "勇", "艳", "杰", "涛"};

// The shop's in-memory copy of a menu row, kept so that sales can be priced the way the screen
// would price them.
struct Dish {
    std::string spno, lbno;
    // Selling and buying price, both in cents.
    long long sj = 0, jj = 0;
    // Flags copied from the dish's category: set meal (category 30), sent to the kitchen, payable
    // with face vouchers.
    bool setMeal = false, kitchen = false, faceVoucher = false;
    int ratio = 1;  // points ratio of the category
    // Filled only for set meals. The components are always non-set-meal dishes, taken from
    // Shop::plain.
    std::vector<std::pair<int, int>> components;  // dish index, quantity
    struct Special {
        bool member;
        long long price;
        long long from, to;  // day numbers, inclusive
    };
    // Every special that names this dish. unitPrice reads them for the sale's day, in the order
    // they were added.
    std::vector<Special> specials;
};

// Running sums per member card, built up while sales are written and written out afterwards by
// writeMembers. Refunds subtract from them.
struct Wallet {
    long long spent = 0;   // czk_info.xfje: card charges of sales less refunds
    long long points = 0;  // hyk_fen.dqjf (cents)
    long long total = 0;   // hyk_fen.je
};

// State shared by all the writers. The single rng is drawn from in call order, so adding or moving
// any draw changes every row written after it.
struct Shop {
    Rng rng{kSeed};
    std::vector<Dish> dishes;
    // In increasing dish order. Specials and set-meal components are only ever chosen from here,
    // so they never point at a set meal.
    std::vector<int> plain;  // indexes of dishes that are not set meals
    std::vector<Wallet> members;
    Sizes sizes;
};

// Card i is "8" plus i+1 padded to four digits. With kMembers at 5000 the cards run from "80001"
// to "85000".
std::string memberCard(int i) { return "8" + pad(i + 1, 4); }  // 80001 … 85000
// Waiter i becomes "001", "002" and so on, the ids that sheets later use for their waiter.
std::string waiterId(int i) { return pad(i + 1, 3); }
std::string personName(Rng& r) {
    // Draws one surname and one given character, then a second given character half the time.
    return std::string(kSurnames[r.below(12)]) + kGiven[r.below(14)] + (r.chance(0.5) ? kGiven[r.below(14)] : "");
}

bool writeMenu(Shop& s, Sink& out) {
    // Each handle is the index the sink gave back from table() and is passed to every row() of
    // that table.
    const int cat = out.table("splb_info", {"lbno", "lbmc", "cd", "zf"});
    const int jf = out.table("lbjf", {"lbno", "jfbl"});
    const std::array<int, 4> ratios{1, 2, 5, 10};
    // Sized kCategories+1 so that an index equals the category number 1 to 30; index 0 stays
    // unused.
    std::vector<int> ratioOf(kCategories + 1, 1);
    std::vector<bool> kitchenOf(kCategories + 1), voucherOf(kCategories + 1);
    for (int c = 1; c <= kCategories; ++c) {
        // Categories 1–18, 28 and 30 are sent to the kitchen; 22–27 take face vouchers.
        kitchenOf[c] = c <= 18 || c == 28 || c == 30;
        voucherOf[c] = c >= 22 && c <= 27;  // drinks may be paid with face vouchers
        if (!out.row(cat, {num(c), kCategoryNames[c - 1], kitchenOf[c] ? "1" : "0", voucherOf[c] ? "1" : "0"}))
            return false;
        // Categories 3, 6, … 30 get no lbjf row, and their dishes keep the ratio 1 that the vector
        // starts with.
        if (c % 3 != 0) {  // a third of the categories have no ratio row (counts as 1)
            // One of 1, 2, 5 or 10. Since every amount is a multiple of 50 cents, dividing it by
            // any of these gives a whole number of cents.
            ratioOf[c] = ratios[size_t(s.rng.below(4))];
            if (!out.row(jf, {num(c), num(ratioOf[c])})) return false;
        }
    }
    const int dw = out.table("spdw_info", {"lbno", "lbmc"});
    int u = 0;
    // Units are numbered 1 to 8, but every dish row below names "份" as its unit.
    for (const char* unit : {"份", "盘", "碗", "瓶", "杯", "斤", "例", "位"})
        if (!out.row(dw, {num(++u), unit})) return false;

    const int sp = out.table("spxx_info", {"spno", "spmc", "jj", "sj", "spdw", "tc", "lbno", "tiaoma", "spgg"});
    for (int i = 0; i < kDishes; ++i) {
        Dish d;
        // Plain dishes cycle through categories 1–29 (i = 0 gives 1, 28 gives 29, 29 gives 1
        // again). The last kSetMeals dishes all fall in category 30.
        const int c = i < kDishes - kSetMeals ? i % (kCategories - 1) + 1 : kCategories;
        d.lbno = num(c);
        // The category number followed by the four-digit dish index: dish 5 in category 6 becomes
        // "60005".
        d.spno = d.lbno + pad(i, 4);
        d.setMeal = c == kCategories;
        d.kitchen = kitchenOf[c];
        d.faceVoucher = voucherOf[c];
        d.ratio = ratioOf[c];
        // Set meals cost 38–97 whole yuan. Plain dishes cost 6–88 yuan, with 50 cents added three
        // times in ten, so every price is a multiple of 50 cents.
        d.sj = d.setMeal ? (38 + s.rng.below(60)) * 100 : (6 + s.rng.below(83)) * 100 + (s.rng.chance(0.3) ? 50 : 0);
        // 30–54 % of the price, rounded down to 10 cents: 1250 at 37 % is 462, which becomes 460.
        d.jj = d.sj * (30 + s.rng.below(25)) / 100 / 10 * 10;
        const std::string name = d.setMeal ? std::string(kCategoryNames[c - 1]) + num(i - (kDishes - kSetMeals) + 1) + "号"
                                           : std::string(kNameParts[i % 16]) + kFoods[(i / 16) % 18] + num(i / 288 + 1);
        // Each dish gets a different 13-character barcode, its index times 37 apart from the next.
        // The spgg column is left null.
        if (!out.row(sp, {d.spno, name, money(d.jj), money(d.sj), "份", d.setMeal ? "1" : "0", d.lbno,
                          "69" + pad(1000000000LL + i * 37, 11), std::nullopt}))
            return false;
        if (!d.setMeal) s.plain.push_back(i);
        s.dishes.push_back(std::move(d));
    }
    s.sizes.dishes = kDishes;
    s.sizes.setMeals = kSetMeals;

    // Each set meal: three components of its price's worth, written into tccf.
    const int tc = out.table("tccf", {"spno", "cfno", "sl"});
    // Components are picked by formula from the plain list, not drawn, so only the quantity uses
    // the rng. A component may appear in several set meals.
    for (int m = kDishes - kSetMeals; m < kDishes; ++m) {
        for (int k = 0; k < 3; ++k) {
            const int part = s.plain[size_t((m * 7 + k * 311) % int(s.plain.size()))];
            // Quantity 2 one time in five, otherwise 1, per component and per set meal.
            const int sl = s.rng.chance(0.2) ? 2 : 1;
            s.dishes[size_t(m)].components.push_back({part, sl});
            if (!out.row(tc, {s.dishes[size_t(m)].spno, s.dishes[size_t(part)].spno, num(sl)})) return false;
            ++s.sizes.components;
        }
    }
    return true;
}

// 300 special prices: member prices that last, and everybody's specials for a
// month or two at a time; a few last beyond the shop's years.
bool writeSpecials(Shop& s, Sink& out) {
    // Both time columns are written null, so each special holds for whole days.
    const int t = out.table("tjd_pos", {"sheetno", "spno", "spsj", "sptj", "ksdate", "jsdate", "kstime", "jstime"});
    const long long first = dayNumber(kFirstYear, 1, 1), last = dayNumber(kLastYear, 12, 31);
    const long long forever = dayNumber(2099, 12, 31);
    // k 0–99 are member prices and 100–149 everybody's prices, all of them running to 2099. k
    // 150–299 are everybody's prices for 30–59 days.
    for (int k = 0; k < kSpecials; ++k) {
        const bool member = k < 100;
        // The dish is picked by formula. One dish can receive several specials, and unitPrice then
        // lets the later one of each kind win on days where they overlap.
        const int dish = s.plain[size_t((k * 97 + 13) % int(s.plain.size()))];
        Dish& d = s.dishes[size_t(dish)];
        // 90 % for members and 80 % otherwise, rounded down to 50 cents, with 1 yuan as the least:
        // 1250 for a member gives 1125, which becomes 1100.
        const long long price = std::max<long long>(100, d.sj * (member ? 90 : 80) / 100 / 50 * 50);
        long long from = first, to = forever;
        if (!member && k >= 150) {
            // The start lies at least 60 days before the last sales day, so a window of at most 59
            // days always ends inside the shop's years.
            from = first + s.rng.below(int(last - first - 60));
            to = from + 30 + s.rng.below(30);
        }
        d.specials.push_back({member, price, from, to});
        // Ten specials share a sheet: H0001–H0010 for the member prices, D0011–D0030 for the
        // others.
        const std::string sheet = std::string(member ? "H" : "D") + pad(k / 10 + 1, 4);
        if (!out.row(t, {sheet, d.spno, money(d.sj), money(price), dateText(from), dateText(to), std::nullopt,
                         std::nullopt}))
            return false;
        ++s.sizes.specials;
    }
    return true;
}

// Writes operators 1002 to kUsers+1000, since 1001 exists in every new database. Waiters get the
// ids that sheets use, and the three card kinds match those given to members.
bool writeStaff(Shop& s, Sink& out, const std::string& hash) {
    const int u = out.table("userinfo", {"userid", "usermc", "pass", "quanxian"});
    for (int i = 2; i <= kUsers; ++i)
        if (!out.row(u, {num(1000 + i), "收银员" + num(i - 1), hash, std::nullopt})) return false;
    const int w = out.table("ywy_info", {"userid", "usermc", "pass"});
    for (int i = 0; i < kWaiters; ++i)
        if (!out.row(w, {waiterId(i), personName(s.rng), std::nullopt})) return false;
    const int lx = out.table("hyklx", {"hyklx"});
    for (const char* kind : {"普通卡", "银卡", "金卡"})
        if (!out.row(lx, {kind})) return false;
    return true;
}

// The prices of a line as the recalculation decides them.
long long unitPrice(const Dish& d, long long day, bool member, long long* special, long long* memberSpecial) {
    *special = *memberSpecial = 0;
    // Only specials whose day range includes `day` count. A later special of the same kind
    // overwrites an earlier one.
    for (const Dish::Special& sp : d.specials) {
        if (day < sp.from || day > sp.to) continue;
        (sp.member ? *memberSpecial : *special) = sp.price;
    }
    // Starts from the regular price. An everybody's special applies only when it is below that
    // price.
    long long u = d.sj;
    if (*special != 0 && *special < d.sj) u = *special;
    // Members take their price when it undercuts the everybody's special, or whenever there is no
    // such special, even if it is above the regular price. With a price of 2000, a special of 1600
    // and a member price of 1800, a member pays 1600. The two specials are reported as found, even
    // when neither was used.
    if (*memberSpecial != 0 && member) {
        if (*memberSpecial < *special) u = *memberSpecial;
        if (*special == 0) u = *memberSpecial;
    }
    return u;
}

// The moments of a day's sheets, seconds after midnight, each second once;
// lunch and dinner peaks, a few after 23:55 (which may run into the next day).
std::vector<int> sheetTimes(Rng& r, long long day) {
    // Mondays to Thursdays have about 455 sheets, Fridays 520, Saturdays 600 and Sundays 580. Each
    // is scaled by a random factor between 0.92 and 1.08.
    const int wd = weekday(day);
    const int base = wd < 4 ? 455 : wd == 4 ? 520 : wd == 5 ? 600 : 580;
    const int n = int(base * (0.92 + 0.16 * r.unit()));
    std::vector<int> t;
    t.reserve(size_t(n) + 4);
    for (int i = 0; i < n; ++i) {
        // 42 % of sheets fall around 12:15 (held between 10:30 and 14:30), 42 % around 18:45 (held
        // between 16:30 and 21:30), and the rest evenly between 9:00 and 23:55.
        const double p = r.unit();
        double minute;
        if (p < 0.42) minute = std::clamp(r.bell(12 * 60 + 15, 40), 10.5 * 60, 14.5 * 60);
        else if (p < 0.84) minute = std::clamp(r.bell(18 * 60 + 45, 50), 16.5 * 60, 21.5 * 60);
        else minute = 9 * 60 + r.unit() * (14 * 60 + 55);
        t.push_back(int(minute * 60));
    }
    // Zero to three sheets fall between 23:55:00 and 23:59:59.
    const int late = r.below(4);
    for (int i = 0; i < late; ++i) t.push_back(23 * 3600 + 55 * 60 + r.below(300));
    std::sort(t.begin(), t.end());
    // Pushes each collision to the next free second, so 45000, 45000, 45001 become 45000, 45001,
    // 45002. The last ones can pass 86399; sheet() moves those into the next day, whose own sheets
    // start at 9:00 at the earliest, so sheet numbers stay unique.
    for (size_t i = 1; i < t.size(); ++i) t[i] = std::max(t[i], t[i - 1] + 1);  // next free second
    return t;
}

// Writes one sheet at a time into the sale-line and payment tables. It updates the shop's counts
// and wallets as it goes and uses the same rng as the shop.
struct SalesWriter {
    Shop& s;
    Sink& out;
    int flow, pay;
    Rng& r;

    // A set meal takes four lines (itself and three components), so it is offered only when four
    // more lines still fit. Otherwise squaring a uniform draw favours the front of the plain list:
    // a draw of 0.5 lands a quarter of the way in.
    int pickDish(int lines, int maxLines) {
        if (lines + 4 <= maxLines && r.chance(0.03)) return kDishes - kSetMeals + r.below(kSetMeals);
        const double u = r.unit();
        return s.plain[size_t(u * u * double(s.plain.size()))];  // popular dishes first
    }

    // `second` may run past midnight. The day is advanced and the seconds wrapped, so the sheet
    // number and date follow the moment the sheet was actually rung up.
    bool sheet(long long day, int second) {
        const long long sheetDay = day + second / 86400;
        second %= 86400;
        int y, m, d;
        civil(sheetDay, &y, &m, &d);
        char no[24];
        std::snprintf(no, sizeof no, "88%02d%02d%02d%02d%02d%02d", y % 100, m, d, second / 3600, second / 60 % 60,
                      second % 60);
        const std::string sheetNo = no;
        // 5 % of sheets are refunds, and a quarter carry a member card.
        const bool refund = r.chance(0.05);
        const int member = r.chance(0.25) ? r.below(kMembers) : -1;

        static const int kLineWeights[10] = {8, 11, 13, 15, 14, 12, 10, 7, 6, 4};
        // The weights add up to 100 and give the chance of 1 to 10 lines. With pick = 25,
        // subtracting 8 and then 11 leaves 6, which is below 13, so the sheet gets 3 lines.
        int pick = r.below(100), maxLines = 1;
        while (pick >= kLineWeights[maxLines - 1]) pick -= kLineWeights[maxLines++ - 1];

        long long total = 0, regularTotal = 0, voucherable = 0;
        int idno = 0;
        // idno counts written rows, components included, and numbers them from 1.
        while (idno < maxLines) {
            const Dish& dish = s.dishes[size_t(pickDish(idno, maxLines))];
            // Quantity 1 eight times in ten, 2 in 15 % of lines, and 3 in the remaining 5 %.
            const int q = r.chance(0.8) ? 1 : r.chance(0.75) ? 2 : 3;
            long long special, memberSpecial;
            const long long u = unitPrice(dish, sheetDay, member >= 0, &special, &memberSpecial);
            const long long amount = q * u;
            total += amount;
            // Only lines sold at the regular price count towards the sheet's points.
            if (u == dish.sj) regularTotal += amount;
            if (dish.faceVoucher) voucherable += amount;
            // Written per line. It differs from the sheet's points below, which use only
            // regularTotal.
            const long long points = amount / dish.ratio;  // cents: amounts are whole half-yuan
            // Unmarked lines, no waiter and no table are written as null, as the screen leaves them.
            const Value mark = dish.kitchen && !refund ? Value("√") : std::nullopt;
            // Both specials are written as found, even when neither set the price. An absent one
            // shows as "0".
            if (!out.row(flow, {sheetNo, dish.spno, num(q), money(dish.jj), money(dish.sj), money(memberSpecial),
                                money(u), money(points), money(special), num(++idno), mark}))
                return false;
            for (const auto& [part, sl] : dish.components) {
                const Dish& c = s.dishes[size_t(part)];
                // Components are written with all prices at zero, their quantity multiplied by the
                // set meal's, and their own line numbers.
                if (!out.row(flow, {sheetNo, c.spno, num(q * sl), "0", "0", "0", "0", "0", "0", num(++idno),
                                    c.kitchen && !refund ? Value("√") : std::nullopt}))
                    return false;
                ++s.sizes.componentLines;
            }
        }
        // Adds the rows actually written, which may be fewer than maxLines when a set meal did not
        // fit.
        s.sizes.lines += idno;
        // One point per whole 10 yuan of regular-priced lines, stored in cents: a regularTotal of
        // 4550 gives 400.
        const long long points = regularTotal / 1000 * 100;  // whole points, 1 per 10 yuan

        // The checkout: waiver, then cards, credit card, vouchers, owed; cash for the rest.
        long long ml = 0, cards = 0, lk = 0, zq = 0, dq = 0, qk = 0;
        // Three times in ten, the odd cents of a total are waived: 12350 leaves ys at 12300.
        // Otherwise, 3 % of sales over 20 yuan waive 1 to 5 whole yuan.
        if (total % 100 != 0 && r.chance(0.3)) ml = total % 100;
        else if (!refund && total > 2000 && r.chance(0.03)) ml = 100 * (1 + r.below(5));
        const long long ys = total - ml;
        std::string moneycard, cardje;
        bool cardsUsed = false;
        const double p = r.unit();
        // The payment ranges share one draw and are tested in order. A draw below 0.02 with ys
        // under 2 yuan falls through to the credit-card range, and credit card is the only other
        // way a refund can be paid.
        if (p < 0.02 && ys >= 200) {
            cardsUsed = true;
            // The member's own card when there is one; otherwise a random card, whose wallet then
            // takes the charge.
            const int first = member >= 0 ? member : r.below(kMembers);
            long long a = ys;
            std::vector<std::pair<int, long long>> used;
            if (r.chance(0.3)) {
                // A split charges the first card 20–79 % of the amount, in whole yuan and at least
                // 1 yuan, with the rest on the second. 5000 at 40 % gives 2000 and 3000. Since ys
                // is at least 200, both parts stay positive.
                a = std::max<long long>(100, ys * (20 + r.below(60)) / 100 / 100 * 100);
                used.push_back({first, a});
                // The added offset is between 1 and kMembers-1, so the second card always differs
                // from the first.
                used.push_back({(first + 1 + r.below(kMembers - 1)) % kMembers, ys - a});
                ++s.sizes.twoCardSheets;
            } else {
                used.push_back({first, a});
            }
            for (const auto& [card, amount] : used) {
                // Cards and amounts are joined as "#card#card" and "#amount#amount", in the same
                // order.
                moneycard += "#" + memberCard(card);
                cardje += "#" + money(amount);
                s.members[size_t(card)].spent += refund ? -amount : amount;
                cards += amount;
            }
            ++s.sizes.cardSheets;
        } else if (p < 0.10) {
            lk = ys;
            ++s.sizes.credit;
        } else if (!refund && p < 0.11 && ys >= 5000) {
            // A whole-amount voucher of 100 yuan from 100 yuan up, otherwise of 50 yuan; it never
            // exceeds ys.
            zq = ys >= 10000 ? 10000 : 5000;
            ++s.sizes.vouchers;
        } else if (!refund && p < 0.13 && voucherable >= 1000) {
            // Face vouchers cover only drink lines, in whole 10 yuan, and at most what is due.
            dq = std::min(voucherable, ys) / 1000 * 1000;
            ++s.sizes.vouchers;
        } else if (!refund && p < 0.135) {
            qk = ys;
            ++s.sizes.owed;
        }
        // Cash is whatever remains. Every branch above takes at most ys, so the cash never goes
        // below zero.
        const long long xj = ys - cards - lk - zq - dq - qk;
        if (ml) ++s.sizes.waived;

        const bool waiter = !r.chance(0.15);
        if (!waiter) ++s.sizes.waiterless;
        const int hour = second / 3600;
        // Operators rotate 1001–1005 by day, with the next one taking over from 16:00. If
        // sheetDay%5 is 4, an evening sheet gets (4+1)%5 = 0, which is 1001.
        const std::string oper = num(1001 + (int(sheetDay % 5) + (hour >= 16 ? 1 : 0)) % kUsers);
        // 70 % of sheets name a table from 1 to 40; the rest leave it null.
        const Value table = r.chance(0.7) ? Value(num(1 + r.below(40))) : std::nullopt;
        const std::string card = member >= 0 ? memberCard(member) : "";
        // Points and totals move the member's wallet, downwards on refunds, and writeMembers
        // writes them out later.
        if (member >= 0) {
            Wallet& w = s.members[size_t(member)];
            w.points += refund ? -points : points;
            w.total += refund ? -total : total;
            ++s.sizes.memberSheets;
        }
        // The yh column is always "0". The fs column reads 退货 on refunds and 销售 on sales.
        if (!out.row(pay, {sheetNo, money(total), money(cards), "0", money(ys), money(ml), money(points), money(lk),
                           money(zq), money(dq), money(xj), money(qk),
                           cardsUsed ? Value(moneycard) : std::nullopt, cardsUsed ? Value(cardje) : std::nullopt,
                           refund ? "退货" : "销售", card, waiter ? Value(waiterId(r.below(kWaiters))) : std::nullopt, oper, table,
                           dateText(sheetDay)}))
            return false;
        ++s.sizes.sheets;
        if (refund) ++s.sizes.refunds;
        // Judged on the wrapped second, so sheets pushed past midnight are not counted as late.
        if (second >= 23 * 3600 + 55 * 60) ++s.sizes.lateSheets;
        return true;
    }
};

// Writes every day from the first to the last year inclusive. Each day's times come from the same
// rng, so their draws interleave with the sheet draws in a fixed order.
bool writeSales(Shop& s, Sink& out) {
    SalesWriter w{s,
                  out,
                  out.table("pos_saleflow", {"sheetno", "spno", "spsl", "spjj", "spsj", "hyj", "yhj", "jfz", "sptj",
                                             "idno", "cdbz"}),
                  out.table("pos_payflow", {"sheetno", "zje", "czkhjje", "yh", "ys", "ml", "bcjf", "lkje", "zq", "dq",
                                            "xj", "qk", "moneycard", "cardje", "fs", "hykno", "ywyno", "operid", "zh",
                                            "operdate"}),
                  s.rng};
    // Both ends are included: 2024-01-01 to 2026-12-31.
    const long long first = dayNumber(kFirstYear, 1, 1), last = dayNumber(kLastYear, 12, 31);
    for (long long day = first; day <= last; ++day) {
        for (int second : sheetTimes(s.rng, day))
            if (!w.sheet(day, second)) return false;
        ++s.sizes.days;
    }
    return true;
}

// Member cards, their wallets (same number) and points, matching the sales.
bool writeMembers(Shop& s, Sink& out, const std::string& hash) {
    // Must run after writeSales, since the wallets it writes are the sums that the sales built up.
    const int info = out.table("hyk_info", {"hykno", "xm", "lx", "xb", "dh", "zt", "csrq", "djrq", "ksrq", "jsrq", "zk"});
    const int fen = out.table("hyk_fen", {"hykno", "dqjf", "jian", "jia", "je"});
    const int czk = out.table("czk_info", {"czkno", "xm", "mm", "ffje", "ye", "zt", "jiaqian", "jianqian", "xfje",
                                           "csrq", "djrq", "ksrq", "jsrq"});
    // Cards join within the 400 days before the first sale, so every card exists before it is
    // used.
    const long long first = dayNumber(kFirstYear, 1, 1) - 400;
    for (int i = 0; i < kMembers; ++i) {
        const Wallet& w = s.members[size_t(i)];
        const std::string card = memberCard(i), name = personName(s.rng);
        const std::string born = dateText(dayNumber(1950, 1, 1) + s.rng.below(50 * 365));
        const std::string joined = dateText(first + s.rng.below(400));
        const std::string until = dateText(dayNumber(2030, 12, 31));
        const char* kinds[] = {"普通卡", "银卡", "金卡"};
        const int kind = s.rng.below(3);
        // The card kind sets the discount: 100, 95 or 90.
        if (!out.row(info, {card, name, kinds[kind], s.rng.chance(0.5) ? "男" : "女", "13" + pad(s.rng.below(1000000000), 9),
                            "启用", born, joined, joined, until, kind == 0 ? "100" : kind == 1 ? "95" : "90"}))
            return false;
        if (!out.row(fen, {card, money(w.points), "0", "0", money(w.total)})) return false;
        // Issued in hundreds, enough for what was spent, a balance left.
        const long long issued = (std::max<long long>(w.spent, 0) / 10000 + 1 + s.rng.below(5)) * 10000;
        if (!out.row(czk, {card, name, hash, money(issued), money(issued - w.spent), "启用", "0", "0", money(w.spent),
                           born, joined, joined, until}))
            return false;
        ++s.sizes.members;
    }
    return true;
}

}  // namespace

std::string Sizes::text() const {
    // Any text beyond the buffer is cut off by snprintf. The lines-per-sheet figure is 0 when no
    // sheet was written.
    char b[1024];
    std::snprintf(b, sizeof b,
                  "%d days, %lld sheets (%lld refunds, %lld after 23:55), %lld sale lines (%lld set-meal components,"
                  " %.2f lines a sheet), member card on %lld sheets, stored-value cards on %lld (%lld split over two),"
                  " credit card %lld, vouchers %lld, owed %lld, waived %lld, without waiter %lld; %d dishes (%d set"
                  " meals, %d components), %d member cards with wallets, %d special prices",
                  days, sheets, refunds, lateSheets, lines, componentLines, sheets ? double(lines) / double(sheets) : 0.0,
                  memberSheets, cardSheets, twoCardSheets, credit, vouchers, owed, waived, waiterless, dishes, setMeals,
                  components, members, specials);
    return b;
}

std::vector<std::string> settingsSql() {
    // Updates the rows a new database already holds, the settings row and the store row.
    return {"update pos_set set ym='Tolvane 样板店',yj1='谢谢惠顾',yj2='欢迎再次光临',hyk_ks='1',hyk_ws='5',"
            "czk_ks='1',czk_ws='5',tmksbz='2',tmlx='重量',fenset='',maxml='10',jfbl='10',printye='打印',"
            "cdlx='统一厨打',jzcd='打印',dykg=''",
            "update server set dm='Tolvane 样板店'"};
}

bool generate(Sink& sink, const std::string& passwordHash, Sizes* sizes) {
    // The order of the steps is needed. Specials need the plain list from the menu, sales price
    // with the specials, and members read the wallets the sales filled. The && stops at the first
    // failure, and sizes receives the counts reached so far even then.
    Shop s;
    s.members.resize(kMembers);
    const bool ok = writeMenu(s, sink) && writeSpecials(s, sink) && writeStaff(s, sink, passwordHash) &&
                    writeSales(s, sink) && writeMembers(s, sink, passwordHash) && sink.finish();
    if (sizes) *sizes = s.sizes;
    return ok;
}

}  // namespace benchshop
