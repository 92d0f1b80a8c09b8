#!/usr/bin/env bash
# Builds the benchmarks in the "test" configuration (build-test, shared with
# run.sh and test.sh), makes the benchmark shop (kept in build-test/benchshop,
# or $TOLVANE_BENCHSHOP, and reused while its version and seed stay the same)
# and runs every benchmark program: those on the shop (front desk, query
# windows, reports, member and stored-value cards) on SQLite and, on a private
# PostgreSQL server started for the run, on PostgreSQL (its shop is made again
# each run); then those with their own small fixtures (cashier screen, the
# ring-up on the real window under xvfb-run, checkout, start-up, and the
# exchange with its head office on that server).
#   scripts/bench.sh              both engines
#   scripts/bench.sh --sqlite     SQLite only (the exchange, which needs a
#                                 PostgreSQL head office, is left out)
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/preset-env.sh
cmake --preset test >/dev/null
build=build-test
shop_benches=(bench_shop bench_queries bench_reports bench_cards bench_prepaid)
own_benches=(bench_pos bench_checkout bench_startup)
cmake --build "$build" -j"$(nproc)" --target make_benchshop "${shop_benches[@]}" "${own_benches[@]}" bench_exchange \
  bench_window tolvane
window="xvfb-run -a -s '-screen 0 1280x800x24' '$build/bench/bench_window' '$build/src/tolvane'"
if [ "${1:-}" = "--sqlite" ]; then
  env -u TOLVANE_TEST_PG "$build/bench/make_benchshop"
  for b in "${shop_benches[@]}"; do env -u TOLVANE_TEST_PG "$build/bench/$b" --sqlite; done
  for b in "${own_benches[@]}"; do env -u TOLVANE_TEST_PG "$build/bench/$b"; done
  env -u TOLVANE_TEST_PG sh -c "$window"
  echo "bench_exchange left out: it needs a PostgreSQL head office (run without --sqlite)"
else
  cmds="'$build/bench/make_benchshop'"
  for b in "${shop_benches[@]}" "${own_benches[@]}" bench_exchange; do cmds="$cmds && '$build/bench/$b'"; done
  cmds="$cmds && $window"
  scripts/with-postgres.sh sh -c "$cmds"
fi
