#pragma once
// Exact decimal numbers for money, prices, quantities and points.
//
// A value is a 128-bit integer scaled by 10^10. Parsing is exact, +, - and *
// are exact (a product keeps 10 decimals, which covers every money column's 4
// decimals times a quantity's decimals), division rounds half away from zero
// at the tenth decimal. Texts written back are in the shortest form ("66",
// "12.5", "0.3"), at most 15 significant digits.
#include <QMetaType>
#include <QString>
#include <compare>

class Decimal {
public:
    static constexpr int kScale = 10;

    constexpr Decimal() = default;
    Decimal(int v);
    Decimal(long long v);

    // Parses "12", "-3.5", " 0.25 ", ".5", "1e3" is refused. An empty text is 0.
    // Returns an invalid value for anything that is not a plain decimal.
    static Decimal parse(const QString& text, bool* ok = nullptr);
    // As parse, but anything unreadable counts as 0 (the screens' rule for
    // amounts in boxes and grid cells).
    static Decimal fromText(const QString& text);
    static Decimal fromDouble(double v);  // via its 15-significant-digit text
    // fromText of a UTF-8 text, without making a QString of the common forms
    // ("-12.5"): for adding up a column of many rows.
    static Decimal fromUtf8(const char* p, qsizetype n);

    bool isZero() const { return raw_ == 0; }
    bool isNegative() const { return raw_ < 0; }

    Decimal operator-() const;
    Decimal operator+(const Decimal& o) const;
    Decimal operator-(const Decimal& o) const;
    Decimal operator*(const Decimal& o) const;
    // Division by zero gives 0 and sets *ok to false when given.
    Decimal div(const Decimal& o, bool* ok = nullptr) const;
    Decimal operator/(const Decimal& o) const { return div(o); }
    Decimal& operator+=(const Decimal& o) { return *this = *this + o; }
    Decimal& operator-=(const Decimal& o) { return *this = *this - o; }
    Decimal& operator*=(const Decimal& o) { return *this = *this * o; }

    auto operator<=>(const Decimal& o) const { return raw_ <=> o.raw_; }
    bool operator==(const Decimal& o) const { return raw_ == o.raw_; }

    // Rounded half away from zero to the given number of decimals (2.25 -> 2.3 at 1).
    Decimal rounded(int decimals) const;
    // Cut (truncated toward zero) to the given number of decimals.
    Decimal truncated(int decimals) const;
    Decimal abs() const { return raw_ < 0 ? -*this : *this; }
    // Integer part (truncated toward zero).
    long long toLongLong() const;
    double toDouble() const;

    // Shortest form, at most 15 significant digits: "66", "12.5", "-0.3".
    QString toString() const;
    // Fixed number of decimals, rounded half away from zero: toFixed(2) of 1.005 is "1.01".
    QString toFixed(int decimals) const;

    // What a number column keeps, the same on every engine: at most 12 digits
    // before the point, 4 after it and 15 significant digits in all (what an
    // SQLite number holds exactly). A value bound as a Decimal is refused by
    // the db module when it does not fit, with storedRangeText().
    static constexpr int kStoredWholeDigits = 12;
    static constexpr int kStoredDecimals = 4;
    static constexpr int kStoredDigits = 15;
    bool fitsStored() const;
    static QString storedRangeText();

    __int128 raw() const { return raw_; }
    static Decimal fromRaw(__int128 r) { Decimal d; d.raw_ = r; return d; }

private:
    __int128 raw_ = 0;
};

Q_DECLARE_METATYPE(Decimal)

inline QString dec(const QString& a) { return Decimal::fromText(a).toString(); }
