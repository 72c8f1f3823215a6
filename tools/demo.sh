#!/usr/bin/env bash
# Runs Brisvane on a live demo database:
#   tools/demo.sh [--reset]
# Installs what is missing (tools/deps.sh), builds, starts a private PostgreSQL holding the
# database "snort", fills it on the first run with 50,000 sample alerts from three sensors over the
# last three days (tools/snortgen), starts the feeder (tools/feeder) that keeps adding alerts as a
# live sensor would, and opens Brisvane with that server's port and user in its environment.
# When the program ends (or on Ctrl-C) the feeder and the server stop. The demo data stays for
# the next run (its times moved on so that the newest alert is from now); --reset throws it
# away and makes new data.
#
# Environment:
#   BRISVANE_DEMO_DIR   where the demo keeps its data (default ~/.local/state/brisvane/demo): the
#                       server's cluster, the feeder's log and the build's; run as root, the
#                       cluster goes to /var/lib/brisvane-demo unless the server's user can
#                       enter the folder
#   BRISVANE_BUILD_DIR  build folder to use instead of the "default" preset's build/default
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"

die() { echo "demo.sh: $*" >&2; exit 1; }

reset=false
for arg in "$@"; do
  case $arg in
    --reset) reset=true ;;
    -h|--help) awk 'NR > 1 && /^#/ { sub(/^# ?/, ""); print; next } NR > 1 { exit }' "${BASH_SOURCE[0]}"; exit 0 ;;
    *) die "unknown argument: $arg (see --help)" ;;
  esac
done

tools/deps.sh

state=${BRISVANE_DEMO_DIR:-${XDG_STATE_HOME:-$HOME/.local/state}/brisvane/demo}
mkdir -p "$state"
state=$(cd "$state" && pwd)

# Build the program, the sample alert generator and the feeder. The compiler's lines go to a log
# in the state folder; the terminal shows how far the build is.
build=${BRISVANE_BUILD_DIR:-}
if [[ -z "$build" ]]; then
  build=$root/build/default
  [[ -x "$build/app/brisvane" ]] || echo "Building Brisvane, the feeder and the sample data generator: the first build takes a few minutes."
  cmake --preset default >/dev/null
elif [[ ! -f "$build/CMakeCache.txt" ]]; then
  echo "Building Brisvane, the feeder and the sample data generator: the first build takes a few minutes."
  cmake -S "$root" -B "$build" >/dev/null
fi
build_log=$state/build.log
# Progress as cmake reports it ("[ 42%] Building ..."): one line rewritten on a terminal, a line
# every tenth elsewhere; nothing when all is built.
show_progress() {
  local line pct last=-10
  while IFS= read -r line; do
    [[ "$line" =~ ^\[\ *([0-9]+)%\]\ (Building|Linking) ]] || continue
    pct=${BASH_REMATCH[1]}
    if [[ -t 1 ]]; then
      printf '\rBuilding: %3d%%' "$pct"
    elif (( pct >= last + 10 )); then
      echo "Building: $pct%"
      last=$pct
    fi
  done
  [[ -t 1 ]] && printf '\n'
  return 0
}
if ! cmake --build "$build" -j"$(nproc)" --target brisvane snortgen brisvane-feeder 2>&1 9>&- |
    tee "$build_log" | show_progress; then
  tail -40 "$build_log" >&2
  die "the build failed (all of its output: $build_log)"
fi
program=$build/app/brisvane
snortgen=$build/tools/snortgen/snortgen
feeder=$build/tools/feeder/brisvane-feeder
# One demo at a time per state folder: both would use the same cluster. The lock is this
# script's alone: what it starts gets no copy of the descriptor (9>&-), so a server or program
# left behind by a killed demo does not hold it.
exec 9>"$state/lock"
flock -n 9 || die "another demo runs on $state; close its Brisvane window first"

marker=.brisvane-private-cluster
cluster=""          # the cluster folder (as tools/pg.sh makes it: marker, db/, log)
cluster_new=false   # made in this run and not yet filled
feeder_pid=""
program_pid=""

