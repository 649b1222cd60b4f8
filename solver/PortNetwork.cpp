#include "solver/PortNetwork.h"

#include <algorithm>
#include <utility>

#include "model/TransLine.h"
#include "model/Wire.h"
#include "model/WireList.h"
#include "platform/NumPack.h"
#include "solver/LineAdmittance.h"
#include "solver/Ports.h"

namespace {

using Q = PortComplex;

Q ToQ(const dComplex& z) { return Q{z.Re, z.Im}; }
dComplex ToD(const Q& z) { return dComplex{static_cast<double>(z.Re), static_cast<double>(z.Im)}; }
Q operator+(const Q& a, const Q& b) { return Q{a.Re + b.Re, a.Im + b.Im}; }
Q operator-(const Q& a, const Q& b) { return Q{a.Re - b.Re, a.Im - b.Im}; }
Q operator-(const Q& a) { return Q{-a.Re, -a.Im}; }
Q operator*(const Q& a, const Q& b) { return Q{a.Re * b.Re - a.Im * b.Im, a.Re * b.Im + a.Im * b.Re}; }
Q operator/(const Q& a, const Q& b) {
    const PortQuad d = b.Re * b.Re + b.Im * b.Im;
    return Q{(a.Re * b.Re + a.Im * b.Im) / d, (a.Im * b.Re - a.Re * b.Im) / d};
}
Q& operator+=(Q& a, const Q& b) { return a = a + b; }
Q& operator-=(Q& a, const Q& b) { return a = a - b; }
// |Re| + |Im|: the size by which a pivot is chosen.
PortQuad Size(const Q& a) { return (a.Re < 0 ? -a.Re : a.Re) + (a.Im < 0 ? -a.Im : a.Im); }

bool Contains(const std::vector<std::size_t>& v, std::size_t x) {
    return std::find(v.begin(), v.end(), x) != v.end();
}

}  // namespace

void PortNetwork::Classify(WireList* wirelist, TransLineList* translinelist, bool incidentWave,
                           std::size_t n) {
    ports_.clear();
    passive_.clear();
    sources_.clear();
    lines_.clear();
    translinelist->SourcePorts = 0;
    if (translinelist->ConnectedTLs != 0) {
        for (TransLine* t = translinelist->location; t != nullptr; t = t->Next)
            if (t->Connected1 && t->Connected2) lines_.push_back(LineEnds{t, {}, {}});

        std::size_t off = 0;  // the wire's first node among the unknowns
        for (Wire* w = wirelist->location; w != nullptr; w = w->Next) {
            for (Load* L = w->Load1; L != nullptr; L = L->Next) {
                if (L->tload != PORT) continue;
                // Each point is matched with the radius of its own wire, on both sides.
                const double r = w->radius;
                Point3Dd P;
                bool atLine = false;
                if (PortNodePoint(w, L->Pos, P) && off + L->Pos < n) {
                    for (const LineEnds& e : lines_) {
                        if (Peq(P, r, e.line->P1, r) || Peq(P, r, e.line->P2, r)) {
                            atLine = true;
                            break;
                        }
                    }
                }
                if (!atLine) {
                    L->Lx = kNoPort;
                    continue;
                }
                const std::size_t index = ports_.size();
                ports_.push_back(Port{L, off + L->Pos, P, r});
                for (LineEnds& e : lines_) {
                    if (Peq(P, r, e.line->P1, r)) e.at1.push_back(index);
                    if (Peq(P, r, e.line->P2, r)) e.at2.push_back(index);
                }
                const Source* s = w->GetSource(L->Pos);
                if (s != nullptr && s->tsource == VOLTAGE && !incidentWave) {
                    L->Lx = kSourcePort;
                    sources_.push_back(index);
                } else {
                    L->Lx = kPassivePort;
                    passive_.push_back(index);
                }
            }
            off += w->Segments;
        }
    }
    translinelist->SourcePorts = static_cast<WORD>(sources_.size());

    const std::size_t m = ports_.size();
    const std::size_t m1 = passive_.size();
    NT_.assign(m * m, Q{});
    T_.assign(m1 * m1, Q{});
    V_.assign(m1, Q{});
    IgLines_.assign(sources_.size(), Q{});
    Y_.assign(m1 != 0 ? n : 0, dComplex{0.0, 0.0});
    Ig_.assign(sources_.size(), dComplex{0.0, 0.0});
}

PortComplex PortNetwork::SourceRowTimes(std::size_t p, const dComplex* x) const {
    Q sum{};
    const Q* row = NT_.data() + p * M();
    for (std::size_t q : sources_) sum += row[q] * ToQ(x[ports_[q].node]);
    return sum;
}

void PortNetwork::ClearPortCurrents() { std::fill(Ig_.begin(), Ig_.end(), dComplex{0.0, 0.0}); }

std::vector<dComplex> PortNetwork::PassiveVoltages() const {
    std::vector<dComplex> v;
    for (const Q& x : V_) v.push_back(ToD(x));
    return v;
}

