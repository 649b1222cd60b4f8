// Setup from the deck's control values: the frequency list, BetaMax, the
// ground model and the far-field grid.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/Setup.h"
#include "records/Configuration.h"

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kC0 = 299792458.0;  // speed of light, m/s

// The twenty control values with the driver's presets for absent cards; the
// values without a preset are filled with junk that setup must not read.
struct Deck {
    // The presets stand for absent cards: Freq 0 for no FR card, GE and GNtype -2 for no ground
    // cards, RP -1 for no pattern card. The 1234, 77 and 99 values are junk, so a test fails if
    // setup reads a value whose card is absent.
    double FreqType = 1234, FreqSteps = 1234, Freq = 0, FreqInc = 1234;
    double GE = -2, GNtype = -2, GNscreen = 77, Epsilon = 77, Sigma = 77, RadialsLength = 77,
           RadialsRadius = 77;
    double RP = -1, Ntheta = 99, Nphi = 99, Theta0 = 99, Phi0 = 99, ThetaInc = 99, PhiInc = 99, Rdist = 99;

    // Sets the four FR values and returns the deck, so a case can chain Deck().FR(...).Apply().
    Deck& FR(double type, double steps, double f, double inc) {
        FreqType = type, FreqSteps = steps, Freq = f, FreqInc = inc;
        return *this;
    }
    // Sets RP to 0 along with the grid. ApplySetup may write back through these fields: zero
    // counts become 1 and Rdist becomes 1 when a ground card is present, and PatternCard checks
    // this on the deck itself.
    Deck& RP0(double nth, double nph, double th0, double ph0, double dth, double dph, double r) {
        RP = 0, Ntheta = nth, Nphi = nph, Theta0 = th0, Phi0 = ph0, ThetaInc = dth, PhiInc = dph, Rdist = r;
        return *this;
    }
    // SetConfigDefaults runs first, so each call starts from the defaults rather than from the
    // previous case. The returned reference is the shared EMSetup::Config, so a later Apply
    // overwrites what an earlier case's reference shows; each loop checks its case before the next
    // call.
    const Configuration& Apply() {
        SetConfigDefaults();
        ApplySetup(FreqType, FreqSteps, Freq, FreqInc, GE, GNtype, GNscreen, Epsilon, Sigma, RadialsLength,
                   RadialsRadius, RP, Ntheta, Nphi, Theta0, Phi0, ThetaInc, PhiInc, Rdist);
        return EMSetup::Config;
    }
};

// Copies the NFreq entries of FreqList so the test can compare the count before it indexes the
// list.
std::vector<double> List(const Configuration& c) {
    return std::vector<double>(c.FreqList, c.FreqList + c.NFreq);
}

struct FreqCase {
    const char* name;
    double type, steps, f, inc;
    TFrequency tfreq;
    std::vector<double> list;
};

class FrequencyList : public ::testing::TestWithParam<FreqCase> {};

TEST_P(FrequencyList, FromFrequencyCard) {
    const FreqCase& k = GetParam();
    Deck d;
    // The card is applied only when f or inc is nonzero. NoCard therefore keeps Freq 0 and must
    // get the 299.8 MHz default.
    if (k.f != 0 || k.inc != 0) d.FR(k.type, k.steps, k.f, k.inc);
    const Configuration& c = d.Apply();
    EXPECT_EQ(c.tfreq, k.tfreq);
    // ASSERT rather than EXPECT, so the loop below never indexes past the end of FreqList.
    ASSERT_EQ(List(c).size(), k.list.size());
    for (std::size_t i = 0; i < k.list.size(); ++i) EXPECT_DOUBLE_EQ(c.FreqList[i], k.list[i]) << i;
}

