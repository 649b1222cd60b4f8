#!/usr/bin/env bash
# Installs the Debian packages the build needs, only when one is missing.
set -euo pipefail
# The package tools' status words are read in the C locale, as they are matched.
export LC_ALL=C
# libcerf1 is only a reference for one special-function test; clang and its
# runtime build the deck reader's fuzz target.
packages=(cmake g++ make clang-format libopenblas-dev liblapack-dev libgtest-dev googletest libbenchmark-dev libcerf1 clang libclang-rt-14-dev)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  # Another package manager at work (an unattended upgrade) is waited for,
  # first here and then, for a lock taken between the check and the call, by
  # apt itself.
  source "$(dirname "$0")/wait-package-locks.sh"
  wait_for_package_locks
  wait="-o DPkg::Lock::Timeout=${PACKAGE_LOCK_WAIT:-600}"
  $SUDO apt-get $wait update -qq
  wait_for_package_locks
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get $wait install -y -qq "${missing[@]}"
fi
