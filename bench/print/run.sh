#!/usr/bin/env bash
# A 4000 x 3000 picture of 256 colours printed by PRINTBITMAP (colour and black and white) next
# to lp printing the same picture saved as PNG, through the same queue: the time until the job
# is handed to the print server and the spooled job's size; then where a job's time goes, stage
# by stage.
#   bench/print/run.sh [build dir] [rounds]
# Uses the print server that CUPS_SERVER names, or starts the test services for the run.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$top/build}
rounds=${2:-7}
work=$(mktemp -d "${TMPDIR:-/tmp}/print-bench.XXXXXX")
chmod 0711 "$work"   # the print server's filters (user lp) pass through it to its spool
cleanup() {
  [ -d "$work/services" ] && "$top/scripts/services.sh" stop "$work/services"
  rm -rf "$work"
}
trap cleanup EXIT
if [ -z "${CUPS_SERVER:-}" ]; then
  eval "export $("$top/scripts/services.sh" start "$work/services" | tail -n 1)"
fi
/usr/bin/convert -seed 1 -size 4000x3000 plasma: -colors 256 "$work/big.gif"
/usr/bin/convert "$work/big.gif" "$work/big.png"
"$build/bench/print/print_bench" "$work/big.gif" "$work/big.png" PDF "$rounds"
"$build/bench/print/print_stages" "$work/big.gif" PDF "$rounds"
