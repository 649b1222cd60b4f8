#include "solver/InputImpedance.h"

#include <cmath>
#include <cstddef>

#include "model/Wire.h"
#include "model/WireList.h"
#include "solver/Loads.h"

namespace {

// Port class of a PORT load that feeds a line from a voltage source.
constexpr double kSourcePortClass = 2.0;
// Impedance reported for a source that carries no current (an open terminal).
constexpr double kOpen = 1e308;
// Highest index of a currents record (16-bit row count).
constexpr double kMaxRecordIndex = 65535.0;

}  // namespace

void InputImpedances(WireList* wirelist, const WORD& n, dComplex* Iv, const double& freq, dComplex* Zin) {
    std::size_t jj = 0;
    std::size_t first = 0;  // index of the wire's first node among the unknowns
    for (Wire* w = wirelist->location; w != nullptr; w = w->Next) {
        for (Source* s = w->Source1; s != nullptr; s = s->Next) {
            const Load* L = w->GetLoad(s->Pos);
            const bool onSourcePort = L != nullptr && L->tload == PORT && L->Lx == kSourcePortClass;
            dComplex I{0.0, 0.0};
            if (onSourcePort) {
                // The port number is stored as a double; only a whole, in-range number names a current.
                const double number = L->R;
                if (number >= 0.0 && number + n <= kMaxRecordIndex)
                    I = Iv[n + static_cast<std::size_t>(number)];
            } else if (s->Pos < w->Segments && first + s->Pos < n) {
                I = Iv[first + s->Pos];
            }
            const dComplex Zs = RLCimpedance(static_cast<BYTE>(s->tload), freq, s->R, s->Lx, 0.0);
            const dComplex drive = dComplex{std::cos(s->Phase), std::sin(s->Phase)} * s->Amplitude;
            dComplex VS;
            if (s->tsource == VOLTAGE) {
                VS = drive;
            } else if (onSourcePort) {
                // The inverter line of the port turns the current drive into a voltage.
                VS = I * (Zs - dComplex{0.0, 1.0} * I / drive);
            } else {
                VS = Zs * drive;
            }
            s->VS = dctocd(VS);
            if (I.Re == 0.0 && I.Im == 0.0) {
                Zin[jj] = dComplex{kOpen, 0.0};
            } else {
                Zin[jj] = VS / I - Zs;
            }
            ++jj;
        }
        first += w->Segments;
    }
}
