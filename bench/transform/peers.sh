#!/usr/bin/env bash
# Whole-process timings of the transforms and reductions: lumivane-convert (read BMP, operate,
# write BMP) side by side with the fastest peer for each task and with ImageMagick, on the
# 4000 x 3000, 256-colour test picture. Prints each task's ratio (ours / theirs, below 1 is
# faster) against each peer, against the physical floor (cp of the same input into the same
# folder, in the same run: ours/cp), and the share of our time that the safe save takes (the
# same task written to /dev/null, which is written in place). Outputs are replaced, as a
# repeated run replaces them; the last column is the task and the copy into new files (removed
# before each run), which the save does not wait for the disk to hold. The "copy" task, a plain BMP to BMP conversion, is the floor that
# every whole-file run shares.
#
# usage: bench/transform/peers.sh [LUMIVANE_CONVERT] [WORK_DIR]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
lumi=$(realpath "${1:-$here/../../build/tools/lumivane-convert}")
work=${2:-/tmp/lumivane-transform-bench}
runs=${RUNS:-7}
mkdir -p "$work"
cd "$work"
im=/usr/bin/convert
py=/usr/bin/python3
pillow="$py $here/pillow_task.py"

if [ ! -f big.bmp ]; then
  $im -seed 1 -size 4000x3000 plasma: -colors 256 big.gif
  $im big.gif -type Palette -compress None BMP3:big.bmp
  $im big.gif -type Palette -compress None big_none.tif
  # The fixed palettes of the reductions.
  $py - <<'PY'
from PIL import Image
std16 = [(0,0,0),(0,0,128),(0,128,0),(0,128,128),(128,0,0),(128,0,128),(128,128,0),(128,128,128),
         (204,204,204),(0,0,255),(0,255,0),(0,255,255),(255,0,0),(255,0,255),(255,255,0),(255,255,255)]
for name, colours in (("std16", std16), ("grey16", [(17*i,)*3 for i in range(16)])):
    im = Image.new("P", (16, 1))
    flat = [c for rgb in colours for c in rgb]
    im.putpalette(flat + flat[-3:] * (256 - len(colours)))
    im.putdata(range(16))
    im.save(name + ".gif")
PY
fi

# task | lumivane-convert options | fastest peer | ImageMagick
tasks=(
  "copy|--format winbmp|tiffcp big_none.tif o_tc.tif|$im big.bmp BMP3:o_im.bmp"
  "resize50|--resize 50%|$pillow resize50 big.bmp o_pil.bmp|$im big.bmp -sample 50% BMP3:o_im.bmp"
  "resize200|--resize 200%|$pillow resize200 big.bmp o_pil.bmp|$im big.bmp -sample 200% BMP3:o_im.bmp"
  "mirror|--mirror|tiffcrop -F horiz big_none.tif o_tc.tif|$im big.bmp -flop BMP3:o_im.bmp"
  "flip|--invert|tiffcrop -F vert big_none.tif o_tc.tif|$im big.bmp -flip BMP3:o_im.bmp"
  "rotate90|--rotate|tiffcrop -R 90 big_none.tif o_tc.tif|$im big.bmp -rotate 90 BMP3:o_im.bmp"
  "negate|--negative|$pillow negate big.bmp o_pil.bmp|$im big.bmp -negate BMP3:o_im.bmp"
  "mono-dither|--convert mono-dither|$pillow mono-dither big.bmp o_pil.bmp|$im big.bmp -colorspace gray -dither FloydSteinberg -monochrome BMP3:o_im.bmp"
  "grey16-dither|--convert grey16-dither|$pillow grey16-dither big.bmp o_pil.bmp grey16.gif|$im big.bmp -dither FloydSteinberg -remap grey16.gif BMP3:o_im.bmp"
  "color16|--convert color16|$pillow color16 big.bmp o_pil.bmp std16.gif|$im big.bmp +dither -remap std16.gif BMP3:o_im.bmp"
  "color16-dither|--convert color16-dither|$pillow color16-dither big.bmp o_pil.bmp std16.gif|$im big.bmp -dither FloydSteinberg -remap std16.gif BMP3:o_im.bmp"
)
# Black and white through libtiff's tools as a second peer.
extra_mono="sh -c 'tiff2bw big_none.tif o_grey.tif && tiffdither o_grey.tif o_tc.tif'"

only=${TASKS:-}
printf '%-16s %10s %8s %11s %8s %11s %12s\n' task "ours/peer" "ours/IM" "ours/extra" "ours/cp" "save share" "new: ours/cp"
for entry in "${tasks[@]}"; do
  IFS='|' read -r name opts peer magick <<<"$entry"
  if [ -n "$only" ] && [[ " $only " != *" $name "* ]]; then continue; fi
  # ours, peer, ImageMagick, floor, ours unsaved, ours into a new file, floor into a new file
  cmds=("$lumi big.bmp $opts -o o_lumi.bmp" "$peer" "$magick" "cp big.bmp o_cp.bmp"
        "$lumi big.bmp $opts --format winbmp -o /dev/null" "$lumi big.bmp $opts -o o_new.bmp" "cp big.bmp o_cpnew.bmp")
  prepares=(true true true true true "rm -f o_new.bmp" "rm -f o_cpnew.bmp")
  if [ "$name" = mono-dither ]; then cmds+=("$extra_mono"); prepares+=(true); fi
  prepare_args=()
  for p in "${prepares[@]}"; do prepare_args+=(--prepare "$p"); done
  hyperfine -w 1 -r "$runs" -N "${prepare_args[@]}" --export-json "$name.json" "${cmds[@]}" >"$name.log" 2>&1
  $py - "$name" <<'PY'
import json, sys
name = sys.argv[1]
medians = [r["median"] for r in json.load(open(name + ".json"))["results"]]
ours, peer, magick, floor, unsaved, ours_new, floor_new = medians[:7]
extra = "%11.2f" % (ours / medians[7]) if len(medians) > 7 else "%11s" % "-"
print("%-16s %10.2f %8.2f %s %8.2f %10.0f%% %12.2f   (ours %.1f ms, cp %.1f ms; new %.1f, %.1f ms)" % (
    name, ours / peer, ours / magick, extra, ours / floor, 100 * (ours - unsaved) / ours, ours_new / floor_new,
    ours * 1000, floor * 1000, ours_new * 1000, floor_new * 1000))
PY
done
