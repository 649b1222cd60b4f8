# Sourced by the benchmarks, with root set and the build folder (or nothing,
# for build/) as its argument: sets engine to the absolute path of the
# engine, and, for the peer comparisons, which set PEER, installs the peer
# engine from Debian when it is missing.
#
# A benchmark means the same whatever the caller's shell exports. A run "on
# all threads" has no thread count in its environment (OMP_NUM_THREADS would
# cap every step of the engine, OPENBLAS_NUM_THREADS its LU, and either, like
# OMP_THREAD_LIMIT, would lower the count nproc prints); a benchmark that
# asks for a count sets it on that run alone. Numbers are written and read
# with a point (bash's printf, awk, bc, the engines). The work folders are
# named by absolute paths, since the runs change folder.
unset OMP_NUM_THREADS OMP_THREAD_LIMIT OPENBLAS_NUM_THREADS GOTO_NUM_THREADS
export LC_ALL=C
if [[ -n "${TMPDIR:-}" && "$TMPDIR" != /* ]]; then
    TMPDIR="$(cd "$TMPDIR" 2>/dev/null && pwd || true)"
    export TMPDIR
fi
# The runs happen in other folders: a relative build folder must not follow
# them.
build="${1:-$root/build}"
if [[ ! -x "$build/zelnor" ]]; then
    echo "Error: no engine at $build/zelnor (build the zelnor target first)" >&2
    exit 1
fi
build="$(cd "$build" && pwd)"
engine="$build/zelnor"
if [[ -n "${PEER:-}" ]] && ! command -v "$PEER" >/dev/null 2>&1; then
    if [[ $(id -u) -eq 0 ]]; then
        apt-get install -y "$PEER" >/dev/null
    else
        sudo apt-get install -y "$PEER" >/dev/null
    fi
fi

# What the comparisons share. now: the wall clock in seconds. run_peer DIR:
# one run of the peer engine on DIR/peer.nec, its wall time in elapsed; a
# failed run, or one without a result, ends the benchmark through the
# benchmark's own fail WHO DIR STATUS. min A B: the smaller of two times.
# peer_deck ENGINE PEER: the engine's deck for the peer, whose FR card
# counts frequencies rather than steps: a sweep of N steps asks it for N + 1.
peer_deck() {
    awk '$1 == "FR" && $7 + 0 > 0 { $3 = $3 + 1 } { print }' "$1" > "$2"
}

now() { date +%s.%N; }

run_peer() {
    local dir="$1" t0 t1 status=0
    rm -f "$dir/peer.out"
    t0=$(now)
    (cd "$dir" && "$PEER" -i peer.nec -o peer.out </dev/null >"$dir/run.log" 2>&1) || status=$?
    t1=$(now)
    ((status == 0)) || fail "the peer engine" "$dir" "$status"
    [[ -s "$dir/peer.out" ]] || fail "the peer engine (no result)" "$dir" "$status"
    elapsed=$(echo "$t1 - $t0" | bc -l)
}

min() { if (($(echo "$1 < $2" | bc -l))); then echo "$1"; else echo "$2"; fi; }
