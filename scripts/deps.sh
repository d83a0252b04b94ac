#!/usr/bin/env bash
# Installs, from Debian's packages, what a purpose needs when it is not
# there yet:
#   scripts/deps.sh build        the compiler, CMake, and the league's libraries
#                                (libsodium, nlohmann-json: without them the
#                                programs build with the league left out)
#   scripts/deps.sh test         what the tests and the benchmarks add
#   scripts/deps.sh build test   both (also what no purpose at all means)
set -euo pipefail

packages() {
  case "$1" in
    build) echo g++ cmake make libsodium-dev nlohmann-json3-dev ;;
    # GoogleTest; libvterm (found through pkg-config) for the whole-program
    # tests' terminal; libfaketime for their clock; Google Benchmark; clang
    # with its run-time libraries for the fuzzer; lintian for the package;
    # systemd (systemd-analyze, systemd-socket-activate) and the rlogin
    # client for the door server's units and calls; binkd, the mailer the
    # league's exchange test runs between boards.
    test) echo libgtest-dev pkg-config libvterm-dev libfaketime libbenchmark-dev clang libclang-rt-dev lintian systemd rsh-redone-client binkd ;;
    *)
      echo "usage: scripts/deps.sh [build] [test]" >&2
      return 2
      ;;
  esac
}

(($#)) || set -- build test
wanted=()
for purpose in "$@"; do
  list=$(packages "$purpose") || exit 2
  read -r -a names <<<"$list"
  wanted+=("${names[@]}")
done

need=()
have() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }
for pkg in "${wanted[@]}"; do
  have "$pkg" || need+=("$pkg")
done
if ((${#need[@]})); then
  if [ "$(id -u)" -ne 0 ]; then
    echo "missing packages: ${need[*]} (run as root or install them)" >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq "${need[@]}" >/dev/null
fi
