#!/usr/bin/env bash
# Builds and runs the responsiveness benchmark on the 4000 x 3000 picture of the peers' page,
# on an X server of its own:  bench/app/run.sh [BUILD_DIR]
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$top/build}
cmake --build "$build" --target app_responsiveness_bench -j8 >/dev/null
pictures="$build/bench-pictures"
runtime=$(mktemp -d "${TMPDIR:-/tmp}/lumivane-bench.XXXXXX")
trap 'rm -rf "$runtime"' EXIT
export XDG_RUNTIME_DIR="$runtime" XDG_CONFIG_HOME="$runtime/config"
"$top/bench/formats/pictures.sh" "$pictures" >/dev/null
for picture in big.gif big.bmp big_lzw.tif; do
  echo "== $picture"
  "$top/tests/pm/own_x.sh" "$build/bench/app/app_responsiveness_bench" "$pictures/$picture"
done
