#pragma once
// Receipts, the pre-checkout bill, kitchen tickets and the cash drawer.
//
// Composing is pure text work (GBK, CR LF, every width counted in GBK bytes)
// and writes the work files of the data directory (the current directory):
// "printsheet.txt" (receipt) and "cd.txt" (kitchen ticket). Sending goes to
// this machine's printers (devices/printers.h): the receipt printer takes
// receipts, bills, kitchen tickets on demand and the drawer kick; the kitchen
// printer takes the kitchen ticket through the sender Tform_com.
//
// The print switch (session().dyj == "关") silences PrintReceiptFile,
// PrintKitchenFile, SendKitchenTicket and OpenCashDrawer; composing and
// PrintBill are not affected.
#include "frontdesk/orderline.h"
#include "frontdesk/sale.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

namespace printing {

inline const QString kReceiptFile = QStringLiteral("printsheet.txt");
inline const QString kKitchenFile = QStringLiteral("cd.txt");
inline const QString kEndLine = QStringLiteral("##########");
inline const QString kKitchenMark = QStringLiteral("厨打");
inline const QString kUnified = QStringLiteral("统一厨打");
inline const QString kByCategory = QStringLiteral("按类别厨打");

// The two-decimal text of an amount on printouts: "12" -> "12.00",
// "12.5" -> "12.50", "" -> "0.00", "12.05" and "0.333" unchanged, "套菜" unchanged.
QString MoneyText(const QString& text);

// The lines of the item block shared by the receipt and the bill.
QStringList ItemBlock(const orderline::Lines& lines, bool refund);

// The receipt lines, "##########" last.
QStringList ReceiptLines(const orderline::Lines& lines, const sale::Sheet& sheet, const sale::Payment& payment,
                         const sale::Recorded& recorded, const sale::Settings& settings, const QDateTime& now);
// Writes "printsheet.txt" (GBK, CR LF). False with *error when it cannot be written.
bool ComposeReceipt(const orderline::Lines& lines, const sale::Sheet& sheet, const sale::Payment& payment,
                    const sale::Recorded& recorded, const sale::Settings& settings, QString* error = nullptr,
                    const QDateTime& now = QDateTime());

// The pre-checkout bill (key X) as it goes to the printer: GBK, CR LF, no end line.
QByteArray BillBytes(const orderline::Lines& lines, const sale::Sheet& sheet);
// Prints the bill on the receipt printer. False with *error when the printer
// cannot be reached (the caller shows it).
bool PrintBill(const orderline::Lines& lines, const sale::Sheet& sheet, QString* error = nullptr);

// The kitchen ticket for the lines marked "厨打"; only the end line when no
// line is marked. cdlx: "统一厨打" (or empty) one ticket, "按类别厨打" one
// ticket per first character of the dish number. *composed is false for any
// other ticket type (nothing to write).
QByteArray KitchenTicketBytes(const orderline::Lines& lines, const QString& table, const QString& cdlx,
                              const QDateTime& now, bool* composed = nullptr);
// Writes "cd.txt"; any other ticket type leaves the previous file as it is.
bool ComposeKitchenTicket(const orderline::Lines& lines, const QString& table, const QString& cdlx,
                          QString* error = nullptr, const QDateTime& now = QDateTime());

// Copies "printsheet.txt" up to its end line to the receipt printer and clears
// the receipt-print-pending flag. Every error is swallowed (a missing file or
// printer prints nothing).
void PrintReceiptFile();
// The same to a given receipt target. A worker thread gets the target read on
// the user-interface thread (devices::receiptTarget()) and calls this.
void PrintReceiptFile(const QString& receiptTarget);
// Prints "cd.txt" on the receipt printer (key B) when it holds a ticket.
// False with *error when the printer cannot be reached.
bool PrintKitchenFile(QString* error = nullptr);
// Sends "cd.txt" to the kitchen printer through Tform_com. A kitchen printer
// that cannot be opened is silent; false with *error when "cd.txt" is missing.
bool SendKitchenTicket(QString* error = nullptr);
// The drawer kick 1B 70 00 3C C8 07 on the receipt printer; errors swallowed.
void OpenCashDrawer();
// The drawer-kick bytes.
QByteArray DrawerKick();

// Is the print switch off ("关")?
bool printingOff();

// The receipt-print-pending flag: set by checkout when a sale is completed,
// cleared by PrintReceiptFile (also from the worker thread).
bool receiptPending();
void setReceiptPending(bool pending);

// Everything checkout does after a recorded sale, in order: drawer, receipt
// file, the receipt (withReceipt: key "+"), kitchen ticket file, kitchen
// printer, and the kitchen ticket on the receipt printer when jzcd is "打印".
// Printing problems never undo the sale; the ones the cashier must hear of are
// returned (empty when there are none).
QStringList PrintCheckout(const orderline::Lines& lines, const sale::Sheet& sheet, const sale::Payment& payment,
                          const sale::Recorded& recorded, const sale::Settings& settings, bool withReceipt);

}  // namespace printing
