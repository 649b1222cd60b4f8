#!/usr/bin/env bash
# Writes a corpus of small NEC decks, the models and tricks that users write,
# for bench/compare-binaries.sh: a change of the engine run on every deck
# before and after shows what it changes.
#
#   bash bench/corpus.sh OUT_DIR
#
# OUT_DIR is made if missing; write into an empty one, since decks already
# there stay and are run with the corpus. For example:
#   bash bench/corpus.sh /tmp/corpus
#   bash bench/compare-binaries.sh OLD_BUILD/zelnor build/zelnor /tmp/corpus /tmp/cmp
#
# The decks are the same on every call (no randomness, no clock), named
# CATEGORY-NN-WHAT.nec, each solving in well under a few seconds but for a
# few sweeps (a 200-step sweep, one of 4000 frequencies) and 1-degree
# patterns. Categories:
#   dipole     half-wave dipoles from 1.8 to 300 MHz over every ground (free
#              space, GE 1, GE -1, GE 0 with GN 0, GN 2 or GN 1, GE 1 with
#              GN 2, GN 2 with radials)
#   vert       verticals on 3 to 16 radials: raised, on the ground, leaving a
#              mast's surface
#   gap        feed gaps bridged by 1 to 3 pieces, with loads and line ends
#   insul      insulators from 0.3 mm to 5 cm between wire sections
#   boom       Yagis with a boom through the elements (mid-segment, at a
#              node) or bonded to split elements
#   match      gamma and T matches, hairpins of wire and of a shorted line
#   trap       traps and loads of every LD type (0 to 6), conductivities
#   coil       loading coils (GH) with and without taps, helices
#   cage       cage dipoles of 3 to 8 wires
#   arcloop    loops of 1 to 6 arcs (GA), closed and with gaps
#   polyloop   loops of 4 to 36 straight wires, closed and with gaps
#   grid       wire grids with a whip
#   gm         GM copies and moves, turned and shifted
#   mix        a Yagi beside a vertical
#   folded     folded dipoles
#   halfloop   half loops standing on the ground
#   beverage   Beverages, terminated and not
#   tophat     top-hat verticals
#   invv       inverted Vs, legs 30 to 80 degrees from the vertical, with
#              and without a fed piece at the apex
#   sloper     sloping dipoles
#   quad       quads and delta loops
#   sweep      a 200-step sweep and a 4000-frequency sweep
#   field      near-field grids (NF, XQ 2), plane waves (EX 1, IW), IS coats
#   comma      decks whose fields are parted by commas, decimal commas
#   user       decks as users write them (fixed columns, GR hubs, a trapped
#              insulated Yagi over 21 frequencies with a 1-degree pattern,
#              coarse long wires, a car body, ...)
#   comment    every card kind followed by a comment (' ; !) after blanks,
#              tabs or a comma, with and without a decimal comma in it
#   join       ends apart by 0 to a few thousandths of a segment, and ends on
#              and just above the ground under GE 1, GE -1 and GE 0 + GN 2
#   repo       the decks of examples/, bench/standins/ and tests/import/decks/
set -euo pipefail

