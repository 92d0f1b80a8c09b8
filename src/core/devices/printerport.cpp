/*
 * Implements PrinterPort, which carries raw bytes to a target. A "host:port" target becomes a TCP
 * socket; any other target becomes a file descriptor opened non-blocking. Impl holds whichever is
 * open plus one clock, started in open(). That clock gives connecting and every later write a
 * single shared time budget. linesUntilEnd turns receipt or ticket file contents into CR LF lines.
 * sendToPrinter chains open, one write per chunk, and close for the print queue.
 */
#include "devices/printerport.h"

#include "devices/deviceerrors.h"
#include "devices/printers.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTcpSocket>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace devices {

struct PrinterPort::Impl {
    QElapsedTimer clock;
    int fd = -1;
    std::unique_ptr<QTcpSocket> socket;

    // Time left of the budget, never negative. With 2000 ms and 1800 elapsed it gives 200; past
    // the limit it gives 0.
    int remaining(int timeoutMs) const { return qMax(0, timeoutMs - int(clock.elapsed())); }
};

PrinterPort::PrinterPort(const QString& target, int timeoutMs)
    : target_(target.trimmed()), timeoutMs_(timeoutMs), d_(std::make_unique<Impl>()) {}

PrinterPort::~PrinterPort() { close(); }

// Open means either a descriptor or a connected socket is held; open() keeps at most one of them.
bool PrinterPort::isOpen() const { return d_->fd >= 0 || d_->socket; }

bool PrinterPort::open() {
    // Reopening drops any earlier connection, clears the old error and restarts the clock, so each
    // open gets a full budget.
    close();
    error_.clear();
    d_->clock.start();
    if (target_.isEmpty()) {
        error_ = QStringLiteral("未设置打印机");
        return false;
    }
    QString host;
    quint16 port = 0;
    if (parseNetworkTarget(target_, &host, &port)) {
        auto s = std::make_unique<QTcpSocket>();
        s->connectToHost(host, port);
        // A connection that times out may leave UnknownSocketError. That case is shown with the
        // time-out text rather than a vague network error.
        if (!s->waitForConnected(d_->remaining(timeoutMs_))) {
            logDeviceError(target_, s->errorString());
            error_ = QStringLiteral("打印机 %1 无法连接：%2")
                         .arg(target_, s->error() == QAbstractSocket::UnknownSocketError
                                           ? socketErrorText(QAbstractSocket::SocketTimeoutError)
                                           : socketErrorText(s->error()));
            // abort drops the half-made connection at once instead of waiting for it to close.
            s->abort();
            return false;
        }
        d_->socket = std::move(s);
        return true;
    }
    // A device file is never created: a printer that is unplugged must not
    // leave a plain file in its place. Non-blocking, so a printer that is off
    // or out of paper cannot hang the till.
    const QByteArray path = QFile::encodeName(target_);
    int flags = O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    // Only targets outside /dev/ get O_CREAT and O_APPEND, so a plain file grows with each print.
    // Mode 0644 matters only when the file is created.
    if (!target_.startsWith(QLatin1String("/dev/"))) flags |= O_CREAT | O_APPEND;
    const int fd = ::open(path.constData(), flags, 0644);
    if (fd < 0) {
        // errno is saved before logging, because the logging calls may overwrite it.
        const int why = errno;
        logDeviceError(target_, QString::fromLocal8Bit(std::strerror(why)));
        error_ = QStringLiteral("打印机 %1 无法打开：%2").arg(target_, systemErrorText(why));
        return false;
    }
    d_->fd = fd;
    return true;
}

bool PrinterPort::write(const QByteArray& bytes) {
    if (!isOpen()) {
        // An earlier error from open() is kept, so the cashier sees why the port never opened
        // rather than just "not open".
        if (error_.isEmpty()) error_ = QStringLiteral("打印机 %1 未打开").arg(target_);
        return false;
    }
    if (d_->socket) {
        QTcpSocket& s = *d_->socket;
        // QTcpSocket::write only buffers the bytes; the loop below waits until they have left,
        // within the budget.
        if (s.write(bytes) != bytes.size()) {
            logDeviceError(target_, s.errorString());
            error_ = QStringLiteral("打印机 %1 写入失败：%2").arg(target_, socketErrorText(s.error()));
            return false;
        }
        while (s.bytesToWrite() > 0) {
            const int left = d_->remaining(timeoutMs_);
            if (left <= 0 || !s.waitForBytesWritten(left)) {
                error_ = QStringLiteral("打印机 %1 没有响应").arg(target_);
                return false;
            }
        }
        return true;
    }
    qsizetype done = 0;
    while (done < bytes.size()) {
        // Partial writes resume at done. If a device takes 64 of 100 bytes, the next call writes
        // the remaining 36 from offset 64.
        const ssize_t n = ::write(d_->fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n > 0) {
            done += n;
            continue;
        }
        // A write interrupted by a signal is simply retried.
        if (n < 0 && errno == EINTR) continue;
        // The non-blocking descriptor reports a full device this way. poll waits for room until
        // the budget ends; a time-out, a poll error or no POLLOUT gives the no-response text.
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            const int left = d_->remaining(timeoutMs_);
            pollfd p{d_->fd, POLLOUT, 0};
            if (left > 0 && ::poll(&p, 1, left) > 0 && (p.revents & POLLOUT)) continue;
            error_ = QStringLiteral("打印机 %1 没有响应（缺纸或未开机？）").arg(target_);
            return false;
        }
        // A write that returns 0 without an errno is reported as EIO.
        const int why = n < 0 ? errno : EIO;
        logDeviceError(target_, QString::fromLocal8Bit(std::strerror(why)));
        error_ = QStringLiteral("打印机 %1 写入失败：%2").arg(target_, systemErrorText(why));
        return false;
    }
    return true;
}

void PrinterPort::close() {
    if (d_->socket) {
        QTcpSocket& s = *d_->socket;
        if (s.state() == QAbstractSocket::ConnectedState) {
            s.disconnectFromHost();
            // The wait for an orderly disconnect is capped at 500 ms, or the time-out if that is
            // smaller. abort follows either way.
            if (s.state() != QAbstractSocket::UnconnectedState) s.waitForDisconnected(qMin(500, timeoutMs_));
        }
        s.abort();
        d_->socket.reset();
    }
    if (d_->fd >= 0) {
        ::close(d_->fd);
        d_->fd = -1;
    }
}

QByteArray linesUntilEnd(const QByteArray& fileContents) {
    QByteArray out;
    // Lines split on LF, and a trailing CR is cut, so files with CR LF and with LF endings both
    // come out as CR LF lines.
    const QList<QByteArray> lines = fileContents.split('\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QByteArray line = lines[i];
        if (line.endsWith('\r')) line.chop(1);
        if (line == kEndLine) break;
        // The piece after the last line end is no line of its own.
        if (i == lines.size() - 1 && line.isEmpty()) break;
        out += line;
        out += "\r\n";
    }
    return out;
}

bool sendToPrinter(const QString& target, const QList<QByteArray>& chunks, QString* error, int timeoutMs) {
    PrinterPort port(target, timeoutMs);
    bool ok = port.open();
    // Writing stops at the first chunk that fails; later chunks are not sent.
    for (qsizetype i = 0; ok && i < chunks.size(); ++i) ok = port.write(chunks[i]);
    if (!ok && error) *error = port.errorString();
    // Closing is explicit, so a socket disconnects before the result returns; the destructor's
    // close then finds nothing left to do.
    port.close();
    return ok;
}

}  // namespace devices
