#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test, on SQLite
# and on a private PostgreSQL server started for the run.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/install-deps.sh" --tests
# The "test" preset (build-test, warnings are errors), shared with scripts/run.sh.
cd "$here"
. scripts/preset-env.sh
cmake --preset test >/dev/null
cmake --build --preset test -j"$(nproc)"
cd "$here/build-test"
status=0
"$here/scripts/with-postgres.sh" ctest --output-on-failure -j"$(nproc)" --timeout 900 || status=$?
# Every test that skipped is named, whether the run passed or not.
skips=$(grep -E '^SKIP   : ' Testing/Temporary/LastTest.log || true)
if [ -n "$skips" ]; then
  echo "Skipped tests ($(printf '%s\n' "$skips" | wc -l)):"
  printf '%s\n' "$skips" | sed -e 's/^SKIP   : /  /'
else
  echo "Skipped tests: none"
fi
[ "$status" -eq 0 ] || exit "$status"
# The database tests must really have run on PostgreSQL.
pg_rows=$(grep -c -E '^PASS   : .*\((postgresql|postgresql:[^)]*)\)' Testing/Temporary/LastTest.log || true)
echo "PostgreSQL test rows passed: $pg_rows"
if [ "$pg_rows" -eq 0 ]; then
  echo "No PostgreSQL test row ran" >&2
  exit 1
fi
