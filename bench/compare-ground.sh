#!/usr/bin/env bash
# Where the engine's GN 2 ground, whose currents see a perfect image, departs
# from a peer wire-antenna engine whose currents see the lossy ground itself
# (its Sommerfeld integrals): a horizontal three-element Yagi (or, with
# ANTENNA, another structure) at heights from 0.1 to 1.5 wavelengths over sea
# water and over average soil, at a few frequencies. Printed per case: the
# efficiency (the share of the input power radiated into the upper
# half-space) and the largest gain of each engine on the same 2 x 4 degree
# pattern grid, the input impedance of each and how far the engine's is from
# the peer's (in per cent of the peer's magnitude); with GN0=1 also the
# engine's figures over the same soil as a GN 0 ground, whose currents take
# the soil's reflection coefficients, which of the engine's two grounds comes
# closer to the peer's impedance and to its efficiency, and, for each
# advice line of the engine's ground caution over GN 2, the model it names
# ("GN 0" or "neither") and the row of the README's ground-model table it
# points to ("-" for none), "-" for no caution; and whether every advice
# line holds on the case (holds: yes or NO). The perfect ground, where both engines solve
# the same problem, shows how far the two engines' piece models alone set
# them apart; with GN0=1 each lossy case also runs both engines over a
# perfect ground, and prints how far each of the engine's impedances is from
# the peer's once each engine's is divided by its own over a perfect ground
# (corrected, cZ%: the ground's share of the impedance alone), which model
# that makes the closer, and the largest gain over GN 0 less the peer's.
# With ADVICE=1 only the caution's model is printed, from the GN 2 run
# alone.
#
# The peer's Sommerfeld ground fails for a structure longer than about a
# wavelength below about 0.2 wavelength (negative resistances and
# efficiencies), and at 0.2 wavelength still gives a 1.5 wavelength doublet
# efficiencies of several hundred per cent or out of line with the heights
# around: a structure longer than a wavelength below 0.25 wavelength is
# skipped, and a case where the peer's run gives a negative resistance or an
# efficiency outside 0 to 100 % over a lossy ground is dropped; either
# prints a row that says so.
#
# The structures (HEIGHT is that of their lowest point, as the caution
# measures it):
#   yagi      reflector, driven element and director, 0.2 wavelength apart
#   dipole    a half-wave dipole
#   invvDEG   an inverted V: the dipole's halves drooping DEG degrees (30
#             without) from a short fed horizontal piece at the apex, their
#             ends HEIGHT up
#   invvlegDEG
#             the same V without the apex piece, its legs meeting at the
#             apex, fed in the apex piece of one leg
#   yagi2     the Yagi without its director
#   htri      a horizontal equilateral triangle of one wavelength, fed in
#             the middle of one side
#   g5rv      a doublet of 1.5 wavelength (a 31 m one at its design band)
#   rhombic   a horizontal rhombic, legs of one wavelength at 20 degrees to
#             its axis, fed across one end and loaded with 800 ohms across
#             the other
#   bisquare  a diamond of 2 wavelengths in a vertical plane, fed at its low
#             corner through a short horizontal piece
#   halfsquare
#             two quarter-wave verticals, open ends HEIGHT up, half a
#             wavelength apart, joined at their tops; fed at a top corner
#   ttop, invlr
#             a vertical of 0.15 wavelength on four flat quarter-wave radials
#             HEIGHT up, fed at its base, with a horizontal top: a T of two
#             0.1 wavelength arms, or one arm of 0.15 wavelength (a raised
#             inverted L)
#   ttopg     a T standing on the ground: a vertical to HEIGHT fed at its
#             foot and two horizontal arms, each making with it 0.3
#             wavelength
#   loop      a horizontal square loop of one wavelength, fed in one side
#   vertical  a quarter-wave vertical on four horizontal quarter-wave radials
#             HEIGHT up, fed at its base
#   delta, quad
#             a loop of 1.05 wavelength in a vertical plane, a triangle on
#             its base or a square, fed in the middle of its low wire
#   deltaside, quadside
#             the same fed in the middle of a side that rises
#   sloperDEG a half-wave dipole sloping at DEG degrees (45 without), its
#             low end HEIGHT up
#   droopDEG  a quarter-wave vertical on four quarter-wave radials drooping
#             DEG degrees (45 without), their ends HEIGHT up
#   beverage  a run of 0.9 wavelength HEIGHT up, grounded at both ends by
#             vertical wires, fed at the foot of one and loaded at the other
#             (GN 0 refuses it)
#   invl      an inverted L: a vertical from the ground to HEIGHT and a
#             horizontal top, 0.3 wavelength in all, fed at its foot
#   monopole  a quarter-wave vertical standing on the ground
#   invdelta  the delta loop turned apex down, fed next to its low apex
#   foldedstack, foldedflat
#             a folded dipole of 0.48 wavelength, its conductors 0.008
#             wavelength apart one above the other or side by side
#   circle    a circle of 1.05 wavelength in a vertical plane of two arcs
#             meeting level with its centre, fed at its bottom
#   shortvert a vertical of 0.1 wavelength on four flat raised radials,
#             loaded by a coil of 355 ohms near its base
#   vert15    a bare vertical of 0.15 wavelength on four flat raised radials
#   halfloopg two legs from the ground to HEIGHT and a top of half a
#             wavelength, fed at the foot of one
#   beverage05
#             the Beverage with a run of half a wavelength
#   beverageopen
#             the Beverage without its load: unterminated, grounded at the
#             far end
#   tophatNN  a vertical of NN hundredths of a wavelength on four flat
#             quarter-wave raised radials under a top hat of four arms,
#             0.25 wavelength from the feed to their ends
#   vertunfed, vertyagi
#             the quarter-wave vertical on raised radials with an unfed
#             half-wave wire, or an unfed two-element Yagi, half a
#             wavelength beside it
#
# The measurement behind the engine's ground advice (engine/GroundAdvice.h):
#   for a in dipole invv loop yagi vertical; do
#     ANTENNA=$a GN0=1 FREQUENCIES="3.5 7 14.1 28.5" HEIGHTS="0.01 0.02 0.05 0.1" \
#       GROUNDS="poor:5,0.001 average:13,0.005 fresh:80,0.001 sea:80,5" \
#       bash bench/compare-ground.sh
#   done
# and for the structures that stand in a vertical plane or slope, with
# G8="verypoor:3,0.0001 poor:5,0.001 average:13,0.005 good:20,0.03
#     fresh:80,0.001 marsh:30,0.1 brackish:80,0.5 sea:80,5":
#   ANTENNA=delta GN0=1 JOBS=3 FREQUENCIES="1.8 7 28.5 50" \
#     HEIGHTS="0.03 0.05 0.1 0.15 0.25" GROUNDS="$G8" bash bench/compare-ground.sh
#   for a in quad quadside deltaside sloper45 droop; do
#     ANTENNA=$a GN0=1 JOBS=3 FREQUENCIES="1.8 7 50" \
#       HEIGHTS="0.03 0.05 0.1 0.15 0.25" GROUNDS="$G8" bash bench/compare-ground.sh
#   done
#   ANTENNA=beverage GN0=1 JOBS=3 FREQUENCIES="1.8 7 50" HEIGHTS=0.005 \
#     GROUNDS="$G8" bash bench/compare-ground.sh
#   for a in sloper40 sloper50; do
#     ANTENNA=$a GN0=1 JOBS=3 FREQUENCIES="1.8 7 50" HEIGHTS="0.03 0.05 0.1 0.15 0.25" \
#       GROUNDS="poor:5,0.001 average:13,0.005 fresh:80,0.001 sea:80,5" bash bench/compare-ground.sh
#   done
#   for a in dipole yagi loop invv vertical; do
#     ANTENNA=$a GN0=1 JOBS=3 FREQUENCIES="1.8 50" HEIGHTS="0.05 0.1 0.2 0.25" \
#       GROUNDS="poor:5,0.001 average:13,0.005 fresh:80,0.001 sea:80,5" bash bench/compare-ground.sh
#   done
# and for the delta loop and the quad fed low, judged by their height, with
# G8s="poor:5,0.001 average:13,0.005 good:20,0.03 fresh:80,0.001
#      marsh:30,0.1 brackish:80,0.5 salt:80,2 sea:80,5":
#   for a in delta quad; do
#     ANTENNA=$a GN0=1 JOBS=2 FREQUENCIES="3.5 14.1" \
#       HEIGHTS="0.04 0.07 0.09 0.12 0.15 0.2 0.29" GROUNDS="$G8s" bash bench/compare-ground.sh
#     ANTENNA=$a FREQUENCIES=7 HEIGHTS="0.03 0.05 0.06 0.07 0.09 0.1 0.12 0.15 0.2 0.25 0.29" \
#       GROUNDS="perfect:" bash bench/compare-ground.sh
#   done
# and for the families the advice names, each over the soils it is said
# for, with G4="verypoor:3,0.001 average:13,0.005 wet:30,0.02 sea:80,5":
#   for a in dipole invv yagi yagi2 loop htri bisquare halfsquare vertical \
#       droop20 droop ttop invlr delta quad; do
#     ANTENNA=$a GN0=1 JOBS=4 FREQUENCIES="3.5 14 144" \
#       HEIGHTS="0.04 0.07 0.1 0.12 0.2" GROUNDS="$G4" bash bench/compare-ground.sh
#   done
#   for a in invv45 invvleg45; do
#     ANTENNA=$a GN0=1 JOBS=4 FREQUENCIES="3.5 7 14 144" \
#       HEIGHTS="0.04 0.05 0.07 0.1 0.12 0.2" GROUNDS="$G4" bash bench/compare-ground.sh
#   done
#   for a in g5rv rhombic; do
#     ANTENNA=$a GN0=1 JOBS=4 FREQUENCIES="3.5 14 144" \
#       HEIGHTS="0.25 0.3 0.4" GROUNDS="$G4" bash bench/compare-ground.sh
#   done
#   for a in invl ttopg; do
#     ANTENNA=$a GN0=1 JOBS=4 FREQUENCIES="3.5 7 14 144" \
#       HEIGHTS="0.05 0.1 0.15 0.2 0.25" GROUNDS="$G4" bash bench/compare-ground.sh
#   done
# and for the bounds of those families, shapes beyond them:
#   for a in foldedstack foldedflat circle invdelta; do
#     ANTENNA=$a GN0=1 JOBS=2 FREQUENCIES="3.5 14" HEIGHTS="0.05 0.1 0.15 0.2" \
#       GROUNDS="$G4" bash bench/compare-ground.sh
#   done
#   for a in shortvert vert15; do
#     ANTENNA=$a GN0=1 JOBS=2 FREQUENCIES="3.5 14" HEIGHTS="0.05 0.1 0.2" \
#       GROUNDS="$G4" bash bench/compare-ground.sh
#   done
#   ANTENNA=halfloopg JOBS=2 FREQUENCIES="3.5 14" HEIGHTS="0.05 0.1" GROUNDS="$G4" \
#     bash bench/compare-ground.sh
#   for a in beverage beverage05; do
#     ANTENNA=$a JOBS=2 FREQUENCIES="3.5 14" HEIGHTS="0.005 0.01" GROUNDS="$G4" \
#       bash bench/compare-ground.sh
#   done
# and for families the advice was not tuned on, each advice line checked
# against its row (the holds column):
#   for a in tophat05 tophat10 tophat15; do
#     ANTENNA=$a GN0=1 JOBS=3 FREQUENCIES="3.5 14" HEIGHTS="0.05 0.1 0.2" \
#       GROUNDS="$G4" bash bench/compare-ground.sh
#   done
#   for a in beverage beverageopen; do
#     ANTENNA=$a GN0=1 JOBS=3 FREQUENCIES="3.5 7 14" HEIGHTS="0.005 0.01" \
#       GROUNDS="$G4" bash bench/compare-ground.sh
#   done
#   for a in invv60 invv75 invv80; do
#     ANTENNA=$a GN0=1 JOBS=3 FREQUENCIES="3.5 14 50" HEIGHTS="0.05 0.1 0.2" \
#       GROUNDS="$G4" bash bench/compare-ground.sh
#   done
#   for a in vertunfed vertyagi; do
#     ANTENNA=$a GN0=1 JOBS=3 FREQUENCIES="7 14" HEIGHTS="0.02 0.05 0.1" \
#       GROUNDS="$G4" bash bench/compare-ground.sh
#   done
#
#   [ANTENNA=yagi|yagi2|dipole|invv|invvDEG|invvleg|invvlegDEG|loop|htri|
#    g5rv|rhombic|bisquare|halfsquare|vertical|ttop|invlr|ttopg|delta|quad|
#    deltaside|quadside|sloper|sloperDEG|droop|droopDEG|beverage|invl|
#    monopole|invdelta|foldedstack|foldedflat|circle|shortvert|vert15|
#    halfloopg|beverage05|beverageopen|tophatNN|vertunfed|vertyagi] [GN0=1] [ADVICE=1] [JOBS=n]
#   [FREQUENCIES=...] [HEIGHTS=...] [GROUNDS=...] bash bench/compare-ground.sh [build dir]
#
# JOBS cases run at a time (1 unless given); the rows come in their order.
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
        } else if (antenna ~ /^invvleg/) {
            # Two legs of 0.24 wavelength in 10 pieces drooping at the
            # degrees the name ends with (30 unless given) from the apex,
            # where they meet, fed in the apex piece of one leg.
            print "CM inverted V fed on a leg over ground"; print "CE"
            deg = substr(antenna, 8) + 0; if (deg == 0) deg = 30
            t = deg * 3.14159265358979 / 180
            dy = 0.24 * lam * cos(t); za = z + 0.24 * lam * sin(t)
            printf "GW 1 10 0 %.6f %.6f 0 0 %.6f %.6f\n", -dy, z, za, r
            printf "GW 2 10 0 0 %.6f 0 %.6f %.6f %.6f\n", za, dy, z, r
            feed = "EX 0 1 10 0 1 0"
        } else if (antenna ~ /^invv/) {
            # Legs of 0.23 wavelength in 10 pieces drooping at the degrees
            # the name ends with (30 unless given) from a fed horizontal
            # piece of 0.02 wavelength at the apex.
            print "CM inverted V over ground"; print "CE"
            deg = substr(antenna, 5) + 0; if (deg == 0) deg = 30
            t = deg * 3.14159265358979 / 180
            c = 0.01 * lam; dy = 0.23 * lam * cos(t)
            za = z + 0.23 * lam * sin(t)
            printf "GW 1 10 0 %.6f %.6f 0 %.6f %.6f %.6f\n", -c - dy, z, -c, za, r
            printf "GW 2 1 0 %.6f %.6f 0 %.6f %.6f %.6f\n", -c, za, c, za, r
            printf "GW 3 10 0 %.6f %.6f 0 %.6f %.6f %.6f\n", c, za, c + dy, z, r
            feed = "EX 0 2 1 0 1 0"
        } else if (antenna == "htri") {
            # A horizontal equilateral triangle of one wavelength, each side
            # in 11 pieces, fed in the middle of one.
            print "CM horizontal triangle over ground"; print "CE"
            s = lam / 3; a = s / 2; yb = -s * sqrt(3) / 6; yt = s * sqrt(3) / 3
            printf "GW 1 11 %.6f %.6f %.6f %.6f %.6f %.6f %.6f\n", -a, yb, z, a, yb, z, r
            printf "GW 2 11 %.6f %.6f %.6f 0 %.6f %.6f %.6f\n", a, yb, z, yt, z, r
            printf "GW 3 11 0 %.6f %.6f %.6f %.6f %.6f %.6f\n", yt, z, -a, yb, z, r
            feed = "EX 0 1 6 0 1 0"
        } else if (antenna == "g5rv") {
            # A doublet of 1.5 wavelength (a 31 m one at its design band) in
            # 61 pieces, fed in the middle.
            print "CM doublet over ground"; print "CE"
            y = 0.75 * lam
            printf "GW 2 61 0 %.6f %.6f 0 %.6f %.6f %.6f\n", -y, z, y, z, r
            feed = "EX 0 2 31 0 1 0"
        } else if (antenna == "rhombic") {
            # A horizontal rhombic: four legs of one wavelength in 21 pieces
            # at 20 degrees to its axis, between a fed piece of 0.02
            # wavelength across one end and a piece across the other loaded
            # with 800 ohms.
            print "CM rhombic over ground"; print "CE"
            w = 0.01 * lam; t = 20 * 3.14159265358979 / 180
            x1 = lam * cos(t); y1 = w + lam * sin(t); x2 = 2 * x1
            printf "GW 1 1 0 %.6f %.6f 0 %.6f %.6f %.6f\n", -w, z, w, z, r
            printf "GW 2 21 0 %.6f %.6f %.6f %.6f %.6f %.6f\n", w, z, x1, y1, z, r
            printf "GW 3 21 %.6f %.6f %.6f %.6f %.6f %.6f %.6f\n", x1, y1, z, x2, w, z, r
            printf "GW 4 1 %.6f %.6f %.6f %.6f %.6f %.6f %.6f\n", x2, w, z, x2, -w, z, r
            printf "GW 5 21 %.6f %.6f %.6f %.6f %.6f %.6f %.6f\n", x2, -w, z, x1, -y1, z, r
            printf "GW 6 21 %.6f %.6f %.6f 0 %.6f %.6f %.6f\n", x1, -y1, z, -w, z, r
            feed = "EX 0 1 1 0 1 0"
            load = "LD 4 4 1 1 800 0"
        } else if (antenna == "bisquare") {
            # A bi-square: a diamond of 2 wavelengths in a vertical plane,
            # sides of 0.49 wavelength in 11 pieces rising 45 degrees from a
            # fed horizontal piece of 0.02 wavelength at its low corner, the
            # same piece across its top corner.
            print "CM bi-square over ground"; print "CE"
            c = 0.01 * lam; d = 0.49 * lam / sqrt(2)
            printf "GW 1 1 %.6f 0 %.6f %.6f 0 %.6f %.6f\n", -c, z, c, z, r
            printf "GW 2 11 %.6f 0 %.6f %.6f 0 %.6f %.6f\n", c, z, c + d, z + d, r
            printf "GW 3 11 %.6f 0 %.6f %.6f 0 %.6f %.6f\n", c + d, z + d, c, z + 2 * d, r
            printf "GW 4 1 %.6f 0 %.6f %.6f 0 %.6f %.6f\n", c, z + 2 * d, -c, z + 2 * d, r
            printf "GW 5 11 %.6f 0 %.6f %.6f 0 %.6f %.6f\n", -c, z + 2 * d, -c - d, z + d, r
            printf "GW 6 11 %.6f 0 %.6f %.6f 0 %.6f %.6f\n", -c - d, z + d, -c, z, r
            feed = "EX 0 1 1 0 1 0"
        } else if (antenna == "halfsquare") {
            # A half-square: two verticals of 0.25 wavelength in 11 pieces,
            # their open ends at the height, 0.5 wavelength apart and joined
            # at their tops by a horizontal wire in 21 pieces; fed in the top
            # piece of one vertical.
            print "CM half-square over ground"; print "CE"
            q = 0.25 * lam; a = 0.25 * lam
            printf "GW 1 11 %.6f 0 %.6f %.6f 0 %.6f %.6f\n", -a, z, -a, z + q, r
            printf "GW 2 21 %.6f 0 %.6f %.6f 0 %.6f %.6f\n", -a, z + q, a, z + q, r
            printf "GW 3 11 %.6f 0 %.6f %.6f 0 %.6f %.6f\n", a, z + q, a, z, r
            feed = "EX 0 1 11 0 1 0"
        } else if (antenna == "ttop" || antenna == "invlr") {
            # A vertical of 0.15 wavelength in 8 pieces fed at its base, over
            # four flat quarter-wave radials in 6 pieces at the height, with
            # a horizontal top: two arms of 0.1 wavelength in 5 pieces (a T)
            # or, for "invlr" (a raised inverted L), one of 0.15 wavelength
            # in 8 pieces.
            print "CM top-loaded vertical on raised radials over ground"; print "CE"
            q = 0.25 * lam; v = z + 0.15 * lam
            printf "GW 1 8 0 0 %.6f 0 0 %.6f %.6f\n", z, v, r
            if (antenna == "ttop") {
                printf "GW 6 5 0 0 %.6f %.6f 0 %.6f %.6f\n", v, 0.1 * lam, v, r
                printf "GW 7 5 0 0 %.6f %.6f 0 %.6f %.6f\n", v, -0.1 * lam, v, r
            } else printf "GW 6 8 0 0 %.6f %.6f 0 %.6f %.6f\n", v, 0.15 * lam, v, r
            printf "GW 2 6 0 0 %.6f %.6f %.6f %.6f %.6f\n", z, q * 0.7071068, q * 0.7071068, z, r
            printf "GW 3 6 0 0 %.6f %.6f %.6f %.6f %.6f\n", z, -q * 0.7071068, q * 0.7071068, z, r
            printf "GW 4 6 0 0 %.6f %.6f %.6f %.6f %.6f\n", z, -q * 0.7071068, -q * 0.7071068, z, r
            printf "GW 5 6 0 0 %.6f %.6f %.6f %.6f %.6f\n", z, q * 0.7071068, -q * 0.7071068, z, r
            feed = "EX 0 1 1 0 1 0"
        } else if (antenna == "ttopg") {
            # A T standing on the ground: a vertical from the ground to the
            # height, in pieces of 0.01 wavelength, fed at its foot, and a
            # horizontal top of two arms that each make the vertical and
            # the arm 0.3 wavelength long.
            print "CM ground-mounted T over ground"; print "CE"
            nv = int(h / 0.01 + 0.5); if (nv < 1) nv = 1; t = 0.3 - h; nt = int(t / 0.01 + 0.5); if (nt < 1) nt = 1
            printf "GW 1 %d 0 0 0 0 0 %.6f %.6f\n", nv, z, r
            printf "GW 2 %d 0 0 %.6f %.6f 0 %.6f %.6f\n", nt, z, t * lam, z, r
            printf "GW 3 %d 0 0 %.6f %.6f 0 %.6f %.6f\n", nt, z, -t * lam, z, r
            feed = "EX 0 1 1 0 1 0"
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
        } else if (antenna ~ /^(delta|quad)/) {
            # A loop of 1.05 wavelength in a vertical plane (x, z): an
            # equilateral triangle standing on its base, or a square, its
            # lowest wire horizontal at the height, each side in 11 pieces;
            # fed in the middle of the low wire, or with "side" in the middle
            # of a side that rises.
            per = 1.05 * lam
            if (antenna ~ /^delta/) {
                print "CM delta loop over ground"; print "CE"
                s = per / 3; a = s / 2; top = z + s * sqrt(3) / 2
                printf "GW 1 11 %.6f 0 %.6f %.6f 0 %.6f %.6f\n", -a, z, a, z, r
                printf "GW 2 11 %.6f 0 %.6f 0 0 %.6f %.6f\n", a, z, top, r
                printf "GW 3 11 0 0 %.6f %.6f 0 %.6f %.6f\n", top, -a, z, r
            } else {
                print "CM quad loop over ground"; print "CE"
                a = per / 8; top = z + per / 4
                printf "GW 1 11 %.6f 0 %.6f %.6f 0 %.6f %.6f\n", -a, z, a, z, r
                printf "GW 2 11 %.6f 0 %.6f %.6f 0 %.6f %.6f\n", a, z, a, top, r
                printf "GW 3 11 %.6f 0 %.6f %.6f 0 %.6f %.6f\n", a, top, -a, top, r
                printf "GW 4 11 %.6f 0 %.6f %.6f 0 %.6f %.6f\n", -a, top, -a, z, r
            }
            feed = antenna ~ /side$/ ? "EX 0 2 6 0 1 0" : "EX 0 1 6 0 1 0"
        } else if (antenna ~ /^sloper/) {
            # A half-wave dipole (0.48 wavelength, 21 pieces, fed in the
            # middle) sloping at the degrees its name ends with (45 unless
            # given), its low end at the height.
            print "CM sloping dipole over ground"; print "CE"
            deg = substr(antenna, 7) + 0; if (deg == 0) deg = 45
            t = deg * 3.14159265358979 / 180; l = 0.48 * lam
            printf "GW 2 21 0 0 %.6f %.6f 0 %.6f %.6f\n", z, l * cos(t), z + l * sin(t), r
            feed = "EX 0 2 11 0 1 0"
        } else if (antenna ~ /^droop/) {
            # A quarter-wave vertical in 11 pieces fed at its base, over four
            # quarter-wave radials in 6 pieces drooping at the degrees the
            # name ends with (45 unless given), their ends at the height.
            print "CM vertical on drooping radials over ground"; print "CE"
            deg = substr(antenna, 6) + 0; if (deg == 0) deg = 45
            t = deg * 3.14159265358979 / 180
            q = 0.25 * lam; d = q * cos(t); b = z + q * sin(t)
            printf "GW 1 11 0 0 %.6f 0 0 %.6f %.6f\n", b, b + q, r
            printf "GW 2 6 0 0 %.6f %.6f 0 %.6f %.6f\n", b, d, z, r
            printf "GW 3 6 0 0 %.6f 0 %.6f %.6f %.6f\n", b, d, z, r
            printf "GW 4 6 0 0 %.6f %.6f 0 %.6f %.6f\n", b, -d, z, r
            printf "GW 5 6 0 0 %.6f 0 %.6f %.6f %.6f\n", b, -d, z, r
            feed = "EX 0 1 1 0 1 0"
        } else if (antenna == "beverage" || antenna == "beverage05" || antenna == "beverageopen") {
            # A run at the height, grounded at both ends by vertical wires of
            # 2 pieces; fed at the foot of one, the other ended in a load of
            # the characteristic impedance of the run over a perfect ground,
            # 60 ln(2h/r). "beverage": a run of 0.9 wavelength in 45 pieces;
            # "beverage05": of half a wavelength in 25 pieces; "beverageopen":
            # the first without its load (grounded at the far end, unterminated).
            half = antenna == "beverage05"
            print (half ? "CM short Beverage over ground" : "CM Beverage over ground"); print "CE"
            l = (half ? 0.5 : 0.9) * lam; r = 0.0001 * lam
            printf "GW 1 2 0 0 0 0 0 %.6f %.6f\n", z, r
            printf "GW 2 %d 0 0 %.6f %.6f 0 %.6f %.6f\n", (half ? 25 : 45), z, l, z, r
            printf "GW 3 2 %.6f 0 %.6f %.6f 0 0 %.6f\n", l, z, l, r
            feed = "EX 0 1 1 0 1 0"
            if (antenna != "beverageopen") load = sprintf("LD 4 3 2 2 %.1f 0", 60 * log(2 * z / r))
        } else if (antenna == "invl") {
            # An inverted L: a vertical from the ground to the height, in
            # pieces of 0.01 wavelength, fed at its foot, and a horizontal
            # top that makes the whole 0.3 wavelength long.
            print "CM inverted L over ground"; print "CE"
            nv = int(h / 0.01 + 0.5); if (nv < 1) nv = 1; t = 0.3 - h; nt = int(t / 0.01 + 0.5); if (nt < 1) nt = 1
            printf "GW 1 %d 0 0 0 0 0 %.6f %.6f\n", nv, z, r
            printf "GW 2 %d 0 0 %.6f %.6f 0 %.6f %.6f\n", nt, z, t * lam, z, r
            feed = "EX 0 1 1 0 1 0"
        } else if (antenna == "monopole") {
            # A quarter-wave vertical in 11 pieces standing on the ground,
            # fed at its foot (the height is not used).
            print "CM ground-mounted vertical"; print "CE"
            printf "GW 1 11 0 0 0 0 0 %.6f %.6f\n", 0.25 * lam, r
            feed = "EX 0 1 1 0 1 0"
        } else if (antenna == "invdelta") {
            # The delta loop turned apex down, its apex at the height, fed
            # in the piece of a side next to the apex.
            print "CM inverted delta loop over ground"; print "CE"
            s = 1.05 * lam / 3; a = s / 2; top = z + s * sqrt(3) / 2
            printf "GW 1 11 0 0 %.6f %.6f 0 %.6f %.6f\n", z, -a, top, r
            printf "GW 2 11 %.6f 0 %.6f %.6f 0 %.6f %.6f\n", -a, top, a, top, r
            printf "GW 3 11 %.6f 0 %.6f 0 0 %.6f %.6f\n", a, top, z, r
            feed = "EX 0 1 1 0 1 0"
        } else if (antenna ~ /^folded/) {
            # A folded dipole of 0.48 wavelength, its conductors 0.008
            # wavelength apart, one above the other ("foldedstack") or side
            # by side, in 21 pieces, joined at their ends by one-piece wires,
            # fed in the middle of the lower (or first) one.
            print "CM folded dipole over ground"; print "CE"
            y = 0.24 * lam; gap = 0.008 * lam
            dx = antenna == "foldedstack" ? 0 : gap; dz = antenna == "foldedstack" ? gap : 0
            printf "GW 1 21 0 %.6f %.6f 0 %.6f %.6f %.6f\n", -y, z, y, z, r
            printf "GW 2 21 %.6f %.6f %.6f %.6f %.6f %.6f %.6f\n", dx, -y, z + dz, dx, y, z + dz, r
            printf "GW 3 1 0 %.6f %.6f %.6f %.6f %.6f %.6f\n", -y, z, dx, -y, z + dz, r
            printf "GW 4 1 0 %.6f %.6f %.6f %.6f %.6f %.6f\n", y, z, dx, y, z + dz, r
            feed = "EX 0 1 11 0 1 0"
        } else if (antenna == "circle") {
            # A circle of 1.05 wavelength in a vertical plane (x, z), its
            # bottom at the height, written as two arcs of 9 pieces meeting
            # level with its centre, fed at its bottom.
            print "CM circle of two arcs over ground"; print "CE"
            rc = 1.05 * lam / (2 * 3.14159265358979)
            printf "GA 1 9 %.6f 0 180 %.6f\n", rc, r
            printf "GA 2 9 %.6f 180 360 %.6f\n", rc, r
            printf "GM 0 0 0 0 0 0 0 %.6f 0\n", z + rc
            feed = "EX 0 2 5 0 1 0"
        } else if (antenna == "shortvert" || antenna == "vert15") {
            # A vertical fed at its base over four flat quarter-wave radials
            # in 6 pieces: "shortvert" of 0.1 wavelength in 10 pieces,
            # brought near resonance by a coil of 355 ohms in its second
            # piece; "vert15" bare, of 0.15 wavelength in 8 pieces.
            loaded = antenna == "shortvert"
            print (loaded ? "CM loaded short vertical on raised radials" : "CM short vertical on raised radials")
            print "CE"
            q = 0.25 * lam
            printf "GW 1 %d 0 0 %.6f 0 0 %.6f %.6f\n", (loaded ? 10 : 8), z, z + (loaded ? 0.1 : 0.15) * lam, r
            printf "GW 2 6 0 0 %.6f %.6f 0 %.6f %.6f\n", z, q, z, r
            printf "GW 3 6 0 0 %.6f 0 %.6f %.6f %.6f\n", z, q, z, r
            printf "GW 4 6 0 0 %.6f %.6f 0 %.6f %.6f\n", z, -q, z, r
            printf "GW 5 6 0 0 %.6f 0 %.6f %.6f %.6f\n", z, -q, z, r
            feed = "EX 0 1 1 0 1 0"
            if (loaded) load = "LD 4 1 2 2 0 355"
        } else if (antenna == "halfloopg") {
            # Two legs from the ground to the height and a top of half a
            # wavelength between them, fed at the foot of one.
            print "CM half-loop grounded at both ends"; print "CE"
            y = 0.25 * lam; nv = int(h / 0.02 + 0.5); if (nv < 1) nv = 1
            printf "GW 1 %d 0 %.6f 0 0 %.6f %.6f %.6f\n", nv, -y, -y, z, r
            printf "GW 2 21 0 %.6f %.6f 0 %.6f %.6f %.6f\n", -y, z, y, z, r
            printf "GW 3 %d 0 %.6f %.6f 0 %.6f 0 %.6f\n", nv, y, z, y, r
            feed = "EX 0 1 1 0 1 0"
        } else if (antenna ~ /^tophat/) {
            # A vertical of the hundredths of a wavelength the name ends
            # with on four flat quarter-wave raised radials, fed at its base,
            # under a top hat of four horizontal arms that make 0.25
            # wavelength from the feed to their open ends.
            print "CM top-hat vertical on raised radials over ground"; print "CE"
            q = 0.25 * lam; hv = (substr(antenna, 7) + 0) / 100; v = z + hv * lam; t = (0.25 - hv) * lam
            nv = int(hv / 0.02 + 0.5); if (nv < 2) nv = 2
            printf "GW 1 %d 0 0 %.6f 0 0 %.6f %.6f\n", nv, z, v, r
            printf "GW 6 6 0 0 %.6f %.6f 0 %.6f %.6f\n", v, t, v, r
            printf "GW 7 6 0 0 %.6f 0 %.6f %.6f %.6f\n", v, t, v, r
            printf "GW 8 6 0 0 %.6f %.6f 0 %.6f %.6f\n", v, -t, v, r
            printf "GW 9 6 0 0 %.6f 0 %.6f %.6f %.6f\n", v, -t, v, r
            printf "GW 2 6 0 0 %.6f %.6f 0 %.6f %.6f\n", z, q, z, r
            printf "GW 3 6 0 0 %.6f 0 %.6f %.6f %.6f\n", z, q, z, r
            printf "GW 4 6 0 0 %.6f %.6f 0 %.6f %.6f\n", z, -q, z, r
            printf "GW 5 6 0 0 %.6f 0 %.6f %.6f %.6f\n", z, -q, z, r
            feed = "EX 0 1 1 0 1 0"
        } else if (antenna == "vertunfed" || antenna == "vertyagi") {
            # The quarter-wave vertical on four raised radials with, half a
            # wavelength off along x, an unfed half-wave wire across that
            # direction 0.05 wavelength higher (its middle on the plane of
            # symmetry y = 0 of the vertical), or an unfed two-element Yagi
            # there.
            print "CM vertical with unfed wires beside over ground"; print "CE"
            q = 0.25 * lam; x0 = 0.5 * lam; zw = z + 0.05 * lam
            printf "GW 1 11 0 0 %.6f 0 0 %.6f %.6f\n", z, z + q, r
            printf "GW 2 6 0 0 %.6f %.6f 0 %.6f %.6f\n", z, q, z, r
            printf "GW 3 6 0 0 %.6f 0 %.6f %.6f %.6f\n", z, q, z, r
            printf "GW 4 6 0 0 %.6f %.6f 0 %.6f %.6f\n", z, -q, z, r
            printf "GW 5 6 0 0 %.6f 0 %.6f %.6f %.6f\n", z, -q, z, r
            printf "GW 6 21 %.6f %.6f %.6f %.6f %.6f %.6f %.6f\n", x0, -0.24 * lam, zw, x0, 0.24 * lam, zw, r
            if (antenna == "vertyagi")
                printf "GW 7 21 %.6f %.6f %.6f %.6f %.6f %.6f %.6f\n", x0 + 0.2 * lam, -0.255 * lam, zw,
                    x0 + 0.2 * lam, 0.255 * lam, zw, r
            feed = "EX 0 1 1 0 1 0"
        } else {
            # Reflector 0.51, driven element 0.48 and director 0.45
            # wavelength long, 0.2 wavelength apart, 11 pieces each, fed in
            # the middle of the driven element; "yagi2" without the director.
            print "CM Yagi over ground"; print "CE"
            for (e = 1; e <= (antenna == "yagi2" ? 2 : 3); e++) {
                x = (e - 2) * 0.2 * lam; y = len[e] * lam / 2
                printf "GW %d 11 %.6f %.6f %.6f %.6f %.6f %.6f %.6f\n", e, x, -y, z, x, y, z, r
            }
            feed = "EX 0 2 6 0 1 0"
        }
        # A structure joined to the ground needs GE 1 in both engines.
        if (g == "" || antenna ~ /^beverage/ || antenna == "invl" || antenna == "monopole" || antenna == "ttopg" ||
            antenna == "halfloopg") ge = 1
        printf "GE %d\n", ge
        if (g != "") { split(g, p, " "); printf "GN %d 0 0 0 %s %s\n", kind, p[1], p[2] } else print "GN 1"
        if (load != "") print load
        print feed
        printf "FR 0 1 0 0 %s 0\n", f
        print "RP 0 46 91 1001 0 0 2 4 0 0"
        print "EN"
    }' > "$1"
}

