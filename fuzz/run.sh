#!/bin/sh
# Builds one fuzz target with clang and libFuzzer and runs it, seeded from the corpus files of
# its format.   usage: fuzz/run.sh <target> <seconds> [extra libFuzzer options]
# target: bmp bitmaparray gif pcx tiff eps img macpaint (with or without the fuzz_ prefix).
# FUZZ_BUILD_DIR (default build-fuzz) may be set.
set -eu
[ $# -ge 2 ] || { echo "usage: $0 <target> <seconds> [libFuzzer options]" >&2; exit 2; }
name=${1#fuzz_}; seconds=$2; shift 2

repo=$(cd "$(dirname "$0")/.." && pwd)
corpus=${LUMIVANE_CORPUS:-$repo/tests/corpus/files}
build=${FUZZ_BUILD_DIR:-$repo/build-fuzz}
case $build in /*) ;; *) build=$repo/$build ;; esac

case $name in
  bmp|bitmaparray) seeds=bmp ;;
  gif|pcx|tiff|eps|img) seeds=$name ;;
  macpaint) seeds=mac ;;
  *) echo "unknown target: $name" >&2; exit 2 ;;
esac

if [ ! -f "$build/CMakeCache.txt" ]; then
  CC=clang CXX=clang++ cmake -S "$repo" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DLUMIVANE_FUZZ=ON -DLUMIVANE_WITH_QT=OFF -DLUMIVANE_TESTS=OFF -DLUMIVANE_BENCH=OFF >/dev/null
fi
cmake --build "$build" --target "fuzz_$name" -j"$(nproc)"

# libFuzzer writes new inputs into the first folder; the corpus itself is only read.
work=$build/fuzz-corpus/$name
artifacts=$build/fuzz-artifacts/$name
mkdir -p "$work" "$artifacts"
exec "$build/fuzz/fuzz_$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=6144 \
  -artifact_prefix="$artifacts/" \
  "$@" "$work" "$corpus/$seeds"
