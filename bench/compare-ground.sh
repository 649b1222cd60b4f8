#!/usr/bin/env bash
# Where the engine's GN 2 ground, whose currents see a perfect image, departs
# from a peer wire-antenna engine whose currents see the lossy ground itself
# (its Sommerfeld integrals): a horizontal three-element Yagi (or, with
# ANTENNA=dipole, a half-wave dipole) at heights from 0.1 to 1.5 wavelengths
# over sea water and over average soil, at a few frequencies. Printed per
# case: the efficiency (the share of the input power radiated into the upper
# half-space) and the largest gain of each engine on the same 2 x 4 degree
# pattern grid, and their differences; with GN0=1 also the engine's figures
# over the same soil as a GN 0 ground, whose currents take the soil's
# reflection coefficients. The perfect ground, where both engines solve the
# same problem, shows how far the two engines' piece models alone set them
# apart.
#
#   [ANTENNA=yagi|dipole] [GN0=1] [FREQUENCIES=...] [HEIGHTS=...] [GROUNDS=...]
#   bash bench/compare-ground.sh [build dir]
#
# The peer engine is installed from Debian when missing. Not part of CI.
set -euo pipefail

PEER=nec2c
root="$(cd "$(dirname "$0")/.." && pwd)"
source "$root/bench/engines.sh" "${1:-}"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# deck FILE MHZ HEIGHT GE GROUND [KIND]: reflector 0.51, driven element 0.48
# and director 0.45 wavelengths long, 0.2 wavelengths apart, of radius 0.001
# wavelengths, 11 pieces each, fed in the middle of the driven element (with
# ANTENNA=dipole the driven element alone, 21 pieces), HEIGHT wavelengths
# over the ground GROUND ("eps sigma"; empty for the perfect ground) given by
# a GN card of KIND (2 unless given).
deck() {
    awk -v f="$2" -v h="$3" -v ge="$4" -v g="$5" -v kind="${6:-2}" -v antenna="${ANTENNA:-yagi}" 'BEGIN {
        lam = 299.792458 / f; z = h * lam; r = 0.001 * lam
        split("0.51 0.48 0.45", len, " ")
        if (antenna == "dipole") {
            print "CM dipole over ground"; print "CE"
            y = 0.48 * lam / 2
            printf "GW 2 21 0 %.6f %.6f 0 %.6f %.6f %.6f\n", -y, z, y, z, r
            feed = "EX 0 2 11 0 1 0"
        } else {
            print "CM Yagi over ground"; print "CE"
            for (e = 1; e <= 3; e++) {
                x = (e - 2) * 0.2 * lam; y = len[e] * lam / 2
                printf "GW %d 11 %.6f %.6f %.6f %.6f %.6f %.6f %.6f\n", e, x, -y, z, x, y, z, r
            }
            feed = "EX 0 2 6 0 1 0"
        }
        if (g == "") ge = 1
        printf "GE %d\n", ge
        if (g != "") { split(g, p, " "); printf "GN %d 0 0 0 %s %s\n", kind, p[1], p[2] } else print "GN 1"
        print feed
        printf "FR 0 1 0 0 %s 0\n", f
        print "RP 0 46 91 1001 0 0 2 4 0 0"
        print "EN"
    }' > "$1"
}

# engine_figures DIR: "efficiency(%) gain(dBi)" of the engine's summary, or
# "- -" for a run that kept none (a refused far field keeps the impedance
# columns alone).
engine_figures() {
    local dir="$1"
    printf '%s\n' "$dir/model.nec" > "$dir/input_file_path.txt"
    (cd "$dir" && LC_ALL=C "$engine" </dev/null >"$dir/run.log" 2>&1) || true
    awk -F';' '/^1;/ && $11 != "" { printf "%.2f %.2f", $11, $10; found = 1 } END { if (!found) printf "- -" }' \
        "$dir/model_Results.csv" 2>/dev/null || printf -- '- -'
}

# peer_figures DIR: the same from the peer's output: its average power gain
# over the upper half-space (2 pi sr) is twice the efficiency; the largest
# total power gain of the pattern.
peer_figures() {
    local dir="$1"
    (cd "$dir" && "$PEER" -i model.nec -o model.out </dev/null >"$dir/peer.log" 2>&1) || true
    awk '/AVERAGE POWER GAIN/ { split($0, a, ":"); split(a[2], b, " "); eff = 50 * b[1] }
         /RADIATION PATTERNS/ { inpat = 1 }
         inpat && NF >= 5 && $1 ~ /^[0-9.]+$/ && $2 ~ /^[0-9.]+$/ { if (!seen || $5 > g) g = $5; seen = 1 }
         END { printf "%.2f %.2f", eff, g }' "$dir/model.out"
}

echo "cores: $(nproc)  antenna: ${ANTENNA:-yagi}"
row() { printf '%-8s %-8s %6s | %8s %8s | %8s %8s | %8s %8s' "$@"; }
# "refused" when a run kept no summary.
shown() { if [[ "$1" == "-" ]]; then echo refused; else echo "$1"; fi; }
difference() { if [[ "$1" == "-" ]]; then echo -; else printf '%.2f' "$(echo "$1 - $2" | bc -l)"; fi; }
row "MHz" "ground" "h/lam" "Eff" "peer" "Gain" "peer" "dEff" "dGain"
[[ -n "${GN0:-}" ]] && printf ' | %8s %8s | %8s %8s' "GN0 Eff" "Gain" "dEff" "dGain"
echo
for f in ${FREQUENCIES:-3.6 14.1 50.1}; do
    for g in ${GROUNDS:-perfect: sea:80,5 average:13,0.005}; do
        name="${g%%:*}"
        params="${g#*:}"
        params="${params//,/ }"
        for h in ${HEIGHTS:-0.1 0.15 0.2 0.3 0.4 0.5 0.75 1 1.5}; do
            dir="$work/$f-$name-$h"
            mkdir -p "$dir/peer" "$dir/gn0"
            deck "$dir/model.nec" "$f" "$h" 1 "$params"
            deck "$dir/peer/model.nec" "$f" "$h" 0 "$params"
            read -r e ge <<<"$(engine_figures "$dir")"
            read -r p gp <<<"$(peer_figures "$dir/peer")"
            row "$f" "$name" "$h" "$(shown "$e")" "$p" "$ge" "$gp" "$(difference "$e" "$p")" "$(difference "$ge" "$gp")"
            if [[ -n "${GN0:-}" && -n "$params" ]]; then
                deck "$dir/gn0/model.nec" "$f" "$h" 1 "$params" 0
                read -r e0 g0 <<<"$(engine_figures "$dir/gn0")"
                printf ' | %8s %8s | %8s %8s' "$(shown "$e0")" "$g0" "$(difference "$e0" "$p")" "$(difference "$g0" "$gp")"
            fi
            echo
        done
    done
done
