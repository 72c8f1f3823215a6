#!/usr/bin/env bash
# A private PostgreSQL server for the tests, the demo and the benchmarks.
#
#   eval "$(tools/pg.sh start [-c name=value]...)"   fresh cluster; prints export lines
#   tools/pg.sh stop                                  stops the cluster in $BRISVANE_PGDATA, removes it
#   tools/pg.sh run [-c name=value]... -- cmd args... start, run cmd with the environment, always stop
#
# The cluster lives in a new temporary folder, listens on 127.0.0.1 on a free port with trust
# authentication for the superuser "postgres", and holds the database "snort" with the Snort schema
# plus "snort_template" (same schema) from which tests recreate "snort" quickly. Run as root, the
# server runs as an unprivileged user ($BRISVANE_PG_OSUSER, else "postgres", else "nobody"),
# since PostgreSQL refuses to run as root. The server log is the file "log" in the data folder.
#
# Extra server settings: -c name=value (repeatable) or $PG_EXTRA_CONF (lines for postgresql.conf,
# e.g. "log_statement = 'all'"); $PG_EXTRA_HBA holds pg_hba.conf lines placed before the trust
# lines (first match wins), e.g. to demand passwords or TLS; they take effect once the
# databases are made. $PG_SETUP_HOOK, when set, is a command
# run as the server's user after initdb and before the first start, with PGDATA set (to add
# certificates and the like).
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
schema="$here/db/schema.sql"
marker=.brisvane-private-cluster

die() { echo "pg.sh: $*" >&2; exit 1; }

source "$here/lib/cluster.sh"

find_bindir() { pg_bindir || die "initdb not found: run tools/deps.sh"; }

# The unprivileged user that owns and runs the cluster when we are root; empty when we are not.
os_user() {
  [[ $(id -u) -eq 0 ]] || return 0
  local u
  for u in "${BRISVANE_PG_OSUSER:-}" postgres nobody; do
    if [[ -n "$u" ]] && id -u "$u" >/dev/null 2>&1; then echo "$u"; return; fi
  done
  die "no unprivileged user to run PostgreSQL as"
}

# as_owner cmd args...: run a command as the cluster's owner (from /, since our own working
# folder may be closed to that user).
as_owner() {
  if [[ -n "$owner" ]]; then
    (cd / && runuser -u "$owner" -- "$@")
  else
    "$@"
  fi
}

port_busy() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }

