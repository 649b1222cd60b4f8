#!/usr/bin/env bash
# Wall time and peak memory of a sweep over a model whose LU is large (an
# array of 20 parallel wires of 151 pieces, 3020 unknowns), run as the engine
# chooses and under an address-space limit that leaves room for one matrix
# at a time (ulimit -v), so that the frequencies are solved one after
# another, each on all threads.
#
#   bash bench/sweep-lanes.sh [-r repeats] [-t threads] [-m limit] [-f counts] [build dir]
#
#   -r repeats  runs per case; the fastest counts (default 3)
#   -t threads  OMP_NUM_THREADS for the runs (default: unset, all cores)
#   -m limit    the address-space limit in MiB of the limited runs (default 4096)
#   -f counts   the numbers of frequencies, comma separated (default 8,9,16)
#
# Printed per number of frequencies: the best wall time, and the peak resident
# memory of that run, without a limit and with one, and their ratio
# (without / with; above 1 the run without a limit is the slower). Not part
# of CI.
set -euo pipefail

repeats=3
threads=""
limit=4096
counts=8,9,16
while getopts "r:t:m:f:" opt; do
    case "$opt" in
        r) repeats="$OPTARG" ;;
        t) threads="$OPTARG" ;;
        m) limit="$OPTARG" ;;
        f) counts="$OPTARG" ;;
        *) exit 2 ;;
    esac
done
shift $((OPTIND - 1))

root="$(cd "$(dirname "$0")/.." && pwd)"
source "$root/bench/engines.sh" "${1:-}"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# deck FILE FREQUENCIES: 20 wires 1.5 m long along z, 0.6 m apart on a 4 x 5
# grid, 151 pieces each, the first fed at its middle; 299.8 MHz upwards in
# steps of 1 MHz; a one-point pattern so that the fields cost nothing.
deck() {
    awk -v nf="$2" 'BEGIN {
        print "CM array of 20 parallel wires"; print "CE"
        for (d = 0; d < 20; d++) {
            x = 0.6 * (d % 5); y = 0.6 * int(d / 5)
            printf "GW %d 151 %.3f %.3f -0.75 %.3f %.3f 0.75 0.001\n", d + 1, x, y, x, y
        }
        print "GE 0"
        print "EX 0 1 76 0 1 0"
        printf "FR 0 %d 0 0 299.8 1\n", nf - 1
        print "RP 0 1 1 1000 90 0 0 0 0 0"
        print "EN"
    }' > "$1"
}

# run DIR LIMIT: one run of the engine on DIR/model.nec, under an
# address-space limit of LIMIT MiB when LIMIT is not empty; sets elapsed (s)
# and peak (MiB). A failed run ends the benchmark.
run() {
    local dir="$1" lim="$2" status=0 out
    printf '%s\n' "$dir/model.nec" > "$dir/input_file_path.txt"
    rm -f "$dir/model_Results.csv"
    out="$(cd "$dir" && (
        [[ -z "$lim" ]] || ulimit -v $((lim * 1024))
        env ${threads:+OMP_NUM_THREADS="$threads"} LC_ALL=C /usr/bin/time -f "%e %M" \
            "$engine" </dev/null 2>&1 >"$dir/run.log"
    ))" || status=$?
    if ((status != 0)) || ! grep -q "^1;" "$dir/model_Results.csv" 2>/dev/null; then
        echo "Error: the engine failed on $dir/model.nec (limit ${lim:-none}); its output:" >&2
        tail -n 20 "$dir/run.log" >&2
        echo "$out" >&2
        exit 1
    fi
    read -r elapsed kb <<<"$(tail -n 1 <<<"$out")"
    peak=$((kb / 1024))
}

echo "cores: $(nproc)   load: $(cut -d' ' -f1-3 /proc/loadavg)   repeats: $repeats   limit: $limit MiB"
printf '%-12s %10s %9s %10s %9s %7s\n' "frequencies" "free (s)" "MiB" "limit (s)" "MiB" "ratio"
IFS=, read -r -a list <<<"$counts"
for nf in "${list[@]}"; do
    dir="$work/$nf"
    mkdir -p "$dir"
    deck "$dir/model.nec" "$nf"
    best_f=1000000 best_l=1000000 mem_f=0 mem_l=0
    for ((r = 0; r < repeats; r++)); do
        run "$dir" ""
        if (($(echo "$elapsed < $best_f" | bc -l))); then best_f=$elapsed mem_f=$peak; fi
        run "$dir" "$limit"
        if (($(echo "$elapsed < $best_l" | bc -l))); then best_l=$elapsed mem_l=$peak; fi
    done
    printf '%-12s %10.2f %9d %10.2f %9d %7.3f\n' "$nf" "$best_f" "$mem_f" "$best_l" "$mem_l" \
        "$(echo "$best_f / $best_l" | bc -l)"
done