# engine_figures DIR: "efficiency(%) gain(dBi) R X" of the engine's summary,
# "-" for a figure the run kept none of (a refused far field keeps the
# impedance columns alone; a refused model keeps nothing).
engine_figures() {
    local dir="$1"
    printf '%s\n' "$dir/model.nec" > "$dir/input_file_path.txt"
    (cd "$dir" && LC_ALL=C "$engine" </dev/null >"$dir/run.log" 2>&1) || true
    awk -F';' '/^1;/ { printf "%s %s %s %s", ($11 != "" ? sprintf("%.2f", $11) : "-"),
                                              ($10 != "" ? sprintf("%.2f", $10) : "-"),
                                              ($3 != "" ? $3 : "-"), ($4 != "" ? $4 : "-"); found = 1 }
               END { if (!found) printf "- - - -" }' \
        "$dir/model_Results.csv" 2>/dev/null || printf -- '- - - -'
}

# peer_figures DIR: the same from the peer's output: its average power gain
# over the upper half-space (2 pi sr) is twice the efficiency; the largest
# total power gain of the pattern; the input impedance of the first source.
peer_figures() {
    local dir="$1"
    (cd "$dir" && "$PEER" -i model.nec -o model.out </dev/null >"$dir/peer.log" 2>&1) || true
    awk '/AVERAGE POWER GAIN/ { split($0, a, ":"); split(a[2], b, " "); eff = 50 * b[1] }
         /ANTENNA INPUT PARAMETERS/ { inz = 1; next }
         inz && NF >= 11 && $1 ~ /^[0-9]+$/ { zr = $7 + 0; zi = $8 + 0; inz = 0 }
         /RADIATION PATTERNS/ { inpat = 1 }
         inpat && NF >= 5 && $1 ~ /^[0-9.]+$/ && $2 ~ /^[0-9.]+$/ { if (!seen || $5 > g) g = $5; seen = 1 }
         END { printf "%.2f %.2f %.4g %.4g", eff, g, zr, zi }' "$dir/model.out"
}

