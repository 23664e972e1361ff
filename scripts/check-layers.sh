#!/usr/bin/env bash
# Fails, naming the lines, where a lower layer includes one above it:
#   - src/platform/ includes nothing outside itself (no hospital_db/, core/, components/, ...);
#   - the engines (src/platform/db/*engine*, src/platform/db/pg/) do not include the connection
#     that opens them: what they need of it is in engine.h.
#
#   scripts/check-layers.sh [src dir]
set -euo pipefail
src="${1:-$(dirname "$0")/../src}"
cd "$src"

failed=0
report() {
  echo "$1"
  sed 's/^/  /'
  failed=1
}

# Every folder of src/ but platform/ is above it; a relative include could reach any of them.
above=$(find . -mindepth 1 -maxdepth 1 -type d ! -name platform -printf '%f\n' | paste -sd'|' -)
upward=$(grep -rnE --include='*.h' --include='*.cpp' \
  "^[[:space:]]*#[[:space:]]*include[[:space:]]*[\"<](\.\./|($above)/)" platform || true)
[ -z "$upward" ] || report "src/platform/ includes from above itself:" <<<"$upward"

engines=$(find platform/db -maxdepth 1 -name '*engine*' -type f; find platform/db/pg -type f \( -name '*.h' -o -name '*.cpp' \))
# shellcheck disable=SC2086
connection=$(grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"platform/db/connection\.h"' $engines || true)
[ -z "$connection" ] || report "an engine includes the connection:" <<<"$connection"

exit "$failed"
