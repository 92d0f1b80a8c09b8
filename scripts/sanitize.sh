#!/usr/bin/env bash
# Builds the core and database test programs with AddressSanitizer and
# UndefinedBehaviorSanitizer (CMake preset "asan", build folder build-asan)
# and runs them, on SQLite and on a private PostgreSQL server. Run after
# scripts/test.sh has installed what is needed.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"
. scripts/preset-env.sh
cmake --preset asan >/dev/null
cmake --build --preset asan -j"$(nproc)"
# Qt keeps some allocations until exit on purpose: leak reports are noise here.
"$here/scripts/with-postgres.sh" ctest --preset asan -j"$(nproc)"
