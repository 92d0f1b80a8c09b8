#pragma once
// The background sender of a chain till: with the option on and a number of
// minutes set, it sends the queued sales every so many minutes on a thread
// and connections of its own, so the cashier never waits for it. It also
// keeps the number of unsent sales for the cashier's status line.
#include "exchange/chainsend.h"

#include <QObject>
#include <QTimer>

class QThread;

namespace exchange {

class ChainSender : public QObject {
    Q_OBJECT
public:
    // A sender owned by `owner` when this till sends its sales, else none.
    static ChainSender* attach(QObject* owner);
    // The sender attach() gave `owner`, or none.
    static ChainSender* of(const QObject* owner);

    explicit ChainSender(QObject* parent = nullptr);
    ~ChainSender() override;

    // Starts a send unless one is running.
    void sendNow();
    bool busy() const { return thread_ != nullptr; }
    // "  未上传销售：n张" (and a colliding till number), for the status line;
    // the count is read again now and then, not on every call.
    QString statusText();
    const SendOutcome& lastOutcome() const { return last_; }

signals:
    void sendEnded();

private:
    void ended();
    void refresh();

    QTimer timer_;
    QThread* thread_ = nullptr;
    SendOutcome result_;
    SendOutcome last_;
    int pending_ = -1;
    int calls_ = 0;
};

}  // namespace exchange
