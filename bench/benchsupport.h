#pragma once
// What the benchmarks share: single operations are timed one by one and
// reported as percentiles; the program runs offscreen.
#include <QApplication>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <vector>

namespace benchsupport {

// p50, p99 and max of the measured single operations, in microseconds.
inline void report(benchmark::State& state, std::vector<double>& us) {
    if (us.empty()) return;
    std::sort(us.begin(), us.end());
    auto at = [&](double p) { return us[std::min(us.size() - 1, size_t(p * double(us.size() - 1) + 0.5))]; };
    state.counters["p50_us"] = at(0.50);
    state.counters["p99_us"] = at(0.99);
    state.counters["max_us"] = us.back();
}

inline double secondsSince(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Runs the registered benchmarks offscreen with a fixture of type Store made
// once for the whole run (pointed to by *store while they run).
template <class Store>
int runWithStore(int argc, char** argv, Store*& store) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("QT_LOGGING_RULES", "qt.qpa.*=false", 1);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    Store s;
    store = &s;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    store = nullptr;
    return 0;
}

}  // namespace benchsupport