# advice LOG: the ground model the engine's caution names as the closer one
# for the structure ("GN 0", "GN 2", "neither"), "none" for a caution that
# names no model, "-" for no caution on a raised or low wire.
advice() {
    # The model each advice line of the caution names ("GN 0" or "neither")
    # and the README row it points to ("-" for none), joined by "+"; "-"
    # without a caution.
    awk '/wavelength up\): / {
             v = $0 ~ /\): GN 0[^:]* comes closer/ ? "GN 0" : "neither"
             r = "-"; if (match($0, /ground models, "[^"]*"/)) r = substr($0, RSTART + 16, RLENGTH - 17)
             a = a (a == "" ? "" : "+") v "|" r }
         END { print a == "" ? "-" : a }' "$1" | tr ' ' '_'
}

# holds ADVICE dEff dEff0 dZ% dZ0% dGain cZ% cZ0%: whether every advice line
# holds on the case: GN 0 named where it is not clearly farther than the
# image (by more than a point of efficiency and 1 % of corrected impedance
# both), and each row's figures (the README's table) contain the case's.
holds() {
    awk -v adv="$1" -v e2="$2" -v e0="$3" -v z2="$4" -v z0="$5" -v g="$6" -v c2="$7" -v c0="$8" '
        function in_(x, lo, hi) { return x == "-" || (x + 0 >= lo && x + 0 <= hi) }
        function abs(x) { return x < 0 ? -x : x }
        BEGIN {
            if (adv == "-") { print "-"; exit }
            n = split(adv, part, "+"); ok = 1
            for (i = 1; i <= n; i++) {
                split(part[i], vr, "|"); v = vr[1]; r = vr[2]; gsub(/_/, " ", v); gsub(/_/, " ", r)
                if (v == "GN 0" && e2 != "-" && e0 != "-" && c2 != "-" && c0 != "-" &&
                    abs(e0) > abs(e2) + 1 && c0 + 0 > c2 + 1) ok = 0
                if (r == "horizontal wires over soil" && !in_(e0, -7.7, 7.9)) ok = 0
                if (r == "horizontal wires over water" && !(in_(e2, -2.9, 37.8) && in_(e0, -24.2, 14.7))) ok = 0
                if (r == "loops fed low" && !(in_(z2, 0, 82) && in_(z0, 0, 29))) ok = 0
                if (r == "sloping structures" && !(in_(z2, 0, 42) && in_(z0, 0, 31) && in_(e2, -7, 18.5) &&
                                                   in_(e0, -6, 9.7))) ok = 0
                if (r == "verticals on raised radials" && !(in_(e2, -8.3, 7.2) && in_(e0, 0.2, 18.3))) ok = 0
                if (r == "Beverages" && !(in_(z2, 0, 100) && in_(g, -99, 7.1))) ok = 0
                if (r == "inverted Ls and Ts" && !(in_(z2, 0, 282) && in_(g, -99, 16.7))) ok = 0
            }
            print ok ? "yes" : "NO" }'
}

