#!/usr/bin/env bash
# Runs a GUI test program on its own virtual X display with a window manager
# (openbox) on Qt's xcb platform, where stacking and modality are real.
# Usage: desktop-test.sh PROGRAM [ARGUMENTS...]
set -euo pipefail
if [ -z "${PLEXO_DESKTOP_DISPLAY:-}" ]; then
  export PLEXO_DESKTOP_DISPLAY=1
  exec xvfb-run -a -s "-screen 0 1600x1000x24 -nolisten tcp" bash "$0" "$@"
fi
openbox --sm-disable >/dev/null 2>&1 &
wm=$!
trap 'kill "$wm" 2>/dev/null || true' EXIT
# The window manager is ready once it names itself on the root window.
for _ in $(seq 1 200); do
  if xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; then break; fi
  sleep 0.05
done
if ! xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; then
  echo "desktop test: the window manager did not start" >&2
  exit 1
fi
export QT_QPA_PLATFORM=xcb
"$@"
