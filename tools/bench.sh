#!/usr/bin/env bash
# Runs every benchmark and prints one table: installs what is missing, builds the benchmarks
# (RelWithDebInfo, in build/default unless --build DIR), starts a private PostgreSQL
# (tools/pg.sh), fills it once with 1,000,000 alerts (snortgen: two sensors over 30 days,
# 60/30/10 % TCP/UDP/ICMP, 10 % of signatures without a class, skewed sources) and runs each
# figure against its baseline on that data. Every figure is a median of repeated runs
# against a baseline measured in the same run. The table is written as CSV as well.
#
#   tools/bench.sh [--build DIR] [--csv FILE] [--repeat N] [--scale [10m]]
#
# Defaults: --csv bench-results.csv (in the build folder), --repeat 5. --scale adds a scale
# table (bench-scale.csv beside the CSV): each load's time, the three queries and a whole
# Refresh, the Summary window's timeline and whole window for the day, the week and All, and the
# busiest source's, destination's and signature's windows, at 100,000 and 1,000,000 alerts;
# --scale 10m adds 10,000,000 (about ten times the disk of the million and several minutes of
# loading) and runs Find's searches there too (bench-find-10m.csv, and bench-source-10m.csv with
# the history windows' own figures, beside the CSV). Benchmarks report; they are never tests, and
# nothing here fails because a goal is missed (a benchmark that fails fails the run).
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"

build=build/default
csv=""
repeat=5
scale=()
while [[ $# -gt 0 ]]; do
  case "$1" in
    --build) build=$2; shift 2 ;;
    --csv) csv=$2; shift 2 ;;
    --repeat) repeat=$2; shift 2 ;;
    --scale)
      scale=(100000 1000000); shift
      if [[ "${1:-}" == 10m ]]; then scale+=(10000000); shift; fi ;;
    -h|--help) sed -n '2,18p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "bench.sh: unknown option $1 (see --help)" >&2; exit 2 ;;
  esac
