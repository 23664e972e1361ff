#!/usr/bin/env bash
# Installs what is missing, builds and starts the program on the embedded demo database.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh --target kavdell
exec build/kavdell "$@"
