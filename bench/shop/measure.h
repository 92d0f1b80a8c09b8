#pragma once
// Timing single operations and the table the shop benchmarks print: the
// program's figure, the bare engine's figure for the same rows, their ratio.
#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

namespace benchshop {

struct Samples {
    std::vector<double> us;  // one per operation, microseconds
    double at(double p) const {
        if (us.empty()) return 0;
        std::vector<double> s = us;
        std::sort(s.begin(), s.end());
        return s[std::min(s.size() - 1, size_t(p * double(s.size() - 1) + 0.5))];
    }
};

// Times one call of f, in microseconds.
template <class F>
double timeUs(F&& f) {
    const auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
}

struct Figure {
    std::string what, engine;
    Samples program, bare;  // bare empty: no bare-engine counterpart
    std::string note;       // rows, settings, memory …
    std::string goal;
};

// The table, as Markdown.
void printTable(const std::vector<Figure>& figures);

}  // namespace benchshop
