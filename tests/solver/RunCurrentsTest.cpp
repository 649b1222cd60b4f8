// The solver run: records per frequency, the progress line, the run-time
// changes to the model, and every failure ending with IVComputed false.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/NumPack.h"
#include "platform/Parallel.h"
#include "solver/Calculation.h"
#include "solver/Loads.h"
#include "solver/RunCurrents.h"
#include "solver/SolverModel.h"

namespace {

constexpr double kF = 299.792458e6;  // wavelength 1 m

struct HalfWave : st::Model {
    Linear* wire;
    explicit HalfWave(WORD nodes = 9) {
        wire = AddLine({0, 0, -0.25}, {0, 0, 0.25}, nodes, 1e-3);
        st::AddSource(wire, static_cast<WORD>(nodes / 2), VOLTAGE);
    }
};

bool AllZero(const std::vector<dComplex>& v) {
    for (const dComplex& z : v)
        if (!(z == dComplex{0.0, 0.0})) return false;
    return true;
}

TEST(RunCurrents, OneRecordPerFrequencyInOrder) {
    HalfWave m;
    st::Model& model = m;
    // A bent second wire joined at the top end adds a junction unknown.
    model.AddLine({0, 0, 0.25}, {0.2, 0, 0.4}, 3, 1e-3);
    ASSERT_EQ(model.connects.AllConnects, 1);
    const std::vector<double> freqs{200e6, 300e6, 450e6};
    st::SetRun(freqs);
    const st::RunOutput out = st::Run(model);
    EXPECT_TRUE(out.computed);
    ASSERT_EQ(out.records.size(), 3u);
    for (std::size_t k = 0; k < 3; ++k) {
        EXPECT_EQ(out.rows[k], 9 + 3 + 1);
        EXPECT_FALSE(AllZero(out.records[k]));
        // Each record belongs to its frequency: its impedance equals a single-frequency run's.
        HalfWave single;
        single.AddLine({0, 0, 0.25}, {0.2, 0, 0.4}, 3, 1e-3);
        const dComplex z1 = st::SolveZin(single, freqs[k]);
        const dComplex z = st::Impedances(model, out.records[k], freqs[k])[0];
        EXPECT_NEAR(z.Re, z1.Re, 1e-9 * cabs(z1));
        EXPECT_NEAR(z.Im, z1.Im, 1e-9 * cabs(z1));
    }
    EXPECT_EQ(EMSetup::Config.Frequency, 450e6);
    EXPECT_EQ(m.lines.SourcePorts, 0);
}

TEST(RunCurrents, ProgressLineShowsPercentSign) {
    HalfWave m;
    st::SetRun({kF});
    testing::internal::CaptureStdout();
    st::Run(m);
    const std::string out = testing::internal::GetCapturedStdout();
    // One frequency: the shown values 1, 21, 27, 35, 43, 73 and 98, then 100.
    for (const char* shown :
         {"\rProgress: 1%   ", "\rProgress: 21%   ", "\rProgress: 27%   ", "\rProgress: 35%   ",
          "\rProgress: 43%   ", "\rProgress: 73%   ", "\rProgress: 98%   "})
        EXPECT_NE(out.find(shown), std::string::npos) << shown;
    EXPECT_EQ(out.substr(out.size() - 19), "\rProgress: 100%   \n");
}

// The frequencies of a sweep solved side by side on several threads (as many
// as the idle processors, when the sweep has a frequency for each) give the
// records of the frequencies in turn, byte for byte, in the order of the
// sweep; the working values left in the settings are the last frequency's.
class SideBySide : public testing::Test {
protected:
    void TearDown() override { SetParallelThreads(0); }

