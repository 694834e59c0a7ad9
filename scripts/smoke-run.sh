#!/usr/bin/env bash
# Proves the README's run command: runs scripts/run.sh (release build, then the
# program) on a virtual X display, waits for the main window to be mapped, asks
# the program to close with SIGTERM and checks that it ends with status 0.
set -euo pipefail
cd "$(dirname "$0")/.."
TITLE="Plexotrace"
# The release build of a fresh clone is part of the wait for the window.
START_SECONDS=${PLEXO_SMOKE_START_SECONDS:-900}
CLOSE_SECONDS=${PLEXO_SMOKE_CLOSE_SECONDS:-30}
if [ -z "${PLEXO_SMOKE_DISPLAY:-}" ]; then
  bash scripts/install-deps.sh
  export PLEXO_SMOKE_DISPLAY=1
  exec xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" bash "$0" "$@"
fi
export QT_QPA_PLATFORM=xcb
bash scripts/run.sh &
pid=$!
if ! timeout "$START_SECONDS" xdotool search --sync --onlyvisible --name "^${TITLE}\$" >/dev/null; then
  echo "smoke run: no window \"$TITLE\" within $START_SECONDS s" >&2
  kill -KILL "$pid" 2>/dev/null || true
  exit 1
fi
echo "smoke run: window \"$TITLE\" is shown; sending SIGTERM"
kill -TERM "$pid"
status=0
timeout "$CLOSE_SECONDS" tail --pid="$pid" -f /dev/null || status=$?
if [ "$status" -ne 0 ]; then
  echo "smoke run: the program did not end within $CLOSE_SECONDS s of SIGTERM" >&2
  kill -KILL "$pid" 2>/dev/null || true
  exit 1
fi
wait "$pid" || status=$?
if [ "$status" -ne 0 ]; then
  echo "smoke run: the program ended with status $status" >&2
  exit 1
fi
echo "smoke run: the program closed cleanly"
