# Sourced by the screenshot tools: xvfb_session FIRST_DISPLAY GEOMETRY starts Xvfb on the
# first free display from FIRST_DISPLAY with a screen of GEOMETRY (e.g. 1024x768x24),
# exports DISPLAY, makes the scratch folder $work and, on exit, ends the program whose
# process id the caller keeps in $app, Xvfb, and removes $work. Needs Xvfb and xwininfo.
xvfb_session() {
  work=$(mktemp -d)
  local n=$1
  while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
  Xvfb ":$n" -screen 0 "$2" -nolisten tcp >/dev/null 2>&1 &
  xvfb=$!
  app=""
  trap xvfb_cleanup EXIT
  export DISPLAY=":$n"
  for _ in $(seq 50); do xwininfo -root >/dev/null 2>&1 && break; sleep 0.1; done
}

xvfb_cleanup() {
  [ -n "$app" ] && kill "$app" 2>/dev/null || true
  kill "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
