#!/usr/bin/env bash
# Runs every deck of a folder on two builds of the engine and says where they
# differ: the exit status, the console (standard output and error together)
# and the result files (which files a run leaves beside its deck, and the md5
# of each). Meant for a change of the engine that should leave the results of
# most decks as they were: a corpus from bench/corpus.sh, run on the build
# before the change and the build after it.
#
#   bash bench/compare-binaries.sh [-t SECONDS] [-j JOBS] OLD_ENGINE NEW_ENGINE DECK_DIR OUT_DIR
#
#   -t SECONDS  the time limit of one run (default 300); a run still going
#               then is ended (SIGTERM, SIGKILL 10 s later) and counted as a
#               timeout (status 124); its console and results, cut off
#               anywhere, are not compared
#   -j JOBS     runs at a time (default 3)
#
# The decks are the files of DECK_DIR ending in .nec (any case), not its
# subfolders. Each run has a folder of its own, made afresh, holding a copy
# of the deck and input_file_path.txt with the deck's name; the engine runs
# there with LC_ALL=C, no thread cap and standard input from /dev/null.
#
# What is left out of the console before it is compared, since it differs
# between two runs of one build on one deck: the progress counts (the
# "Progress: 12%" steps written over each other with a carriage return; a
# line that held nothing else goes with them) and the run's folder, which is
# written as <run>. The same build run against itself on the corpus finds no
# difference; the result files are the same byte for byte on any number of
# threads and under any load (README, "Thread count").
#
# Written to OUT_DIR (made if missing; an earlier OUT_DIR/runs is replaced):
#   summary.txt        the totals, then one line per deck that differs
#   diffs/DECK.diff    for each such deck: the statuses, the console diff
#                      (unified, normalised as above) and the result files
#                      that differ, are new or are gone
#   runs/old, runs/new per deck: DECK.status, DECK.out (the console as
#                      written), DECK.norm (as compared), DECK.md5 (md5 and
#                      name of each result file) and DECK.time (wall seconds)
# Ends with status 0 whatever it found (2 for a wrong call).
#
# The 716 decks of bench/corpus.sh, the engine of commit 7d495e8 against
# itself, -j 3 on a shared machine of 8 cores (load 8 to 14): no difference,
# in 6 to 15 minutes by the load (the engine's own runs 360 to 500 s of it,
# the rest starting processes); the longest run took 4.2 s
# (bench/standins/wire-grid.nec), and every deck ended with status 0, 1 or 2.
set -euo pipefail
export LC_ALL=C

