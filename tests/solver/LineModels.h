#pragma once
// Wire models joined by transmission lines, and the circuit formulas of a
// uniform line that the tests compare the solver with.
#include <cmath>
#include <vector>

#include "solver/Ports.h"
#include "solver/SolverModel.h"

namespace lt {

constexpr double kF = 299.792458e6;  // wavelength 1 m in vacuum
constexpr double kPi = 3.141592653589793;
constexpr dComplex kJ{0.0, 1.0};

// The description of a line between two wire nodes: its circuit settings.
struct LineDescription {
    double Z0 = 50.0;
    double VF = 1.0;
    double length = 0.25;  // metres
    WORD type = 2;
    double K0 = 0.0, K1 = 0.0, K2 = 0.0, K3 = 0.0;
    complexd Y1{0.0, 0.0};
    complexd Y2{0.0, 0.0};
};

// Puts PORT loads on node p1 of w1 and node p2 of w2 and joins them by a line
// (end 1 at w1).
inline TransLine* Connect(st::Model& m, Wire* w1, WORD p1, Wire* w2, WORD p2, const LineDescription& s) {
    st::AddLoad(w1, p1, PORT, 0.0, 0.0);
    st::AddLoad(w2, p2, PORT, 0.0, 0.0);
    Point3Dd a{}, b{};
    PortNodePoint(w1, p1, a);
    PortNodePoint(w2, p2, b);
    auto* t = new TransLine();
    t->Put(a, b, true, true, s.type, s.Z0, s.VF, s.length, s.K0, s.K1, s.K2, s.K3, s.Y1, s.Y2);
    m.lines.AddTransLine(t);
    return t;
}

// A straight dipole along z centred at (x, 0, 0), radius 1 mm.
inline Linear* AddDipole(st::Model& m, double x, double length, WORD nodes) {
    return m.AddLine({x, 0, -0.5 * length}, {x, 0, 0.5 * length}, nodes, 1e-3);
}

// One frequency's run after the engine's port upkeep.
struct Solved {
    bool computed = false;
    std::vector<dComplex> record;
    std::size_t ordinary = 0;  // values before the source-port currents
};

inline Solved Solve(st::Model& m, double f = kF) {
    st::SetRun({f});
    EMSetup::Config.BetaMax = 2.0 * kPi * f / st::kC0;
    UpdateTLPorts(&m.wires, &m.lines);
    testing::internal::CaptureStdout();
    const st::RunOutput out = st::Run(m);
    testing::internal::GetCapturedStdout();
    Solved s;
    s.computed = out.computed;
    if (out.records.size() == 1) s.record = out.records[0];
    s.ordinary = s.record.size() - m.lines.SourcePorts;
    return s;
}

// Impedance seen by every source, in source order.
inline std::vector<dComplex> Zin(st::Model& m, Solved& s, double f = kF) {
    std::vector<dComplex> z(16);
    InputImpedances(&m.wires, static_cast<WORD>(s.ordinary), s.record.data(), f, z.data());
    return z;
}

// Input impedance of a lossless line of characteristic impedance Z0 and
// electrical length bl terminated in ZL: Z0 (ZL + j Z0 tan bl)/(Z0 + j ZL tan bl).
inline dComplex Transformed(double Z0, double bl, dComplex ZL) {
    const double t = std::tan(bl);
    return Z0 * (ZL + kJ * (Z0 * t)) / (dComplex{Z0, 0.0} + kJ * ZL * t);
}

inline dComplex Parallel(dComplex a, dComplex b) { return a * b / (a + b); }

inline double RelErr(dComplex a, dComplex b) { return cabs(a - b) / cabs(b); }

}  // namespace lt
