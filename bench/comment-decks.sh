#!/usr/bin/env bash
# Comments after every card kind: each deck is run bare and with a comment
# after the fields of one of its cards (after a blank, a tab or a comma,
# marked by ', ; or ! or by nothing, with decimal commas and without), and the
# two runs must agree: exit status, console (the progress line aside) and
# every result file, byte for byte. With a second engine given, the same
# decks are run on it too and its disagreements are counted.
# Usage: bench/comment-decks.sh [engine, default build/zelnor] [other engine]
set -uo pipefail
export LC_ALL=C
here=$(cd "$(dirname "$0")/.." && pwd)
engine=$(realpath "${1:-$here/build/zelnor}")
other=${2:+$(realpath "$2")}
T=$(mktemp -d)
trap 'rm -rf "$T"' EXIT

feed='GW 1 21 0 0 -0.25 0 0 0.25 0.001\nEX 0 1 11 0 1 0\nFR 0 1 0 0 299.8 1\n'
# Each deck: the card under test on its first line, every card in the form
# that writes all the fields it reads.
decks=(
  "CM dipole 0,5 m\nCE\n$feed"
  "CE\n$feed"
  "GW 1 21 0 0 -0.25 0 0 0.25 0.001\nEX 0 1 11 0 1 0\n"
  "GH 1 40 0.05 0.5 0.05 0.05 0.05 0.05 0.001\nEX 0 1 1 0 1 0\n"
  "GA 1 8 0.25 0 90 0.001\nEX 0 1 1 0 1 0\n"
  "GB 1 8 0.25 0 0 0 0.25 0 -0.25 0 0 0 0.001\nEX 0 1 4 0 1 0\n"
  "GM 0 0 0 0 0 0 0 1 0\n$feed"
  "GS 0 0 2\n$feed"
  "EX 0 1 11 0 1 0\nGW 1 21 0 0 -0.25 0 0 0.25 0.001\n"
  "LD 4 1 11 11 12.5 5 0\n$feed"
  "LD 0 1 5 5 10 1e-8 1e-12\n$feed"
  "LD 1 1 5 5 1000 1e-6 0\n$feed"
  "LD 5 1 0 0 5.8e7 0 0\n$feed"
  "IS 0 1 0 0 3.5 0 0.002\n$feed"
  "TL 1 11 2 6 50 0 0 0 0 0\n${feed}GW 2 11 1 0 -0.25 1 0 0.25 0.001\n"
  "FR 0 2 0 0 290 5\n${feed}"
  "IW 1 0 0 0 90 22.5\nGW 1 21 0 0 -0.25 0 0 0.25 0.001\n"
  "GE 1\nGW 1 21 0 0 0.1 0 0 0.6 0.001\nEX 0 1 11 0 1 0\n"
  "GN 1\nGW 1 21 0 0 0.1 0 0 0.6 0.001\nEX 0 1 11 0 1 0\nRP 0 19 37 1000 0 0 5 10 1\n"
  "GN -1\n$feed"
  "GN 2 0 0 0 13 0.005 0 0 0 0\nGE 1\nGW 1 21 0 0 0.1 0 0 0.6 0.001\nEX 0 1 11 0 1 0\n"
  "GN 2 4 0 0 13 0.005 1 0.001 0 0\nGE 1\nGW 1 21 0 0 0 0 0 0.5 0.001\nEX 0 1 1 0 1 0\n"
  "RP 0 19 37 1000 0 0 5 10 1\n${feed}GE 0\n"
  "NF 0 0 0 0 0.1 0 0 0.1 0.1 0.1 0.3 0.3 0.3\n${feed}XQ 2\n"
  "XQ 1\n$feed"
  "EN\n$feed"
)
comments=(" ' arms 0,25 m" $'\t; 12,5 ohm' ",! 1,5" " ' feed" " !0,5 1,5 2" "  ;" $'\t\' 1 2 3 4' " ohm 12,5 and 0,5"
          $'\t' ", x 3 4")

# run ENGINE DIR DECK-TEXT: the engine on the deck in DIR, its status and
# console (progress aside) in DIR/console.
run() {
  mkdir -p "$2"
  printf '%b' "$3" > "$2/ant.nec"
  echo ant.nec > "$2/input_file_path.txt"
  (cd "$2" && timeout 120 "$1" </dev/null > out.raw 2>&1; echo "status $?" >> out.raw)
  sed -E 's/Progress: [0-9.,]+%   //g' "$2/out.raw" > "$2/console"
  rm -f "$2/out.raw"
}

# same A B: the two runs agree in status, console and every result file.
same() {
  for f in console ant.cur ant.phi ant.the ant.pwr ant.nef ant.emm ant.wre ant_Results.csv; do
    [ -e "$1/$f" ] || [ -e "$2/$f" ] || continue
    cmp -s "$1/$f" "$2/$f" || return 1
  done
}

runs=0 differ=0 otherDiffer=0 n=0
for d in "${decks[@]}"; do
  first=${d%%\\n*}
  rest=${d#"$first"}
  run "$engine" "$T/bare" "$d"
  [ -n "$other" ] && run "$other" "$T/obare" "$d"
  for c in "${comments[@]}"; do
    n=$((n + 1))
    run "$engine" "$T/c$n" "$first$c$rest"
    runs=$((runs + 1))
    if ! same "$T/bare" "$T/c$n"; then
      differ=$((differ + 1))
      echo "DIFFERS: $first$c"
      diff "$T/bare/console" "$T/c$n/console" | head -5
    fi
    if [ -n "$other" ]; then
      run "$other" "$T/o$n" "$first$c$rest"
      same "$T/obare" "$T/o$n" || otherDiffer=$((otherDiffer + 1))
      rm -rf "$T/o$n"
    fi
    rm -rf "$T/c$n"
  done
  rm -rf "$T/bare" "$T/obare"
done
echo "commented decks: $runs   changed by their comment: $differ${other:+   on $other: $otherDiffer}"
[ "$differ" -eq 0 ]
