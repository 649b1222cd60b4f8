#!/usr/bin/env bash
# Checks that every C++ source of the repository follows the root
# .clang-format; prints each file that differs and exits 1 if there is one.
# In a git checkout the sources are the tracked ones; elsewhere (an exported
# tree) every source outside the build and run folders that .gitignore names.
# Reformat with: git ls-files '*.cpp' '*.h' | xargs clang-format -i
set -euo pipefail
# The file list is sorted the same in any locale.
export LC_ALL=C
cd "$(dirname "$0")/.."
command -v clang-format >/dev/null || { echo "format: clang-format is not installed" >&2; exit 1; }
sources() {
  if [ "$(git rev-parse --show-toplevel 2>/dev/null)" = "$(pwd -P)" ]; then
    git ls-files -z -- '*.cpp' '*.h' '*.hpp' '*.cc'
  else
    find . \( -path './build*' -o -path './run' -o -path './.git' \) -prune -o -type f \
      \( -name '*.cpp' -o -name '*.h' -o -name '*.hpp' -o -name '*.cc' \) -print0 | sort -z
  fi
}
status=0
count=0
while IFS= read -r -d '' file; do
  count=$((count + 1))
  clang-format --dry-run -Werror "$file" >/dev/null 2>&1 || {
    echo "not formatted: ${file#./}"
    status=1
  }
done < <(sources)
# A tree in which no source is found is checked for nothing: that is no success.
if [ "$count" -eq 0 ]; then
  echo "format: no C++ source found under $(pwd)" >&2
  exit 1
fi
[ "$status" -eq 0 ] && echo "format: every source follows .clang-format ($count files)"
exit "$status"
