#!/usr/bin/env bash
# Installs what building and testing need, from Debian's packages, when it
# is not there yet.
set -euo pipefail
need=()
have() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }
for pkg in g++ cmake make libgtest-dev libgmock-dev libbenchmark-dev libvterm-dev faketime libfaketime clang libclang-rt-dev; do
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
