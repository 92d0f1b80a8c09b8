/*
 * Reads and stores this machine's two printer targets in the machine settings, trimmed on read and
 * on write. The defaults are /dev/usb/lp0 for receipts and /dev/ttyS0 for the kitchen. It also
 * tells a "host:port" network target from a path. Finally, it can probe a kitchen target by
 * connecting to it, or by opening the serial port and setting 9600 8N1, then releasing it.
 */
#include "devices/printers.h"

#include "app/machinesettings.h"
#include "devices/deviceerrors.h"

#include <QSerialPort>
#include <QTcpSocket>

namespace devices {

QString receiptTarget() {
    return machine::value(QStringLiteral("printers/receipt"), QStringLiteral("/dev/usb/lp0")).toString().trimmed();
}

QString kitchenTarget() {
    return machine::value(QStringLiteral("printers/kitchen"), QStringLiteral("/dev/ttyS0")).toString().trimmed();
}

void setReceiptTarget(const QString& target) { machine::setValue(QStringLiteral("printers/receipt"), target.trimmed()); }
void setKitchenTarget(const QString& target) { machine::setValue(QStringLiteral("printers/kitchen"), target.trimmed()); }

bool parseNetworkTarget(const QString& target, QString* host, quint16* port) {
    // Anything starting with '/' or '.' is a path, even if it contains a colon.
    if (target.startsWith(QLatin1Char('/')) || target.startsWith(QLatin1Char('.'))) return false;
    // The last colon splits host from port, so the host part may itself contain colons. A colon at
    // position 0 leaves no host and is rejected.
    const int colon = target.lastIndexOf(QLatin1Char(':'));
    if (colon <= 0) return false;
    bool ok = false;
    const uint p = target.mid(colon + 1).toUInt(&ok);
    // "kitchen:9100" passes; "kitchen:0", "kitchen:99999" and "kitchen:abc" are not network
    // targets.
    if (!ok || p == 0 || p > 65535) return false;
    if (host) *host = target.left(colon);
    if (port) *port = quint16(p);
    return true;
}

bool probeKitchenPrinter(QString* detail) { return probeKitchenPrinter(kitchenTarget(), detail); }

bool probeKitchenPrinter(const QString& target, QString* detail) {
    QString host;
    quint16 port = 0;
    if (parseNetworkTarget(target, &host, &port)) {
        QTcpSocket s;
        s.connectToHost(host, port);
        // The probe waits a fixed 2000 ms, whatever time-out the senders use.
        const bool ok = s.waitForConnected(2000);
        if (detail)
            *detail = ok ? QStringLiteral("厨打打印机 %1 已就绪。").arg(target)
                         : QStringLiteral("厨打打印机 %1 无法连接：%2").arg(target, socketErrorText(s.error()));
        if (!ok) logDeviceError(target, s.errorString());
        // The probe sends nothing; abort drops the connection at once.
        s.abort();
        return ok;
    }
    QSerialPort sp;
    sp.setPortName(target);
    if (!sp.open(QIODevice::ReadWrite)) {
        logDeviceError(target, sp.errorString());
        if (detail) *detail = QStringLiteral("厨打打印机端口 %1 无法打开：%2").arg(target, serialErrorText(sp.error()));
        return false;
    }
    // The settings can only be applied to an open port. The chain stops at the first one refused,
    // so sp.error() describes that one.
    const bool ok = sp.setBaudRate(QSerialPort::Baud9600) && sp.setDataBits(QSerialPort::Data8) &&
                    sp.setParity(QSerialPort::NoParity) && sp.setStopBits(QSerialPort::OneStop);
    if (detail)
        *detail = ok ? QStringLiteral("厨打打印机端口 %1 已就绪（9600，8，N，1）。").arg(target)
                     : QStringLiteral("厨打打印机端口 %1 无法设为 9600，8，N，1：%2").arg(target, serialErrorText(sp.error()));
    // The port is closed again so the sender can open it later.
    sp.close();
    return ok;
}

}  // namespace devices
