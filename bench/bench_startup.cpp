// Start-up speed and the idle program's appetite for CPU.
#include "app/logindialog.h"
#include "app/mainwindow.h"
#include "app/session.h"
#include "support/testenv.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <sys/resource.h>

namespace {

// From creating the main window to the login dialog on the screen; the dialog
// is then left with 退出.
void startToLogin(benchmark::State& state, bool existingDatabase) {
    // Each iteration sets up with the timing paused; the time given to SetIterationTime is what is
    // reported, not the loop's own clock.
    for (auto _ : state) {
        state.PauseTiming();
        TestEnv env;
        if (existingDatabase) {
            Tform_main first;
            // For an existing database, a first start-up runs and its modal dialog is closed as
            // soon as the event loop turns, so the timed start finds what a first start-up left.
            QTimer::singleShot(0, [] { QApplication::activeModalWidget()->close(); });
            first.startUp();
        }
        // A fresh Session, so the timed start begins without the first start's state.
        session() = Session();
        state.ResumeTiming();
        QElapsedTimer t;
        t.start();
        Tform_main w;
        qint64 shown = 0;
        // The single-shot fires once startUp's modal dialog runs its event loop; that moment is
        // the figure, and clicking cxButton2 ends the dialog so startUp returns.
        QTimer::singleShot(0, [&] {
            shown = t.nsecsElapsed();
            if (auto* d = qobject_cast<Tform_logo*>(QApplication::activeModalWidget())) d->cxButton2->click();
        });
        w.startUp();
        // SetIterationTime takes seconds, hence nanoseconds / 1e9.
        state.SetIterationTime(double(shown) / 1e9);
    }
}

void BM_ColdStartToLogin_NewDatabase(benchmark::State& state) { startToLogin(state, false); }
void BM_ColdStartToLogin_ExistingDatabase(benchmark::State& state) { startToLogin(state, true); }

double cpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    // User plus system CPU time, whole seconds and microseconds combined.
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Logged in, main window showing, nothing happening for 10 seconds.
void BM_IdleCpuOver10s(benchmark::State& state) {
    for (auto _ : state) {
        TestEnv env;
        Tform_main w;
        QTimer::singleShot(0, [] {
            auto* d = qobject_cast<Tform_logo*>(QApplication::activeModalWidget());
            d->com1->setText(QStringLiteral("1001"));
            d->cxButton1->click();
        });
        w.startUp();
        const double before = cpuSeconds();
        QEventLoop loop;
        // The event loop runs for 10 s; 50 ms of CPU over it gives 0.05 / 10 × 100 = 0.5 percent.
        QTimer::singleShot(10000, &loop, &QEventLoop::quit);
        loop.exec();
        const double used = cpuSeconds() - before;
        state.counters["cpu_ms_in_10s"] = used * 1000.0;
        state.counters["cpu_percent"] = used / 10.0 * 100.0;
    }
}

}  // namespace

// Manual time, so only the span passed to SetIterationTime counts.
BENCHMARK(BM_ColdStartToLogin_NewDatabase)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_ColdStartToLogin_ExistingDatabase)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_IdleCpuOver10s)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
