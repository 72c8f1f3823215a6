# Sourced by tools/pg.sh and tools/pg-faults/server.sh: what both need to make and run the
# private clusters.

# pg_bindir: the folder of PostgreSQL's programs: $PG_BINDIR, else the newest installed version,
# else the folder of the initdb on PATH. Fails when there is none.
pg_bindir() {
  if [[ -n "${PG_BINDIR:-}" ]]; then echo "$PG_BINDIR"; return; fi
  local d best=""
  for d in /usr/lib/postgresql/*/bin; do
    [[ -x "$d/initdb" ]] && best=$d   # the glob sorts; versions have two digits since 10
  done
  if [[ -n "$best" ]]; then echo "$best"; return; fi
  local initdb
  initdb=$(command -v initdb) || return 1
  dirname "$initdb"
}

# pg_tmp_parent USER: the folder to make a cluster's folder in: $TMPDIR (else /tmp), or /tmp
# when USER, the server's user (empty when it is us), cannot enter it: root's own TMPDIR may be
# closed to other users, and the server must reach its data folder.
pg_tmp_parent() {
  local user=${1:-} tmp=${TMPDIR:-/tmp}
  if [[ -n "$user" ]] && ! runuser -u "$user" -- test -x "$tmp"; then tmp=/tmp; fi
  echo "$tmp"
}
