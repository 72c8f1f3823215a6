#!/usr/bin/env bash
# Builds Brisvane and runs every test: installs what is missing, configures and builds the
# default preset, starts a private PostgreSQL (tools/pg.sh) and an X server (Xvfb) for the
# end-to-end tests, runs ctest and exits with its status. Arguments go to ctest, so
#   tools/test.sh -R db.SchemaTest
# runs one test. After a full run, every fuzz target runs its fixed number of executions
# (tools/fuzz.sh; the soak tests are part of ctest, label "soak"). With CI=true warnings are
# errors, and the address+undefined and thread sanitizer builds are built and tested as well.
# Leading "--preset NAME" options (default, asan, tsan; repeatable) choose the builds instead:
#   tools/test.sh --preset asan -R db
# Everything started is stopped on every exit path, Ctrl-C included.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"

jobs=$(nproc)
ci=false
[[ "${CI:-}" == true ]] && ci=true

presets=(default)
configure_args=()
if $ci; then
  presets+=(asan tsan)
  configure_args+=(-DBRISVANE_WERROR=ON)
fi
chosen=()
while [[ $# -ge 2 && "$1" == --preset ]]; do
  chosen+=("$2")
  shift 2
done
[[ ${#chosen[@]} -gt 0 ]] && presets=("${chosen[@]}")

xvfb_pid=""
child=""
scratch=""
cleanup() {
  local status=$?
  trap - EXIT INT TERM
  if [[ -n "$child" ]]; then
    kill -TERM -- "-$child" 2>/dev/null || true
    wait "$child" 2>/dev/null || true
  fi
  [[ -n "$xvfb_pid" ]] && { kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true; }
  [[ -n "${BRISVANE_PGDATA:-}" ]] && { tools/pg.sh stop || true; }
  [[ -n "$scratch" ]] && rm -rf "$scratch"
  exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# step cmd args...: runs a long step in its own process group, so that a signal to this script
# ends the step and everything it started (see cleanup), even while the step is busy.
step() {
  setsid "$@" &
  child=$!
  local status=0
  wait "$child" || status=$?
  child=""
  return "$status"
}

tools/deps.sh

for preset in "${presets[@]}"; do
  echo "== build: $preset"
  step cmake --preset "$preset" "${configure_args[@]}" >/dev/null
  step cmake --build --preset "$preset" -j"$jobs"
done

scratch=$(mktemp -d "${TMPDIR:-/tmp}/brisvane-test.XXXXXX")
eval "$(tools/pg.sh start)"
export PGHOST PGPORT PGUSER BRISVANE_PGDATA

# Xvfb picks a free display itself and writes its number to the descriptor we give it.
Xvfb -displayfd 3 -screen 0 1600x1200x24 -nolisten tcp -noreset 3>"$scratch/display" \
  >"$scratch/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 1 200); do
  [[ -s "$scratch/display" ]] && break
  kill -0 "$xvfb_pid" 2>/dev/null || { cat "$scratch/xvfb.log" >&2; echo "test.sh: Xvfb did not start" >&2; exit 1; }
  sleep 0.05
done
[[ -s "$scratch/display" ]] || { echo "test.sh: Xvfb gave no display" >&2; exit 1; }
export DISPLAY=":$(tr -dc 0-9 <"$scratch/display")"

supp=$root/tools/sanitizers
export ASAN_OPTIONS="detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1:check_initialization_order=1"
export LSAN_OPTIONS="suppressions=$supp/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export TSAN_OPTIONS="suppressions=$supp/tsan.supp:halt_on_error=1:second_deadlock_stack=1"

status=0
for preset in "${presets[@]}"; do
  echo "== test: $preset"
  run=(ctest --test-dir "build/$preset" --output-on-failure -j"$jobs" "$@")
  # ThreadSanitizer cannot map its shadow memory under some address layouts; without address
  # randomisation it always can. setarch is refused in some containers, so only where it works.
  if [[ $preset == tsan ]] && setarch "$(uname -m)" -R true 2>/dev/null; then
    run=(setarch "$(uname -m)" -R "${run[@]}")
  fi
  step "${run[@]}" || status=$?
done

# The fuzz targets, each a fixed number of executions (bounded in time as well); not when
# the arguments pick some tests or builds.
if [[ $# -eq 0 && ${#chosen[@]} -eq 0 ]]; then
  echo "== fuzz"
  FUZZ_JOBS=$jobs step tools/fuzz.sh || status=$?
fi
exit "$status"
