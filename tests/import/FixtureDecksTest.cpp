// The fixture decks (also the seed corpus of the deck reader's fuzz target)
// read through the open-file entry point.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "ImportTestSupport.h"
#include "import/ImportWiresNEC.h"
#include "platform/FileIO.h"

namespace {

// Each Deck gives the expected counts for one fixture file: wires built, unknowns (AllSeg),
// transmission lines, and "Line" entries in the error report.
struct Deck {
    const char* name;
    std::size_t wires;
    int unknowns;
    int lines;
    std::size_t errorEntries;
};

class FixtureDecks : public ::testing::TestWithParam<Deck> {};

TEST_P(FixtureDecks, ImportAsExpected) {
    const Deck& d = GetParam();
    it::Model m;
    // The path is built from the source tree, so the test does not depend on the working
    // directory.
    const std::string path = std::string(ZELNOR_SOURCE_DIR) + "/tests/import/decks/" + d.name;
    const int h = FileOpen(path, fmOpenRead);
    ASSERT_GE(h, 0) << path;
    it::Controls& v = m.values;
    // The entry point takes the open handle and writes each control value through its reference
    // into the model's Controls fields.
    ImportWiresNEC(h, &m.wires, &m.connects, &m.lines, m.CMlines, m.FlagWireAdded, v.FreqType, v.FreqSteps,
                   v.Freq, v.FreqInc, v.GE, v.GNtype, v.GNscreen, v.Epsilon, v.Sigma, v.RadialsLength,
                   v.RadialsRadius, v.RP, v.Ntheta, v.Nphi, v.Theta0, v.Phi0, v.ThetaInc, v.PhiInc, v.Rdist,
                   v.XQ);
    FileClose(h);
    EXPECT_EQ(m.WireVector().size(), d.wires) << d.name;
    EXPECT_EQ(m.wires.AllSeg, d.unknowns) << d.name;
    EXPECT_EQ(m.lines.AllTransLines, d.lines) << d.name;
    // The loop counts each "\r\nLine " in CMlines. An entry at the very start of the text, with no
    // line end before it, is not counted.
    std::size_t entries = 0;
    for (std::size_t at = m.CMlines.find("\r\nLine "); at != std::string::npos;
         at = m.CMlines.find("\r\nLine ", at + 1))
        ++entries;
    EXPECT_EQ(entries, d.errorEntries) << m.CMlines;
    // The flag must be set exactly when at least one wire was built.
    EXPECT_EQ(m.FlagWireAdded, d.wires > 0);
    for (const Wire* w : m.WireVector()) {
        // Each wire is walked from Smin to Smax in steps of Ds, and every point must be finite. A
        // malformed or extreme deck must never leave NaN or infinite geometry.
        for (double s = w->Smin; s <= w->Smax; s += w->Ds) {
            Point3Dd p{}, t{};
            w->CurveXYZ(s, p.x, p.y, p.z, t.x, t.y, t.z);
            ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << d.name;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Decks, FixtureDecks,
                         ::testing::Values(Deck{"dipole.nec", 1, 21, 0, 0},
                                           // eight turns of 0.323 m, ten unknowns a
                                           // wavelength at the sweep's 400 MHz: 35
                                           Deck{"helix.nec", 5, 16 + 35, 0, 0},
                                           Deck{"arcs.nec", 5, 8 + 8 + 8 + 8 + 3, 1, 0},
                                           Deck{"array.nec", 2, 22, 1, 0}, Deck{"planewave.nec", 1, 11, 0, 0},
                                           Deck{"errors.nec", 1, 5, 0, 20},
                                           Deck{"hostile.nec", 2, 21 + 8, 0, 8}),
                         [](const ::testing::TestParamInfo<Deck>& info) {
                             const std::string file = info.param.name;
                             return file.substr(0, file.find('.'));  // the file name without ".nec"
                         });

TEST(FixtureDecks, DipoleControlValues) {
    it::Model m;
    const int h = FileOpen(std::string(ZELNOR_SOURCE_DIR) + "/tests/import/decks/dipole.nec", fmOpenRead);
    ASSERT_GE(h, 0);
    it::Controls& v = m.values;
    ImportWiresNEC(h, &m.wires, &m.connects, &m.lines, m.CMlines, m.FlagWireAdded, v.FreqType, v.FreqSteps,
                   v.Freq, v.FreqInc, v.GE, v.GNtype, v.GNscreen, v.Epsilon, v.Sigma, v.RadialsLength,
                   v.RadialsRadius, v.RP, v.Ntheta, v.Nphi, v.Theta0, v.Phi0, v.ThetaInc, v.PhiInc, v.Rdist,
                   v.XQ);
    FileClose(h);
    // The CM text arrives with its leading space and a CRLF line end.
    EXPECT_EQ(m.CMlines, " Half-wave dipole for 14.2 MHz, its lower end 2 m over a real ground\r\n");
    EXPECT_EQ(v.Freq, 14.2);
    EXPECT_EQ(v.FreqInc, -1);
    EXPECT_EQ(v.GE, 1);
    EXPECT_EQ(v.GNtype, 2);
    EXPECT_EQ(v.Epsilon, 13);
    EXPECT_EQ(v.RP, 0);
    EXPECT_EQ(v.ThetaInc, 5);
    EXPECT_EQ(v.XQ, 1);
    const Wire* w = m.WireVector().at(0);
    EXPECT_EQ(w->Resistivity, 1.72414e-08);
    ASSERT_NE(w->Source1, nullptr);
    // Pos counts from zero, so 10 is the eleventh segment, the middle of the 21 unknowns expected
    // for dipole.nec.
    EXPECT_EQ(w->Source1->Pos, 10);
}

}  // namespace
