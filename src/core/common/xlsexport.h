#pragma once
// Writes a table as a legacy Excel workbook (.xls): BIFF8 records in an OLE2
// compound document, the form every spreadsheet program opens. One worksheet
// holds the titles, the rows and an optional footer row (totals). Cells that
// are plain decimal numbers are stored as numbers, everything else as text:
// "00012" (a code with a leading zero) stays text, and so does every cell of a
// column marked as not numeric.
//
// A sheet holds at most 65536 lines; a longer table continues on further
// sheets ("name (2)", ...), each starting with the titles again, the footer
// closing the last one. More than 256 columns cannot be written.
#include <QString>
#include <QStringList>
#include <QVector>

namespace xlsexport {

struct Table {
    QString sheetName;            // empty: "Sheet1"; cut to Excel's 31 characters
    QStringList titles;           // empty: no title line
    QVector<QStringList> rows;
    QStringList footer;           // empty: none
    // Per column: false keeps every cell of the column as text; true (or a
    // column beyond the list, or an empty list) stores plain decimal numbers
    // as numbers.
    QVector<bool> numericColumns;
};

// Writes the workbook to path, replacing a file of that name. The file is
// written beside the target under a temporary name and renamed over it at the
// end, so a failure leaves the old file (or none) and never half a file.
// False with the reason in *error when the file cannot be written.
bool write(const QString& path, const Table& table, QString* error = nullptr);

// The workbook as bytes (the compound document), for callers that store it
// elsewhere. Empty with *error set when the table cannot be written.
QByteArray build(const Table& table, QString* error = nullptr);

// True for a text that is stored as a number: an optional "-", digits without
// a superfluous leading zero, an optional "." with digits, at most 15
// significant digits (so a double keeps it exactly as shown).
bool isPlainNumber(const QString& text);

}  // namespace xlsexport
