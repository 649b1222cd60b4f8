#!/usr/bin/env bash
# The peer benchmark ends with a non-zero status and the failing engine's
# message when a run of either engine fails, and takes a relative build
# folder; it runs the engine on one thread and on many, and asks the peer for
# the engine's frequencies. Its runs on all threads are that whatever thread
# counts, locale or temporary folder the caller's shell exports. Both engines
# are stand-in scripts here: nothing real is timed.
#
#   bash tests/scripts/ComparePeerTest.sh [locale]
#
# With a locale with a decimal comma (as de_DE.UTF-8), the benchmark is also
# run from a shell of that locale, where awk, bc and printf would read and
# write numbers with a comma. A machine that lacks it has it built in the
# test's folder from the system's locale sources; without those the test is
# skipped (status 77).
set -euo pipefail
T=$(cd "$(mktemp -d)" && pwd)
trap 'rm -rf "$T"' EXIT
caller_locale=C.UTF-8
decimal_comma() { [ "$(LC_ALL="$1" locale decimal_point 2>&1)" = "," ]; }
if [ $# -gt 0 ]; then
  caller_locale=$1
  if ! decimal_comma "$caller_locale"; then
    # localedef -c writes the locale despite warnings and then may exit 1.
    mkdir -p "$T/locales"
    localedef -c -i "${caller_locale%%.*}" -f "${caller_locale#*.}" "$T/locales/$caller_locale" >/dev/null 2>&1 || true
    export LOCPATH="$T/locales"
    decimal_comma "$caller_locale" || { echo "SKIP: no locale $caller_locale with a decimal comma"; exit 77; }
  fi
fi
# The checks below read the benchmark's numbers with a point.
export LC_ALL=C
here=$(cd "$(dirname "$0")/../.." && pwd)

# The stand-in peer goes first on PATH under the name the script runs.
peer=$(sed -n 's/^PEER=//p' "$here/bench/compare-peer.sh")
[ -n "$peer" ] || { echo "FAIL: no peer name in the script"; exit 1; }
mkdir -p "$T/bin" "$T/work/build"
# The stand-in peer (called as: -i deck -o output) writes its output where it
# is asked to. Both stand-ins note the FR card of their deck in $STANDIN_LOG,
# the engine with its thread count.
cat > "$T/bin/$peer" <<'EOF'
#!/bin/sh
if [ "${STANDIN_PEER:-}" = fail ]; then echo "stand-in peer: cannot read the deck" >&2; exit 3; fi
echo "peer $(grep '^FR' "$2")" >> "$STANDIN_LOG"
[ "${STANDIN_PEER:-}" = silent ] || echo "output" > "$4"
EOF
# The stand-in engine writes a one-line result beside the deck it is given.
# Its thread count is that of OMP_NUM_THREADS, or "all"; any other variable
# that would cap its threads, and a locale other than C, are appended to it.
cat > "$T/work/build/zelnor" <<'EOF'
#!/bin/sh
if [ "${STANDIN_ENGINE:-}" = fail ]; then echo "Error: stand-in engine cannot read the deck"; exit 2; fi
if [ "${STANDIN_ENGINE:-}" = silent ]; then echo "Error: stand-in engine wrote nothing"; exit 0; fi
deck=$(cat input_file_path.txt)
threads="${OMP_NUM_THREADS:-all}${OPENBLAS_NUM_THREADS:+,OPENBLAS_NUM_THREADS=$OPENBLAS_NUM_THREADS}"
threads="$threads${GOTO_NUM_THREADS:+,GOTO_NUM_THREADS=$GOTO_NUM_THREADS}${OMP_THREAD_LIMIT:+,OMP_THREAD_LIMIT=$OMP_THREAD_LIMIT}"
[ "${LC_ALL:-}" = C ] || threads="$threads,LC_ALL=${LC_ALL:-unset}"
echo "engine $threads $(grep '^FR' "$deck")" >> "$STANDIN_LOG"
printf '1;299.8;73;42\n' > "${deck%.nec}_Results.csv"
EOF
export STANDIN_LOG="$T/log"
chmod +x "$T/bin/$peer" "$T/work/build/zelnor"
export PATH="$T/bin:$PATH"
[ "$(command -v "$peer")" = "$T/bin/$peer" ] || { echo "FAIL: the stand-in peer is not first on PATH"; exit 1; }

# run NAME EXPECTED-STATUS MESSAGE [env...]: runs the benchmark from $T/work
# with the build folder given relative to it.
run() {
  local name=$1 expect=$2 message=$3 status=0
  shift 3
  (cd "$T/work" && env "$@" bash "$here/bench/compare-peer.sh" -r 1 build > "$T/out" 2> "$T/err") || status=$?
  if [ "$expect" = 0 ] && [ "$status" != 0 ]; then
    echo "FAIL: $name: status $status"; cat "$T/err"; exit 1
  fi
  if [ "$expect" != 0 ] && [ "$status" = 0 ]; then
    echo "FAIL: $name: status 0"; cat "$T/out"; exit 1
  fi
  if [ -n "$message" ] && ! grep -q "$message" "$T/err"; then
    echo "FAIL: $name: no message '$message'"; cat "$T/err"; exit 1
  fi
}

# good_run NAME [env...]: both engines succeed: every deck has its line,
# from a relative folder; every deck is run by the engine on one thread, then
# on all, then by the peer; a sweep of N steps (a step other than 0, as
# `FR 0 12 0 0 5 0.4`) gives the peer N + 1 frequencies, a single frequency
# (no step) stays one; the cores printed are those of the machine.
models=$(ls "$here"/bench/standins/*.nec | wc -l)
[ "$models" -ge 3 ] || { echo "FAIL: fewer than three models in bench/standins"; exit 1; }
good_run() {
  local name=$1
  shift
  rm -f "$STANDIN_LOG"
  run "$name" 0 "" "$@"
  [ ! -s "$T/err" ] || { echo "FAIL: $name: errors from a good run"; cat "$T/err"; exit 1; }
  [ "$(grep -c '^[0-9a-z ]*\(unknowns\|sweep\) ' "$T/out")" = 5 ] || { echo "FAIL: $name: not five arrays"; cat "$T/out"; exit 1; }
  [ "$(grep -c '^[a-z-]\+ \+[0-9]' "$T/out")" = "$models" ] || { echo "FAIL: $name: not one line per model"; cat "$T/out"; exit 1; }
  awk -v models="$models" -v name="$name" '
      NR % 3 == 1 && !($1 == "engine" && $2 == "1") { bad = "not one thread first: " $0 }
      NR % 3 == 2 && !($1 == "engine" && $2 == "all") { bad = "not all threads second: " $0 }
      NR % 3 == 0 && $1 != "peer" { bad = "not the peer third: " $0 }
      $1 == "engine" { steps = $5; step = $9 }
      $1 == "peer" && $4 != (step + 0 > 0 ? steps + 1 : steps) {
          bad = "the engine'"'"'s FR of " steps " steps (step " step ") gives the peer " $4 " frequencies: " $0
      }
      END { if (NR != 3 * (5 + models)) bad = "runs: " NR; if (bad != "") { print "FAIL: " name ": " bad; exit 1 } }
  ' "$STANDIN_LOG" || exit 1
  grep -q '^peer FR 0 51 ' "$STANDIN_LOG" || { echo "FAIL: $name: the sweep of 50 steps does not give the peer 51"; exit 1; }
  local cores
  cores=$(env -u OMP_NUM_THREADS -u OMP_THREAD_LIMIT nproc)
  grep -q "^cores: $cores " "$T/out" || { echo "FAIL: $name: not $cores cores"; head -n 1 "$T/out"; exit 1; }
}

# 1. Both engines succeed.
good_run "both succeed"
# 1b. The same in a shell that caps threads, has another locale and a
#     relative temporary folder: the runs on all threads still have all, and
#     the engines run in the C locale.
mkdir -p "$T/work/tmp"
good_run "caller's environment" OMP_NUM_THREADS=3 OPENBLAS_NUM_THREADS=2 GOTO_NUM_THREADS=2 OMP_THREAD_LIMIT=2 \
  LC_ALL="$caller_locale" LANG="$caller_locale" TMPDIR=tmp
[ -z "$(ls -A "$T/work/tmp")" ] || { echo "FAIL: work folders left in the temporary folder"; exit 1; }

# 2. The engine fails: its message and a non-zero status.
run "engine fails" 1 "stand-in engine cannot read the deck" STANDIN_ENGINE=fail
# 3. The engine reports an error but exits 0 and writes no result.
run "engine gives no result" 1 "stand-in engine wrote nothing" STANDIN_ENGINE=silent
# 4. The peer fails, or gives no result.
run "peer fails" 1 "stand-in peer: cannot read the deck" STANDIN_PEER=fail
run "peer gives no result" 1 "peer engine (no result)" STANDIN_PEER=silent
# 5. No engine in the build folder.
rm "$T/work/build/zelnor"
run "no engine" 1 "no engine at build/zelnor"
echo "PASS"
