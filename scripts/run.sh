#!/usr/bin/env bash
# Installs what is missing, builds, and starts Tolvane in its data directory
# (default: ./data of the checkout; or the folder given as the first argument).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/install-deps.sh"
cmake -S "$here" -B "$here/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOLVANE_BUILD_TESTS=OFF >/dev/null
cmake --build "$here/build" --target tolvane -j"$(nproc)"
datadir=${1:-$here/data}
mkdir -p "$datadir"
cd "$datadir"
exec "$here/build/src/tolvane"
