#pragma once
// Holds the print queue busy until released: every printout given meanwhile
// waits behind the gate, so a test sees that the caller went on without
// waiting for a printer by what is still queued, not by the time it took.
// The gate opens by itself after a minute, so a caller that does wait fails
// its test instead of hanging.
#include "devices/printqueue.h"

#include <QString>
#include <chrono>
#include <future>
#include <memory>

class PrintGate {
public:
    // `file`: a plain file the gate's own (empty) printout goes to.
    explicit PrintGate(const QString& file) {
        // Printouts given earlier finish first, so that only the gate and
        // what comes after it are counted.
        devices::PrintQueue::instance().waitIdle(60000);
        auto open = std::make_shared<std::promise<void>>();
        open_ = open;
        std::shared_future<void> opened = open->get_future().share();
        devices::PrintJob job;
        job.kind = devices::PrintKind::Drawer;
        job.target = file;
        job.chunks = {QByteArray()};
        job.report = false;
        job.after = [opened](const devices::PrintOutcome&) { opened.wait_for(std::chrono::minutes(1)); };
        devices::PrintQueue::instance().submit(std::move(job));
    }
    ~PrintGate() { release(); }
    PrintGate(const PrintGate&) = delete;
    PrintGate& operator=(const PrintGate&) = delete;

    // Printouts queued behind the gate (the gate itself not counted).
    static int waiting() { return devices::PrintQueue::instance().pending() - 1; }
    void release() {
        if (open_) open_->set_value();
        open_.reset();
    }

private:
    std::shared_ptr<std::promise<void>> open_;
};
