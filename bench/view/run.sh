#!/usr/bin/env bash
# The picture view against the picture viewers of the peers, side by side in one run:
#   1. start to the picture fully painted, for big.gif, big_lzw.tif, big.bmp (4000 x 3000) and the
#      640 x 480 small.gif (start-up alone), with ../shared/tools/viewer-latency.py (median of RUNS
#      interleaved rounds, pairwise ratios lumivane/peer); beside them "B", a bare Qt 6 window
#      that only paints the picture (bare_qt.cpp): the floor that Qt itself sets;
#   2. one scroll step at 100 %, a window resize with Scale to window, and peak memory with the
#      big picture shown (interaction.py).
# Ratios below 1: lumivane is faster or leaner.
#
# usage: bench/view/run.sh [BUILD_DIR]     (default: build; the program must be built there)
#   RUNS rounds per picture (default 7); PICTURES the pictures to time (default: the four above);
#   the peers come from scripts/deps.sh viewers.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../.." && pwd)
build=$(realpath "${1:-$top/build}")
runs=${RUNS:-7}
lumi="$build/app/lumivane"
bare="$build/bench/view/view_bare_qt"
tool="${VIEWER_LATENCY:-$top/../shared/tools/viewer-latency.py}"
[ -x "$tool" ] || tool=/work/shared/tools/viewer-latency.py
for prog in "$lumi" "$bare"; do
  [ -x "$prog" ] || { echo "no $prog: build the tree first" >&2; exit 1; }
done
"$top/scripts/deps.sh" viewers
pictures="$build/bench-pictures"
"$top/bench/formats/pictures.sh" "$pictures"
[ -f "$pictures/small.gif" ] || /usr/bin/convert "$pictures/big.gif" -resize 640x480 -colors 256 "$pictures/small.gif"

# The program starts with a plain background, so that the measurement can find a picture that
# is smaller than the window; everything else is the default.
work=$(mktemp -d "${TMPDIR:-/tmp}/view-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home/.config"
HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" QT_QPA_PLATFORM=offscreen \
  "$build/bench/view/view_bench_settings"

echo "== start to fully painted (seconds; ratio lumivane/peer) =="
cd "$pictures"
"$tool" --runs "$runs" --workdir "$work" --peers ${PICTURES:-big.gif big_lzw.tif big.bmp small.gif} \
  -- "$lumi" {} --vs "$bare" {} \
  2>"$build/bench-view-rounds.log" | grep -E '^picture|^  [A-Za-z-]+ +min|ratio' || true   # a failed run is shown, not fatal
echo
echo "== scroll step, resize with Scale to window, peak memory =="
python3 "$here/interaction.py" --runs "$runs" "$lumi" "$pictures/big.bmp"
