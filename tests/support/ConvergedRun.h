#pragma once
// A deck's currents solved in this process as the engine solves them, by the
// fill's own rules or with every piece integral taken by the adaptive rule
// to a tight tolerance (the same method with converged integrals), and the
// distance between two such solutions. For the engine's tests: needs the
// engine, import, solver and model libraries.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "engine/Setup.h"
#include "import/ImportTestSupport.h"
#include "records/Configuration.h"
#include "solver/Ports.h"
#include "solver/SolverModel.h"

namespace zt {

struct DeckCurrents {
    bool computed = false;                       // every frequency solved
    std::vector<std::vector<dComplex>> records;  // the unknowns' currents, one record per frequency
};

// Imports deck, sets the run up as the engine's driver does (frequencies,
// media, ground and its junctions, line ports) and solves every frequency.
// With adaptive, every piece integral is taken by the adaptive rule to
// tolerance; otherwise the fill takes its own rules.
inline DeckCurrents SolveDeck(const std::string& deck, bool adaptive, double tolerance = 1e-10) {
    DeckCurrents out;
    it::Import imp(deck);
    it::Model& m = imp.m;
    it::Controls& v = m.values;
    ApplySetup(v.FreqType, v.FreqSteps, v.Freq, v.FreqInc, v.GE, v.GNtype, v.GNscreen, v.Epsilon, v.Sigma,
               v.RadialsLength, v.RadialsRadius, v.RP, v.Ntheta, v.Nphi, v.Theta0, v.Phi0, v.ThetaInc,
               v.PhiInc, v.Rdist);
    if (EMSetup::Config.tground != NONEGND) {
        m.grounds.Clear();
        if (!m.wires.AddAllGNDConnect(&m.grounds)) return out;
    }
    UpdateTLPorts(&m.wires, &m.lines);
    EMSetup::Config.bAdaptiveQuad = adaptive;
    if (adaptive) EMSetup::Config.QuadTol = tolerance;

    st::RunOutput solved = st::Run(m);
    out.computed = solved.computed;
    out.records = std::move(solved.records);
    return out;
}

// The largest current of every record.
inline double LargestCurrent(const DeckCurrents& run) {
    double largest = 0.0;
    for (const std::vector<dComplex>& record : run.records)
        for (const dComplex& z : record) largest = std::max(largest, cabs(z));
    return largest;
}

// The largest distance between two solutions' currents, per frequency
// relative to the largest current of the reference at that frequency
// (infinite when they differ in shape or a value is not finite).
inline double WorstCurrentError(const DeckCurrents& run, const DeckCurrents& reference) {
    if (run.records.size() != reference.records.size() || run.records.empty()) return INFINITY;
    double worst = 0.0;
    for (std::size_t f = 0; f < run.records.size(); f++) {
        const std::vector<dComplex>& a = run.records[f];
        const std::vector<dComplex>& b = reference.records[f];
        if (a.size() != b.size()) return INFINITY;
        double largest = 0.0, error = 0.0;
        for (std::size_t i = 0; i < a.size(); i++) {
            if (!cfinite(a[i]) || !cfinite(b[i])) return INFINITY;
            largest = std::max(largest, cabs(b[i]));
            error = std::max(error, cabs(a[i] - b[i]));
        }
        if (largest > 0.0) worst = std::max(worst, error / largest);
    }
    return worst;
}

}  // namespace zt
