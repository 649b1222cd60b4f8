// The whole impedance matrix of a model, its rows spread over the worker
// threads. Every entry is computed by the same code with the same arguments
// on whichever thread, so the matrix is the same bit for bit for any number
// of threads: the value that the block-by-block fill gives, except in the
// free-space blocks between translated straight wires, which are copied
// along their diagonals from their first row and column (equal to the
// entry-by-entry values to rounding). The integration statics of the kernels
// are per thread, so rows run side by side.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/Memory.h"
#include "platform/Parallel.h"
#include "records/Configuration.h"
#include "solver/Calculation.h"
#include "solver/PieceIntegral.h"

namespace {

// Longest run of rows of one wire taken by one thread.
constexpr std::size_t kRunRows = 32;

// Rows of unknowns with junctions taken together by one thread when their
// point integrals all together would take more than kPointTableBytes.
constexpr std::size_t kGroupRows = 16;
constexpr std::size_t kPointTableBytes = std::size_t{256} << 20;

// Entries of the matrix per thread beyond the idle processors (some 50 ms of
// work on one thread).
constexpr std::size_t kEntriesPerThread = 250000;

// Whether the free-space block of test wire a against source wire b is a
// Toeplitz matrix whose entries every copy along a diagonal reproduces to
// rounding: two straight wires with the same pieces along the same vector,
// b a translate of a, and every source piece beyond the near-interaction
// distance of every observation point (the lateral offset of the two lines
// exceeds it with a margin that no rounding can cross). Every entry then sums
// two-point rules of the same relative geometry: node k of a against node p
// of b depends on p - k only.
bool Translates(const Wire* a, const Wire* b, double nearDistance2) {
    const auto* la = dynamic_cast<const Linear*>(a);
    const auto* lb = dynamic_cast<const Linear*>(b);
    if (la == nullptr || lb == nullptr || a == b) return false;
    if (a->Segments < 2 || a->Segments != b->Segments) return false;
    if (la->Kx != lb->Kx || la->Ky != lb->Ky || la->Kz != lb->Kz) return false;
    if (a->Smin != b->Smin || a->Ds != b->Ds) return false;
    const double dx = lb->Ox - la->Ox, dy = lb->Oy - la->Oy, dz = lb->Oz - la->Oz;
    const double K2 = la->Kx * la->Kx + la->Ky * la->Ky + la->Kz * la->Kz;
    if (!(K2 > 0.0)) return false;
    const double cx = dy * la->Kz - dz * la->Ky;
    const double cy = dz * la->Kx - dx * la->Kz;
    const double cz = dx * la->Ky - dy * la->Kx;
    const double lateral2 = (cx * cx + cy * cy + cz * cz) / K2;
    return std::isfinite(lateral2) && lateral2 > 1.01 * nearDistance2;
}

// Piece index of the half at a wire end: the first piece at the start, the
// last one (index Segments) at the end.
WORD EndPiece(const Wire* w, TConnection end) { return end == START ? WORD{0} : w->Segments; }

template <typename T>
std::vector<T*> ListOf(T* head) {
    std::vector<T*> items;
    for (T* p = head; p != nullptr; p = p->Next) items.push_back(p);
    return items;
}

// A wire with its first unknown (row and column offset of its nodes).
struct Placed {
    Wire* wire;
    std::size_t offset;
};

}  // namespace