row() { printf '%-5s %-8s %5s | %6s %6s %6s | %6s %6s %6s | %16s %16s %6s' "$@"; }
# "refused" when a run kept no figure.
shown() { if [[ "$1" == "-" ]]; then echo refused; else echo "$1"; fi; }
# permittivity MHZ EPS SIGMA: the magnitude of the ground's complex relative
# permittivity eps - j sigma / (omega eps0) at that frequency.
permittivity() {
    awk -v f="$1" -v e="$2" -v s="$3" 'BEGIN { x = s / (2 * 3.14159265358979 * f * 1e6 * 8.8541878128e-12)
                                           printf "%.0f", sqrt(e * e + x * x) }'
}
difference() { if [[ "$1" == "-" || "$2" == "-" ]]; then echo -; else awk -v a="$1" -v b="$2" 'BEGIN { printf "%.1f", a - b }'; fi; }
# impedance R X: "R+jX" to one decimal.
impedance() { if [[ "$1" == "-" ]]; then echo -; else awk -v r="$1" -v x="$2" 'BEGIN { printf "%.1f%+.1fj", r, x }'; fi; }
# zoff R X PR PX: how far R + jX is from the peer's PR + jPX, in per cent of
# the peer's magnitude.
zoff() {
    if [[ "$1" == "-" ]]; then echo -; else
        awk -v r="$1" -v x="$2" -v pr="$3" -v px="$4" 'BEGIN { printf "%.0f", 100 * sqrt((r - pr) ^ 2 + (x - px) ^ 2) / sqrt(pr ^ 2 + px ^ 2) }'
    fi
}
# closer A B: "GN 2" when the distance A (over GN 2) is the smaller or as
# small, "GN 0" when B is; a refused model is never closer.
closer() {
    if [[ "$1" == "-" && "$2" == "-" ]]; then echo -; elif [[ "$1" == "-" ]]; then echo "GN 0";
    elif [[ "$2" == "-" ]]; then echo "GN 2"; else
        awk -v a="$1" -v b="$2" 'BEGIN { if (a < 0) a = -a; if (b < 0) b = -b; print (b < a ? "GN 0" : "GN 2") }'
    fi
}

