#!/usr/bin/env bash
# screenshots_product.sh [BUILD_DIR [OUT_DIR [POINTS]]]: PNG pictures of the menu's main window
# (on a copy of examples/root) and of one graph window of each kind, taken under Xvfb with
# ImageMagick's import, for people to look at; with POINTS the graph windows once more with the
# application font at that size (graph-KIND-POINTS.png). With openbox installed the windows
# carry its frames, so that their captions show. Needs xvfb, x11-utils and imagemagick.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$top/build}
out=${2:-$build/screenshots}
points=${3:-}
bin="$build/bin"
for tool in Xvfb xwininfo import; do
  command -v "$tool" >/dev/null || { echo "missing $tool (apt-get install xvfb x11-utils imagemagick)" >&2; exit 1; }
done
[ -x "$bin/tl_menu" ] && [ -x "$bin/tl_plot_gallery" ] || { echo "build first: $bin/tl_menu, tl_plot_gallery" >&2; exit 1; }
mkdir -p "$out"
. "$top/tools/xvfb-session.sh"
xvfb_session 91 1280x1024x24
wm=""
if command -v openbox >/dev/null; then
  openbox >/dev/null 2>&1 &
  wm=$!
  trap '[ -n "$wm" ] && kill "$wm" 2>/dev/null; xvfb_cleanup' EXIT
fi

# Id of the top-level window titled TITLE, once it is mapped (empty after 10 s).
window_id() {
  local id=""
  for _ in $(seq 100); do
    id=$(xwininfo -root -tree 2>/dev/null | awk -v t="\"$1\":" -v p="\"$1 | " '$2 == t || index($0, p) { print $1; exit }')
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
    # Under a window manager the picture takes the frame with the caption.
    local frame
    frame=$(xwininfo -tree -id "$id" 2>/dev/null | awk '/Parent window id:/ { print $4; exit }')
    if [ -n "$wm" ] && [ -n "$frame" ] && ! xwininfo -tree -id "$id" | grep -q 'Parent window id: .*(the root window)'; then
      id=$frame
    fi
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
  [ -z "$points" ] || shoot "$kind" "graph-$kind-$points" "$bin/tl_plot_gallery" "$work/tables" "$kind" "$points"
done