void FillImpedanceMatrix(WireList* wirelist, ConnectList* connectlist, GNDConnectList* gndconnectlist,
                         dComplex** Z, const WORD& n, const std::function<void(int, bool)>& progress) {
    const bool ground = EMSetup::Config.tground != NONEGND;
    // One choice of the thread count for the whole fill: the idle processors,
    // or on a loaded machine one thread per kEntriesPerThread entries, so
    // that each thread's work stays long against the scheduler's time slices.
    const std::size_t entries = std::size_t{n} * n;
    const unsigned threads = std::max<unsigned>(
        ThreadsForIdleProcessors(),
        static_cast<unsigned>(std::min<std::size_t>(ParallelThreads(), entries / kEntriesPerThread)));
    std::vector<Placed> wires;
    std::size_t Nw = 0;
    std::size_t scratchSize = 0;
    for (Wire* w = wirelist->location; w != nullptr; w = w->Next) {
        wires.push_back(Placed{w, Nw});
        Nw += w->Segments;
        scratchSize = std::max(scratchSize, piece::RowsScratchSize(w));
    }
    const std::vector<Connection*> junctions = ListOf(connectlist->location);
    const std::vector<GNDConnection*> grounds = ListOf(gndconnectlist->location);
    const std::size_t Nj = junctions.size();

    // Block 1, wires against wires. The free-space self block of a uniform
    // wire is the symmetric Toeplitz matrix of its first row: that row first,
    // then every row of the matrix on its own.
    std::vector<std::vector<dComplex>> firstRow(wires.size());
    std::vector<std::size_t> uniform;
    for (std::size_t w = 0; w < wires.size(); w++)
        if (wires[w].wire->Segments != 0 && piece::UniformKind(wires[w].wire->twire)) uniform.push_back(w);
    ParallelFor(
        uniform.size(),
        [&](std::size_t u) {
            Wire* w = wires[uniform[u]].wire;
            std::vector<dComplex> scratch(piece::RowScratchSize(w));
            firstRow[uniform[u]].resize(w->Segments);
            piece::RowAgainstWire(piece::NodeUnknown(w, 0), w, false, firstRow[uniform[u]].data(),
                                  scratch.data());
        },
        threads);
    // Blocks between translates, in free space: their first row and first
    // column, the rest copied along the diagonals below.
    const std::size_t W = wires.size();
    std::vector<char> translate(W * W, 0);
    std::vector<std::size_t> pairs;
    if (!ground) {
        // Every pair of wires compared: in a wire grid of hundreds of wires a
        // long loop, shared by the threads a row of pairs each.
        const double nearDistance2 = piece::CurrentRule().Dist;
        ParallelFor(
            W,
            [&](std::size_t a) {
                for (std::size_t b = 0; b < W; b++)
                    translate[a * W + b] = Translates(wires[a].wire, wires[b].wire, nearDistance2) ? 1 : 0;
            },
            threads);
        for (std::size_t ab = 0; ab < W * W; ab++)
            if (translate[ab]) pairs.push_back(ab);
    }
    ParallelFor(
        pairs.size(),
        [&](std::size_t i) {
            thread_local std::vector<dComplex> scratch;
            if (scratch.size() < scratchSize) scratch.resize(scratchSize);
            const Placed& a = wires[pairs[i] / W];
            const Placed& b = wires[pairs[i] % W];
            piece::RowsAgainstWire(a.wire, 0, 1, b.wire, false, Z, a.offset, b.offset, scratch.data());
            const piece::SourceUnknown node0{b.wire, END, 0, b.wire, START, 1};
            piece::ColumnOfWire(a.wire, node0, false, Z, a.offset, b.offset);
        },
        threads);

    // The unknowns with two halves as sources: the wire nodes in the order of
    // their columns, then the junctions.
    const auto place = [](std::size_t i) { return static_cast<WORD>(i); };
    std::vector<piece::SourceUnknown> junctionUnknowns;
    for (Connection* c : junctions)
        junctionUnknowns.push_back(piece::SourceUnknown{c->wire1, c->WirePoint1,
                                                        EndPiece(c->wire1, c->WirePoint1), c->wire2,
                                                        c->WirePoint2, EndPiece(c->wire2, c->WirePoint2)});
    std::vector<piece::SourceUnknown> allUnknowns;
    for (const Placed& p : wires)
        for (WORD k = 0; k < p.wire->Segments; k++) {
            const piece::TestUnknown t = piece::NodeUnknown(p.wire, k);
            allUnknowns.push_back(piece::SourceUnknown{t.w1, t.e1, t.m1, t.w2, t.e2, t.m2});
        }
    allUnknowns.insert(allUnknowns.end(), junctionUnknowns.begin(), junctionUnknowns.end());

    // In a model with junctions (a wire grid), the free-space rows of the
    // junctions and of the nodes of every wire without a translate take the
    // point table for every column of the wires and junctions: each
    // observation point integrated once for the whole fill. The self block of
    // a uniform wire is then put back from its first row, as everywhere. The
    // rows of the other wires take the junction columns only.
    std::vector<char> tabled(W, 0);
    if (Nj > 0)
        for (std::size_t a = 0; a < W; a++) {
            tabled[a] = wires[a].wire->Segments != 0;
            for (std::size_t c = 0; c < W; c++)
                if (translate[a * W + c]) tabled[a] = 0;
        }
    std::vector<piece::TestUnknown> fullTests, junctionColumnTests;
    std::vector<dComplex*> fullRows, junctionColumnRows;
    for (std::size_t w = 0; w < W; w++)
        for (WORD k = 0; k < wires[w].wire->Segments; k++) {
            const std::size_t r = wires[w].offset + k;
            if (tabled[w]) {
                fullTests.push_back(piece::NodeUnknown(wires[w].wire, k));
                fullRows.push_back(Z[r]);
            } else {
                junctionColumnTests.push_back(piece::NodeUnknown(wires[w].wire, k));
                junctionColumnRows.push_back(Z[r] + Nw);
            }
        }
    for (std::size_t a = 0; a < Nj; a++) {
        const piece::SourceUnknown& u = junctionUnknowns[a];
        fullTests.push_back(piece::TestUnknown{u.w1, u.e1, u.n1, u.w2, u.e2, u.n2});
        fullRows.push_back(Z[Nw + a]);
    }
    // All rows at once where the integrals of their points fit in
    // kPointTableBytes and in an eighth of the memory the process may still
    // map (the table is kept for the next frequency). A larger model takes
    // its rows in groups, one group per thread.
    const auto rowsAgainst = [&](const std::vector<piece::TestUnknown>& tests,
                                 const std::vector<dComplex*>& rows, const piece::SourceSet& set) {
        const std::size_t count = tests.size();
        const std::uint64_t table = std::uint64_t{4} * count * set.halves * sizeof(dComplex);
        if (table <= kPointTableBytes && table <= MappableBytesLeft() / 8) {
            piece::RowsAgainstSources(tests.data(), count, set, rows.data(), threads);
            return;
        }
        ParallelFor((count + kGroupRows - 1) / kGroupRows,
                    [&](std::size_t g) {
                        const std::size_t r0 = g * kGroupRows, r1 = std::min(count, r0 + kGroupRows);
                        piece::RowsAgainstSources(tests.data() + r0, r1 - r0, set, rows.data() + r0, 1);
                    },
                    threads);
    };
    if (Nj > 0) rowsAgainst(fullTests, fullRows, piece::SourcesOf(allUnknowns));

    // Runs of consecutive rows of one wire, so that a row passes the integrals
    // at its second centre on to the next row (the first centre there).
    struct Rows {
        std::size_t wire, k0, k1;
    };
    std::vector<Rows> runs;
    for (std::size_t w = 0; w < wires.size(); w++) {
        const std::size_t N = wires[w].wire->Segments;
        if (N == 0) continue;
        const std::size_t count = (N + kRunRows - 1) / kRunRows;
        const std::size_t length = (N + count - 1) / count;
        for (std::size_t k0 = 0; k0 < N; k0 += length) runs.push_back(Rows{w, k0, std::min(N, k0 + length)});
    }
    ParallelFor(
        runs.size(),
        [&](std::size_t i) {
            thread_local std::vector<dComplex> scratch;
            if (scratch.size() < scratchSize) scratch.resize(scratchSize);
            const Rows run = runs[i];
            Wire* w1 = wires[run.wire].wire;
            const std::size_t r0 = wires[run.wire].offset;
            for (std::size_t c = 0; c < wires.size(); c++) {
                Wire* w2 = wires[c].wire;
                if (w2->Segments == 0) continue;
                const std::size_t c0 = wires[c].offset;
                if (translate[run.wire * W + c]) {
                    // Row 0 and column 0 are in place: rows from 1, columns from 1.
                    for (std::size_t k = std::max<std::size_t>(run.k0, 1); k < run.k1; k++) {
                        dComplex* row = Z[r0 + k] + c0;
                        const std::size_t N = w2->Segments;
                        for (std::size_t p = 1; p < N; p++)
                            row[p] = p >= k ? Z[r0][c0 + p - k] : Z[r0 + k - p][c0];
                    }
                    continue;
                } else if (c == run.wire && !firstRow[c].empty()) {
                    const std::vector<dComplex>& f = firstRow[c];
                    for (std::size_t k = run.k0; k < run.k1; k++) {
                        dComplex* row = Z[r0 + k] + c0;
                        for (std::size_t p = 0; p < f.size(); p++) row[p] = f[p >= k ? p - k : k - p];
                    }
                } else if (!tabled[run.wire]) {
                    piece::RowsAgainstWire(w1, run.k0, run.k1, w2, false, Z, r0, c0, scratch.data());
                }
                if (ground) piece::RowsAgainstWire(w1, run.k0, run.k1, w2, true, Z, r0, c0, scratch.data());
            }
        },
        threads);
    progress(20, true);
    progress(6, true);
    if (Nj > 0) rowsAgainst(junctionColumnTests, junctionColumnRows, piece::SourcesOf(junctionUnknowns));
    progress(8, true);
    std::vector<piece::TestUnknown> junctionTests;
    for (const piece::SourceUnknown& u : junctionUnknowns)
        junctionTests.push_back(piece::TestUnknown{u.w1, u.e1, u.n1, u.w2, u.e2, u.n2});
    if (ground) {
        ParallelFor(
            Nj,
            [&](std::size_t a) {
                const piece::TestUnknown& t = junctionTests[a];
                for (std::size_t b = 0; b < Nj; b++) {
                    const piece::SourceUnknown& u = junctionUnknowns[b];
                    Z[Nw + a][Nw + b] +=
                        Zcnt_cnti(t.w1, t.e1, t.m1, t.w2, t.e2, t.m2, u.w1, u.e1, u.n1, u.w2, u.e2, u.n2);
                }
                std::vector<dComplex> scratch;
                for (const Placed& p : wires) {
                    if (p.wire->Segments == 0) continue;
                    scratch.resize(piece::RowScratchSize(p.wire));
                    piece::RowAgainstWire(t, p.wire, true, Z[Nw + a] + p.offset, scratch.data());
                }
            },
            threads);
        ParallelFor(
            Nj,
            [&](std::size_t b) {
                for (const Placed& p : wires)
                    piece::ColumnOfWire(p.wire, junctionUnknowns[b], true, Z, p.offset, Nw + b);
            },
            threads);
    }
    progress(8, true);

    // Blocks 5 to 9, the ground junctions: few unknowns, one thread.
    const std::size_t Ng0 = Nw + Nj;
    for (std::size_t a = 0; a < grounds.size(); a++)
        for (std::size_t b = 0; b < grounds.size(); b++)
            MMutual(grounds[a], grounds[b], Z, n, place(Ng0 + a), place(Ng0 + b));
    progress(1, false);
    for (const Placed& p : wires)
        for (std::size_t b = 0; b < grounds.size(); b++)
            MMutual(p.wire, grounds[b], Z, n, place(p.offset), place(Ng0 + b));
    progress(3, false);
    for (std::size_t a = 0; a < Nj; a++)
        for (std::size_t b = 0; b < grounds.size(); b++)
            MMutual(junctions[a], grounds[b], Z, n, place(Nw + a), place(Ng0 + b));
    progress(2, false);
    for (std::size_t a = 0; a < grounds.size(); a++)
        for (const Placed& p : wires) MMutual(grounds[a], p.wire, Z, n, place(Ng0 + a), place(p.offset));
    progress(3, false);
    for (std::size_t a = 0; a < grounds.size(); a++)
        for (std::size_t b = 0; b < Nj; b++)
            MMutual(grounds[a], junctions[b], Z, n, place(Ng0 + a), place(Nw + b));
    progress(2, false);
}

