#!/usr/bin/env bash
# Builds the engine and runs it on a deck (default: examples/dipole.nec).
# The engine takes no arguments: it reads the deck path from
# input_file_path.txt in its working directory, which this script sets up in run/.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
# One job per core, or as many as CMAKE_BUILD_PARALLEL_LEVEL asks for when
# the caller sets it: nproc alone would count OMP_NUM_THREADS or
# OMP_THREAD_LIMIT from the caller's shell, which are meant for the engine.
cmake --build build -j"${CMAKE_BUILD_PARALLEL_LEVEL:-$(env -u OMP_NUM_THREADS -u OMP_THREAD_LIMIT nproc)}" --target zelnor
deck_src="${1:-examples/dipole.nec}"
mkdir -p run
cp "$deck_src" run/
deck="$(cd run && pwd)/$(basename "$deck_src")"
printf '%s\n' "$deck" > run/input_file_path.txt
# The engine's exit status (README, "Exit status") is the script's, after the listing.
status=0
(cd run && ../build/zelnor </dev/null) || status=$?
echo
echo "Results beside the deck in run/:"
ls -1 run | grep -v input_file_path.txt || true
exit "$status"
