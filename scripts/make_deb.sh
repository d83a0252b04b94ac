#!/usr/bin/env bash
# Builds the two programs alone (no tests) and makes the Debian package
# talvo-poker_VERSION_ARCH.deb in the build directory, build-deb/ unless
# BUILD_DIR names another; about 15 seconds on four cores. Install it with
#   apt install ./build-deb/talvo-poker_*.deb      (as root)
# The package's Maintainer field is TALVO_PACKAGE_MAINTAINER, or DEBFULLNAME
# and DEBEMAIL when those are set, as Debian's own tools take them.
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${BUILD_DIR:-$source_dir/build-deb}
jobs=${JOBS:-$(nproc)}
# Installed under /usr, as the package puts it: the units name the programs
# by that path.
settings=(-DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DTALVO_PROGRAM_DIR=games
          -DCMAKE_INSTALL_PREFIX=/usr)
if [ -n "${TALVO_PACKAGE_MAINTAINER:-}" ]; then
  settings+=("-DTALVO_PACKAGE_MAINTAINER=$TALVO_PACKAGE_MAINTAINER")
fi
cmake -S "$source_dir" -B "$build_dir" "${settings[@]}" >/dev/null
cmake --build "$build_dir" -j"$jobs" >/dev/null
cd "$build_dir"
cpack -G DEB
