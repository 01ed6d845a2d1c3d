#!/usr/bin/env bash
# Batch conversion on several cores: 2000 small and 50 large pictures of the corpus kinds (BMP,
# GIF, PCX, TIFF) into one folder as GIF, side by side in one hyperfine run:
#   ours -j 1            one process, one file after another
#   ours -j N            one process, N files at once
#   ours xargs -P N      one process per file, N at once
#   ImageMagick xargs -P N   mogrify, one process per file, N at once
#   floor                cp of the inputs into the output folder, one after another
# and the single-file ratio: one large and one small picture, ours against ImageMagick.
# Prints the speed-up of -j N over -j 1 against the ideal N, and the ratios.
#
# usage: bench/files/jobs.sh [BUILD_DIR]     JOBS (default 8), RUNS (default 3)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(realpath "${1:-$here/../../build}")
lumi="$build/tools/lumivane-convert"
jobs=${JOBS:-8}
runs=${RUNS:-3}
corpus=$(realpath "${CORPUS:-$here/../../tests/corpus/files}" 2>/dev/null || true)
[ -f "$corpus/MANIFEST.tsv" ] || corpus=/work/shared/corpus
[ -x "$lumi" ] || { echo "no $lumi: build the tree first" >&2; exit 1; }
command -v hyperfine >/dev/null || { echo "hyperfine is missing (scripts/deps.sh peers)" >&2; exit 1; }
"$here/../formats/pictures.sh" "$build/bench-pictures"
work=$(mktemp -d "${TMPDIR:-/tmp}/lumivane-jobs-XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/small" "$work/large"

# Small: the corpus files of the four kinds that both programs convert, copied round to 2000.
both() {
  mkdir -p "$work/try"
  "$lumi" -f gif "$corpus/$1" -o "$work/try" >/dev/null 2>&1 &&
    /usr/bin/mogrify -path "$work/try" -format gif "$corpus/$1" >/dev/null 2>&1
}
mapfile -t kinds < <(awk -F'\t' 'NR > 1 && $8 == "accept" && $2 ~ /^(bmp|gif|pcx|tiff)$/ { print $1 }' \
  "$corpus/MANIFEST.tsv" | while read -r f; do both "$f" && echo "$f"; done)
for ((i = 0; i < 2000; i++)); do
  f=${kinds[$((i % ${#kinds[@]}))]}
  cp "$corpus/$f" "$work/small/s$i.${f##*.}"
done
large=(big.gif big.bmp big_os2.bmp big.pcx big_lzw.tif big_pb.tif big_none.tif flat_rle8.bmp)
for ((i = 0; i < 50; i++)); do
  f=${large[$((i % ${#large[@]}))]}
  cp "$build/bench-pictures/$f" "$work/large/l$i.${f##*.}"
done
cd "$work"
ls small/* large/* > list
echo "inputs: $(grep -c small/ list) small from ${#kinds[@]} corpus files, $(grep -c large/ list) large (4000 x 3000); $jobs jobs; $(nproc) processors"

fresh='rm -rf o && mkdir o'
hyperfine -w 1 -r "$runs" --export-json batch.json --prepare "$fresh" \
  -n ours-j1 "xargs -a list '$lumi' -j 1 -f gif -o o" \
  -n ours-jN "xargs -a list '$lumi' -j $jobs -f gif -o o" \
  -n ours-xargs "xargs -a list -P $jobs -n 1 '$lumi' -f gif -o o" \
  -n im-xargs "xargs -a list -P $jobs -n 1 /usr/bin/mogrify -path o -format gif" \
  -n floor "xargs -a list cp -t o" >/dev/null
hyperfine -w 2 -r $((runs * 3)) --export-json single.json \
  -n ours-large "'$lumi' -f gif large/l1.bmp -o o1.gif" -n im-large "/usr/bin/convert large/l1.bmp o2.gif" \
  -n ours-small "'$lumi' -f gif small/s0.${kinds[0]##*.} -o o3.gif" -n im-small "/usr/bin/convert small/s0.${kinds[0]##*.} o4.gif" >/dev/null

# The processor time each takes in all (user and system, workers included): on a machine that
# others load too, the wall-clock speed-up is bounded by the free cores, the extra work is not.
cpu() { rm -rf o && mkdir o && /usr/bin/time -f '%U %S' xargs -a list "$lumi" -j "$1" -f gif -o o 2>&1 >/dev/null | tail -n 1; }
cpu1=$(cpu 1)
cpuN=$(cpu "$jobs")
echo "load average while measuring: $(cut -d' ' -f1-3 /proc/loadavg)"

/usr/bin/python3 - "$jobs" "$cpu1" "$cpuN" <<'PY'
import json, sys
jobs = int(sys.argv[1])
cpu1, cpuN = (sum(map(float, t.split())) for t in sys.argv[2:4])
m = {r["command"]: r["median"] for f in ("batch.json", "single.json") for r in json.load(open(f))["results"]}
speedup = m["ours-j1"] / m["ours-jN"]
# The single-file ratio over this set: ImageMagick's time for its files one by one over ours.
single = (50 * m["im-large"] + 2000 * m["im-small"]) / (50 * m["ours-large"] + 2000 * m["ours-small"])
print(f"speed-up of -j {jobs} over -j 1: {speedup:.2f} (ideal {jobs}; ideal / measured {jobs / speedup:.2f}, goal <= 1.1)")
print(f"processor time of -j {jobs} / -j 1: {cpuN / cpu1:.2f} (the work added by running in parallel)")
print(f"ours -j {jobs} / ours xargs -P {jobs}: {m['ours-jN'] / m['ours-xargs']:.2f}")
print(f"ours -j 1 / the floor (cp of the inputs into the same folder, one after another): {m['ours-j1'] / m['floor']:.2f}")
print(f"ImageMagick xargs -P {jobs} / ours -j {jobs}: {m['im-xargs'] / m['ours-jN']:.1f}"
      f"  (single-file ratio ImageMagick / ours: {single:.1f}; large {m['im-large'] / m['ours-large']:.1f},"
      f" small {m['im-small'] / m['ours-small']:.1f})")
PY
