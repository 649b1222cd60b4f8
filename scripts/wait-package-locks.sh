#!/usr/bin/env bash
# Waits until no other process holds a lock of the Debian package tools
# (an unattended upgrade, another apt-get), so that an install does not fail
# at once on a busy machine. Sourced by deps.sh; run alone it waits and
# returns.
#
# PACKAGE_LOCK_FILES  the lock files to watch (default: those of dpkg and apt)
# PACKAGE_LOCK_WAIT   how many seconds to wait at most (default 600)

package_lock_files=(${PACKAGE_LOCK_FILES:-/var/lib/dpkg/lock-frontend /var/lib/dpkg/lock /var/lib/apt/lists/lock /var/cache/apt/archives/lock})

# The first lock file that a process holds, from the kernel's lock table
# (fcntl and flock locks alike, whoever holds them); nothing when all are free.
held_package_lock() {
  local file inode
  [ -r /proc/locks ] || return 0
  for file in "${package_lock_files[@]}"; do
    [ -e "$file" ] || continue
    inode=$(stat -L -c %i "$file") || continue
    # Lines read "1: POSIX ADVISORY WRITE <pid> <major>:<minor>:<inode> <start> <end>".
    if LC_ALL=C awk -v inode="$inode" '{ split($6, id, ":"); if (id[3] == inode) found = 1 } END { exit !found }' /proc/locks; then
      echo "$file"
      return 0
    fi
  done
}

wait_for_package_locks() {
  local limit=${PACKAGE_LOCK_WAIT:-600} waited=0 file
  while file=$(held_package_lock) && [ -n "$file" ]; do
    if [ "$waited" -ge "$limit" ]; then
      echo "Another package manager still holds $file after ${limit} s; giving up." >&2
      return 1
    fi
    [ "$waited" -eq 0 ] && echo "Waiting for another package manager to release $file..."
    sleep 2
    waited=$((waited + 2))
  done
  return 0
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
  set -euo pipefail
  wait_for_package_locks
fi
