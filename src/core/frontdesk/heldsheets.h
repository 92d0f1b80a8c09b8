#pragma once
// Held sheets (挂单): an open sheet stored in a text file of the folder
// "guadan" in the data directory until it is recalled.
//
// File name: "桌号：" + table + "-单号：" + moment as yyyyMMddhhmmss + ".txt",
// where table is the trimmed table number with one blank appended when it is
// shorter than 5 GBK bytes. Content (UTF-8, every line ended by CR LF):
//   1 state ("销售" / "退货"), 2 member card, 3 table number, 4 member text,
//   5 waiter ("id-->name") — these five trimmed;
//   6 N, the number of order lines;
//   then the 16 cells of line 1, of line 2, …, one cell per line, untrimmed.
// The kitchen state travels with each line: cell 14 "厨打" still to be sent,
// cell 15 "√" sent while the sheet was held.
//
// A held file is written completely under a temporary name and then renamed,
// so a crash while holding never leaves a half-written sheet behind, and an
// existing held file is never overwritten.
#include "frontdesk/orderline.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace heldsheets {

inline const QString kFolder = QStringLiteral("guadan");
inline const QString kSheetMark = QStringLiteral("桌号");

struct HeldSheet {
    QString state;       // zhuangtai
    QString memberCard;  // hykno
    QString table;       // l_zh
    QString memberText;  // l_hyk
    QString waiter;      // l_ywy
    orderline::Lines lines;  // the grid rows after the title row, 16 cells each
};

// The folder of held sheets in the data directory (the current directory).
QString folderPath();

// The file name for a table held at a moment.
QString fileName(const QString& table, const QDateTime& moment);
// The table part of a file name: the text between "桌号：" and the next "-",
// trimmed (empty when the name has no "桌号：").
QString tableOf(const QString& fileName);

// The file's content as written.
QByteArray fileBytes(const HeldSheet& sheet);
// Reads the content of a held file as far as it can be read. *complete is
// false when the content ended early or its line count was unreadable; the
// header and the cells read until then are kept, missing cells stay empty.
// Cells are trimmed, as the recall dialog shows them.
HeldSheet parse(const QByteArray& bytes, bool* complete = nullptr);

// Writes a held sheet into `folder` under the name for its table and the
// moment; when that name is taken already (a second sheet of the same table
// held within the same second) the next free second is used. *path receives
// the file written. False (with the platform's reason) when it cannot be
// written; nothing is then left in the folder.
bool write(const QString& folder, const HeldSheet& sheet, const QDateTime& moment, QString* path = nullptr,
           QString* error = nullptr);
// A crash while holding a table can leave the hidden work file of write()
// behind. Removes the work files in `folder` that are at least kWorkFileAge
// seconds old at `now` (a younger one may be another program's hold in
// progress); held sheets are never touched. Returns how many were removed.
inline constexpr int kWorkFileAge = 60;
int removeLeftoverWorkFiles(const QString& folder, const QDateTime& now = QDateTime::currentDateTime());

// Reads a held file (see parse). False with the reason when the file cannot
// be opened; *sheet is then empty.
bool read(const QString& path, HeldSheet* sheet, bool* complete = nullptr, QString* error = nullptr);

// The names to offer in the recall list, from the names of the folder's files
// in list order: going from the top, entries whose names do not contain
// "桌号" are dropped, at most 10 of them.
QStringList sheetEntries(const QStringList& names);
// The folder's files in name order, through sheetEntries.
QStringList list(const QString& folder);
// The index of the first entry whose table part equals `table`, or -1.
int findTable(const QStringList& entries, const QString& table);

}  // namespace heldsheets
