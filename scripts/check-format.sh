#!/usr/bin/env bash
# Checks that every C++ source the repository tracks follows the root
# .clang-format; prints each file that differs and exits 1 if there is one.
# Reformat with: git ls-files '*.cpp' '*.h' | xargs clang-format -i
set -euo pipefail
cd "$(dirname "$0")/.."
status=0
while IFS= read -r -d '' file; do
  clang-format --dry-run -Werror "$file" >/dev/null 2>&1 || {
    echo "not formatted: $file"
    status=1
  }
done < <(git ls-files -z -- '*.cpp' '*.h' '*.hpp' '*.cc')
[ "$status" -eq 0 ] && echo "format: every source follows .clang-format"
exit "$status"