void PortNetwork::BeforeSolve(const dComplex* U) {
    for (const LineEnds& e : lines_) AdmittanceCoeff(e.line);
    if (M() == 0) return;

    std::fill(NT_.begin(), NT_.end(), Q{});
    for (const LineEnds& e : lines_) {
        const Q Y11 = ToQ(cdtodc(e.line->Y11));
        const Q Y12 = ToQ(cdtodc(e.line->Y12));
        const Q Y22 = ToQ(cdtodc(e.line->Y22));
        // A port at both ends of one line sees both of its end admittances.
        for (std::size_t p : e.at1) NT(p, p) += Y11;
        for (std::size_t p : e.at2) NT(p, p) += Y22;
        // The transfer admittance joins a port at one end to a port at the
        // other, once per line and ordered pair.
        for (std::size_t p : e.at1)
            for (std::size_t q : e.at2)
                if (q != p) NT(p, q) += Y12;
        for (std::size_t p : e.at2)
            for (std::size_t q : e.at1)
                if (q != p && !(Contains(e.at1, p) && Contains(e.at2, q))) NT(p, q) += Y12;
    }

    // The lines' currents driven by the source ports' voltages. Only a source
    // port's excitation is a voltage across line terminals: at a passive port
    // the excitation (an incident wave's field along the node's basis
    // function) acts on the wire, and the line sees the port voltage alone.
    for (std::size_t s = 0; s < sources_.size(); ++s) IgLines_[s] = SourceRowTimes(sources_[s], U);
    for (std::size_t k = 0; k < passive_.size(); ++k) V_[k] = -SourceRowTimes(passive_[k], U);
}

bool PortNetwork::SolvePassive() {
    const std::size_t m1 = passive_.size();
    auto T = [&](std::size_t r, std::size_t c) -> Q& { return T_[r * m1 + c]; };
    for (std::size_t c = 0; c < m1; ++c) {
        std::size_t pivot = c;
        for (std::size_t r = c + 1; r < m1; ++r)
            if (Size(T(r, c)) > Size(T(pivot, c))) pivot = r;
        if (Size(T(pivot, c)) == 0) return false;
        if (pivot != c) {
            for (std::size_t k = 0; k < m1; ++k) std::swap(T(c, k), T(pivot, k));
            std::swap(V_[c], V_[pivot]);
        }
        for (std::size_t r = c + 1; r < m1; ++r) {
            const Q f = T(r, c) / T(c, c);
            for (std::size_t k = c + 1; k < m1; ++k) T(r, k) -= f * T(c, k);
            V_[r] -= f * V_[c];
        }
    }
    for (std::size_t c = m1; c-- > 0;) {
        Q x = V_[c];
        for (std::size_t k = c + 1; k < m1; ++k) x -= T(c, k) * V_[k];
        V_[c] = x / T(c, c);
    }
    return true;
}

int PortNetwork::AfterSolve(const dComplex* LU, const UINT64* Ind, dComplex* U, std::size_t n) {
    int result = 0;
    const std::size_t m1 = passive_.size();
    if (m1 != 0) {
        for (std::size_t k = 0; k < m1; ++k) V_[k] -= ToQ(U[ports_[passive_[k]].node]);

        // G + NT_kk: the wire's short-circuit currents at the passive nodes
        // for a unit voltage at each of them, plus the lines' admittances.
        for (std::size_t k2 = 0; k2 < m1; ++k2) {
            std::fill(Y_.begin(), Y_.end(), dComplex{0.0, 0.0});
            Y_[ports_[passive_[k2]].node] = dComplex{1.0, 0.0};
            MCDLUsolve(Y_.data(), LU, Y_.data(), Ind, n);
            for (std::size_t k1 = 0; k1 < m1; ++k1)
                T_[k1 * m1 + k2] = ToQ(Y_[ports_[passive_[k1]].node]) + NT(passive_[k1], passive_[k2]);
        }
        result = SolvePassive() ? 0 : 1;
        if (result == 0) {
            // The source ports' line currents in full precision, from the
            // passive-port voltages before they are rounded.
            for (std::size_t s = 0; s < sources_.size(); ++s) {
                const Q* row = NT_.data() + sources_[s] * M();
                for (std::size_t k = 0; k < m1; ++k) IgLines_[s] += row[passive_[k]] * V_[k];
            }
            std::fill(Y_.begin(), Y_.end(), dComplex{0.0, 0.0});
            for (std::size_t k = 0; k < m1; ++k) Y_[ports_[passive_[k]].node] = ToD(V_[k]);
            MCDLUsolve(Y_.data(), LU, Y_.data(), Ind, n);
            VCD_addV(U, U, Y_.data(), n);
        }
    }
    for (std::size_t s = 0; s < sources_.size(); ++s) {
        if (result == 0) Ig_[s] = ToD(IgLines_[s]) + U[ports_[sources_[s]].node];
        // The number under which the input power and impedance find this port's current.
        ports_[sources_[s]].load->R = static_cast<double>(s);
    }
    return result;
}
