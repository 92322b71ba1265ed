#!/usr/bin/env bash
# screenshots_product.sh [BUILD_DIR [OUT_DIR]]: PNG pictures of the menu's main window (on a
# copy of examples/root) and of one graph window of each kind, taken under Xvfb with
# ImageMagick's import, for people to look at. Needs xvfb, x11-utils and imagemagick.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$top/build}
out=${2:-$build/screenshots}
bin="$build/bin"
for tool in Xvfb xwininfo import; do
  command -v "$tool" >/dev/null || { echo "missing $tool (apt-get install xvfb x11-utils imagemagick)" >&2; exit 1; }
done
[ -x "$bin/tl_menu" ] && [ -x "$bin/tl_plot_gallery" ] || { echo "build first: $bin/tl_menu, tl_plot_gallery" >&2; exit 1; }
mkdir -p "$out"
. "$top/tools/xvfb-session.sh"
xvfb_session 91 1280x1024x24

# Id of the top-level window titled TITLE, once it is mapped (empty after 10 s).
window_id() {
  local id=""
  for _ in $(seq 100); do
    id=$(xwininfo -root -tree 2>/dev/null | awk -v t="\"$1\":" '$2 == t { print $1; exit }')
    if [ -n "$id" ] && xwininfo -id "$id" 2>/dev/null | grep -q 'IsViewable'; then echo "$id"; return; fi
    sleep 0.1
  done
}

# Starts a program in the background, waits for its window TITLE and takes the picture NAME.
shoot() {
  local title=$1 name=$2
  shift 2
  "$@" >"$work/$name.log" 2>&1 &
  app=$!
  local id
  id=$(window_id "$title")
  if [ -z "$id" ]; then
    echo "no window \"$title\" (see $work/$name.log)" >&2
    cat "$work/$name.log" >&2
  else
    sleep 0.7  # let it paint
    import -window "$id" "$out/$name.png"
    echo "$out/$name.png"
  fi
  kill "$app" 2>/dev/null || true
  wait "$app" 2>/dev/null || true
  app=""
}

# The main window on a copy of the example root (the menu writes its settings back).
cp -r "$top/examples/root" "$work/root"
export TL_BIN="$bin"
shoot "Taurelon" mainwin "$bin/tl_menu" "$work/root"

for kind in $("$bin/tl_plot_gallery" --list); do
  shoot "$kind" "graph-$kind" "$bin/tl_plot_gallery" "$work/tables" "$kind"
done
