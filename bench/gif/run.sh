#!/usr/bin/env bash
# GIF benchmarks on the 4000 x 3000, 256-colour test pictures: reading plain and interlaced
# files with all threads (/0) and on one thread (/1), and writing GIF87a in memory (median of 5),
# then the whole-process comparison of lumivane-convert with giflib, netpbm and ImageMagick side
# by side (bench/formats/run.sh).
#
# usage: bench/gif/run.sh [BUILD_DIR]   (default: build; pictures in BUILD_DIR/bench-pictures)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(realpath "${1:-$here/../../build}")
pictures="$build/bench-pictures"
"$here/../formats/pictures.sh" "$pictures"
"$build/bench/gif/gif_bench" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
  "$pictures/big.gif" "$pictures/big_i.gif"
"$here/../formats/run.sh" "$build" 'GIF'
