/*
 * Decides which bound values count as null and writes number cells into a row as short decimal
 * texts. Both adders first check the raw characters and hand a text that is already plain straight
 * to the row; anything else goes through Decimal, whose toString gives the same shortest form.
 */
#include "db/celltext.h"

#include "common/decimal.h"

#include <QDateTime>
#include <QUuid>
#include <charconv>

namespace db::celltext {

// An empty variant, and a string, byte array or uuid in its null form, counts as null, as does an
// invalid date, time or datetime; any other type is null only when the variant itself is.
bool boundAsNull(const QVariant& v) {
    if (v.isNull()) return true;
    switch (v.typeId()) {
    case QMetaType::QString: return static_cast<const QString*>(v.constData())->isNull();
    case QMetaType::QByteArray: return static_cast<const QByteArray*>(v.constData())->isNull();
    case QMetaType::QDateTime: return !static_cast<const QDateTime*>(v.constData())->isValid();
    case QMetaType::QDate: return !static_cast<const QDate*>(v.constData())->isValid();
    case QMetaType::QTime: return !static_cast<const QTime*>(v.constData())->isValid();
    case QMetaType::QUuid: return static_cast<const QUuid*>(v.constData())->isNull();
    default: return false;
    }
}

void addDouble(RowView* row, double d) {
    // The 15-significant-digit text when it is plain and has at most ten
    // decimals (what the exact path gives too), else the exact path.
    char buf[40];
    // Fifteen significant digits in general form: 0.1 gives "0.1", but 1e20 gives "1e+20", whose
    // 'e' the loop below rejects.
    const auto res = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::general, 15);
    bool plain = res.ec == std::errc();
    int decimals = -1;
    if (plain) {
        for (const char* p = buf; p < res.ptr; ++p) {
            if (*p == '.') decimals = 0;
            else if (*p >= '0' && *p <= '9') { if (decimals >= 0) ++decimals; }
            else if (!(*p == '-' && p == buf)) { plain = false; break; }
        }
    }
    // "-0" is kept off the fast path so that negative zero is written by Decimal.
    if (plain && decimals <= Decimal::kScale && !(res.ptr - buf == 2 && buf[0] == '-' && buf[1] == '0')) {
        row->add(buf, res.ptr - buf);
        return;
    }
    row->add(Decimal::fromDouble(d).toString());
}

void addDecimalText(RowView* row, const char* p, qsizetype n) {
    // Fast path: [-]digits[.digits] with at most ten decimals and fifteen
    // significant digits loses nothing; only trailing zeros go.
    const char* b = p;
    const char* e = p + n;
    const bool negative = b < e && *b == '-';
    const char* digits = negative ? b + 1 : b;
    const char* dot = nullptr;
    bool plain = digits < e;
    for (const char* q = digits; q < e && plain; ++q) {
        // A second dot ends the fast path.
        if (*q == '.') plain = !dot && (dot = q, true);
        else plain = *q >= '0' && *q <= '9';
    }
    // More decimals than Decimal::kScale go to Decimal::parse.
    if (plain && dot && e - dot - 1 > Decimal::kScale) plain = false;
    if (plain) {
        const char* end = e;
        // Trailing decimal zeros and a bare dot go: "12.5000" becomes "12.5", "3.00" becomes "3".
        if (dot) {
            while (end > dot + 1 && end[-1] == '0') --end;
            if (end == dot + 1) end = dot;
        }
        const char* firstSig = digits;
        while (firstSig < end && (*firstSig == '0' || *firstSig == '.')) ++firstSig;
        if (firstSig == end) {  // zero, also "-0.000"
            row->add("0", 1);
            return;
        }
        const char* lastSig = end;  // trailing zeros of a whole number are significant places
        int significant = 0;
        for (const char* q = firstSig; q < lastSig; ++q)
            if (*q != '.') ++significant;
        // Leading zeros ("007") and a leading dot (".5") take the slow path; "0", "0.5" and
        // "-12.5" are added as they stand.
        if (significant <= 15 && digits < end && *digits != '.' && (end - digits == 1 || *digits != '0' ||
                                                                     digits[1] == '.')) {
            row->add(b, end - b);
            return;
        }
    }
    bool ok = false;
    // A text Decimal cannot parse is kept unchanged.
    const Decimal d = Decimal::parse(QString::fromLatin1(p, n), &ok);
    if (ok) row->add(d.toString());
    else row->add(QString::fromUtf8(p, n));
}

}  // namespace db::celltext
