#!/usr/bin/env bash
# Installs what Tolvane needs to build, run and test on Debian 12. Only what
# is missing is installed.
set -euo pipefail
PACKAGES=(
  build-essential cmake pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-charts-dev qt6-serialport-dev libqt6opengl6-dev
  libqt6sql6-sqlite libqt6sql6-psql libsqlite3-dev libpq-dev
  libsodium-dev libgsf-1-dev
  postgresql-client
  fonts-wqy-microhei qt6-translations-l10n
)
if [ "${1:-}" = "--package" ]; then
  PACKAGES+=(lintian strace xvfb xauth file)
fi
if [ "${1:-}" = "--tests" ]; then
  PACKAGES+=(libbenchmark-dev postgresql socat python3 python3-xlrd xvfb libxtst-dev libxdamage-dev)
fi
missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" = 0 ] || SUDO="sudo"
  echo "Installing: ${missing[*]}"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
