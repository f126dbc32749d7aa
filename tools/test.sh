#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer and runs
# the whole test suite; then builds the program once more without them and walks its
# menus, dialogs and exits under valgrind's memcheck (which sees inside the toolkit,
# where the sanitizers cannot). Ends with CTest's summary lines.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh build-asan -DCMAKE_BUILD_TYPE=Debug -DVL_SANITIZE=ON -DVL_BUILD_TESTS=ON
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0"
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export QT_QPA_PLATFORM=offscreen
status=0
ctest --test-dir build-asan --output-on-failure -j "$(nproc)" --timeout 600 || status=$?

tools/setup.sh build-memcheck -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVL_BUILD_TESTS=ON \
  --target=test_memcheck
ctest --test-dir build-memcheck --output-on-failure -R '^MemcheckTest\.' --timeout 1500 || status=$?
exit "$status"
