#!/usr/bin/env bash
# Builds the layer's tests under ThreadSanitizer in a tree of its own and runs the thread tests:
#   tests/pm/tsan_races.sh [build dir]     (default build-tsan; a few minutes the first time)
# Qt's own futex-based locks are invisible to the sanitizer: its libraries are suppressed.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
dir=${1:-$top/build-tsan}
flags="-fsanitize=thread -g -O1"
cmake -S "$top" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLUMIVANE_BENCH=OFF -DCMAKE_CXX_FLAGS="$flags" \
  -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread -DCMAKE_SHARED_LINKER_FLAGS=-fsanitize=thread >/dev/null
cmake --build "$dir" --target pm_tests -j"$(nproc)"
supp=$(mktemp)
trap 'rm -f "$supp"' EXIT
printf 'race:libQt6Core.so.6\nrace:libQt6Gui.so.6\n' >"$supp"
TSAN_OPTIONS="suppressions=$supp halt_on_error=1" QT_QPA_PLATFORM=offscreen \
  "$dir/tests/pm/pm_tests" --gtest_filter='Races*:Queue*:Window*'
