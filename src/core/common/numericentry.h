#pragma once
// The entry rule of amount, price and quantity boxes: digits, Backspace and
// "."; "." is refused while the box is empty or already holds one, and no
// keystroke may leave more than four digits after the "."; an amount box
// also refuses more than a number column keeps (every amount, price and
// quantity is kept with four decimals and at most twelve digits before the
// point, see Decimal::fitsStored, so what is typed is what is stored on
// either database). ui/common/numericbox.h applies it to an edit box.
#include "common/decimal.h"

#include <QChar>
#include <QString>

namespace numericentry {

inline constexpr int kDecimals = 4;

// The digits after the "." of a text (0 without one).
inline int decimalsOf(const QString& text) {
    const qsizetype dot = text.indexOf(QLatin1Char('.'));
    return dot < 0 ? 0 : int(text.size() - dot - 1);
}

// Whether a box's text keeps to what a number column keeps (a text that is
// not a number yet, such as "", is left to the character rule).
inline bool fits(const QString& text) {
    if (decimalsOf(text) > kDecimals) return false;
    bool ok = false;
    const Decimal d = Decimal::parse(text, &ok);
    return !ok || d.fitsStored();
}

// Whether the character c may be typed into a box that holds text, with the
// cursor at `cursor` and the selection [selectionStart, +selectionLength)
// replaced by it (selectionStart -1: no selection).
inline bool accepts(const QString& text, QChar c, int cursor, int selectionStart = -1, int selectionLength = 0) {
    const bool digit = c >= QLatin1Char('0') && c <= QLatin1Char('9');
    if (!digit && c != QLatin1Char('.')) return false;
    if (c == QLatin1Char('.') && (text.isEmpty() || text.contains(QLatin1Char('.')))) return false;
    QString after = text;
    if (selectionStart >= 0 && selectionLength > 0 && selectionStart + selectionLength <= after.size()) {
        after.remove(selectionStart, selectionLength);
        cursor = selectionStart;
    }
    after.insert(qBound(0, cursor, int(after.size())), c);
    return decimalsOf(after) <= kDecimals;
}

// The same with the cursor at the end of the text.
inline bool accepts(const QString& text, QChar c) { return accepts(text, c, int(text.size())); }

// accepts() for an amount, price or quantity box: the text after the
// keystroke also fits what a number column keeps (a dish number or barcode
// box takes accepts() alone: a barcode has thirteen digits).
inline bool acceptsAmount(const QString& text, QChar c, int cursor, int selectionStart = -1, int selectionLength = 0) {
    if (!accepts(text, c, cursor, selectionStart, selectionLength)) return false;
    QString after = text;
    if (selectionStart >= 0 && selectionLength > 0 && selectionStart + selectionLength <= after.size()) {
        after.remove(selectionStart, selectionLength);
        cursor = selectionStart;
    }
    after.insert(qBound(0, cursor, int(after.size())), c);
    return fits(after);
}
inline bool acceptsAmount(const QString& text, QChar c) { return acceptsAmount(text, c, int(text.size())); }

}  // namespace numericentry
