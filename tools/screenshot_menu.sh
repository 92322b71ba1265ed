#!/usr/bin/env bash
# Screenshots of the menu's framework window under Xvfb, for people to look at:
#   panel.png   the first panel of an example input file (default DIFFEQ.INP)
#   output.png  the same file after Run, with the program output viewer in front
#   menu.png    the window's default menu bar with its first popup open
#
#   tools/screenshot_menu.sh [BUILD_DIR [OUT_DIR [INPUT_FILE_NAME]]]
#
# Works on a copy of examples/root (the menu writes its settings back into the menu files).
# Needs xvfb-run and ImageMagick's import (Debian packages xvfb and imagemagick).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$top/build}
out=${2:-$build/screenshots}
input=${3:-DIFFEQ.INP}
mkdir -p "$out"
out=$(cd "$out" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$top/examples/root" "$work/root"
export TL_BIN="$build/bin"

shoot() {  # MODE PNG
  xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
    "$0" "$1" "$2" "$3" & app=$!
    sleep 4
    import -window root "$4"
    kill $app; wait $app 2>/dev/null || true
  ' "$build/bin/tl_framewin" "$work/root" "\${TL}/INP/$input" "$1" "$2"
}

shoot panel "$out/panel.png"
shoot output "$out/output.png"
shoot menu "$out/menu.png"
echo "screenshots: $out/panel.png $out/output.png $out/menu.png"
