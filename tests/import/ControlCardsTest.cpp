// FR, IW, GE, GN, RP, NF and XQ cards: control values and run settings.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "ImportTestSupport.h"
#include "support/CaseNames.h"
#include "support/GridCases.h"

namespace {

constexpr double PI = 3.141592653589793;

struct FrCase {
    const char* deck;
    double type, steps, freq, inc;
    const char* errors;
};

class FrequencyCard : public ::testing::TestWithParam<FrCase> {};

TEST_P(FrequencyCard, ValuesAndMessages) {
    const FrCase& c = GetParam();
    it::Import imp(c.deck);
    EXPECT_EQ(imp.Errors(), c.errors) << c.deck;
    EXPECT_EQ(imp.m.values.FreqType, c.type) << c.deck;
    EXPECT_EQ(imp.m.values.FreqSteps, c.steps) << c.deck;
    EXPECT_EQ(imp.m.values.Freq, c.freq) << c.deck;
    EXPECT_EQ(imp.m.values.FreqInc, c.inc) << c.deck;
}

INSTANTIATE_TEST_SUITE_P(
    Cards, FrequencyCard,
    ::testing::Values(
        FrCase{"", 0, 0, 0, 0, ""}, FrCase{"FR 0 1 0 0 14.2\n", 0, 1, 14.2, -1, ""},
        FrCase{"FR 0 1 0 0 14.2 0\n", 0, 1, 14.2, 0, ""},
        // no step after the first: one frequency, with or without a step or factor
        FrCase{"FR 0 0 0 0 14.2\n", 0, 0, 14.2, -1, ""}, FrCase{"FR 0 0 0 0 14.2 10\n", 0, 0, 14.2, 10, ""},
        FrCase{"FR 1 0 0 0 14.2\n", 1, 0, 14.2, -1, ""}, FrCase{"FR 0 0 0 0 14.2 0\n", 0, 0, 14.2, 0, ""},
        // a card that is reported changes no value
        FrCase{"FR 1 1 0 0 14.2\n", 0, 0, 0, 0, "Line 1: invalid frequency multiplication factor in FR\r\n"},
        FrCase{"FR 0 5 0 0 -3 1\n", 0, 0, 0, 0, "Line 1: invalid frequency in FR\r\n"},
        FrCase{"FR 0 5 0 0 14 -0.5\n", 0, 0, 0, 0, "Line 1: invalid frequency increment in FR\r\n"},
        FrCase{"FR 0 2 0 0 7 1\nFR 0 5 0 0 14 -0.5\n", 0, 2, 7, 1,
               "Line 2: invalid frequency increment in FR\r\n"},
        // -1 written out is a step below zero like -0.5, not a missing field
        FrCase{"FR 0 5 0 0 14 -1\n", 0, 0, 0, 0, "Line 1: invalid frequency increment in FR\r\n"},
        FrCase{"FR 0 1 0 0 14 -1\n", 0, 0, 0, 0, "Line 1: invalid frequency increment in FR\r\n"},
        // with no step after the first, the step is never used, whatever its sign
        FrCase{"FR 0 0 0 0 30 -1\n", 0, 0, 30, -1, ""}, FrCase{"FR 0 0 0 0 30 -2\n", 0, 0, 30, -2, ""},
        FrCase{"FR 0 10 0 0 14 0.1 more text\n", 0, 10, 14, 0.1, ""},
        FrCase{"FR 1 3 0 0 10 2\n", 1, 3, 10, 2, ""},
        FrCase{"FR 0 10 0 0 14 0.1\nFR 0 1 0 0 x\n", 0, 10, 14, 0.1,
               "Line 2: field 5 of FR is 'x', not a number\r\n"},
        FrCase{"FR 0 1 0 0 7\nFR 0 3 0 0 21 1\n", 0, 3, 21, 1, ""},
        FrCase{"FR 0 1 0 0 14.2 \n", 0, 1, 14.2, -1, ""},
        FrCase{"FR 0 1 0 0 14.2,\n", 0, 0, 0, 0, "Line 1: incomplete FR command\r\n"},
        // a step count that would wrap the 16-bit frequency count changes nothing
        FrCase{"FR 0 2 0 0 7 1\nFR 0 70000 0 0 14 0.001\n", 0, 2, 7, 1,
               "Line 2: too many frequency steps in FR (at most 65534 steps after the first frequency, 65535 "
               "frequencies)\r\n"},
        FrCase{"FR 0 2 0 0 7 1\nFR 0 -4 0 0 14 1\n", 0, 2, 7, 1,
               "Line 2: invalid number of frequency steps in FR\r\n"},
        FrCase{"FR 0 2 0 0 7 1\nFR 0 -4 0 0 14\n", 0, 2, 7, 1,
               "Line 2: invalid number of frequency steps in FR\r\n"},
        FrCase{"FR 0 2 0 0 7 1\nFR 0 -4 0 0 x 1\n", 0, 2, 7, 1,
               "Line 2: field 5 of FR is 'x', not a number\r\n"},
        // without a step the count is never used: the card stands as read
        FrCase{"FR 0 2 0 0 7 1\nFR 0 -4 0 0 14 0\n", 0, -4, 14, 0, ""},
        FrCase{"FR 0 70000 0 0 14\n", 0, 70000, 14, -1, ""},
        FrCase{"FR 0 65534 0 0 1 0.001\n", 0, 65534, 1, 0.001, ""},
        // frequencies whose wave number the kernels cannot take leave the
        // earlier values: 1e-100 to 1e100 MHz are usable
        FrCase{"FR 0 1 0 0 1e303\n", 0, 0, 0, 0, "Line 1: frequency out of range in FR\r\n"},
        FrCase{"FR 0 1 0 0 1e-300\n", 0, 0, 0, 0, "Line 1: frequency out of range in FR\r\n"},
        FrCase{"FR 0 2 0 0 7 1\nFR 1 2 0 0 100 1e300\n", 0, 2, 7, 1,
               "Line 2: frequency out of range in FR\r\n"},
        FrCase{"FR 0 2 0 0 7 1\nFR 1 3 0 0 1e-98 0.1\n", 0, 2, 7, 1,
               "Line 2: frequency out of range in FR\r\n"},
        FrCase{"FR 0 2 0 0 7 1\nFR 0 3 0 0 5e99 2e99\n", 0, 2, 7, 1,
               "Line 2: frequency out of range in FR\r\n"},
        FrCase{"FR 0 2 0 0 7 1\nFR 0 1 0 0 1e300 0\n", 0, 2, 7, 1,
               "Line 2: frequency out of range in FR\r\n"},
        // a card already reported keeps its own message
        FrCase{"FR 0 2 0 0 7 1\nFR 1 1 0 0 1e300\n", 0, 2, 7, 1,
               "Line 2: invalid frequency multiplication factor in FR\r\n"},
        FrCase{"FR 0 1 0 0 1e100\n", 0, 1, 1e100, -1, ""},
        FrCase{"FR 0 1 0 0 2e-100\n", 0, 1, 2e-100, -1, ""},
        FrCase{"FR 1 3 0 0 1e-97 0.1\n", 1, 3, 1e-97, 0.1, ""}),
    [](const ::testing::TestParamInfo<FrCase>& info) { return zt::CaseName(info.param.deck); });

TEST(IncidentWaveCard, WritesTheConfigurationOnlyWhenComplete) {
    {
        it::Import none("");
        EXPECT_FALSE(EMSetup::Config.IncWave);
        EXPECT_EQ(EMSetup::Config.IncTheta, PI / 2);
    }
    it::Import imp("IW 2 0.5 45 90 60 30\n");
    ASSERT_EQ(imp.Errors(), "");
    const Configuration& c = EMSetup::Config;
    EXPECT_TRUE(c.IncWave);
    EXPECT_EQ(c.Emajor, 2);
    EXPECT_EQ(c.AxialRatio, 0.5);
    EXPECT_DOUBLE_EQ(c.DeltaRef, PI / 4);
    EXPECT_DOUBLE_EQ(c.Gamma, PI / 2);
    EXPECT_DOUBLE_EQ(c.IncTheta, PI / 3);
    EXPECT_DOUBLE_EQ(c.IncPhi, PI / 6);
    for (const auto& [bad, error] :
         {std::pair{"IW 2 0.5 45 90 x 30\n", "Line 2: field 5 of IW is 'x', not a number\r\n"},
          std::pair{"IW 2 0.5 45 90 60\n", "Line 2: incomplete IW command\r\n"},
          std::pair{"IW 1e308 0 0 0 90 0\n", "Line 2: wave amplitude out of range in IW\r\n"}}) {
        it::Import b(std::string("IW 3 0 0 0 90 0\n") + bad);
        EXPECT_EQ(b.Errors(), error) << bad;
        EXPECT_EQ(EMSetup::Config.Emajor, 3) << bad;
        EXPECT_DOUBLE_EQ(EMSetup::Config.IncTheta, PI / 2) << bad;
    }
}

struct GroundCase {
    const char* deck;
    double GE, GNtype, GNscreen, Epsilon, Sigma, RadialsLength, RadialsRadius;
    const char* errors;
};

class GroundCards : public ::testing::TestWithParam<GroundCase> {};

TEST_P(GroundCards, ValuesAndMessages) {
    const GroundCase& c = GetParam();
    it::Import imp(c.deck);
    const it::Controls& v = imp.m.values;
    EXPECT_EQ(imp.Errors(), c.errors) << c.deck;
    EXPECT_EQ(v.GE, c.GE) << c.deck;
    EXPECT_EQ(v.GNtype, c.GNtype) << c.deck;
    EXPECT_EQ(v.GNscreen, c.GNscreen) << c.deck;
    EXPECT_EQ(v.Epsilon, c.Epsilon) << c.deck;
    EXPECT_EQ(v.Sigma, c.Sigma) << c.deck;
    EXPECT_EQ(v.RadialsLength, c.RadialsLength) << c.deck;
    EXPECT_EQ(v.RadialsRadius, c.RadialsRadius) << c.deck;
}

INSTANTIATE_TEST_SUITE_P(
    Cards, GroundCards,
    ::testing::Values(
        GroundCase{"", -2, -2, 0, 0, 0, 0, 0, ""}, GroundCase{"GE\n", 0, -2, 0, 0, 0, 0, 0, ""},
        GroundCase{"GE x\n", 0, -2, 0, 0, 0, 0, 0, ""}, GroundCase{"GE 1 0 0\n", 1, -2, 0, 0, 0, 0, 0, ""},
        // a type that is no number, as a NaN or an overflow, means free space too, silently
        GroundCase{"GE 1\nGE nan\n", 0, -2, 0, 0, 0, 0, 0, ""},
        GroundCase{"GE 1\nGE 1e400\n", 0, -2, 0, 0, 0, 0, 0, ""},
        // a type that is reported leaves the ground of the cards above it
        GroundCase{"GE 0.5\n", -2, -2, 0, 0, 0, 0, 0, "Line 1: type in GE must be -1, 0 or 1\r\n"},
        GroundCase{"GE 2\n", -2, -2, 0, 0, 0, 0, 0, "Line 1: type in GE must be -1, 0 or 1\r\n"},
        GroundCase{"GE 1\nGE 2\n", 1, -2, 0, 0, 0, 0, 0, "Line 2: type in GE must be -1, 0 or 1\r\n"},
        // the one-field GN forms override the GE cards
        GroundCase{"GE 1\nGN -1\n", 0, -1, 0, 0, 0, 0, 0, ""},
        GroundCase{"GN 1\nGE 0\n", 1, 1, 0, 0, 0, 0, 0, ""},
        GroundCase{"GE -1\nGN 1 0 0 0 0 0\n", -1, 1, 0, 0, 0, 0, 0, ""},
        // an incomplete card leaves the ground of the cards above it
        GroundCase{"GE 1\nGN 2\n", 1, -2, 0, 0, 0, 0, 0, "Line 2: incomplete GN command\r\n"},
        GroundCase{"GN 2 0 0 0 13 0.005\nGN 2 0 0 0 13\n", -2, 2, 0, 13, 0.005, 0, 0,
                   "Line 2: incomplete GN command\r\n"},
        GroundCase{"GE 1\nGN 2 0 0 0 13 0.005\n", 1, 2, 0, 13, 0.005, 0, 0, ""},
        GroundCase{"GE 1\nGN 0 0 0 0 13 0.005\n", 1, 0, 0, 13, 0.005, 0, 0, ""},
        GroundCase{"GE 1\nGN 2 120 0 0 13 0.005 10 0.001\n", 1, 3, 120, 13, 0.005, 10, 0.001, ""},
        GroundCase{"GN 2 0 0 0 13 0.005 \n", -2, 2, 0, 13, 0.005, 0, 0, ""},
        GroundCase{"GN 2 0 0 0 13 0.005,\n", -2, -2, 0, 0, 0, 0, 0, "Line 1: incomplete GN command\r\n"},
        GroundCase{"GN 2 0 0 0 13\n", -2, -2, 0, 0, 0, 0, 0, "Line 1: incomplete GN command\r\n"},
        // a card that fails a check leaves the ground of the card before it
        GroundCase{"GN 2 0 0 0 13 0.005\nGN 2 0 0 0 13 0\n", -2, 2, 0, 13, 0.005, 0, 0,
                   "Line 2: invalid conductivity in GN\r\n"},
        GroundCase{"GN 0 4 0 0 -1 -1 0 0\n", -2, -2, 0, 0, 0, 0, 0,
                   "Line 1: invalid relative permittivity in GN\r\n"},
        GroundCase{"GN 2 120 0 0 13 0.005 10 0\n", -2, -2, 0, 0, 0, 0, 0,
                   "Line 1: invalid radial wire radius in GN\r\n"},
        GroundCase{"GN 2 120 0 0 13 0.005\n", -2, -2, 0, 0, 0, 0, 0,
                   "Line 1: invalid radials length in GN\r\n"},
        GroundCase{"GN 2 -1 0 0 13 0.005\n", -2, -2, 0, 0, 0, 0, 0,
                   "Line 1: invalid number of radials in GN\r\n"},
        GroundCase{"GN 5 0 0 0 13 0.005\n", -2, -2, 0, 0, 0, 0, 0,
                   "Line 1: invalid type of ground in GN\r\n"},
        GroundCase{"GN 2 0 0 0 13 0.005\nGN 3 0 0 0 13 0.005\n", -2, 2, 0, 13, 0.005, 0, 0,
                   "Line 2: invalid type of ground in GN\r\n"},
        // the radial pair of an earlier card stays when the line ends after the conductivity
        GroundCase{"GN 2 8 0 0 13 0.005 5 0.002\nGN 2 16 0 0 10 0.01\n", -2, 3, 16, 10, 0.01, 5, 0.002, ""}),
    [](const ::testing::TestParamInfo<GroundCase>& info) { return zt::CaseName(info.param.deck); });

TEST(PatternCard, ValuesStepsAndIncompleteCards) {
    it::Import imp("RP 0 19 37 x 0 0 0 0 100\n");
    ASSERT_EQ(imp.Errors(), "");
    const it::Controls& v = imp.m.values;
    EXPECT_EQ(v.RP, 0);
    EXPECT_EQ(v.Ntheta, 19);
    EXPECT_EQ(v.Nphi, 37);
    EXPECT_EQ(v.ThetaInc, 5);
    EXPECT_EQ(v.PhiInc, 5);
    EXPECT_EQ(v.Rdist, 100);
    it::Import two("RP 0 19 37 0 0 0 10 10 0\nRP 0 3 4 0 10 20 30 40 50\n");
    EXPECT_EQ(two.m.values.Ntheta, 3);
    EXPECT_EQ(two.m.values.Phi0, 20);
    EXPECT_EQ(two.m.values.PhiInc, 40);
    for (const auto& [bad, error] :
         {std::pair{"RP 0 19 37 0 0 0 10 10\n", "Line 2: incomplete RP command\r\n"},
          std::pair{"RP 0 19 37\n", "Line 2: incomplete RP command\r\n"},
          std::pair{"RP 0 19 37 0 0 0 10 10 y\n", "Line 2: field 9 of RP is 'y', not a number\r\n"}}) {
        // a card that is reported leaves the grid of the card above it
        it::Import b(std::string("RP 0 19 37 0 0 0 10 10 0\n") + bad);
        EXPECT_EQ(b.Errors(), error) << bad;
        EXPECT_EQ(b.m.values.RP, 0) << bad;
        EXPECT_EQ(b.m.values.Ntheta, 19) << bad;
        EXPECT_EQ(b.m.values.PhiInc, 10) << bad;
        // and without one the default grid
        it::Import alone(std::string("CM\n") + bad);
        EXPECT_EQ(alone.m.values.RP, -1) << bad;
    }
}

TEST(NearFieldCard, SphericalGridOfTheWorkedExample) {
    it::Import imp("NF 2 0 0 0 1 0 0 1 10 15 5 90 345\n");
    ASSERT_EQ(imp.Errors(), "");
    const Configuration& c = EMSetup::Config;
    EXPECT_EQ(c.tnearfield, SPHERICAL);
    EXPECT_EQ(c.Nx, 5);
    EXPECT_EQ(c.Ny, 10);
    EXPECT_EQ(c.Nz, 24);
    EXPECT_EQ(c.Xstart, 1);
    EXPECT_EQ(c.Xstop, 5);
    EXPECT_DOUBLE_EQ(c.Ystep, PI / 18);
    EXPECT_DOUBLE_EQ(c.Ystop, PI / 2);
    EXPECT_DOUBLE_EQ(c.Zstep, 15 * PI / 180);
}

TEST(NearFieldCard, CountsAndGridKinds) {
    struct Case {
        const char* card;
        int type;
        int nx, ny, nz;
        double ystep;
    };
    for (const Case& c : {Case{"NF 0 1 2 3 0 0 0 2 1 1 5 0 0", 0, 3, 1, 1, 1},
                          Case{"NF 0 1 2 3 0 0 0 2 1 1 6 0 0", 0, 4, 1, 1, 1},
                          Case{"NF 1 0 0 0 1 0 0 1 90 1 3 270 0", 1, 3, 4, 1, PI / 2},
                          Case{"NF 1.7 0 0 0 1 0 0 1 90 1 3 270 0", 1, 3, 4, 1, PI / 2},
                          Case{"NF 0 0 0 0 5 0 0 -1 0 0 1 0 0", 0, 5, 1, 1, 0},
                          Case{"NF 0 0 0 0 0 0 0 0 0 0 0 0 0", 0, 1, 1, 1, 0}}) {
        it::Import imp(std::string(c.card) + "\n");
        ASSERT_EQ(imp.Errors(), "") << c.card;
        const Configuration& cf = EMSetup::Config;
        EXPECT_EQ(cf.tnearfield, c.type) << c.card;
        EXPECT_EQ(cf.Nx, c.nx) << c.card;
        EXPECT_EQ(cf.Ny, c.ny) << c.card;
        EXPECT_EQ(cf.Nz, c.nz) << c.card;
        EXPECT_DOUBLE_EQ(cf.Ystep, c.ystep) << c.card;
        EXPECT_EQ(cf.Xf, c.type == 0 && c.card[5] == '1' ? 1 : 0) << c.card;
    }
}

// Every axis of every grid kind counts its points to within a rounding of
// the stop: a stop that the steps reach in decimal is the last point, even
// where the binary quotient falls just short of it.
TEST(NearFieldCard, EveryAxisKeepsAStopReachedToWithinARounding) {
    for (const zt::GridAxisCase& c : zt::GridAxisCases()) {
        for (int type = 0; type <= 2; ++type) {
            for (int axis = 0; axis < 3; ++axis) {
                // The other two axes hold one point each.
                std::string start[3] = {"0", "0", "0"}, step[3] = {"1", "1", "1"}, stop[3] = {"0", "0", "0"};
                start[axis] = c.start;
                step[axis] = c.step;
                stop[axis] = c.stop;
                const std::string card = "NF " + std::to_string(type) + " 0 0 0 " + start[0] + " " +
                                         start[1] + " " + start[2] + " " + step[0] + " " + step[1] + " " +
                                         step[2] + " " + stop[0] + " " + stop[1] + " " + stop[2];
                it::Import imp(card + "\n");
                ASSERT_EQ(imp.Errors(), "") << card;
                const Configuration& cf = EMSetup::Config;
                const int counts[3] = {cf.Nx, cf.Ny, cf.Nz};
                for (int k = 0; k < 3; ++k) EXPECT_EQ(counts[k], k == axis ? c.count : 1) << card;
            }
        }
    }
}

TEST(NearFieldCard, BadGridsChangeNothing) {
    for (const char* bad : {"NF 0 0 0 0 0 0 0 0 1 1 5 1 1",     // a zero step that never arrives
                            "NF 0 0 0 0 5 0 0 1 1 1 0 1 1",     // a stop before the start
                            "NF 0 0 0 0 0 0 0 1e-5 1 1 1 1 1",  // more than 65535 points
                            "NF 3 0 0 0 0 0 0 1 1 1 1 1 1",     // no such grid
                            "NF -1 0 0 0 0 0 0 1 1 1 1 1 1", "NF 1e300 0 0 0 0 0 0 1 1 1 1 1 1"}) {
        it::Import imp(std::string("NF 0 7 0 0 0 0 0 1 1 1 2 2 2\n") + bad + "\n");
        EXPECT_EQ(imp.Errors(), "Line 2: invalid near-field grid in NF\r\n") << bad;
        EXPECT_EQ(EMSetup::Config.Xf, 7) << bad;
        EXPECT_EQ(EMSetup::Config.Nx, 3) << bad;
    }
    it::Import twelve("NF 0 7 0 0 0 0 0 1 1 1 2 2 2\nNF 0 0 0 0 0 0 0 1 1 1 2 2\n");
    EXPECT_EQ(twelve.Errors(), "Line 2: incomplete NF command\r\n");
    EXPECT_EQ(EMSetup::Config.Xf, 7);
}

TEST(PatternCard, CountsBelowOneAndGridsTooLargeLeaveTheGridAbove) {
    struct Case {
        const char* card;
        const char* error;  // "" when the card stands
    };
    // A pattern direction holds two complex components, 32 bytes: 65535 x 512
    // directions fit in 1 GiB, 65535 x 513 do not.
    for (const Case& c :
         {Case{"RP 0 -5 -3 0 0 0 5 5 1", "Line 2: invalid number of angles in RP\r\n"},
          Case{"RP 0 19 -1 0 0 0 5 5 1", "Line 2: invalid number of angles in RP\r\n"},
          Case{"RP 0 0.5 37 0 0 0 5 5 1", "Line 2: invalid number of angles in RP\r\n"},
          Case{"RP 0 65535 65535 0 0 0 0.001 0.001 1", "Line 2: pattern grid too large in RP\r\n"},
          Case{"RP 0 65535 513 0 0 0 0.001 0.001 1", "Line 2: pattern grid too large in RP\r\n"},
          Case{"RP 0 513 70000 0 0 0 0.001 0.001 1", "Line 2: pattern grid too large in RP\r\n"},
          Case{"RP 0 65535 512 0 0 0 0.001 0.001 1", ""}, Case{"RP 0 0 0 0 0 0 5 5 1", ""},
          Case{"RP 0 1 1 0 0 0 5 5 1", ""}}) {
        it::Import imp(std::string("RP 0 19 37 0 0 0 10 10 1\n") + c.card + "\n");
        EXPECT_EQ(imp.Errors(), c.error) << c.card;
        EXPECT_EQ(imp.m.values.RP, 0) << c.card;
        if (*c.error) {
            EXPECT_EQ(imp.m.values.Ntheta, 19) << c.card;
        }
        // without a card above it, the default grid
        it::Import alone(std::string(c.card) + "\n");
        EXPECT_EQ(alone.m.values.RP, *c.error ? -1 : 0) << c.card;
    }
}

TEST(NearFieldCard, GridsTooLargeToHoldChangeNothing) {
    // A near-field point holds three complex components, 48 bytes: 65535 x
    // 341 points fit in 1 GiB, 65535 x 342 do not.
    for (const char* bad : {"NF 0 0 0 0 0 0 0 1 1 1 65534 65534 65534", "NF 0 0 0 0 0 0 0 1 1 1 65534 341 0",
                            "NF 2 0 0 0 1 0 0 1 0.002 0.01 2000 90 360"}) {
        it::Import imp(std::string("NF 0 7 0 0 0 0 0 1 1 1 2 2 2\n") + bad + "\n");
        EXPECT_EQ(imp.Errors(), "Line 2: near-field grid too large in NF\r\n") << bad;
        EXPECT_EQ(EMSetup::Config.Xf, 7) << bad;
        EXPECT_EQ(EMSetup::Config.Nx, 3) << bad;
    }
    it::Import fits("NF 0 0 0 0 0 0 0 1 1 1 65534 340 0\n");
    EXPECT_EQ(fits.Errors(), "");
    EXPECT_EQ(EMSetup::Config.Nx, 65535);
    EXPECT_EQ(EMSetup::Config.Ny, 341);
}

TEST(NearFieldCard, RefusedGridIsNotComputedOnAnotherGrid) {
    struct Case {
        const char* deck;
        double xq;
    };
    const char* bad = "NF 0 0 0 0 0 0 0 0 1 1 5 1 1\n";  // a zero step that never arrives
    const char* huge = "NF 0 0 0 0 0 0 0 1 1 1 65534 65534 65534\n";
    const char* good = "NF 0 0 0 0 0 0 0 1 1 1 2 2 2\n";
    // Incomplete (the ten-field layout of another engine): it names no grid.
    // A reported card leaves the grid of a card above it; without one the
    // near field is not computed, unless a later card gives a grid.
    const char* twelve = "NF 0 1 1 1 0.1 0.2 0.3 0 0 0\n";
    for (const Case& c : {Case{"", 2}, Case{"@b", 0}, Case{"@h", 0}, Case{"@g@b", 2}, Case{"@b@g", 2},
                          Case{"@b@t", 0}, Case{"@g@t", 2}, Case{"@t", 0}, Case{"@t@g", 2}}) {
        std::string deck;
        for (const char* k = c.deck; *k; k += 2)
            deck += k[1] == 'b' ? bad : k[1] == 'h' ? huge : k[1] == 'g' ? good : twelve;
        it::Import withXq2(deck + "XQ 2\n");
        EXPECT_EQ(withXq2.m.values.XQ, c.xq) << deck;
        // Only the near field is withdrawn: the far field and no field stay as asked.
        it::Import withXq1(deck + "XQ 1\n");
        EXPECT_EQ(withXq1.m.values.XQ, 1) << deck;
    }
}

TEST(RunCard, SelectorValues) {
    struct Case {
        const char* deck;
        double xq;
    };
    // Every number is taken as it stands, without a message (only 1 and 2
    // select a field); a field that is no number, a NaN included, gives 0.
    for (const Case& c :
         {Case{"", 1}, Case{"XQ\n", 0}, Case{"XQ x\n", 0}, Case{"XQ 2\n", 2}, Case{"XQ 3\n", 3},
          Case{"XQ 2\nXQ 1\n", 1}, Case{"XQ 2\nXQ nan\n", 0}, Case{"XQ 5\n", 5}, Case{"XQ -1\n", -1}}) {
        it::Import imp(c.deck);
        EXPECT_EQ(imp.Errors(), "") << c.deck;
        EXPECT_EQ(imp.m.values.XQ, c.xq) << c.deck;
    }
}

}  // namespace
