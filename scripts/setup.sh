#!/usr/bin/env bash
# Installs what the build and the tests need on a fresh Debian machine (run as root).
set -euo pipefail
PKGS="cmake ninja-build g++ ccache pkg-config qt6-base-dev qt6-base-dev-tools libgl1-mesa-dev
      libsqlite3-dev libpq-dev postgresql-15 libsodium-dev libicu-dev libgtest-dev googletest libbenchmark-dev"
missing=""
for p in $PKGS; do
  dpkg -s "$p" >/dev/null 2>&1 || missing="$missing $p"
done
if [ -n "$missing" ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq $missing
fi