    // The currents file of a run on `threads` threads, whole.
    static std::string CurrentsFile(st::Model& m, unsigned threads, TCurrentsOutcome& outcome) {
        SetParallelThreads(threads);
        zt::TempDir dir;
        int iFileCurrent = FileCreate((dir / "current.tmp").string());
        int iFileNGF = -1;
        outcome = RunCurrents(iFileCurrent, iFileNGF, &m.wires, &m.connects, &m.grounds, &m.lines);
        SetParallelThreads(0);
        return zt::ReadFile(dir / "current.tmp");
    }
};

// A one-unknown dipole with a source, loaded by a fixed impedance that
// cancels its self-impedance at kF: its matrix is singular at kF only.
void SingularAtkF(st::Model& m) {
    Linear* w = m.AddLine({0, 0, -0.05}, {0, 0, 0.05}, 1, 1e-3);
    st::AddSource(w, 0, VOLTAGE);
    // The run sets the per-frequency constants that the fill reads.
    st::SetRun({kF});
    st::Run(m);
    dComplex** Z = MCD_matrix(1, 1);
    MSelf(w, Z, 1, 0, 0);
    const dComplex z11 = Z[0][0];
    Mfree(Z);
    st::AddLoad(w, 0, IMPEDANCE, -z11.Re, -z11.Im);
}

std::vector<double> Sweep(std::size_t count, double first, double step) {
    std::vector<double> f;
    for (std::size_t k = 0; k < count; ++k) f.push_back(first + step * static_cast<double>(k));
    return f;
}

TEST_F(SideBySide, RecordsAreTheSameBytesInSweepOrder) {
    HalfWave m;
    m.AddLine({0, 0, 0.25}, {0.2, 0, 0.4}, 3, 1e-3);
    ASSERT_EQ(m.connects.AllConnects, 1);
    const std::vector<double> freqs = Sweep(9, 200e6, 25e6);
    st::SetRun(freqs);
    TCurrentsOutcome outcome;
    const std::string inTurn = CurrentsFile(m, 1, outcome);
    ASSERT_EQ(outcome, CURRENTS_SOLVED);
    // On 12 threads the 9 frequencies run side by side, one thread each: the
    // LU of this small model would take one thread of the twelve. On 2 and 8
    // threads whole rounds go side by side and the frequency left over in
    // turn (ShareSweep's table below checks that these runs take those paths).
    for (unsigned threads : {2u, 3u, 8u, 12u}) {
        st::SetRun(freqs);
        EMSetup::Config.Frequency = 0.0;
        EXPECT_TRUE(CurrentsFile(m, threads, outcome) == inTurn) << threads << " threads";
        EXPECT_EQ(outcome, CURRENTS_SOLVED) << threads << " threads";
        EXPECT_EQ(EMSetup::Config.Frequency, freqs.back()) << threads << " threads";
        EXPECT_EQ(EMSetup::Config.Beta, freqs.back() * TWO_PI * std::sqrt(EPS0 * MU0)) << threads;
        EXPECT_EQ(m.wire->Source1->VS.r, 1.0);
    }
}

// The same over the grounds, with a lumped load on the driven wire and a
// vertical standing on the ground (a ground junction): the image terms, the
// diagonal loading and the ground losses of every frequency are those of the
// frequencies in turn.
struct GroundCase {
    const char* name;
    TGround kind;
    TRealGround method;
};

class SideBySideOverGround : public SideBySide, public testing::WithParamInterface<GroundCase> {};

TEST_P(SideBySideOverGround, RecordsAreTheSameBytes) {
    const GroundCase& g = GetParam();
    st::Model m;
    Linear* driven = m.AddLine({0, 0, 0.3}, {0, 0, 0.8}, 9, 1e-3);
    m.AddLine({0, 0, 0.8}, {0.2, 0, 0.95}, 5, 1e-3);
    m.AddLine({0.3, 0, 0}, {0.3, 0, 0.4}, 7, 1e-3);
    st::AddSource(driven, 4, VOLTAGE);
    st::AddLoad(driven, 6, IMPEDANCE, 25.0, 40.0);
    const std::vector<double> freqs = Sweep(10, 200e6, 15e6);
    const auto setRun = [&]() {
        st::SetRun(freqs);
        Configuration& c = EMSetup::Config;
        c.tground = g.kind;
        c.trealground = g.method;
        c.GDielr = 13.0;
        c.GConduct = 0.005;
        c.Zheight = 0.0;
    };
    setRun();
    if (g.kind != NONEGND) {
        m.grounds.Clear();
        ASSERT_TRUE(m.wires.AddAllGNDConnect(&m.grounds));
        ASSERT_EQ(m.grounds.AllGND, 1);
    }
    TCurrentsOutcome outcome;
    const std::string inTurn = CurrentsFile(m, 1, outcome);
    ASSERT_EQ(outcome, CURRENTS_SOLVED);
    for (unsigned threads : {2u, 5u, 8u}) {
        setRun();
        EXPECT_TRUE(CurrentsFile(m, threads, outcome) == inTurn) << threads << " threads";
        EXPECT_EQ(outcome, CURRENTS_SOLVED) << threads << " threads";
    }
}

INSTANTIATE_TEST_SUITE_P(Grounds, SideBySideOverGround,
                         testing::Values(GroundCase{"FreeSpace", NONEGND, SOM_WAIT},
                                         GroundCase{"Perfect", PECGND, SOM_WAIT},
                                         GroundCase{"LossySommerfeldWait", REALGND, SOM_WAIT},
                                         GroundCase{"ReflectionCoefficient", REALGND, REF_COEFF}),
                         [](const testing::TestParamInfo<GroundCase>& info) {
                             return std::string(info.param.name);
                         });

// A singular frequency in the middle of the sweep: its record holds zeros,
// the later frequencies are solved and written all the same, and the run
// reports that not every frequency was solved; on any number of threads.
TEST_F(SideBySide, SingularMiddleFrequencyAsInTurn) {
    st::Model m;
    SingularAtkF(m);

    const std::vector<double> freqs = Sweep(8, kF - 4e6, 1e6);
    ASSERT_EQ(freqs[4], kF);
    std::string inTurn;
    for (unsigned threads : {1u, 2u, 4u, 8u}) {
        st::SetRun(freqs);
        TCurrentsOutcome outcome;
        const std::string file = CurrentsFile(m, threads, outcome);
        EXPECT_EQ(outcome, CURRENTS_UNSOLVED) << threads << " threads";
        EXPECT_FALSE(EMSetup::Config.IVComputed);
        if (threads == 1) {
            inTurn = file;
            continue;
        }
        EXPECT_TRUE(file == inTurn) << threads << " threads";
    }
    st::SetRun(freqs);
    SetParallelThreads(4);
    const st::RunOutput out = st::Run(m);
    ASSERT_EQ(out.records.size(), freqs.size());
    for (std::size_t k = 0; k < freqs.size(); ++k) EXPECT_EQ(AllZero(out.records[k]), k == 4) << k;
}

// A record that cannot be written ends the run at its frequency: the file
// holds the records before it and the part of it that fitted, and nothing of
// a later frequency, however many frequencies were being solved beside it.
TEST_F(SideBySide, LostRecordEndsTheSweepThere) {
    HalfWave m;
    m.AddLine({0, 0, 0.25}, {0.2, 0, 0.4}, 3, 1e-3);
    const std::vector<double> freqs = Sweep(12, 200e6, 20e6);
    st::SetRun(freqs);
    TCurrentsOutcome outcome;
    const std::string whole = CurrentsFile(m, 1, outcome);
    ASSERT_EQ(outcome, CURRENTS_SOLVED);
    ASSERT_EQ(whole.size() % freqs.size(), 0u);
    const std::size_t record = whole.size() / freqs.size();
    // Three records and half of the fourth.
    const rlim_t limit = 3 * record + record / 2;

    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto previous = signal(SIGXFSZ, SIG_IGN);
    std::vector<std::string> files;
    std::vector<TCurrentsOutcome> outcomes;
    for (unsigned threads : {1u, 2u, 4u, 8u}) {
        st::SetRun(freqs);
        const rlimit cut{limit, saved.rlim_max};
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &cut), 0);
        const std::string file = CurrentsFile(m, threads, outcome);
        setrlimit(RLIMIT_FSIZE, &saved);
        files.push_back(file);
        outcomes.push_back(outcome);
    }
    signal(SIGXFSZ, previous);
    for (std::size_t t = 0; t < files.size(); ++t) {
        EXPECT_EQ(outcomes[t], CURRENTS_WRITE_FAILED) << t;
        EXPECT_EQ(files[t], whole.substr(0, limit)) << t;
    }
    EXPECT_FALSE(EMSetup::Config.IVComputed);
    // The settings hold the frequency where the run ended.
    EXPECT_EQ(EMSetup::Config.Frequency, freqs[3]);
}

