#!/usr/bin/env bash
# Builds the benchmarks, makes the benchmark shop (kept in build-tests/benchshop,
# or $TOLVANE_BENCHSHOP, and reused while its version and seed stay the same)
# and runs every benchmark on it (front desk, query windows, reports, member
# and stored-value cards) on SQLite and, on a private PostgreSQL server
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
benches=(bench_shop bench_queries bench_reports bench_cards bench_prepaid)
cmake --build "$build" -j2 --target make_benchshop "${benches[@]}"
if [ "${1:-}" = "--sqlite" ]; then
  env -u TOLVANE_TEST_PG "$build/bench/make_benchshop"
  for b in "${benches[@]}"; do env -u TOLVANE_TEST_PG "$build/bench/$b" --sqlite; done
else
  cmds="'$build/bench/make_benchshop'"
  for b in "${benches[@]}"; do cmds="$cmds && '$build/bench/$b'"; done
  scripts/with-postgres.sh sh -c "$cmds"
fi
