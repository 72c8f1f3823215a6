# Sourced by the scripts in tools/: long steps run in process groups of their own.
#
# step cmd args...: runs the command in its own process group and waits for it in a way that
# lets a signal to the script through at once (bash runs traps only between commands).
# end_step: in a cleanup trap, ends the step still running, with all it started.

child=""

step() {
  setsid "$@" &
  child=$!
  local status=0
  wait "$child" || status=$?
  child=""
  return "$status"
}

end_step() {
  [[ -n "$child" ]] || return 0
  kill -TERM -- "-$child" 2>/dev/null || true
  wait "$child" 2>/dev/null || true
  child=""
}