bindir() {
  if [[ -n "${PG_BINDIR:-}" ]]; then echo "$PG_BINDIR"; return; fi
  local d best=""
  for d in /usr/lib/postgresql/*/bin; do [[ -x "$d/pg_ctl" ]] && best=$d; done
  [[ -n "$best" ]] || best=$(dirname "$(command -v pg_ctl)")
  echo "$best"
}

# pg_ctl as the cluster's owner (PostgreSQL will not run as root).
pg_ctl_as_owner() {
  local owner
  owner=$(stat -c %U "$cluster")
  if [[ $(id -u) -eq 0 && "$owner" != root ]]; then
    (cd / && runuser -u "$owner" -- "$(bindir)/pg_ctl" "$@") 9>&-
  else
    "$(bindir)/pg_ctl" "$@" 9>&-
  fi
}

server_running() { pg_ctl_as_owner -D "$cluster/db" status >/dev/null 2>&1; }

port_busy() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }

stop_feeder() {
  [[ -n "$feeder_pid" ]] || return 0
  kill -TERM "$feeder_pid" 2>/dev/null || true
  wait "$feeder_pid" 2>/dev/null || true
  feeder_pid=""
}

# The program runs in the background so that a signal to this script is handled at once; it is
# asked to end first, and ended if it does not within ten seconds.
stop_program() {
  local pids=() p
  [[ -n "$program_pid" ]] && pids+=("$program_pid")
  # A signal that comes between starting a process and noting its pid leaves it only in the
  # job table.
  for p in $(jobs -p); do
    [[ "$p" != "$program_pid" && "$p" != "$feeder_pid" ]] && pids+=("$p")
  done
  [[ ${#pids[@]} -gt 0 ]] || return 0
  kill -TERM "${pids[@]}" 2>/dev/null || true
  local i alive
  for i in $(seq 1 100); do
    alive=false
    for p in "${pids[@]}"; do kill -0 "$p" 2>/dev/null && alive=true; done
    $alive || break
    sleep 0.1
  done
  kill -KILL "${pids[@]}" 2>/dev/null || true
  wait "${pids[@]}" 2>/dev/null || true
  program_pid=""
}

cleanup() {
  stop_program
  stop_feeder
  [[ -n "$cluster" ]] || return 0
  if $cluster_new; then
    # A first run that did not get as far as filling the database: remove the cluster.
    BRISVANE_PGDATA=$cluster tools/pg.sh stop >/dev/null 2>&1 9>&- || true
    rm -f "$state/cluster"
  elif server_running; then
    pg_ctl_as_owner -D "$cluster/db" -m fast -w -t 30 stop >/dev/null 2>&1 || {
      # The server does not answer: end it by the pid it recorded.
      local pid
      pid=$(head -1 "$cluster/db/postmaster.pid" 2>/dev/null || true)
      [[ "$pid" =~ ^[0-9]+$ ]] && kill -KILL "$pid" 2>/dev/null || true
    }
  fi
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP

# The cluster of an earlier run, if it is still whole.
if [[ -f "$state/cluster" ]]; then
  old=$(cat "$state/cluster")
  if [[ -f "$old/$marker" && -f "$old/db/PG_VERSION" ]]; then
    cluster=$old
  else
    echo "demo.sh: the demo data of an earlier run is gone; making new data" >&2
    rm -f "$state/cluster"
  fi
fi
if $reset && [[ -n "$cluster" ]]; then
  echo "demo.sh: removing the demo data of earlier runs" >&2
  BRISVANE_PGDATA=$cluster tools/pg.sh stop >/dev/null 9>&-
  rm -f "$state/cluster"
  cluster=""
fi

# Where a new cluster goes: the state folder. Run as root, the server runs as an unprivileged user
# (PostgreSQL refuses root), who cannot enter root's home; the cluster is kept in
# /var/lib/brisvane-demo then (kept over a reboot, unlike /tmp), and the state folder points to it.
cluster_home() {
  local user
  if [[ $(id -u) -eq 0 ]]; then
    for user in "${BRISVANE_PG_OSUSER:-}" postgres nobody; do
      [[ -n "$user" ]] && id -u "$user" >/dev/null 2>&1 && break
    done
    if ! runuser -u "$user" -- test -x "$state" 2>/dev/null; then
      mkdir -p /var/lib/brisvane-demo
      chmod 755 /var/lib/brisvane-demo
      echo /var/lib/brisvane-demo
      return
    fi
  fi
  echo "$state"
}

unset BRISVANE_PGDATA
if [[ -z "$cluster" ]]; then
  # A new cluster, filled with the demo's history.
  env_lines=$(TMPDIR=$(cluster_home) tools/pg.sh start 9>&-) || die "the demo server did not start"
  eval "$env_lines"
  export PGHOST PGPORT PGUSER
  cluster=$BRISVANE_PGDATA
  cluster_new=true
  echo "Making the demo data: 50,000 alerts from three sensors over the last three days..."
  "$snortgen" --alerts 50000 --sensors 3 --span 3d --mix 60/30/8/2 --no-class 10 --sources 2000 --skew 1.0 --seed 1 --quiet
  echo "$cluster" >"$state/cluster"
  cluster_new=false
else
  # Start the kept cluster on a free port (one left running by a killed demo is stopped first).
  if server_running; then
    pg_ctl_as_owner -D "$cluster/db" -m fast -w -t 30 stop >/dev/null
  fi
  started=false
  for attempt in $(seq 1 20); do
    PGPORT=$(( 20000 + (RANDOM * 32768 + RANDOM) % 40000 ))
    port_busy "$PGPORT" && continue
    logged=$(stat -c %s "$cluster/log" 2>/dev/null || echo 0)
    if pg_ctl_as_owner -D "$cluster/db" -l "$cluster/log" -o "-p $PGPORT" -w -t 60 start >/dev/null 2>&1; then
      started=true
      break
    fi
    # Only a port taken in the meantime is worth another try; look at this attempt's lines alone.
    tail -c +"$((logged + 1))" "$cluster/log" 2>/dev/null | grep -q "Address already in use" || break
  done
  if ! $started; then
    tail -20 "$cluster/log" >&2 || true
    die "the demo server did not start (its log: $cluster/log); tools/demo.sh --reset makes a new one"
  fi
  PGHOST=127.0.0.1 PGUSER=postgres
  # Kept data from an earlier day would leave the last hours empty: move its times on so that
  # the newest alert is from now, as if the sensors had been running all along.
  psql -X -q -w -h 127.0.0.1 -p "$PGPORT" -U "$PGUSER" -d snort -v ON_ERROR_STOP=1 >/dev/null 9>&- <<'SQL' ||
UPDATE event SET timestamp = timestamp + (date_trunc('second', now()) - latest.t)
  FROM (SELECT max(timestamp) AS t FROM event) AS latest
 WHERE latest.t < now() - interval '10 minutes';
SQL
    echo "demo.sh: could not move the demo data's times to now; showing them as they are" >&2
fi
export PGHOST PGPORT PGUSER
unset BRISVANE_PGDATA

"$feeder" >>"$state/feeder.log" 2>&1 9>&- &
feeder_pid=$!

alerts=$(psql -X -q -w -At -h 127.0.0.1 -p "$PGPORT" -U "$PGUSER" -d snort -c "SELECT count(*) FROM event" 2>/dev/null || echo "?")
cat <<EOF

Brisvane demo: $alerts alerts in "snort" on 127.0.0.1 port $PGPORT (user $PGUSER, no password),
and a feeder adding new ones every few seconds. In the window press Connect (Server stays
"localhost"), then Refresh; each later Refresh shows the newest alerts. The boxes choose the
protocols and "Last" how many rows to show. Close the window to end the demo.

EOF

"$program" 9>&- &
program_pid=$!
status=0
wait "$program_pid" || status=$?
program_pid=""
exit "$status"
