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
# Everything started is stopped on every exit path, Ctrl-C included: the tests run in a PID
# namespace of their own where the system allows one, so that the servers, X servers and
# programs that tests start end with them even when a test is killed before it cleans up.
# Every test (and what it starts) draws with the fonts and fontconfig settings of
# tools/testfonts.sh, set by ctest itself (tests/CMakeLists.txt), so a bare ctest does too.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
jobs=$(nproc)

source tools/lib/step.sh

# The test phase (internal: "test.sh --tests PRESET... -- CTEST_ARGS..."): a private
# PostgreSQL and an Xvfb, then ctest for each build; both are stopped on every exit path.
run_tests() {
  local presets=()
  while [[ "$1" != -- ]]; do presets+=("$1"); shift; done
  shift
  xvfb_pid=""
  scratch=""
  cleanup() {
    local status=$?
    trap - EXIT INT TERM
    end_step
    [[ -n "$xvfb_pid" ]] && { kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true; }
    [[ -n "${BRISVANE_PGDATA:-}" ]] && { tools/pg.sh stop || true; }
    [[ -n "$scratch" ]] && rm -rf "$scratch"
    exit "$status"
  }
  trap cleanup EXIT
  trap 'exit 130' INT
  trap 'exit 143' TERM

  scratch=$(mktemp -d "${TMPDIR:-/tmp}/brisvane-test.XXXXXX")
  eval "$(tools/pg.sh start)"
  export PGHOST PGPORT PGUSER BRISVANE_PGDATA

  # Xvfb picks a free display itself and writes its number to the descriptor we give it. Keys
  # repeat only after a minute held (a busy machine can hold xdotool up between press and release).
  Xvfb -displayfd 3 -screen 0 1600x1200x24 -nolisten tcp -noreset -ardelay 60000 3>"$scratch/display" \
    >"$scratch/xvfb.log" 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 1 200); do
    [[ -s "$scratch/display" ]] && break
    kill -0 "$xvfb_pid" 2>/dev/null || { cat "$scratch/xvfb.log" >&2; echo "test.sh: Xvfb did not start" >&2; exit 1; }
    sleep 0.05
  done
  [[ -s "$scratch/display" ]] || { echo "test.sh: Xvfb gave no display" >&2; exit 1; }
  export DISPLAY=":$(tr -dc 0-9 <"$scratch/display")"

  # The desktop scale of whoever runs the tests stays out of them (the tests that want one set it).
  unset BRISVANE_SCALE GDK_SCALE

  local supp=$root/tools/sanitizers
  export ASAN_OPTIONS="detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1:check_initialization_order=1"
  export LSAN_OPTIONS="suppressions=$supp/lsan.supp:print_suppressions=0"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
  export TSAN_OPTIONS="suppressions=$supp/tsan.supp:halt_on_error=1:second_deadlock_stack=1"

  local status=0 preset run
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
  exit "$status"
}

if [[ "${1:-}" == --tests ]]; then
  shift
  run_tests "$@"
fi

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

# A PID namespace for the test phase: when its first process (the test phase's shell) ends,
# the kernel ends every process left in it. As root a plain one; otherwise inside a user
# namespace that maps our own user, where the system allows that.
isolate=()
if [[ $(id -u) -eq 0 ]]; then
  ns=(unshare --pid --fork --mount-proc)
else
  ns=(unshare --user --map-current-user --pid --fork --mount-proc)
fi
if "${ns[@]}" true 2>/dev/null; then
  isolate=("${ns[@]}")
else
  echo "test.sh: no PID namespace here; a test killed before it cleans up may leave processes" >&2
fi

# The test phase keeps its temporary files in a folder of its own (open to all, like /tmp, so
# that the server's user can use it too), removed at the end, so that a test killed before it
# cleaned up leaves nothing behind. Every cluster that tools/pg.sh makes there is listed, so
# that one whose server is still running (without a namespace) is stopped first.
run_tmp=$(mktemp -d "${TMPDIR:-/tmp}/brisvane-run.XXXXXX")
chmod 1777 "$run_tmp"
registry=$run_tmp/clusters
: >"$registry"
export BRISVANE_PG_REGISTRY=$registry

remove_clusters() {
  local dir
  while read -r dir; do
    [[ -n "$dir" && -f "$dir/.brisvane-private-cluster" ]] || continue
    if grep -qsaF "$dir/db" /proc/[0-9]*/cmdline 2>/dev/null; then
      BRISVANE_PGDATA=$dir tools/pg.sh stop || true   # still running: not in a namespace
    else
      rm -rf "$dir"
    fi
  done <"$registry"
  : >"$registry"
}

outer_cleanup() {
  local status=$?
  trap - EXIT INT TERM
  if [[ -n "$child" ]]; then
    # Let the test phase stop its servers, then end whatever is left.
    local target=$child
    if [[ ${#isolate[@]} -gt 0 ]]; then
      target=$(pgrep -o -P "$child" || true)   # the namespace's first process
    fi
    [[ -n "$target" ]] && kill -TERM "$target" 2>/dev/null || true
    for _ in $(seq 1 300); do
      kill -0 "$child" 2>/dev/null || break
      sleep 0.1
    done
    if kill -0 "$child" 2>/dev/null; then
      [[ -n "$target" ]] && kill -KILL "$target" 2>/dev/null || true
      kill -KILL -- "-$child" 2>/dev/null || true
    fi
    wait "$child" 2>/dev/null || true
  fi
  remove_clusters
  rm -rf "$run_tmp"
  exit "$status"
}
trap outer_cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

tools/deps.sh

if $ci; then
  echo "== format"
  tools/format.sh --check
fi

for preset in "${presets[@]}"; do
  echo "== build: $preset"
  step cmake --preset "$preset" "${configure_args[@]}" >/dev/null
  step cmake --build --preset "$preset" -j"$jobs"
done

status=0
step env TMPDIR="$run_tmp" "${isolate[@]}" "$root/tools/test.sh" --tests "${presets[@]}" -- "$@" || status=$?
remove_clusters

# The fuzz targets, each a fixed number of executions (bounded in time as well); not when
# the arguments pick some tests or builds.
if [[ $# -eq 0 && ${#chosen[@]} -eq 0 ]]; then
  echo "== fuzz"
  FUZZ_JOBS=$jobs step tools/fuzz.sh || status=$?
fi
exit "$status"
