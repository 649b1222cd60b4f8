#!/usr/bin/env bash
# Wall-clock comparison of the engine with a peer wire-antenna engine on the
# same decks, run back to back so that both see the same machine load.
#
#   bash bench/compare-peer.sh [-r repeats] [-l busy] [-t threads] [-s set] [build dir]
#
#   -r repeats  runs per engine and deck; the fastest run counts (default 3)
#   -l busy     start this many CPU-bound processes for the whole benchmark
#               (to see whether the engine oversubscribes a loaded machine)
#   -t threads  OMP_NUM_THREADS for the engine's many-thread runs (default:
#               unset, all cores)
#   -s set      the decks to run: arrays, models or all (default all)
#
# Every deck is run by the engine on one thread and on many, and once by the
# peer. Printed per deck: the best wall time of the peer, and of the engine on
# one thread and on many with their ratios to the peer (engine / peer; below 1
# the engine is faster).
#
# Decks of the set "arrays": planar arrays of half-wave dipoles (17 pieces
# each) with 510, 1020, 2040 and 4080 unknowns at one frequency, and a
# sweep of 50 steps of an eight-dipole array with 200 unknowns. Decks of the
# set "models" (bench/standins): models of the kinds users write, a wire-grid
# box of 264 one-piece wires with a 10-degree pattern, a stacked array of
# twelve wires with a 2.5-degree pattern over the whole sphere, and a
# log-periodic array joined by a feed line, also in aluminium (a conductivity
# load on every wire) in 150 pieces at 22 frequencies.
#
# A sweep of FR with N steps gives the engine N + 1 frequencies (both ends);
# the peer counts frequencies rather than steps, so its deck asks for N + 1
# to solve as many.
#
# A failed run of either engine ends the benchmark with that engine's output
# and a non-zero status. The peer engine is installed from Debian when
# missing. Not part of CI.
set -euo pipefail

PEER=nec2c
repeats=3
busy=0
threads=""
set_name=all
while getopts "r:l:t:s:" opt; do
    case "$opt" in
        r) repeats="$OPTARG" ;;
        l) busy="$OPTARG" ;;
        t) threads="$OPTARG" ;;
        s) set_name="$OPTARG" ;;
        *) exit 2 ;;
    esac
done
shift $((OPTIND - 1))
case "$set_name" in
    arrays | models | all) ;;
    *)
        echo "Error: unknown set $set_name (arrays, models or all)" >&2
        exit 2
        ;;
esac

root="$(cd "$(dirname "$0")/.." && pwd)"
source "$root/bench/engines.sh" "${1:-}"

work="$(mktemp -d)"
busy_pids=()
cleanup() {
    for pid in "${busy_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT

# deck FILE DIPOLES PIECES STEPS: dipoles 0.48 m long along z, 0.6 m
# apart on a square grid, the first one fed at its middle; 299.8 MHz upwards
# in STEPS steps of 1 MHz; a one-point pattern so that the fields cost nothing.
deck() {
    awk -v nd="$2" -v segs="$3" -v nf="$4" 'BEGIN {
        cols = int(sqrt(nd)); if (cols * cols < nd) cols++
        print "CM dipole array"; print "CE"
        for (d = 0; d < nd; d++) {
            x = 0.6 * (d % cols); y = 0.6 * int(d / cols)
            printf "GW %d %d %.3f %.3f -0.24 %.3f %.3f 0.24 0.001\n", d + 1, segs, x, y, x, y
        }
        print "GE 0"
        printf "EX 0 1 %d 0 1 0\n", int(segs / 2) + 1
        printf "FR 0 %d 0 0 299.8 %d\n", nf, (nf > 1 ? 1 : 0)
        print "RP 0 1 1 1000 90 0 0 0 0 0"
        print "EN"
    }' > "$1"
}

# fail WHO DIR STATUS: ends the benchmark with the message WHO printed in DIR.
fail() {
    echo "Error: $1 failed on $2/model.nec (exit status $3); its output:" >&2
    tail -n 20 "$2/run.log" >&2
    exit 1
}

# run_engine DIR [THREADS]: one run of the engine in DIR on DIR/model.nec,
# with OMP_NUM_THREADS=THREADS when given and on all threads otherwise
# (engines.sh has cleared the caller's thread counts); sets elapsed to its
# wall time in seconds. A failed run, or one without a result, ends the benchmark (run in
# the script's own shell, so that its exit is the script's).
run_engine() {
    local dir="$1" n="${2:-}" t0 t1 status=0
    printf '%s\n' "$dir/model.nec" > "$dir/input_file_path.txt"
    rm -f "$dir/model_Results.csv"
    t0=$(now)
    (cd "$dir" && env ${n:+OMP_NUM_THREADS="$n"} LC_ALL=C "$engine" </dev/null >"$dir/run.log" 2>&1) ||
        status=$?
    t1=$(now)
    ((status == 0)) || fail "the engine" "$dir" "$status"
    grep -q "^1;" "$dir/model_Results.csv" 2>/dev/null || fail "the engine (no result)" "$dir" "$status"
    elapsed=$(echo "$t1 - $t0" | bc -l)
}

# measure NAME DIR: the best times of DIR/model.nec on one thread and on
# many and of the peer, printed as one row.
measure() {
    local name="$1" dir="$2" best_1=1000000 best_n=1000000 best_p=1000000
    peer_deck "$dir/model.nec" "$dir/peer.nec"
    for ((r = 0; r < repeats; r++)); do
        run_engine "$dir" 1
        best_1=$(min "$best_1" "$elapsed")
        run_engine "$dir" "$threads"
        best_n=$(min "$best_n" "$elapsed")
        run_peer "$dir"
        best_p=$(min "$best_p" "$elapsed")
    done
    printf '%-24s %9.3f %9.3f %7.3f %9.3f %7.3f\n' "$name" "$best_p" "$best_1" \
        "$(echo "$best_1 / $best_p" | bc -l)" "$best_n" "$(echo "$best_n / $best_p" | bc -l)"
}

for ((k = 0; k < busy; k++)); do
    yes >/dev/null &
    busy_pids+=("$!")
done

echo "cores: $(nproc)   load: $(cut -d' ' -f1-3 /proc/loadavg)   busy processes: $busy   repeats: $repeats"
printf '%-24s %9s %9s %7s %9s %7s\n' "model" "peer (s)" "1 thr (s)" "ratio" "${threads:-all} thr (s)" "ratio"
if [[ "$set_name" != models ]]; then
    cases=("510 unknowns:30:17:1" "1020 unknowns:60:17:1" "2040 unknowns:120:17:1" "4080 unknowns:240:17:1"
           "50 x 200 sweep:8:25:50")
    for c in "${cases[@]}"; do
        IFS=: read -r name nd segs nf <<<"$c"
        dir="$work/${nd}_${segs}_${nf}"
        mkdir -p "$dir"
        deck "$dir/model.nec" "$nd" "$segs" "$nf"
        measure "$name" "$dir"
    done
fi
if [[ "$set_name" != arrays ]]; then
    for f in "$root"/bench/standins/*.nec; do
        name="$(basename "$f" .nec)"
        dir="$work/$name"
        mkdir -p "$dir"
        cp "$f" "$dir/model.nec"
        measure "$name" "$dir"
    done
fi
