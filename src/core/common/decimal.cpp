#include "common/decimal.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {
using i128 = __int128;

constexpr i128 pow10(int n) {
    i128 r = 1;
    for (int i = 0; i < n; ++i) r *= 10;
    return r;
}
constexpr i128 kOne = pow10(Decimal::kScale);

// Divides rounding half away from zero.
i128 divRound(i128 a, i128 b) {
    if (b < 0) { a = -a; b = -b; }
    i128 q = a / b;
    i128 r = a % b;
    if (r < 0) r = -r;
    if (r * 2 >= b) q += (a < 0 ? -1 : 1);
    return q;
}

constexpr i128 kMaxWhole = pow10(26);

bool fits64(i128 v) { return v >= -i128(0x7fffffffffffffffLL) && v <= i128(0x7fffffffffffffffLL); }

// Writes the decimal digits of v (>= 0) backwards from end; returns where they
// begin. Amounts fit 64 bits: the 128-bit division runs only for the rest.
char* putDigits(char* end, i128 v) {
    constexpr unsigned long long kChunk = 1000000000000000000ULL;  // 10^18
    char* p = end;
    while (v > i128(~0ULL)) {
        unsigned long long chunk = (unsigned long long)(v % kChunk);
        v /= kChunk;
        for (int k = 0; k < 18; ++k, chunk /= 10) *--p = char('0' + chunk % 10);
    }
    unsigned long long w = (unsigned long long)v;
    do {
        *--p = char('0' + w % 10);
        w /= 10;
    } while (w);
    return p;
}
}  // namespace

Decimal::Decimal(int v) : raw_(i128(v) * kOne) {}
Decimal::Decimal(long long v) : raw_(i128(v) * kOne) {}

Decimal Decimal::parse(const QString& text, bool* ok) {
    const QStringView t = QStringView(text).trimmed();
    Decimal d;
    if (ok) *ok = true;
    if (t.isEmpty()) return d;
    int i = 0;
    bool neg = false;
    if (t[0] == QLatin1Char('-') || t[0] == QLatin1Char('+')) { neg = t[0] == QLatin1Char('-'); ++i; }
    i128 intPart = 0, frac = 0;
    int fracDigits = 0, digits = 0;
    bool dot = false, roundUp = false;
    for (; i < t.size(); ++i) {
        const QChar c = t[i];
        if (c == QLatin1Char('.')) {
            if (dot) { if (ok) *ok = false; return Decimal(); }
            dot = true;
            continue;
        }
        if (c.unicode() < '0' || c.unicode() > '9') { if (ok) *ok = false; return Decimal(); }
        const int v = c.unicode() - '0';
        ++digits;
        if (!dot) {
            if (intPart > kMaxWhole) { if (ok) *ok = false; return Decimal(); }
            intPart = intPart * 10 + v;
        } else if (fracDigits < kScale) {
            frac = frac * 10 + v;
            ++fracDigits;
        } else if (fracDigits == kScale) {
            roundUp = v >= 5;
            ++fracDigits;
        }
    }
    if (digits == 0) { if (ok) *ok = false; return Decimal(); }
    for (int k = std::min(fracDigits, int(kScale)); k < kScale; ++k) frac *= 10;
    i128 r = intPart * kOne + frac + (roundUp ? 1 : 0);
    d.raw_ = neg ? -r : r;
    return d;
}

Decimal Decimal::fromText(const QString& text) {
    bool ok = false;
    Decimal d = parse(text, &ok);
    return ok ? d : Decimal();
}

Decimal Decimal::fromUtf8(const char* p, qsizetype n) {
    // Plain "-digits.digits" of up to 18 digits and kScale decimals here;
    // anything else (blanks, +, rounding digits, huge) the general way.
    qsizetype i = 0;
    const bool neg = n > 0 && p[0] == '-';
    if (neg) ++i;
    long long whole = 0, frac = 0;
    int digits = 0, fracDigits = 0;
    bool dot = false;
    for (; i < n; ++i) {
        const char c = p[i];
        if (c == '.' && !dot) {
            dot = true;
            continue;
        }
        if (c < '0' || c > '9' || ++digits > 18 || (dot && fracDigits == kScale))
            return fromText(QString::fromUtf8(p, n));
        if (dot) {
            frac = frac * 10 + (c - '0');
            ++fracDigits;
        } else {
            whole = whole * 10 + (c - '0');
        }
    }
    if (digits == 0) return n == 0 ? Decimal() : fromText(QString::fromUtf8(p, n));
    for (int k = fracDigits; k < kScale; ++k) frac *= 10;
    const i128 r = i128(whole) * kOne + frac;
    return fromRaw(neg ? -r : r);
}

Decimal Decimal::fromDouble(double v) {
    if (!std::isfinite(v)) return Decimal();
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.15g", v);
    QString s = QString::fromLatin1(buf);
    if (s.contains(QLatin1Char('e')) || s.contains(QLatin1Char('E'))) {
        std::snprintf(buf, sizeof buf, "%.10f", v);
        s = QString::fromLatin1(buf);
    }
    return fromText(s);
}

Decimal Decimal::operator-() const { return fromRaw(-raw_); }
Decimal Decimal::operator+(const Decimal& o) const { return fromRaw(raw_ + o.raw_); }
Decimal Decimal::operator-(const Decimal& o) const { return fromRaw(raw_ - o.raw_); }