TEST(RunCurrents, CoatingWidensRadiiOnlyDuringTheRun) {
    HalfWave m;
    m.wire->CoatingThickness = 3.3e-4;
    m.wire->Permittivity = 3.0;
    const double radius = m.wire->radius;
    st::SetRun({kF});
    EMSetup::Config.TakeCoating = true;
    const dComplex coated = st::Impedances(m, st::Run(m).records.at(0), kF)[0];
    EXPECT_EQ(m.wire->radius, radius);
    // The insulation lowers the resonance: the reactance of the half-wave dipole rises.
    st::SetRun({kF});
    EMSetup::Config.TakeCoating = false;
    const dComplex bare = st::Impedances(m, st::Run(m).records.at(0), kF)[0];
    EXPECT_GT(coated.Im, bare.Im + 1.0);
}

// Power balance of a resistive wire: the input power Re(Zin) |I_feed|^2 is
// the radiated power I^H Re(Z0) I of the perfect wire's matrix Z0 plus the
// ohmic loss sum |I_k|^2 R' dl over the nodes.
TEST(RunCurrents, ConductorLossBalancesInputPower) {
    const double rho = 1e-5;  // very lossy, to stand out
    HalfWave lossy;
    lossy.wire->Resistivity = rho;
    st::SetRun({kF});
    const st::RunOutput out = st::Run(lossy);
    ASSERT_TRUE(out.computed);
    const std::vector<dComplex>& I = out.records[0];
    const dComplex z = st::Impedances(lossy, I, kF)[0];

    // The run leaves the constants of its frequency for the fill.
    dComplex** Z0 = MCD_matrix(9, 9);
    MSelf(lossy.wire, Z0, 9, 0, 0);
    double radiated = 0.0;
    for (std::size_t r = 0; r < 9; ++r)
        for (std::size_t c = 0; c < 9; ++c) radiated += (conj(I[r]) * Z0[r][c].Re * I[c]).Re;
    Mfree(Z0);
    const double Rnode = InternalImpedance(kF, rho, 1e-3).Re * (0.5 / 10);
    double loss = 0.0;
    for (const dComplex& i : I) loss += cnorm(i) * Rnode;

    const double input = z.Re * cnorm(I[4]);
    EXPECT_GT(loss, 0.05 * input);
    EXPECT_NEAR(input, radiated + loss, 1e-9 * input);
}

