// The currents of the fill's own rules against the same method with every
// piece integral taken adaptively to 1e-10: within 1e-6 of the largest
// current, on models whose pieces are long against the wavelength (where a
// near piece reaches farther than the closed form's series serves) and on
// the decks this repository ships. Each solve runs under a time limit, so a
// fill that never ends fails its test.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <ostream>
#include <string>

#include "support/ConvergedRun.h"

namespace {

// Far beyond what any of these solves takes, short of a hang.
constexpr double kTimeLimit = 60.0;

// Both solutions of one deck, each under the time limit.
double ErrorAgainstConverged(const std::string& deck, const std::string& name) {
    zt::DeckCurrents run, reference;
    {
        const zt::Deadline limit(kTimeLimit, "the fill's rules on " + name);
        ::testing::internal::CaptureStdout();
        run = zt::SolveDeck(deck, false);
        ::testing::internal::GetCapturedStdout();
    }
    {
        const zt::Deadline limit(kTimeLimit, "the adaptive rule on " + name);
        ::testing::internal::CaptureStdout();
        reference = zt::SolveDeck(deck, true, 1e-10);
        ::testing::internal::GetCapturedStdout();
    }
    EXPECT_TRUE(run.computed) << name;
    EXPECT_TRUE(reference.computed) << name;
    EXPECT_FALSE(run.records.empty()) << name;
    // A deck whose currents all vanish would test nothing.
    EXPECT_GT(zt::LargestCurrent(reference), 0.0) << name;
    const double error = zt::WorstCurrentError(run, reference);
    char figure[32];
    std::snprintf(figure, sizeof figure, "%.3g", error);
    ::testing::Test::RecordProperty("worst", figure);
    return error;
}

struct LongPieceCase {
    const char* name;
    std::string deck;
};

std::ostream& operator<<(std::ostream& os, const LongPieceCase& c) { return os << c.name; }

class LongPieces : public ::testing::TestWithParam<LongPieceCase> {};

TEST_P(LongPieces, CurrentsAreTheConvergedOnes) {
    const LongPieceCase& c = GetParam();
    EXPECT_LT(ErrorAgainstConverged(c.deck, c.name), 1e-6);
}

// A centre-fed wire of 1 mm radius in 21 segments at 299.8 MHz (a wavelength
// of 1 m), each segment `wavelengths` long.
LongPieceCase Wire(const char* name, double wavelengths) {
    const double half = 0.5 * 21 * wavelengths * 0.99999;
    const std::string h = std::to_string(half);
    return {name, "CM straight wire\nCE\nGW 1 21 0 0 -" + h + " 0 0 " + h +
                      " 0.001\nGE 0\nEX 0 1 11 0 1 0\nFR 0 1 0 0 299.8 0\nEN\n"};
}

const LongPieceCase kLongPieces[] = {
    Wire("WireTenthWavelength", 0.1),
    Wire("WireHalfWavelength", 0.5),
    Wire("Wire076Wavelength", 0.76),
    Wire("Wire095Wavelength", 0.95),
    Wire("WireOneWavelength", 1.0),
    Wire("WireOneAndAHalfWavelengths", 1.5),
    Wire("WireTwoWavelengths", 2.0),
    // A wire of 0.04 m radius, thick against the wavelength, in pieces of
    // 0.76 wavelength.
    {"ThickWire",
     "CM thick wire\nCE\nGW 1 21 0 0 -8 0 0 8 0.04\nGE 0\nEX 0 1 11 0 1 0\nFR 0 1 0 0 299.8 0\nEN\n"},
    // A loop of two arcs of 1 m radius in 7 segments each (0.45 wavelength)
    // at 299.8 MHz, and the same at twice the frequency.
    {"ArcLoop",
     "CM loop\nCE\nGA 1 7 1 0 180 0.002\nGA 2 7 1 180 360 0.002\nGE 0\nEX 0 1 4 0 1 0\n"
     "FR 0 2 0 0 299.8 299.8\nEN\n"},
    // A grid of one-segment wires 1.2 wavelength long, with a feed wire.
    {"OneSegmentGrid",
     "CM grid\nCE\n"
     "GW 1 1 0 0 0 1.2 0 0 0.002\nGW 2 1 1.2 0 0 2.4 0 0 0.002\n"
     "GW 3 1 0 1.2 0 1.2 1.2 0 0.002\nGW 4 1 1.2 1.2 0 2.4 1.2 0 0.002\n"
     "GW 5 1 0 0 0 0 1.2 0 0.002\nGW 6 1 1.2 0 0 1.2 1.2 0 0.002\nGW 7 1 2.4 0 0 2.4 1.2 0 0.002\n"
     "GW 8 3 1.2 0.6 0 1.2 0.6 1.8 0.002\n"
     "GE 0\nEX 0 8 2 0 1 0\nFR 0 1 0 0 299.8 0\nEN\n"},
    // A helix of four turns in 10 segments (each about 0.76 wavelength).
    {"Helix",
     "CM helix\nCE\nGH 1 10 0.3 1.2 0.3 0.3 0.3 0.3 0.001\nGE 0\nEX 0 1 6 0 1 0\n"
     "FR 0 1 0 0 299.8 0\nEN\n"},
    // A vertical wire and a horizontal one over ground, swept until their
    // segments are longer than a wavelength: GN 2 (the perfect image) and GN
    // 0 (the reflection coefficients of the soil).
    {"SweepOverGroundGN2",
     "CM sweep over ground\nCE\nGW 1 7 0 0 0.5 0 0 4.5 0.002\nGW 2 9 -3 2 1 3 2 1 0.002\nGE 1\n"
     "GN 2 0 0 0 13 0.005\nEX 0 1 4 0 1 0\nFR 0 6 0 0 100 100\nEN\n"},
    {"SweepOverGroundGN0",
     "CM sweep over ground\nCE\nGW 1 7 0 0 0.5 0 0 4.5 0.002\nGW 2 9 -3 2 1 3 2 1 0.002\nGE 1\n"
     "GN 0 0 0 0 13 0.005\nEX 0 1 4 0 1 0\nFR 0 6 0 0 100 100\nEN\n"},
};

INSTANTIATE_TEST_SUITE_P(Models, LongPieces, ::testing::ValuesIn(kLongPieces),
                         [](const ::testing::TestParamInfo<LongPieceCase>& info) { return info.param.name; });

// The decks of examples/ and tests/import/decks (but those whose currents
// vanish: errors.nec, planewave.nec) and the stand-ins of the benchmarks.
class ShippedDecks : public ::testing::TestWithParam<const char*> {};

TEST_P(ShippedDecks, CurrentsAreTheConvergedOnes) {
    const std::filesystem::path path = std::filesystem::path(ZELNOR_SOURCE_DIR) / GetParam();
    EXPECT_LT(ErrorAgainstConverged(zt::ReadFile(path), GetParam()), 1e-6);
}

const char* const kShippedDecks[] = {
    "examples/dipole.nec",
    "examples/monopole-ground.nec",
    "examples/yagi-3el.nec",
    "tests/import/decks/arcs.nec",
    "tests/import/decks/array.nec",
    "tests/import/decks/dipole.nec",
    "tests/import/decks/helix.nec",
    "bench/standins/log-periodic.nec",
    "bench/standins/log-periodic-aluminium.nec",
    "bench/standins/wire-grid.nec",
    "bench/standins/stacked-array.nec",
    "tests/import/decks/hostile.nec",
};

INSTANTIATE_TEST_SUITE_P(Decks, ShippedDecks, ::testing::ValuesIn(kShippedDecks),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             std::string name = std::filesystem::path(info.param).stem().string();
                             for (char& ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return std::filesystem::path(info.param).parent_path().filename().string() +
                                    "_" + name;
                         });

}  // namespace