done
[[ "$repeat" =~ ^[1-9][0-9]*$ ]] || { echo "bench.sh: --repeat takes a positive number" >&2; exit 2; }
[[ -n "$csv" ]] || csv=$build/bench-results.csv
case "$csv" in /*) ;; *) csv=$root/$csv ;; esac

source tools/lib/step.sh
cleanup() {
  local status=$?
  trap - EXIT INT TERM
  end_step
  [[ -n "${BRISVANE_PGDATA:-}" ]] && { tools/pg.sh stop || true; }
  exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

tools/deps.sh

echo "== build: $build"
step cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
targets=(snortgen bench_window bench_startup bench_startup_app bench_startup_plain bench_columnlist bench_frame bench_find bench_source bench_summary)
step cmake --build "$build" --target "${targets[@]}" -j"$(nproc)" >/dev/null
bin=$root/$build
case "$build" in /*) bin=$build ;; esac

now_ms() { date +%s%3N; }
scale_csv=$(dirname "$csv")/bench-scale.csv
# Fills the database with $1 alerts (snortgen, the same data at every size) and records the
# load's and the VACUUM's times in the scale table's CSV.
load() {
  local t0 t1 t2
  t0=$(now_ms)
  step "$bin/tools/snortgen/snortgen" --quiet --truncate --alerts "$1" --sensors 2 --span 30d \
    --mix 60/30/10 --no-class 10 --skew 1.0 --seed 1
  t1=$(now_ms)
  # What autovacuum would have done by the time a user looks: statistics and the visibility map.
  step psql -X -q -v ON_ERROR_STOP=1 -d snort -c 'VACUUM ANALYZE' >/dev/null
  t2=$(now_ms)
  echo "$1,load,snortgen,$(( t1 - t0 ))" >>"$scale_csv"
  echo "$1,load,VACUUM ANALYZE,$(( t2 - t1 ))" >>"$scale_csv"
}

echo "== data: 1,000,000 alerts"
eval "$(tools/pg.sh start)"
export PGHOST PGPORT PGUSER BRISVANE_PGDATA
mkdir -p "$(dirname "$csv")"
echo "alerts,settings,step,ms" >"$scale_csv"
load 1000000
if [[ " ${scale[*]} " == *" 10000000 "* ]]; then
  # Ten million alerts need about ten times the million's disk (with room for the WAL and the
  # VACUUM): refuse now rather than after the other benchmarks.
  size=$(psql -X -A -t -q -d snort -c "SELECT pg_database_size('snort')")
  free=$(( $(df -Pk "$BRISVANE_PGDATA" | awk 'NR == 2 { print $4 }') * 1024 ))
  if (( free < size * 12 )); then
    echo "bench.sh: --scale 10m needs about $(( size * 12 >> 30 )) GiB free beside $BRISVANE_PGDATA, has $(( free >> 30 )) GiB" >&2
    exit 1
  fi
fi

echo "figure,value,baseline,unit,ratio,goal,met" >"$csv"
export BRISVANE_DISPLAY=headless
# The figures draw with the tests' fonts and fontconfig settings, whatever else is installed.
export "$(tools/testfonts.sh "$bin/test-fonts")"

echo "== Refresh and memory (bench_window)"
step "$bin/bench/window/bench_window" --csv "$csv" --repeat "$repeat" --only refresh
step "$bin/bench/window/bench_window" --csv "$csv" --repeat "$repeat" --only big
step "$bin/bench/window/bench_window" --csv "$csv" --repeat "$repeat" --only first

echo "== frame (bench_window, bench_frame)"
# A frame and its baseline share one processor, so that neither gets a quieter core.
cpu=$(( $(nproc) - 1 ))
step taskset -c "$cpu" "$bin/bench/window/bench_window" --csv "$csv" --only frame
# The kit's own frame benchmark (a window of 250 text cells), shown beside figure 4 without a goal.
# A sub-benchmark that fails, or prints no figure, fails the run instead of dropping its row.
frame=$(step taskset -c "$cpu" "$bin/bench/frame/bench_frame" 200 | awk '/kit frame incl/ { print $5, $10 }')
[[ -n "$frame" ]] || { echo "bench.sh: bench_frame printed no figure" >&2; exit 1; }
read -r value ratio <<<"$frame"
awk -v v="$value" -v r="$ratio" 'BEGIN { printf "\"4 kit frame, 250 text cells (bench_frame; vs cairo+pango)\",%s,%.3f,ms,%s,,\n", v, v / r, r }' >>"$csv"
# The same two frames at display scale 2 (high-density screens), each against the bare loop
# drawing at that scale.
step env BRISVANE_SCALE=2 taskset -c "$cpu" "$bin/bench/window/bench_window" --csv "$csv" --only frame
frame=$(step env BRISVANE_SCALE=2 taskset -c "$cpu" "$bin/bench/frame/bench_frame" 200 | awk '/kit frame incl/ { print $5, $10 }')
[[ -n "$frame" ]] || { echo "bench.sh: bench_frame printed no figure at scale 2" >&2; exit 1; }
read -r value ratio <<<"$frame"
awk -v v="$value" -v r="$ratio" 'BEGIN { printf "\"4 kit frame, 250 text cells, scale 2 (bench_frame; vs cairo+pango)\",%s,%.3f,ms,%s,,\n", v, v / r, r }' >>"$csv"

# The column list's own benchmark prints a table of its own; its rows join ours.
#   name (44 columns)  value unit  baseline unit  ratio goal  met
echo "== big list (bench_columnlist)"
lists=$(mktemp)
step "$bin/bench/columnlist/bench_columnlist" --repeat "$repeat" >"$lists"
awk '
  function trim(s) { sub(/^ +/, "", s); sub(/ +$/, "", s); return s }
  NR <= 2 { next }
  {
    name = trim(substr($0, 1, 44)); n = split(substr($0, 45), f, " +")
    if (f[1] == "") { for (i = 1; i < n; i++) f[i] = f[i + 1]; n-- }
    if ($0 ~ /\(no goal/ && n >= 5 && f[2] == f[4]) {   # value unit baseline unit ratio (no goal: ...)
      printf "\"5 %s\",%s,%s,%s,%s,,\n", name, f[1], f[3], f[2], f[5]
    } else if (n >= 7 && f[2] == f[4]) {    # value unit baseline unit ratio goal met
      met = f[7] == "met" ? "yes" : "no"
      printf "\"5 %s\",%s,%s,%s,%s,%s,%s\n", name, f[1], f[3], f[2], f[5], f[6], met
    } else if (n >= 6 && f[3] == "-") {     # value unit - ratio goal met (a value held to its goal)
      met = f[6] == "met" ? "yes" : "no"
      printf "\"5 %s\",%s,,%s,,%s,%s\n", name, f[1], f[2], f[5], met
    }
  }' "$lists" >>"$csv"
rm -f "$lists"

echo "== start-up (bench_startup)"
# Both programs start on the same two processors below the frame's (a window has a thread of its
# own), taking turns.
cpus=$(( cpu > 2 ? cpu - 2 : 0 ))-$(( cpu > 1 ? cpu - 1 : cpu ))
step taskset -c "$cpus" "$bin/bench/startup/bench_startup" --csv "$csv" --repeat $(( repeat * 4 ))

echo "== Find searches (bench_find)"
# Each search's server time for its first rows (best of three; the plan's statements against
# the plain statement) and the program's way of running it against a bare libpq client; the
# plans go beside the table.
step "$bin/bench/find/bench_find" --csv "$csv" --repeat "$repeat" --plans "$(dirname "$csv")/find-plans.txt"

echo "== history windows (bench_source)"
# The Source, Destination and Signature windows' statements for the busiest of each, as the main
# window runs them (first screen, then counts), against a bare libpq client; goal: half a second.
step "$bin/bench/source/bench_source" --csv "$csv" --repeat "$repeat"

echo "== Summary window (bench_summary)"
# The Summary window's load for the day and the week before the newest alert and for All, as the
# main window runs it, against a bare libpq client; and a span narrowed in memory.
step "$bin/bench/summary/bench_summary" --csv "$csv" --repeat "$repeat"

echo "== JIT (bench_window)"
step "$bin/bench/window/bench_window" --csv "$csv" --repeat "$repeat" --only jit

echo "== Refresh after the first and Live (bench_window --only live)"
# It adds a few thousand alerts, so it runs after the figures above (and each size of the scale
# table gets its own run after its statements are measured).
step "$bin/bench/window/bench_window" --csv "$csv" --repeat "$repeat" --only live --alerts 1000000

if (( ${#scale[@]} > 0 )); then
  echo "== scale (bench_window --only scale)"
  # The million is loaded already; the other sizes are loaded in turn.
  step "$bin/bench/window/bench_window" --only scale --scale-csv "$scale_csv" --alerts 1000000 --repeat "$repeat"
  # The Summary window's ranges (the day, the week and All) and the history windows at each size as well.
  step "$bin/bench/summary/bench_summary" --scale-csv "$scale_csv" --alerts 1000000 --repeat "$repeat"
  step "$bin/bench/source/bench_source" --scale-csv "$scale_csv" --alerts 1000000 --repeat "$repeat"
  for n in "${scale[@]}"; do
    [[ "$n" == 1000000 ]] && continue
    echo "== data: $n alerts"
    load "$n"
    step "$bin/bench/window/bench_window" --only scale --scale-csv "$scale_csv" --alerts "$n" --repeat "$repeat"
    step "$bin/bench/summary/bench_summary" --scale-csv "$scale_csv" --alerts "$n" --repeat "$repeat"
    # At the ten million the history windows' own figures go to a CSV of their own as well.
    source_csv=()
    [[ "$n" == 10000000 ]] && source_csv=(--csv "$(dirname "$csv")/bench-source-10m.csv")
    step "$bin/bench/source/bench_source" --scale-csv "$scale_csv" --alerts "$n" --repeat "$repeat" "${source_csv[@]}"
    if [[ "$n" == 10000000 ]]; then
      echo "== Find searches at 10,000,000 alerts (bench_find)"
      step "$bin/bench/find/bench_find" --csv "$(dirname "$csv")/bench-find-10m.csv" --repeat "$repeat" \
        --plans "$(dirname "$csv")/find-plans-10m.txt"
    fi
    step "$bin/bench/window/bench_window" --csv "$csv" --repeat "$repeat" --only live --alerts "$n"
  done
fi

echo
echo "== results (medians; $csv)"
awk -F, '
  NR == 1 { printf "%-68s %12s %12s %-4s %7s %6s %s\n", "figure", "value", "baseline", "", "ratio", "goal", "met"; next }
  {
    # the first field is quoted and may hold commas
    line = $0; name = substr(line, 2, index(substr(line, 2), "\"") - 1)
    rest = substr(line, length(name) + 4); split(rest, f, ",")
    printf "%-68s %12s %12s %-4s %7s %6s %s\n", name, f[1], f[2], f[3], f[4], f[5], f[6]
  }' "$csv"

if (( ${#scale[@]} > 0 )); then
  echo
  echo "== scale (ms; medians of $repeat; the queries are the server's time, run as COPY with the bytes discarded; $scale_csv)"
  awk -F, -v sizes="${scale[*]}" '
    NR == 1 { next }
    {
      # the settings field is quoted where it holds commas
      line = $0; n = $1; rest = substr(line, length(n) + 2)
      if (substr(rest, 1, 1) == "\"") { e = index(substr(rest, 2), "\""); set = substr(rest, 2, e - 1); rest = substr(rest, e + 3) }
      else { set = substr(rest, 1, index(rest, ",") - 1); rest = substr(rest, length(set) + 2) }
      k = split(rest, f, ","); key = set ": " f[1]
      if (!(key in seen)) { seen[key] = 1; order[++rows] = key }
      ms[key, n] = f[2]
    }
    END {
      c = split(sizes, size, " ")
      printf "%-52s", "alerts"; for (j = 1; j <= c; j++) printf " %12s", size[j]; printf "\n"
      for (i = 1; i <= rows; i++) {
        printf "%-52s", order[i]
        for (j = 1; j <= c; j++) printf " %12s", ((order[i], size[j]) in ms) ? sprintf("%.1f", ms[order[i], size[j]]) : "-"
        printf "\n"
      }
    }' "$scale_csv"
fi
