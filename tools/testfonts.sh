#!/usr/bin/env bash
# Makes the fontconfig configuration that tests, benchmarks and the screenshots they take draw
# with, so that no font installed on the machine and no system or user setting moves a pixel:
#   tools/testfonts.sh DIR
# DIR/files holds links to exactly the font files of the font packages tools/deps.sh installs
# (as dpkg lists them; a font folder such as truetype/dejavu is shared by several packages, so
# folders are not enough), one folder a package. DIR/fonts.conf reads only DIR/files, keeps its
# cache in DIR/cache, includes no system or user configuration, and says itself which fonts
# stand for the generic families and how glyphs are rendered. Prints the line
# FONTCONFIG_FILE=DIR/fonts.conf. The program itself keeps the user's fontconfig.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
die() { echo "testfonts.sh: $*" >&2; exit 1; }

[[ $# -eq 1 && -n "$1" ]] || die "usage: tools/testfonts.sh DIR"
mkdir -p "$1"
dir=$(cd "$1" && pwd)
case "$dir" in *[\<\>\&\"\']*) die "the folder's name must not hold any of <>&\"': $dir" ;; esac

# What the links should be: "package file" lines, sorted.
wanted=$(
  "$root/tools/deps.sh" --fonts | while read -r package; do
    status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
    [[ "$status" == "install ok installed" ]] || die "$package is not installed (tools/deps.sh installs it)"
    dpkg-query -L "$package" | while read -r file; do
      if [[ "$file" == /usr/share/fonts/* && -f "$file" && ! -L "$file" ]]; then echo "$package $file"; fi
    done
  done | LC_ALL=C sort
)
[[ -n "$wanted" ]] || die "the font packages list no font files"

conf=$(cat <<EOF
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<!-- Made by tools/testfonts.sh: the fonts of tools/deps.sh and nothing else. -->
<fontconfig>
  <dir>$dir/files</dir>
  <cachedir>$dir/cache</cachedir>
  <config><rescan><int>0</int></rescan></config>

  <!-- Other spellings of the generic names. -->
  <match target="pattern">
    <test qual="any" name="family"><string>sans</string></test>
    <edit name="family" mode="assign" binding="same"><string>sans-serif</string></edit>
  </match>
  <match target="pattern">
    <test qual="any" name="family"><string>mono</string></test>
    <edit name="family" mode="assign" binding="same"><string>monospace</string></edit>
  </match>
  <!-- A family that names no generic one falls back to sans-serif. -->
  <match target="pattern">
    <test qual="all" name="family" compare="not_eq"><string>sans-serif</string></test>
    <test qual="all" name="family" compare="not_eq"><string>serif</string></test>
    <test qual="all" name="family" compare="not_eq"><string>monospace</string></test>
    <edit name="family" mode="append_last"><string>sans-serif</string></edit>
  </match>
  <!-- The generic names: Latin first, then the CJK fallback. -->
  <alias binding="same">
    <family>sans-serif</family>
    <prefer><family>Liberation Sans</family><family>DejaVu Sans</family><family>WenQuanYi Micro Hei</family></prefer>
  </alias>
  <alias binding="same">
    <family>serif</family>
    <prefer><family>Liberation Serif</family><family>DejaVu Serif</family><family>WenQuanYi Micro Hei</family></prefer>
  </alias>
  <alias binding="same">
    <family>monospace</family>
    <prefer><family>Liberation Mono</family><family>DejaVu Sans Mono</family><family>WenQuanYi Micro Hei Mono</family></prefer>
  </alias>

  <!-- Rendering, said here rather than left to /etc/fonts/conf.d: grey antialiasing, slight
       hinting, no subpixel order, outlines rather than embedded bitmaps. -->
  <match target="pattern">
    <edit name="antialias" mode="assign"><bool>true</bool></edit>
    <edit name="hinting" mode="assign"><bool>true</bool></edit>
    <edit name="hintstyle" mode="assign"><const>hintslight</const></edit>
    <edit name="autohint" mode="assign"><bool>false</bool></edit>
    <edit name="rgba" mode="assign"><const>none</const></edit>
    <edit name="lcdfilter" mode="assign"><const>lcddefault</const></edit>
    <edit name="embeddedbitmap" mode="assign"><bool>false</bool></edit>
  </match>
  <!-- Slanted and emboldened faces for fonts without an italic or a bold one. -->
  <match target="font">
    <test name="slant"><const>roman</const></test>
    <test target="pattern" name="slant" compare="not_eq"><const>roman</const></test>
    <edit name="matrix" mode="assign">
      <times><name>matrix</name><matrix><double>1</double><double>0.2</double><double>0</double><double>1</double></matrix></times>
    </edit>
    <edit name="slant" mode="assign"><const>oblique</const></edit>
  </match>
  <match target="font">
    <test name="weight" compare="less_eq"><const>medium</const></test>
    <test target="pattern" name="weight" compare="more_eq"><const>bold</const></test>
    <edit name="embolden" mode="assign"><bool>true</bool></edit>
    <edit name="weight" mode="assign"><const>bold</const></edit>
  </match>
  <selectfont><rejectfont><pattern><patelt name="scalable"><bool>false</bool></patelt></pattern></rejectfont></selectfont>
</fontconfig>
EOF
)

# Made again only when something changed, so that the cache stays valid between runs. The new
# folder is filled beside the old one and put in its place at the end.
if [[ ! -d "$dir/files" || "$(cat "$dir/manifest" 2>/dev/null)" != "$wanted" ||
  "$(cat "$dir/fonts.conf" 2>/dev/null)" != "$conf" ]]; then
  new=$(mktemp -d "$dir/new.XXXXXX")
  chmod 755 "$new" # tests run some programs as another user, who must see the fonts too
  while read -r package file; do
    mkdir -p "$new/$package"
    ln -s "$file" "$new/$package/$(basename "$file")"
  done <<<"$wanted"
  rm -rf "$dir/files" "$dir/cache"
  mv "$new" "$dir/files"
  printf '%s\n' "$conf" >"$dir/fonts.conf"
  printf '%s\n' "$wanted" >"$dir/manifest"
fi
chmod 755 "$dir/files"  # also in a folder made before the line above
# Fill the cache once here rather than in every process that draws.
FONTCONFIG_FILE=$dir/fonts.conf fc-cache "$dir/files" >/dev/null 2>&1 ||
  die "fc-cache failed on $dir/fonts.conf"
echo "FONTCONFIG_FILE=$dir/fonts.conf"
