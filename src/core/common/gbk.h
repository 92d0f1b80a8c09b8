#pragma once
// Printer and pad texts are measured in GBK bytes: a Chinese character is 2.
#include <QByteArray>
#include <QString>

namespace gbk {
QByteArray encode(const QString& text);
QString decode(const QByteArray& bytes);
// Length of the text in GBK bytes.
int length(const QString& text);
// Pads with blanks on the right (left-justified) or on the left up to the given
// byte width; a longer text is returned unchanged.
QString padRight(const QString& text, int width);
QString padLeft(const QString& text, int width);
// The longest prefix that fits in the given number of bytes without splitting a
// character.
QString leftBytes(const QString& text, int width);
}  // namespace gbk
