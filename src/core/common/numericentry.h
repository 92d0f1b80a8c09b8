#pragma once
// The entry rule of amount, price and quantity boxes: digits, Backspace and
// "."; "." is refused while the box is empty or already holds one.
// ui/common/numericentry.h applies it to an edit box.
#include <QChar>
#include <QString>

namespace numericentry {

// Whether the character c may be typed into a box that holds text.
inline bool accepts(const QString& text, QChar c) {
    if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) return true;
    if (c == QLatin1Char('.')) return !text.isEmpty() && !text.contains(QLatin1Char('.'));
    return false;
}

}  // namespace numericentry
