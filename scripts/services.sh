#!/usr/bin/env bash
# Starts or stops what the tests need: a virtual X server and a CUPS server with a PDF queue.
#   services.sh start <state dir>   prints the environment to use (DISPLAY=...)
#   services.sh stop <state dir>
set -euo pipefail
action=$1
state=$2
mkdir -p "$state"
if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi

start_x() {
  for n in $(seq 90 120); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
    Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >"$state/xvfb.log" 2>&1 &
    echo $! >"$state/xvfb.pid"
    for _ in $(seq 1 50); do
      if DISPLAY=":$n" xdpyinfo >/dev/null 2>&1; then echo ":$n" >"$state/display"; return 0; fi
      sleep 0.1
    done
    kill "$(cat "$state/xvfb.pid")" 2>/dev/null || true
  done
  echo "no virtual X server could be started" >&2
  return 1
}

start_cups() {
  if ! lpstat -r 2>/dev/null | grep -q "is running"; then
    $sudo cupsd
    for _ in $(seq 1 50); do lpstat -r 2>/dev/null | grep -q "is running" && break; sleep 0.1; done
    echo started >"$state/cupsd.started"
  fi
  if ! lpstat -p PDF >/dev/null 2>&1; then
    $sudo lpadmin -p PDF -E -v cups-pdf:/ -m lsb/usr/cups-pdf/CUPS-PDF_opt.ppd 2>/dev/null
  fi
  $sudo lpadmin -d PDF
}

stop_all() {
  if [ -f "$state/xvfb.pid" ]; then kill "$(cat "$state/xvfb.pid")" 2>/dev/null || true; rm -f "$state/xvfb.pid"; fi
  if [ -f "$state/cupsd.started" ]; then
    $sudo kill "$(cat /run/cups/cupsd.pid 2>/dev/null)" 2>/dev/null || true
    rm -f "$state/cupsd.started"
  fi
}

case "$action" in
  start) start_x; start_cups; echo "DISPLAY=$(cat "$state/display")" ;;
  stop) stop_all ;;
  *) echo "usage: services.sh start|stop <state dir>" >&2; exit 2 ;;
esac
