#!/usr/bin/env bash
# The format check checks the sources of a tree that is no git checkout (an
# exported copy) as it does those of a checkout, and fails loudly when it
# finds no source at all.
set -euo pipefail
export LC_ALL=C
here=$(cd "$(dirname "$0")/../.." && pwd)
command -v clang-format >/dev/null || { echo "SKIP: clang-format is not installed"; exit 77; }
T=$(mktemp -d)
trap 'rm -rf "$T"' EXIT

# A tree of the script, the style, one formatted source, one that is not and
# a build folder whose generated source is not the repository's.
make_tree() {
  local tree=$1
  mkdir -p "$tree/scripts" "$tree/src" "$tree/build/gen"
  cp "$here/scripts/check-format.sh" "$tree/scripts/"
  cp "$here/.clang-format" "$tree/"
  printf 'int Good() { return 1; }\n' > "$tree/src/good.cpp"
  printf 'int   Bad( ) {return 2;}\n' > "$tree/src/bad.h"
  printf 'int   Generated( ) {return 3;}\n' > "$tree/build/gen/gen.cpp"
}

# 1. No git checkout, and one inside a repository that does not track it:
#    the unformatted source is named and the check fails.
git init -q "$T/outer"
for tree in "$T/plain" "$T/outer/tree"; do
  make_tree "$tree"
  if bash "$tree/scripts/check-format.sh" > "$T/out" 2>&1; then
    echo "FAIL: $tree: the check passed over an unformatted source"; cat "$T/out"; exit 1
  fi
  grep -qx "not formatted: src/bad.h" "$T/out" || { echo "FAIL: $tree: bad.h not named"; cat "$T/out"; exit 1; }
  if grep -q "good.cpp\|gen.cpp" "$T/out"; then echo "FAIL: $tree: a file named wrongly"; cat "$T/out"; exit 1; fi
done

# 2. Formatted, the same tree passes, with the count of files checked.
clang-format -i --style=file "$T/plain/src/bad.h"
bash "$T/plain/scripts/check-format.sh" > "$T/out" 2>&1 || { echo "FAIL: a formatted tree failed"; cat "$T/out"; exit 1; }
grep -q "(2 files)" "$T/out" || { echo "FAIL: not both sources checked"; cat "$T/out"; exit 1; }

# 3. A tree without sources: a failure that says so, not a success.
rm -rf "$T/plain/src"
if bash "$T/plain/scripts/check-format.sh" > "$T/out" 2>&1; then
  echo "FAIL: a tree without sources passed"; cat "$T/out"; exit 1
fi
grep -q "no C++ source found" "$T/out" || { echo "FAIL: no message"; cat "$T/out"; exit 1; }
echo "PASS"