// Worked counts: 10 steps of 1 MHz from 10 MHz give 11 entries. Multiplying by 0.5 three times
// from 8 MHz gives 8, 4, 2 and 1 MHz. A count of 2.7 steps yields two steps, three entries. A zero
// or negative increment gives a single frequency, while zero steps with an increment is still a
// sweep of one entry.
INSTANTIATE_TEST_SUITE_P(
    Cases, FrequencyList,
    ::testing::Values(FreqCase{"NoCard", 0, 0, 0, 0, FSINGLE, {299800000.0}},
                      FreqCase{"ZeroIncrement", 0, 5, 14, 0, FSINGLE, {14e6}},
                      FreqCase{"NegativeIncrement", 0, 5, 14, -1, FSINGLE, {14e6}},
                      FreqCase{"LinearTenSteps",
                               0,
                               10,
                               10,
                               1,
                               FSWEEP,
                               {10e6, 11e6, 12e6, 13e6, 14e6, 15e6, 16e6, 17e6, 18e6, 19e6, 20e6}},
                      FreqCase{"MultiplicativeTwoSteps", 1, 2, 1, 2, FSWEEP, {1e6, 2e6, 4e6}},
                      FreqCase{"MultiplicativeFalling", 5, 3, 8, 0.5, FSWEEP, {8e6, 4e6, 2e6, 1e6}},
                      FreqCase{"FractionalSteps", 0, 2.7, 100, 10, FSWEEP, {100e6, 110e6, 120e6}},
                      FreqCase{"ZeroSteps", 0, 0, 7, 1, FSWEEP, {7e6}},
                      // A frequency that is no number is not greater than 0: the default.
                      FreqCase{"FrequencyNotANumber", 0, 3, std::nan(""), 1, FSINGLE, {299800000.0}}),
    [](const ::testing::TestParamInfo<FreqCase>& i) { return i.param.name; });

// A LOG sweep's step is the factor: 1 MHz times 2 twice stops at 4 MHz.
TEST(Setup, SweepDescription) {
    struct Case {
        Deck deck;
        TSweep tsweep;
        double start, step, stop;
    } cases[] = {
        {Deck().FR(0, 10, 10, 1), LIN, 10e6, 1e6, 20e6},
        {Deck().FR(1, 2, 1, 2), LOG, 1e6, 2, 4e6},
        // The stop follows the fractional count, beyond the last entry.
        {Deck().FR(0, 2.7, 100, 10), LIN, 100e6, 10e6, 127e6},
    };
    for (Case& k : cases) {
        const Configuration& c = k.deck.Apply();
        EXPECT_EQ(c.tsweep, k.tsweep);
        EXPECT_DOUBLE_EQ(c.FreqStart, k.start);
        EXPECT_DOUBLE_EQ(c.FreqStep, k.step);
        EXPECT_DOUBLE_EQ(c.FreqStop, k.stop);
    }
    // A single frequency keeps the default sweep description.
    const Configuration& c = Deck().FR(0, 3, 14, 0).Apply();
    EXPECT_EQ(c.FreqStart, 1e8);
    EXPECT_EQ(c.FreqStop, 5e8);
}

// 70000 steps are cut to 65535 entries. The last entry, index 65534, is 1 MHz plus 65534 steps of
// 1 kHz.
TEST(Setup, OversizedSweepIsCutAtTheWordCount) {
    const Configuration& c = Deck().FR(0, 70000, 1, 0.001).Apply();
    EXPECT_EQ(c.NFreq, 65535);
    EXPECT_DOUBLE_EQ(c.FreqList[65534], 1e6 + 65534 * 1e3);
}

// BetaMax is the free-space wave number 2 pi f / c of the highest frequency.
TEST(Setup, BetaMaxBelongsToTheHighestFrequency) {
    struct Case {
        Deck deck;
        double fmax;
    } cases[] = {
        {Deck(), 299.8e6},
        {Deck().FR(0, 10, 10, 1), 20e6},
        {Deck().FR(1, 3, 8, 0.5), 8e6},  // falling sweep: the first entry
    };
    for (Case& k : cases) {
        const Configuration& c = k.deck.Apply();
        // The tolerance is relative (1e-9 of BetaMax), since the wave number grows with frequency.
        EXPECT_NEAR(c.BetaMax, 2 * kPi * k.fmax / kC0, 1e-9 * c.BetaMax);
        EXPECT_EQ(c.Dielr, 1);
        EXPECT_EQ(c.FieldMagr, 1);
    }
}

// thetaStop is pi/2 when a ground bounds the pattern to the upper half and pi in free space.
// zeroOhm is true only for GE 1 in these cases.
struct GroundCase {
    const char* name;
    double GE, GNtype;
    TGround tground;
    double thetaStop;
    bool zeroOhm;
};

