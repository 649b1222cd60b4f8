#include "solver/RunCurrents.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <new>
#include <vector>

#include "EMMath64/Arrays.h"
#include "EMMath64/Geometry.h"
#include "EMMath64/Microstrip.h"
#include "EMMath64/PiConstants.h"
#include "model/TransLine.h"
#include "model/Wire.h"
#include "model/WireList.h"
#include "platform/AnsiString.h"
#include "platform/Console.h"
#include "platform/FileIO.h"
#include "platform/NumPack.h"
#include "records/Configuration.h"
#include "records/RecordFiles.h"
#include "solver/Calculation.h"
#include "solver/CoatingGap.h"
#include "solver/DiagonalLoading.h"
#include "solver/Excitation.h"
#include "solver/IncidentWave.h"
#include "solver/PortNetwork.h"
#include "solver/Ports.h"

namespace {

// 1 / (8 pi^2 eps0): ConstantZ = j / (4 pi w eps) = j this / (f eps_r).
constexpr double kConstantZ = 1430413293.254107;
// -1 / (2 pi eps0): the loss term of a ground's relative permittivity, eps_r - j sigma / (w eps0).
constexpr double kLossTangentFactor = -17975103574.73714;

// The progress line: a percentage in single precision that grows by fixed
// shares of 1/NFreq at fixed points of every frequency (99 shares in all).
class Progress {
public:
    explicit Progress(WORD nfreq) : nfreq_(static_cast<float>(nfreq)) {}
    void Add(int share, bool show) {
        percentage_ += static_cast<float>(share) / nfreq_;
        if (show) Show();
    }
    void Show() const { ConsoleProgress(static_cast<double>(percentage_)); }
    static void Finish() { ConsoleProgressDone(); }

private:
    float nfreq_;
    float percentage_ = 0.0f;
};

// The arrays of one run, allocated once for all frequencies and released on
// every way out.
struct RunArrays {
    dComplex** Z = nullptr;
    dComplex* U = nullptr;
    dComplex* Buf = nullptr;
    UINT64* Ind = nullptr;
    ~RunArrays() {
        Mfree(Z);
        V_free(U);
        V_free(Buf);
        V_free(Ind);
    }
};

// Effective relative permittivity of the wire medium: over a substrate, the
// mean of the strip permittivities of the wires lying in the plane z = 0.
double EffectivePermittivity(WireList* wirelist) {
    const Configuration& cfg = EMSetup::Config;
    if (cfg.tground != SUBSTRATE) return cfg.Dielr;
    double sum = 0.0;
    int count = 0;
    const double h = std::fabs(cfg.Zheight);
    for (Wire* w = wirelist->location; w != nullptr; w = w->Next) {
        if (w->p1.z == 0.0 && w->p2.z == 0.0) {
            sum += std::sqrt(PCBEffDielectric(cfg.FieldDielr, cfg.Dielr, w->r1 / h, w->r2 / h));
            ++count;
        }
    }
    return sum != 0.0 ? SQR(sum / count) : cfg.Dielr;
}

bool AllFinite(const dComplex* v, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i)
        if (!cfinite(v[i])) return false;
    return true;
}

void CloseFiles(int& iFileCurrent, int& iFileNGF) {
    FileClose(iFileCurrent);
    if (EMSetup::Config.bNGF) FileClose(iFileNGF);
}

// Unknowns of the model, counted from the lists themselves in full width,
// so that a model too large for the 16-bit records is refused rather than wrapped.
struct Unknowns {
    std::size_t nodes = 0;
    std::size_t junctions = 0;
    std::size_t grounds = 0;
    std::size_t total = 0;
};

Unknowns CountUnknowns(WireList* wirelist, ConnectList* connectlist, GNDConnectList* gndconnectlist) {
    Unknowns u;
    for (Wire* w = wirelist->location; w != nullptr; w = w->Next) u.nodes += w->Segments;
    for (Connection* c = connectlist->location; c != nullptr; c = c->Next) ++u.junctions;
    for (GNDConnection* g = gndconnectlist->location; g != nullptr; g = g->Next) ++u.grounds;
    u.total = u.nodes + u.junctions + u.grounds;
    return u;
}

