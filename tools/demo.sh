#!/usr/bin/env bash
# Runs Brisvane on a ready demo database: installs what is missing, builds, starts a private
# PostgreSQL (tools/pg.sh) filled with sample alerts (tools/snortgen: 50,000 alerts from three
# sensors over the last three days) and launches the program with that server's environment.
# Closing the program (or Ctrl-C) stops the demo server and removes it.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"

tools/deps.sh

cmake --preset default >/dev/null
targets=(snortgen)
if cmake --build build/default --target help | grep -qw brisvane; then
  targets+=(brisvane)
fi
cmake --build --preset default -j"$(nproc)" --target "${targets[@]}"

waiter=""
cleanup() {
  [[ -n "$waiter" ]] && kill "$waiter" 2>/dev/null
  [[ -n "${BRISVANE_PGDATA:-}" ]] && tools/pg.sh stop
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

eval "$(tools/pg.sh start)"
export PGHOST PGPORT PGUSER BRISVANE_PGDATA

build/default/tools/snortgen/snortgen --alerts 50000 --sensors 3 --span 3d --mix 60/30/8/2 --no-class 10

cat <<EOF

The demo database "snort" is on 127.0.0.1 port $PGPORT (user $PGUSER, no password).
From another terminal:  PGPORT=$PGPORT psql -h 127.0.0.1 -U $PGUSER snort
EOF

program=build/default/app/brisvane
if [[ -x "$program" ]]; then
  echo "Starting Brisvane: press Connect (Server \"localhost\"), then Refresh. Close it to end the demo."
  status=0
  "$program" || status=$?
  exit "$status"
fi

echo "Brisvane itself is not built yet; the demo database stays up until Ctrl-C."
sleep infinity &
waiter=$!
wait "$waiter"