class GroundAndGrid : public ::testing::TestWithParam<GroundCase> {};

// Epsilon and Sigma are set away from their junk so a real ground can be seen taking them. Any
// other ground keeps the defaults 13 and 0.005. The grid defaults to 5 degree steps in both
// angles.
TEST_P(GroundAndGrid, DefaultGrid) {
    const GroundCase& k = GetParam();
    Deck d;
    d.GE = k.GE;
    d.GNtype = k.GNtype;
    d.Epsilon = 15;
    d.Sigma = 0.01;
    const Configuration& c = d.Apply();
    EXPECT_EQ(c.tground, k.tground);
    EXPECT_EQ(c.bZeroOhmGNDs, k.zeroOhm);
    EXPECT_EQ(c.tfarfield, FULL3D);
    EXPECT_EQ(c.ThetaStart, 0);
    EXPECT_DOUBLE_EQ(c.ThetaStep, 5 * kPi / 180);
    EXPECT_DOUBLE_EQ(c.ThetaStop, k.thetaStop);
    EXPECT_EQ(c.PhiStart, 0);
    EXPECT_DOUBLE_EQ(c.PhiStep, 5 * kPi / 180);
    EXPECT_DOUBLE_EQ(c.PhiStop, 2 * kPi);
    EXPECT_EQ(c.Distance, 1);
    if (k.tground == REALGND) {
        EXPECT_EQ(c.GDielr, 15);
        EXPECT_EQ(c.GConduct, 0.01);
        EXPECT_EQ(c.GMagr, 1);
        EXPECT_EQ(c.Zheight, 0);
    } else {
        EXPECT_EQ(c.GDielr, 13);
        EXPECT_EQ(c.GConduct, 0.005);
    }
}

// GN 1 leaves GE 1's perfect ground in place. GN 0 after GE 0 gives a real ground but keeps the
// full theta range of pi.
INSTANTIATE_TEST_SUITE_P(Cases, GroundAndGrid,
                         ::testing::Values(GroundCase{"PerfectGE1", 1, -2, PECGND, kPi / 2, true},
                                           GroundCase{"PerfectGEMinus1", -1, -2, PECGND, kPi / 2, false},
                                           GroundCase{"FreeSpaceGE0", 0, -2, NONEGND, kPi, false},
                                           GroundCase{"NoGroundCard", -2, -2, NONEGND, kPi, false},
                                           GroundCase{"GE1ThenGN2", 1, 2, REALGND, kPi / 2, true},
                                           GroundCase{"GE0ThenGN0", 0, 0, REALGND, kPi, false},
                                           GroundCase{"GN1ChangesNothing", 1, 1, PECGND, kPi / 2, true}),
                         [](const ::testing::TestParamInfo<GroundCase>& i) { return i.param.name; });

// GN type 0 selects REF_COEFF, 2 selects SOM_WAIT and 3 selects RAD_SCREEN. Only the radial screen
// takes the card's radial count and length; the others keep 120 and 0.25.
TEST(Setup, RealGroundMethodByKind) {
    struct Case {
        double GNtype;
        TRealGround method;
    } cases[] = {{0, REF_COEFF}, {2, SOM_WAIT}, {3, RAD_SCREEN}};
    for (const Case& k : cases) {
        Deck d;
        d.GE = 1;
        d.GNtype = k.GNtype;
        d.GNscreen = 16, d.RadialsLength = 5.5, d.RadialsRadius = 0.002, d.Epsilon = 4, d.Sigma = 0.001;
        const Configuration& c = d.Apply();
        EXPECT_EQ(c.trealground, k.method) << k.GNtype;
        EXPECT_EQ(c.RadialsNumber, k.method == RAD_SCREEN ? 16 : 120);
        EXPECT_EQ(c.RadialsLength, k.method == RAD_SCREEN ? 5.5 : 0.25);
    }
}

struct GridCase {
    const char* name;
    double ntheta, nphi;
    TFarField kind;
};

class PatternCard : public ::testing::TestWithParam<GridCase> {};