if (($# != 1)); then
    echo "Usage: bash bench/corpus.sh OUT_DIR" >&2
    exit 2
fi
root="$(cd "$(dirname "$0")/.." && pwd)"
mkdir -p "$1"
out="$(cd "$1" && pwd)"
export LC_ALL=C

for d in examples bench/standins tests/import/decks; do
    for f in "$root/$d"/*.nec; do
        cp "$f" "$out/repo-$(echo "$d" | tr / -)-$(basename "$f")"
    done
done

python3 - "$out" <<'EOF'
import math
import sys

out = sys.argv[1]
C = 299.792458
seq = {}


def g(x):
    """A coordinate or value as a user writes it: six significant digits."""
    if abs(x) < 1e-12:
        return "0"
    s = "%.6g" % x
    return s


def lam(f):
    return C / f


def nseg(length, f, per=20, lo=1, hi=61, odd=False):
    n = max(lo, min(hi, int(math.ceil(length / lam(f) * per))))
    if odd and n % 2 == 0:
        n += 1
    return n


class Deck:
    def __init__(self):
        self.geo = []
        self.tag = 0

    def gw(self, p, q, r, f, n=None, tag=None, per=20, odd=False):
        if tag is None:
            self.tag += 1
            tag = self.tag
        L = math.dist(p, q)
        if n is None:
            n = nseg(L, f, per=per, odd=odd)
        self.geo.append("GW %d %d %s %s" % (tag, n, " ".join(g(c) for c in p + q), g(r)))
        return tag, n

    def raw(self, line):
        self.geo.append(line)


def write(cat, what, comments, lines):
    seq[cat] = seq.get(cat, 0) + 1
    name = "%s-%02d-%s.nec" % (cat, seq[cat], what)
    if isinstance(comments, str):
        comments = [comments]
    # None: the lines carry their own comment cards, or none
    head = "" if comments is None else "".join("CM %s\n" % c for c in comments) + "CE\n"
    text = head + "".join(l + "\n" for l in lines)
    if not lines or lines[-1] != "EN" and not lines[-1].startswith("EN"):
        text += "EN\n"
    with open("%s/%s" % (out, name), "w", newline="") as fh:
        fh.write(text)


# Grounds: (name, cards). Control cards follow the geometry.
SOIL = {"poor": (5, 0.001), "avg": (13, 0.005), "good": (20, 0.03), "sea": (80, 5)}
GROUNDS = [
    ("free", ["GE 0"]),
    ("ge1", ["GE 1"]),
    ("gem1", ["GE -1"]),
    ("gn0", ["GE 0", "GN 0 0 0 0 13 0.005"]),
    ("gn2", ["GE 1", "GN 2 0 0 0 13 0.005"]),
    ("ge0gn2", ["GE 0", "GN 2 0 0 0 5 0.001"]),
    ("gn1", ["GE 0", "GN 1"]),
    ("gnrad", ["GE 1", "GN 2 16 0 0 13 0.005 5 0.001"]),
]
GROUNDED = [
    ("ge1", ["GE 1"]),
    ("gem1gn2", ["GE -1", "GN 2 0 0 0 5 0.001"]),
    ("ge1gn2", ["GE 1", "GN 2 0 0 0 13 0.005"]),
]


def rp(ground_cards, dth=5, dph=10):
    if ground_cards and ground_cards[0] != "GE 0" or any(c.startswith("GN") and c != "GN 1" for c in ground_cards):
        return "RP 0 %d %d 1000 0 0 %s %s 0 0" % (int(90 / dth) + 1, int(360 / dph), g(dth), g(dph))
    return "RP 0 %d %d 1000 0 0 %s %s 0 0" % (int(180 / dth) + 1, int(360 / dph), g(dth), g(dph))


def fr(f, steps=0, step=0):
    if steps:
        return "FR 0 %d 0 0 %s %s" % (steps, g(f), g(step))
    return "FR 0 1 0 0 %s 0" % g(f)


def dipole_h(f, h, r=0.001, L=None, n=None):
    """A horizontal centre-fed dipole along y, h up."""
    d = Deck()
    L = L or 0.48 * lam(f)
    tag, n = d.gw((0, -L / 2, h), (0, L / 2, h), r, f, n=n or 21)
    return d, tag, n


# --- dipoles over every ground ---------------------------------------------
FREQS = [1.8, 3.6, 7.1, 14.2, 21.2, 28.5, 50.1, 144.2, 300]
for i, f in enumerate(FREQS):
    for gname, gcards in GROUNDS:
        hw = [0.1, 0.25, 0.5][(i + len(gname)) % 3]
        h = hw * lam(f)
        d, t, n = dipole_h(f, h, r=0.001 if f < 100 else 0.003)
        write("dipole", "%gMHz-%s-h%g" % (f, gname, hw), "Half-wave dipole %g MHz, %g wavelength up, %s" % (f, hw, gname),
              d.geo + gcards + ["EX 0 %d %d 0 1 0" % (t, (n + 1) // 2), fr(f), rp(gcards)])

# --- verticals on radials --------------------------------------------------
for nrad in [3, 4, 6, 8, 12, 16]:
    for mount in ["raised", "ground", "mast"]:
        for gi, (gname, gcards) in enumerate(GROUNDED):
            if mount == "mast" and gname == "gem1gn2":
                continue
            f = [3.6, 7.1, 14.2, 28.5][(nrad + gi) % 4]
            q = lam(f) / 4
            d = Deck()
            if mount == "raised":
                hub = 0.05 * lam(f)
                d.gw((0, 0, hub), (0, 0, hub + q), 0.002, f, n=15)
                for k in range(nrad):
                    a = 2 * math.pi * k / nrad
                    d.gw((0, 0, hub), (q * math.cos(a), q * math.sin(a), hub - 0.3 * hub * (nrad % 2)), 0.002, f, n=7)
                ex = "EX 0 1 1 0 1 0"
            elif mount == "ground":
                hub = 0.1
                d.gw((0, 0, 0), (0, 0, hub), 0.002, f, n=1)
                d.gw((0, 0, hub), (0, 0, hub + q), 0.002, f, n=15)
                for k in range(nrad):
                    a = 2 * math.pi * k / nrad
                    d.gw((0, 0, hub), (q * math.cos(a), q * math.sin(a), hub), 0.002, f, n=7)
                ex = "EX 0 1 1 0 1 0"
            else:
                rm = 0.025
                hub = 0.1 * lam(f)
                d.gw((0, 0, 0), (0, 0, hub), rm, f, n=5)
                d.gw((0, 0, hub + 0.02), (0, 0, hub + 0.02 + q), 0.002, f, n=15)
                for k in range(nrad):
                    a = 2 * math.pi * k / nrad
                    d.gw((rm * math.cos(a), rm * math.sin(a), hub), ((q + rm) * math.cos(a), (q + rm) * math.sin(a), hub), 0.002, f, n=7)
                ex = "EX 0 2 1 0 1 0"
            write("vert", "%drad-%s-%s" % (nrad, mount, gname), "Quarter-wave vertical on %d radials, %s, %s" % (nrad, mount, gname),
                  d.geo + gcards + [ex, fr(f), rp(gcards)])

# --- feed gaps bridged by pieces ---------------------------------------------
for k in [1, 2, 3]:
    for gap in [0.002, 0.01, 0.05]:
        for extra in ["plain", "load", "tl"]:
            f = 14.2
            L = 0.48 * lam(f)
            d = Deck()
            h = 10
            d.gw((0, -L / 2, h), (0, -gap / 2, h), 0.001, f, n=10)
            d.gw((0, gap / 2, h), (0, L / 2, h), 0.001, f, n=10)
            pts = [-gap / 2 + gap * j / k for j in range(k + 1)]
            pieces = []
            for j in range(k):
                t, _ = d.gw((0, pts[j], h), (0, pts[j + 1], h), 0.001, f, n=1)
                pieces.append(t)
            cards = ["GE 1", "GN 2 0 0 0 13 0.005"]
            if extra == "tl":
                src, _ = d.gw((5, 0, h), (5, 0.01, h), 0.001, f, n=1)
                cards += ["EX 0 %d 1 0 1 0" % src, "TL %d 1 %d 1 50 %s" % (src, pieces[0], g(lam(f) / 4))]
            else:
                cards += ["EX 0 %d 1 0 1 0" % pieces[0]]
            if extra == "load" or (extra == "tl" and k > 1):
                for t in pieces[1:]:
                    cards.append("LD 4 %d 1 1 50 0" % t)
                cards.append("LD 0 %d 5 5 0 1e-6 0" % 1)
            write("gap", "%dpiece-%gm-%s" % (k, gap, extra), "Dipole whose feed gap of %g m is bridged by %d pieces (%s)" % (gap, k, extra),
                  d.geo + cards + [fr(f), rp(cards)])

# --- insulators ------------------------------------------------------------
for gap in [0.0003, 0.001, 0.003, 0.01, 0.05]:
    f = 7.1
    L = 0.48 * lam(f)
    h = 12
    # end insulators: a dipole with rope-side wire stubs
    d = Deck()
    t1, n1 = d.gw((0, -L / 2, h), (0, L / 2, h), 0.001, f, n=21)
    d.gw((0, L / 2 + gap, h), (0, L / 2 + gap + 1, h), 0.001, f, n=3)
    d.gw((0, -L / 2 - gap - 1, h), (0, -L / 2 - gap, h), 0.001, f, n=3)
    write("insul", "ends-%gm" % gap, "Dipole with end insulators of %g m and a metre of wire beyond" % gap,
          d.geo + ["GE 1", "GN 2 0 0 0 13 0.005", "EX 0 1 11 0 1 0", fr(f), rp(["GE 1"])])
    # a wire cut into sections by insulators
    d = Deck()
    sec = L / 3
    y = -L / 2
    for j in range(3):
        d.gw((0, y, h), (0, y + sec - (gap if j < 2 else 0), h), 0.001, f, n=7)
        y += sec
    write("insul", "sections-%gm" % gap, "Wire of three sections parted by %g m insulators, fed in the middle one" % gap,
          d.geo + ["GE 0", "EX 0 2 4 0 1 0", fr(f), rp(["GE 0"])])
    # a vertical above a mast
    d = Deck()
    f2 = 28.5
    d.gw((0, 0, 0), (0, 0, 6), 0.025, f2, n=9)
    d.gw((0, 0, 6 + gap), (0, 0, 6 + gap + 0.48 * lam(f2)), 0.005, f2, n=21)
    write("insul", "mast-%gm" % gap, "Vertical dipole %g m above a 50 mm mast" % gap,
          d.geo + ["GE 1", "GN 2 0 0 0 13 0.005", "EX 0 2 11 0 1 0", fr(f2), rp(["GE 1"])])

# --- booms -----------------------------------------------------------------
for nel in [2, 3, 4, 5]:
    for how in ["mid", "node", "bonded"]:
        for f in [14.2, 144.2]:
            lm = lam(f)
            sp = 0.2 * lm
            lens = [0.51, 0.48, 0.45, 0.44, 0.43][:nel]
            d = Deck()
            h = 1 * lm
            drv = None
            for j in range(nel):
                x = j * sp
                Le = lens[j] * lm
                if how == "bonded":
                    ta, _ = d.gw((x, -Le / 2, h), (x, 0, h), 0.002 * lm / 10, f, n=10)
                    d.gw((x, 0, h), (x, Le / 2, h), 0.002 * lm / 10, f, n=10)
                    if j == 1 or nel == 1:
                        drv = (ta, 10)
                else:
                    ta, _ = d.gw((x, -Le / 2, h), (x, Le / 2, h), 0.002 * lm / 10, f, n=21)
                    if j == 1:
                        drv = (ta, 11)
            blen = (nel - 1) * sp
            if how == "mid":
                # boom offset so that it passes each element in the middle of a piece
                d.gw((-0.05 * lm, 0.3 * lens[0] * lm / 22, h), (blen + 0.05 * lm, 0.3 * lens[0] * lm / 22, h), 0.01 * lm / 10, f, n=2 * nel + 1)
            elif how == "node":
                d.gw((0, 0, h), (blen, 0, h), 0.01 * lm / 10, f, n=(nel - 1) * 2 - 1 if nel > 1 else 1)
            else:
                for j in range(nel - 1):
                    d.gw((j * sp, 0, h), ((j + 1) * sp, 0, h), 0.01 * lm / 10, f, n=5)
            cards = ["GE 0", "EX 0 %d %d 0 1 0" % drv, fr(f, 4, f * 0.005), rp(["GE 0"])]
            write("boom", "%del-%s-%gMHz" % (nel, how, f), "%d-element Yagi with its boom %s" % (nel, how), d.geo + cards)

# --- gamma and T matches, hairpins ------------------------------------------
for f in [14.2, 28.5, 144.2]:
    lm = lam(f)
    h = 0.5 * lm
    r = 0.0004 * lm
    L = 0.47 * lm
    for s in [0.01, 0.025]:
        for dd in [0.05, 0.08]:
            sgap, dist = s * lm / 2, dd * lm
            y0 = 0.01 * lm
            d = Deck()
            d.gw((0, -L / 2, h), (0, y0, h), r, f, n=13)
            d.gw((0, y0, h), (0, dist, h), r, f, n=5)
            d.gw((0, dist, h), (0, L / 2, h), r, f, n=9)
            tf, _ = d.gw((0, y0, h), (0, y0, h + sgap), r / 2, f, n=1)
            d.gw((0, y0, h + sgap), (0, dist, h + sgap), r / 2, f, n=5)
            d.gw((0, dist, h + sgap), (0, dist, h), r / 2, f, n=1)
            write("match", "gamma-%gMHz-s%g-d%g" % (f, s, dd), "Gamma match", d.geo + ["GE 1", "GN 2 0 0 0 13 0.005", "EX 0 %d 1 0 1 0" % tf, "LD 0 %d 1 1 0 0 5e-11" % tf, fr(f), rp(["GE 1"])])
    # the gamma strap ending on the element between its nodes
    d = Deck()
    d.gw((0, -L / 2, h), (0, L / 2, h), r, f, n=21)
    tf, _ = d.gw((0, 0.013 * lm, h), (0, 0.013 * lm, h + 0.01 * lm), r / 2, f, n=1)
    d.gw((0, 0.013 * lm, h + 0.01 * lm), (0, 0.077 * lm, h + 0.01 * lm), r / 2, f, n=5)
    d.gw((0, 0.077 * lm, h + 0.01 * lm), (0, 0.077 * lm, h), r / 2, f, n=1)
    write("match", "gamma-unsplit-%gMHz" % f, "Gamma match whose straps end on the element between nodes", d.geo + ["GE 0", "EX 0 %d 1 0 1 0" % tf, fr(f), rp(["GE 0"])])
    # T match
    for dd in [0.06, 0.1]:
        dist = dd * lm
        sg = 0.01 * lm
        d = Deck()
        d.gw((0, -L / 2, h), (0, -dist, h), r, f, n=9)
        d.gw((0, -dist, h), (0, dist, h), r, f, n=9)
        d.gw((0, dist, h), (0, L / 2, h), r, f, n=9)
        d.gw((0, -dist, h), (0, -dist, h + sg), r / 2, f, n=1)
        tt, _ = d.gw((0, -dist, h + sg), (0, dist, h + sg), r / 2, f, n=9)
        d.gw((0, dist, h + sg), (0, dist, h), r / 2, f, n=1)
        write("match", "tmatch-%gMHz-d%g" % (f, dd), "T match fed in the middle of its rod", d.geo + ["GE 0", "EX 0 %d 5 0 1 0" % tt, fr(f), rp(["GE 0"])])
    # hairpins: of wire, and a shorted line
    for hl in [0.02] if f == 28.5 else [0.02, 0.04]:
        d = Deck()
        gp = 0.005 * lm
        d.gw((0, -L / 2, h), (0, -gp, h), r, f, n=10)
        d.gw((0, gp, h), (0, L / 2, h), r, f, n=10)
        tf, _ = d.gw((0, -gp, h), (0, gp, h), r, f, n=1)
        d.gw((0, -gp, h), (-hl * lm, -gp, h), r, f, n=3)
        d.gw((0, gp, h), (-hl * lm, gp, h), r, f, n=3)
        d.gw((-hl * lm, -gp, h), (-hl * lm, gp, h), r, f, n=1)
        write("match", "hairpin-wire-%gMHz-%g" % (f, hl), "Beta match: a hairpin of wire across the feed", d.geo + ["GE 0", "EX 0 %d 1 0 1 0" % tf, fr(f), rp(["GE 0"])])
        d, t, n = dipole_h(f, h, r=r, L=0.45 * lm)
        stub, _ = d.gw((0, -lm, h), (0, -lm + 0.01, h), r, f, n=1)
        write("match", "hairpin-tl-%gMHz-%g" % (f, hl), "Beta match: a shorted line stub across the feed",
              d.geo + ["GE 0", "EX 0 %d %d 0 1 0" % (t, (n + 1) // 2), "TL %d %d %d 1 300 %s 0 0 1e10 0" % (t, (n + 1) // 2, stub, g(hl * lm)), fr(f), rp(["GE 0"])])

# --- traps and loads of every LD type ---------------------------------------
LDV = {
    0: ["LD 0 {t} {s} {s} 10 1e-6 1e-10", "LD 0 {t} {s} {s} 0 2e-6 0"],
    1: ["LD 1 {t} {s} {s} 0 4.7e-6 50e-12", "LD 1 {t} {s} {s} 1e4 2.2e-6 100e-12"],
    2: ["LD 2 {t} {s} {s} 1 1e-6 1e-12"],
    3: ["LD 3 {t} {s} {s} 1 1e-6 1e-12"],
    4: ["LD 4 {t} {s} {s} 50 -120", "LD 4 {t} {s} {s} 0 300"],
    5: ["LD 5 {t} 0 0 5.8e7", "LD 5 0 0 0 3.5e7"],
    6: ["LD 6 {t} {s} {s} 50 0"],
}
for typ, forms in LDV.items():
    for fi, form in enumerate(forms):
        for f in [7.1, 14.2]:
            lm = lam(f)
            L = 0.75 * lm
            d = Deck()
            t, n = d.gw((0, -L / 2, 0.3 * lm), (0, L / 2, 0.3 * lm), 0.001, f, n=41)
            cards = ["GE 1", "GN 2 0 0 0 13 0.005", "EX 0 1 21 0 1 0"]
            for s in [8, 34]:
                cards.append(form.format(t=t, s=s))
                if typ == 5:
                    break
            write("trap", "ld%d-%d-%gMHz" % (typ, fi, f), "Trap dipole with LD %d" % typ, d.geo + cards + [fr(f * 0.97, 6, f * 0.01), rp(["GE 1"])])
# traps on a vertical with a conductivity of tag 0 and a range of segments
for f in [3.6, 7.1]:
    d = Deck()
    d.gw((0, 0, 0), (0, 0, 0.3 * lam(f)), 0.01, f, n=31)
    write("trap", "vertical-mixed-%gMHz" % f, "Vertical with a trap, a base coil and copper",
          d.geo + ["GE 1", "GN 2 0 0 0 13 0.005", "EX 0 1 1 0 1 0", "LD 1 1 20 20 0 8e-6 60e-12", "LD 0 1 2 2 5 3e-6 0",
                   "LD 5 0 0 0 5.8e7", "LD 5 1 1 10 3.7e7", fr(f, 10, 0.05), rp(["GE 1"])])

# --- coils (GH) with taps ----------------------------------------------------
for turns in [5, 10]:
    for tap in [0, 2, 4]:
        for gname, gcards in [("ge1", ["GE 1"]), ("gn2", ["GE 1", "GN 2 0 0 0 13 0.005"])]:
            f = 7.1
            A, S = 0.03, 0.01
            HL = turns * S
            z0 = 1.0
            ns = turns * 8 - 1
            d = Deck()
            d.raw("GH 1 %d %s %s %s %s %s %s 0.001" % (ns, g(S), g(HL), g(A), g(A), g(A), g(A)))
            d.tag = 1
            d.raw("GM 0 0 0 0 0 0 0 %s 0" % g(z0))
            d.gw((A, 0, 0), (A, 0, z0), 0.005, f, n=5)
            d.gw((A, 0, z0 + HL), (A, 0, z0 + HL + 3), 0.005, f, n=11)
            ex = "EX 0 2 1 0 1 0"
            if tap:
                zt = z0 + tap * S
                d.gw((A, 0, zt), (A + 0.3, 0, zt), 0.001, f, n=1)
                d.gw((A + 0.3, 0, zt), (A + 0.3, 0, 0), 0.001, f, n=3)
            write("coil", "%dturns-tap%d-%s" % (turns, tap, gname), "Short vertical loaded by a coil of %d turns, tapped at turn %d" % (turns, tap),
                  d.geo + gcards + [ex, fr(f), rp(gcards)])
for turns, f in [(3, 300), (6, 435), (8, 1296), (10, 2400)]:
    lm = lam(f)
    d = Deck()
    for (p, q) in [((-0.3, -0.3), (0.3, -0.3)), ((0.3, -0.3), (0.3, 0.3)), ((0.3, 0.3), (-0.3, 0.3)), ((-0.3, 0.3), (-0.3, -0.3))]:
        d.gw((p[0] * lm, p[1] * lm, 0), (q[0] * lm, q[1] * lm, 0), 0.005 * lm, f, n=4)
    d.raw("GH %d %d %s %s %s 0 0 0 %s" % (5, turns * 10, g(0.24 * lm), g(0.24 * lm * turns), g(0.17 * lm), g(0.005 * lm)))
    d.raw("GM 0 0 0 0 0 0 0 %s" % g(0.1 * lm))
    write("coil", "helix-%dturns-%gMHz" % (turns, f), "Axial-mode helix over a square reflector",
          d.geo + ["EX 0 5 1 0 1", fr(f)])

# --- cages -----------------------------------------------------------------
for nw in [3, 4, 6, 8]:
    for f in [3.6, 7.1, 14.2]:
        lm = lam(f)
        L, R, gp, h = 0.47 * lm, 0.15, 0.1, 0.3 * lm
        d = Deck()
        tf, _ = d.gw((-gp / 2, 0, h), (gp / 2, 0, h), 0.002, f, n=1)
        for sgn in [-1, 1]:
            for k in range(nw):
                a = 2 * math.pi * k / nw
                y, z = R * math.cos(a), h + R * math.sin(a)
                xi, xo = sgn * (gp / 2 + 0.2), sgn * L / 2
                d.gw((sgn * gp / 2, 0, h), (xi, y, z), 0.002, f, n=1)
                d.gw((xi, y, z), (xo, y, z), 0.002, f, n=9)
                d.gw((xo, y, z), (sgn * (L / 2 + 0.2), 0, h), 0.002, f, n=1)
        write("cage", "%dwires-%gMHz" % (nw, f), "Cage dipole of %d wires" % nw, d.geo + ["GE 1", "GN 2 0 0 0 13 0.005", "EX 0 %d 1 0 1 0" % tf, fr(f), rp(["GE 1"])])

# --- loops of arcs ------------------------------------------------------------
for k in range(1, 7):
    for gapdeg in [0, 2]:
        for f in [7.1, 50.1]:
            lm = lam(f)
            R = 1.02 * lm / (2 * math.pi)
            d = Deck()
            nper = max(3, int(math.ceil(24 / k)))
            for j in range(k):
                a0 = 360 * j / k
                # one arc cannot span 360 degrees: its ends are joined
                a1 = 360 * (j + 1) / k - (gapdeg if gapdeg and j == k - 1 else 0.01 if k == 1 else 0)
                d.raw("GA %d %d %s %s %s %s" % (j + 1, nper, g(R), g(a0), g(a1), g(0.001 if f < 30 else 0.003)))
            d.tag = k
            d.raw("GM 0 0 0 0 0 0 0 %s 0" % g(R + 0.2 * lm))
            write("arcloop", "%darcs-gap%g-%gMHz" % (k, gapdeg, f), "Loop of %d arcs, gap %g degrees" % (k, gapdeg),
                  d.geo + ["GE 1", "GN 2 0 0 0 13 0.005", "EX 0 1 %d 0 1 0" % ((nper + 1) // 2), fr(f), rp(["GE 1"])])

write("arcloop", "one-arc-360", "One arc of a full 360 degrees, as users write a loop",
      ["GA 1 24 0.16 0 360 0.001", "GE 0", "EX 0 1 12 0 1 0", "FR 0 1 0 0 299.8 0"])

# --- loops of straight wires -----------------------------------------------------
for nw in [4, 5, 6, 8, 12, 16, 24, 36]:
    for closed in [True, False]:
        for plane in ["hor", "vert"] if nw in (4, 8, 16, 36) else ["hor"]:
            f = 14.2
            lm = lam(f)
            R = 1.02 * lm / (2 * nw * math.sin(math.pi / nw))
            d = Deck()
            per = max(1, int(math.ceil(40 / nw)))
            pts = []
            for j in range(nw + 1):
                a = 2 * math.pi * j / nw - math.pi / 2
                if plane == "hor":
                    pts.append((R * math.cos(a), R * math.sin(a), 0.25 * lm))
                else:
                    pts.append((R * math.cos(a), 0, R * math.sin(a) + R + 0.2 * lm))
            for j in range(nw):
                p, q = pts[j], pts[j + 1]
                if not closed and j == nw - 1:
                    q = tuple(q[c] + (p[c] - q[c]) * 0.01 for c in range(3))
                d.gw(p, q, 0.001, f, n=per)
            gc = ["GE 1", "GN 2 0 0 0 13 0.005"] if plane == "hor" else ["GE 0"]
            write("polyloop", "%dwires-%s-%s" % (nw, "closed" if closed else "gap", plane), "Loop of %d wires" % nw,
                  d.geo + gc + ["EX 0 1 %d 0 1 0" % ((per + 1) // 2), fr(f), rp(gc)])

# --- wire grids with whips ---------------------------------------------------------
for m in [2, 3, 4, 5]:
    for gname, gcards, z in [("free", ["GE 0"], 2.0), ("ge1", ["GE 1"], 0.5), ("gn2", ["GE 1", "GN 2 0 0 0 13 0.005"], 0.5)]:
        f = 28.5
        cell = 2.0 / m
        d = Deck()
        for i in range(m + 1):
            for j in range(m):
                d.gw((i * cell - 1, j * cell - 1, z), (i * cell - 1, (j + 1) * cell - 1, z), 0.002, f, n=1)
                d.gw((j * cell - 1, i * cell - 1, z), ((j + 1) * cell - 1, i * cell - 1, z), 0.002, f, n=1)
        cx = -1 + (m // 2) * cell
        tw, _ = d.gw((cx, cx, z), (cx, cx, z + 0.25 * lam(f)), 0.002, f, n=11)
        write("grid", "%dx%d-%s" % (m, m, gname), "Wire grid of %d x %d cells with a whip" % (m, m), d.geo + gcards + ["EX 0 %d 1 0 1 0" % tw, fr(f), rp(gcards)])

# --- GM copies and moves -------------------------------------------------------------
for ci, (cnt, rot, shift) in enumerate([(1, (0, 0, 0), (0.5, 0, 0)), (1, (0, 0, 0), (0, 0.25, 0.1)), (0, (0, 0, 45), (0, 0, 0)),
                                        (0, (90, 0, 0), (0, 0, 1)), (0, (0, 30, 0), (0, 0, 0)), (1, (0, 0, 90), (0, 0, 0)),
                                        (2, (0, 0, 0), (0.3, 0, 0)), (0, (15, 15, 15), (0.1, 0.2, 0.3)), (1, (0, 0, 0), (0, 0, 0.0005)),
                                        (3, (0, 0, 0), (0, 0, 0.5)), (0, (0, 0, 0), (0, 0, 0)), (1, (0, 0, 0), (0, 0, 0))]):
    f = 299.8
    d = Deck()
    d.gw((0, 0, -0.25), (0, 0, 0.25), 0.001, f, n=21)
    d.raw("GM %d %d %s %s" % (1 if cnt else 0, cnt, " ".join(g(x) for x in rot), " ".join(g(x) for x in shift)))
    write("gm", "%d-copies%d" % (ci, cnt), "GM with %d copies, turned %s, shifted %s" % (cnt, rot, shift),
          d.geo + ["GE 0", "EX 0 1 11 0 1 0", fr(f), rp(["GE 0"])])
# GM then wires after it, and a move of a grounded model
d = Deck()
d.gw((0, 0, 0), (0, 0, 0.25), 0.001, 299.8, n=11)
d.raw("GM 0 0 0 0 0 0 0 0.1 0")
d.gw((0, 0, 0.35), (0, 0, 0.6), 0.001, 299.8, n=11, tag=2)
write("gm", "move-then-wire", "GM moving a monopole up before another wire", d.geo + ["GE 1", "EX 0 1 1 0 1 0", fr(299.8), rp(["GE 1"])])

# --- a Yagi beside a vertical ------------------------------------------------------------
for dist in [5, 10, 20]:
    for both in [False, True]:
        f = 14.2
        lm = lam(f)
        d = Deck()
        for j, ln in enumerate([0.51, 0.48, 0.45]):
            d.gw((j * 0.2 * lm, -ln * lm / 2, 15), (j * 0.2 * lm, ln * lm / 2, 15), 0.006, f, n=21)
        tv, _ = d.gw((dist, dist, 0), (dist, dist, 0.25 * lm), 0.01, f, n=15)
        ex = ["EX 0 2 11 0 1 0"] + (["EX 0 %d 1 0 1 0" % tv] if both else [])
        write("mix", "yagi-vertical-%gm%s" % (dist, "-both" if both else ""), "Yagi beside a vertical %g m away" % dist,
              d.geo + ["GE 1", "GN 2 0 0 0 13 0.005"] + ex + [fr(f), rp(["GE 1"])])

# --- folded dipoles -------------------------------------------------------------------------
for s in [0.005, 0.01, 0.02, 0.05]:
    for f in [14.2, 144.2]:
        for gname, gcards in [("free", ["GE 0"]), ("gn2", ["GE 1", "GN 2 0 0 0 13 0.005"])]:
            lm = lam(f)
            L = 0.48 * lm
            h = 0.5 * lm
            sp = s * lm
            r = 0.0005 * lm
            d = Deck()
            t1, _ = d.gw((0, -L / 2, h), (0, L / 2, h), r, f, n=21)
            d.gw((0, L / 2, h), (0, L / 2, h + sp), r, f, n=1)
            d.gw((0, L / 2, h + sp), (0, -L / 2, h + sp), r, f, n=21)
            d.gw((0, -L / 2, h + sp), (0, -L / 2, h), r, f, n=1)
            write("folded", "s%g-%gMHz-%s" % (s, f, gname), "Folded dipole, conductors %g wavelength apart" % s,
                  d.geo + gcards + ["EX 0 1 11 0 1 0", fr(f), rp(gcards)])

# --- half loops -------------------------------------------------------------------
for hw in [0.1, 0.15, 0.25]:
    for gname, gcards in GROUNDED:
        f = 7.1
        lm = lam(f)
        d = Deck()
        H = hw * lm
        d.gw((0, 0, 0), (0, 0, H), 0.002, f, n=9)
        d.gw((0, 0, H), (0, 0.5 * lm, H), 0.002, f, n=21)
        d.gw((0, 0.5 * lm, H), (0, 0.5 * lm, 0), 0.002, f, n=9)
        write("halfloop", "h%g-%s" % (hw, gname), "Half loop on the ground, %g wavelength high" % hw,
              d.geo + gcards + ["EX 0 1 1 0 1 0", fr(f), rp(gcards)])

# --- Beverages -------------------------------------------------------------------
for f in [1.8, 3.6, 7.1]:
    for term in ["load", "open", "short"]:
        for gname, gcards in [("gn2", ["GE 1", "GN 2 0 0 0 13 0.005"]), ("gem1", ["GE -1", "GN 2 0 0 0 5 0.001"])]:
            lm = lam(f)
            run = 1.5 * lm if f > 2 else 0.9 * lm
            h = 2.5
            d = Deck()
            d.gw((0, 0, 0), (0, 0, h), 0.001, f, n=2)
            d.gw((0, 0, h), (run, 0, h), 0.001, f, n=nseg(run, f, per=12, hi=61))
            if term != "open":
                d.gw((run, 0, h), (run, 0, 0), 0.001, f, n=2)
            cards = ["EX 0 1 1 0 1 0"] + (["LD 0 3 2 2 500 0 0"] if term == "load" else [])
            write("beverage", "%gMHz-%s-%s" % (f, term, gname), "Beverage %s at the far end" % term, d.geo + gcards + cards + [fr(f), rp(gcards)])

# --- top-hat verticals ----------------------------------------------------------
for ns_ in [3, 4, 6, 8]:
    for ring in [False, True]:
        f = 3.6
        lm = lam(f)
        H = 0.12 * lm
        Rh = 0.05 * lm
        d = Deck()
        d.gw((0, 0, 0), (0, 0, H), 0.02, f, n=15)
        pts = []
        for k in range(ns_):
            a = 2 * math.pi * k / ns_
            p = (Rh * math.cos(a), Rh * math.sin(a), H)
            pts.append(p)
            d.gw((0, 0, H), p, 0.002, f, n=5)
        if ring:
            for k in range(ns_):
                d.gw(pts[k], pts[(k + 1) % ns_], 0.002, f, n=5)
        write("tophat", "%dspokes%s" % (ns_, "-ring" if ring else ""), "Top-hat vertical, %d spokes" % ns_,
              d.geo + ["GE 1", "GN 2 32 0 0 13 0.005 20 0.001", "EX 0 1 1 0 1 0", fr(f), rp(["GE 1"])])

# --- inverted Vs -------------------------------------------------------------------------
for ang in [30, 40, 45, 50, 60, 70, 80]:
    for f in [3.6, 7.1, 14.2]:
        lm = lam(f)
        leg = 0.245 * lm
        apex = max(leg * math.cos(math.radians(ang)) + 0.05 * lm, 0.15 * lm)
        d = Deck()
        a = math.radians(ang)
        piece = 0.01 * lm
        if ang % 20 == 0:
            d.gw((0, -piece / 2, apex), (0, piece / 2, apex), 0.001, f, n=1)
            d.gw((0, piece / 2, apex), (0, piece / 2 + leg * math.sin(a), apex - leg * math.cos(a)), 0.001, f, n=15)
            d.gw((0, -piece / 2, apex), (0, -piece / 2 - leg * math.sin(a), apex - leg * math.cos(a)), 0.001, f, n=15)
            ex = "EX 0 1 1 0 1 0"
        else:
            d.gw((0, -leg * math.sin(a), apex - leg * math.cos(a)), (0, 0, apex), 0.001, f, n=15)
            d.gw((0, 0, apex), (0, leg * math.sin(a), apex - leg * math.cos(a)), 0.001, f, n=15)
            ex = "EX 0 1 15 0 1 0"
        write("invv", "%ddeg-%gMHz" % (ang, f), "Inverted V, legs %d degrees from the vertical" % ang,
              d.geo + ["GE 1", "GN 2 0 0 0 13 0.005", ex, fr(f), rp(["GE 1"])])

# --- sloping dipoles ---------------------------------------------------------------------------
for ang in [20, 30, 45, 60, 75]:
    for gname, gcards in [("gn2", ["GE 1", "GN 2 0 0 0 13 0.005"]), ("gn0", ["GE 0", "GN 0 0 0 0 13 0.005"]), ("ge1", ["GE 1"])]:
        f = 7.1
        lm = lam(f)
        L = 0.48 * lm
        a = math.radians(ang)
        low = 0.05 * lm
        d = Deck()
        d.gw((0, 0, low), (L * math.cos(a), 0, low + L * math.sin(a)), 0.001, f, n=21)
        write("sloper", "%ddeg-%s" % (ang, gname), "Sloping dipole at %d degrees" % ang, d.geo + gcards + ["EX 0 1 11 0 1 0", fr(f), rp(gcards)])

# --- quads and delta loops --------------------------------------------------------------------
for f in [14.2, 28.5]:
    lm = lam(f)
    for shape in ["quad", "delta"]:
        for fed in ["low", "side"]:
            for nel in [1, 2]:
                d = Deck()
                h = 0.5 * lm
                for e in range(nel):
                    x = -0.15 * lm * e
                    per = 1.02 + 0.05 * e
                    if shape == "quad":
                        s = per * lm / 4
                        pts = [(x, -s / 2, h), (x, s / 2, h), (x, s / 2, h + s), (x, -s / 2, h + s)]
                    else:
                        s = per * lm / 3
                        pts = [(x, -s / 2, h), (x, s / 2, h), (x, 0, h + s * math.sqrt(3) / 2)]
                    for j in range(len(pts)):
                        d.gw(pts[j], pts[(j + 1) % len(pts)], 0.001, f, n=11)
                side = 1 if fed == "low" else 2
                write("quad", "%s-%del-%s-%gMHz" % (shape, nel, fed, f), "%s of %d elements fed %s" % (shape, nel, fed),
                      d.geo + ["GE 1", "GN 2 0 0 0 13 0.005", "EX 0 %d 6 0 1 0" % side, fr(f), rp(["GE 1"])])

# --- long sweeps ------------------------------------------------------------------------------
d = Deck()
d.gw((0, 0, -0.25), (0, 0, 0.25), 0.001, 299.8, n=21)
write("sweep", "200steps", "Dipole swept over 201 frequencies", d.geo + ["GE 0", "EX 0 1 11 0 1 0", "FR 0 200 0 0 200 1", "RP 0 19 37 1000 0 0 10 10 0 0"])
d = Deck()
d.gw((0, 0, -0.25), (0, 0, 0.25), 0.001, 299.8, n=11)
write("sweep", "4000freqs", "Dipole swept over 4000 frequencies", d.geo + ["GE 0", "EX 0 1 6 0 1 0", "FR 0 3999 0 0 100 0.1", "RP 0 1 1 1000 90 0 0 0 0 0"])
d = Deck()
d.gw((0, 0, -0.25), (0, 0, 0.25), 0.001, 299.8, n=21)
write("sweep", "factor", "Dipole swept by a factor", d.geo + ["GE 0", "EX 0 1 11 0 1 0", "FR 1 30 0 0 100 1.05", "RP 0 19 37 1000 0 0 10 10 0 0"])

# --- near fields, plane waves, insulated wires ----------------------------------------
base = ["GW 1 21 0 0 -0.25 0 0 0.25 0.001"]
write("field", "nf-cartesian", "Near field on a Cartesian grid", base + ["GE 0", "EX 0 1 11 0 1 0", "FR 0 1 0 0 299.8 0", "NF 0 0 0 0 -1 -1 -1 0.25 0.25 0.25 1 1 1", "XQ 2"])
write("field", "nf-cylindrical", "Near field on a cylindrical grid", base + ["GE 0", "EX 0 1 11 0 1 0", "FR 0 1 0 0 299.8 0", "NF 1 0 0 0 0.5 0 -1 0.5 30 0.5 2 330 1", "XQ 2"])
write("field", "nf-spherical-ground", "Near field on a spherical grid over a ground", ["GW 1 21 0 0 0.5 0 0 1 0.001", "GE 1", "GN 2 0 0 0 13 0.005", "EX 0 1 11 0 1 0", "FR 0 1 0 0 299.8 0", "NF 2 0 0 0 1 0 0 1 10 15 3 90 345", "XQ 2"])
write("field", "nf-no-xq", "An NF card without XQ 2", base + ["GE 0", "EX 0 1 11 0 1 0", "FR 0 1 0 0 299.8 0", "NF 0 0 0 0 0 0 1 0 0 0 0 0 1"])
write("field", "xq2-no-nf", "XQ 2 without an NF card", base + ["GE 0", "EX 0 1 11 0 1 0", "FR 0 1 0 0 299.8 0", "XQ 2"])
write("field", "ex1-planewave", "Plane wave written as EX 1, as other NEC engines take it", base + ["GE 0", "EX 1 1 1 0 0 0 0 0 0 0", "FR 0 1 0 0 299.8 0", "RP 0 37 1 1000 0 0 5 0 0 0"])
write("field", "iw-planewave", "Plane wave on a dipole (IW)", base + ["GE 0", "IW 1 0 0 0 90 0", "FR 0 1 0 0 299.8 0", "RP 0 37 1 1000 0 0 5 0 0 0"])
write("field", "iw-planewave-ground", "Plane wave on a wire over a ground", ["GW 1 21 -0.25 0 0.5 0.25 0 0.5 0.001", "GE 1", "GN 2 0 0 0 13 0.005", "IW 1 0 0 0 45 0", "FR 0 3 0 0 250 25", "RP 0 19 1 1000 0 0 5 0 0 0"])
write("field", "iw-and-ex", "Plane wave beside an EX card", base + ["GE 0", "IW 1 0 0 0 90 0", "EX 0 1 11 0 1 0", "FR 0 1 0 0 299.8 0"])
for eps in [1, 3, 10]:
    for b in [0.0015, 0.005]:
        write("field", "is-eps%g-b%g" % (eps, b), "Insulated dipole", base + ["GE 0", "EX 0 1 11 0 1 0", "IS 0 1 0 0 %g 0 %g" % (eps, b), "FR 0 10 0 0 250 10", "RP 0 19 37 1000 0 0 10 10 0 0"])
write("field", "is-tag0", "Coating of tag 0 and of one tag", ["GW 1 21 0 0 -0.25 0 0 0.25 0.001", "GW 2 21 0.2 0 -0.23 0.2 0 0.23 0.001", "GE 0", "EX 0 1 11 0 1 0", "IS 0 0 0 0 3 0 0.002", "IS 0 2 0 0 2.3 0 0.003", "FR 0 1 0 0 299.8 0"])
write("field", "is-too-thin", "Coating that does not clear its wire", base + ["GE 0", "EX 0 1 11 0 1 0", "IS 0 1 0 0 3 0 0.0005", "FR 0 1 0 0 299.8 0"])

# --- comma-parted decks -----------------------------------------------------------------------
write("comma", "all-commas", "Fields parted by commas", ["GW,1,21,0.,0.,-0.25,0.,0.,0.25,0.001", "GE,0", "EX,0,1,11,0,1.,0.", "FR,0,1,0,0,299.8,0", "RP,0,19,37,1000,0,0,10,10,0,0"])
write("comma", "comma-blank", "Fields parted by a comma and a blank", ["GW 1, 21, 0, 0, -0.25, 0, 0, 0.25, 0.001", "GE 0", "EX 0, 1, 11, 0, 1, 0", "FR 0, 1, 0, 0, 299.8, 0", "RP 0, 19, 37, 1000, 0, 0, 10, 10, 0, 0"])
write("comma", "blank-comma", "Fields parted by a blank and a comma", ["GW 1 ,21 ,0 ,0 ,-0.25 ,0 ,0 ,0.25 ,0.001", "GE 0", "EX 0 ,1 ,11 ,0 ,1 ,0", "FR 0 ,1 ,0 ,0 ,299.8 ,0"])
write("comma", "decimal-comma-ld", "A load written with a decimal comma", base + ["GE 0", "EX 0 1 11 0 1 0", "LD 4 1 11 11 12,5 0", "FR 0 1 0 0 299.8 0"])
write("comma", "decimal-comma-fr", "A frequency written with a decimal comma", base + ["GE 0", "EX 0 1 11 0 1 0", "FR 0 1 0 0 299,8 0"])
write("comma", "decimal-comma-ex", "A voltage written with a decimal comma", base + ["GE 0", "EX 0 1 11 0 1,5 0", "FR 0 1 0 0 299.8 0"])
write("comma", "decimal-comma-gw", "Coordinates written with decimal commas", ["GW 1 21 0 0 -0,25 0 0 0,25 0,001", "GE 0", "EX 0 1 11 0 1 0", "FR 0 1 0 0 299.8 0"])
write("comma", "decimal-comma-gs", "A scale written with a decimal comma", base + ["GS 0 0 0,0254", "GE 0", "EX 0 1 11 0 1 0", "FR 0 1 0 0 299.8 0"])
write("comma", "double-comma", "Two commas in a row", ["GW 1,,21,0,0,-0.25,0,0,0.25,0.001", "GW 2,21,0.2,0,-0.25,0.2,0,0.25,0.001", "GE 0", "EX 0,2,11,0,1,0", "FR 0,1,0,0,299.8,0"])
write("comma", "trailing-comma", "A comma at the end of each line", ["GW,1,21,0,0,-0.25,0,0,0.25,0.001,", "GE,0,", "EX,0,1,11,0,1,0,", "FR,0,1,0,0,299.8,0,"])
write("comma", "tabs", "Fields parted by tabs", ["GW\t1\t21\t0\t0\t-0.25\t0\t0\t0.25\t0.001", "GE\t0", "EX\t0\t1\t11\t0\t1\t0", "FR\t0\t1\t0\t0\t299.8\t0"])

# --- user-style decks ------------------------------------------------------------------------------
write("user", "fixed-columns", ["Dipole in fixed columns, padded by an editor with trailing fields"],
      ["GW    1   21   0.00000   0.00000  -0.25000   0.00000   0.00000   0.25000   0.00100",
       "GE    0    0    0.0000    0.0000    0.0000    0.0000    0.0000    0.0000    0.0000",
       "EX    0    1   11    0    1.0000    0.0000    0.0000    0.0000    0.0000    0.0000",
       "FR    0    1    0    0  299.8000    0.0000    0.0000    0.0000    0.0000    0.0000",
       "RP    0   19   37 1000    0.0000    0.0000   10.0000   10.0000    0.0000    0.0000",
       "EN    0    0    0    0    0.0000    0.0000    0.0000    0.0000    0.0000    0.0000"])
for nr in [4, 8, 16]:
    write("user", "gr-hub-%d" % nr, "A radial hub on real ground by a GR card",
          ["GW 1 10 0 0 0 0 0 10.5 0.005", "GW 2 10 0 0 0.1 10 0 0.1 0.002", "GR 1 %d" % nr, "GE 1", "GN 2 0 0 0 13 0.005", "EX 0 1 1 0 1 0", "FR 0 1 0 0 7.1 0", "RP 0 19 37 1000 0 0 5 10 0 0"])
d = Deck()
f = 14.2
lm = lam(f)
for j, ln in enumerate([0.51, 0.48, 0.45]):
    d.gw((j * 0.2 * lm, -ln * lm / 2, 15), (j * 0.2 * lm, ln * lm / 2, 15), 0.006, f, n=31)
write("user", "trapped-insulated-yagi", "Insulated trapped Yagi, aluminium, swept over 21 frequencies, 1-degree pattern",
      d.geo + ["GE 1", "GN 2 0 0 0 13 0.005", "EX 0 2 16 0 1 0", "LD 1 1 8 8 0 3.3e-6 40e-12", "LD 1 1 24 24 0 3.3e-6 40e-12",
               "LD 1 2 8 8 0 3.3e-6 40e-12", "LD 1 2 24 24 0 3.3e-6 40e-12", "LD 5 0 0 0 3.5e7", "IS 0 0 0 0 2.3 0 0.008",
               "FR 0 20 0 0 13.9 0.03", "RP 0 91 360 1000 0 0 1 1 0 0"])
for wl in [2, 5]:
    f = 7.1
    L = wl * lam(f)
    write("user", "longwire-coarse-%dwl" % wl, "Long wire in segments of about a wavelength",
          ["GW 1 %d 0 0 10 %s 0 10 0.001" % (wl, g(L)), "GW 2 1 0 0 0 0 0 10 0.001", "GE 1", "GN 2 0 0 0 13 0.005", "EX 0 2 1 0 1 0", fr(f), rp(["GE 1"])])
# car body over soil: a box grid with a whip on the roof
d = Deck()
cx = [0, 1, 2, 3, 4]
cy = [0, 0.8, 1.6]
zb, zt = 0.3, 1.4
for z in [zb, zt]:
    for i in range(len(cx)):
        for j in range(len(cy) - 1):
            d.gw((cx[i], cy[j], z), (cx[i], cy[j + 1], z), 0.01, 28, n=1)
    for j in range(len(cy)):
        for i in range(len(cx) - 1):
            d.gw((cx[i], cy[j], z), (cx[i + 1], cy[j], z), 0.01, 28, n=1)
for i in range(len(cx)):
    for j in [0, len(cy) - 1]:
        d.gw((cx[i], cy[j], zb), (cx[i], cy[j], zt), 0.01, 28, n=1)
tw, _ = d.gw((2, 0.8, zt), (2, 0.8, zt + 2.6), 0.003, 28, n=11)
write("user", "car-body-whip", "Car body as a wire grid with a whip on the roof, over soil",
      d.geo + ["GE 0", "GN 0 0 0 0 13 0.005", "EX 0 %d 1 0 1 0" % tw, "FR 0 5 0 0 26 1", rp(["GN"])])
# quad of four arcs at 50 MHz
R = 1.02 * lam(50.1) / (2 * math.pi)
write("user", "quad-four-arcs-50MHz", "A loop of four arcs at 50 MHz",
      ["GA 1 7 %s 0 90 0.002" % g(R), "GA 2 7 %s 90 180 0.002" % g(R), "GA 3 7 %s 180 270 0.002" % g(R), "GA 4 7 %s 270 360 0.002" % g(R),
       "GM 0 0 0 0 0 0 0 %s 0" % g(R + 3), "GE 1", "GN 2 0 0 0 13 0.005", "EX 0 1 4 0 1 0", "FR 0 1 0 0 50.1 0", rp(["GE 1"])])
# 1.8 MHz inverted V over GN 0
f = 1.8
lm = lam(f)
leg = 0.245 * lm
write("user", "invv-1.8MHz-gn0", "Inverted V for 160 m over GN 0",
      ["GW 1 21 0 %s %s 0 0 30 0.001" % (g(-leg * math.sin(math.radians(50))), g(30 - leg * math.cos(math.radians(50)))),
       "GW 2 21 0 0 30 0 %s %s 0.001" % (g(leg * math.sin(math.radians(50))), g(30 - leg * math.cos(math.radians(50)))),
       "GE 0", "GN 0 0 0 0 13 0.005", "EX 0 1 21 0 1 0", "FR 0 4 0 0 1.8 0.05", rp(["GN"])])
# reversed dipole with a line stub, copied by GM
write("user", "reversed-dipole-tl-gm", "Dipole written from +z to -z, a line stub at its feed, copied by GM",
      ["GW 1 21 0 0 0.25 0 0 -0.25 0.001", "GW 2 1 1 0 0 1 0 0.01 0.001", "GM 0 1 0 0 0 0.5 0 0 0",
       "TL 1 11 2 1 300 0.1 0 0 1e10 0", "GE 0", "EX 0 1 11 0 1 0", "FR 0 1 0 0 299.8 0", rp(["GE 0"])])
write("user", "crlf-lines", "Lines ended by CR LF", [l + "\r" for l in base + ["GE 0", "EX 0 1 11 0 1 0", "FR 0 1 0 0 299.8 0"]] + ["EN\r"])
write("user", "lower-case-card", "A card written in lower case", base + ["ge 0", "EX 0 1 11 0 1 0", "FR 0 1 0 0 299.8 0"])
write("user", "cards-after-en", "Cards after EN", base + ["GE 0", "EX 0 1 11 0 1 0", "FR 0 1 0 0 299.8 0", "EN", "GW 2 5 0 0 1 0 0 2 0.001"])
write("user", "other-cards", "Cards this engine does not read", base + ["GE 0", "EX 0 1 11 0 1 0", "FR 0 1 0 0 299.8 0", "NE 0 1 1 1 0 0 0 0 0 0", "PT 0 0 0 0", "PQ 0", "NX", "CP 1 1 1 1", "KH 0.1", "EK 0"])
write("user", "two-fr-two-rp", "Two FR and RP cards, the last of each wins", base + ["GE 0", "EX 0 1 11 0 1 0", "FR 0 1 0 0 280 0", "RP 0 19 37 1000 0 0 10 10 0 0", "FR 0 2 0 0 290 5", "RP 0 37 73 1000 0 0 5 5 0 0"])

# --- every card followed by a comment --------------------------------------------------------
DIP = ["GW 1 21 0 0 -0.25 0 0 0.25 0.001"]
TAIL = ["GE 0", "EX 0 1 11 0 1 0", "FR 0 1 0 0 299.8 0"]
KINDS = [
    ("GW", DIP + TAIL, 0),
    ("GA", ["GA 1 24 0.16 0 359.99 0.001", "GM 0 0 0 0 0 0 0 0 0"] + ["GE 0", "EX 0 1 12 0 1 0", "FR 0 1 0 0 299.8 0"], 0),
    ("GH", ["GH 1 40 0.05 0.5 0.02 0.02 0.02 0.02 0.001"] + ["GE 0", "EX 0 1 1 0 1 0", "FR 0 1 0 0 299.8 0"], 0),
    ("GB", ["GB 1 12 0 -0.25 0 0 0 0 0.1 0.25 0 0 0.001"] + ["GE 0", "EX 0 1 6 0 1 0", "FR 0 1 0 0 299.8 0"], 0),
    ("GM", DIP + ["GM 1 1 0 0 0 0.3 0 0 0"] + TAIL, 1),
    ("GR", DIP + ["GR 1 1"] + TAIL, 1),
    ("GS", DIP + ["GS 0 0 1"] + TAIL, 1),
    ("GE", DIP + TAIL, 1),
    ("GN", DIP[:0] + ["GW 1 21 0 0 0.5 0 0 1 0.001", "GE 1", "GN 2 0 0 0 13 0.005", "EX 0 1 11 0 1 0", "FR 0 1 0 0 299.8 0"], 2),
    ("EX", DIP + TAIL, 2),
    ("LD", DIP + TAIL[:2] + ["LD 4 1 5 5 10 20"] + TAIL[2:], 3),
    ("TL", DIP + ["GW 2 1 1 0 0 1 0 0.01 0.001"] + TAIL[:2] + ["TL 1 11 2 1 50 0.25"] + TAIL[2:], 5),
    ("IS", DIP + TAIL[:2] + ["IS 0 1 0 0 3 0 0.002"] + TAIL[2:], 3),
    ("FR", DIP + TAIL, 3),
    ("RP", DIP + TAIL + ["RP 0 19 37 1000 0 0 10 10 0 0"], 4),
    ("NF", DIP + TAIL + ["NF 0 0 0 0 0 0 1 0 0 0 0 0 1", "XQ 2"], 4),
    ("XQ", DIP + TAIL + ["XQ 1"], 4),
    ("EN", DIP + TAIL + ["EN"], 4),
    ("CM", ["CM a comment card"] + DIP + TAIL, 0),
    ("CE", ["CM a comment card", "CE"] + DIP + TAIL, 1),
]
SEPS = [("blank", " "), ("blanks", "   "), ("tab", "\t"), ("comma", ","), ("tabblank", "\t ")]
MARKS = [("apos", "'"), ("semi", ";"), ("bang", "!")]
ci = 0
for kind, lines, at in KINDS:
    for mi, (mname, mark) in enumerate(MARKS):
        sname, sep = SEPS[(ci + mi) % len(SEPS)]
        for dec in [False, True]:
            text = "%s feed point, 12,5 ohm at 14,2 MHz" % mark if dec else "%s feed point" % mark
            ls = list(lines)
            # the card of this kind that takes the comment
            idx = [i for i, l in enumerate(ls) if l.startswith(kind)][0]
            ls[idx] = ls[idx] + sep + text
            write("comment", "%s-%s-%s%s" % (kind, mname, sname, "-deccomma" if dec else ""),
                  None if kind in ("CM", "CE") else "Comment after the %s card" % kind, ls)
        ci += 1
# the separators against one card in full
for si, (sname, sep) in enumerate(SEPS):
    for mname, mark in [MARKS[si % 3]]:
        ls = DIP + ["GE 0", "EX 0 1 11 0 1 0" + sep + mark + " centre", "FR 0 1 0 0 299.8 0" + sep + mark + "20m band"]
        write("comment", "exfr-%s-%s" % (mname, sname), "Comments after EX and FR", ls)
write("comment", "no-blank", "A comment right after the last field", ["GW 1 21 0 0 -0.25 0 0 0.25 0.001'wire", "GE 0", "EX 0 1 11 0 1 0;feed", "FR 0 1 0 0 299.8 0!freq"])
write("comment", "whole-line", "Lines that are comments alone", ["' a dipole", "; by hand", "! done", "GW 1 21 0 0 -0.25 0 0 0.25 0.001", "GE 0", "EX 0 1 11 0 1 0", "FR 0 1 0 0 299.8 0"])

# --- joins near other engines' rule -------------------------------------------------------------
# Other NEC engines join two ends within a thousandth of the shorter segment,
# and an end to the ground within a thousandth of its segment; this engine
# joins within 0.05 of the sum of the radii. Segments of 1 m and radii of
# 1 mm and 0.1 mm put the gaps of 0.0001 to 0.001 of a segment between the
# two rules; the 0.25 m wires of 21 segments show ends that both rules join
# or both keep apart.
FRACS = [0, 5e-5, 1e-4, 2e-4, 5e-4, 8e-4, 0.001, 0.0012, 0.002, 0.005]
for r in [0.001, 0.0001]:
    for fr_ in FRACS:
        gp = fr_ * 1.0
        write("join", "collinear-r%g-f%g" % (r, fr_), "Two collinear wires of 1 m segments %g of a segment apart" % fr_,
              ["GW 1 5 0 0 -5 0 0 0 %g" % r, "GW 2 5 0 0 %s 0 0 5 %g" % (g(gp) if gp else "0", r),
               "GE 0", "EX 0 1 5 0 1 0", "FR 0 1 0 0 14.2 0"])
for fr_ in [0, 0.001, 0.005]:
    gp = fr_ * 0.25 / 21
    write("join", "collinear-short-f%g" % fr_, "Two collinear wires of short segments %g of a segment apart" % fr_,
          ["GW 1 21 0 0 -0.25 0 0 0 0.001", "GW 2 21 0 0 %s 0 0 0.25 0.001" % (g(gp) if gp else "0"),
           "GE 0", "EX 0 1 21 0 1 0", "FR 0 1 0 0 299.8 0"])
for fr_ in FRACS:
    gp = fr_ * 1.0
    write("join", "bent-f%g" % fr_, "An L whose arms are %g of a segment apart" % fr_,
          ["GW 1 5 0 0 0 5 0 0 0.001", "GW 2 5 %s 0 %s 0 0 5 0.001" % (g(-gp * 0.6) if gp else "0", g(gp * 0.8) if gp else "0"),
           "GE 0", "EX 0 1 3 0 1 0", "FR 0 1 0 0 14.2 0"])
for gname, gcards in [("ge1", ["GE 1"]), ("gem1", ["GE -1"]), ("ge0gn2", ["GE 0", "GN 2 0 0 0 13 0.005"]), ("ge1gn2", ["GE 1", "GN 2 0 0 0 13 0.005"])]:
    for fr_ in FRACS:
        seglen = 10.5 / 11
        z = fr_ * seglen
        write("join", "ground-%s-f%g" % (gname, fr_), "A monopole %g of a segment above the ground" % fr_,
              ["GW 1 10 0 0 %s 0 0 %s 0.001" % (g(z) if z else "0", g(z + 10.5)), *gcards, "EX 0 1 1 0 1 0", "FR 0 1 0 0 7.1 0", "RP 0 19 37 1000 0 0 5 10 0 0"])
# radials meeting a hub at slightly different points
for fr_ in [0, 0.0005, 0.002]:
    gp = fr_ * 1.0
    lines = []
    for k in range(4):
        a = math.pi / 2 * k
        off = gp * k
        lines.append("GW %d 5 %s %s 3 %s %s 3 0.001" % (k + 1, g(off * math.cos(a)), g(off * math.sin(a)), g(5 * math.cos(a)), g(5 * math.sin(a))))
    lines.append("GW 5 11 0 0 3 0 0 13.5 0.001")
    write("join", "hub-f%g" % fr_, "Radials meeting a hub %g of a segment apart" % fr_, lines + ["GE 1", "EX 0 5 1 0 1 0", "FR 0 1 0 0 7.1 0"])

EOF
echo "$(find "$out" -maxdepth 1 -name '*.nec' | wc -l) decks in $out"
