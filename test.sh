#!/usr/bin/env bash
# Installs what the tests need, builds everything, starts a virtual X server and a CUPS server
# with a PDF queue, runs every test, then runs the corpus tests again under AddressSanitizer and
# UndefinedBehaviorSanitizer.
set -euo pipefail
top=$(cd "$(dirname "$0")" && pwd)
cd "$top"

scripts/deps.sh build test
scripts/build.sh build

state="$top/build/services"
trap 'scripts/services.sh stop "$state"' EXIT
eval "export $(scripts/services.sh start "$state" | tail -n 1)"
export XDG_RUNTIME_DIR="$top/build/xdg-runtime"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"

ctest --test-dir build --output-on-failure -j"$(nproc)"

sanitize="-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all"
cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLUMIVANE_WITH_QT=OFF -DLUMIVANE_BENCH=OFF \
  -DCMAKE_CXX_FLAGS="$sanitize" -DCMAKE_EXE_LINKER_FLAGS="$sanitize" -DCMAKE_SHARED_LINKER_FLAGS="$sanitize" >/dev/null
cmake --build build-sanitize --target corpus_test -j"$(nproc)"
ASAN_OPTIONS=detect_leaks=1 ctest --test-dir build-sanitize --output-on-failure -j"$(nproc)" -R '^corpus_'
