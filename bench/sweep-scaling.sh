#!/usr/bin/env bash
# How the time of a frequency sweep grows with its number of frequencies, for
# the engine and for a peer wire-antenna engine run back to back on the same
# sweep: a half-wave dipole of 21 pieces with a 19 x 37 pattern, 100 to 500
# MHz in N frequencies. Each frequency costs the same whatever came before it
# when the time of the long sweep is its share of the short one's.
#
#   bash bench/sweep-scaling.sh [-r repeats] [-f short,long] [-s set] [build dir]
#
#   -r repeats  runs per engine and sweep; the fastest counts (default 3)
#   -f counts   the numbers of frequencies of the short and the long sweep
#               (default 1000,4000)
#   -s set      pattern: the sweep above, engine and peer (default); all: also
#               the engine alone on the same sweep computing the currents only
#               (XQ 0) and the near field at three points (NF, XQ 2)
#
# Printed per engine and kind of run: the best wall time of the short and the
# long sweep and the scaling, long / (long count / short count x short):
# 1 for a time linear in the frequencies, above 1 when each frequency costs
# more than the one before. Then the engine's time of each sweep over the
# peer's (below 1 the engine is faster). The fixed cost of a run (start-up,
# the result set) makes the scaling of a fast engine a little below 1.
#
# A failed run of either engine ends the benchmark with that engine's output
# and a non-zero status. The peer engine is installed from Debian when
# missing. Not part of CI.
set -euo pipefail

PEER=nec2c
repeats=3
counts=1000,4000
set_name=pattern
while getopts "r:f:s:" opt; do
    case "$opt" in
        r) repeats="$OPTARG" ;;
        f) counts="$OPTARG" ;;
        s) set_name="$OPTARG" ;;
        *) exit 2 ;;
    esac
done
shift $((OPTIND - 1))
IFS=, read -r short long <<<"$counts"
if ! [[ "$short" =~ ^[0-9]+$ && "$long" =~ ^[0-9]+$ ]] || ((short < 2 || long < 2)); then
    echo "Error: -f takes two numbers of frequencies, each at least 2 (as 1000,4000)" >&2
    exit 2
fi
case "$set_name" in
    pattern | all) ;;
    *)
        echo "Error: unknown set $set_name (pattern or all)" >&2
        exit 2
        ;;
esac

root="$(cd "$(dirname "$0")/.." && pwd)"
source "$root/bench/engines.sh" "${1:-}"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# deck FILE FREQUENCIES KIND: the dipole along z, fed at its middle piece,
# 100 to 500 MHz in FREQUENCIES frequencies (the engine's FR counts the steps
# after the first), then the 19 x 37 pattern (pattern), nothing more
# (currents) or the near field at three points beside the dipole (near).
deck() {
    awk -v nf="$2" -v kind="$3" 'BEGIN {
        print "CM half-wave dipole, frequency sweep"; print "CE"
        print "GW 1 21 0 0 -0.25 0 0 0.25 0.001"
        print "GE 0"
        print "EX 0 1 11 0 1 0"
        printf "FR 0 %d 0 0 100 %.12g\n", nf - 1, 400 / (nf - 1)
        if (kind == "pattern") print "RP 0 19 37 1000 0 0 10 10 0 0"
        if (kind == "currents") print "XQ 0"
        if (kind == "near") { print "NF 0 0 0 0  0.5 0 -0.5  0 0 0.5  0.5 0 0.5"; print "XQ 2" }
        print "EN"
    }' > "$1"
}

# fail WHO DIR STATUS: ends the benchmark with the message WHO printed in DIR.
fail() {
    echo "Error: $1 failed in $2 (exit status $3); its output:" >&2
    grep -v '^Progress' "$2/run.log" | tail -n 20 >&2
    exit 1
}

# run_engine DIR N: one run of the engine on DIR/model.nec, a sweep of N
# frequencies; sets elapsed to its wall time in seconds. A run that fails, or
# writes no CSV row for the last frequency, ends the benchmark.
run_engine() {
    local dir="$1" nf="$2" t0 t1 status=0
    printf '%s\n' "$dir/model.nec" > "$dir/input_file_path.txt"
    rm -f "$dir/model_Results.csv"
    t0=$(now)
    (cd "$dir" && LC_ALL=C "$engine" </dev/null >"$dir/run.log" 2>&1) || status=$?
    t1=$(now)
    ((status == 0)) || fail "the engine" "$dir" "$status"
    # Runs of the currents or the near field write their impedance rows too.
    grep -q "^$nf;" "$dir/model_Results.csv" 2>/dev/null || fail "the engine (no last row)" "$dir" "$status"
    elapsed=$(echo "$t1 - $t0" | bc -l)
}

kinds=(pattern)
[[ "$set_name" == all ]] && kinds+=(currents near)
declare -A best
for kind in "${kinds[@]}"; do
    for nf in "$short" "$long"; do
        dir="$work/$kind-$nf"
        mkdir -p "$dir"
        deck "$dir/model.nec" "$nf" "$kind"
        [[ "$kind" == pattern ]] && peer_deck "$dir/model.nec" "$dir/peer.nec"
        best[engine-$kind-$nf]=1000000
        best[peer-$kind-$nf]=1000000
    done
done
# The runs of a repeat back to back, so that both engines and both lengths
# see the same load of the machine.
for ((r = 0; r < repeats; r++)); do
    for kind in "${kinds[@]}"; do
        for nf in "$short" "$long"; do
            dir="$work/$kind-$nf"
            run_engine "$dir" "$nf"
            best[engine-$kind-$nf]=$(min "${best[engine-$kind-$nf]}" "$elapsed")
            if [[ "$kind" == pattern ]]; then
                run_peer "$dir"
                best[peer-$kind-$nf]=$(min "${best[peer-$kind-$nf]}" "$elapsed")
            fi
        done
    done
done

echo "cores: $(nproc)   load: $(cut -d' ' -f1-3 /proc/loadavg)   repeats: $repeats"
printf '%-18s %12s %12s %9s\n' "engine, run" "$short fr (s)" "$long fr (s)" "scaling"
row() {
    local a="${best[$1-$2-$short]}" b="${best[$1-$2-$long]}"
    printf '%-18s %12.3f %12.3f %9.3f\n' "$1, $2" "$a" "$b" "$(echo "$b * $short / ($long * $a)" | bc -l)"
}
for kind in "${kinds[@]}"; do row engine "$kind"; done
row peer pattern
printf 'engine / peer: %.3f at %s frequencies, %.3f at %s\n' \
    "$(echo "${best[engine-pattern-$short]} / ${best[peer-pattern-$short]}" | bc -l)" "$short" \
    "$(echo "${best[engine-pattern-$long]} / ${best[peer-pattern-$long]}" | bc -l)" "$long"
