/*
 * Sends kitchen tickets by reading the ticket file and putting kInit in front of the file's lines
 * up to the end line. The bytes go one of two ways: a "host:port" target is handed to a one-off
 * PrinterPort; any other target is treated as a serial port. That port is the member MSComm1,
 * created on first use as a child of the sender and opened at 9600 8N1 with no flow control. Every
 * serial send closes the port on success and on failure alike, so each send opens and configures
 * it afresh. Button1Click only reads the file; sendTicket does the sending, and the print queue
 * calls it directly.
 */
#include "devices/kitchensender.h"

#include "devices/deviceerrors.h"
#include "devices/printerport.h"
#include "devices/printers.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSerialPort>

namespace {
// ESC @ (initialise), then ESC z 1 twice.
const QByteArray kInit("\x1b\x40\x1b\x7a\x01\x1b\x7a\x01", 8);
}  // namespace

Tform_com::Tform_com(const QString& target, QObject* parent)
    : QObject(parent), target_(target.trimmed()), ticketFile_(QDir::current().filePath(QStringLiteral("cd.txt"))) {
    setObjectName(QStringLiteral("form_com"));
    if (target_.isEmpty()) target_ = devices::kitchenTarget();
}

Tform_com::~Tform_com() {
    // MSComm1 has this object as its parent, so Qt deletes it. The destructor only closes a port
    // that is still open.
    if (MSComm1 && MSComm1->isOpen()) MSComm1->close();
}

QByteArray Tform_com::ticketBytes(const QByteArray& fileContents) {
    // For contents "A\nB\n##########\nC" this gives kInit followed by "A\r\nB\r\n".
    return kInit + devices::linesUntilEnd(fileContents);
}

bool Tform_com::Button1Click(QString* error) {
    // No kitchen printer on this machine: nothing to send, nothing to report.
    if (target_.isEmpty()) return true;
    QFile f(ticketFile_);
    if (!f.open(QIODevice::ReadOnly)) {
        // The raw Qt reason goes to the log. The cashier's text comes from fileErrorText, which
        // looks at the path again.
        devices::logDeviceError(ticketFile_, f.errorString());
        if (error) *error = QStringLiteral("厨打单 %1 无法打开：%2").arg(QDir::toNativeSeparators(ticketFile_), devices::fileErrorText(ticketFile_));
        return false;
    }
    const QByteArray contents = f.readAll();
    f.close();
    return sendTicket(contents, error);
}

bool Tform_com::sendTicket(const QByteArray& fileContents, QString* error) {
    if (target_.isEmpty()) return true;
    const QByteArray bytes = ticketBytes(fileContents);
    QString host;
    quint16 port = 0;
    // A network target never touches MSComm1: it gets its own PrinterPort with the default
    // time-out, closed before returning.
    if (devices::parseNetworkTarget(target_, &host, &port)) {
        devices::PrinterPort net(target_);
        const bool ok = net.open() && net.write(bytes);
        if (!ok && error) *error = net.errorString();
        net.close();
        return ok;
    }

    // Every serial failure closes the port, so the next call starts again from setPortName and
    // reconfigures it.
    auto fail = [&](const QString& why) {
        if (error) *error = why;
        if (MSComm1->isOpen()) MSComm1->close();
        return false;
    };
    if (!MSComm1) {
        MSComm1 = new QSerialPort(this);
        MSComm1->setObjectName(QStringLiteral("MSComm1"));
    }
    // The settings are applied only when opening. Since every path below closes the port, each
    // send runs this block.
    if (!MSComm1->isOpen()) {
        MSComm1->setPortName(target_);
        if (!MSComm1->open(QIODevice::ReadWrite)) {
            devices::logDeviceError(target_, MSComm1->errorString());
            return fail(QStringLiteral("厨打打印机端口 %1 无法打开：%2")
                            .arg(target_, devices::serialErrorText(MSComm1->error())));
        }
        // The chain stops at the first setting that fails, so error() below describes that
        // setting.
        const bool framed = MSComm1->setBaudRate(QSerialPort::Baud9600) &&
                            MSComm1->setDataBits(QSerialPort::Data8) &&
                            MSComm1->setParity(QSerialPort::NoParity) &&
                            MSComm1->setStopBits(QSerialPort::OneStop) &&
                            MSComm1->setFlowControl(QSerialPort::NoFlowControl);
        if (!framed) {
            devices::logDeviceError(target_, MSComm1->errorString());
            return fail(QStringLiteral("厨打打印机端口 %1 无法设为 9600，8，N，1：%2")
                            .arg(target_, devices::serialErrorText(MSComm1->error())));
        }
    }
    QElapsedTimer clock;
    clock.start();
    // A short write counts as failure just like a refused one.
    bool ok = MSComm1->write(bytes) == bytes.size();
    // The budget counts from clock.start(), after the port was opened. With 2000 ms and 1500
    // already spent, the next wait gets at most 500 ms; at 0 ms left the loop gives up without
    // waiting.
    while (ok && MSComm1->bytesToWrite() > 0) {
        const int left = devices::kPrinterTimeoutMs - int(clock.elapsed());
        ok = left > 0 && MSComm1->waitForBytesWritten(left);
    }
    if (!ok) {
        devices::logDeviceError(target_, MSComm1->errorString());
        // When the budget ran out no wait was made, so error() may still be NoError. That case is
        // reported with the time-out text.
        return fail(QStringLiteral("厨打打印机 %1 没有响应：%2")
                        .arg(target_, devices::serialErrorText(MSComm1->error() == QSerialPort::NoError
                                                                   ? QSerialPort::TimeoutError
                                                                   : MSComm1->error())));
    }
    // The port is closed after a good send too, freeing the serial device between tickets.
    MSComm1->close();
    return true;
}
