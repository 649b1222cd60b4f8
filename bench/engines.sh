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