# One run: worker mode, called by xargs below. Few processes are started
# here, since on a loaded machine each start costs a good part of a small
# run.
if [[ "${1:-}" == --run ]]; then
    shift
    engine="$1" deck="$2" dest="$3" limit="$4"
    name="${deck##*/}"
    dir="$(mktemp -d "${TMPDIR:-/tmp}/zelnor-cmp.XXXXXX")"
    # An interrupted comparison leaves no run folder behind.
    trap 'rm -rf "$dir"' EXIT
    trap 'exit 129' HUP
    trap 'exit 130' INT
    trap 'exit 143' TERM
    cp "$deck" "$dir/$name"
    printf '%s\n' "$name" >"$dir/input_file_path.txt"
    status=0
    t0=$EPOCHREALTIME
    (cd "$dir" && LC_ALL=C exec timeout -k 10 "$limit" "$engine" </dev/null >"$dest/$name.out" 2>&1) || status=$?
    t1=$EPOCHREALTIME
    echo "$status" >"$dest/$name.status"
    # Progress steps and the run's folder are left out (see above).
    awk -v dir="$dir" -v t0="$t0" -v t1="$t1" -v tfile="$dest/$name.time" '
        BEGIN { printf "%.3f\n", t1 - t0 > tfile }
        {
            line = $0
            had = gsub(/\r?Progress: [0-9.,]+%[ ]*/, "", line)
            gsub(/\r/, "", line)
            while ((i = index(line, dir)) > 0)
                line = substr(line, 1, i - 1) "<run>" substr(line, i + length(dir))
            if (had && line ~ /^[ \t]*$/) next
            print line
        }' "$dest/$name.out" >"$dest/$name.norm"
    # Every file the run left but the deck and the path file, in C order.
    files=()
    for f in "$dir"/* "$dir"/.[!.]*; do
        [[ -f "$f" && "${f##*/}" != "$name" && "${f##*/}" != input_file_path.txt ]] && files+=("${f##*/}")
    done
    if ((${#files[@]})); then
        (cd "$dir" && md5sum -- "${files[@]}") >"$dest/$name.md5"
    else
        : >"$dest/$name.md5"
    fi
    exit 0
fi

limit=300
jobs=3
while getopts "t:j:" opt; do
    case "$opt" in
        t) limit="$OPTARG" ;;
        j) jobs="$OPTARG" ;;
        *) exit 2 ;;
    esac
done
shift $((OPTIND - 1))
if (($# != 4)); then
    echo "Usage: bash bench/compare-binaries.sh [-t SECONDS] [-j JOBS] OLD_ENGINE NEW_ENGINE DECK_DIR OUT_DIR" >&2
    exit 2
fi
[[ "$limit" =~ ^[0-9]+$ && "$limit" -gt 0 ]] || { echo "Error: -t $limit is no positive whole number of seconds" >&2; exit 2; }
[[ "$jobs" =~ ^[0-9]+$ && "$jobs" -gt 0 ]] || { echo "Error: -j $jobs is no positive whole number" >&2; exit 2; }
abs() { echo "$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"; }
old="$(abs "$1")" new="$(abs "$2")"
for e in "$old" "$new"; do
    [[ -x "$e" && -f "$e" ]] || { echo "Error: no engine at $e" >&2; exit 2; }
done
[[ -d "$3" ]] || { echo "Error: no deck folder $3" >&2; exit 2; }
decks="$(cd "$3" && pwd)"
mkdir -p "$4"
out="$(cd "$4" && pwd)"
export LC_ALL=C
if [[ -n "${TMPDIR:-}" && "$TMPDIR" != /* ]]; then
    TMPDIR="$(cd "$TMPDIR" && pwd)"
    export TMPDIR
fi

mapfile -t names < <(cd "$decks" && find . -maxdepth 1 -type f -iname '*.nec' -printf '%P\n' | sort)
((${#names[@]} > 0)) || { echo "Error: no .nec deck in $decks" >&2; exit 2; }
rm -rf "$out/runs" "$out/diffs" "$out/summary.txt"
mkdir -p "$out/runs/old" "$out/runs/new" "$out/diffs"

self="$(abs "$0")"
start=$(date +%s)
# Old and new runs of the decks interleaved, so that a slow stretch of the
# corpus falls on both alike.
for n in "${names[@]}"; do
    printf '%s\0%s\0%s\0%s\0' "$old" "$decks/$n" "$out/runs/old" "$limit"
    printf '%s\0%s\0%s\0%s\0' "$new" "$decks/$n" "$out/runs/new" "$limit"
done | xargs -0 -n 4 -P "$jobs" bash "$self" --run
elapsed=$(($(date +%s) - start))

# The console and the result list of each run by their md5, taken in one
# call, so that only the decks that differ start processes of their own.
declare -A sum=()
while read -r h f; do
    sum["$f"]=$h
done < <(cd "$out/runs" && printf '%s\0' old/*.norm old/*.md5 new/*.norm new/*.md5 | xargs -0 md5sum --)
same=0 nstatus=0 nmsg=0 nfiles=0 tout_old=0 tout_new=0
declare -A trans=()
lines=()
for n in "${names[@]}"; do
    o="$out/runs/old/$n" w="$out/runs/new/$n"
    read -r so <"$o.status" || so=none
    read -r sn <"$w.status" || sn=none
    [[ "$so" == 124 ]] && tout_old=$((tout_old + 1))
    [[ "$sn" == 124 ]] && tout_new=$((tout_new + 1))
    what=()
    if [[ "$so" != "$sn" ]]; then
        nstatus=$((nstatus + 1))
        trans["$so->$sn"]=$((${trans["$so->$sn"]:-0} + 1))
        what+=("status $so->$sn")
    fi
    msg=0
    files=()
    # A run that was ended stopped anywhere: its console and results are
    # not compared.
    cut=0
    [[ "$so" == 124 || "$sn" == 124 ]] && cut=1
    [[ "$so" == 124 && "$sn" == 124 ]] && what+=("timeout on both")
    if ((cut)); then
        :
    elif [[ "${sum[old/$n.norm]-}" != "${sum[new/$n.norm]-}" ]]; then
        msg=1
        nmsg=$((nmsg + 1))
        what+=("messages")
    fi
    if ((cut)); then
        :
    elif [[ "${sum[old/$n.md5]-}" != "${sum[new/$n.md5]-}" ]]; then
        nfiles=$((nfiles + 1))
        # name -> md5 of each side; a file on one side only is new or gone.
        mapfile -t files < <(awk '
            FNR == 1 { side++ }
            { f = substr($0, 35); if (side == 1) a[f] = $1; else b[f] = $1 }
            END {
                for (f in a) if (!(f in b)) print f " (gone)"; else if (a[f] != b[f]) print f
                for (f in b) if (!(f in a)) print f " (new)"
            }' "$o.md5" "$w.md5" | sort)
        printf -v list '%s, ' "${files[@]}"
        what+=("files: ${list%, }")
    fi
    if ((${#what[@]} == 0)); then
        same=$((same + 1))
        continue
    fi
    printf -v joined '%s; ' "${what[@]}"
    lines+=("$n: ${joined%; }")
    {
        echo "deck: $n"
        echo "status: old $so, new $sn"
        read -r to <"$o.time" || to=?
        read -r tn <"$w.time" || tn=?
        echo "time: old $to s, new $tn s"
        if ((cut)); then
            echo "console and result files: not compared (a run was ended at the time limit)"
        elif ((msg)); then
            echo "console (normalised):"
            diff -u --label old --label new "$o.norm" "$w.norm" || true
        else
            echo "console: same"
        fi
        if ((cut)); then
            :
        elif ((${#files[@]})); then
            echo "result files that differ:"
            printf '  %s\n' "${files[@]}"
        else
            echo "result files: same"
        fi
    } >"$out/diffs/$n.diff"
done

{
    echo "old engine: $old"
    echo "new engine: $new"
    echo "decks: ${#names[@]} in $decks (time limit $limit s, $jobs jobs, $elapsed s in all)"
    echo "same status, messages and result files: $same"
    echo "status changed: $nstatus"
    for t in $(printf '%s\n' "${!trans[@]}" | sort); do
        echo "  $t: ${trans[$t]}"
    done
    echo "messages changed: $nmsg"
    echo "result files changed: $nfiles"
    echo "timeouts: old $tout_old, new $tout_new"
    if ((${#lines[@]})); then
        echo
        echo "decks that differ (details in diffs/DECK.diff):"
        printf '%s\n' "${lines[@]}"
    fi
} >"$out/summary.txt"
cat "$out/summary.txt"
exit 0
