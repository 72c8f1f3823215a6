#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang (address and undefined-behaviour
# sanitizers) and runs each one for a fixed number of executions, starting from its
# corpus in fuzz/corpus/<target>/.
#
#   tools/fuzz.sh                 every target, its CI number of runs
#   tools/fuzz.sh row_limit ...   only the named targets
#   FUZZ_SECONDS=600 tools/fuzz.sh   run each target for that long instead (a local hunt)
#   FUZZ_JOBS=N                      build jobs (default 6), and as many targets at once,
#   FUZZ_PARALLEL=M                  unless this says otherwise
#
# Each run also has a wall-clock bound (FUZZ_TIMEOUT seconds, default 900) so that a hang
# cannot stall CI; a run that hits it fails. New inputs the fuzzer finds go to a scratch
# folder in the build dir, not into the repository; a crash leaves its input in
# build/fuzz/artifacts/ and fails the script. Turn a finding into a test, then add the
# input to the corpus.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${FUZZ_BUILD_DIR:-$root/build/fuzz}
jobs=${FUZZ_JOBS:-6}

# Executions per target: a million for our own parsing code. The text view's editing
# lays its text out with pango after every key (about 1,500 inputs a second here, a third
# of that with the per-input leak check) and drawing goes through pango and cairo (about
# 300 a second), so those two run fewer; FUZZ_SECONDS runs them longer.
declare -A runs=(
  [row_limit]=1000000
  [address]=1000000
  [hour_label]=1000000
  [payload]=1000000
  [find_criteria]=1000000
  [text_edit]=100000
  [draw_text]=30000
)
# Extra libFuzzer flags per target. The editing target skips the leak check after each
# input (it would cost two thirds of its time); leaks in the text view show in the kit's
# tests under the address sanitizer.
declare -A flags=(
  [text_edit]="-detect_leaks=0"
)
# Longest input per target (bytes).
declare -A max_len=(
  [row_limit]=64
  [address]=64
  [hour_label]=64
  [payload]=512
  [find_criteria]=256
  [text_edit]=256
  [draw_text]=256
)

command -v clang++ >/dev/null || { echo "fuzz.sh: clang++ not found (tools/deps.sh installs it)" >&2; exit 1; }

CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G "Unix Makefiles" \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBRISVANE_FUZZ=ON -DBRISVANE_SANITIZE=address,undefined \
  -DCMAKE_C_FLAGS=-fsanitize=fuzzer-no-link -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link >/dev/null

# Targets that exist in this build (the kit targets appear once the kit does).
available=()
for t in "${!runs[@]}"; do
  [[ -f "$root/fuzz/$(echo "$t" | sed -E 's/(^|_)([a-z])/\U\2/g')Fuzzer.cpp" ]] && available+=("$t")
done
if [[ $# -gt 0 ]]; then
  wanted=("$@")
else
  mapfile -t wanted < <(printf '%s\n' "${available[@]}" | sort)
fi
[[ ${#wanted[@]} -gt 0 ]] || { echo "fuzz.sh: no fuzz targets" >&2; exit 1; }

cmake --build "$build" -j"$jobs" --target $(printf 'fuzz_%s ' "${wanted[@]}") >/dev/null

mkdir -p "$build/artifacts"
# UI targets draw on the in-memory display, with the tests' fonts and fontconfig settings.
export BRISVANE_DISPLAY=headless
export "$("$root/tools/testfonts.sh" "$build/test-fonts")"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export LSAN_OPTIONS="suppressions=$root/fuzz/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}

# fuzz_one TARGET: one bounded run; prints its verdict, answers 1 on a finding.
fuzz_one() {
  local t=$1 corpus scratch limit log start done_runs
  corpus=$root/fuzz/corpus/$t
  scratch=$build/corpus/$t
  mkdir -p "$corpus" "$scratch"
  if [[ -n "${FUZZ_SECONDS:-}" ]]; then
    limit=(-max_total_time="$FUZZ_SECONDS")
  else
    limit=(-runs="${runs[$t]}")
  fi
  log=$build/$t.log
  start=$(date +%s)
  if timeout "${FUZZ_TIMEOUT:-900}" "$build/fuzz/fuzz_$t" "${limit[@]}" -max_len="${max_len[$t]}" \
      -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 ${flags[$t]:-} \
      -artifact_prefix="$build/artifacts/$t-" "$scratch" "$corpus" >"$log" 2>&1; then
    done_runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo "?")
    echo "fuzz $t: $done_runs executions, no finding ($(( $(date +%s) - start )) s)"
  else
    { echo "fuzz $t: FAILED (log: $log)"; tail -40 "$log"; } >&2
    return 1
  fi
}

for t in "${wanted[@]}"; do
  [[ -n "${runs[$t]:-}" ]] || { echo "fuzz.sh: unknown target $t" >&2; exit 2; }
done

# The targets run side by side (each run is one process on one core).
parallel=${FUZZ_PARALLEL:-$jobs}
[[ $parallel -ge 1 ]] || parallel=1
status=0
pids=()
for t in "${wanted[@]}"; do
  while [[ $(jobs -rp | wc -l) -ge $parallel ]]; do
    wait -n || status=1
  done
  fuzz_one "$t" &
  pids+=($!)
done
for pid in "${pids[@]}"; do
  wait "$pid" || status=1
done
exit "$status"
