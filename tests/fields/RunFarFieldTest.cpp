// The far-field run on prescribed currents: records, power balance against the
// radiated power of a short dipole, the power check, the radiated power over a
// real ground whatever the pattern grid, and the lower half-space over a ground.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "EMMath64/Arrays.h"
#include "EMMath64/Geometry.h"
#include "fields/FarField.h"
#include "model/CurvedWires.h"
#include "platform/FileIO.h"
#include "platform/Parallel.h"
#include "records/Configuration.h"
#include "records/RecordFiles.h"
#include "support/CaseNames.h"
#include "support/TestSupport.h"
#include "tests/fields/FieldModels.h"

namespace {

using ft::PI;
constexpr double DEG = 0.017453292519943295;
constexpr double ETA0 = 376.73031346177066;

struct PowerRecord {
    double Pmax, Pav, PhiMax, ThetaMax, Win, Wloss;
};

struct RunOutput {
    bool computed = false;
    std::vector<PowerRecord> power;
    std::vector<std::pair<int, int>> dims;              // pattern record sizes (Nphi, Ntheta)
    std::vector<std::vector<dComplex>> ephi0, etheta0;  // the first frequency's pattern
    std::string console;
    PatternExcess excess;
};

// Writes one currents record per frequency, runs the far field on them and
// reads every record back.
RunOutput RunOn(ft::Model& m, const std::vector<std::vector<dComplex>>& currents) {
    RunOutput out;
    const auto read = [&](const std::filesystem::path& dir) {
        const int iPhi = FileOpen((dir / "Ephi.tmp").string(), fmOpenRead);
        const int iThe = FileOpen((dir / "Etheta.tmp").string(), fmOpenRead);
        const int iPwr = FileOpen((dir / "Poynting.tmp").string(), fmOpenRead);
        dComplex** M = Cmatrix(0, 99, 0, 99);
        for (WORD k = 0; k < EMSetup::Config.NFreq; ++k) {
            PowerRecord r{};
            if (ReadPoynting(iPwr, k, r.Pmax, r.Pav, r.PhiMax, r.ThetaMax, r.Win, r.Wloss))
                out.power.push_back(r);
            WORD n1 = 0, m1 = 0, n2 = 0, m2 = 0;
            const bool phiRead = ReadCmatrix(iPhi, k, M, 100, 100, &n1, &m1);
            if (phiRead && k == 0)
                for (WORD i = 0; i < n1; ++i) out.ephi0.emplace_back(M[i], M[i] + m1);
            const bool thetaRead = ReadCmatrix(iThe, k, M, 100, 100, &n2, &m2);
            if (thetaRead && k == 0)
                for (WORD i = 0; i < n2; ++i) out.etheta0.emplace_back(M[i], M[i] + m2);
            if (phiRead && thetaRead && n1 == n2 && m1 == m2) out.dims.emplace_back(n1, m1);
        }
        free_Cmatrix(M, 0, 99, 0, 99);
        FileClose(iPhi);
        FileClose(iThe);
        FileClose(iPwr);
    };
    out.console = ft::RunFarFieldRecords(m, currents, read, &out.excess);
    out.computed = EMSetup::Config.FarFieldComputed;
    return out;
}

// A short dipole along z, centre at height z0, with uniform node currents I0
// and a voltage source on its middle node. Its radiated power in free space
// is eta0 (beta M)^2 / (6 pi), M the current moment (RMS amplitudes).
struct ShortDipole {
    static constexpr double L = 0.01;  // wavelengths of 1 m
    static constexpr WORD N = 9;
    ft::Model m;
    Source* src = nullptr;
    explicit ShortDipole(double z0 = 0.0) {
        Wire* w = m.AddLine({0, 0, z0 - 0.5 * L}, {0, 0, z0 + 0.5 * L}, N, 1e-3);
        src = new Source{};
        src->tload = IMPEDANCE;
        src->tsource = VOLTAGE;
        src->Amplitude = 1.0;
        w->PutSource(src, N / 2);
    }
    static double Moment(double I0) { return I0 * N * L / (N + 1); }
    static double RadiatedPower(double freq, double I0) {
        const double beta = 2.0 * PI * freq / ft::C0;
        return ETA0 * SQR(beta * Moment(I0)) / (6.0 * PI);
    }
    static std::vector<dComplex> Currents(double I0) { return std::vector<dComplex>(N, dComplex{I0, 0.0}); }
    // The source voltage that makes the input power Win for the current I0.
    void DeliverPower(double Win, double I0) { src->Amplitude = Win / I0; }
};

class RunFarFieldTest : public ::testing::Test {
protected:
    void SetUp() override { ReplaceFreqList(1)[0] = ft::C0; }
    ft::ConfigGuard guard;
};

TEST_F(RunFarFieldTest, PowerBalanceOfShortDipoleInFreeSpace) {
    ShortDipole d;
    d.m.lines.LossyTLs = true;  // radiated power taken from the pattern integral
    const double I0 = 0.3;
    const double P = ShortDipole::RadiatedPower(ft::C0, I0);
    d.DeliverPower(P, I0);
    const RunOutput out = RunOn(d.m, {ShortDipole::Currents(I0)});
    ASSERT_EQ(out.power.size(), 1u);
    ASSERT_EQ(out.dims.size(), 1u);
    EXPECT_EQ(out.dims[0], std::make_pair(73, 37));
    const PowerRecord& r = out.power[0];
    const double Area = 4.0 * PI;
    EXPECT_NEAR(r.Win, P, 1e-12 * P);
    EXPECT_EQ(r.Wloss, 0.0);
    EXPECT_NEAR(Area * r.Pav, P, 0.01 * P);
    // Directivity 1.5 (1.76 dBi), maximum broadside at the first azimuth.
    EXPECT_NEAR(Area * r.Pmax / (Area * r.Pav), 1.5, 0.015);
    EXPECT_NEAR(r.ThetaMax, 90.0 * DEG, 1e-12);
    EXPECT_EQ(r.PhiMax, 0.0);
    EXPECT_TRUE(out.computed);
}

// Each case breaks one rule of the power check; the last passes at the edge.
struct CheckCase {
    const char* name;
    double winOverPrad;  // source set to deliver this multiple of the radiated power
    double loadR;        // resistive load on the first node (0: none)
    bool lossyLines;     // radiated power from the pattern integral
    bool expected;
};

void PrintTo(const CheckCase& c, std::ostream* os) { *os << c.name; }

class PowerCheck : public RunFarFieldTest, public ::testing::WithParamInterface<CheckCase> {};

TEST_P(PowerCheck, Verdict) {
    const auto c = GetParam();
    ShortDipole d;
    d.m.lines.LossyTLs = c.lossyLines;
    const double I0 = 1.0;
    const double P = ShortDipole::RadiatedPower(ft::C0, I0);
    d.DeliverPower(c.winOverPrad * P, I0);
    if (c.loadR > 0.0) {
        auto* l = new Load{};
        l->tload = IMPEDANCE;
        l->R = c.loadR;
        d.m.wires.location->PutLoad(l, 0);
    }
    const RunOutput out = RunOn(d.m, {ShortDipole::Currents(I0)});
    EXPECT_EQ(out.computed, c.expected) << c.name;
    EXPECT_EQ(out.power.size(), 1u);
}

const double kNaN = std::numeric_limits<double>::quiet_NaN();

INSTANTIATE_TEST_SUITE_P(
    Cases, PowerCheck,
    ::testing::Values(
        CheckCase{"balanced", 1.0, 0.0, true, true},
        // Where an absorber takes power of its own, a pattern
        // above the input passes only within the currents' own
        // error over lossy grounds; further above, it fails.
        CheckCase{"lossy lines, pattern half a percent above the input", 1.0 / 1.005, 0.0, true, true},
        CheckCase{"lossy lines, pattern 2 % above the input", 1.0 / 1.02, 0.0, true, false},
        CheckCase{"lossy lines, pattern 8 % above the input", 1.0 / 1.08, 0.0, true, false},
        CheckCase{"lossy lines, pattern 30 % above the input", 1.0 / 1.3, 0.0, true, false},
        // Without an absorber the pattern is only the check of
        // the currents, whose error may reach 8 %.
        CheckCase{"pattern 8 % above the input", 1.0 / 1.08, 0.0, false, true},
        CheckCase{"no input power", 0.0, 0.0, false, false},
        CheckCase{"negative input power", -1.0, 0.0, false, false},
        CheckCase{"input power not a number", kNaN, 0.0, false, false},
        CheckCase{"input power not a number, pattern power", kNaN, 0.0, true, false},
        CheckCase{"input power infinite", std::numeric_limits<double>::infinity(), 0.0, false, false},
        CheckCase{"loss above the input", 1.0, 1e6, false, false},
        CheckCase{"lossless, no lines", 1.0, 0.0, false, true},
        // The pattern must carry the input power less the losses,
        // within the method's own error, wherever it comes from.
        CheckCase{"pattern carries a third of the input", 3.0, 0.0, false, false},
        CheckCase{"pattern carries twice the input", 0.5, 0.0, false, false},
        CheckCase{"pattern within the method's error", 1.05, 0.0, false, true},
        CheckCase{"pattern a fifth short", 1.25, 0.0, false, true},
        CheckCase{"pattern three tenths short", 1.0 / 0.7, 0.0, false, false},
        // Lossy lines take power that the losses do not count.
        CheckCase{"lossy lines absorb two thirds", 3.0, 0.0, true, true}),
    [](const auto& info) { return zt::CaseName(info.param.name); });

// A failed frequency spoils the run for good, but every frequency keeps its records.
TEST_F(RunFarFieldTest, FailureIsStickyAndEveryFrequencyIsWritten) {
    double* f = ReplaceFreqList(3);
    f[0] = 1e8;
    f[1] = 2e8;
    f[2] = 3e8;
    ShortDipole d;
    d.m.lines.LossyTLs = true;
    d.DeliverPower(1.0, 1.0);
    // Currents chosen so that each frequency radiates exactly the input power, but
    // the first radiates four times as much.
    std::vector<std::vector<dComplex>> I;
    for (int k = 0; k < 3; ++k) {
        const double I0 = 1.0 / ShortDipole::RadiatedPower(f[k], 1.0);  // P(I0) = Win = I0
        I.push_back(ShortDipole::Currents(k == 0 ? 4.0 * I0 : I0));
        // Win = V I0 = I0, radiated P(I0) = I0 for the passing frequencies.
    }
    d.DeliverPower(1.0, 1.0);
    const RunOutput out = RunOn(d.m, I);
    EXPECT_FALSE(out.computed);
    EXPECT_EQ(out.power.size(), 3u);
    EXPECT_EQ(out.dims.size(), 3u);
    for (int k = 1; k < 3; ++k)
        EXPECT_NEAR(4.0 * PI * out.power[k].Pav, out.power[k].Win, 0.01 * out.power[k].Win);
}

// Of the frequencies whose pattern carries more than the input allows where
// an absorber takes power of its own, the run reports the largest excess and
// its frequency; a frequency within the allowance or short of the input is
// not reported.
TEST_F(RunFarFieldTest, LargestExcessAboveTheInputIsReported) {
    double* f = ReplaceFreqList(4);
    const double ratio[4] = {1.05, 0.5, 1.2, 1.004};  // pattern / input at each frequency
    for (int k = 0; k < 4; ++k) f[k] = 1e8 * (k + 1);
    ShortDipole d;
    d.m.lines.LossyTLs = true;
    std::vector<std::vector<dComplex>> I;
    for (int k = 0; k < 4; ++k)
        I.push_back(ShortDipole::Currents(ratio[k] / ShortDipole::RadiatedPower(f[k], 1.0)));
    // Win = V I0 with V = 1: the input is the current, the pattern ratio[k] times it.
    d.DeliverPower(1.0, 1.0);
    const RunOutput out = RunOn(d.m, I);
    EXPECT_FALSE(out.computed);
    EXPECT_EQ(out.excess.frequency, 3e8);
    EXPECT_NEAR(out.excess.ratio, 1.2, 0.01);

    // Within the allowance at every frequency: nothing to report.
    I.clear();
    for (int k = 0; k < 4; ++k)
        I.push_back(ShortDipole::Currents((k == 3 ? 1.004 : 0.5) / ShortDipole::RadiatedPower(f[k], 1.0)));
    const RunOutput within = RunOn(d.m, I);
    EXPECT_TRUE(within.computed);
    EXPECT_EQ(within.excess.ratio, 0.0);
}

// Over a real ground the radiated power is the pattern integral over the
// upper half-space. The default full-sphere grid must give the same figure
// (directions below the ground carry no field), and so must a vertical cut,
// while its records hold the cut.
TEST_F(RunFarFieldTest, RealGroundPowerComesFromTheUpperHalfSpace) {
    Configuration& C = EMSetup::Config;
    C.tground = REALGND;
    C.trealground = REF_COEFF;
    C.GDielr = 13.0;
    C.GConduct = 0.005;
    ShortDipole d(0.2);
    const double I0 = 1.0;
    const double P = ShortDipole::RadiatedPower(ft::C0, I0);
    d.DeliverPower(10.0 * P, I0);

    C.tfarfield = FULL3D;
    C.ThetaStop = 90.0 * DEG;
    const RunOutput upper = RunOn(d.m, {ShortDipole::Currents(I0)});
    ASSERT_EQ(upper.power.size(), 1u);
    EXPECT_EQ(upper.dims[0], std::make_pair(73, 19));
    const double Pup = 4.0 * PI * upper.power[0].Pav;
    // Over lossy ground a vertical dipole this close radiates a sizeable share of the free-space value.
    EXPECT_GT(Pup, 0.2 * P);
    EXPECT_LT(Pup, 2.0 * P);

    C.ThetaStop = 180.0 * DEG;
    const RunOutput full = RunOn(d.m, {ShortDipole::Currents(I0)});
    EXPECT_EQ(full.dims[0], std::make_pair(73, 37));
    EXPECT_NEAR(4.0 * PI * full.power[0].Pav, Pup, 1e-9 * Pup);
    EXPECT_EQ(full.power[0].Pmax, upper.power[0].Pmax);

    // The budget holds when the input just covers the upper-half power, and
    // when the pattern exceeds it by as much as the currents' own error does
    // over lossy grounds; a pattern further above the input than that, which
    // the ground cannot have given, fails.
    d.DeliverPower(1.005 * Pup, I0);
    EXPECT_TRUE(RunOn(d.m, {ShortDipole::Currents(I0)}).computed);
    d.DeliverPower(Pup / 1.005, I0);
    EXPECT_TRUE(RunOn(d.m, {ShortDipole::Currents(I0)}).computed);
    d.DeliverPower(Pup / 1.02, I0);
    EXPECT_FALSE(RunOn(d.m, {ShortDipole::Currents(I0)}).computed);
    d.DeliverPower(0.9 * Pup, I0);
    EXPECT_FALSE(RunOn(d.m, {ShortDipole::Currents(I0)}).computed);
    d.DeliverPower(0.7 * Pup, I0);
    EXPECT_FALSE(RunOn(d.m, {ShortDipole::Currents(I0)}).computed);

    // Vertical cut at azimuth 30 degrees: the records hold the cut, the power
    // is that of the upper half-space.
    d.DeliverPower(10.0 * P, I0);
    C.tfarfield = VERTICAL;
    C.PhiStart = C.PhiStop = 30.0 * DEG;
    C.PhiStep = 0.0;
    C.ThetaStop = 90.0 * DEG;
    const RunOutput cut = RunOn(d.m, {ShortDipole::Currents(I0)});
    ASSERT_EQ(cut.dims.size(), 1u);
    EXPECT_EQ(cut.dims[0], std::make_pair(1, 19));
    EXPECT_NEAR(4.0 * PI * cut.power[0].Pav, Pup, 1e-9 * Pup);
    EXPECT_EQ(cut.power[0].PhiMax, 30.0 * DEG);
    EXPECT_TRUE(cut.computed);
}

// In free space with the radiated power taken from the pattern integral, a
// cut pattern still gives the power of the whole sphere.
TEST_F(RunFarFieldTest, FreeSpacePowerGridCoversTheWholeSphere) {
    Configuration& C = EMSetup::Config;
    C.tfarfield = VERTICAL;
    C.PhiStart = C.PhiStop = 0.0;
    C.PhiStep = 0.0;
    ShortDipole d;
    d.m.lines.LossyTLs = true;
    const double P = ShortDipole::RadiatedPower(ft::C0, 1.0);
    d.DeliverPower(P, 1.0);
    const RunOutput out = RunOn(d.m, {ShortDipole::Currents(1.0)});
    ASSERT_EQ(out.power.size(), 1u);
    EXPECT_EQ(out.dims[0], std::make_pair(1, 37));
    EXPECT_NEAR(4.0 * PI * out.power[0].Pav, P, 0.01 * P);
    EXPECT_TRUE(out.computed);
}

TEST_F(RunFarFieldTest, AllZeroPatternStillNamesTheFirstGridPoint) {
    Configuration& C = EMSetup::Config;
    C.IncWave = true;  // no power check
    C.PhiStart = 10.0 * DEG;
    C.ThetaStart = 20.0 * DEG;
    C.PhiStop = 50.0 * DEG;
    C.ThetaStop = 40.0 * DEG;
    ShortDipole d;
    const RunOutput out = RunOn(d.m, {ShortDipole::Currents(0.0)});
    ASSERT_EQ(out.power.size(), 1u);
    EXPECT_EQ(out.power[0].Pmax, 0.0);
    EXPECT_EQ(out.power[0].PhiMax, 10.0 * DEG);
    EXPECT_EQ(out.power[0].ThetaMax, 20.0 * DEG);
    EXPECT_EQ(out.power[0].Win, 0.0);  // an incident wave counts no sources
    EXPECT_TRUE(out.computed);
}

TEST_F(RunFarFieldTest, ProgressLineOfOneFrequency) {
    ShortDipole d;
    d.DeliverPower(ShortDipole::RadiatedPower(ft::C0, 1.0), 1.0);
    const RunOutput out = RunOn(d.m, {ShortDipole::Currents(1.0)});
    EXPECT_EQ(out.console, "\rProgress: 100%   \rProgress: 100%   \n");
}

// Radiated power of a short vertical dipole at height h over a perfect ground
// (the upper half-space only), relative to the same dipole in free space: the
// dipole and its image, 2 h apart along their common axis, add their mutual
// power 3 (sin x / x^3 - cos x / x^2), x = 2 beta h.
double VerticalDipoleOverGroundFactor(double beta, double h) {
    const double x = 2.0 * beta * h;
    return 1.0 + 3.0 * (std::sin(x) / (x * x * x) - std::cos(x) / (x * x));
}

// Over a grounded substrate of unit permittivity the far field is that of the
// perfect ground: the pattern integral is the image-theory power, the records
// equal those of the perfect ground, and the power check holds.
TEST_F(RunFarFieldTest, SubstrateOfUnitPermittivityRadiatesAsThePerfectGround) {
    Configuration& C = EMSetup::Config;
    C.tfarfield = FULL3D;
    C.ThetaStop = 90.0 * DEG;
    const double h = 0.3, I0 = 1.0;
    const double P = ShortDipole::RadiatedPower(ft::C0, I0) * VerticalDipoleOverGroundFactor(2.0 * PI, h);

    ShortDipole d(h);
    d.DeliverPower(1.005 * P, I0);
    C.tground = SUBSTRATE;
    C.SlabType = 0;
    C.Dielr = 1.0;
    const RunOutput sub = RunOn(d.m, {ShortDipole::Currents(I0)});
    ASSERT_EQ(sub.power.size(), 1u);
    EXPECT_EQ(sub.dims[0], std::make_pair(73, 19));
    EXPECT_NEAR(4.0 * PI * sub.power[0].Pav, P, 0.01 * P);
    EXPECT_TRUE(sub.computed) << sub.console;
    // The radiated power comes from the pattern, not from the input: an input
    // far short of the radiated power fails the check.
    d.DeliverPower(0.7 * P, I0);
    EXPECT_FALSE(RunOn(d.m, {ShortDipole::Currents(I0)}).computed);

    d.DeliverPower(1.005 * P, I0);
    C.tground = PECGND;
    d.m.lines.LossyTLs = true;  // power from the pattern there too
    const RunOutput pec = RunOn(d.m, {ShortDipole::Currents(I0)});
    ASSERT_EQ(pec.power.size(), 1u);
    // The substrate's rule is refined until two rules agree to 1e-7.
    EXPECT_NEAR(sub.power[0].Pav, pec.power[0].Pav, 1e-7 * pec.power[0].Pav);
    EXPECT_NEAR(sub.power[0].Pmax, pec.power[0].Pmax, 1e-12 * pec.power[0].Pmax);
    EXPECT_EQ(sub.power[0].ThetaMax, pec.power[0].ThetaMax);
}

// Over a lossy ground the radiated power is the integral over the upper
// half-space whatever part of the sky the pattern shows: a patch, one
// direction, an open azimuth range or the grid run backwards give the power
// of the full grid, so directivity and efficiency do not depend on them.
// The ground of the grid tests: reflection coefficients of a soil with
// eps_r 10 and 10 mS/m, with the pattern asked for as a 3-D grid.
void UseSoilOfTheGridTests() {
    Configuration& C = EMSetup::Config;
    C.tground = REALGND;
    C.trealground = REF_COEFF;
    C.GDielr = 10.0;
    C.GConduct = 0.01;
    C.tfarfield = FULL3D;
}

struct SkyCase {
    const char* name;
    double phiStart, phiStep, phiStop, thetaStart, thetaStep, thetaStop;
};

void PrintTo(const SkyCase& c, std::ostream* os) { *os << c.name; }

class PartialSky : public RunFarFieldTest, public ::testing::WithParamInterface<SkyCase> {};

TEST_P(PartialSky, RadiatedPowerIsThatOfTheUpperHalfSpace) {
    UseSoilOfTheGridTests();
    Configuration& C = EMSetup::Config;
    // A horizontal dipole a quarter wavelength up.
    ft::Model m;
    Wire* w = m.AddLine({-0.005, 0.0, 0.25}, {0.005, 0.0, 0.25}, ShortDipole::N, 1e-3);
    auto* src = new Source{};
    src->tload = IMPEDANCE;
    src->tsource = VOLTAGE;
    src->Amplitude = 1.0;
    w->PutSource(src, ShortDipole::N / 2);
    const std::vector<dComplex> I = ShortDipole::Currents(1.0);

    C.PhiStart = 0.0, C.PhiStep = 5.0 * DEG, C.PhiStop = 360.0 * DEG;
    C.ThetaStart = 0.0, C.ThetaStep = 2.5 * DEG, C.ThetaStop = 90.0 * DEG;
    const RunOutput full = RunOn(m, {I});
    ASSERT_EQ(full.power.size(), 1u);
    const double Pfull = full.power[0].Pav;
    ASSERT_GT(Pfull, 0.0);

    const SkyCase& c = GetParam();
    C.PhiStart = c.phiStart * DEG, C.PhiStep = c.phiStep * DEG, C.PhiStop = c.phiStop * DEG;
    C.ThetaStart = c.thetaStart * DEG, C.ThetaStep = c.thetaStep * DEG, C.ThetaStop = c.thetaStop * DEG;
    const RunOutput part = RunOn(m, {I});
    ASSERT_EQ(part.power.size(), 1u);
    EXPECT_NEAR(part.power[0].Pav, Pfull, 1e-9 * Pfull);
}

INSTANTIATE_TEST_SUITE_P(Grids, PartialSky,
                         ::testing::Values(SkyCase{"patch of ten by ten", 0, 5, 45, 0, 5, 45},
                                           SkyCase{"one direction", 90, 0, 90, 45, 0, 45},
                                           SkyCase{"azimuths short of a full turn", 0, 5, 355, 0, 5, 90},
                                           SkyCase{"polar angles short of the horizon", 0, 5, 360, 0, 5, 60},
                                           SkyCase{"polar angles from 10 degrees", 0, 5, 360, 10, 5, 90},
                                           SkyCase{"full turn run backwards", 360, -5, 0, 90, -2.5, 0},
                                           SkyCase{"azimuths run backwards", 360, -5, 0, 0, 2.5, 90},
                                           // Grids that span the sky coarsely.
                                           SkyCase{"two by two over the sky", 0, 360, 360, 0, 90, 90},
                                           SkyCase{"ten by ten over the sky", 0, 10, 360, 0, 10, 90},
                                           SkyCase{"polar step of five degrees", 0, 5, 360, 0, 5, 90},
                                           SkyCase{"azimuth step of ninety degrees", 0, 90, 360, 0, 2.5, 90}),
                         [](const auto& info) { return zt::CaseName(info.param.name); });

// A pattern's records hold the field in their own directions, as a direct
// evaluation gives it, for grids forwards, backwards, offset and cut, and its
// maximum is found there.
TEST_F(RunFarFieldTest, PatternOnTheFixedGridHoldsTheFieldOfItsOwnDirections) {
    Configuration& C = EMSetup::Config;
    struct Case {
        double phiStart, phiStep, phiStop, thetaStart, thetaStep, thetaStop;
    };
    // A short tilted wire: the field varies in azimuth and polar angle.
    ft::Model m;
    Wire* w = m.AddLine({-0.004, -0.002, -0.001}, {0.004, 0.002, 0.003}, ShortDipole::N, 1e-3);
    auto* src = new Source{};
    src->tload = IMPEDANCE;
    src->tsource = VOLTAGE;
    src->Amplitude = 1.0;
    w->PutSource(src, ShortDipole::N / 2);
    std::vector<dComplex> I;
    for (WORD k = 0; k < ShortDipole::N; ++k) I.push_back(dComplex{1.0 + 0.1 * k, 0.05 * k});
    for (const Case& c : {Case{0, 5, 360, 0, 5, 180}, Case{10, 10, 350, 5, 10, 175},
                          Case{360, -5, 0, 180, -5, 0}, Case{90, 0, 90, 0, 2.5, 180}}) {
        C.PhiStart = c.phiStart * DEG, C.PhiStep = c.phiStep * DEG, C.PhiStop = c.phiStop * DEG;
        C.ThetaStart = c.thetaStart * DEG, C.ThetaStep = c.thetaStep * DEG, C.ThetaStop = c.thetaStop * DEG;
        const RunOutput out = RunOn(m, {I});
        ASSERT_EQ(out.dims.size(), 1u);
        const int nphi = out.dims[0].first, ntheta = out.dims[0].second;
        ASSERT_EQ(out.etheta0.size(), size_t(nphi));
        double best = -1.0, phiMax = 0.0, thetaMax = 0.0;
        for (int i = 0; i < nphi; ++i)
            for (int j = 0; j < ntheta; ++j) {
                const double phi = C.PhiStart + i * C.PhiStep, theta = C.ThetaStart + j * C.ThetaStep;
                dComplex Ephi, Etheta;
                ASSERT_TRUE(
                    FarFieldValue(&m.wires, &m.connects, &m.grounds, I.data(), phi, theta, Ephi, Etheta));
                const double scale = std::sqrt(cnorm(Ephi) + cnorm(Etheta)) + 1e-30;
                EXPECT_LT(std::sqrt(cnorm(out.etheta0[i][j] - Etheta)), 1e-12 * scale) << i << " " << j;
                EXPECT_LT(std::sqrt(cnorm(out.ephi0[i][j] - Ephi)), 1e-12 * scale) << i << " " << j;
                const double E2 = cnorm(Ephi) + cnorm(Etheta);
                if (E2 > best) best = E2, phiMax = phi, thetaMax = theta;
            }
        EXPECT_NEAR(out.power[0].PhiMax, phiMax, 1e-12);
        EXPECT_NEAR(out.power[0].ThetaMax, thetaMax, 1e-12);
    }
}

// The records of a run, byte for byte: the two pattern files and the power file.
struct RecordBytes {
    std::string ephi, etheta, power;
    bool operator==(const RecordBytes& o) const {
        return ephi == o.ephi && etheta == o.etheta && power == o.power;
    }
};

RecordBytes RunToBytes(ft::Model& m, const std::vector<dComplex>& currents) {
    RecordBytes bytes;
    ft::RunFarFieldRecords(m, {currents}, [&](const std::filesystem::path& dir) {
        bytes = RecordBytes{zt::ReadFile(dir / "Ephi.tmp"), zt::ReadFile(dir / "Etheta.tmp"),
                            zt::ReadFile(dir / "Poynting.tmp")};
    });
    return bytes;
}

struct ThreadCase {
    const char* name;
    TGround ground;
    TRealGround soil;
};

void PrintTo(const ThreadCase& c, std::ostream* os) { *os << c.name; }

class ThreadCount : public RunFarFieldTest, public ::testing::WithParamInterface<ThreadCase> {
protected:
    void TearDown() override { SetParallelThreads(0); }
};

// The pattern's directions are shared among threads, each with its own
// integrand state: the records must be the same bytes whatever the number of
// threads. The model has a junction, a ground junction over a ground, a helix
// and an arc, with currents of every phase; the grids are a patch and the
// full 5-degree sphere, and the power rule runs on threads as well.
TEST_P(ThreadCount, RecordsDoNotDependOnTheThreadCount) {
    Configuration& C = EMSetup::Config;
    const ThreadCase& c = GetParam();
    C.tground = c.ground;
    C.trealground = c.soil;
    C.GDielr = 10.0;
    C.GConduct = 0.01;
    C.Dielr = 4.0;
    C.Zheight = c.ground == PECGND ? 0.05 : 0.0;
    C.IncWave = true;  // records only: no power check
    ft::Model m;
    const double z0 = c.ground == NONEGND ? -0.3 : 0.0;
    Wire* a = m.AddLine({0.0, 0.0, z0 + 0.3}, {0.2, 0.1, z0 + 0.5}, 5, 1e-3);
    m.AddLine({0.2, 0.1, z0 + 0.5}, {0.1, 0.4, z0 + 0.6}, 4, 1e-3);
    if (c.ground != NONEGND) m.AddLine({-0.2, 0.1, C.Zheight}, {-0.2, 0.1, 0.3}, 5, 1e-3);  // from the ground
    if (c.ground == SUBSTRATE) m.AddLine({0.3, -0.2, 0.0}, {0.6, -0.1, 0.0}, 6, 1e-3);  // on the substrate
    ASSERT_NO_FATAL_FAILURE(ft::AddCurvedWires(m, z0, false));
    ASSERT_NE(a, nullptr);
    ASSERT_TRUE(c.ground == NONEGND || m.wires.AddAllGNDConnect(&m.grounds));
    ASSERT_EQ(m.connects.AllConnects, 1);
    EXPECT_EQ(m.grounds.AllGND > 0, c.ground != NONEGND);
    std::vector<dComplex> I;
    for (WORD k = 0; k < m.Unknowns(); ++k)
        I.push_back(dComplex{std::cos(0.7 * k) * (1.0 + 0.1 * k), std::sin(1.3 * k)});

    struct GridCase {
        double phiStart, phiStep, phiStop, thetaStart, thetaStep, thetaStop;
    };
    for (const GridCase& g : {GridCase{10, 7, 80, 0, 11, 170}, GridCase{0, 5, 360, 0, 5, 180}}) {
        C.PhiStart = g.phiStart * DEG, C.PhiStep = g.phiStep * DEG, C.PhiStop = g.phiStop * DEG;
        C.ThetaStart = g.thetaStart * DEG, C.ThetaStep = g.thetaStep * DEG, C.ThetaStop = g.thetaStop * DEG;
        SetParallelThreads(1);
        const RecordBytes one = RunToBytes(m, I);
        ASSERT_GT(one.ephi.size(), 100u);
        ASSERT_GT(one.power.size(), 0u);
        for (unsigned threads : {2u, 3u, 8u}) {
            SetParallelThreads(threads);
            EXPECT_TRUE(RunToBytes(m, I) == one) << threads << " threads, grid step " << g.phiStep;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Grounds, ThreadCount,
                         ::testing::Values(ThreadCase{"free space", NONEGND, REF_COEFF},
                                           ThreadCase{"perfect ground", PECGND, REF_COEFF},
                                           ThreadCase{"reflection coefficients", REALGND, REF_COEFF},
                                           ThreadCase{"Sommerfeld ground", REALGND, SOM_NORTON},
                                           ThreadCase{"grounded substrate", SUBSTRATE, REF_COEFF}),
                         [](const auto& info) { return zt::CaseName(info.param.name); });

// Where the power goes besides the loads decides the radiated power: a lossy
// ground or a grounded substrate of infinite extent absorbs part of it, a
// perfect ground and free space do not, and lossy lines dissipate power
// that the losses leave out over any ground. The far-field run's power
// check and the currents-only check read that from the same rule the CSV
// summary uses (its own table in tests/engine/CsvSummaryTest.cpp).
TEST_F(RunFarFieldTest, EveryCheckSeesTheSameAbsorber) {
    struct Case {
        const char* name;
        TGround ground;
        bool lossyLines, absorbs;
    };
    const Case cases[] = {
        {"free space", NONEGND, false, false},  {"perfect ground", PECGND, false, false},
        {"lossy ground", REALGND, false, true}, {"grounded substrate", SUBSTRATE, false, true},
        {"lossy lines", NONEGND, true, true},   {"lossy lines over a perfect ground", PECGND, true, true},
    };
    for (const Case& c : cases) {
        Configuration& C = EMSetup::Config;
        C.tground = c.ground;
        C.SlabType = 0;
        C.GDielr = 10.0;
        C.GConduct = 0.01;
        C.Dielr = 1.0;
        ShortDipole d(0.3);
        d.m.lines.LossyTLs = c.lossyLines;
        d.DeliverPower(ShortDipole::RadiatedPower(ft::C0, 1.0), 1.0);
        EXPECT_EQ(PowerAbsorbedBeyondLosses(C, c.lossyLines), c.absorbs) << c.name;

        zt::TempDir dir;
        const std::vector<std::vector<dComplex>> currents{ShortDipole::Currents(1.0)};
        int iCur = ft::WriteCurrents(dir / "current.tmp", currents);
        int iPhi = FileCreate((dir / "Ephi.tmp").string());
        int iThe = FileCreate((dir / "Etheta.tmp").string());
        int iPwr = FileCreate((dir / "Poynting.tmp").string());
        FarFieldChecks far;
        testing::internal::CaptureStdout();
        RunFarField(iCur, iPhi, iThe, iPwr, &d.m.wires, &d.m.connects, &d.m.grounds, &d.m.lines, nullptr,
                    &far);
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(far.absorbing, c.absorbs) << c.name << ", far field";

        const int h = FileOpen((dir / "current.tmp").string(), fmOpenRead);
        const FarFieldChecks alone =
            CheckCurrentsPower(h, &d.m.wires, &d.m.connects, &d.m.grounds, &d.m.lines);
        FileClose(h);
        EXPECT_EQ(alone.absorbing, c.absorbs) << c.name << ", currents alone";
    }
}

// The far zone of a finite slab's edges is not computed: the run says so and
// writes no record rather than a pattern that nothing defines.
TEST_F(RunFarFieldTest, FiniteSlabFailsClearly) {
    for (BYTE slab : {1, 2}) {
        EMSetup::Config.tground = SUBSTRATE;
        EMSetup::Config.SlabType = slab;
        ShortDipole d(0.3);
        d.DeliverPower(ShortDipole::RadiatedPower(ft::C0, 1.0), 1.0);
        const RunOutput out = RunOn(d.m, {ShortDipole::Currents(1.0)});
        EXPECT_FALSE(out.computed);
        EXPECT_NE(out.console.find("Error: The far field over a finite ground slab is not supported."),
                  std::string::npos)
            << out.console;
        EXPECT_TRUE(out.power.empty());
    }
}

TEST(PatternGridCountTest, CountsFromStartStopAndStep) {
    struct Case {
        double start, stop, step;
        int expected;
    } cases[] = {
        {0.0, 6.283185307179586, 0.08726646259971647, 73},
        {0.0, 355.0 * DEG, 5.0 * DEG, 72},
        {0.0, 1.5707963267948966, 0.04363323129985824, 37},
        {0.3, 0.3, 0.0, 1},  // one angle with a zero step
        {0.5, 0.1, 0.1, 1},  // stop before start
        {0.0, kNaN, 0.1, 1},
        {0.0, 1e9, 1e-3, 65535},
        {0.0, 0.3, 0.1, 4},  // 0.3 / 0.1 rounds to just below 3: the last angle is kept
        // Negative steps count like positive ones.
        {90.0 * DEG, 0.0, -10.0 * DEG, 10},
        {360.0 * DEG, 0.0, -5.0 * DEG, 73},
        {0.0, -0.3, -0.1, 4},
        {0.1, 0.5, -0.1, 1},  // stop behind the start
    };
    for (const auto& c : cases) EXPECT_EQ(PatternGridCount(c.start, c.stop, c.step), c.expected) << c.stop;
}

}  // namespace
