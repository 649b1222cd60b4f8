#!/usr/bin/env bash
# How the input impedance at a junction of several wires converges with the
# number of pieces, in the engine and in a peer wire-antenna engine. The
# structures are straight arms of 0.5 m and 1 mm radius (a quarter wavelength
# at 150 MHz), each written from a common centre outwards, in this order:
# +x, -x, +y, -y, +z, -z. Three arms make a T, four a cross (two 1 m wires
# crossing at their middles), six three such wires crossing on the axes. The
# first arm (+x) is fed at its middle.
#
#   bash bench/junction-convergence.sh [-w arms] [-n counts] [build dir]
#
#   -w arms    the numbers of arms, comma separated, 2 to 6 (default 3,4,6)
#   -n counts  the segment counts of every arm, odd, comma separated and
#              rising (default 5,7,9,11,15,21,31,41,51,61,71,81)
#
# The feed stands at the same point in both engines: an odd count n puts the
# engine's node (n + 1)/2 of n + 1 pieces and the centre of the peer's
# segment (n + 1)/2 of n segments both at the middle of the arm.
#
# The converged value of each engine is its own value at the largest count
# given. Printed per number of arms and count: the input impedance of each
# engine and how far it is from that engine's converged value (the magnitude
# of the complex difference over that of the converged value, in %); then,
# per engine, the smallest count from which every larger count stays within
# 1 % of it.
#
# The peer engine is installed from Debian when missing. Not part of CI.
set -euo pipefail

PEER=nec2c
arms_list=3,4,6
counts=5,7,9,11,15,21,31,41,51,61,71,81
while getopts "w:n:" opt; do
    case "$opt" in
        w) arms_list="$OPTARG" ;;
        n) counts="$OPTARG" ;;
        *) exit 2 ;;
    esac
done
shift $((OPTIND - 1))
IFS=, read -r -a arm_counts <<<"$arms_list"
IFS=, read -r -a piece_counts <<<"$counts"
for a in "${arm_counts[@]}"; do
    [[ "$a" =~ ^[2-6]$ ]] || { echo "Error: $a arms (2 to 6)" >&2; exit 2; }
done
for n in "${piece_counts[@]}"; do
    [[ "$n" =~ ^[0-9]+$ ]] && ((n % 2 == 1)) || { echo "Error: segment count $n is not odd" >&2; exit 2; }
done

root="$(cd "$(dirname "$0")/.." && pwd)"
source "$root/bench/engines.sh" "${1:-}"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# deck FILE ARMS PIECES: the junction of ARMS arms of PIECES segments each,
# fed on the middle segment of the first; a one-point pattern, so that both
# engines solve and neither spends time on fields.
deck() {
    awk -v arms="$2" -v n="$3" 'BEGIN {
        split("0.5 0 0|-0.5 0 0|0 0.5 0|0 -0.5 0|0 0 0.5|0 0 -0.5", end, "|")
        printf "CM junction of %d arms of 0.5 m, %d segments each\n", arms, n
        print "CE"
        for (a = 1; a <= arms; a++) printf "GW %d %d 0 0 0 %s 0.001\n", a, n, end[a]
        print "GE 0"
        printf "EX 0 1 %d 0 1 0\n", (n + 1) / 2
        print "FR 0 1 0 0 150 0"
        print "RP 0 1 1 1000 90 0 0 0 0 0"
        print "EN"
    }' > "$1"
}

# engine_z DIR: "R X" of the engine's run on DIR/model.nec.
engine_z() {
    local dir="$1"
    printf '%s\n' "$dir/model.nec" > "$dir/input_file_path.txt"
    (cd "$dir" && "$engine" </dev/null >"$dir/run.log" 2>&1) || {
        echo "Error: the engine failed on $dir/model.nec; its output:" >&2
        tail -n 20 "$dir/run.log" >&2
        exit 1
    }
    awk -F';' '$1 == "1" { print $3, $4 }' "$dir/model_Results.csv"
}

# peer_z DIR: "R X" of the peer's run on DIR/model.nec, from its table of
# input parameters (the impedance is the seventh and eighth column).
peer_z() {
    local dir="$1"
    (cd "$dir" && "$PEER" -i model.nec -o model.out </dev/null >"$dir/peer.log" 2>&1) || {
        echo "Error: the peer engine failed on $dir/model.nec; its output:" >&2
        tail -n 20 "$dir/peer.log" >&2
        exit 1
    }
    awk '/ANTENNA INPUT PARAMETERS/ { row = NR + 3 } NR == row { printf "%.4f %.4f\n", $7, $8 }' "$dir/model.out"
}

echo "cores: $(nproc)   arms of 0.5 m, radius 1 mm, 150 MHz, fed at the middle of the first"
for arms in "${arm_counts[@]}"; do
    table="$work/table-$arms"
    : > "$table"
    for n in "${piece_counts[@]}"; do
        dir="$work/$arms-$n"
        mkdir -p "$dir/peer"
        deck "$dir/model.nec" "$arms" "$n"
        cp "$dir/model.nec" "$dir/peer/model.nec"
        echo "$n $(engine_z "$dir") $(peer_z "$dir/peer")" >> "$table"
    done
    echo
    echo "$arms arms (converged: each engine's value at ${piece_counts[-1]} segments an arm)"
    awk '
        { n[NR] = $1; er[NR] = $2; ex[NR] = $3; pr[NR] = $4; px[NR] = $5 }
        function z(r, x) { return sprintf("%.2f %s j%.2f", r, x < 0 ? "-" : "+", x < 0 ? -x : x) }
        function off(r, x, r0, x0) { return 100 * sqrt((r - r0) ^ 2 + (x - x0) ^ 2) / sqrt(r0 ^ 2 + x0 ^ 2) }
        END {
            printf "%8s %20s %8s %20s %8s\n", "segments", "engine (ohms)", "off %", "peer (ohms)", "off %"
            for (i = 1; i <= NR; i++) {
                de[i] = off(er[i], ex[i], er[NR], ex[NR]); dp[i] = off(pr[i], px[i], pr[NR], px[NR])
                printf "%8d %20s %8.2f %20s %8.2f\n", n[i], z(er[i], ex[i]), de[i], z(pr[i], px[i]), dp[i]
            }
            fe = n[NR]; fp = n[NR]
            for (i = NR; i >= 1 && de[i] <= 1; i--) fe = n[i]
            for (i = NR; i >= 1 && dp[i] <= 1; i--) fp = n[i]
            printf "within 1 %% from: engine %d, peer %d segments an arm\n", fe, fp
        }' "$table"
done
