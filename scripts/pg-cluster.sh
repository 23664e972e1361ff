#!/usr/bin/env bash
# A throwaway PostgreSQL cluster for the tests, in a folder of its own.
#
#   scripts/pg-cluster.sh start <dir>       initdb + start; prints the connection URI (also in <dir>/uri)
#   scripts/pg-cluster.sh stop <dir> [--none-left]
#                                           stops it and removes <dir>; with --none-left it first
#                                           names the databases the tests left on it and then fails
#   scripts/pg-cluster.sh restart <dir>     stops and starts it again (same socket and port); the
#                                           connections it had are cut, as when a server restarts
#   scripts/pg-cluster.sh run <dir> cmd...  runs cmd with KAVDELL_TEST_PG_URI set to the cluster's URI
#
# The cluster is built for speed, not safety (fsync, synchronous commit and full-page writes off),
# listens only on a unix socket inside <dir> (no TCP port is opened), and runs as the unprivileged
# `postgres` user when started by root (PostgreSQL refuses to run as root).
set -euo pipefail

TEST_ROLE=kavdell
TEST_DB=kavdell
# What the workstations sign in as: the tests' connections use it, the owner (TEST_ROLE, whose URI
# the cluster prints) makes and sets up their databases.
WORKSTATION_ROLE=kavdell_workstation

usage() { echo "usage: $0 start|stop|restart <dir> | run <dir> command..." >&2; exit 2; }
[ $# -ge 2 ] || usage
cmd=$1
dir=$2
shift 2

bindir() {
  local d
  for d in /usr/lib/postgresql/15/bin $(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -Vr); do
    [ -x "$d/initdb" ] && { echo "$d"; return; }
  done
  command -v initdb >/dev/null 2>&1 && { dirname "$(command -v initdb)"; return; }
  echo "pg-cluster: initdb not found (install postgresql-15: scripts/setup.sh)" >&2
  exit 1
}

# Runs a server program as the cluster's owner.
as_owner() {
  if [ "$(id -u)" = 0 ]; then
    runuser -u postgres -- "$@"
  else
    "$@"
  fi
}

# A port number no other server uses: the socket file lives in our own folder, so only a TCP
# listener on the same number could confuse a client that falls back to TCP.
free_port() {
  local p tries=0
  while [ $tries -lt 100 ]; do
    p=$((20000 + RANDOM % 40000))
    if ! (exec 3<>/dev/tcp/127.0.0.1/$p) 2>/dev/null; then echo $p; return; fi
    tries=$((tries + 1))
  done
  echo "pg-cluster: no free port found" >&2
  exit 1
}

ours() { [ -f "$1/data/PG_VERSION" ] || [ -f "$1/uri" ]; }

# The superuser initdb made: the server's own OS user.
superuser() { [ "$(id -u)" = 0 ] && echo postgres || id -un; }

# The databases on the running cluster in <dir> beyond its own (postgres, the templates, the
# owner's), one a line: what a test made and did not drop.
leftovers() {
  local d=$1 port
  [ -f "$d/data/postmaster.pid" ] || return 0
  port=$(sed -n 's/^port = //p' "$d/data/postgresql.conf" | tail -1)
  "$(bindir)/psql" -X -q -At -h "$d" -p "$port" -U "$(superuser)" -d postgres \
    -c "SELECT datname || ' (' || pg_size_pretty(pg_database_size(oid)) || ')' FROM pg_database
        WHERE datname NOT IN ('postgres', 'template0', 'template1', '$TEST_DB') ORDER BY datname"
}

stop_cluster() {
  local d=$1
  [ -d "$d" ] || return 0
  if ! ours "$d" && [ -n "$(ls -A "$d" 2>/dev/null)" ]; then
    echo "pg-cluster: $d is not a test cluster; left alone" >&2
    exit 1
  fi
  if [ -f "$d/data/postmaster.pid" ]; then
    (cd "$d" && as_owner "$(bindir)/pg_ctl" -D "$d/data" -m immediate -w stop >/dev/null 2>&1) || true
  fi
  rm -rf "$d"
}

case "$cmd" in
  start)
    mkdir -p "$dir"
    dir=$(cd "$dir" && pwd)
    stop_cluster "$dir"  # a cluster left by an interrupted run
    mkdir -p "$dir"
    if [ "$(id -u)" = 0 ]; then
      id postgres >/dev/null 2>&1 || { echo "pg-cluster: no postgres user (install postgresql-15)" >&2; exit 1; }
      chown postgres: "$dir"
      runuser -u postgres -- test -w "$dir" ||
        { echo "pg-cluster: the postgres user cannot reach $dir (a parent folder is closed to others)" >&2; exit 1; }
    fi
    bin=$(bindir)
    port=$(free_port)
    super=$(superuser)
    cd "$dir"
    as_owner "$bin/initdb" -D "$dir/data" -U "$super" -A trust -E UTF8 --locale=C \
      --locale-provider=icu --icu-locale=und --no-sync --no-instructions >"$dir/initdb.log" 2>&1 ||
      { cat "$dir/initdb.log" >&2; exit 1; }
    cat >>"$dir/data/postgresql.conf" <<EOF
