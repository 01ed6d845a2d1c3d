#!/usr/bin/env bash
# Whole-process timings of TIFF reading (LZW in both byte orders, PackBits) and PackBits
# writing: lumivane-convert side by side with libtiff's tiffcp (the fastest peer) and with
# ImageMagick, on the 4000 x 3000, 256-colour test picture. Prints each task's median ratios
# ours/peer (below 1: we are faster; the goal is at most 0.5 against tiffcp), ours against the
# physical floor (cp of the same input into the same folder, same run), the share of our
# time that the safe save takes (the same task written to /dev/null, in place), and whether
# the goal (at most half of tiffcp's time, or 1.25 times the copy) is met.
#
# usage: bench/tiff/peers.sh [LUMIVANE_CONVERT] [WORK_DIR]
# The in-process figures: build/bench/tiff/tiff_bench big_lzw.tif big_be_lzw.tif big_pb.tif
# in WORK_DIR.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
lumi=$(realpath "${1:-$here/../../build/tools/lumivane-convert}")
work=${2:-/tmp/lumivane-tiff-bench}
runs=${RUNS:-9}
mkdir -p "$work"
cd "$work"
im=/usr/bin/convert

if [ ! -f big_pb.tif ]; then
  $im -seed 1 -size 4000x3000 plasma: -colors 256 big.gif
  $im big.gif -type Palette -compress None BMP3:big.bmp
  $im big.gif -type Palette -compress LZW big_lzw.tif
  tiffcp -B -c lzw big_lzw.tif big_be_lzw.tif
  $im big.gif -type Palette -compress RLE big_pb.tif
  $im big.gif -type Palette -compress None big_none.tif
fi

# Every reader must agree on the pixels before any time counts.
reference=$($im big.gif rgb:- | sha256sum)
for f in big_lzw.tif big_be_lzw.tif big_pb.tif; do
  "$lumi" "$f" -o check.bmp
  [ "$($im check.bmp rgb:- | sha256sum)" = "$reference" ] || { echo "$f: lumivane-convert read other pixels" >&2; exit 1; }
done
"$lumi" big.bmp -o check.tif
[ "$($im check.tif rgb:- | sha256sum)" = "$reference" ] || { echo "the written TIFF holds other pixels" >&2; exit 1; }

# task | input | our output | tiffcp | ImageMagick
tasks=(
  "read-lzw|big_lzw.tif|o_lumi.bmp|tiffcp -c none big_lzw.tif o_tc.tif|$im big_lzw.tif BMP3:o_im.bmp"
  "read-lzw-big-endian|big_be_lzw.tif|o_lumi.bmp|tiffcp -c none big_be_lzw.tif o_tc.tif|$im big_be_lzw.tif BMP3:o_im.bmp"
  "read-packbits|big_pb.tif|o_lumi.bmp|tiffcp -c none big_pb.tif o_tc.tif|$im big_pb.tif BMP3:o_im.bmp"
  "write-packbits|big.bmp|o_lumi.tif|tiffcp -c packbits big_none.tif o_tc.tif|$im big.bmp -compress RLE o_im.tif"
)

only=${TASKS:-}
printf '%-22s %14s %14s %9s %11s %6s\n' task "ours/tiffcp" "ours/IM" "ours/cp" "save share" goal
for entry in "${tasks[@]}"; do
  IFS='|' read -r name input output peer magick <<<"$entry"
  if [ -n "$only" ] && [[ " $only " != *" $name "* ]]; then continue; fi
  format=$([ "${output##*.}" = tif ] && echo tiff || echo winbmp)
  hyperfine -w 1 -r "$runs" -N --export-json "$name.json" "$lumi $input -o $output" "$peer" "$magick" \
    "cp $input o_cp.${input##*.}" "$lumi $input --format $format -o /dev/null" >"$name.log" 2>&1
  /usr/bin/python3 - "$name" <<'PY'
import json, sys
name = sys.argv[1]
medians = [r["median"] for r in json.load(open(name + ".json"))["results"]]
ours, floor, unsaved = medians[0], medians[3], medians[4]
# The goal: at most half of tiffcp's time, or within 1.25 times the copy.
met = ours <= 0.5 * medians[1] or ours <= 1.25 * floor
print("%-22s %14.2f %14.2f %9.2f %10.0f%% %6s   (ours %.1f ms, cp %.1f ms)" % (
    name, ours / medians[1], ours / medians[2], ours / floor, 100 * (ours - unsaved) / ours,
    "met" if met else "missed", ours * 1000, floor * 1000))
PY
done