// A one-unknown system whose matrix entry a load cancels exactly is singular.
// The load is a fixed reactance, so it cancels at the first frequency only.
class SingularRun : public testing::TestWithParam<bool> {};

TEST_P(SingularRun, FailureAtAnyFrequencyIsReported) {
    const bool ngf = GetParam();
    st::Model m;
    SingularAtkF(m);

    st::SetRun({kF, 1.3 * kF});
    EMSetup::Config.bNGF = ngf;
    EMSetup::Config.NGFComputed = false;
    const st::RunOutput out = st::Run(m);
    EXPECT_FALSE(out.computed);
    EXPECT_FALSE(EMSetup::Config.NGFComputed);
    ASSERT_EQ(out.records.size(), 2u);
    EXPECT_TRUE(AllZero(out.records[0]));
    EXPECT_FALSE(AllZero(out.records[1]));
    for (const dComplex& v : out.records[1]) EXPECT_TRUE(cfinite(v));
}

INSTANTIATE_TEST_SUITE_P(SolvePaths, SingularRun, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "WithNGF" : "WithoutNGF");
                         });

TEST(RunCurrents, NonFiniteConductivityIsReported) {
    for (const double rho : {std::nan(""), HUGE_VAL, -1.0}) {
        HalfWave m;
        m.wire->Resistivity = rho;
        st::SetRun({kF, 2 * kF});
        const st::RunOutput out = st::Run(m);
        SCOPED_TRACE(rho);
        EXPECT_FALSE(out.computed);
        ASSERT_EQ(out.records.size(), 2u);
        EXPECT_TRUE(AllZero(out.records[0]));
        EXPECT_TRUE(AllZero(out.records[1]));
    }
}

TEST(RunCurrents, ModelsBeyondSixteenBitUnknownsAreRefused) {
    // 65000 + 535 wire nodes and one junction: 65536 unknowns.
    st::Model m;
    Linear* a = m.AddLine({0, 0, 0}, {0, 0, 100}, 65000, 1e-4);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(m.AddLine({0, 0, 100}, {0, 0, 101}, 535, 1e-4), nullptr);
    ASSERT_EQ(m.connects.AllConnects, 1);
    st::AddSource(a, 100, VOLTAGE);
    st::SetRun({kF});
    EMSetup::Config.IVComputed = true;
    testing::internal::CaptureStdout();
    const st::RunOutput out = st::Run(m);
    testing::internal::GetCapturedStdout();
    EXPECT_FALSE(out.computed);
    EXPECT_TRUE(out.records.empty());
}

