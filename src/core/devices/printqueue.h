#pragma once
// The print queue: every printer job of the till runs here, one after the
// other in the order it was given, on one worker thread, so that a printer
// that is off, out of paper or unreachable never holds the cashier.
//
// A job carries everything it needs: the bytes to print (composed on the
// user-interface thread, so the work files stay as they were composed) and its
// target (read on the user-interface thread from this machine's settings). A
// job that fails is reported by the signal `failed`, delivered on the thread
// the queue lives on (the user-interface thread); what failed can be printed
// again from the work files.
#include <QByteArray>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>

#include <functional>
#include <future>

namespace devices {

enum class PrintKind {
    Drawer,         // the drawer kick on the receipt printer
    Receipt,        // a receipt on the receipt printer
    Bill,           // the pre-checkout bill on the receipt printer
    KitchenTicket,  // the kitchen ticket on the kitchen printer (through Tform_com)
    KitchenCopy,    // the kitchen ticket on the receipt printer
};

// What the cashier calls the job: "钱箱", "小票", "对帐单", "厨打单".
QString printKindText(PrintKind kind);

struct PrintOutcome {
    bool ok = true;
    QString error;
};

struct PrintFailure {
    PrintKind kind = PrintKind::Receipt;
    QString target;
    QString reason;
};

struct PrintJob {
    PrintKind kind = PrintKind::Receipt;
    QString target;
    // Written in order, each reaching the device before the next starts. For
    // a kitchen ticket: the ticket file's contents (Tform_com frames them).
    QList<QByteArray> chunks;
    // False when the one who gives the job waits for its outcome and tells
    // the cashier itself.
    bool report = true;
    // Runs on the worker thread once the job is done (whatever the outcome).
    std::function<void(const PrintOutcome&)> after;
};

class PrintQueue : public QObject {
    Q_OBJECT
public:
    // The queue of this program; it lives as long as the program.
    static PrintQueue& instance();

    // Queues the job; its outcome can be waited for.
    std::shared_future<PrintOutcome> submit(PrintJob job);
    // Waits until every job given so far is done (or the time is up); true
    // when the queue is idle.
    bool waitIdle(int timeoutMs);
    // Jobs queued or running.
    int pending() const;

    // Runs one job on the calling thread (what the worker does with it).
    static PrintOutcome run(const PrintJob& job);

signals:
    void failed(const devices::PrintFailure& failure);

private:
    PrintQueue();
    struct State;
    State* d_;
};

}  // namespace devices

Q_DECLARE_METATYPE(devices::PrintFailure)
