#!/usr/bin/env bash
# Installs what is missing, builds, and starts Tolvane in its data directory
# (default: ./data of the checkout; or the folder given as the first argument).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/install-deps.sh"
# The "test" configuration of scripts/test.sh, built for the program only:
# what one command compiled the other does not compile again.
cd "$here"
. scripts/preset-env.sh
cmake --preset test >/dev/null
cmake --build --preset run -j"$(nproc)"
datadir=${1:-$here/data}
mkdir -p "$datadir"
cd "$datadir"
exec "$here/build-test/src/tolvane"
