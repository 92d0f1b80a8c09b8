#include "common/gbk.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace gbk {

QByteArray encode(const QString& text) {
    QStringEncoder enc("GBK");
    if (!enc.isValid()) return text.toLocal8Bit();
    QByteArray out = enc.encode(text);
    return out;
}

QString decode(const QByteArray& bytes) {
    QStringDecoder dec("GBK");
    if (!dec.isValid()) return QString::fromLocal8Bit(bytes);
    return dec.decode(bytes);
}

int length(const QString& text) {
    // Fast path: ASCII is one byte a character.
    bool ascii = true;
    for (QChar c : text) {
        if (c.unicode() >= 0x80) { ascii = false; break; }
    }
    if (ascii) return int(text.size());
    return int(encode(text).size());
}

QString padRight(const QString& text, int width) {
    const int n = length(text);
    return n >= width ? text : text + QString(width - n, QLatin1Char(' '));
}

QString padLeft(const QString& text, int width) {
    const int n = length(text);
    return n >= width ? text : QString(width - n, QLatin1Char(' ')) + text;
}

QString leftBytes(const QString& text, int width) {
    QString out;
    int used = 0;
    for (int i = 0; i < text.size(); ++i) {
        int step = 1;
        QString ch(text[i]);
        if (text[i].isHighSurrogate() && i + 1 < text.size()) ch += text[++i];
        step = length(ch);
        if (used + step > width) break;
        used += step;
        out += ch;
    }
    return out;
}

}  // namespace gbk
