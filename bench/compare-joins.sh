#!/usr/bin/env bash
# Where the engine and a peer wire-antenna engine join a model differently,
# and whether the engine names each such place. Random decks of two or
# three straight wires: an end near another end (a chain of three: one
# exact joint and the gap tried), an end near a node between two segments
# of another wire, and an end near the ground; offsets in every direction
# from 0 to a few thousandths of a segment, or within the engine's own
# joining margin; radii 0.1 to 25 mm; segments 0.05 to 2 m; GE -1, 0 and 1,
# without a GN card, with a GN 2 ground or with the one-field GN 1. Of each deck the peer's segment table is
# read (an end with a connection in its I- or I+ column is joined; a run
# that stops with a segment connection error, or does not end, joins from
# one side only), and the engine's notes. The engine's own joins follow its
# rule: two ends within 0.05 of the sum of their radii, an end within 0.05
# of its radius of a ground plane (GE 1 or -1, a GN 2 ground or GN 1), never an
# end to the middle of a wire.
#
# Printed: the cases run, those the engine refused as a whole, and two
# counts, each of which should be 0: (a) places the two join differently
# where the engine says nothing of other engines, (b) places they join
# alike where it names a difference. With VERBOSE=1 each such case's deck
# is printed.
#
# Usage: bench/compare-joins.sh [BUILD] (default build/); CASES (default
# 1000) and SEED (default 68) set the sweep.
set -euo pipefail
PEER=nec2c
root="$(cd "$(dirname "$0")/.." && pwd)"
source "$root/bench/engines.sh" "${1:-}"
work="$(mktemp -d "${TMPDIR:-/tmp}/compare-joins.XXXXXX")"
trap 'rm -rf "$work"' EXIT
export CASES="${CASES:-1000}" SEED="${SEED:-68}" VERBOSE="${VERBOSE:-}" PEER engine work

python3 - <<'PYTHON'
import math, os, random, re, subprocess

cases, seed = int(os.environ["CASES"]), int(os.environ["SEED"])
peer, engine, work = os.environ["PEER"], os.environ["engine"], os.environ["work"]
verbose = os.environ["VERBOSE"] == "1"
rng = random.Random(seed)
SHARE, MARGIN = 1e-3, 0.05

def direction():
    # A random direction, sometimes along one or two axes only.
    while True:
        v = [rng.gauss(0, 1) for _ in range(3)]
        for k in range(3):
            if rng.random() < 0.3:
                v[k] = 0.0
        n = math.sqrt(sum(c * c for c in v))
        if n > 1e-3:
            return [c / n for c in v]

def offset(seg, radii):
    # Zero, within the engine's margin, or up to three thousandths of the
    # segment, as a straight-line distance.
    pick = rng.random()
    if pick < 0.1:
        return [0.0, 0.0, 0.0]
    size = rng.uniform(0, MARGIN * radii) if pick < 0.35 else rng.uniform(0, 3 * SHARE * seg)
    return [size * c for c in direction()]

def radius():
    return math.exp(rng.uniform(math.log(1e-4), math.log(25e-3)))

def seglen():
    return math.exp(rng.uniform(math.log(0.05), math.log(2.0)))

def gw(tag, n, a, b, r):
    return "GW %d %d %.9f %.9f %.9f %.9f %.9f %.9f %.6g" % ((tag, n) + tuple(a) + tuple(b) + (r,))

def add(p, q):
    return [x + y for x, y in zip(p, q)]

def run_peer(deck):
    with open(os.path.join(work, "peer.nec"), "w") as f:
        f.write(deck)
    out = os.path.join(work, "peer.out")
    if os.path.exists(out):
        os.remove(out)
    try:
        r = subprocess.run([peer, "-i", "peer.nec", "-o", "peer.out"], cwd=work, stdin=subprocess.DEVNULL,
                           capture_output=True, text=True, timeout=5)
        text = r.stdout + r.stderr
        ended = True
    except subprocess.TimeoutExpired:
        text, ended = "", False
    if os.path.exists(out):
        text += open(out, errors="replace").read()
    table, seen = {}, False
    for line in text.splitlines():
        if "SEGMENTATION DATA" in line:
            seen = True
        f = line.split()
        if seen and len(f) == 12 and f[0].isdigit() and "." in f[1]:
            table[int(f[0])] = (int(f[8]), int(f[10]))
    stopped = not ended or "CONNENTION ERROR" in text.upper() or "CONNECTION ERROR" in text.upper()
    return table, stopped

def run_engine(deck):
    path = os.path.join(work, "engine", "model.nec")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    for name in os.listdir(os.path.dirname(path)):
        os.remove(os.path.join(os.path.dirname(path), name))
    with open(path, "w") as f:
        f.write(deck)
    with open(os.path.join(os.path.dirname(path), "input_file_path.txt"), "w") as f:
        f.write(path + "\n")
    r = subprocess.run(["timeout", "120", engine], cwd=os.path.dirname(path), stdin=subprocess.DEVNULL,
                       capture_output=True, text=True, env=dict(os.environ, LC_ALL="C"))
    return r.stdout + r.stderr

