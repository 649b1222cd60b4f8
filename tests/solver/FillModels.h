/*
 * Builds the free-space working configuration and the whole impedance matrix of small wire models
 * for the kernel and assembly tests. SetFrequency reads Dielr and Magr from the shared
 * EMSetup::Config, so these must hold the wanted values before it is called. Fill numbers the
 * unknowns as every wire's segments in list order, then one per connection, then one per ground
 * connection. It calls MSelf or MMutual for each pair of blocks. Matrix keeps one contiguous block
 * with row pointers so Z() can be handed to those routines, and its entries start as NaN so any
 * the fill skips stay visible.
 */
#pragma once
// Small wire models and a whole-matrix fill for the tests of the kernels, the
// interaction routines and the matrix assembly.
#include <cmath>
#include <cstddef>
#include <memory>
#include <vector>

#include "EMMath64/Point3D.h"
#include "model/Wire.h"
#include "model/WireList.h"
#include "platform/Complex.h"
#include "records/Configuration.h"
#include "solver/Calculation.h"
#include "support/WireModel.h"

namespace filltest {

constexpr double kC0 = 299792458.0;

using Model = zt::Model;

// Working values of one frequency in free space, as the solver run sets them.
inline void SetFrequency(double f) {
    Configuration& c = EMSetup::Config;
    c.Diel_eff = c.Dielr;
    c.Frequency = f;
    // Beta is 2πf·sqrt(ε·μ), the vacuum permittivity and permeability scaled by Diel_eff and Magr;
    // at 299792458 Hz with both at 1 it comes to 2π per metre.
    c.Beta =
        (f * 6.283185307179586) * std::sqrt(c.Diel_eff * 8.85418781762e-12 * c.Magr * 1.256637061435917e-06);
    c.ConstantZ = dComplex{0.0, 1430413293.254107 / (f * c.Diel_eff)};
    c.Z_R = dComplex{0.0, 0.0};
}

inline void ResetConfig() {
    SetConfigDefaults();
    // No ground and zero height, so each test starts in free space whatever an earlier test left
    // in the global config.
    EMSetup::Config.tground = NONEGND;
    EMSetup::Config.Zheight = 0.0;
}

// A dense square matrix in the numerical pack's layout (row pointers over one block).
struct Matrix {
    std::size_t n;
    std::vector<dComplex> block;
    std::vector<dComplex*> rows;
    // Row r points r*order entries into block, so block must never be resized or the pointers
    // dangle.
    explicit Matrix(std::size_t order) : n(order), block(order * order, dComplex{NAN, NAN}), rows(order) {
        for (std::size_t r = 0; r < order; r++) rows[r] = block.data() + r * order;
    }
    dComplex** Z() { return rows.data(); }
    dComplex& at(std::size_t r, std::size_t c) { return rows[r][c]; }
};

// All nine blocks in the order of the solver run.
inline Matrix Fill(Model& m) {
    Matrix M(m.Unknowns());
    dComplex** Z = M.Z();
    const WORD n = static_cast<WORD>(M.n);
    const WORD Nw = m.wires.AllSeg;
    const WORD Nj = m.connects.AllConnects;
    // A wire's offset is the segment count of every wire before it: wires of 9 and 5 segments
    // start at 0 and 9. The target must be in the list.
    auto off = [&](Wire* target) {
        WORD o = 0;
        for (Wire* w = m.wires.location; w != target; w = w->Next) o = static_cast<WORD>(o + w->Segments);
        return o;
    };
    for (Wire* w1 = m.wires.location; w1; w1 = w1->Next)
        for (Wire* w2 = m.wires.location; w2; w2 = w2->Next) {
            if (w1 == w2)
                MSelf(w1, Z, n, off(w1), off(w1));
            else
                MMutual(w1, w2, Z, n, off(w1), off(w2));
        }
    // Connection a sits at Nw + a, after all wire segments; with 14 segments the first connection
    // is index 14.
    WORD a = 0;
    for (Connection* c1 = m.connects.location; c1; c1 = c1->Next, a++) {
        WORD b = 0;
        for (Connection* c2 = m.connects.location; c2; c2 = c2->Next, b++)
            MMutual(c1, c2, Z, n, static_cast<WORD>(Nw + a), static_cast<WORD>(Nw + b));
    }
    for (Wire* w = m.wires.location; w; w = w->Next) {
        WORD b = 0;
        for (Connection* c = m.connects.location; c; c = c->Next, b++) {
            MMutual(w, c, Z, n, off(w), static_cast<WORD>(Nw + b));
            // Each ordered pair gets its own call, one for the block on each side of the diagonal.
            MMutual(c, w, Z, n, static_cast<WORD>(Nw + b), off(w));
        }
    }
    WORD g1i = 0;
    for (GNDConnection* g1 = m.grounds.location; g1; g1 = g1->Next, g1i++) {
        // Ground connections follow the Nw + Nj segment and connection unknowns, and each one's
        // row and column also couple to every wire and connection.
        const WORD row = static_cast<WORD>(Nw + Nj + g1i);
        WORD g2i = 0;
        for (GNDConnection* g2 = m.grounds.location; g2; g2 = g2->Next, g2i++)
            MMutual(g1, g2, Z, n, row, static_cast<WORD>(Nw + Nj + g2i));
        for (Wire* w = m.wires.location; w; w = w->Next) {
            MMutual(w, g1, Z, n, off(w), row);
            MMutual(g1, w, Z, n, row, off(w));
        }
        WORD b = 0;
        for (Connection* c = m.connects.location; c; c = c->Next, b++) {
            MMutual(c, g1, Z, n, static_cast<WORD>(Nw + b), row);
            MMutual(g1, c, Z, n, row, static_cast<WORD>(Nw + b));
        }
    }
    return M;
}

inline double MaxAbs(Matrix& M) {
    double m = 0.0;
    for (const dComplex& z : M.block) m = std::fmax(m, cabs(z));
    return m;
}

}  // namespace filltest
