#!/usr/bin/env bash
# Shared set-up for the run and test commands: installs the Debian packages the
# project needs (only those missing), then configures and builds one build tree.
#   tools/setup.sh <build-dir> [extra cmake args...] [--target=<target>...]
# With --target only those targets (and what they need) are built.
set -euo pipefail
cd "$(dirname "$0")/.."

PACKAGES=(cmake ninja-build g++ pkg-config
          qt6-base-dev qt6-base-dev-tools libgl-dev qt6-image-formats-plugins libqt6svg6
          libsqlite3-dev sqlite3
          libglib2.0-dev libglib2.0-bin
          libgtest-dev libgmock-dev libbenchmark-dev
          dbus fonts-liberation python3 valgrind
          wine wine64 gcc-mingw-w64-x86-64
          libevdev-dev libudev-dev libsdl2-dev
          xvfb xdotool x11-xserver-utils libxcb1-dev libxcb-randr0-dev
          dosbox libcec-dev fuseiso fuse3 xorriso
          lintian desktop-file-utils appstream fakeroot file dpkg-dev)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if ((${#missing[@]})); then
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  if ! command -v apt-get >/dev/null || { [ -n "$SUDO" ] && ! command -v sudo >/dev/null; }; then
    echo "setup: these packages are missing: ${missing[*]}" >&2
    echo "setup: this machine has no apt-get (or no sudo to run it); install them by hand," >&2
    echo "setup: e.g. as root: apt-get install ${missing[*]}" >&2
    exit 1
  fi
  echo "setup: installing ${missing[*]}"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

build="$1"; shift
configure=()
targets=()
for a in "$@"; do
  case "$a" in
    --target=*) targets+=("${a#--target=}") ;;
    *) configure+=("$a") ;;
  esac
done
if [ ! -f "$build/build.ninja" ]; then
  cmake -S . -B "$build" -G Ninja "${configure[@]}"
else
  cmake "$build" "${configure[@]}" >/dev/null
fi
jobs=$(nproc)
if ((${#targets[@]})); then
  cmake --build "$build" -j "$jobs" --target "${targets[@]}"
else
  cmake --build "$build" -j "$jobs"
fi
