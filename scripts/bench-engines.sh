#!/usr/bin/env bash
# The four figures a user waits for, on the embedded file and on a department server, in one run:
# a type-ahead keystroke, opening a patient's charges, a 20-line save and a year's report.
#
#   scripts/bench-engines.sh [scale]        (scale 1 by default: a large hospital)
#
# Generates the same hospital into a new file and into a throwaway PostgreSQL cluster
# (scripts/pg-cluster.sh, COPY), runs the benchmarks on each and prints, per figure: the file's
# milliseconds, the server's, their ratio, the budget and whether both meet it. Needs a build
# (scripts/build.sh) with Google Benchmark. Everything it makes is removed at the end.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
scale=${1:-1}
build=$root/build
for exe in tests/kavdell_generate tests/bench_hospital_bench tests/bench_posting_bench; do
  [ -x "$build/$exe" ] || { echo "bench-engines: $build/$exe is missing (scripts/build.sh)" >&2; exit 1; }
done

work=$(mktemp -d /tmp/kavdell-bench.XXXXXX)
chmod 755 "$work"
cluster=$work/pg
cleanup() {
  "$root/scripts/pg-cluster.sh" stop "$cluster" >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT

export QT_QPA_PLATFORM=offscreen KAVDELL_REPORTS_DIR=$root/reports
uri=$("$root/scripts/pg-cluster.sh" start "$cluster" | tail -1)

echo "== generating a hospital at scale $scale"
echo "-- file"
"$build/tests/kavdell_generate" "$work/hospital.db" "$scale" | tail -1
echo "-- server"
"$build/tests/kavdell_generate" "$uri" "$scale" | tail -1

# Every benchmark of the four figures, on one engine, into <engine>-<program>.json.
run() {
  local engine=$1
  shift
  env "$@" "$build/tests/bench_hospital_bench" --benchmark_filter='BM_Search/outpatient_typeahead|BM_OpenCharges|BM_YearReport' \
    --benchmark_out="$work/$engine-hospital.json" --benchmark_out_format=json >/dev/null
  env "$@" "$build/tests/bench_posting_bench" --benchmark_filter='BM_PostTwentyLines/hospital_1000000_requests' \
    --benchmark_out="$work/$engine-posting.json" --benchmark_out_format=json >/dev/null
}
echo "== benchmarks on the file"
run file KAVDELL_BENCH_DATABASE="$work/hospital.db"
echo "== benchmarks on the server"
run server KAVDELL_BENCH_PG_URI="$uri"

python3 - "$work" <<'EOF'
import json, sys
work = sys.argv[1]
def times(engine):
    out = {}
    for program in ("hospital", "posting"):
        with open(f"{work}/{engine}-{program}.json") as f:
            for b in json.load(f)["benchmarks"]:
                if b.get("error_occurred"):
                    out[b["name"]] = float("nan")
                else:
                    out[b["name"]] = b["real_time"]  # in ms: the benchmarks' own unit
    return out
# figure, which benchmarks (the slowest of them counts), budget in ms
figures = [
    ("type-ahead keystroke", "BM_Search/outpatient_typeahead", 50),
    ("open a patient's charges", "BM_OpenCharges", 200),
    ("20-line save", "BM_PostTwentyLines/hospital_1000000_requests", 300),
    ("year report", "BM_YearReport", 2000),
]
file, server = times("file"), times("server")
print(f"{'figure':<26} {'file ms':>9} {'server ms':>10} {'ratio':>7} {'budget':>8}  result")
failed = False
for name, prefix, budget in figures:
    f = max(v for k, v in file.items() if k.startswith(prefix))
    s = max(v for k, v in server.items() if k.startswith(prefix))
    ok = f < budget and s < budget
    failed |= not ok
    print(f"{name:<26} {f:>9.1f} {s:>10.1f} {s / f:>7.2f} {('< ' + str(budget)):>8}  {'pass' if ok else 'FAIL'}")
sys.exit(1 if failed else 0)
EOF
