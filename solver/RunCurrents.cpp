#include "solver/RunCurrents.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <mutex>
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
#include "platform/Memory.h"
#include "platform/NumPack.h"
#include "platform/Parallel.h"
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
// Frequencies solved side by side add their shares in turn, so the line only
// grows.
class Progress {
public:
    explicit Progress(WORD nfreq) : nfreq_(static_cast<float>(nfreq)) {}
    void Add(int share, bool show) {
        std::lock_guard<std::mutex> lock(mutex_);
        percentage_ += static_cast<float>(share) / nfreq_;
        if (show) ConsoleProgress(static_cast<double>(percentage_));
    }
    static void Finish() { ConsoleProgressDone(); }

private:
    std::mutex mutex_;
    float nfreq_;
    float percentage_ = 0.0f;
};

// The arrays of one frequency's solve: the matrix (its LU factors after the
// solve), the excitation (then the currents), the solver's work buffer and
// the pivots. Allocated once for all the frequencies that they serve and
// released on every way out.
struct FrequencyArrays {
    dComplex** Z = nullptr;
    dComplex* U = nullptr;
    dComplex* Buf = nullptr;
    UINT64* Ind = nullptr;
    FrequencyArrays() = default;
    FrequencyArrays(const FrequencyArrays&) = delete;
    FrequencyArrays& operator=(const FrequencyArrays&) = delete;
    ~FrequencyArrays() {
        Mfree(Z);
        V_free(U);
        V_free(Buf);
        V_free(Ind);
    }
    // Throws std::bad_alloc when the memory is not there.
    void Allocate(std::size_t size, bool factorising) {
        Z = MCD_matrix(size, size);
        U = VCD_vector(size);
        Buf = VCD_vector(MCDb_solve_sizeBuf(size));
        if (factorising) Ind = VUQ_vector(size);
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

// The working values of frequency k of FreqList in the configuration:
// Frequency, the wave number of the wire medium, ConstantZ and Z_R.
void SetFrequencyConstants(WORD k) {
    Configuration& cfg = EMSetup::Config;
    cfg.Frequency = cfg.FreqList[k];
    cfg.Beta = (cfg.Frequency * TWO_PI) * std::sqrt(cfg.Diel_eff * EPS0 * cfg.Magr * MU0);
    cfg.ConstantZ = dComplex{0.0, kConstantZ / (cfg.Frequency * cfg.Diel_eff)};
    if (cfg.tground == REALGND && cfg.trealground == REF_COEFF) {
        const dComplex epsGround{cfg.GDielr / cfg.Diel_eff,
                                 (cfg.GConduct * kLossTangentFactor) / (cfg.Frequency * cfg.Diel_eff)};
        cfg.Z_R = 1.0 / csqrt(epsGround);
    } else {
        cfg.Z_R = dComplex{0.0, 0.0};
    }
}

// What every frequency of a run solves: the model, its unknowns and how the
// currents are recorded.
struct RunModel {
    WireList* wirelist;
    ConnectList* connectlist;
    GNDConnectList* gndconnectlist;
    Unknowns count;    // the unknowns, auxiliary port wires included
    std::size_t size;  // count.total
    WORD Nc;           // auxiliary port wires, the last wires of the list
    bool factorising;  // the LU factors are kept (for the ports or the NGF file)
    bool ports;        // a transmission-line network to fold in
    std::size_t SourcePorts;
};

// One frequency, its constants already set: the impedance matrix with its
// diagonal loading, the excitation, the port network and the solve. Leaves
// the currents in a.U, or zeros (and no port currents) when the frequency
// could not be solved, and says which. With recordVS false the sources' VS
// are not written (FillUVector).
bool SolveFrequency(const RunModel& m, FrequencyArrays& a, PortNetwork& network, Progress& progress,
                    bool recordVS) {
    const std::size_t size = m.size;
    const WORD n = static_cast<WORD>(size);
    dComplex** Z = a.Z;
    dComplex* U = a.U;
    progress.Add(1, true);

    FillImpedanceMatrix(m.wirelist, m.connectlist, m.gndconnectlist, Z, n,
                        [&progress](int share, bool show) { progress.Add(share, show); });

    AddLumpedLoads(m.wirelist, Z, n);
    progress.Add(2, false);
    AddWireSurfaceImpedance(m.wirelist, Z, n);
    AddCoatingJunctionInductance(m.wirelist, m.connectlist, m.gndconnectlist, Z, n);
    AddCoatingElastance(m.wirelist, m.connectlist, m.gndconnectlist, Z, n);
    AddGroundLossImpedance(m.wirelist, m.connectlist, m.gndconnectlist, Z, n);
    progress.Add(2, false);

    FillUVector(m.wirelist, m.connectlist, m.gndconnectlist, n, Z, U, true, recordVS);
    progress.Add(10, false);
    progress.Add(5, true);

    if (m.ports) network.BeforeSolve(U);

    // A non-finite entry (a NaN or infinite material value, an overflow)
    // would pass through the factorisation unnoticed.
    bool solved = AllFinite(Z[0], size * size) && AllFinite(U, size);
    if (solved) {
        int Result;
        if (m.factorising) {
            Result = MCDbLUdecompose(Z[0], a.Ind, Z[0], size, a.Buf);
            // Failed factors are never used for a back-substitution.
            if (Result == 0) MCDLUsolve(U, Z[0], U, a.Ind, size);
        } else {
            Result = MCDbsolve(U, Z[0], U, size, a.Buf);
        }
        // With Z's factors at hand, the passive-port voltages and their currents.
        if (Result == 0 && m.ports) Result = network.AfterSolve(Z[0], a.Ind, U, size);
        solved = Result == 0 && AllFinite(U, size) && AllFinite(network.PortCurrents(), m.SourcePorts);
    }
    if (!solved) {
        VCD_equ0(U, size);
        if (m.ports) network.ClearPortCurrents();
    }
    progress.Add(25, true);
    return solved;
}

// Appends the currents record of the frequency whose constants are set (and
// with bNGF its LU factors); false when the record could not be written.
bool SaveFrequency(const RunModel& m, FrequencyArrays& a, PortNetwork& network, int iFileCurrent,
                   int iFileNGF) {
    const Configuration& cfg = EMSetup::Config;
    const std::size_t size = m.size;
    // The record leaves out the auxiliary wires' currents.
    const dComplex* currents = a.U;
    std::vector<dComplex> record;
    if (m.Nc != 0) {
        const std::size_t auxFirst = m.count.nodes - m.Nc;
        record.resize(size - m.Nc);
        std::copy(a.U, a.U + auxFirst, record.begin());
        std::copy(a.U + m.count.nodes, a.U + size, record.begin() + static_cast<std::ptrdiff_t>(auxFirst));
        currents = record.data();
    }
    if (!SaveCvector(iFileCurrent, static_cast<WORD>(size - m.Nc), cfg.Frequency, currents,
                     static_cast<WORD>(m.SourcePorts), m.SourcePorts != 0 ? network.PortCurrents() : nullptr))
        return false;
    if (cfg.bNGF) SaveNGF(iFileNGF, static_cast<WORD>(size), cfg.Frequency, a.Z, a.Ind);
    return true;
}

// How the frequencies of a run went.
struct SweepOutcome {
    bool allSolved = true;
    bool written = true;
    WORD last = 0;  // the last frequency whose record was attempted
};

// The frequencies from first on, one after another, each one's fill and LU
// spread over the threads.
SweepOutcome SolveInTurn(const RunModel& m, FrequencyArrays& a, PortNetwork& network, Progress& progress,
                         int iFileCurrent, int iFileNGF, WORD first) {
    const Configuration& cfg = EMSetup::Config;
    SweepOutcome out;
    for (WORD k = first; k < cfg.NFreq; ++k) {
        out.last = k;
        SetFrequencyConstants(k);
        if (!SolveFrequency(m, a, network, progress, true)) out.allSolved = false;
        if (!SaveFrequency(m, a, network, iFileCurrent, iFileNGF)) {
            // The later frequencies could not be read back in order: stop here.
            out.written = false;
            break;
        }
        progress.Add(1, false);
    }
    return out;
}

// Bytes a further frequency solved side by side holds: its matrix, vectors
// and work buffer, and in a model with junctions the point table that the
// fill keeps on each thread (at most 4 observation points of each of the n
// rows against the 2 n source halves, and never more than 256 MiB).
std::uint64_t LaneBytes(const RunModel& m) {
    const std::uint64_t n = m.size;
    const std::uint64_t complexBytes = sizeof(dComplex);
    std::uint64_t bytes = complexBytes * (n * n + n + MCDb_solve_sizeBuf(m.size)) + sizeof(dComplex*) * n;
    if (m.count.junctions != 0) bytes += std::min<std::uint64_t>(4 * n * 2 * n * complexBytes, 256u << 20);
    return bytes;
}

// Address space that a further thread maps besides: the LAPACK library's
// work block, its stack and the heap arena of its first allocation.
std::uint64_t LaneAddressBytes() {
    return LapackWorkBytes() + ThreadStackBytes() + (std::uint64_t{64} << 20);
}

// The matrices that a sweep may hold at once: its first and the further ones
// that fit in an eighth of the memory the process may still hold (as the
// fill's point table does), both in the machine's memory and in the address
// space that a limit leaves. 1 when the frequencies run in turn whatever
// their cost: a run excited by an incident wave (its integrand state is the
// run's), with a transmission-line network (it writes into the lines and
// loads at every frequency) or one that keeps the LU factors.
unsigned LanesThatFit(const RunModel& m, unsigned threads) {
    const Configuration& cfg = EMSetup::Config;
    if (cfg.NFreq < 2 || cfg.IncWave || m.ports || m.Nc != 0 || cfg.bNGF || threads < 2) return 1;
    const std::uint64_t lane = LaneBytes(m);
    const std::uint64_t physical = UsableMemoryBytes();
    const std::uint64_t mappable = MappableBytesLeft();
    std::uint64_t further = std::min<unsigned>(threads, cfg.NFreq) - 1u;
    if (physical != 0) further = std::min(further, physical / 8 / lane);
    if (mappable != UINT64_MAX) further = std::min(further, mappable / 8 / (lane + LaneAddressBytes()));
    return static_cast<unsigned>(further) + 1u;
}

// Estimates of one core's time for the parts of a frequency, in seconds on
// the machine that set them; only their ratios choose. The LU of order n
// takes about kLuCube n^3, its fill kFillEntry per matrix entry. An LU
// spread over threads waits, at each of its panels, for the panel's
// factorisation and the threads' meeting, about kLuStep n^2 in all. A
// frequency in turn also waits on its own for the back-substitution and
// the record, kTurnEntry per entry and kTurnOverhead. LUs side by side
// whose matrices together outgrow the processor's cache take their operands
// from memory at once and run kTraffic slower each.
constexpr double kLuCube = 5.5e-11;
constexpr double kFillEntry = 5e-8;
constexpr double kLuStep = 9e-9;
constexpr double kTurnEntry = 2e-9;
constexpr double kTurnOverhead = 2e-4;
constexpr double kTraffic = 0.25;
constexpr double kCacheBytes = 32.0 * (1 << 20);
// Side by side holds a matrix per lane: it must take at most this share of
// the time of the same frequencies in turn.
constexpr double kSideBySideShare = 0.9;

// The estimated time of one frequency of order n in turn, its fill on
// threads threads and its LU on lu.
double InTurnSeconds(double n, unsigned threads, unsigned lu) {
    double t = kFillEntry * n * n / threads + kLuCube * n * n * n / lu + kTurnEntry * n * n + kTurnOverhead;
    if (lu > 1) t += kLuStep * n * n;
    return t;
}

// The estimated time of a round of lanes frequencies of order n side by
// side, one thread each.
double RoundSeconds(double n, unsigned lanes) {
    const double matrices = static_cast<double>(lanes) * n * n * static_cast<double>(sizeof(dComplex));
    const double traffic = matrices > kCacheBytes ? 1.0 + kTraffic : 1.0;
    return kFillEntry * n * n + kLuCube * n * n * n * traffic + kTurnEntry * n * n + kTurnOverhead;
}

// The frequencies 0 .. nfreq - 1 side by side, one thread for first and one
// for each of own's arrays: each thread takes the next frequency not yet taken and
// solves it with its arrays. The records are written in the order of
// FreqList, each as soon as all before it are, so the files and every outcome
// are those of the frequencies in turn: a record that cannot be written ends
// the run there and nothing of a later frequency is written; an exception (no
// memory for the fill) ends it at its frequency, after the records before it,
// and is thrown on from here.
SweepOutcome SolveSideBySide(const RunModel& m, FrequencyArrays& first, std::vector<FrequencyArrays>& own,
                             PortNetwork& network, Progress& progress, int iFileCurrent, int iFileNGF,
                             WORD nfreq) {
    const unsigned lanes = static_cast<unsigned>(own.size()) + 1u;

    std::mutex mutex;
    std::condition_variable turn;
    WORD nextFree = 0;         // the next frequency to take
    WORD nextRecord = 0;       // the frequency whose record is written next
    bool stopped = false;      // a frequency ended the run: no later one is written
    std::exception_ptr error;  // what ended it, to be thrown on
    SweepOutcome out;

    ParallelFor(
        lanes,
        [&](std::size_t lane) {
            FrequencyArrays& a = lane == 0 ? first : own[lane - 1];
            for (;;) {
                WORD k;
                {
                    std::lock_guard<std::mutex> lock(mutex);
                    if (stopped || nextFree >= nfreq) return;
                    k = nextFree++;
                }
                bool solved = false;
                std::exception_ptr failure;
                try {
                    SetFrequencyConstants(k);
                    solved = SolveFrequency(m, a, network, progress, false);
                } catch (...) {
                    failure = std::current_exception();
                }
                std::unique_lock<std::mutex> lock(mutex);
                turn.wait(lock, [&] { return stopped || nextRecord == k; });
                if (stopped) return;
                out.last = k;
                if (failure != nullptr) {
                    error = failure;
                    stopped = true;
                } else {
                    if (!solved) out.allSolved = false;
                    if (SaveFrequency(m, a, network, iFileCurrent, iFileNGF)) {
                        progress.Add(1, false);
                        ++nextRecord;
                    } else {
                        out.written = false;
                        stopped = true;
                    }
                }
                turn.notify_all();
                if (stopped) return;
            }
        },
        lanes);
    if (error != nullptr) std::rethrow_exception(error);
    // The run's record ends as the frequencies in turn leave it: the working
    // values and the source voltages of the last frequency reached.
    SetFrequencyConstants(out.last);
    RecordSourceVoltages(m.wirelist);
    return out;
}

}  // namespace

// One matrix on many threads waits at every step of its LU, many matrices
// on one thread each do not, but take their operands from memory together
// and hold a matrix each: side by side only where the estimates make it
// clearly faster. The sweep goes side by side in whole rounds of the lanes;
// the frequencies left over go side by side as well only when their partly
// filled round beats them in turn on all threads.
SweepShare ShareSweep(std::size_t unknowns, WORD frequencies, unsigned threads, unsigned luThreads,
                      unsigned lanesThatFit) {
    SweepShare share;
    const unsigned lanes = std::min({threads, lanesThatFit, static_cast<unsigned>(frequencies)});
    if (lanes < 2) return share;
    const double n = static_cast<double>(unknowns);
    const double inTurn = InTurnSeconds(n, threads, std::max(1u, std::min(threads, luThreads)));
    if (RoundSeconds(n, lanes) > kSideBySideShare * lanes * inTurn) return share;
    share.lanes = lanes;
    const unsigned rest = frequencies % lanes;
    share.sideBySide = static_cast<WORD>(frequencies - rest);
    if (rest >= 2 && RoundSeconds(n, rest) <= kSideBySideShare * rest * inTurn)
        share.sideBySide = frequencies;
    return share;
}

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
    const RunModel model{
        wirelist, connectlist, gndconnectlist, count, size, Nc, cfg.bNGF || network.PassivePorts() != 0,
        ports,    SourcePorts};

