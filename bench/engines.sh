# Sourced by the benchmarks, with root set and the build folder (or nothing,
# for build/) as its argument: sets engine to the absolute path of the
# engine, and, for the peer comparisons, which set PEER, installs the peer
# engine from Debian when it is missing.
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
