#!/usr/bin/env bash
# Builds the engine and every test (warnings are errors, GCC) and runs them
# all; then builds the suite again with clang under AddressSanitizer and
# UndefinedBehaviorSanitizer in its own folder and runs it there, and builds
# it with GCC under ThreadSanitizer and runs there the tests that start
# threads (the worker pool, the threaded fill and pattern, the LU, the
# engine on several thread counts). Every run thus builds the engine with
# both compilers. A failing test or any sanitizer report, also one from an
# engine process that a test runs, fails the whole run.
set -euo pipefail
# No locale is pinned here: the tests run in the caller's locale, and each one
# that reads or writes numbers pins its own tools and engine runs to C, so
# that the suite passes in any locale.
cd "$(dirname "$0")/.."
bash scripts/deps.sh
# The sources follow the root .clang-format.
bash scripts/check-format.sh
# One job per core, or as many as CMAKE_BUILD_PARALLEL_LEVEL asks for when
# the caller sets it (CTEST_PARALLEL_LEVEL likewise for the tests): nproc
# alone would count OMP_NUM_THREADS or OMP_THREAD_LIMIT from the caller's
# shell, which are meant for the engine.
jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-$(env -u OMP_NUM_THREADS -u OMP_THREAD_LIMIT nproc)}
test_jobs=${CTEST_PARALLEL_LEVEL:-$jobs}
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DZELNOR_WERROR=ON -DZELNOR_BENCH=ON
cmake --build build -j"$jobs"
# The deck reader is fuzzed for a minute (clang, libFuzzer, ASan, UBSan)
# before the test suite.
bash tests/import/fuzz/run-fuzz.sh 60
ctest --test-dir build --output-on-failure -j"$test_jobs"

# The sanitizer passes. Reports go to files, so that none is lost in the
# output of a test that passes anyway; the run fails when any file was written.
reports=$(mktemp -d)
trap 'rm -rf "$reports"' EXIT
status=0

CC=clang CXX=clang++ cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Release -DZELNOR_WERROR=ON \
    -DZELNOR_SANITIZE=ON -DZELNOR_BENCH=OFF
cmake --build build-sanitize -j"$jobs"
ASAN_OPTIONS="halt_on_error=1:detect_leaks=1:log_path=$reports/asan" \
UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:log_path=$reports/ubsan" \
    ctest --test-dir build-sanitize --output-on-failure -j"$test_jobs" || status=$?

# Only the programs whose tests start threads are built.
cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=Release -DZELNOR_WERROR=ON -DZELNOR_TSAN=ON -DZELNOR_BENCH=OFF
cmake --build build-tsan -j"$jobs" --target zelnor test_platform test_records test_solver test_fields test_engine
threaded='^(Loops/)?ParallelFor|^AvailableThreads\.|^ThreadsForIdleProcessors\.|^NumPack\.|^ImpedanceLU\.'
threaded+='|^(Scenes/)?ParallelFill|^ParallelRun\.|^Grounds/ThreadCount\.|^Decks/ThreadCountTest\.|^GatheredPatternRun\.|^Sweeps/SweepThreadCountTest\.|^(Grounds/)?SideBySide|^Configuration\.LoopThreads'
TSAN_OPTIONS="halt_on_error=1:log_path=$reports/tsan" \
    ctest --test-dir build-tsan --output-on-failure -j"$test_jobs" -R "$threaded" || status=$?

if [ -n "$(ls -A "$reports")" ]; then
  echo "Sanitizer reports:"
  for f in "$reports"/*; do
    echo "== $f"
    cat "$f"
  done
  status=1
fi
exit "$status"
