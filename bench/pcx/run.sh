#!/bin/sh
# Reading and writing a 4000 x 3000, 256-colour PCX: in-process (pcx_bench against Pillow) and
# whole process (lumivane-convert against netpbm, Pillow and ImageMagick), side by side.
#   usage: bench/pcx/run.sh [build-dir]      (the build must hold pcx_bench and lumivane-convert)
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../../build}" && pwd)
work=$build/bench-pcx
python=/usr/bin/python3
magick=/usr/bin/convert
convert_tool=$build/tools/lumivane-convert
mkdir -p "$work"
cd "$work"

if [ ! -f big.pcx ]; then
  $magick -seed 1 -size 4000x3000 plasma: -colors 256 big.gif
  $magick big.gif -type Palette PCX:big.pcx
  $magick big.gif -type Palette -compress None BMP3:big.bmp
fi

"$build/bench/pcx/pcx_bench" --benchmark_repetitions=7 --benchmark_report_aggregates_only=true \
  --benchmark_format=json big.pcx > inprocess.json
$python "$here/pillow_pcx.py" inprocess big.pcx 7 > pillow.json

hyperfine -N -w 2 -r 10 --output=null --export-json read.json \
  -n lumivane "$convert_tool big.pcx -o -" \
  -n pcxtoppm "pcxtoppm big.pcx" \
  -n imagemagick "$magick big.pcx ppm:-" \
  -n "cp (floor)" "cp big.pcx out-cp.pcx"
hyperfine -N -w 2 -r 10 --output=null --export-json write.json \
  -n lumivane "$convert_tool big.bmp -o out-lumivane.pcx" \
  -n pillow "$python $here/pillow_pcx.py save big.bmp out-pillow.pcx" \
  -n imagemagick "$magick big.bmp out-imagemagick.pcx" \
  -n "cp (floor)" "cp big.bmp out-cp.pcx" \
  -n "lumivane unsaved" "$convert_tool big.bmp --format pcx -o /dev/null"

$python - <<'PY'
import json
bench = {b["run_name"].split("/")[0]: b["real_time"] for b in json.load(open("inprocess.json"))["benchmarks"]
         if b.get("aggregate_name") == "median"}
pillow = json.load(open("pillow.json"))
print("in-process, median ms and ratio to Pillow (below 1 is faster)")
for task, name in (("read", "ReadPicture"), ("write", "WritePicture")):
    ours = bench[name]
    print(f"  {task:5}  lumivane {ours:7.1f}  pillow {pillow[task]:7.1f}  ratio {ours / pillow[task]:.2f}")
print("whole process, median ms and ratio of lumivane to each peer")
for task in ("read", "write"):
    runs = {r["command"]: r["median"] * 1000 for r in json.load(open(f"{task}.json"))["results"]}
    ours = runs.pop("lumivane")
    unsaved = runs.pop("lumivane unsaved", None)
    peers = "  ".join(f"{name} {ms:.1f} ({ours / ms:.2f})" for name, ms in runs.items())
    share = f"  safe save {100 * (ours - unsaved) / ours:.0f}% of ours" if unsaved else ""
    print(f"  {task:5}  lumivane {ours:.1f}  {peers}{share}")
PY
