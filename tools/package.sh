#!/usr/bin/env bash
# Builds the Debian package: a Release build tree for /usr (build-release, tests
# left out), then `cpack -G DEB` in it; checks the package with lintian and lists
# what it installs.
#   tools/package.sh [extra cmake args...]
# The package lands in build-release/ as playmoor_<version>-<revision>_<arch>.deb.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh build-release -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
  -DVL_SANITIZE=OFF -DVL_BUILD_TESTS=OFF "$@"
rm -f build-release/playmoor_*.deb
(cd build-release && cpack -G DEB)
deb=$(ls build-release/playmoor_*.deb)
dpkg-deb -c "$deb"
lintian --fail-on error --tag-display-limit 0 "$deb"
echo "package: $deb"
echo "install it with: sudo apt install ./$deb"
