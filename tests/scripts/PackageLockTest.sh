#!/usr/bin/env bash
# The dependency script waits while another package manager holds a lock of
# the package tools, and gives up with a message when the lock outlasts the wait.
set -euo pipefail
export LC_ALL=C
here=$(cd "$(dirname "$0")/../.." && pwd)
T=$(mktemp -d)
holder=""
cleanup() {
  [ -n "$holder" ] && kill "$holder" 2>/dev/null || true
  rm -rf "$T"
}
trap cleanup EXIT
touch "$T/lock"

# Holds the lock for `seconds`, marking "released" just before letting go.
hold_lock() {
  local seconds=$1
  rm -f "$T/held" "$T/released"
  ( flock -x 9; touch "$T/held"; sleep "$seconds"; touch "$T/released" ) 9>"$T/lock" &
  holder=$!
  for _ in $(seq 1 100); do [ -e "$T/held" ] && return 0; sleep 0.1; done
  echo "FAIL: the lock was never taken"; exit 1
}

# 1. A lock released while waiting: the wait ends only after the release.
hold_lock 3
PACKAGE_LOCK_FILES="$T/lock" PACKAGE_LOCK_WAIT=120 bash "$here/scripts/wait-package-locks.sh" > "$T/out"
[ -e "$T/released" ] || { echo "FAIL: the wait ended while the lock was held"; exit 1; }
grep -q "Waiting for another package manager to release $T/lock" "$T/out" || { echo "FAIL: no waiting message"; exit 1; }
wait "$holder"; holder=""

# 2. A lock that outlasts the wait: a clear failure, not a hang.
hold_lock 6
if PACKAGE_LOCK_FILES="$T/lock" PACKAGE_LOCK_WAIT=2 bash "$here/scripts/wait-package-locks.sh" > /dev/null 2> "$T/err"; then
  echo "FAIL: the wait reported success while the lock was held"; exit 1
fi
grep -q "still holds $T/lock" "$T/err" || { echo "FAIL: no message naming the lock"; cat "$T/err"; exit 1; }
wait "$holder"; holder=""

# 3. No lock held: no wait at all.
PACKAGE_LOCK_FILES="$T/lock" PACKAGE_LOCK_WAIT=0 bash "$here/scripts/wait-package-locks.sh" > "$T/out"
[ ! -s "$T/out" ] || { echo "FAIL: waited for a free lock"; exit 1; }
echo "PASS"
