#!/usr/bin/env bash
# Installs what the tests need, builds everything, starts a virtual X server and a CUPS server of
# the run's own with a PDF queue, runs every test, then builds the suite without Qt under
# AddressSanitizer and UndefinedBehaviorSanitizer (Clang) and under ThreadSanitizer, and runs all
# of it again each time.
# Scratch files, the services' state and the printed PDFs live in one folder under $TMPDIR that is
# removed at the end; nothing the run started is left running.
set -euo pipefail
top=$(cd "$(dirname "$0")" && pwd)
cd "$top"

scripts/deps.sh build test
scripts/build.sh build

run_dir=$(mktemp -d "${TMPDIR:-/tmp}/lumivane-test.XXXXXX")
# The print server's filters run as user lp and must pass through the run folder to its spool.
chmod 0711 "$run_dir"
state="$run_dir/services"
trap 'scripts/services.sh stop "$state"; rm -rf "$run_dir"' EXIT
eval "export $(scripts/services.sh start "$state" | tail -n 1)"
export TMPDIR="$run_dir/tmp"
export XDG_RUNTIME_DIR="$run_dir/xdg-runtime"
mkdir -p "$TMPDIR" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"

# A test that hangs fails after ten minutes instead of blocking the run. The tests that drive
# real windows depend on timing, and a busy machine (several runs at once) can starve one of
# them: a failed test runs once more, and only a second failure fails the run (both show in
# the output).
ctest --test-dir build --output-on-failure --timeout 600 --repeat until-pass:2 -j"$(nproc)"

# The sanitizer pass is built by Clang: its UndefinedBehaviorSanitizer also checks pointer
# arithmetic (an offset applied to a null pointer, which GCC's lets pass), and the library
# containers check their bounds (_GLIBCXX_ASSERTIONS). The sanitizer runtime is a shared
# library, so that the picture libraries, linked with --no-undefined, find it.
sanitizer_lib=$(dirname "$(clang++ -print-file-name=libclang_rt.asan-x86_64.so)")
sanitize="-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all -shared-libsan -D_GLIBCXX_ASSERTIONS"
CC=clang CXX=clang++ cmake -S . -B build-sanitize-clang -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLUMIVANE_WITH_QT=OFF \
  -DLUMIVANE_BENCH=OFF -DCMAKE_CXX_FLAGS="$sanitize" -DCMAKE_EXE_LINKER_FLAGS="$sanitize -Wl,-rpath,$sanitizer_lib" \
  -DCMAKE_SHARED_LINKER_FLAGS="$sanitize -Wl,-rpath,$sanitizer_lib" >/dev/null
cmake --build build-sanitize-clang -j"$(nproc)"
# The leak checker cannot run under ptrace, so the case that traces the converter with strace
# runs only in the pass above.
ASAN_OPTIONS=detect_leaks=1 ctest --test-dir build-sanitize-clang --output-on-failure --timeout 600 -j"$(nproc)" \
  -E '^ConvertTool[.]OnlyAFileThatReplacesAnotherIsFlushed$'

# The same suite under ThreadSanitizer (GCC's; Clang 14's stops this kernel's processes at
# start): the worker processes, the semaphores and the cancel flags read across threads.
thread="-fsanitize=thread -fno-omit-frame-pointer"
cmake -S . -B build-sanitize-thread -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLUMIVANE_WITH_QT=OFF -DLUMIVANE_BENCH=OFF \
  -DCMAKE_CXX_FLAGS="$thread" -DCMAKE_EXE_LINKER_FLAGS="$thread" -DCMAKE_SHARED_LINKER_FLAGS="$thread" >/dev/null
cmake --build build-sanitize-thread -j"$(nproc)"
TSAN_OPTIONS="halt_on_error=1" ctest --test-dir build-sanitize-thread --output-on-failure --timeout 600 -j"$(nproc)"
