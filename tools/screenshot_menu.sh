#!/usr/bin/env bash
# Screenshots of the menu's framework window under Xvfb, for people to look at:
#   panel.png           the first panel of an example input file (default DIFFEQ.INP)
#   output.png          the same file after Run, with the program output viewer in front
#   menu.png            the window's default menu bar with its first popup open
#   PROGRAM-N.png       every panel N of the input files of DIFFEQ, FITKEP, LOWDYN and NBODIX,
#                       in the window size and fonts of the example menu files
#
#   tools/screenshot_menu.sh [BUILD_DIR [OUT_DIR [INPUT_FILE_NAME]]]
#
# Works on a copy of examples/root (the menu writes its settings back into the menu files).
# Needs Xvfb, xwininfo and ImageMagick's import (Debian packages xvfb, x11-utils and
# imagemagick).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$top/build}
out=${2:-$build/screenshots}
input=${3:-DIFFEQ.INP}
bin="$build/bin"
for tool in Xvfb xwininfo import; do
  command -v "$tool" >/dev/null || { echo "missing $tool (apt-get install xvfb x11-utils imagemagick)" >&2; exit 1; }
done
[ -x "$bin/tl_framewin" ] || { echo "build first: $bin/tl_framewin" >&2; exit 1; }
mkdir -p "$out"
out=$(cd "$out" && pwd)
. "$top/tools/xvfb-session.sh"
xvfb_session 81 1024x768x24

# Id of the mapped main window of tl_framewin, told by its window class (empty after 10 s). The picture is taken
# only once the window exists: an import started earlier would wait for a mouse selection.
window_id() {
  local id=""
  for _ in $(seq 100); do
    id=$(xwininfo -root -tree 2>/dev/null | awk '/\("tl_framewin" "tl_framewin"\)/ { print $1; exit }')
    if [ -n "$id" ] && xwininfo -id "$id" 2>/dev/null | grep -q 'IsViewable'; then echo "$id"; return; fi
    sleep 0.1
  done
}

# shoot PNG INPUT_FILE [MODE [N]]: starts the framework window on a fresh copy of the example
# root, waits for it and takes the picture of the whole screen (the window and any viewer or
# popup in front of it).
shoot() {
  local png=$1 file=$2
  shift 2
  rm -rf "$work/root"
  cp -r "$top/examples/root" "$work/root"
  TL_BIN="$bin" "$bin/tl_framewin" "$work/root" "\${TL}/INP/$file" "$@" >"$work/log" 2>&1 &
  app=$!
  local id
  id=$(window_id)
  if [ -z "$id" ]; then
    echo "no window for $file $* (log follows)" >&2
    cat "$work/log" >&2
  else
    sleep 1.5  # let it lay out and paint (and run, for "output")
    import -window root "$png"
    echo "$png"
  fi
  kill "$app" 2>/dev/null || true
  wait "$app" 2>/dev/null || true
  app=""
}

shoot "$out/panel.png" "$input" panel
shoot "$out/output.png" "$input" output
shoot "$out/menu.png" "$input" menu

# Every panel of the four programs' input files.
for program in DIFFEQ FITKEP LOWDYN NBODIX; do
  count=$(grep -c 'BEGIN_PANEL' "$top/examples/root/INP/$program.INP")
  for i in $(seq "$count"); do
    shoot "$out/$program-$i.png" "$program.INP" panel "$i"
  done
done
