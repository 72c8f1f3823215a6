#!/usr/bin/env bash
# Installs the Debian packages that building, testing and the demo need, and only those
# missing. Nothing is done when all are present; otherwise "apt-get update" then install,
# through sudo when not root. Every package the project needs is listed here, in one place.
#   tools/deps.sh --fonts   prints the font packages alone, one a line (the tests render with
#                           exactly their files: tools/testfonts.sh)
set -euo pipefail

# The fonts the program draws with: Latin (Liberation, DejaVu) and a fallback for CJK text.
fonts=(fonts-liberation2 fonts-dejavu-core fonts-wqy-microhei)
if [[ "${1:-}" == --fonts ]]; then
  printf '%s\n' "${fonts[@]}"
  exit 0
fi

packages=(
  # build
  cmake g++ make pkg-config git
  clang libclang-rt-14-dev
  clang-format-14   # tools/format.sh: the version .clang-format is written for
  # libraries
  libpq-dev libsdl2-dev libx11-dev libcairo2-dev libpixman-1-dev libpango1.0-dev
  libpcap-dev       # Save Packets writes with libpcap's dump API
  "${fonts[@]}"
  # the demo: xdg-open opens the program's links (the package recommends it)
  xdg-utils
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev
  postgresql postgresql-contrib
  xvfb xdotool imagemagick xclip
  gdb               # a kit test shows the stacks of a thread that never gets ready
  openbox x11-utils   # the e2e journey with a window manager (openbox; xprop sees it start)
  tcpdump           # reads the saved packets back
  python3
  openssl
  lintian
  # tools the scripts call (runuser, pkill, ps, fc-cache)
  util-linux procps fontconfig
)

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "deps.sh: installing ${missing[*]}" >&2
sudo=()
if [[ $(id -u) -ne 0 ]]; then
  command -v sudo >/dev/null || { echo "deps.sh: not root and no sudo; install: ${missing[*]}" >&2; exit 1; }
  sudo=(sudo)
fi

# Our scripts start private clusters of their own; keep the package from creating and starting
# a system-wide one, which would be left running.
conf=/etc/postgresql-common/createcluster.conf
if [[ ! -e "$conf" ]]; then
  "${sudo[@]}" mkdir -p "$(dirname "$conf")"
  echo "create_main_cluster = false" | "${sudo[@]}" tee "$conf" >/dev/null
fi

export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends \
  -o Dpkg::Options::=--force-confdef -o Dpkg::Options::=--force-confold "${missing[@]}"
