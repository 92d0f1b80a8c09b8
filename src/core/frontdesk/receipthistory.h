#pragma once
// The receipt history of the front desk: the sheets of one day, the lines of a
// sheet, and the reprint of a sheet's receipt from what was recorded.
//
// The reprint has its own layout, built from the stored sheet (pos_payflow)
// and its lines (pos_saleflow) rather than from the cashier screen: no leading
// empty lines, the sale date instead of the time, every line numbered by its
// idno with a figures line (component lines too), "(原价:" only for a line
// charged above 0 and below its regular price, the total as ys + ml, payments
// as recorded ("储值卡消费:", "现金:") and the member's current points.
// Widths count GBK bytes; the file is GBK with CR LF and ends with "##########".
#include "db/db.h"
#include "frontdesk/possettings.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>
#include <QVector>

namespace receipthistory {

// The header row of a sheet (pos_payflow) as the reprint uses it. Texts as the
// database gives them: numbers in shortest form, the date as yyyy-mm-dd, null
// as empty. A default header is the "no sheet" of a day without sheets.
struct SheetHeader {
    QString sheetno;
    QString operdate;
    QString operid;
    QString zh;       // table
    QString fs;       // "销售" / "退货"
    QString ys;       // amount received
    QString ml;       // amount waived
    QString czkhjje;  // paid by stored-value cards
    QString lkje;     // credit card
    QString zq;       // gift vouchers
    QString dq;       // face vouchers
    QString qk;       // owed
    QString xj;       // cash part of the bill
    QString hykno;    // member card, empty without one
    QString bcjf;     // points earned by the sheet

    bool isRefund() const;
    // Row `row` of a listing (sheetsOfDay); a missing row gives the empty header.
    static SheetHeader fromRow(const db::Result& r, int row);
};

// One line of a sheet (pos_saleflow with the dish name).
struct SheetLine {
    QString idno;
    QString spno;
    QString spmc;   // dish name, empty when the dish no longer exists
    QString spsl;   // quantity (positive also on refunds)
    QString spsj;   // regular price
    QString yhj;    // price charged; 0 on a set meal's component lines
    QString je;     // spsl * yhj
    QString cdbz;   // kitchen mark

    static SheetLine fromRow(const db::Result& r, int row);
};
QVector<SheetLine> linesFrom(const db::Result& r);

// The sheets recorded on a day, by the date part of the sheet number
// (characters 3-8, yymmdd), in sheet-number order; every pos_payflow column.
// Answered from the index on that date part, however many years are kept.
db::Result sheetsOfDay(const QDate& day);
// Its statement, with the day (yymmdd) as its one value.
QString sheetsOfDayStatement();
// The lines of a sheet in line order: every pos_saleflow column, je (spsl *
// yhj) and spmc (the dish's name).
db::Result linesOfSheet(const QString& sheetNo);

// The member card's current points (hyk_fen.dqjf; empty when the card has no
// account). False with *error when the statement fails.
bool currentPoints(const QString& card, QString* points, QString* error = nullptr);

// The reprint's lines, "##########" last. memberPoints: the card's current
// points (used only when the sheet has a member card).
QStringList ReprintLines(const SheetHeader& sheet, const QVector<SheetLine>& lines, const QString& memberPoints,
                         const frontdesk::PosSettings& settings);
// The same as the file holds them: GBK, every line ended by CR LF.
QByteArray ReprintBytes(const SheetHeader& sheet, const QVector<SheetLine>& lines, const QString& memberPoints,
                        const frontdesk::PosSettings& settings);

// Reads the member's current points and writes "printsheet.txt" in the
// current directory (whole, or the old file stays). False with *error when the
// points cannot be read or the file cannot be written.
bool ComposeReprint(const SheetHeader& sheet, const QVector<SheetLine>& lines, const frontdesk::PosSettings& settings,
                    QString* error = nullptr);
// ComposeReprint, then the receipt-file print to this machine's receipt
// printer (nothing is printed with the print switch "关"). When composing
// fails nothing is printed and *error says why.
bool Reprint(const SheetHeader& sheet, const QVector<SheetLine>& lines, const frontdesk::PosSettings& settings,
             QString* error = nullptr);

}  // namespace receipthistory
