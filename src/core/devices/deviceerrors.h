#pragma once
// Why a printer or port failed, in words the cashier reads. The system's and
// Qt's own words (which follow the machine's language, and are English under
// a C locale) go to the log, category "tolvane.devices".
#include <QAbstractSocket>
#include <QLoggingCategory>
#include <QSerialPort>
#include <QString>

namespace devices {

Q_DECLARE_LOGGING_CATEGORY(lcDevices)

// For an errno of open() or write() on a device or file.
QString systemErrorText(int error);
// For a file that could not be opened or written (a work file, a ticket file).
QString fileErrorText(const QString& path);
// For a network printer's socket.
QString socketErrorText(QAbstractSocket::SocketError error);
// For a serial port.
QString serialErrorText(QSerialPort::SerialPortError error);

// Logs what the system or Qt said about target.
void logDeviceError(const QString& target, const QString& words);

}  // namespace devices