TEST(RunCurrents, NGFRecordsWrittenAndFlagSet) {
    HalfWave m;
    st::SetRun({kF, 2 * kF});
    EMSetup::Config.bNGF = true;
    zt::TempDir dir;
    int iFileCurrent = FileCreate((dir / "current.tmp").string());
    int iFileNGF = FileCreate((dir / "ngf.tmp").string());
    RunCurrents(iFileCurrent, iFileNGF, &m.wires, &m.connects, &m.grounds, &m.lines);
    EXPECT_TRUE(EMSetup::Config.IVComputed);
    EXPECT_TRUE(EMSetup::Config.NGFComputed);
    const int h = FileOpen((dir / "ngf.tmp").string(), fmOpenRead);
    dComplex** LU = MCD_matrix(9, 9);
    UINT64 ind[9];
    EXPECT_TRUE(ReadNGF(h, 1, LU, ind, 9));
    FileClose(h);
    Mfree(LU);
    // The factorising path gives the same currents as the plain solve.
    const st::RunOutput viaLU = [&] {
        st::SetRun({kF});
        EMSetup::Config.bNGF = true;
        return st::Run(m);
    }();
    st::SetRun({kF});
    const st::RunOutput plain = st::Run(m);
    for (std::size_t k = 0; k < 9; ++k) {
        EXPECT_NEAR(viaLU.records[0][k].Re, plain.records[0][k].Re, 1e-12);
        EXPECT_NEAR(viaLU.records[0][k].Im, plain.records[0][k].Im, 1e-12);
    }
}

TEST(RunCurrents, IncidentWaveOverFiniteSlabIsRefused) {
    HalfWave m;
    st::SetRun({kF});
    EMSetup::Config.IncWave = true;
    EMSetup::Config.tground = SUBSTRATE;
    EMSetup::Config.SlabType = 1;
    testing::internal::CaptureStdout();
    const st::RunOutput out = st::Run(m);
    testing::internal::GetCapturedStdout();
    EXPECT_FALSE(out.computed);
}

// How a sweep is shared out: side by side in whole rounds where one
// frequency's LU would leave threads waiting, a last round of one frequency
// always in turn (its one thread would leave the others idle), a partly
// filled round side by side only where it still beats its frequencies in
// turn, and in turn where a threaded LU keeps its threads busy or only one
// matrix fits.
struct ShareCase {
    const char* name;
    std::size_t unknowns;
    WORD frequencies;
    unsigned threads, luThreads, fit;
    unsigned lanes;
    WORD sideBySide;
};

class ShareSweepTest : public testing::TestWithParam<ShareCase> {};

TEST_P(ShareSweepTest, RoundsSideBySideOnlyWhereTheyPay) {
    const ShareCase& c = GetParam();
    const SweepShare share = ShareSweep(c.unknowns, c.frequencies, c.threads, c.luThreads, c.fit);
    EXPECT_EQ(share.sideBySide, c.sideBySide);
    if (c.sideBySide != 0) {
        EXPECT_EQ(share.lanes, c.lanes);
    }
}

const ShareCase kShares[] = {
    // The sweeps of the byte tests above: a round then a frequency in turn.
    {"Small9On8", 13, 9, 8, 1, 8, 8, 8},
    {"Small9On2", 13, 9, 2, 1, 2, 2, 8},
    {"Small9On12", 13, 9, 12, 1, 9, 9, 9},
    {"Small12On8", 13, 12, 8, 1, 8, 8, 12},
    // Fewer frequencies than threads: side by side on as many lanes.
    {"Small5On8", 200, 5, 8, 1, 5, 5, 5},
    // The 20-wire array of 3020 unknowns: whole rounds side by side, the
    // ninth frequency in turn on all threads.
    {"Array8On8", 3020, 8, 8, 8, 8, 8, 8},
    {"Array9On8", 3020, 9, 8, 8, 8, 8, 8},
    {"Array16On8", 3020, 16, 8, 8, 8, 8, 16},
    // Two threads keep one LU of that size busy; a memory limit that holds
    // one matrix; one idle thread; a single frequency.
    {"ArrayOn2", 3020, 16, 2, 2, 2, 1, 0},
    {"OneMatrixFits", 200, 50, 8, 1, 1, 1, 0},
    {"OneThread", 200, 50, 1, 1, 1, 1, 0},
    {"OneFrequency", 200, 1, 8, 1, 1, 1, 0},
    // A large model whose threaded LU keeps 8 threads busy.
    {"Large16On8", 6000, 16, 8, 8, 8, 1, 0},
};

INSTANTIATE_TEST_SUITE_P(Sweeps, ShareSweepTest, testing::ValuesIn(kShares),
                         [](const testing::TestParamInfo<ShareCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
