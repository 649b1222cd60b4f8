#include "solver/CoatingGap.h"

#include <cmath>
#include <cstddef>
#include <unordered_map>
#include <utility>
#include <vector>

#include "EMMath64/PiConstants.h"
#include "model/Wire.h"
#include "model/WireList.h"
#include "records/Configuration.h"
#include "solver/Loads.h"

namespace {

// One half of an unknown on a piece: s is +1 on a first half, -1 on a
// second; a ground junction's row counts twice (its image half).
struct Half {
    std::size_t unknown;
    double sign;
    double rowWeight;
};

// The pieces of one coated wire within the flat list of pieces.
struct CoatedWire {
    std::size_t first;   // index of its piece 0
    std::size_t pieces;  // Segments + 1 on an open wire, Segments on a closed one
    double elastance;    // m/F
};

// A closed wire's steps fill its parameter range Segments times; the second
// half of its last node lies on piece 0 again.
std::size_t PieceCount(const Wire* w) {
    const double steps = std::round((w->Smax - w->Smin) / w->Ds);
    return steps == static_cast<double>(w->Segments) && w->Segments > 0 ? w->Segments : w->Segments + 1u;
}

std::size_t EndPiece(const Wire* w, TConnection end) { return end == START ? 0 : w->Segments; }

// Gap reactance (ohm) over the half of a wire's end piece next to the end:
// the share of the wire that a junction's current runs through.
dComplex EndGapReactance(const Wire* w, TConnection end) {
    if (!(w->CoatingThickness > 0.0)) return {0.0, 0.0};
    const double conductor = w->radius - w->CoatingThickness;
    const dComplex perMetre = CoatedImpedance(EMSetup::Config.Frequency, dComplex{0.0, 0.0}, w->Permeability,
                                              w->CoatingThickness, conductor);
    const double half = 0.5 * w->Ds;
    const double length =
        end == START ? w->WireLength(w->Smin, w->Smin + half) : w->WireLength(w->Smax - half, w->Smax);
    return perMetre * length;
}

}  // namespace

void AddCoatingElastance(WireList* wirelist, ConnectList* connectlist, GNDConnectList* gndconnectlist,
                         dComplex** Z, const WORD& n) {
    const Configuration& cfg = EMSetup::Config;
    if (!cfg.TakeCoating) return;

    // In list order, so that every run adds to each entry in the same order.
    std::vector<std::pair<const Wire*, CoatedWire>> coated;
    std::unordered_map<const Wire*, std::size_t> where;
    std::size_t allPieces = 0;
    for (Wire* w = wirelist->location; w != nullptr; w = w->Next) {
        if (!(w->CoatingThickness > 0.0) || !(w->Ds > 0.0)) continue;
        const double conductor = w->radius - w->CoatingThickness;
        const CoatedWire c{allPieces, PieceCount(w),
                           CoatingElastance(w->Permittivity, w->CoatingThickness, conductor)};
        where.emplace(w, coated.size());
        coated.emplace_back(w, c);
        allPieces += c.pieces;
    }
    if (coated.empty()) return;

    // The halves on every coated piece.
    std::vector<std::vector<Half>> onPiece(allPieces);
    auto addHalf = [&](const Wire* w, std::size_t piece, std::size_t unknown, double sign, double rowWeight) {
        const auto it = where.find(w);
        if (it == where.end() || unknown >= n) return;
        const CoatedWire& c = coated[it->second].second;
        if (piece == c.pieces) piece = 0;  // around a closed wire
        if (piece >= c.pieces) return;
        onPiece[c.first + piece].push_back({unknown, sign, rowWeight});
    };
    std::size_t u = 0;
    for (Wire* w = wirelist->location; w != nullptr; w = w->Next) {
        for (std::size_t k = 0; k < w->Segments; ++k, ++u) {
            addHalf(w, k, u, 1.0, 1.0);
            addHalf(w, k + 1, u, -1.0, 1.0);
        }
    }
    for (Connection* c = connectlist->location; c != nullptr; c = c->Next, ++u) {
        addHalf(c->wire1, EndPiece(c->wire1, c->WirePoint1), u, 1.0, 1.0);
        addHalf(c->wire2, EndPiece(c->wire2, c->WirePoint2), u, -1.0, 1.0);
    }
    for (GNDConnection* g = gndconnectlist->location; g != nullptr; g = g->Next, ++u)
        addHalf(g->wire, EndPiece(g->wire, g->WirePoint), u, 1.0, 2.0);

    const double omega = TWO_PI * cfg.Frequency;
    for (const auto& [w, c] : coated) {
        for (std::size_t p = 0; p < c.pieces; ++p) {
            const std::vector<Half>& halves = onPiece[c.first + p];
            if (halves.empty()) continue;
            // Length of the piece at its centre, where the fill takes the
            // potential: the current ramps evenly in the parameter.
            double x, y, z, dx, dy, dz;
            w->CurveXYZ(w->Smin + (static_cast<double>(p) + 0.5) * w->Ds, x, y, z, dx, dy, dz);
            const double length = w->Ds * std::sqrt(dx * dx + dy * dy + dz * dz);
            // S / (j w l)
            const dComplex term{0.0, -c.elastance / (omega * length)};
            for (const Half& m : halves)
                for (const Half& s : halves)
                    Z[m.unknown][s.unknown] += term * (m.sign * s.sign * m.rowWeight);
        }
    }
}

void AddCoatingJunctionInductance(WireList* wirelist, ConnectList* connectlist,
                                  GNDConnectList* gndconnectlist, dComplex** Z, const WORD& n) {
    if (!EMSetup::Config.TakeCoating) return;
    std::size_t u = 0;
    for (Wire* w = wirelist->location; w != nullptr; w = w->Next) u += w->Segments;
    for (Connection* c = connectlist->location; c != nullptr; c = c->Next, ++u) {
        if (u >= n) return;
        Z[u][u] += EndGapReactance(c->wire1, c->WirePoint1) + EndGapReactance(c->wire2, c->WirePoint2);
    }
    for (GNDConnection* g = gndconnectlist->location; g != nullptr; g = g->Next, ++u) {
        if (u >= n) return;
        Z[u][u] += EndGapReactance(g->wire, g->WirePoint) * 2.0;
    }
}
