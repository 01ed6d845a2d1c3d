#!/usr/bin/env bash
# Starts or stops what the tests need: a virtual X server and a CUPS server of the run's own with a
# PDF queue. Nothing of the host's is used or changed: not its X displays, not its cupsd, not its
# printers or default printer. Everything lives in the state folder, and stop ends exactly the
# processes start began.
#   services.sh start <state dir>   prints one line of variables to export:
#                                   DISPLAY=... CUPS_SERVER=... LUMIVANE_PDF_DIR=...
#   services.sh stop <state dir>
#
# The CUPS server listens only on <state>/cups/cups.sock (CUPS_SERVER names that socket), keeps its
# configuration, spool, cache and logs under <state>/cups, and has one queue, PDF, which is its
# default. The cups-pdf backend reads its settings from a fixed path under /etc/cups, so the server
# runs in a mount namespace of its own in which the run's cups-pdf.conf is bound over that path:
# the host's file is never written. Finished PDFs land in LUMIVANE_PDF_DIR.
set -euo pipefail
action=$1
state=$(mkdir -p "$2" && cd "$2" && pwd)
if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi

cups="$state/cups"
pdf_dir="$state/pdf"
socket="$cups/cups.sock"
host_pdf_conf=/etc/cups/cups-pdf.conf
pdf_ppd=/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd

# Xvfb picks a free display itself (-displayfd), so parallel runs never race for a number.
start_x() {
  local fifo="$state/xvfb.displayfd" n=""
  rm -f "$fifo" && mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$fifo" >"$state/xvfb.log" 2>&1 &
  echo $! >"$state/xvfb.pid"
  read -r -t 10 n <"$fifo" || true
  rm -f "$fifo"
  if [ -z "$n" ] || ! DISPLAY=":$n" xdpyinfo >/dev/null 2>&1; then
    echo "no virtual X server could be started (see $state/xvfb.log)" >&2
    return 1
  fi
  echo ":$n" >"$state/display"
}

write_cups_config() {
  mkdir -p "$cups"/{etc/ppd,spool/tmp,cache,run,log,pdf-spool,gs-tmp} "$pdf_dir"
  chmod 0755 "$state" "$cups" "$cups"/{etc,etc/ppd,run,log}
  chmod 0710 "$cups/spool" && chmod 1777 "$cups/spool/tmp" "$cups/gs-tmp"
  chgrp lp "$cups/spool" "$cups/cache" 2>/dev/null || true
  cat >"$cups/etc/cupsd.conf" <<EOF
LogLevel warn
MaxLogSize 0
Listen $socket
Browsing Off
WebInterface No
DefaultShared No
<Policy default>
  JobPrivateAccess default
  JobPrivateValues default
  SubscriptionPrivateAccess default
  SubscriptionPrivateValues default
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
EOF
  cat >"$cups/etc/cups-files.conf" <<EOF
ServerRoot $cups/etc
RequestRoot $cups/spool
TempDir $cups/spool/tmp
CacheDir $cups/cache
StateDir $cups/run
ErrorLog $cups/log/error_log
AccessLog $cups/log/access_log
PageLog $cups/log/page_log
SystemGroup root
EOF
  cat >"$cups/etc/cups-pdf.conf" <<EOF
Out $pdf_dir
AnonDirName $pdf_dir
Spool $cups/pdf-spool
GSTmp $cups/gs-tmp
Log $cups/log
Grp root
DecodeHexStrings 1
EOF
}

cups_ready() { lpstat -h "$socket" -r 2>/dev/null | grep -q "is running"; }

start_cups() {
  if [ ! -f "$host_pdf_conf" ] || [ ! -f "$pdf_ppd" ]; then
    echo "cups-pdf is not installed (scripts/deps.sh test installs it)" >&2
    return 1
  fi
  write_cups_config
  # unshare execs in place, so the recorded pid is the server's own.
  $sudo unshare --mount --propagation private sh -c \
    'mount --bind "$1" "$2" && exec cupsd -f -c "$3" -s "$4"' sh \
    "$cups/etc/cups-pdf.conf" "$host_pdf_conf" "$cups/etc/cupsd.conf" "$cups/etc/cups-files.conf" \
    >"$cups/log/cupsd.out" 2>&1 &
  echo $! >"$state/cupsd.pid"
  for _ in $(seq 1 100); do cups_ready && break; sleep 0.05; done
  if ! cups_ready; then
    echo "the test CUPS server did not start (see $cups/log)" >&2
    return 1
  fi
  $sudo lpadmin -h "$socket" -p PDF -E -v cups-pdf:/ -P "$pdf_ppd" 2>/dev/null
  $sudo lpadmin -h "$socket" -d PDF
}

# Ends a process this script started and waits until it is gone.
stop_pid() {
  local file=$1 pid
  [ -f "$file" ] || return 0
  pid=$(cat "$file")
  if kill -0 "$pid" 2>/dev/null; then
    $sudo kill "$pid" 2>/dev/null || true
    for _ in $(seq 1 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -0 "$pid" 2>/dev/null && $sudo kill -KILL "$pid" 2>/dev/null || true
  fi
  rm -f "$file"
}

case "$action" in
  start)
    start_x
    start_cups
    printf 'DISPLAY=%q CUPS_SERVER=%q LUMIVANE_PDF_DIR=%q\n' "$(cat "$state/display")" "$socket" "$pdf_dir"
    ;;
  stop)
    stop_pid "$state/cupsd.pid"
    stop_pid "$state/xvfb.pid"
    ;;
  *) echo "usage: services.sh start|stop <state dir>" >&2; exit 2 ;;
esac