# extent DECK MHZ: the longest distance between two wire ends of the deck,
# in wavelengths.
extent() {
    awk -v f="$2" '$1 == "GW" { n++; x[n] = $4; y[n] = $5; z[n] = $6; n++; x[n] = $7; y[n] = $8; z[n] = $9 }
        END { lam = 299.792458 / f
              for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++) {
                  d = sqrt((x[i] - x[j]) ^ 2 + (y[i] - y[j]) ^ 2 + (z[i] - z[j]) ^ 2); if (d > m) m = d }
              printf "%.3f", m / lam }' "$1"
}
# peer_failed EFF R: whether the peer's Sommerfeld run gave what no passive
# structure has, a negative resistance or an efficiency outside 0..100 %.
peer_failed() { awk -v e="$1" -v r="$2" 'BEGIN { exit !(e !~ /^-?[0-9.]+$/ || r !~ /^-?[0-9.e+-]+$/ || r + 0 < 0 || e + 0 < 0 || e + 0 > 100) }'; }
# zcorrected R X ER EX PR PX PER PEX: how far the ratio of R + jX to the
# engine's own impedance over a perfect ground ER + jEX is from the ratio of
# the peer's PR + jPX to the peer's own over a perfect ground, in per cent of
# the peer's ratio: the departure of each from its own perfect ground, with
# what the two engines' piece models alone make of the structure divided out.
zcorrected() {
    if [[ "$1" == "-" || "$3" == "-" ]]; then echo -; else
        awk -v r="$1" -v x="$2" -v er="$3" -v ex="$4" -v pr="$5" -v px="$6" -v qr="$7" -v qx="$8" 'BEGIN {
            d = er * er + ex * ex; ar = (r * er + x * ex) / d; ai = (x * er - r * ex) / d
            d = qr * qr + qx * qx; br = (pr * qr + px * qx) / d; bi = (px * qr - pr * qx) / d
            printf "%.0f", 100 * sqrt((ar - br) ^ 2 + (ai - bi) ^ 2) / sqrt(br ^ 2 + bi ^ 2) }'
    fi
}

