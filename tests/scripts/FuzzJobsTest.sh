#!/usr/bin/env bash
# The fuzzing script builds the deck reader with one job per core: run in a
# copy of its folder with cmake, clang++ and nproc stood in for, on a machine
# that says it has 3 cores, it asks cmake for 3 jobs, also from a shell that
# sets OMP_NUM_THREADS or OMP_THREAD_LIMIT (which nproc would count); a
# caller's CMAKE_BUILD_PARALLEL_LEVEL gives the count instead.
set -euo pipefail
export LC_ALL=C
here=$(cd "$(dirname "$0")/../.." && pwd)
T=$(mktemp -d)
trap 'rm -rf "$T"' EXIT
mkdir -p "$T/tree/tests/import/fuzz" "$T/bin"
cp "$here/tests/import/fuzz/run-fuzz.sh" "$T/tree/tests/import/fuzz/"
log="$T/log"
cat > "$T/bin/cmake" <<STUB
#!/usr/bin/env bash
echo "cmake \$*" >> "$log"
STUB
# The compiler stand-in makes a fuzzer that only logs how it was started.
cat > "$T/bin/clang++" <<STUB
#!/usr/bin/env bash
echo "clang++ \$*" >> "$log"
while [ \$# -gt 0 ]; do
  if [ "\$1" = -o ]; then mkdir -p "\$(dirname "\$2")"; printf '#!/usr/bin/env bash\necho "fuzz \$*" >> "$log"\n' > "\$2"; chmod +x "\$2"; fi
  shift
done
STUB
# The stand-in nproc counts the two variables as nproc does.
cat > "$T/bin/nproc" <<'STUB'
#!/usr/bin/env bash
n=3
[ -n "${OMP_NUM_THREADS:-}" ] && [ "$OMP_NUM_THREADS" -lt "$n" ] && n=$OMP_NUM_THREADS
[ -n "${OMP_THREAD_LIMIT:-}" ] && [ "$OMP_THREAD_LIMIT" -lt "$n" ] && n=$OMP_THREAD_LIMIT
echo "$n"
STUB
chmod +x "$T/bin/cmake" "$T/bin/clang++" "$T/bin/nproc"

# run NAME JOBS [env...]: the script with the stand-ins first on PATH asks
# for JOBS build jobs.
run() {
  local name=$1 jobs=$2
  shift 2
  rm -f "$log"
  env "$@" PATH="$T/bin:$PATH" bash "$T/tree/tests/import/fuzz/run-fuzz.sh" 5 > "$T/out" 2>&1 || {
    echo "FAIL: $name: the script failed"; cat "$T/out" "$log"; exit 1
  }
  grep -q -- "^cmake --build build-fuzz-import -j$jobs " "$log" || { echo "FAIL: $name: not $jobs build jobs"; cat "$log"; exit 1; }
  grep -q "^fuzz .*-max_total_time=5" "$log" || { echo "FAIL: $name: the fuzzer did not run"; cat "$log"; exit 1; }
}
run "plain shell" 3 -u OMP_NUM_THREADS -u OMP_THREAD_LIMIT -u CMAKE_BUILD_PARALLEL_LEVEL
run "thread counts set" 3 -u CMAKE_BUILD_PARALLEL_LEVEL OMP_NUM_THREADS=1 OMP_THREAD_LIMIT=2
# The usual CMake setting takes fewer jobs (or more) when the caller sets it.
run "build level set" 2 CMAKE_BUILD_PARALLEL_LEVEL=2
echo "PASS"