FillEntries CountFillEntries(WireList* wirelist, const WORD& n) {
    const bool ground = EMSetup::Config.tground != NONEGND;
    const std::vector<Wire*> wires = ListOf(wirelist->location);
    const double nearDistance2 = piece::CurrentRule().Dist;
    FillEntries e;
    std::uint64_t wireEntries = 0;
    for (std::size_t a = 0; a < wires.size(); a++) {
        const std::uint64_t Na = wires[a]->Segments;
        for (std::size_t b = 0; b < wires.size(); b++) {
            const std::uint64_t Nb = wires[b]->Segments, block = Na * Nb;
            if (block == 0) continue;
            wireEntries += block;
            std::uint64_t copied = 0;
            if (a == b && piece::UniformKind(wires[a]->twire))
                copied = block - Na;  // the self block from its first row
            else if (!ground && Translates(wires[a], wires[b], nearDistance2))
                copied = (Na - 1) * (Nb - 1);  // from the first row and column
            e.copied += copied;
            e.integrated += block - copied;
            if (ground) e.images += block;
            // The pieces of a curved source wire.
            if (wires[b]->twire != LINE) e.curved += block - copied + (ground ? block : 0);
        }
    }
    // The junctions and the ground junctions, against everything.
    const std::uint64_t all = std::uint64_t{n} * n, rest = all > wireEntries ? all - wireEntries : 0;
    e.integrated += rest;
    if (ground) e.images += rest;
    return e;
}
