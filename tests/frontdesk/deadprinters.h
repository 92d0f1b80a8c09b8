#pragma once
// Printers that never take anything, for the tests of a till whose printers
// fail: a network printer whose port never accepts a connection (a listening
// socket whose backlog is full, so a connect times out instead of being
// refused), and a serial printer on a pseudo-terminal that nobody reads and
// whose buffers are full.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QThread>
#include <QtTest>

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <vector>

class NeverAcceptingPrinter {
public:
    NeverAcceptingPrinter() {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
            ::listen(listener_, 0) != 0 || ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &len) != 0)
            return;
        port_ = ntohs(a.sin_port);
        // Fill the backlog: later connections are neither accepted nor refused.
        for (int i = 0; i < 3; ++i) {
            const int c = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
            ::connect(c, reinterpret_cast<sockaddr*>(&a), sizeof a);
            fillers_.push_back(c);
        }
        QThread::msleep(100);
    }
    ~NeverAcceptingPrinter() {
        for (int c : fillers_) ::close(c);
        if (listener_ >= 0) ::close(listener_);
    }
    bool ok() const { return port_ != 0; }
    QString target() const { return QStringLiteral("127.0.0.1:%1").arg(port_); }

private:
    int listener_ = -1;
    quint16 port_ = 0;
    std::vector<int> fillers_;
};

// A serial printer that takes nothing more: a socat pair of pseudo-terminals
// whose far end nobody reads, filled up until a write would block.
class FullPty {
public:
    bool start(const QString& folder) {
        link_ = QDir(folder).filePath(QStringLiteral("ttyDead"));
        const QString far = QDir(folder).filePath(QStringLiteral("ttyDeadFar"));
        socat_.start(QStringLiteral("socat"), {QStringLiteral("pty,raw,echo=0,link=") + link_,
                                               QStringLiteral("pty,raw,echo=0,link=") + far});
        if (!socat_.waitForStarted(3000)) return false;
        QElapsedTimer t;
        t.start();
        while ((!QFile::exists(link_) || !QFile::exists(far)) && t.elapsed() < 5000) QTest::qWait(20);
        writer_ = ::open(QFile::encodeName(link_).constData(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (writer_ < 0) return false;
        // Write until the pair stays full for a while.
        const QByteArray chunk(4096, 'x');
        int stalls = 0;
        t.restart();
        while (stalls < 3 && t.elapsed() < 10000) {
            if (::write(writer_, chunk.constData(), size_t(chunk.size())) > 0) stalls = 0;
            else if (errno == EAGAIN) {
                ++stalls;
                QThread::msleep(100);
            } else return false;
        }
        return stalls >= 3;
    }
    ~FullPty() {
        if (writer_ >= 0) ::close(writer_);
        if (socat_.state() != QProcess::NotRunning) {
            socat_.kill();
            socat_.waitForFinished(3000);
        }
    }
    QString target() const { return link_; }

private:
    QProcess socat_;
    QString link_;
    int writer_ = -1;
};
