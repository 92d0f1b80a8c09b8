#pragma once
// Cell texts of the cashier screen's touch pads. Lengths count GBK bytes (a
// Chinese character is 2), as the pads were laid out for the local code page.
#include <QString>

namespace padtext {

// A category pad cell: "    " + lbno + 17 spaces + lbmc (drawn word-wrapped,
// so the number stands above the name).
QString categoryCell(const QString& lbno, const QString& lbmc);

// A dish pad cell and the values a click on it hands to the entry boxes.
struct DishCell {
    QString text;    // number + name + price, drawn word-wrapped
    QString number;  // trimmed dish number
    QString name;    // trimmed name, cut to 20 bytes
    QString price;   // trimmed price, ".00" appended when it has no "."
    bool operator==(const DishCell&) const = default;
};
DishCell dishCell(const QString& spno, const QString& spmc, const QString& sj);

// Pads with one blank on both sides until the text is at least `width` bytes.
QString centre(const QString& text, int width);

}  // namespace padtext
