#!/usr/bin/env bash
# Runs a command with a private PostgreSQL server started for it, and tells
# the tests where it is (TOLVANE_TEST_PG). The server is stopped afterwards.
set -euo pipefail
PGBIN=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
if [ -z "$PGBIN" ]; then
  echo "PostgreSQL server binaries not found" >&2
  exit 1
fi
tmp=$(mktemp -d)
chmod 755 "$tmp"
run_pg() {
  if [ "$(id -u)" = 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}
if [ "$(id -u)" = 0 ]; then chown postgres "$tmp"; fi
port=${TOLVANE_PG_PORT:-55432}
run_pg "$PGBIN/initdb" -D "$tmp/data" -U postgres -A trust -E UTF8 --locale=C >"$tmp/initdb.log" 2>&1 || {
  cat "$tmp/initdb.log" >&2; exit 1; }
run_pg "$PGBIN/pg_ctl" -D "$tmp/data" -l "$tmp/server.log" -w \
  -o "-c listen_addresses='' -c unix_socket_directories='$tmp' -p $port -c fsync=off -c synchronous_commit=off -c full_page_writes=off -c max_connections=50" \
  start >/dev/null || { cat "$tmp/server.log" >&2; exit 1; }
stop() {
  run_pg "$PGBIN/pg_ctl" -D "$tmp/data" -m immediate stop >/dev/null 2>&1 || true
  rm -rf "$tmp"
}
trap stop EXIT
export TOLVANE_TEST_PG="host=$tmp port=$port user=postgres"
export TOLVANE_REQUIRE_PG=1
# Everything the test command installs (socat, pg_dump, python3-xlrd, …) is
# then required too: a test that misses it fails instead of skipping.
export TOLVANE_REQUIRE_ALL=1
echo "PostgreSQL test server: $TOLVANE_TEST_PG"
"$@"
