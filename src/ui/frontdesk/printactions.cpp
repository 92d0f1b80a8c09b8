#include "frontdesk/printactions.h"

#include "common/messages.h"
#include "frontdesk/printing.h"

namespace printactions {

bool printBill(const orderline::Lines& lines, const sale::Sheet& sheet, QWidget* parent) {
    QString error;
    if (printing::PrintBill(lines, sheet, &error)) return true;
    msg::error(error, parent);
    return false;
}

bool printKitchenFile(QWidget* parent) {
    QString error;
    if (printing::PrintKitchenFile(&error)) return true;
    msg::error(error, parent);
    return false;
}

void openCashDrawer() { printing::OpenCashDrawer(); }

bool sendKitchenTicket(const orderline::Lines& lines, const QString& table, const sale::Settings& settings,
                       QWidget* parent) {
    QString error;
    if (printing::ComposeKitchenTicket(lines, table, settings.cdlx, &error) && printing::SendKitchenTicket(&error))
        return true;
    msg::error(error, parent);
    return false;
}

void printCheckout(const orderline::Lines& lines, const sale::Sheet& sheet, const sale::Payment& payment,
                   const sale::Recorded& recorded, const sale::Settings& settings, bool withReceipt,
                   QWidget* parent) {
    for (const QString& problem : printing::PrintCheckout(lines, sheet, payment, recorded, settings, withReceipt))
        msg::error(problem, parent);
}

}  // namespace printactions
