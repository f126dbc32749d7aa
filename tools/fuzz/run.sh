#!/usr/bin/env bash
# Builds a bitmap fuzz target with clang and runs it for the given number of seconds
# (default 600) on a working copy of its seed corpus; new inputs stay in the working
# copy (build-dir/fuzz-corpus/<target>), crashes go to build-dir/.
#   tools/fuzz/run.sh [seconds] [build-dir] [target]
# target: fuzz_dib_load (default) or fuzz_dib_ops.
set -euo pipefail
cd "$(dirname "$0")/../.."
seconds=${1:-600}
build=${2:-build-fuzz}
target=${3:-fuzz_dib_load}
if [ ! -f "$build/CMakeCache.txt" ]; then
  CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DVL_BUILD_FUZZ=ON -DVL_BUILD_TESTS=OFF >/dev/null
fi
ninja -C "$build" "$target"
seeds="tools/fuzz/corpus/${target#fuzz_}"
work="$build/fuzz-corpus/$target"
mkdir -p "$work"
cp -n "$seeds"/* "$work"/ 2>/dev/null || true
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export QT_QPA_PLATFORM=offscreen
"$build/bin/$target" -max_total_time="$seconds" -max_len=65536 -timeout=10 \
  -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$build/$target-" "$work"
