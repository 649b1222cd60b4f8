#!/usr/bin/env bash
# Wall-clock comparison of the engine with a peer wire-antenna engine on the
# same decks, run back to back so that both see the same machine load.
#
#   bash bench/compare-peer.sh [-r repeats] [-l busy] [-t threads] [build dir]
#
#   -r repeats  runs per engine and deck; the fastest run counts (default 3)
#   -l busy     start this many CPU-bound processes for the whole benchmark
#               (to see whether the engine oversubscribes a loaded machine)
#   -t threads  OMP_NUM_THREADS for the engine (default: unset, all cores)
#
# Decks: planar arrays of half-wave dipoles (17 pieces each) with 510, 1020,
# 2040 and 4080 unknowns at one frequency, and a 50-frequency sweep of an
# eight-dipole array with 200 unknowns. Printed per deck: the best wall time
# of each engine and their ratio (engine / peer; below 1 the engine is faster).
# A failed run of either engine ends the benchmark with that engine's output
# and a non-zero status. The peer engine is installed from Debian when
# missing. Not part of CI.
set -euo pipefail

PEER=nec2c
repeats=3
busy=0
threads=""
while getopts "r:l:t:" opt; do
    case "$opt" in
        r) repeats="$OPTARG" ;;
        l) busy="$OPTARG" ;;
        t) threads="$OPTARG" ;;
        *) exit 2 ;;
    esac
done
shift $((OPTIND - 1))

root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
if [[ ! -x "$build/zelnor" ]]; then
    echo "Error: no engine at $build/zelnor (build the zelnor target first)" >&2
    exit 1
fi
# The runs happen in other folders: a relative build folder must not follow them.
build="$(cd "$build" && pwd)"
engine="$build/zelnor"
if ! command -v "$PEER" >/dev/null 2>&1; then
    if [[ $(id -u) -eq 0 ]]; then
        apt-get install -y "$PEER" >/dev/null
    else
        sudo apt-get install -y "$PEER" >/dev/null
    fi
fi

work="$(mktemp -d)"
busy_pids=()
cleanup() {
    for pid in "${busy_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT

# deck FILE DIPOLES PIECES FREQUENCIES: dipoles 0.48 m long along z, 0.6 m
# apart on a square grid, the first one fed at its middle; 299.8 MHz upwards
# in 1 MHz steps; a one-point pattern so that the fields cost nothing.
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

now() { date +%s.%N; }

# fail WHO DIR STATUS: ends the benchmark with the message WHO printed in DIR.
fail() {
    echo "Error: $1 failed on $2/model.nec (exit status $3); its output:" >&2
    tail -n 20 "$2/run.log" >&2
    exit 1
}

# run_engine DIR: one run of the engine in DIR on DIR/model.nec; sets elapsed
# to its wall time in seconds. A failed run, or one without a result, ends the
# benchmark (run in the script's own shell, so that its exit is the script's).
run_engine() {
    local dir="$1" t0 t1 status=0
    printf '%s\n' "$dir/model.nec" > "$dir/input_file_path.txt"
    rm -f "$dir/model_Results.csv"
    t0=$(now)
    (cd "$dir" && env ${threads:+OMP_NUM_THREADS="$threads"} LC_ALL=C "$engine" </dev/null >"$dir/run.log" 2>&1) ||
        status=$?
    t1=$(now)
    ((status == 0)) || fail "the engine" "$dir" "$status"
    grep -q "^1;" "$dir/model_Results.csv" 2>/dev/null || fail "the engine (no result)" "$dir" "$status"
    elapsed=$(echo "$t1 - $t0" | bc -l)
}

# run_peer DIR: the same for the peer engine.
run_peer() {
    local dir="$1" t0 t1 status=0
    rm -f "$dir/model.out"
    t0=$(now)
    (cd "$dir" && "$PEER" -i model.nec -o model.out </dev/null >"$dir/run.log" 2>&1) || status=$?
    t1=$(now)
    ((status == 0)) || fail "the peer engine" "$dir" "$status"
    [[ -s "$dir/model.out" ]] || fail "the peer engine (no result)" "$dir" "$status"
    elapsed=$(echo "$t1 - $t0" | bc -l)
}

min() { if (($(echo "$1 < $2" | bc -l))); then echo "$1"; else echo "$2"; fi; }

for ((k = 0; k < busy; k++)); do
    yes >/dev/null &
    busy_pids+=("$!")
done

echo "cores: $(nproc)   busy processes: $busy   engine threads: ${threads:-default}   repeats: $repeats"
printf '%-28s %12s %12s %8s\n' "model" "engine (s)" "peer (s)" "ratio"
cases=("510 unknowns:30:17:1" "1020 unknowns:60:17:1" "2040 unknowns:120:17:1" "4080 unknowns:240:17:1"
       "50 x 200 sweep:8:25:50")
for c in "${cases[@]}"; do
    IFS=: read -r name nd segs nf <<<"$c"
    dir="$work/${nd}_${segs}_${nf}"
    mkdir -p "$dir"
    deck "$dir/model.nec" "$nd" "$segs" "$nf"
    best_e=1000000
    best_p=1000000
    for ((r = 0; r < repeats; r++)); do
        run_engine "$dir"
        best_e=$(min "$best_e" "$elapsed")
        run_peer "$dir"
        best_p=$(min "$best_p" "$elapsed")
    done
    printf '%-28s %12.3f %12.3f %8.3f\n' "$name" "$best_e" "$best_p" "$(echo "$best_e / $best_p" | bc -l)"
done