# one_case F NAME PARAMS H: the row of one case.
one_case() {
    local f="$1" name="$2" params="$3" h="$4"
    local dir="$work/$ANTENNA-$f-$name-$h"
    mkdir -p "$dir/peer" "$dir/gn0" "$dir/pf" "$dir/peer/pf"
    deck "$dir/model.nec" "$f" "$h" 1 "$params"
    if [[ -n "${ADVICE:-}" ]]; then
        engine_figures "$dir" >/dev/null
        printf '%-5s %-8s %5s | %-8s\n' "$f" "$name" "$h" "$(advice "$dir/run.log")"
        return
    fi
    # The peer's Sommerfeld ground fails for a structure longer than a
    # wavelength low down: such a case is left out.
    if [[ -n "$params" ]] && awk -v l="$(extent "$dir/model.nec" "$f")" -v h="$h" 'BEGIN { exit !(l > 1 && h < 0.25) }'; then
        printf '%-5s %-8s %5s | skipped: %s wavelength long below 0.25 wavelength\n' "$f" "$name" "$h" \
            "$(extent "$dir/model.nec" "$f")"
        return
    fi
    deck "$dir/peer/model.nec" "$f" "$h" 0 "$params"
    read -r e ge zr zx <<<"$(engine_figures "$dir")"
    read -r p gp pr px <<<"$(peer_figures "$dir/peer")"
    if [[ -n "$params" ]] && peer_failed "$p" "$pr"; then
        printf '%-5s %-8s %5s | dropped: the peer gave efficiency %s, impedance %s\n' "$f" "$name" "$h" "$p" \
            "$(impedance "$pr" "$px")"
        return
    fi
    local d2; d2="$(zoff "$zr" "$zx" "$pr" "$px")"
    row "$f" "$name" "$h" "$(shown "$e")" "$p" "$(difference "$e" "$p")" "$ge" "$gp" "$(difference "$ge" "$gp")" \
        "$(impedance "$zr" "$zx")" "$(impedance "$pr" "$px")" "$d2"
    if [[ -n "${GN0:-}" && -n "$params" ]]; then
        deck "$dir/gn0/model.nec" "$f" "$h" 1 "$params" 0
        read -r e0 g0 z0r z0x <<<"$(engine_figures "$dir/gn0")"
        local d0; d0="$(zoff "$z0r" "$z0x" "$pr" "$px")"
        # Each engine over a perfect ground, for the corrected impedances.
        deck "$dir/pf/model.nec" "$f" "$h" 1 ""
        deck "$dir/peer/pf/model.nec" "$f" "$h" 0 ""
        read -r _ _ fr fx <<<"$(engine_figures "$dir/pf")"
        read -r _ _ qr qx <<<"$(peer_figures "$dir/peer/pf")"
        local c2 c0
        c2="$(zcorrected "$zr" "$zx" "$fr" "$fx" "$pr" "$px" "$qr" "$qx")"
        c0="$(zcorrected "$z0r" "$z0x" "$fr" "$fx" "$pr" "$px" "$qr" "$qx")"
        printf ' | %7s %6s %16s %6s | %5s %5s | %-8s %6s' "$(shown "$e0")" "$(difference "$e0" "$p")" \
            "$(impedance "$z0r" "$z0x")" "$d0" "$(closer "$d2" "$d0")" \
            "$(closer "$(difference "$e" "$p")" "$(difference "$e0" "$p")")" "$(advice "$dir/run.log")" \
            "$(permittivity "$f" $params)" # two words: eps and sigma
        printf ' | %16s %16s %6s %6s %5s | %6s' "$(impedance "$fr" "$fx")" "$(impedance "$qr" "$qx")" "$c2" "$c0" \
            "$(closer "$c2" "$c0")" "$(difference "$g0" "$gp")"
        printf ' | %s' "$(holds "$(advice "$dir/run.log")" "$(difference "$e" "$p")" "$(difference "$e0" "$p")" \
            "$d2" "$d0" "$(difference "$ge" "$gp")" "$c2" "$c0")"
    else
        printf ' | %-8s' "$(advice "$dir/run.log")"
    fi
    echo
}

