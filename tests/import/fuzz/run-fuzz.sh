#!/usr/bin/env bash
# Fuzzes the deck reader with libFuzzer under AddressSanitizer and
# UndefinedBehaviorSanitizer, seeded with the fixture decks.
# Usage: tests/import/fuzz/run-fuzz.sh [seconds, default 60]
set -euo pipefail
export LC_ALL=C
cd "$(dirname "$0")/../../.."
seconds=${1:-60}
build=build-fuzz-import
CC=clang CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZELNOR_SANITIZE=ON \
    -DZELNOR_WERROR=OFF -DZELNOR_TESTS=OFF -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link" >/dev/null
# One job per core, whatever OMP_NUM_THREADS or OMP_THREAD_LIMIT the
# caller's shell sets (nproc alone would count them), or as many as
# CMAKE_BUILD_PARALLEL_LEVEL asks for when the caller sets it.
cmake --build "$build" -j"${CMAKE_BUILD_PARALLEL_LEVEL:-$(env -u OMP_NUM_THREADS -u OMP_THREAD_LIMIT nproc)}" \
    --target zimport zrecords
clang++ -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined -I. \
    tests/import/fuzz/FuzzImportWiresNEC.cpp \
    "$build/libzimport.a" "$build/libzmodel.a" "$build/libzrecords.a" "$build/libzmath.a" "$build/libzplatform.a" \
    -lopenblas -o "$build/fuzz_import"
corpus="$build/corpus"
mkdir -p "$corpus"
"$build/fuzz_import" -max_total_time="$seconds" -max_len=8192 -timeout=60 \
    -dict=tests/import/fuzz/deck.dict "$corpus" tests/import/decks
