#!/usr/bin/env bash
# Builds the benchmarks, makes the benchmark shop (kept in build-tests/benchshop,
# or $TOLVANE_BENCHSHOP, and reused while its version and seed stay the same)
# and runs the shop benchmark on SQLite and, on a private PostgreSQL server
# started for the run, on PostgreSQL (its shop is made again each run).
#   scripts/bench.sh              both engines
#   scripts/bench.sh --sqlite     SQLite only
set -euo pipefail
cd "$(dirname "$0")/.."
build=${TOLVANE_BUILD_DIR:-build-tests}
if [ ! -f "$build/CMakeCache.txt" ]; then
  launcher=()
  if command -v ccache >/dev/null; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOLVANE_BUILD_TESTS=ON "${launcher[@]}"
fi
cmake --build "$build" -j2 --target make_benchshop bench_shop bench_queries
if [ "${1:-}" = "--sqlite" ]; then
  env -u TOLVANE_TEST_PG "$build/bench/make_benchshop"
  env -u TOLVANE_TEST_PG "$build/bench/bench_shop"
  env -u TOLVANE_TEST_PG "$build/bench/bench_queries" --sqlite
else
  scripts/with-postgres.sh sh -c "'$build/bench/make_benchshop' && '$build/bench/bench_shop' && '$build/bench/bench_queries'"
fi