    FrequencyArrays arrays;
    try {
        arrays.Allocate(size, model.factorising);
    } catch (const std::bad_alloc&) {
        ErrorMsg("Allocation failure in the impedance matrix");
    }

    ReleaseLapackThreads();
    Progress progress(cfg.NFreq);
    // The arrays of the frequencies side by side; where the memory is not
    // there after all, the frequencies run in turn.
    const unsigned threads = ThreadsForIdleProcessors();
    const SweepShare plan =
        ShareSweep(size, cfg.NFreq, threads, LuThreads(size), LanesThatFit(model, threads));
    std::vector<FrequencyArrays> lanes(plan.lanes - 1u);
    try {
        for (FrequencyArrays& a : lanes) a.Allocate(size, model.factorising);
    } catch (const std::bad_alloc&) {
        lanes.clear();
    }
    SweepOutcome sweep;
    WORD inTurnFrom = 0;
    if (!lanes.empty() && plan.sideBySide != 0) {
        sweep =
            SolveSideBySide(model, arrays, lanes, network, progress, iFileCurrent, iFileNGF, plan.sideBySide);
        inTurnFrom = plan.sideBySide;
        // The frequencies left take their turns on all threads, without the
        // lanes' matrices.
        lanes.clear();
        lanes.shrink_to_fit();
    }
    if (sweep.written && inTurnFrom < cfg.NFreq) {
        const SweepOutcome rest =
            SolveInTurn(model, arrays, network, progress, iFileCurrent, iFileNGF, inTurnFrom);
        sweep.allSolved = sweep.allSolved && rest.allSolved;
        sweep.written = rest.written;
        sweep.last = rest.last;
    }
    bool written = sweep.written;

    Progress::Finish();
    restoreModel();
    // A lost write that only the close reveals leaves the file as incomplete
    // as a failed record.
    if (!FileClose(iFileCurrent)) written = false;
    if (cfg.bNGF) FileClose(iFileNGF);

    cfg.IVComputed = cfg.NFreq > 0 && sweep.allSolved && written;
    if (cfg.bNGF) cfg.NGFComputed = cfg.IVComputed;
    if (!written) return CURRENTS_WRITE_FAILED;
    return cfg.IVComputed ? CURRENTS_SOLVED : CURRENTS_UNSOLVED;
}
