/*
 * Builds touch-pad cell texts whose widths count GBK bytes through the gbk helpers; dishCell
 * centres the number and price in 10 bytes each and lays the name out before them.
 */
#include "frontdesk/padtext.h"

#include "common/gbk.h"

namespace padtext {

QString categoryCell(const QString& lbno, const QString& lbmc) {
    return QStringLiteral("    ") + lbno + QString(17, QLatin1Char(' ')) + lbmc;
}

QString centre(const QString& text, int width) {
    QString s = text;
    while (gbk::length(s) < width) s = QLatin1Char(' ') + s + QLatin1Char(' ');
    return s;
}

DishCell dishCell(const QString& spno, const QString& spmc, const QString& sj) {
    DishCell c;
    c.number = spno.trimmed();
    c.name = gbk::leftBytes(spmc.trimmed(), 20).trimmed();
    c.price = sj.trimmed();
    if (!c.price.contains(QLatin1Char('.'))) c.price += QStringLiteral(".00");

    const QString number = centre(c.number, 10);
    QString price = centre(c.price, 10);
    const QString cut = gbk::leftBytes(spmc.trimmed(), 20);
    QString name;
    if (gbk::length(cut) <= 10) {
        name = centre(cut, 10) + QString(10, QLatin1Char(' '));
        // A short name is centred and followed by 10 blanks; the price then gets 4 blanks when the
        // trimmed name exceeds 4 bytes, else 6.
        price = QString(gbk::length(cut.trimmed()) > 4 ? 4 : 6, QLatin1Char(' ')) + price;
    } else {
        name = gbk::padRight(cut, 20);
    }
    c.text = number + name + price;
    return c;
}

}  // namespace padtext
