#pragma once
// The cashier screen's printing commands with their messages: the core does
// the work (frontdesk/printing.h), these show what the cashier must hear of.
#include "frontdesk/orderline.h"
#include "frontdesk/sale.h"

class QWidget;

namespace printactions {

// Key X: the bill of the current sheet on the receipt printer; a printer that
// cannot be reached is reported.
bool printBill(const orderline::Lines& lines, const sale::Sheet& sheet, QWidget* parent = nullptr);
// Key B: the last kitchen ticket ("cd.txt") on the receipt printer; reported
// when the printer cannot be reached.
bool printKitchenFile(QWidget* parent = nullptr);
// Key P: the cash drawer (silent).
void openCashDrawer();
// Holding a sheet: compose "cd.txt" and send it to the kitchen printer. A
// kitchen printer that cannot be opened is silent; a ticket file that cannot
// be written or read is reported.
bool sendKitchenTicket(const orderline::Lines& lines, const QString& table, const sale::Settings& settings,
                       QWidget* parent = nullptr);
// Checkout completion after a recorded sale: drawer, receipt, kitchen ticket,
// as printing::PrintCheckout; problems are shown one message each.
void printCheckout(const orderline::Lines& lines, const sale::Sheet& sheet, const sale::Payment& payment,
                   const sale::Recorded& recorded, const sale::Settings& settings, bool withReceipt,
                   QWidget* parent = nullptr);

}  // namespace printactions
