#!/usr/bin/env bash
# Installs what is missing, builds, and starts Tolvane in its data directory
# (default: ./data of the checkout; or the folder given as the first argument).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/install-deps.sh"
# The build tree of scripts/test.sh: only the program is built here, and what
# one command compiled the other does not compile again.
build="$here/build-tests"
cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target tolvane -j"$(nproc)"
datadir=${1:-$here/data}
mkdir -p "$datadir"
cd "$datadir"
exec "$build/src/tolvane"
