#!/usr/bin/env bash
# Resident memory of the program around the details window of one large alert, in the real window:
# after Connect and Refresh, with the details open, and after they are closed (VmRSS, and VmHWM for
# the peak). The alert has a payload of BYTES bytes stored as hex (twice as many characters), a
# sensor whose host name and interface are 1 MB each, and a signature and class name of 200 KB each
# (about the largest their indexes take). LIMIT, when given, is an address-space limit in bytes for
# the program (prlimit --as); the line then says whether it lived through opening the alert.
#
#   tools/pg.sh run -- bench/details/window-memory.sh [BYTES] [LIMIT]    (default 5000000)
#
# Needs Xvfb, xdotool and a built program (build/default/app/brisvane).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
bytes=${1:-5000000}
limit=${2:-}
program=${BRISVANE_PROGRAM:-$root/build/default/app/brisvane}

psql -q -v ON_ERROR_STOP=1 snort <<SQL
TRUNCATE event, iphdr, tcphdr, udphdr, icmphdr, data, opt, sensor, signature, sig_class, sig_reference;
INSERT INTO sensor (sid, hostname, interface, filter, detail, encoding, last_cid) VALUES (1, repeat('h', 1000000), repeat('i', 1000000), NULL, 1, 0, 1);
INSERT INTO sig_class (sig_class_id, sig_class_name) VALUES (1, repeat('c', 200000));
INSERT INTO signature (sig_id, sig_name, sig_class_id, sig_priority, sig_rev, sig_sid, sig_gid)
  VALUES (1, repeat('n', 200000), 1, 1, 1, 1, 1);
INSERT INTO event (sid, cid, signature, timestamp) VALUES (1, 1, 1, now());
INSERT INTO iphdr (sid, cid, ip_src, ip_dst, ip_ver, ip_hlen, ip_tos, ip_len, ip_id, ip_flags, ip_off, ip_ttl, ip_proto, ip_csum)
  VALUES (1, 1, 167772161, 167772162, 4, 5, 0, 40, 1, 0, 0, 64, 6, 0);
INSERT INTO tcphdr (sid, cid, tcp_sport, tcp_dport, tcp_seq, tcp_ack, tcp_off, tcp_res, tcp_flags, tcp_win, tcp_csum, tcp_urp)
  VALUES (1, 1, 1024, 80, 0, 0, 5, 0, 24, 512, 0, 0);
INSERT INTO data (sid, cid, data_payload) VALUES (1, 1, repeat('4142', $bytes / 2));
SQL

scratch=$(mktemp -d)
cleanup() {
  [[ -n "${app:-}" ]] && kill "$app" 2>/dev/null || true
  [[ -n "${xvfb:-}" ]] && kill "$xvfb" 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT
Xvfb -displayfd 3 -screen 0 1600x1200x24 -nolisten tcp 3>"$scratch/display" >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 100); do [[ -s "$scratch/display" ]] && break; sleep 0.05; done
export DISPLAY=":$(cat "$scratch/display")"
launch=("$program")
[[ -n "$limit" ]] && launch=(prlimit --as="$limit" "$program")
XDG_CONFIG_HOME=$scratch "${launch[@]}" >"$scratch/out" 2>"$scratch/err" &
app=$!

rss() { awk -v k="$1:" '$1 == k { print int($2 / 1024) }' "/proc/$app/status" 2>/dev/null || echo 0; }
wait_for() { for _ in $(seq 600); do eval "$1" && return 0; sleep 0.05; done; return 1; }
# Waits until the resident size has not changed for a second.
settle() {
  local last=-1 now same=0
  while ((same < 10)); do
    now=$(rss VmRSS); [[ "$now" == "$last" ]] && same=$((same + 1)) || same=0; last=$now; sleep 0.1
  done
}
wait_for 'win=$(xdotool search --name "^Brisvane 0\.05" 2>/dev/null | head -1); [[ -n "$win" ]]'
eval "$(xdotool getwindowgeometry --shell "$win")"
click() { xdotool mousemove $((X + $1)) $((Y + $2)) click --repeat "${3:-1}" --delay 80 1; }
click 47 63
wait_for 'grep -q "Connected ok" "$scratch/out"'
click 145 63
wait_for 'grep -q "The SQL was" "$scratch/out"'
settle
before=$(rss VmRSS)
click 300 120 2
if wait_for 'xdotool search --name "^Alert 1:1$" >/dev/null 2>&1'; then
  settle
  with=$(rss VmRSS)
  peak=$(rss VmHWM)
  # A click in the details gives them the keyboard; Ctrl+W closes them.
  eval "$(xdotool getwindowgeometry --shell "$(xdotool search --name '^Alert 1:1$' | head -1)")"
  xdotool mousemove $((X + 100)) $((Y + 100)) click 1
  xdotool key ctrl+w
  if wait_for '! xdotool search --name "^Alert 1:1$" >/dev/null 2>&1'; then
    settle
    after=$(rss VmRSS)
  else
    after="? (Ctrl+W did not close them)"
  fi
  echo "payload $bytes bytes${limit:+, limit $limit}: before $before MB, with the details $with MB (peak $peak MB), after closing $after MB; alive: $(kill -0 $app 2>/dev/null && echo yes || echo no)"
else
  echo "payload $bytes bytes${limit:+, limit $limit}: no details window; alive: $(kill -0 $app 2>/dev/null && echo yes || echo no); $(tail -c 300 "$scratch/err")"
fi