echo "cores: $(nproc)  antenna: ${ANTENNA:-yagi}  jobs: ${JOBS:-1}"
if [[ -n "${ADVICE:-}" ]]; then printf '%-5s %-8s %5s | %-8s\n' "MHz" "ground" "h/lam" "advice"; else
row "MHz" "ground" "h/lam" "Eff" "peer" "dEff" "Gain" "peer" "dGain" "Z" "peer Z" "dZ%"
[[ -n "${GN0:-}" ]] && printf ' | %7s %6s %16s %6s | %5s %5s | %-8s %6s | %16s %16s %6s %6s %5s | %6s | %s' \
    "GN0 Eff" "dEff" "GN0 Z" "dZ%" "by Z" "Eff" "advice" "|eps_c|" "perfect Z" "peer perfect Z" "cZ%" "cZ0%" \
    "by cZ" "dGain0" "holds"
echo
fi
# The cases, one a line, run JOBS at a time; the rows in their order.
export ANTENNA="${ANTENNA:-yagi}" GN0="${GN0:-}" ADVICE="${ADVICE:-}" PEER engine work
export -f deck engine_figures peer_figures advice holds row shown permittivity difference impedance zoff closer \
    extent peer_failed zcorrected one_case
n=0
: > "$work/cases"
for f in ${FREQUENCIES:-3.6 14.1 50.1}; do
    for g in ${GROUNDS:-perfect: sea:80,5 average:13,0.005}; do
        name="${g%%:*}"
        params="${g#*:}"
        params="${params//,/ }"
        for h in ${HEIGHTS:-0.1 0.15 0.2 0.3 0.4 0.5 0.75 1 1.5}; do
            n=$((n + 1))
            printf '%s\0%s\0%s\0%s\0%s\0' "$n" "$f" "$name" "$params" "$h" >> "$work/cases"
        done
    done
done
xargs -0 -n5 -P "${JOBS:-1}" bash -c 'one_case "$1" "$2" "$3" "$4" > "$work/row-$0"' < "$work/cases"
for ((i = 1; i <= n; i++)); do cat "$work/row-$i"; done
