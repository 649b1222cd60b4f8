#!/usr/bin/env bash
# Builds the engine and every test (warnings are errors) and runs them all.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
jobs=$(nproc)
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DZELNOR_WERROR=ON -DZELNOR_BENCH=ON
cmake --build build -j"$jobs"
# The deck reader is fuzzed for a minute (clang, libFuzzer, ASan, UBSan)
# before the test suite, whose summary closes the run.
bash tests/import/fuzz/run-fuzz.sh 60
ctest --test-dir build --output-on-failure -j"$jobs"
