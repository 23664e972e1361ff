#!/usr/bin/env bash
# Every budgeted figure of the benchmarks, on the embedded file and on a department server, in one
# run: each benchmark that states a budget (its budget_ms, or budget_mb beside resident_mb).
#
#   scripts/bench-engines.sh [scale]        (scale 1 by default: a large hospital)
#   scripts/bench-engines.sh --reuse <file> <owner-uri>
#                                            on a hospital generated earlier at the same scale into
#                                            a file and a server database (the benchmarks write to
#                                            both, as to a generated one)
#
# Generates the same hospital into a new file and into a throwaway PostgreSQL cluster
# (scripts/pg-cluster.sh, COPY), runs every benchmark program that reads a hospital on each (the
# demo-hospital cases too: on the server each gets a database of its own) and prints, per figure:
# the file's value, the server's, their ratio, the budget and whether both meet it. A benchmark
# that did not run on an engine fails its line, and so does a search whose server time is both over
# twice the file's and over it by more than 5 ms. A search's time and a status list's are the
# median of five rounds, a year report's last page of three: the programs' own run, then those
# alone, each engine's right after the other's (which goes first alternates), a round's quick
# figures apart from its last pages, so that the engines are compared over the same minute of the
# machine, not a quarter of an hour apart, and no one slow spell of a shared machine stands for a
# figure. (A last page is itself the middle of three openings in a row; the rounds leave out its
# PDF.) Last, the file's own figures (the first start after a change of its format, on a copy of
# the file), held to their budgets on the file alone.
# Exit code 1 when a line fails. Needs a build (scripts/build.sh) with Google Benchmark. Everything
# it makes is removed at the end.
#
# The server is measured as a department gets it: its planner at the built-in defaults (costs,
# planner switches), whatever the server's configuration or the environment set; the benchmarks'
# sessions are told the defaults back where a reused server was tuned, and the run says which.
# (The throwaway cluster's own settings are for speed on a test machine: fsync and the like.)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
reuse_file= reuse_uri=
if [ "${1:-}" = --reuse ]; then
  [ $# -eq 3 ] || { echo "usage: $0 [scale] | --reuse <file> <owner-uri>" >&2; exit 2; }
  reuse_file=$2 reuse_uri=$3
fi
scale=${1:-1}
build=$root/build
# The programs whose hospitals the server can hold (the others write the file engine's own SQL).
programs="hospital search_window admin posting concurrent_saves revocation ward_request pricing receivable assessment"
# The programs that measure what the file alone has (the first start after a change of its format).
file_programs="format_step"
for exe in kavdell_generate $(for p in $programs $file_programs; do echo "bench_${p}_bench"; done); do
  [ -x "$build/tests/$exe" ] || { echo "bench-engines: $build/tests/$exe is missing (scripts/build.sh)" >&2; exit 1; }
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
unset KAVDELL_BENCH_DEMO KAVDELL_BENCH_DATABASE KAVDELL_BENCH_PG_URI KAVDELL_BENCH_SCALE
if [ -n "$reuse_file" ]; then
  hospital=$reuse_file uri=$reuse_uri
else
  hospital=$work/hospital.db
  uri=$("$root/scripts/pg-cluster.sh" start "$cluster" | tail -1)
  echo "== generating a hospital at scale $scale"
  echo "-- file"
  "$build/tests/kavdell_generate" "$hospital" "$scale" | tail -1
  echo "-- server"
  "$build/tests/kavdell_generate" "$uri" "$scale" | tail -1
fi

# The planner's settings that differ from the server's built-in ones (its configuration file, the
# database's or the role's), put back for the benchmarks' sessions.
planner=$(PGOPTIONS= psql -X -At -F ' ' "$uri" -c "SELECT name, boot_val, setting, source FROM pg_settings
  WHERE category LIKE 'Query Tuning%' AND setting IS DISTINCT FROM boot_val ORDER BY name")
options=
while read -r name default value source; do
  [ -n "$name" ] || continue
  options+=" -c $name=$default"
  echo "== the server's $name is $value ($source): the benchmarks' sessions take the default, $default"
done <<<"$planner"
export PGOPTIONS="${options# }"
echo "== the server's planner at its defaults: $(psql -X -At "$uri" -c "SELECT string_agg(name || ' = ' || current_setting(name), ', ' ORDER BY name)
  FROM pg_settings WHERE name IN ('random_page_cost', 'seq_page_cost', 'cpu_tuple_cost', 'effective_cache_size', 'cursor_tuple_fraction')")"

# One program on one engine, into <out>.json; what it says into <out>.log. With $filter set, only
# the benchmarks it matches.
filter= round=
run() {
  local engine=$1 p=$2 out=$3
  shift 3
  echo "-- $p${round:+", round $round"} on the $engine"
  env "$@" "$build/tests/bench_${p}_bench" ${filter:+"--benchmark_filter=$filter"} --benchmark_out="$work/$out.json" \
    --benchmark_out_format=json >"$work/$out.log" 2>&1 ||
    { echo "   a benchmark of bench_${p}_bench did not run:"; grep -v '^\s*$' "$work/$out.log" | tail -3 | sed 's/^/   | /'; }
}
# Each program on both engines in turn: on one machine the two hospitals do not fit in its memory
# together, and an engine measured after all of the other's programs would read from the disk what
# a department's own server holds in memory.
echo "== benchmarks"
for p in $programs; do
  run file "$p" "file-$p" KAVDELL_BENCH_DATABASE="$hospital"
  run server "$p" "server-$p" KAVDELL_BENCH_PG_URI="$uri"
done
# A search, held to the server-against-file rule: a figure in milliseconds whose name (without its
# BM_) has "Search" before its first slash.
export KAVDELL_BENCH_SEARCH='\w*Search\w*/'
# The figures timed in rounds: the quick ones (the searches and the status lists) in five, the year
# reports' last pages in three.
export KAVDELL_BENCH_QUICK="($KAVDELL_BENCH_SEARCH|StatusList/)" KAVDELL_BENCH_PAGES='YearReportLastPage/'
# The later rounds: each figure of one kind (QUICK or PAGES) that the file's run named.
round_filter() {
  python3 - "$1" "$2" <<'EOF'
import json, os, re, sys
try:
    with open(sys.argv[1]) as f:
        results = json.load(f)["benchmarks"]
except (OSError, ValueError, KeyError):
    results = []
kind = os.environ["KAVDELL_BENCH_" + sys.argv[2]]
names = [b["name"] for b in results if "budget_ms" in b and re.match("BM_" + kind, b["name"])]
print("^(" + "|".join(map(re.escape, names)) + ")$" if names else "")
EOF
}
for round in 2 3 4 5; do
  kinds=QUICK
  [ "$round" -gt 3 ] || kinds+=" PAGES"
  for kind in $kinds; do
    for p in $programs; do
      filter=$(round_filter "$work/file-$p.json" "$kind")
      [ -n "$filter" ] || continue
      engines="file server"
      [ $((round % 2)) = 0 ] || engines="server file"
      for engine in $engines; do
        if [ "$engine" = file ]; then
          run file "$p" "file-$p-round$round-$kind" KAVDELL_BENCH_DATABASE="$hospital" KAVDELL_BENCH_ROUND=$round
        else
          run server "$p" "server-$p-round$round-$kind" KAVDELL_BENCH_PG_URI="$uri" KAVDELL_BENCH_ROUND=$round
        fi
      done
    done
  done
done
filter= round=
# Last: the format step copies the hospital's file, which takes what the file cache held.
for p in $file_programs; do
  run file "$p" "file-$p" KAVDELL_BENCH_DATABASE="$hospital"
done

python3 - "$work" "$file_programs" $programs <<'EOF'
import json, math, os, re, statistics, sys
work, file_programs, programs = sys.argv[1], sys.argv[2].split(), sys.argv[3:]
to_ms = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}
nan = float("nan")

def is_search(name):
    return re.match(os.environ["KAVDELL_BENCH_SEARCH"], name)

def load(path, engine, p, errors):
    if not os.path.exists(path) or os.path.getsize(path) == 0:
        errors.append(f"{engine}: bench_{p}_bench wrote no results")
        return []
    try:
        with open(path) as f:
            return json.load(f)["benchmarks"]
    except (ValueError, KeyError):
        errors.append(f"{engine}: bench_{p}_bench ended before writing its results")
        return []

def figures(engine):
    """name -> (value, budget, unit); the order the benchmarks ran in. A unit ending in "/s" is a
    rate with a floor: the figure passes at or above it. A figure timed in rounds is the median of
    its rounds."""
    out, errors, rounds = {}, [], {}
    for p in programs + (file_programs if engine == "file" else []):
        # the later rounds the file's run was given (file-<program>-round<n>-<kind>.log)
        for log in sorted(os.listdir(work)):
            m = re.fullmatch(r"file-" + re.escape(p) + r"-round(\d+)-(\w+)\.log", log)
            if not m:
                continue
            for b in load(f"{work}/{engine}-{p}-round{m[1]}-{m[2]}.json", engine, p, errors):
                if b.get("error_occurred", False):
                    errors.append(f"{engine}: {b['name']} (round {m[1]}): {b.get('error_message', '')}")
                elif "budget_ms" in b:
                    rounds.setdefault(b["name"], []).append(b["real_time"] * to_ms[b.get("time_unit", "ns")])
        for b in load(f"{work}/{engine}-{p}.json", engine, p, errors):
            name = re.sub(r"(/min_warmup_time:[\d.]+)?(/iterations:\d+)?(/manual_time)?$", "", b["name"]).removeprefix("BM_")
            failed = b.get("error_occurred", False)
            if b.get("file_only"):
                file_only.add(name)
            if failed:
                errors.append(f"{engine}: {b['name']}: {b.get('error_message', '')}")
            if "budget_ms" in b:
                t = nan if failed else b["real_time"] * to_ms[b.get("time_unit", "ns")]
                if b["name"] in rounds and not failed:
                    t = statistics.median([t] + rounds[b["name"]])
                out[name] = (t, b["budget_ms"], "ms")
            if "least_saves_per_s" in b:
                out[name + " (saves)"] = (nan if failed else b.get("saves_per_s", nan), b["least_saves_per_s"], "/s")
            if "budget_mb" in b:
                out[name + " (resident)"] = (nan if failed else b.get("resident_mb", nan), b["budget_mb"], "MB")
    return out, errors

# the figures of what only the file has, held to their budgets on the file alone
file_only = set()
file, file_errors = figures("file")
server, server_errors = figures("server")
names = list(file) + [n for n in server if n not in file]
width = max(len(n) for n in names) if names else 10
print(f"{'figure':<{width}} {'file':>10} {'server':>10} {'ratio':>7} {'budget':>10}  result")
failed = bool(file_errors or server_errors)
for n in names:
    f, budget, unit = file.get(n, (nan, None, ""))
    s, budget2, unit2 = server.get(n, (nan, budget, unit))
    budget = budget if budget is not None else budget2
    unit = unit or unit2
    floor = unit.endswith("/s")
    measured = [f] if n.split(" (")[0] in file_only else [f, s]
    ok = not any(map(math.isnan, measured)) and (min(measured) >= budget if floor else max(measured) < budget)
    # a search on the server keeps up with the file: within twice its time, or within 5 ms of it
    apart = unit == "ms" and is_search(n) and s > 2 * f and s - f > 5
    ok = ok and not apart
    failed |= not ok
    ratio = s / f if f and not math.isnan(f) and not math.isnan(s) else nan
    shown = f"{s:>8.1f}{unit:>2}" if len(measured) == 2 else f"{'-':>10}"
    print(f"{n:<{width}} {f:>8.1f}{unit:>2} {shown} {ratio:>7.2f} {('>= ' if floor else '< ') + format(budget, 'g') + unit:>10}  "
          f"{'pass' if ok else 'FAIL' + (' (server over 2x and 5 ms)' if apart else '')}")
for e in file_errors + server_errors:
    print("did not run: " + e)
sys.exit(1 if failed else 0)
EOF
