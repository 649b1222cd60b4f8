// Load values at the edges of what the load record holds: a value that single
// precision or the impedance formula cannot hold is named at its line and
// builds nothing; every other one builds the circuit it stands for, a short
// or an open across the segment. Oracles: the wire without the load (a
// short) and a load node that carries no current (an open).
#include <gtest/gtest.h>

#include <algorithm>
#include <complex>
#include <string>
#include <vector>

#include "support/CaseNames.h"
#include "support/TestSupport.h"

namespace {

using cplx = std::complex<double>;

// The currents of the record of the first frequency in a .cur file.
std::vector<cplx> Currents(const std::string& bytes) {
    const std::vector<std::vector<cplx>> records = zt::CurrentRecords(bytes);
    return records.empty() ? std::vector<cplx>{} : records.front();
}

struct Loaded {
    zt::RunResult run;
    std::vector<cplx> I;
};

// A half-wave dipole at 299.8 MHz fed on its middle segment, loaded (line 6)
// on segment 5.
Loaded RunDipole(const std::string& load) {
    zt::TempDir dir;
    zt::SetupDeck(dir.path(), dir / "m.nec",
                  "CM loaded dipole\nCE\nGW 1 21 0 0 -0.25 0 0 0.25 0.001\nGE 0\nEX 0 1 11 0 1 0\n" + load +
                      "FR 0 1 0 0 299.8 0\nEN\n");
    Loaded out;
    out.run = zt::RunEngine(dir.path());
    out.I = Currents(zt::ReadFile(dir / "m.cur"));
    return out;
}

enum class Circuit { Short, Open };

struct LimitCase {
    const char* card;
    Circuit acts;  // what the load is across its segment
    bool named;    // reported at its line, building nothing
};

class LoadLimits : public ::testing::TestWithParam<LimitCase> {};

TEST_P(LoadLimits, BuildTheCircuitTheyStandForOrAreNamed) {
    const LimitCase& c = GetParam();
    const Loaded bare = RunDipole("");
    const Loaded got = RunDipole(std::string(c.card) + "\n");
    const std::string named = "Line 6: load value out of range in LD";
    EXPECT_EQ(got.run.out.find(named) != std::string::npos, c.named) << got.run.out;
    EXPECT_EQ(got.run.exitCode, c.named ? 2 : 0) << got.run.out << got.run.err;
    ASSERT_EQ(got.I.size(), 21u);
    ASSERT_EQ(bare.I.size(), 21u);
    double largest = 0.0, apart = 0.0;
    for (std::size_t i = 0; i < bare.I.size(); ++i) {
        largest = std::max(largest, std::abs(bare.I[i]));
        apart = std::max(apart, std::abs(got.I[i] - bare.I[i]));
    }
    ASSERT_GT(largest, 1e-4);
    if (c.acts == Circuit::Short) {
        // As the wire without the load (a named line builds none).
        EXPECT_LE(apart, 1e-9 * largest);
    } else {
        // No current through the load's node, the others changed.
        EXPECT_LE(std::abs(got.I[4]), 1e-9 * largest);
        EXPECT_GT(apart, 0.05 * largest);
    }
}

INSTANTIATE_TEST_SUITE_P(Values, LoadLimits,
                         ::testing::Values(
                             // A parallel inductance below single precision is a short across the
                             // load: left out, it would cut the wire open.
                             LimitCase{"LD 1 1 5 5 0 1e-46 0", Circuit::Short, true},
                             LimitCase{"LD 1 1 5 5 50 1e-46 1e-12", Circuit::Short, true},
                             // held, if only as a subnormal single: a short all the same
                             LimitCase{"LD 1 1 5 5 0 1e-30 0", Circuit::Short, false},
                             LimitCase{"LD 1 1 5 5 50 1e-44 1e-12", Circuit::Short, false},
                             // a parallel inductance or capacitance beyond single precision: an
                             // open branch, or an admittance that overflows
                             LimitCase{"LD 1 1 5 5 0 1e39 0", Circuit::Open, false},
                             LimitCase{"LD 1 1 5 5 1e300 1e300 1e-50", Circuit::Open, false},
                             LimitCase{"LD 1 1 5 5 50 0 1e39", Circuit::Short, true},
                             // a parallel resistance whose conductance is no normal double: an
                             // open while its impedance lies within 1e308, and beyond it too
                             LimitCase{"LD 1 1 5 5 1e308 0 0", Circuit::Open, false},
                             LimitCase{"LD 1 1 5 5 1.7976931348623157e308 0 0", Circuit::Open, false},
                             LimitCase{"LD 1 1 5 5 1e-320 0 0", Circuit::Short, true},
                             // series: a capacitance below single precision is open, an inductance
                             // below it no reactance, a capacitance beyond it a short
                             LimitCase{"LD 0 1 5 5 0 1e-9 1e-50", Circuit::Open, false},
                             LimitCase{"LD 0 1 5 5 0 1e-46 1e30", Circuit::Short, false},
                             LimitCase{"LD 0 1 5 5 0 1e-46 1e39", Circuit::Short, false},
                             LimitCase{"LD 0 1 5 5 0 1e-320 0", Circuit::Short, false},
                             LimitCase{"LD 0 1 5 5 1e300 0 0", Circuit::Open, false},
                             LimitCase{"LD 0 1 5 5 0 1e39 1e-12", Circuit::Short, true},
                             // R + jX as given, in double precision
                             LimitCase{"LD 4 1 5 5 0 1e308", Circuit::Open, false},
                             LimitCase{"LD 4 1 5 5 1e-320 1e-320", Circuit::Short, false}),
                         [](const ::testing::TestParamInfo<LimitCase>& info) {
                             return zt::CaseName(info.param.card);
                         });

// A load of negative resistance gives power at every frequency: efficiency
// and gain may exceed what a passive antenna reaches. It is named under the
// caution by its line, of whatever kind, even where the power check passes;
// the status is unchanged. A load of positive resistance is not named.
struct GivingCase {
    const char* card;
    bool named;
};

class LoadsGivingPower : public ::testing::TestWithParam<GivingCase> {};

TEST_P(LoadsGivingPower, AreNamedUnderTheCaution) {
    const GivingCase& c = GetParam();
    const Loaded got = RunDipole(std::string(c.card) + "\n");
    EXPECT_EQ(got.run.exitCode, 0) << got.run.out;
    const std::string named = "Line 6: the load (LD) has a resistance below zero: it gives power";
    EXPECT_EQ(got.run.out.find(named) != std::string::npos, c.named) << got.run.out;
    EXPECT_EQ(got.run.out.find("CAUTION") != std::string::npos, c.named) << got.run.out;
}

INSTANTIATE_TEST_SUITE_P(
    Cards, LoadsGivingPower,
    ::testing::Values(GivingCase{"LD 4 1 5 5 -1e6 0", true}, GivingCase{"LD 0 1 5 5 -1e6 0 0", true},
                      GivingCase{"LD 0 1 5 5 -1e6 1e-9 1e-12", true},
                      GivingCase{"LD 1 1 5 5 -1e6 1e-6 0", true}, GivingCase{"LD 4 1 5 5 1e6 0", false},
                      GivingCase{"LD 1 1 5 5 1e6 1e-6 0", false}),
    [](const ::testing::TestParamInfo<GivingCase>& info) { return zt::CaseName(info.param.card); });

// A segment takes one load, that of the last LD card on it: the run is that
// of the last card alone, and each card whose load was replaced is named
// under NOT BUILT with the line that replaced it and the segment. Loads on
// other segments are not named; of two conductivities (LD 5), which load no
// segment, the later is named as not built.
struct SecondLoadCase {
    const char* name;
    const char* loads;     // from line 6 on
    const char* standing;  // the cards whose loads stand
    std::vector<std::string> notes;
};

void PrintTo(const SecondLoadCase& c, std::ostream* os) { *os << c.name; }

class SecondLoadOnASegment : public ::testing::TestWithParam<SecondLoadCase> {};

TEST_P(SecondLoadOnASegment, ReplacesTheEarlierAndIsNamed) {
    const SecondLoadCase& c = GetParam();
    const Loaded got = RunDipole(c.loads);
    const Loaded standing = RunDipole(c.standing);
    ASSERT_EQ(standing.run.exitCode, 0) << standing.run.out;
    EXPECT_EQ(got.run.exitCode, c.notes.empty() ? 0 : 2) << got.run.out;
    ASSERT_EQ(got.I.size(), 21u);
    ASSERT_EQ(standing.I.size(), 21u);
    for (std::size_t i = 0; i < got.I.size(); ++i)
        EXPECT_LE(std::abs(got.I[i] - standing.I[i]), 1e-12 * std::abs(standing.I[10])) << i;
    for (const std::string& note : c.notes)
        EXPECT_NE(got.run.out.find(note), std::string::npos) << got.run.out;
    if (c.notes.empty()) {
        EXPECT_EQ(got.run.out.find("replaced"), std::string::npos) << got.run.out;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Decks, SecondLoadOnASegment,
    ::testing::Values(
        SecondLoadCase{
            "TwoResistors",
            "LD 0 1 5 5 50 0 0\nLD 0 1 5 5 30 0 0\n",
            "LD 0 1 5 5 30 0 0\n",
            {"Line 6: LD card's load on segment 5 of the wire of tag 1 in GW of line 3 replaced by "
             "the LD card on line 7: a segment takes one load, that of the later card"}},
        SecondLoadCase{
            "UnlikeKinds",
            "LD 4 1 5 5 50 10\nLD 1 1 5 5 300 1e-7 0\n",
            "LD 1 1 5 5 300 1e-7 0\n",
            {"Line 6: LD card's load on segment 5 of the wire of tag 1 in GW of line 3 replaced by "
             "the LD card on line 7"}},
        SecondLoadCase{
            "ThreeCards",
            "LD 0 1 5 5 50 0 0\nLD 0 1 7 7 20 0 0\nLD 0 1 5 5 30 0 0\nLD 4 1 5 5 10 5\n",
            "LD 0 1 7 7 20 0 0\nLD 4 1 5 5 10 5\n",
            {"Line 6: LD card's load on segment 5 of the wire of tag 1 in GW of line 3 replaced by "
             "the LD card on line 8",
             "Line 8: LD card's load on segment 5 of the wire of tag 1 in GW of line 3 replaced by "
             "the LD card on line 9"}},
        // A line end takes the place of a load on its segment, whichever
        // card comes first.
        SecondLoadCase{
            "LineEndAfterTheLoad",
            "LD 0 1 5 5 50 0 0\nTL 1 5 1 15 50 0.3 0 0 0 0\n",
            "TL 1 5 1 15 50 0.3 0 0 0 0\n",
            {"Line 6: LD card's load on segment 5 of the wire of tag 1 in GW of line 3 replaced by "
             "the end of the line of the TL card on line 7: a line end takes the place of the load"}},
        SecondLoadCase{
            "LineEndBeforeTheLoad",
            "TL 1 15 1 5 50 0.3 0 0 0 0\nLD 0 1 5 5 50 0 0\n",
            "TL 1 15 1 5 50 0.3 0 0 0 0\n",
            {"Line 7: LD card's load on segment 5 of the wire of tag 1 in GW of line 3 replaced by "
             "the end of the line of the TL card on line 6"}},
        SecondLoadCase{"OtherSegments",
                       "LD 0 1 5 5 50 0 0\nLD 0 1 7 7 30 0 0\n",
                       "LD 0 1 5 5 50 0 0\nLD 0 1 7 7 30 0 0\n",
                       {}},
        // A wire takes the first conductivity of its tag.
        SecondLoadCase{
            "Conductivities",
            "LD 5 1 0 0 3.5e7\nLD 5 1 0 0 5.8e7\n",
            "LD 5 1 0 0 3.5e7\n",
            {"Line 7: LD card of type 5 not built: of the LD 5 cards of tag 1 a wire takes only the "
             "first, that on line 6"}}),
    [](const ::testing::TestParamInfo<SecondLoadCase>& info) { return std::string(info.param.name); });

}  // namespace
