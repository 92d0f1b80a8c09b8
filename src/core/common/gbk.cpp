/*
 * Converts texts to and from GBK bytes, and measures, pads and cuts them by their GBK byte length.
 * Every call reuses one stateless encoder and decoder per thread. When a converter cannot be
 * opened, the local 8-bit codec is used instead.
 */
#include "common/gbk.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace gbk {

namespace {

// One converter of each kind per thread, made once: opening a converter costs
// far more than converting a name. Stateless, so a call never carries half a
// character over to the next one.
QStringEncoder& encoder() {
    thread_local QStringEncoder enc("GBK", QStringConverter::Flag::Stateless);
    return enc;
}

QStringDecoder& decoder() {
    thread_local QStringDecoder dec("GBK", QStringConverter::Flag::Stateless);
    return dec;
}

bool isAscii(QStringView text) {
    for (QChar c : text)
        if (c.unicode() >= 0x80) return false;
    return true;
}

}  // namespace

QByteArray encode(const QString& text) {
    QStringEncoder& enc = encoder();
    if (!enc.isValid()) return text.toLocal8Bit();
    return enc.encode(text);
}

QString decode(const QByteArray& bytes) {
    QStringDecoder& dec = decoder();
    if (!dec.isValid()) return QString::fromLocal8Bit(bytes);
    return dec.decode(bytes);
}

namespace {

// Pure ASCII text is one byte per character, so it is counted without encoding; any other text is
// encoded in full and its bytes are counted.
int bytesOf(QStringView text) {
    if (isAscii(text)) return int(text.size());
    QStringEncoder& enc = encoder();
    if (!enc.isValid()) return int(text.toString().toLocal8Bit().size());
    return int(QByteArray(enc.encode(text)).size());
}

}  // namespace

int length(const QString& text) { return bytesOf(text); }

QString padRight(const QString& text, int width) {
    const int n = length(text);
    // For example, "中" padded to 5 measures 2 bytes and gets 3 blanks.
    return n >= width ? text : text + QString(width - n, QLatin1Char(' '));
}

QString padLeft(const QString& text, int width) {
    const int n = length(text);
    return n >= width ? text : QString(width - n, QLatin1Char(' ')) + text;
}

QString leftBytes(const QString& text, int width) {
    int used = 0;
    qsizetype i = 0;
    while (i < text.size()) {
        qsizetype n = 1;
        // A high surrogate is measured together with the unit after it, so a pair is never split.
        if (text[i].isHighSurrogate() && i + 1 < text.size()) n = 2;
        const int step = text[i].unicode() < 0x80 ? 1 : bytesOf(QStringView(text).mid(i, n));
        // The loop stops at the first character that would overrun the width. For example, "a中b"
        // at width 3 takes a (1 byte) and 中 (2 bytes); b would make 4, so the result is "a中".
        if (used + step > width) break;
        used += step;
        i += n;
    }
    return text.left(i);
}

}  // namespace gbk