// One theta gives HORIZONTAL, one phi gives VERTICAL, and both one or both many give FULL3D. For
// example, 19 thetas from 10 degrees in 5 degree steps stop at 100 degrees. Rdist 0 is passed and
// expected back as 1.
TEST_P(PatternCard, KindAndAngles) {
    const GridCase& k = GetParam();
    // The pattern card counts with any ground card, whatever ground it names.
    for (double GE : {0.0, 1.0, -1.0}) {
        Deck d;
        d.GE = GE;
        d.RP0(k.ntheta, k.nphi, 10, 20, 5, 2.5, 0);
        const Configuration& c = d.Apply();
        EXPECT_EQ(c.tfarfield, k.kind) << GE;
        const double nth = k.ntheta == 0 ? 1 : k.ntheta, nph = k.nphi == 0 ? 1 : k.nphi;
        EXPECT_EQ(d.Ntheta, nth);
        EXPECT_EQ(d.Nphi, nph);
        EXPECT_EQ(d.Rdist, 1);
        EXPECT_EQ(c.Distance, 1);
        EXPECT_DOUBLE_EQ(c.ThetaStart, 10 * kPi / 180);
        EXPECT_DOUBLE_EQ(c.ThetaStop, (10 + (nth - 1) * 5) * kPi / 180);
        EXPECT_DOUBLE_EQ(c.PhiStart, 20 * kPi / 180);
        EXPECT_DOUBLE_EQ(c.PhiStop, (20 + (nph - 1) * 2.5) * kPi / 180);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, PatternCard,
                         ::testing::Values(GridCase{"OnePolarAngle", 1, 73, HORIZONTAL},
                                           GridCase{"OneAzimuth", 37, 1, VERTICAL},
                                           GridCase{"OneDirection", 1, 1, FULL3D},
                                           GridCase{"Sphere", 19, 73, FULL3D},
                                           GridCase{"ZeroAzimuthsBecomeOne", 37, 0, VERTICAL}),
                         [](const ::testing::TestParamInfo<GridCase>& i) { return i.param.name; });

// GE stays at its absent preset of -2, so the RP card is dropped. The default full grid stays, and
// the deck's Rdist of 100 is not rewritten.
TEST(Setup, PatternCardWithoutGroundCardIsIgnored) {
    Deck d;
    d.RP0(1, 73, 10, 20, 5, 2.5, 100);
    const Configuration& c = d.Apply();
    EXPECT_EQ(c.tfarfield, FULL3D);
    EXPECT_EQ(c.ThetaStart, 0);
    EXPECT_DOUBLE_EQ(c.ThetaStop, kPi);
    EXPECT_EQ(c.Distance, 1);
    EXPECT_EQ(d.Rdist, 100);
}

// ApplySetup is called directly, not through Apply, whose SetConfigDefaults would reset these
// values. This shows that ApplySetup itself forces the solver settings, overriding the values
// planted just before it.
TEST(Setup, FixedSolverSettings) {
    SetConfigDefaults();
    Configuration& c = EMSetup::Config;
    c.bNGF = true, c.TakeLoads = false, c.RefImpedance = 75, c.QuadTol = 1, c.SizeThreshold = 1, c.X0 = 3;
    Deck d;
    ApplySetup(d.FreqType, d.FreqSteps, d.Freq, d.FreqInc, d.GE, d.GNtype, d.GNscreen, d.Epsilon, d.Sigma,
               d.RadialsLength, d.RadialsRadius, d.RP, d.Ntheta, d.Nphi, d.Theta0, d.Phi0, d.ThetaInc,
               d.PhiInc, d.Rdist);
    EXPECT_FALSE(c.bNGF);
    EXPECT_TRUE(c.TakeLoads && c.TakeResistivity && c.TakeCoating && c.bExactKernel);
    EXPECT_FALSE(c.bSetInputPower);
    EXPECT_EQ(c.SetInputPower, 1000);
    EXPECT_EQ(c.RefImpedance, 50);
    EXPECT_EQ(c.QuadTol, 0.01);
    EXPECT_EQ(c.InteractDist, 0.1);
    EXPECT_EQ(c.SizeThreshold, 4000);
    EXPECT_EQ(c.X0, 0);
}

}  // namespace
