#!/usr/bin/env bash
# Where the engine's GN 2 ground, whose currents see a perfect image, departs
# from a peer wire-antenna engine whose currents see the lossy ground itself
# (its Sommerfeld integrals): a horizontal three-element Yagi (or, with
# ANTENNA, another structure) at heights from 0.1 to 1.5 wavelengths over sea
# water and over average soil, at a few frequencies. Printed per case: the
# efficiency (the share of the input power radiated into the upper
# half-space) and the largest gain of each engine on the same 2 x 4 degree
# pattern grid, and their differences; with GN0=1 also the engine's figures
# over the same soil as a GN 0 ground, whose currents take the soil's
# reflection coefficients, and which of the engine's two grounds comes closer
# to the peer's efficiency (the model the engine's ground caution names). The
# perfect ground, where both engines solve the same problem, shows how far
# the two engines' piece models alone set them apart.
#
# The structures (HEIGHT is that of their lowest point, as the caution
# measures it):
#   yagi      reflector, driven element and director, 0.2 wavelength apart
#   dipole    a half-wave dipole
#   invv      an inverted V: the dipole's halves drooping 30 degrees from a
#             short fed piece at the apex, their ends HEIGHT up
#   loop      a horizontal square loop of one wavelength, fed in one side
#   vertical  a quarter-wave vertical on four horizontal quarter-wave radials
#             HEIGHT up, fed at its base
#
# The measurement behind the engine's ground advice (engine/GroundAdvice.h):
#   for a in dipole invv loop yagi vertical; do
#     ANTENNA=$a GN0=1 FREQUENCIES="3.5 7 14.1 28.5" HEIGHTS="0.01 0.02 0.05 0.1" \
#       GROUNDS="poor:5,0.001 average:13,0.005 fresh:80,0.001 sea:80,5" \
#       bash bench/compare-ground.sh
#   done
#
#   [ANTENNA=yagi|dipole|invv|loop|vertical] [GN0=1] [FREQUENCIES=...]
#   [HEIGHTS=...] [GROUNDS=...] bash bench/compare-ground.sh [build dir]
#
# The peer engine is installed from Debian when missing. Not part of CI.
set -euo pipefail

