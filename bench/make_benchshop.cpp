// Makes the benchmark shop (SQLite; PostgreSQL too when TOLVANE_TEST_PG names a
// server) unless it is there already, and tells how long that took and what
// it holds.
#include "shopstore.h"

#include <QCoreApplication>
#include <cstdio>
#include <ctime>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    int failed = 0;
    for (db::Engine e : {db::Engine::SQLite, db::Engine::PostgreSQL}) {
        const char* name = e == db::Engine::SQLite ? "SQLite" : "PostgreSQL";
        if (e == db::Engine::PostgreSQL && benchshop::postgresServer().isEmpty()) {
            std::printf("%s: skipped (TOLVANE_TEST_PG not set)\n", name);
            continue;
        }
        QString error;
        double seconds = 0;
        benchshop::Sizes sizes;
        const std::clock_t cpu0 = std::clock();
        const bool ok = benchshop::ensure(e, &error, &seconds, &sizes);
        const double cpu = double(std::clock() - cpu0) / CLOCKS_PER_SEC;
        if (!ok) {
            std::printf("%s: FAILED: %s\n", name, qPrintable(error));
            ++failed;
        } else if (seconds == 0) {
            std::printf("%s: benchmark shop present (version %d, seed %llu)\n", name, benchshop::kVersion,
                        (unsigned long long)benchshop::kSeed);
        } else {
            std::printf("%s: made in %.1f s (%.1f s of this process's CPU): %s\n", name, seconds, cpu, sizes.text().c_str());
        }
        std::fflush(stdout);
    }
    return failed;
}
