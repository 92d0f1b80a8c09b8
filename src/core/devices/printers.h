#pragma once
// Where this machine's printers are. Both are per-machine settings:
//   receipt printer: a device file (a USB printer's /dev/usb/lp0), a raw network
//                    printer "host:port" (port 9100 for Ethernet ESC/POS
//                    printers) or a plain file;
//   kitchen printer: a serial device at 9600 8N1 (/dev/ttyS0) or a raw
//                    network printer "host:port".
#include <QString>

namespace devices {

QString receiptTarget();
QString kitchenTarget();
void setReceiptTarget(const QString& target);
void setKitchenTarget(const QString& target);

// "host:port" (not a path) names a raw network printer.
bool parseNetworkTarget(const QString& target, QString* host, quint16* port);

// Checks that the kitchen printer can be reached: the serial port opens at
// 9600 8N1, or the network printer accepts a connection within 2 seconds.
// *detail says what was tried and, on failure, why.
bool probeKitchenPrinter(QString* detail);
// The same for a kitchen target that is not (yet) this machine's setting.
bool probeKitchenPrinter(const QString& target, QString* detail);

}  // namespace devices
