#pragma once
// The cashier screen's printing commands with their messages: the core does
// the work (frontdesk/printing.h) and queues the printouts; these show what
// the cashier must hear of, and report printers that fail.
//
// A printer that fails is reported as a notice: by default a message box that
// does not hold the till and stays until closed; while a NoticeBar exists
// (the cashier screen puts one on itself) the notices go to the bar instead.
#include "frontdesk/orderline.h"
#include "frontdesk/sale.h"

#include <QFrame>
#include <QPointer>

class QLabel;
class QWidget;

namespace devices {
struct PrintFailure;
}

namespace printactions {

// The notices of printers that failed, on the user-interface thread.
class PrinterNotices : public QObject {
    Q_OBJECT
public:
    // Created on first use (on the user-interface thread) and watching the
    // print queue from then on.
    static PrinterNotices* instance();
    // What the cashier reads for a failure: what did not print, where, why,
    // and how to print it again.
    static QString text(const devices::PrintFailure& failure);

signals:
    // Emitted for every failure; a screen that shows notices itself connects
    // here (and a NoticeBar does so).
    void notice(const QString& text);

private:
    PrinterNotices();
    void report(const devices::PrintFailure& failure);
};

// A line on a screen that shows printer notices and stays until the cashier
// closes it (the button 知道了). While one exists, notices go to it instead of
// message boxes. Object name "printNotice".
class NoticeBar : public QFrame {
    Q_OBJECT
public:
    explicit NoticeBar(QWidget* parent = nullptr);
    ~NoticeBar() override;
    QString text() const;
    // Hides the bar and forgets its notices.
    void dismiss();
    // Is any NoticeBar there to take the notices?
    static bool active();

private:
    void add(const QString& text);
    QLabel* label_;
};

// Makes sure printer failures are reported from now on.
void watchPrinters();

// The test of a kitchen printer (前台设置's 测试, 安装厨打控件): the printer's
// initialisation goes through the print queue to target; the window is not
// held, and once the printer has taken it or given up (within 2 seconds) the
// outcome is told over the window.
void testKitchenPrinter(QWidget* window, const QString& target);

// Key X: the bill of the current sheet on the receipt printer.
void printBill(const orderline::Lines& lines, const sale::Sheet& sheet, QWidget* parent = nullptr);
// Key B: the last kitchen ticket ("cd.txt") on the receipt printer.
void printKitchenFile(QWidget* parent = nullptr);
// Key P: the cash drawer.
void openCashDrawer();
// Holding a sheet: compose "cd.txt" and send it to the kitchen printer,
// waiting for the outcome. True when the ticket reached the kitchen printer or
// the machine has none; otherwise the cashier is told (the dishes keep their
// kitchen marks, so the next send includes them) and false.
bool sendKitchenTicket(const orderline::Lines& lines, const QString& table, const sale::Settings& settings,
                       QWidget* parent = nullptr);
// Checkout completion after a recorded sale: drawer, receipt, kitchen ticket,
// as printing::PrintCheckout; a work file that cannot be written is shown at
// once, a printer that fails is reported when it has failed.
void printCheckout(const orderline::Lines& lines, const sale::Sheet& sheet, const sale::Payment& payment,
                   const sale::Recorded& recorded, const sale::Settings& settings, bool withReceipt,
                   QWidget* parent = nullptr);

}  // namespace printactions
