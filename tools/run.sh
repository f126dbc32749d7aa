#!/usr/bin/env bash
# Builds the program, installs its default data with vlsetup and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVL_BUILD_TESTS=OFF
build/bin/vlsetup
exec build/bin/vlplay "$@"
