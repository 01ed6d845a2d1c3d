#!/usr/bin/env bash
# Runs a command on an X server of its own, so that real input (xdotool) cannot reach or come
# from the windows of tests running at the same time:  own_x.sh [--wm] command [args...]
# With --wm, openbox manages the windows. The server and the window manager stop with it.
# The server does not reset when its last client leaves, so a program started right after
# another finds it.
set -euo pipefail
wm=0
if [ "${1:-}" = "--wm" ]; then wm=1; shift; fi
if ! command -v Xvfb >/dev/null || { [ $wm -eq 1 ] && ! command -v openbox >/dev/null; }; then
  echo "no Xvfb or openbox: skipped"
  exit 77
fi
state=$(mktemp -d "${TMPDIR:-/tmp}/own-x.XXXXXX")
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$state"
}
trap cleanup EXIT
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$state/display" >"$state/xvfb.log" 2>&1 &
pids+=($!)
for _ in $(seq 1 100); do [ -s "$state/display" ] && break; sleep 0.05; done
[ -s "$state/display" ] || { echo "the X server did not start" >&2; exit 1; }
export DISPLAY=":$(head -n 1 "$state/display")"
if [ $wm -eq 1 ]; then
  HOME="$state" openbox --sm-disable >"$state/openbox.log" 2>&1 &
  pids+=($!)
  for _ in $(seq 1 100); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q window && break; sleep 0.05; done
  sleep 0.5   # openbox names itself before it manages windows
fi
"$@"