cmd_start() {
  local settings=()
  while [[ $# -gt 0 ]]; do
    case $1 in
      -c) [[ $# -ge 2 ]] || die "-c needs name=value"; settings+=("$2"); shift 2 ;;
      -c*) settings+=("${1#-c}"); shift ;;
      *) die "unknown option for start: $1" ;;
    esac
  done
  [[ -r "$schema" ]] || die "schema not found: $schema"

  local bindir owner data
  bindir=$(find_bindir)
  owner=$(os_user)
  data=$(mktemp -d "$(pg_tmp_parent "$owner")/brisvane-pg.XXXXXX")
  touch "$data/$marker"
  # tools/test.sh lists every cluster of a test run, to remove those whose server it had to end.
  [[ -n "${BRISVANE_PG_REGISTRY:-}" ]] && echo "$data" >>"$BRISVANE_PG_REGISTRY"
  mkdir "$data/db"
  [[ -n "$owner" ]] && chown -R "$owner" "$data"
  chmod 700 "$data"
  # From here on a failure removes what was made.
  trap 'stop_cluster "$data" >/dev/null 2>&1 || true' EXIT
  trap 'exit 130' INT
  trap 'exit 143' TERM

  local pgdata=$data/db
  if ! as_owner "$bindir/initdb" -D "$pgdata" -U postgres -A trust -E UTF8 --locale=C \
      --no-sync >"$data/initdb.log" 2>&1; then
    cat "$data/initdb.log" >&2
    die "initdb failed"
  fi

  {
    echo "# Brisvane private cluster"
    echo "listen_addresses = '127.0.0.1'"
    # A Unix socket's path has room for about 107 bytes; in a folder deeper than that the server
    # listens on TCP alone, which is how our scripts and tests connect anyway.
    local socket_name=/.s.PGSQL.65535.lock
    if [[ $(( ${#data} + ${#socket_name} )) -le 107 ]]; then
      echo "unix_socket_directories = '$data'"
    else
      echo "unix_socket_directories = ''"
    fi
    echo "timezone = 'UTC'"
    echo "log_timezone = 'UTC'"
    echo "lc_messages = 'C'"
    echo "fsync = off"
    echo "synchronous_commit = off"
    echo "full_page_writes = off"
    echo "max_connections = 100"
    echo "shared_buffers = 128MB"
    echo "max_wal_size = 1GB"
    [[ -n "${PG_EXTRA_CONF:-}" ]] && printf '%s\n' "$PG_EXTRA_CONF"
    local s
    for s in "${settings[@]}"; do echo "$s"; done
  } >>"$pgdata/postgresql.conf"
  if [[ -n "${PG_SETUP_HOOK:-}" ]]; then
    as_owner env PGDATA="$pgdata" bash -c "$PG_SETUP_HOOK" >&2 || die "PG_SETUP_HOOK failed"
  fi

  # Pick a random port nobody listens on; if another run takes it first, the bind fails and we
  # try again with another one.
  local port="" attempt
  for attempt in $(seq 1 20); do
    port=$(( 20000 + (RANDOM * 32768 + RANDOM) % 40000 ))
    if port_busy "$port"; then port=""; continue; fi
    echo "port = $port" >>"$pgdata/postgresql.conf"   # the last setting wins
    [[ -f "$data/log" ]] && : >"$data/log"             # so the log tells of this attempt only
    if as_owner "$bindir/pg_ctl" -D "$pgdata" -l "$data/log" -w -t 60 start \
        >/dev/null 2>&1; then
      break
    fi
    if grep -q "Address already in use" "$data/log" 2>/dev/null; then
      port=""
      continue
    fi
    cat "$data/log" >&2 || true
    die "the server did not start"
  done
  [[ -n "$port" ]] || { cat "$data/log" >&2 || true; die "no free port found"; }

  local i
  for i in $(seq 1 100); do
    "$bindir/pg_isready" -q -h 127.0.0.1 -p "$port" && break
    [[ $i -eq 100 ]] && { cat "$data/log" >&2; die "the server does not accept connections"; }
    sleep 0.1
  done

  local psql=("$bindir/psql" -X -q -w -v ON_ERROR_STOP=1 -h 127.0.0.1 -p "$port" -U postgres)
  "${psql[@]}" -d postgres -c "CREATE DATABASE snort_template" >/dev/null
  "${psql[@]}" -d snort_template -f "$schema" >/dev/null
  "${psql[@]}" -d postgres -c "ALTER DATABASE snort_template IS_TEMPLATE true" \
                           -c "CREATE DATABASE snort TEMPLATE snort_template" >/dev/null

  # Stricter client authentication only now, so that it cannot get in the way of the set-up.
  if [[ -n "${PG_EXTRA_HBA:-}" ]]; then
    { printf '%s\n' "$PG_EXTRA_HBA"; cat "$pgdata/pg_hba.conf"; } >"$data/hba.new"
    cat "$data/hba.new" >"$pgdata/pg_hba.conf"
    rm -f "$data/hba.new"
    as_owner "$bindir/pg_ctl" -D "$pgdata" reload >/dev/null
  fi

  trap - EXIT INT TERM
  echo "export PGHOST=127.0.0.1 PGPORT=$port PGUSER=postgres BRISVANE_PGDATA=$data"
}

# stop_cluster DIR: stop the server of a cluster made by cmd_start and remove its folder.
stop_cluster() {
  local data=$1
  [[ -n "$data" && -f "$data/$marker" ]] || die "not a private cluster: '$data'"
  local bindir owner
  bindir=$(find_bindir)
  owner=$(stat -c %U "$data")
  [[ $(id -u) -eq 0 && "$owner" != root ]] || owner=""
  local pgdata=$data/db
  if [[ -f "$pgdata/postmaster.pid" ]]; then
    if ! as_owner "$bindir/pg_ctl" -D "$pgdata" -m fast -w -t 30 stop >/dev/null 2>&1; then
      # The server does not answer; end it (and its children) by the pid it recorded, once that
      # pid is seen to be this cluster's server (a pid from another PID namespace, or one
      # reused since, is some other process).
      local pid
      pid=$(head -1 "$pgdata/postmaster.pid" 2>/dev/null || true)
      if [[ "$pid" =~ ^[0-9]+$ ]] && grep -qaF "$pgdata" "/proc/$pid/cmdline" 2>/dev/null; then
        kill -QUIT "$pid" 2>/dev/null || true
        local i
        for i in $(seq 1 50); do   # up to five seconds to end on its own
          kill -0 "$pid" 2>/dev/null || break
          sleep 0.1
        done
        pkill -KILL -P "$pid" 2>/dev/null || true
        kill -KILL "$pid" 2>/dev/null || true
      fi
    fi
  fi
  rm -rf "$data"
}

cmd_stop() {
  [[ -n "${BRISVANE_PGDATA:-}" ]] || die "BRISVANE_PGDATA is not set"
  stop_cluster "$BRISVANE_PGDATA"
}

cmd_run() {
  local opts=()
  while [[ $# -gt 0 && "$1" != "--" ]]; do opts+=("$1"); shift; done
  [[ $# -ge 2 ]] || die "usage: pg.sh run [-c name=value]... -- command [args...]"
  shift
  local env_lines
  env_lines=$(cmd_start "${opts[@]}") || exit 1
  eval "$env_lines"
  export PGHOST PGPORT PGUSER BRISVANE_PGDATA
  trap 'stop_cluster "$BRISVANE_PGDATA" || true' EXIT
  trap 'exit 130' INT
  trap 'exit 143' TERM
  local status=0
  "$@" || status=$?
  exit "$status"
}

case ${1:-} in
  start) shift; cmd_start "$@" ;;
  stop)  shift; cmd_stop ;;
  run)   shift; cmd_run "$@" ;;
  *) echo "usage: $0 start [-c name=value]... | stop | run [-c name=value]... -- command [args...]" >&2
     exit 2 ;;
esac
