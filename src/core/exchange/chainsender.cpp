/*
 * Runs the till's background sender. attach() creates one only when the outbox is enabled, and
 * names it so that of() can find it among the owner's direct children. The timer, started only for
 * a positive number of minutes, calls sendNow(). sendNow() runs sendQueued() on a one-off QThread
 * that writes into result_. When the thread finishes, ended() joins it, copies result_ into last_,
 * recounts the queue and emits sendEnded.
 */
#include "exchange/chainsender.h"

#include "exchange/headoffice.h"
#include "exchange/outbox.h"

#include <QThread>

namespace exchange {

namespace {
constexpr const char* kObjectName = "chainSender";
constexpr int kRefreshEvery = 10;  // status-line calls between two counts
}  // namespace

ChainSender* ChainSender::attach(QObject* owner) {
    if (!outbox::enabled()) return nullptr;
    outbox::ready();
    return new ChainSender(owner);
}

ChainSender* ChainSender::of(const QObject* owner) {
    return owner ? owner->findChild<ChainSender*>(QString::fromLatin1(kObjectName), Qt::FindDirectChildrenOnly)
                 : nullptr;
}

ChainSender::ChainSender(QObject* parent) : QObject(parent) {
    setObjectName(QString::fromLatin1(kObjectName));
    const int minutes = outbox::intervalMinutes();
    if (minutes > 0) {
        timer_.setInterval(minutes * 60 * 1000);
        connect(&timer_, &QTimer::timeout, this, &ChainSender::sendNow);
        timer_.start();
    }
    refresh();
}

ChainSender::~ChainSender() {
    // Waits for a running send, since its thread still writes into result_ of this object.
    if (thread_) {
        thread_->wait();
        delete thread_;
    }
}

void ChainSender::sendNow() {
    // At most one send at a time; a timer tick or call during a send does nothing.
    if (thread_) return;
    const db::Config store = db::configFromSettings();
    const HeadOffice office = headOfficeFromSettings();
    if (!office.isSet()) return;
    SendOutcome* out = &result_;
    // The lambda holds copies of both configurations and only a pointer to result_, which is read
    // again only after ended() has waited for the thread.
    thread_ = QThread::create([store, office, out] { *out = sendQueued(store, office); });
    connect(thread_, &QThread::finished, this, &ChainSender::ended);
    thread_->start();
}

void ChainSender::ended() {
    thread_->wait();
    delete thread_;
    thread_ = nullptr;
    last_ = result_;
    refresh();
    emit sendEnded();
}

void ChainSender::refresh() {
    pending_ = outbox::pending();
    calls_ = 0;
}

QString ChainSender::statusText() {
    // Recounts on every tenth call, e.g. calls 1 to 9 reuse the count and call 10 reads it again
    // and resets the counter.
    if (++calls_ >= kRefreshEvery) refresh();
    if (pending_ < 0) return {};
    QString t = QStringLiteral("    ") + outbox::pendingText(pending_);
    if (!last_.collidingTills.isEmpty())
        t += QStringLiteral("（收款机号%1与其他门店重复）").arg(last_.collidingTills.join(QLatin1Char(',')));
    return t;
}

}  // namespace exchange
