/*
 * Runs every print job one at a time on a single worker QThread. submit appends the job and a
 * promise under the mutex, counts it in busy, and wakes the worker. The worker takes the front
 * entry and runs it outside the lock. It then calls the job's after callback, emits failed when
 * the job asks to be reported, and fulfils the promise. Last it lowers busy, waking waitIdle when
 * busy reaches zero. run sends kitchen tickets through Tform_com and every other kind through
 * sendToPrinter.
 */
#include "devices/printqueue.h"

#include "devices/kitchensender.h"
#include "devices/printerport.h"

#include <QCoreApplication>
#include <QThread>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>

namespace devices {

QString printKindText(PrintKind kind) {
    switch (kind) {
    case PrintKind::Drawer: return QStringLiteral("钱箱");
    case PrintKind::Receipt: return QStringLiteral("小票");
    case PrintKind::Bill: return QStringLiteral("对帐单");
    case PrintKind::KitchenTicket: return QStringLiteral("厨打单");
    case PrintKind::KitchenCopy: return QStringLiteral("厨打单");
    }
    return QString();
}

struct PrintQueue::State {
    struct Entry {
        PrintJob job;
        std::promise<PrintOutcome> promise;
    };
    mutable std::mutex mutex;
    std::condition_variable wake;  // a job was queued
    std::condition_variable idle;  // the queue ran empty
    std::deque<Entry> jobs;
    int busy = 0;  // jobs queued or running
};

PrintQueue::PrintQueue() : d_(new State) {
    // The type is registered because failed is emitted on the worker thread. Receivers on another
    // thread then get it through a queued connection, which needs the type known to Qt.
    qRegisterMetaType<devices::PrintFailure>();
    // The worker lives as long as the program; the queue is never destroyed.
    // A QThread, since the serial port needs Qt's thread data.
    QThread* worker = QThread::create([this] {
        State& s = *d_;
        for (;;) {
            State::Entry e;
            {
                std::unique_lock<std::mutex> lock(s.mutex);
                // The predicate skips spurious wake-ups and finds jobs that were queued before the
                // worker began waiting.
                s.wake.wait(lock, [&] { return !s.jobs.empty(); });
                e = std::move(s.jobs.front());
                s.jobs.pop_front();
            }
            // The job runs without the lock, so submit and pending never wait on a slow printer.
            const PrintOutcome outcome = run(e.job);
            if (e.job.after) e.job.after(outcome);
            // failed is emitted on the worker thread. For receivers on the queue's own thread an
            // automatic connection delivers it there, queued.
            if (!outcome.ok && e.job.report) emit failed(PrintFailure{e.job.kind, e.job.target, outcome.error});
            // The promise is fulfilled after after and failed have run, so a waiter sees the
            // outcome only once both are done.
            e.promise.set_value(outcome);
            std::lock_guard<std::mutex> lock(s.mutex);
            // busy drops last, so waitIdle returning true means every callback has also finished.
            if (--s.busy == 0) s.idle.notify_all();
        }
    });
    worker->setObjectName(QStringLiteral("print queue"));
    worker->start();
    // A receipt given just before the program ends still gets its chance.
    if (QCoreApplication* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, [this] { waitIdle(2 * kPrinterTimeoutMs); });
}

PrintQueue& PrintQueue::instance() {
    // Created on the heap and never deleted, so the this captured by the worker stays valid for
    // the whole program.
    static PrintQueue* queue = new PrintQueue;
    return *queue;
}

std::shared_future<PrintOutcome> PrintQueue::submit(PrintJob job) {
    State::Entry e;
    e.job = std::move(job);
    std::shared_future<PrintOutcome> f = e.promise.get_future().share();
    {
        std::lock_guard<std::mutex> lock(d_->mutex);
        d_->jobs.push_back(std::move(e));
        // busy is raised at submit and lowered only after a job is done, so it counts queued plus
        // running jobs.
        ++d_->busy;
    }
    d_->wake.notify_one();
    return f;
}

bool PrintQueue::waitIdle(int timeoutMs) {
    std::unique_lock<std::mutex> lock(d_->mutex);
    // A negative time-out becomes 0, which just checks whether the queue is idle now.
    return d_->idle.wait_for(lock, std::chrono::milliseconds(qMax(0, timeoutMs)), [&] { return d_->busy == 0; });
}

int PrintQueue::pending() const {
    std::lock_guard<std::mutex> lock(d_->mutex);
    return d_->busy;
}

PrintOutcome PrintQueue::run(const PrintJob& job) {
    PrintOutcome out;
    if (job.kind == PrintKind::KitchenTicket) {
        // An empty job.target makes Tform_com read the kitchen setting here, on the worker thread.
        Tform_com form_com(job.target);
        // Only the first chunk is used. A job without chunks gets an empty QByteArray, so only
        // kInit is sent.
        out.ok = form_com.sendTicket(job.chunks.value(0), &out.error);
    } else {
        out.ok = sendToPrinter(job.target, job.chunks, &out.error);
    }
    return out;
}

}  // namespace devices
