#include "common/decimal.h"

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

QString digitsOf(i128 v) {  // v >= 0
    if (v == 0) return QStringLiteral("0");
    char buf[64];
    int n = 0;
    while (v > 0) { buf[n++] = char('0' + int(v % 10)); v /= 10; }
    QString s;
    s.reserve(n);
    while (n > 0) s.append(QLatin1Char(buf[--n]));
    return s;
}
}  // namespace

Decimal::Decimal(int v) : raw_(i128(v) * kOne) {}
Decimal::Decimal(long long v) : raw_(i128(v) * kOne) {}

Decimal Decimal::parse(const QString& text, bool* ok) {
    const QString t = text.trimmed();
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
        if (!c.isDigit() || c.unicode() > '9') { if (ok) *ok = false; return Decimal(); }
        const int v = c.unicode() - '0';
        ++digits;
        if (!dot) {
            if (intPart > pow10(26)) { if (ok) *ok = false; return Decimal(); }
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
    // Split one factor so that the intermediate product stays in range for
    // any realistic amount: a = hi*1 + lo with |lo| < 1.
    const i128 hi = raw_ / kOne, lo = raw_ % kOne;
    return fromRaw(hi * o.raw_ + divRound(lo * o.raw_, kOne));
}

Decimal Decimal::div(const Decimal& o, bool* ok) const {
    if (o.raw_ == 0) {
        if (ok) *ok = false;
        return Decimal();
    }
    if (ok) *ok = true;
    return fromRaw(divRound(raw_ * kOne, o.raw_));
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
    QString digits = digitsOf(v);
    // Limit to 15 significant digits, rounding half away from zero.
    if (digits.size() > 15) {
        const int drop = int(digits.size()) - 15;
        const i128 unit = pow10(drop);
        v = divRound(v, unit) * unit;
        digits = digitsOf(v);
    }
    QString intPart, fracPart;
    if (digits.size() > kScale) {
        intPart = digits.left(digits.size() - kScale);
        fracPart = digits.right(kScale);
    } else {
        intPart = QStringLiteral("0");
        fracPart = QString(kScale - digits.size(), QLatin1Char('0')) + digits;
    }
    while (!fracPart.isEmpty() && fracPart.endsWith(QLatin1Char('0'))) fracPart.chop(1);
    QString s = fracPart.isEmpty() ? intPart : intPart + QLatin1Char('.') + fracPart;
    if (neg && s != QLatin1String("0")) s.prepend(QLatin1Char('-'));
    return s;
}

QString Decimal::toFixed(int decimals) const {
    const Decimal r = rounded(decimals);
    const bool neg = r.raw_ < 0;
    const i128 v = neg ? -r.raw_ : r.raw_;
    QString digits = digitsOf(v / pow10(kScale - decimals));
    if (decimals > 0) {
        if (digits.size() <= decimals) digits = QString(decimals + 1 - digits.size(), QLatin1Char('0')) + digits;
        digits.insert(digits.size() - decimals, QLatin1Char('.'));
    }
    if (neg && v != 0) digits.prepend(QLatin1Char('-'));
    return digits;
}
