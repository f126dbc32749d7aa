#!/usr/bin/env bash
# Builds the icon group reader's fuzz target with clang and runs it for the given
# number of seconds (default 600) on a copy of its seed corpus.
#   tools/fuzz/run_exe_icon.sh [seconds] [build-dir]
set -euo pipefail
cd "$(dirname "$0")/../.."
seconds=${1:-600}
build=${2:-build-fuzz}
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVL_BUILD_FUZZ=ON \
    -DVL_BUILD_TESTS=OFF -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
fi
ninja -C "$build" fuzz_exe_icon
work="$build/exe-icon-corpus"
mkdir -p "$work"
cp -n tools/fuzz/corpus_exe_icon/* "$work"/ 2>/dev/null || true
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
"$build/bin/fuzz_exe_icon" -max_total_time="$seconds" -max_len=16384 -timeout=10 \
  -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$build/exe-icon-" "$work"
