#pragma once
// Raw byte output to a printer target (see printers.h):
//   "host:port"            a raw network printer (TCP, usually port 9100);
//   a path under /dev/     a device file (/dev/usb/lp0, /dev/lp0), never created;
//   any other path         a plain file, created when missing and appended to.
// Nothing here blocks for long: a printer that is missing, switched off or
// unreachable gives up within the time-out (2 seconds unless told otherwise).
#include <QByteArray>
#include <QList>
#include <QString>
#include <memory>

namespace devices {

inline constexpr int kPrinterTimeoutMs = 2000;

class PrinterPort {
public:
    explicit PrinterPort(const QString& target, int timeoutMs = kPrinterTimeoutMs);
    ~PrinterPort();
    PrinterPort(const PrinterPort&) = delete;
    PrinterPort& operator=(const PrinterPort&) = delete;

    // Opens the target; the time-out counts from here for everything written.
    bool open();
    // Writes the bytes (all of them, or fails). Each call reaches the device
    // before the next one starts (the drawer kick is sent byte by byte).
    bool write(const QByteArray& bytes);
    void close();

    bool isOpen() const;
    const QString& target() const { return target_; }
    // What went wrong, in words a cashier can pass on.
    const QString& errorString() const { return error_; }

private:
    struct Impl;
    QString target_;
    int timeoutMs_;
    QString error_;
    std::unique_ptr<Impl> d_;
};

// The line that ends every receipt and ticket file; it is never printed.
inline constexpr const char* kEndLine = "##########";

// The lines of a receipt or ticket file up to (not including) the end line,
// or to the end of the file, each followed by CR LF, bytes as in the file.
QByteArray linesUntilEnd(const QByteArray& fileContents);

// Opens the target, writes every chunk in order, closes. False with *error
// when the printer could not be reached or did not take the bytes in time.
bool sendToPrinter(const QString& target, const QList<QByteArray>& chunks, QString* error = nullptr,
                   int timeoutMs = kPrinterTimeoutMs);

}  // namespace devices