Decimal Decimal::operator*(const Decimal& o) const {
    // Both factors split into whole and fraction (a = ah*1 + al, |al| < 1), so
    // that no partial product is larger than the result (or 10^20): exact for
    // every result within the range. All partial products share the result's
    // sign, so rounding the one fractional part rounds the whole.
    // Amounts (within 64 bits) take the short way: a = hi*1 + lo times b,
    // where lo*b stays below 10^29.
    if (fits64(o.raw_)) return fromRaw(raw_ / kOne * o.raw_ + divRound(raw_ % kOne * o.raw_, kOne));
    if (fits64(raw_)) return fromRaw(o.raw_ / kOne * raw_ + divRound(o.raw_ % kOne * raw_, kOne));
    const i128 ah = raw_ / kOne, al = raw_ % kOne;
    const i128 bh = o.raw_ / kOne, bl = o.raw_ % kOne;
    return fromRaw(ah * bh * kOne + ah * bl + al * bh + divRound(al * bl, kOne));
}

Decimal Decimal::div(const Decimal& o, bool* ok) const {
    if (o.raw_ == 0) {
        if (ok) *ok = false;
        return Decimal();
    }
    if (ok) *ok = true;
    // An amount within 64 bits scaled by 10^10 stays below 10^29.
    if (fits64(raw_)) return fromRaw(divRound(raw_ * kOne, o.raw_));
    // Long division, one decimal at a time, so that the dividend is never
    // scaled up by 10^10 (which leaves 128 bits for amounts beyond 10^18).
    using u128 = unsigned __int128;
    const bool neg = (raw_ < 0) != (o.raw_ < 0);
    const u128 a = raw_ < 0 ? u128(-raw_) : u128(raw_);
    const u128 b = o.raw_ < 0 ? u128(-o.raw_) : u128(o.raw_);
    u128 q = a / b, r = a % b;
    for (int i = 0; i < kScale; ++i) {
        r *= 10;
        q = q * 10 + r / b;
        r %= b;
    }
    if (r >= b - r) ++q;  // half away from zero
    return fromRaw(neg ? -i128(q) : i128(q));
}

Decimal Decimal::rounded(int decimals) const {
    if (decimals >= kScale) return *this;
    const i128 unit = pow10(kScale - decimals);
    return fromRaw(divRound(raw_, unit) * unit);
}

Decimal Decimal::truncated(int decimals) const {
    if (decimals >= kScale) return *this;
    const i128 unit = pow10(kScale - decimals);
    return fromRaw(raw_ / unit * unit);
}

long long Decimal::toLongLong() const { return (long long)(raw_ / kOne); }

double Decimal::toDouble() const { return toString().toDouble(); }

QString Decimal::toString() const {
    const bool neg = raw_ < 0;
    i128 v = neg ? -raw_ : raw_;
    char buf[48];
    char* const end = buf + sizeof buf;
    char* p = putDigits(end, v);
    // Limit to 15 significant digits, rounding half away from zero.
    if (end - p > 15) {
        const i128 unit = pow10(int(end - p) - 15);
        v = divRound(v, unit) * unit;
        p = putDigits(end, v);
    }
    while (end - p <= kScale) *--p = '0';  // "0.5": one digit before the point
    char out[64];
    int n = 0;
    if (neg && v != 0) out[n++] = '-';
    for (const char* q = p; q < end - kScale; ++q) out[n++] = *q;
    int fracLen = kScale;
    while (fracLen > 0 && end[fracLen - 1 - kScale] == '0') --fracLen;
    if (fracLen > 0) {
        out[n++] = '.';
        for (int k = 0; k < fracLen; ++k) out[n++] = end[k - kScale];
    }
    return QString::fromLatin1(out, n);
}

QString Decimal::toFixed(int decimals) const {
    decimals = std::min(decimals, 40);
    const Decimal r = rounded(decimals);
    const bool neg = r.raw_ < 0;
    const i128 v = neg ? -r.raw_ : r.raw_;
    char buf[96];
    char* const end = buf + sizeof buf;
    char* p = putDigits(end, v / pow10(kScale - decimals));
    while (end - p <= decimals) *--p = '0';  // at least one digit before the point
    const int len = int(end - p);
    char out[100];
    int n = 0;
    if (neg && v != 0) out[n++] = '-';
    for (int k = 0; k < len; ++k) {
        if (decimals > 0 && k == len - decimals) out[n++] = '.';
        out[n++] = p[k];
    }
    return QString::fromLatin1(out, n);
}

bool Decimal::fitsStored() const {
    constexpr i128 kPerStoredUnit = pow10(kScale - kStoredDecimals);
    if (raw_ % kPerStoredUnit != 0) return false;
    i128 units = raw_ / kPerStoredUnit;  // the value in ten-thousandths
    if (units < 0) units = -units;
    if (units >= pow10(kStoredWholeDigits + kStoredDecimals)) return false;
    if (units == 0) return true;
    while (units % 10 == 0) units /= 10;
    return units < pow10(kStoredDigits);
}

QString Decimal::storedRangeText() {
    return QStringLiteral("数值超出范围：整数最多12位，小数最多4位，共不超过15位有效数字");
}
