#!/usr/bin/env bash
# Builds the engine and every test (warnings are errors) and runs them all;
# then builds the suite again with AddressSanitizer and UndefinedBehaviorSanitizer
# in its own folder and runs it there. A failing test or any sanitizer report,
# also one from an engine process that a test runs, fails the whole run.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
# The sources follow the root .clang-format.
bash scripts/check-format.sh
jobs=$(nproc)
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DZELNOR_WERROR=ON -DZELNOR_BENCH=ON
cmake --build build -j"$jobs"
# The deck reader is fuzzed for a minute (clang, libFuzzer, ASan, UBSan)
# before the test suite.
bash tests/import/fuzz/run-fuzz.sh 60
ctest --test-dir build --output-on-failure -j"$jobs"

# The sanitizer pass. Reports go to files, so that none is lost in the output
# of a test that passes anyway; the run fails when any file was written.
cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Release -DZELNOR_WERROR=ON -DZELNOR_SANITIZE=ON -DZELNOR_BENCH=OFF
cmake --build build-sanitize -j"$jobs"
reports=$(mktemp -d)
trap 'rm -rf "$reports"' EXIT
export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1:log_path=$reports/asan"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:log_path=$reports/ubsan"
status=0
ctest --test-dir build-sanitize --output-on-failure -j"$jobs" || status=$?
if [ -n "$(ls -A "$reports")" ]; then
  echo "Sanitizer reports:"
  for f in "$reports"/*; do
    echo "== $f"
    cat "$f"
  done
  status=1
fi
exit "$status"
