#!/usr/bin/env bash
# Fault helpers for a private cluster made by tools/pg.sh (the one in $BRISVANE_PGDATA).
#
#   server.sh stop [fast|immediate]   stop the server (default fast); the cluster stays
#   server.sh start                   start it again on the same port
#   server.sh kill                    SIGKILL the postmaster (the backends die with it)
#   server.sh tls-hook                print a PG_SETUP_HOOK that makes the next pg.sh start speak TLS
#   server.sh tls-env                 the same as an export line, for eval
#   server.sh standby-start           a streaming hot standby of it (pg_basebackup -R, loopback);
#                                     prints export lines: STANDBY_PORT, STANDBY_DATA
#   server.sh standby-stop            stop the standby in $STANDBY_DATA and remove it
set -euo pipefail

die() { echo "server.sh: $*" >&2; exit 1; }

source "$(dirname "${BASH_SOURCE[0]}")/../lib/cluster.sh"

# as_owner DIR cmd...: run cmd as the owner of DIR when we are root and it is not.
as_owner() {
  local dir=$1; shift
  local owner
  owner=$(stat -c %U "$dir")
  if [[ $(id -u) -eq 0 && "$owner" != root ]]; then
    runuser -u "$owner" -- "$@"
  else
    "$@"
  fi
}

cluster() {
  [[ -n "${BRISVANE_PGDATA:-}" && -f "$BRISVANE_PGDATA/.brisvane-private-cluster" ]] \
    || die "BRISVANE_PGDATA does not name a private cluster"
  echo "$BRISVANE_PGDATA"
}

wait_ready() {
  local port=$1 i
  for i in $(seq 1 200); do
    "$bindir/pg_isready" -q -h 127.0.0.1 -p "$port" && return 0
    sleep 0.05
  done
  return 1
}

bindir=$(pg_bindir) || die "PostgreSQL's programs not found: run tools/deps.sh"

case ${1:-} in
  stop)
    data=$(cluster)
    as_owner "$data" "$bindir/pg_ctl" -D "$data/db" -m "${2:-fast}" -w -t 60 stop >/dev/null
    ;;
  start)
    data=$(cluster)
    # After a kill the old pid file is still there; pg_ctl says so and starts anyway.
    as_owner "$data" "$bindir/pg_ctl" -D "$data/db" -l "$data/log" -w -t 60 start >/dev/null 2>&1 \
      || { tail -20 "$data/log" >&2; die "the server did not start"; }
    port=$(grep -E '^port = ' "$data/db/postgresql.conf" | tail -1 | awk '{print $3}')
    wait_ready "$port" || die "the server does not accept connections"
    ;;
  kill)
    # The whole server at once, as a crash or the OOM killer would: the postmaster
    # and every backend, so that nothing still holds its shared memory when it starts
    # again.
    data=$(cluster)
    pid=$(head -1 "$data/db/postmaster.pid")
    [[ "$pid" =~ ^[0-9]+$ ]] || die "no postmaster pid"
    children=$(pgrep -P "$pid" || true)
    kill -KILL "$pid" $children 2>/dev/null || true
    for i in $(seq 1 200); do
      alive=0
      for p in $pid $children; do kill -0 "$p" 2>/dev/null && alive=1; done
      [[ $alive -eq 0 ]] && break
      sleep 0.05
    done
    ;;
  tls-hook)
    # A PG_SETUP_HOOK (pg.sh runs it as the server's user in the new data folder): a
    # throwaway certificate for 127.0.0.1 that lives as long as the cluster, and TLS on.
    # Written out in full rather than as a call of this script, which the server's user
    # may not be allowed to read.
    echo 'cd "$PGDATA" && openssl req -new -x509 -days 2 -nodes -subj /CN=127.0.0.1 -keyout server.key -out server.crt >/dev/null 2>&1 && chmod 600 server.key && echo "ssl = on" >>postgresql.conf'
    ;;
  tls-env)
    # Printed for eval before tools/pg.sh start.
    printf "export PG_SETUP_HOOK=%q\n" "$("$0" tls-hook)"
    ;;
  standby-start)
    data=$(cluster)
    primary_port=$(grep -E '^port = ' "$data/db/postgresql.conf" | tail -1 | awk '{print $3}')
    owner=$(stat -c %U "$data")
    [[ $(id -u) -eq 0 && "$owner" != root ]] || owner=""
    sb=$(mktemp -d "$(pg_tmp_parent "$owner")/brisvane-standby.XXXXXX")
    touch "$sb/.brisvane-private-cluster"
    # Listed with the test run's clusters (tools/test.sh), which may now lie outside its folder.
    [[ -n "${BRISVANE_PG_REGISTRY:-}" ]] && echo "$sb" >>"$BRISVANE_PG_REGISTRY"
    [[ -n "$owner" ]] && chown "$owner" "$sb"
    chmod 700 "$sb"
    as_owner "$sb" "$bindir/pg_basebackup" -h 127.0.0.1 -p "$primary_port" -U postgres \
      -D "$sb/db" -R -X stream -c fast >/dev/null 2>"$sb/basebackup.log" \
      || { cat "$sb/basebackup.log" >&2; rm -rf "$sb"; die "pg_basebackup failed"; }
    for attempt in $(seq 1 20); do
      port=$(( 20000 + (RANDOM * 32768 + RANDOM) % 40000 ))
      (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && continue
      {
        echo "port = $port"
        echo "unix_socket_directories = '$sb'"
        echo "hot_standby = on"
      } >>"$sb/db/postgresql.conf"
      if as_owner "$sb" "$bindir/pg_ctl" -D "$sb/db" -l "$sb/log" -w -t 60 start >/dev/null 2>&1; then
        wait_ready "$port" || die "the standby does not accept connections"
        echo "export STANDBY_PORT=$port STANDBY_DATA=$sb"
        exit 0
      fi
    done
    cat "$sb/log" >&2 || true
    rm -rf "$sb"
    die "the standby did not start"
    ;;
  standby-stop)
    [[ -n "${STANDBY_DATA:-}" && -f "$STANDBY_DATA/.brisvane-private-cluster" ]] || die "STANDBY_DATA is not set"
    if [[ -f "$STANDBY_DATA/db/postmaster.pid" ]]; then
      as_owner "$STANDBY_DATA" "$bindir/pg_ctl" -D "$STANDBY_DATA/db" -m immediate -w -t 30 stop >/dev/null 2>&1 || true
    fi
    rm -rf "$STANDBY_DATA"
    ;;
  *)
    echo "usage: $0 stop [fast|immediate] | start | kill | tls-hook | tls-env | standby-start | standby-stop" >&2
    exit 2
    ;;
esac
