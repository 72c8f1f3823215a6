#!/usr/bin/env bash
# Formats the C++ sources with the project's .clang-format, by the clang-format version it is
# written for (tools/deps.sh installs it).
#   tools/format.sh [FILE...]          formats the files in place (all sources when none is named)
#   tools/format.sh --check [FILE...]  changes nothing; names every file that is not formatted,
#                                      shows how it differs and exits 1 (CI=true tools/test.sh
#                                      runs it before building)
# The sources are the *.cpp and *.h files that git knows of or would add (not the ignored build
# folders); outside a git checkout, those of the tree outside build folders.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
clang_format=clang-format-14

die() { echo "format.sh: $*" >&2; exit 2; }

check=false
if [[ "${1:-}" == --check ]]; then
  check=true
  shift
fi
command -v "$clang_format" >/dev/null || die "$clang_format not found: run tools/deps.sh"

files=("$@")
if [[ ${#files[@]} -eq 0 ]]; then
  if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    mapfile -t files < <(git ls-files --cached --others --exclude-standard -- '*.cpp' '*.h')
  else
    mapfile -t files < <(find . \( -name 'build' -o -name 'build-*' -o -name '.git' \) -prune -o \
                           -type f \( -name '*.cpp' -o -name '*.h' \) -print | sed 's|^\./||' | sort)
  fi
fi
existing=()
for f in "${files[@]}"; do
  [[ -f "$f" ]] && existing+=("$f")   # a file deleted but not yet committed is no longer there
done
[[ ${#existing[@]} -gt 0 ]] || exit 0

if ! $check; then
  printf '%s\0' "${existing[@]}" | xargs -0 -n 16 -P "$(nproc)" "$clang_format" -i --style=file
  exit 0
fi

# One clang-format a file, several at once; the names of those it would change, in order.
mapfile -t bad < <(printf '%s\0' "${existing[@]}" |
  xargs -0 -n 1 -P "$(nproc)" sh -c '"$0" --style=file --dry-run --Werror "$1" >/dev/null 2>&1 || echo "$1"' \
    "$clang_format" | sort)
[[ ${#bad[@]} -eq 0 ]] && exit 0

echo "format.sh: ${#bad[@]} of ${#existing[@]} files are not formatted as .clang-format says:" >&2
printf '  %s\n' "${bad[@]}" >&2
for f in "${bad[@]}"; do
  "$clang_format" --style=file "$f" | diff -u --label "$f" --label "$f (formatted)" "$f" - | head -40 >&2 || true
done
echo "format.sh: tools/format.sh ${bad[*]} formats them" >&2
exit 1