constexpr const char* kTooManyUnknowns = "Error: The model has more than 65535 current unknowns.";

}  // namespace

TCurrentsOutcome RunCurrents(int& iFileCurrent, int& iFileNGF, WireList* wirelist, ConnectList* connectlist,
                             GNDConnectList* gndconnectlist, TransLineList* translinelist) {
    Configuration& cfg = EMSetup::Config;
    translinelist->SourcePorts = 0;

    const char* refusal = nullptr;
    if (CountUnknowns(wirelist, connectlist, gndconnectlist).total > kMaxUnknowns) {
        refusal = kTooManyUnknowns;
    } else if (cfg.IncWave && cfg.tground == SUBSTRATE && cfg.SlabType != 0) {
        refusal = "Error: Excitation by an incident plane wave over a finite ground slab is not available.";
    }
    if (refusal != nullptr) {
        ConsoleLine(refusal);
        CloseFiles(iFileCurrent, iFileNGF);
        cfg.IVComputed = false;
        return CURRENTS_REFUSED;
    }
    if (cfg.IncWave) IntegrandIncWave::FuncPtr = IncidentWaveIntegrand(cfg.tground);

    // The whole run, fill included, sees the outer radius of the insulation.
    std::vector<double> bareRadius;
    if (cfg.TakeCoating) {
        for (Wire* w = wirelist->location; w != nullptr; w = w->Next) {
            bareRadius.push_back(w->radius);
            w->radius += w->CoatingThickness;
        }
    }

    cfg.Diel_eff = EffectivePermittivity(wirelist);

    // Current sources on line ports get their auxiliary port wires, sized for
    // the first frequency.
    WORD Nc = 0;
    if (!cfg.IncWave && cfg.NFreq > 0) {
        cfg.Frequency = cfg.FreqList[0];
        AdjustPortSources(wirelist, translinelist, Nc);
    }
    const Unknowns count = CountUnknowns(wirelist, connectlist, gndconnectlist);
    const std::size_t size = count.total;
    PortNetwork network;
    network.Classify(wirelist, translinelist, cfg.IncWave, size);
    const std::size_t SourcePorts = network.SourcePorts();
    const bool ports = translinelist->ConnectedTLs != 0;

    // Puts the model back: auxiliary wires and lines first, then the radii.
    auto restoreModel = [&]() {
        RestorePortSources(wirelist, connectlist, translinelist, Nc);
        if (cfg.TakeCoating) {
            std::size_t k = 0;
            for (Wire* w = wirelist->location; w != nullptr && k < bareRadius.size(); w = w->Next)
                w->radius = bareRadius[k++];
        }
    };

    // The auxiliary wires count among the unknowns of the solve, the
    // source-port currents among the values of a record: both must stay within 16 bits.
    if (size > kMaxUnknowns || size - Nc + SourcePorts > kMaxUnknowns) {
        ConsoleLine(kTooManyUnknowns);
        restoreModel();
        translinelist->SourcePorts = 0;
        CloseFiles(iFileCurrent, iFileNGF);
        cfg.IVComputed = false;
        return CURRENTS_REFUSED;
    }
    const WORD n = static_cast<WORD>(size);
    // The auxiliary wires are the last wires: their nodes lie just before the junctions.
    const std::size_t auxFirst = count.nodes - Nc;
    const bool factorising = cfg.bNGF || network.PassivePorts() != 0;

    RunArrays arrays;
    std::vector<dComplex> record;
    try {
        arrays.Z = MCD_matrix(size, size);
        arrays.U = VCD_vector(size);
        arrays.Buf = VCD_vector(MCDb_solve_sizeBuf(size));
        if (factorising) arrays.Ind = VUQ_vector(size);
        if (Nc != 0) record.resize(size - Nc);
    } catch (const std::bad_alloc&) {
        ErrorMsg("Allocation failure in the impedance matrix");
    }
    dComplex** Z = arrays.Z;
    dComplex* U = arrays.U;

    ReleaseLapackThreads();
    Progress progress(cfg.NFreq);
    bool allSolved = cfg.NFreq > 0;
    bool written = true;
    for (WORD IndexFreq = 0; IndexFreq < cfg.NFreq; ++IndexFreq) {
        cfg.Frequency = cfg.FreqList[IndexFreq];
        cfg.Beta = (cfg.Frequency * TWO_PI) * std::sqrt(cfg.Diel_eff * EPS0 * cfg.Magr * MU0);
        cfg.ConstantZ = dComplex{0.0, kConstantZ / (cfg.Frequency * cfg.Diel_eff)};
        if (cfg.tground == REALGND && cfg.trealground == REF_COEFF) {
            const dComplex epsGround{cfg.GDielr / cfg.Diel_eff,
                                     (cfg.GConduct * kLossTangentFactor) / (cfg.Frequency * cfg.Diel_eff)};
            cfg.Z_R = 1.0 / csqrt(epsGround);
        } else {
            cfg.Z_R = dComplex{0.0, 0.0};
        }
        progress.Add(1, true);

        FillImpedanceMatrix(wirelist, connectlist, gndconnectlist, Z, n,
                            [&progress](int share, bool show) { progress.Add(share, show); });

        AddLumpedLoads(wirelist, Z, n);
        progress.Add(2, false);
        AddWireSurfaceImpedance(wirelist, Z, n);
        AddCoatingJunctionInductance(wirelist, connectlist, gndconnectlist, Z, n);
        AddCoatingElastance(wirelist, connectlist, gndconnectlist, Z, n);
        AddGroundLossImpedance(wirelist, connectlist, gndconnectlist, Z, n);
        progress.Add(2, false);

        FillUVector(wirelist, connectlist, gndconnectlist, n, Z, U, true);
        progress.Add(10, false);
        progress.Add(5, true);

        if (ports) network.BeforeSolve(U);

        // A non-finite entry (a NaN or infinite material value, an overflow)
        // would pass through the factorisation unnoticed.
        bool solved = AllFinite(Z[0], size * size) && AllFinite(U, size);
        if (solved) {
            int Result;
            if (factorising) {
                Result = MCDbLUdecompose(Z[0], arrays.Ind, Z[0], size, arrays.Buf);
                // Failed factors are never used for a back-substitution.
                if (Result == 0) MCDLUsolve(U, Z[0], U, arrays.Ind, size);
            } else {
                Result = MCDbsolve(U, Z[0], U, size, arrays.Buf);
            }
            // With Z's factors at hand, the passive-port voltages and their currents.
            if (Result == 0 && ports) Result = network.AfterSolve(Z[0], arrays.Ind, U, size);
            solved = Result == 0 && AllFinite(U, size) && AllFinite(network.PortCurrents(), SourcePorts);
        }
        if (!solved) {
            VCD_equ0(U, size);
            network.ClearPortCurrents();
            allSolved = false;
        }
        progress.Add(25, true);

        // The record leaves out the auxiliary wires' currents.
        const dComplex* currents = U;
        if (Nc != 0) {
            std::copy(U, U + auxFirst, record.begin());
            std::copy(U + count.nodes, U + size, record.begin() + static_cast<std::ptrdiff_t>(auxFirst));
            currents = record.data();
        }
        if (!SaveCvector(iFileCurrent, static_cast<WORD>(size - Nc), cfg.Frequency, currents,
                         static_cast<WORD>(SourcePorts),
                         SourcePorts != 0 ? network.PortCurrents() : nullptr)) {
            // The later frequencies could not be read back in order: stop here.
            written = false;
            break;
        }
        if (cfg.bNGF) SaveNGF(iFileNGF, n, cfg.Frequency, Z, arrays.Ind);
        progress.Add(1, false);
    }

    Progress::Finish();
    restoreModel();
    // A lost write that only the close reveals leaves the file as incomplete
    // as a failed record.
    if (!FileClose(iFileCurrent)) written = false;
    if (cfg.bNGF) FileClose(iFileNGF);

    cfg.IVComputed = allSolved && written;
    if (cfg.bNGF) cfg.NGFComputed = cfg.IVComputed;
    if (!written) return CURRENTS_WRITE_FAILED;
    return cfg.IVComputed ? CURRENTS_SOLVED : CURRENTS_UNSOLVED;
}
