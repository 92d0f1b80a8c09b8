#!/usr/bin/env bash
# Builds the Debian package (preset "package", build-package), checks it with
# lintian (no errors allowed), and checks that everything the packaged program
# loads at run time -- shared libraries, Qt plug-ins and Qt's translation file
# -- belongs to a package it depends on, directly or through the dependencies
# of those.
#   scripts/package.sh                the "package" preset (build-package)
#   scripts/package.sh --test-build   the program of the "test" preset (the
#                                     same compiler flags; CI, after test.sh)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/install-deps.sh" --package
cd "$here"
. scripts/preset-env.sh
if [ "${1:-}" = "--test-build" ]; then
  cmake --preset test >/dev/null
  cmake --build --preset run -j"$(nproc)"
  tree=build-test
else
  cmake --preset package >/dev/null
  cmake --build --preset package -j"$(nproc)"
  tree=build-package
fi
(cd "$tree" && cpack -G DEB >/dev/null)
deb=$(ls -t "$tree"/tolvane_*.deb | head -n 1)
echo "Package: $deb"
dpkg-deb -f "$deb"

# lintian: errors fail; the warnings left are listed in the README.
lintian --no-tag-display-limit "$deb" | tee "$tree/lintian.txt"
if grep -q '^E:' "$tree/lintian.txt"; then
  echo "lintian reports errors" >&2
  exit 1
fi

# What the program loads: run the unpacked program on a virtual display,
# once on SQLite and once pointed at a PostgreSQL server that does not answer
# (which loads the PostgreSQL driver), and record every file it opens.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
dpkg-deb -x "$deb" "$scratch/root"
run_once() {  # $1 = name, $2 = engine
  local home="$scratch/home-$1"
  mkdir -p "$home/.config/Tolvane" "$home/data"
  if [ "$2" = postgresql ]; then
    printf '[database]\nengine=postgresql\nhost=%s\nport=1\nname=none\nuser=none\n' "$scratch" \
      > "$home/.config/Tolvane/tolvane.conf"
  fi
  (cd "$home/data" && env -i PATH=/usr/bin:/bin HOME="$home" XDG_CONFIG_HOME="$home/.config" \
     XDG_DATA_HOME="$home/.local/share" LANG=zh_CN.UTF-8 \
     xvfb-run -a strace -f -qq -e trace=openat -o "$scratch/trace-$1" \
     timeout -s KILL 15 "$scratch/root/usr/bin/tolvane" >/dev/null 2>&1 || true)
}
run_once sqlite sqlite
run_once pg postgresql
loaded=$(cat "$scratch"/trace-* | grep -v ' = -1 ' | grep -o 'openat([^"]*"[^"]*"' | sed 's/.*"\(.*\)"/\1/' \
  | grep -E '\.so(\.[0-9.]+)?$|\.qm$' | grep -v "^$scratch" | sort -u)
if ! grep -q 'qtbase_zh_CN.qm' <<<"$loaded"; then
  echo "the program did not open Qt's Chinese translation" >&2
  exit 1
fi

# The packages that the declared dependencies bring, transitively.
names() { tr ',|' '\n\n' | sed 's/(.*)//; s/:any//; s/^ *//; s/ *$//' | grep -v '^$' || true; }
declare -A closure=()
queue=($(dpkg-deb -f "$deb" Depends | names))
while [ ${#queue[@]} -gt 0 ]; do
  p=${queue[0]}; queue=("${queue[@]:1}")
  [ -n "${closure[$p]:-}" ] && continue
  closure[$p]=1
  deps=$(dpkg-query -W -f='${Depends}, ${Pre-Depends}, ${Provides}' "$p" 2>/dev/null | names || true)
  for d in $deps; do [ -n "${closure[$d]:-}" ] || queue+=("$d"); done
done
missing=0
while read -r f; do
  [ -n "$f" ] || continue
  real=$(readlink -f "$f")
  owner=$( (dpkg -S "$real" 2>/dev/null || dpkg -S "${real#/usr}" 2>/dev/null || dpkg -S "/usr$real" 2>/dev/null || true) \
    | grep -v '^diversion' | head -n 1)
  owner=${owner%%[:,]*}
  if [ -z "$owner" ]; then
    echo "no package owns $real" >&2; missing=1; continue
  fi
  if [ -z "${closure[$owner]:-}" ]; then
    echo "loaded $real from $owner, which the package does not depend on" >&2
    missing=1
  fi
done <<<"$loaded"
if [ $missing -ne 0 ]; then
  echo "a run-time dependency is missing from the package" >&2
  exit 1
fi
echo "Run-time check: $(wc -l <<<"$loaded") files loaded, each from a declared dependency"