listen_addresses = ''
unix_socket_directories = '$dir'
port = $port
fsync = off
synchronous_commit = off
full_page_writes = off
max_connections = 200
EOF
    as_owner "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 start >/dev/null ||
      { cat "$dir/server.log" >&2; exit 1; }
    psql=("$bin/psql" -X -q -v ON_ERROR_STOP=1 -h "$dir" -p "$port" -U "$super")
    "${psql[@]}" -d postgres -c "CREATE ROLE $TEST_ROLE LOGIN CREATEDB" -c "CREATE ROLE $WORKSTATION_ROLE LOGIN" >&2
    # As a department's administrator sets a server up (README, step 4): advisory locks are the
    # owner's alone, whose functions take the program's for the workstations. Once in template1,
    # which every test database is made from.
    locks="pg_advisory_lock(bigint), pg_advisory_lock(integer, integer), pg_advisory_lock_shared(bigint),
      pg_advisory_lock_shared(integer, integer), pg_advisory_xact_lock(bigint), pg_advisory_xact_lock(integer, integer),
      pg_advisory_xact_lock_shared(bigint), pg_advisory_xact_lock_shared(integer, integer), pg_try_advisory_lock(bigint),
      pg_try_advisory_lock(integer, integer), pg_try_advisory_lock_shared(bigint), pg_try_advisory_lock_shared(integer, integer),
      pg_try_advisory_xact_lock(bigint), pg_try_advisory_xact_lock(integer, integer), pg_try_advisory_xact_lock_shared(bigint),
      pg_try_advisory_xact_lock_shared(integer, integer)"
    "${psql[@]}" -d template1 -c "REVOKE EXECUTE ON FUNCTION $locks FROM PUBLIC" -c "GRANT EXECUTE ON FUNCTION $locks TO $TEST_ROLE" >&2
    "${psql[@]}" -d postgres -c "CREATE DATABASE $TEST_DB OWNER $TEST_ROLE" >&2
    # The owner drops the test databases, ending the workstation sessions still on them: the server
    # lets a role end only the sessions of roles it is a member of. The owner gains no right by it:
    # the workstation role has nothing the owner's own objects do not give the owner already.
    "${psql[@]}" -d postgres -c "GRANT $WORKSTATION_ROLE TO $TEST_ROLE" >&2
    # The server's text comparison needs ICU's nondeterministic collations: refuse to go on without.
    "${psql[@]}" -d "$TEST_DB" -c "CREATE COLLATION pg_temp.probe (provider = icu, locale = 'und-u-ks-level2', deterministic = false)" >&2
    uri="postgresql:///$TEST_DB?host=$dir&port=$port&user=$TEST_ROLE"
    echo "$uri" >"$dir/uri"
    echo "$uri"
    ;;
  stop)
    [ -d "$dir" ] || exit 0
    dir=$(cd "$dir" && pwd)
    left=""
    if [ "${1:-}" = --none-left ] && ours "$dir"; then
      left=$(leftovers "$dir") || left="(the cluster could not be asked: $left)"
    fi
    stop_cluster "$dir"
    if [ -n "$left" ]; then
      echo "pg-cluster: $(echo "$left" | wc -l) test database(s) were left on the cluster:" >&2
      echo "$left" >&2
      exit 1
    fi
    ;;
  restart)
    dir=$(cd "$dir" && pwd)
    ours "$dir" || { echo "pg-cluster: $dir is not a test cluster" >&2; exit 1; }
    (cd "$dir" && as_owner "$(bindir)/pg_ctl" -D "$dir/data" -l "$dir/server.log" -m fast -w -t 60 restart >/dev/null) ||
      { cat "$dir/server.log" >&2; exit 1; }
    ;;
  run)
    [ $# -ge 1 ] || usage
    if [ -f "$dir/uri" ]; then
      KAVDELL_TEST_PG_URI=$(cat "$dir/uri")
      export KAVDELL_TEST_PG_URI
    fi
    exec "$@"
    ;;
  *) usage ;;
esac
