#pragma once
// How long the texts the user types may be. The tables keep every text
// column as TEXT, so a long value never makes a sale fail; the boxes keep the
// widths the columns were made for (a card number of at most 20 characters,
// because it is copied into the 20-character card columns of the sale and the
// wallet), and where a column's width is open, one that fits the column it is
// copied to or the receipt line it is printed on.
#include <QString>

namespace schema {

// The most characters a value of table.column may hold; 0 when the column
// has no such width (numbers, dates, or a column no box writes).
int textWidth(const QString& table, const QString& column);

}  // namespace schema