ran = refused = unnamed = needless = differing = 0
kinds = {}
for n in range(cases):
    kind = rng.choice(["end", "chain", "middle", "ground"])
    ge = rng.choice([-1, 0, 1])
    # No GN card, a lossy one, or the one-field form of a perfect ground.
    gn = rng.choice(["", "", "GN 2 0 0 0 13 0.005", "GN 1"])
    plane = ge in (-1, 1) or gn != ""
    r1, r2, r3 = radius(), radius(), radius()
    s1, s2 = seglen(), seglen()
    n1, n2 = rng.randint(2, 8), rng.randint(1, 6)
    u, v = direction(), direction()
    base = [0.0, 0.0, 1.0 + n1 * s1 + n2 * s2 + 5 * s1]
    cards, seg1 = [], None
    if kind == "ground":
        # A wire rising from near the ground, fed at its middle.
        z = rng.choice([0.0, rng.uniform(0, MARGIN * r1), rng.uniform(0, 3 * SHARE * s1)])
        top = [0.0, 0.0, z]
        w = [0.3 * rng.uniform(-1, 1), 0.3 * rng.uniform(-1, 1), 1.0]
        k = math.sqrt(sum(c * c for c in w))
        end = add(top, [n1 * s1 * c / k for c in w])
        cards.append(gw(1, n1, top, end, r1))
        joined_here = plane and abs(z) < MARGIN * r1
        joined_peer = lambda t, stop: "joined" if t[1][0] == 1 else "apart"
    else:
        a = base
        b = add(a, [n1 * s1 * c for c in u])
        cards.append(gw(1, n1, a, b, r1))
        if kind == "middle":
            m = rng.randint(1, n1 - 1)
            at = add(a, [m * s1 * c for c in u])
            # A second wire away from the first's axis at an angle.
            while abs(sum(x * y for x, y in zip(u, v))) > 0.8:
                v = direction()
            start = add(at, offset(min(s1, s2), r1 + r2))
            cards.append(gw(2, n2, start, add(start, [n2 * s2 * c for c in v]), r2))
            joined_here = False
            first = n1 + 1
            joined_peer = lambda t, stop, first=first: (
                "half" if stop else "joined" if t[first][0] != 0 else "apart")
        else:
            while sum(x * y for x, y in zip(u, v)) < -0.5:
                v = direction()
            start = add(b, offset(min(s1, s2), r1 + r2))
            c2 = add(start, [n2 * s2 * c for c in v])
            cards.append(gw(2, n2, start, c2, r2))
            gap = math.dist(b, start)
            joined_here = gap < MARGIN * (r1 + r2)
            if kind == "chain":
                n3 = rng.randint(1, 5)
                cards.append(gw(3, n3, c2, add(c2, [n3 * s1 * c for c in u]), r3))
            first = n1 + 1
            joined_peer = lambda t, stop, first=first, n1=n1: (
                "half" if stop else "joined" if t[n1][1] != 0 and t[first][0] != 0 else "apart")
    geo = ["GE %d" % ge] + ([gn] if gn else [])
    longest = max(s1, s2)
    freq = 299.8 / (12 * longest)
    deck = "CM joins\nCE\n" + "\n".join(cards + geo) + \
        "\nEX 0 1 1 0 1 0\nFR 0 1 0 0 %.6g 0\nXQ\nEN\n" % freq
    table, stopped = run_peer(deck)
    if not table:
        continue
    out = run_engine(deck)
    if "Completed:" not in out:
        refused += 1
        continue
    ran += 1
    peer_how = joined_peer(table, stopped)
    here = "joined" if joined_here else "apart"
    named = "other nec engines" in out.lower()
    differs = peer_how != here
    kinds.setdefault(kind, [0, 0, 0])[0] += 1
    differing += differs
    if differs and not named:
        unnamed += 1
        kinds[kind][1] += 1
    if named and not differs:
        needless += 1
        kinds[kind][2] += 1
    if verbose and (differs != named):
        print("---", kind, "peer", peer_how, "engine", here, "named" if named else "silent")
        print(deck)
        print("\n".join(l for l in out.splitlines() if "Line" in l))
print("cases %d, run %d, refused by the engine %d, without a segment table from the peer %d" %
      (cases, ran, refused, cases - ran - refused))
print("places joined differently by the two: %d" % differing)
for kind, (count, a, b) in sorted(kinds.items()):
    print("  %-7s %5d cases: (a) %d, (b) %d" % (kind, count, a, b))
print("(a) joined differently and not named: %d" % unnamed)
print("(b) named where both join alike: %d" % needless)
PYTHON
