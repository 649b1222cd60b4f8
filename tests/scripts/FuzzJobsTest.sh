#!/usr/bin/env bash
# The fuzzing script builds the deck reader with one job per core: run in a
# copy of its folder with cmake, clang++ and nproc stood in for, on a machine
# that says it has 3 cores, it asks cmake for 3 jobs.
set -euo pipefail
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
printf '#!/usr/bin/env bash\necho 3\n' > "$T/bin/nproc"
chmod +x "$T/bin/cmake" "$T/bin/clang++" "$T/bin/nproc"

PATH="$T/bin:$PATH" bash "$T/tree/tests/import/fuzz/run-fuzz.sh" 5 > "$T/out" 2>&1 || {
  echo "FAIL: the script failed"; cat "$T/out" "$log"; exit 1
}
grep -q -- "^cmake --build build-fuzz-import -j3 " "$log" || { echo "FAIL: not 3 build jobs"; cat "$log"; exit 1; }
grep -q "^fuzz .*-max_total_time=5" "$log" || { echo "FAIL: the fuzzer did not run"; cat "$log"; exit 1; }
echo "PASS"
