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

// Printed lines as they go into the work files and to the printers: GBK,
// each line ended by CR LF. The one place values enter a printout: control
// characters (NUL, ESC, the other C0 controls, DEL, C1) and line breaks inside
// a line become spaces, so no data can reach a printer as a command.
// The printer folds a line longer than its 32 columns (GBK bytes) onto the
// next paper lines itself; a line is printed as it is up to kMaxPaperLines
// such lines. A longer one (a 20,000-character value from the database would
// be a metre of paper) is cut there and sent as that many lines of 32 columns,
// never splitting a character; blanks at its end take no paper.
QByteArray LinesBytes(const QStringList& lines);
QString PrintableLine(const QString& line);
inline constexpr int kPaperColumns = 32;
inline constexpr int kMaxPaperLines = 4;
// The paper lines one printed line takes.
QStringList PaperLines(const QString& line);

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
// Prints the bill on the receipt printer (queued, see below).
void PrintBill(const orderline::Lines& lines, const sale::Sheet& sheet);

// The kitchen ticket for the lines marked "厨打"; only the end line when no
// line is marked. cdlx: "统一厨打" (or empty) one ticket, "按类别厨打" one
// ticket per first character of the dish number. *composed is false for any
// other ticket type (nothing to write).
QByteArray KitchenTicketBytes(const orderline::Lines& lines, const QString& table, const QString& cdlx,
                              const QDateTime& now, bool* composed = nullptr);
// Writes "cd.txt"; any other ticket type leaves the previous file as it is.
bool ComposeKitchenTicket(const orderline::Lines& lines, const QString& table, const QString& cdlx,
                          QString* error = nullptr, const QDateTime& now = QDateTime());

// Sending. Every printout goes to the print queue (devices/printqueue.h) and
// these return at once: the bytes are read or composed here and the printer
// targets read here (on the user-interface thread); the printing happens in
// the background, in the order given. A printout that fails is reported by the
// queue (PrintQueue::failed); the work files stay, so it can be printed again.

// Sends "printsheet.txt" up to its end line to the receipt printer; the
// receipt-print-pending flag is cleared once the file is read and queued.
// A missing file prints nothing and clears the flag at once.
void PrintReceiptFile();
// The same to a given receipt target.
void PrintReceiptFile(const QString& receiptTarget);
// Receipts given by PrintReceiptFile that are not done yet.
int receiptPrintsQueued();
// Prints "cd.txt" on the receipt printer (key B) when it holds a ticket.
void PrintKitchenFile();
// Sends "cd.txt" to the kitchen printer through Tform_com and waits for the
// outcome (holding a table needs it for the kitchen marks). True when the
// ticket reached the printer, or when this machine has no kitchen printer
// (empty target). False with *error when "cd.txt" cannot be read or the
// kitchen printer cannot be reached or does not take the ticket in time.
bool SendKitchenTicket(QString* error = nullptr);
// The same without waiting (checkout): a failure is reported by the queue.
// False with *error when "cd.txt" cannot be read.
bool QueueKitchenTicket(QString* error = nullptr);
// The drawer kick 1B 70 00 3C C8 07 on the receipt printer.
void OpenCashDrawer();
// The drawer-kick bytes.
QByteArray DrawerKick();
// Waits until every printout given so far is done; true when they are.
bool waitForPrinters(int timeoutMs);

// Is the print switch off ("关")?
bool printingOff();

// The receipt-print-pending flag: set by checkout when a sale is completed,
// cleared when PrintReceiptFile has read the receipt file and given it to the
// print queue (the printing itself goes on in the background and holds
// nothing).
bool receiptPending();
void setReceiptPending(bool pending);

// Everything checkout does after a recorded sale, in order: drawer, receipt
// file, the receipt (withReceipt: key "+"), kitchen ticket file, kitchen
// printer, and the kitchen ticket on the receipt printer when jzcd is "打印".
// The printouts are queued (a receipt printed here leaves the pending flag to
// the checkout); a work file that cannot be written is returned at once, a
// printer that fails is reported by the print queue. Printing problems never
// undo the sale.
QStringList PrintCheckout(const orderline::Lines& lines, const sale::Sheet& sheet, const sale::Payment& payment,
                          const sale::Recorded& recorded, const sale::Settings& settings, bool withReceipt);

}  // namespace printing
