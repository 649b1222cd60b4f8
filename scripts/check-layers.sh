#!/usr/bin/env bash
# Checks that every #include between source folders points down the ladder
# engine > fields > solver > import > model > records > EMMath64 > platform.
# Prints each upward include and exits 1 if there is one.
set -euo pipefail
export LC_ALL=C
cd "$(dirname "$0")/.."
ladder=(platform EMMath64 records model import solver fields engine)
declare -A rung
for i in "${!ladder[@]}"; do rung[${ladder[$i]}]=$i; done
status=0
for folder in "${ladder[@]}"; do
  for file in "$folder"/*.h "$folder"/*.cpp; do
    [ -e "$file" ] || continue
    while IFS= read -r target; do
      [ -n "${rung[$target]+x}" ] || continue
      if [ "${rung[$target]}" -gt "${rung[$folder]}" ]; then
        echo "upward include: $file includes $target/"
        status=1
      fi
    done < <(sed -n 's|^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^/"]*\)/.*|\1|p' "$file")
  done
done
[ "$status" -eq 0 ] && echo "include graph: no upward include"
exit "$status"