PEER=nec2c
root="$(cd "$(dirname "$0")/.." && pwd)"
source "$root/bench/engines.sh" "${1:-}"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# deck FILE MHZ HEIGHT GE GROUND [KIND]: the structure ANTENNA (a Yagi
# unless given) of radius 0.001 wavelength, its lowest point HEIGHT
# wavelengths over the ground GROUND ("eps sigma"; empty for the perfect
# ground) given by a GN card of KIND (2 unless given).
deck() {
    awk -v f="$2" -v h="$3" -v ge="$4" -v g="$5" -v kind="${6:-2}" -v antenna="${ANTENNA:-yagi}" 'BEGIN {
        lam = 299.792458 / f; z = h * lam; r = 0.001 * lam
        split("0.51 0.48 0.45", len, " ")
        if (antenna == "dipole") {
            # 0.48 wavelength, 21 pieces, fed in the middle.
            print "CM dipole over ground"; print "CE"
            y = 0.48 * lam / 2
            printf "GW 2 21 0 %.6f %.6f 0 %.6f %.6f %.6f\n", -y, z, y, z, r
            feed = "EX 0 2 11 0 1 0"
        } else if (antenna == "invv") {
            # Legs of 0.23 wavelength in 10 pieces drooping 30 degrees from a
            # fed piece of 0.02 wavelength at the apex.
            print "CM inverted V over ground"; print "CE"
            c = 0.01 * lam; dy = 0.23 * lam * cos(3.14159265358979 / 6)
            za = z + 0.23 * lam * sin(3.14159265358979 / 6)
            printf "GW 1 10 0 %.6f %.6f 0 %.6f %.6f %.6f\n", -c - dy, z, -c, za, r
            printf "GW 2 1 0 %.6f %.6f 0 %.6f %.6f %.6f\n", -c, za, c, za, r
            printf "GW 3 10 0 %.6f %.6f 0 %.6f %.6f %.6f\n", c, za, c + dy, z, r
            feed = "EX 0 2 1 0 1 0"
        } else if (antenna == "loop") {
            # Sides of 0.25 wavelength in 11 pieces, fed in the middle of one.
            print "CM horizontal loop over ground"; print "CE"
            a = 0.125 * lam
            printf "GW 1 11 %.6f %.6f %.6f %.6f %.6f %.6f %.6f\n", -a, -a, z, a, -a, z, r
            printf "GW 2 11 %.6f %.6f %.6f %.6f %.6f %.6f %.6f\n", a, -a, z, a, a, z, r
            printf "GW 3 11 %.6f %.6f %.6f %.6f %.6f %.6f %.6f\n", a, a, z, -a, a, z, r
            printf "GW 4 11 %.6f %.6f %.6f %.6f %.6f %.6f %.6f\n", -a, a, z, -a, -a, z, r
            feed = "EX 0 1 6 0 1 0"
        } else if (antenna == "vertical") {
            # A vertical of 0.25 wavelength in 11 pieces, fed at its base,
            # over four radials of 0.25 wavelength in 6 pieces.
            print "CM vertical on raised radials over ground"; print "CE"
            q = 0.25 * lam
            printf "GW 1 11 0 0 %.6f 0 0 %.6f %.6f\n", z, z + q, r
            printf "GW 2 6 0 0 %.6f %.6f 0 %.6f %.6f\n", z, q, z, r
            printf "GW 3 6 0 0 %.6f 0 %.6f %.6f %.6f\n", z, q, z, r
            printf "GW 4 6 0 0 %.6f %.6f 0 %.6f %.6f\n", z, -q, z, r
            printf "GW 5 6 0 0 %.6f 0 %.6f %.6f %.6f\n", z, -q, z, r
            feed = "EX 0 1 1 0 1 0"
        } else {
            # Reflector 0.51, driven element 0.48 and director 0.45
            # wavelength long, 0.2 wavelength apart, 11 pieces each, fed in
            # the middle of the driven element.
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
# closer GN2 GN0 PEER: which of the engine's grounds gives the efficiency
# nearer the peer's ("GN 2" when both are as near).
closer() {
    if [[ "$1" == "-" && "$2" == "-" ]]; then echo -; elif [[ "$1" == "-" ]]; then echo "GN 0";
    elif [[ "$2" == "-" ]]; then echo "GN 2"; else
        awk -v a="$1" -v b="$2" -v p="$3" 'BEGIN { d2 = a - p; d0 = b - p; if (d2 < 0) d2 = -d2; if (d0 < 0) d0 = -d0
                                              print (d0 < d2 ? "GN 0" : "GN 2") }'
    fi
}
# permittivity MHZ EPS SIGMA: the magnitude of the ground's complex relative
# permittivity eps - j sigma / (omega eps0) at that frequency.
permittivity() {
    awk -v f="$1" -v e="$2" -v s="$3" 'BEGIN { x = s / (2 * 3.14159265358979 * f * 1e6 * 8.8541878128e-12)
                                           printf "%.0f", sqrt(e * e + x * x) }'
}
difference() { if [[ "$1" == "-" ]]; then echo -; else printf '%.2f' "$(echo "$1 - $2" | bc -l)"; fi; }
row "MHz" "ground" "h/lam" "Eff" "peer" "Gain" "peer" "dEff" "dGain"
[[ -n "${GN0:-}" ]] && printf ' | %8s %8s | %8s %8s | %7s %8s' "GN0 Eff" "Gain" "dEff" "dGain" "closer" "|eps_c|"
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
                printf ' | %8s %8s | %8s %8s | %7s %8s' "$(shown "$e0")" "$g0" "$(difference "$e0" "$p")" \
                    "$(difference "$g0" "$gp")" "$(closer "$e" "$e0" "$p")" "$(permittivity "$f" $params)"
            fi
            echo
        done
    done
done
