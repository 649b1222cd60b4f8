// Messages as the user reads them, each naming its cause: the value out of
// range with the bound that holds, the limit that was passed, the wire meant.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ImportTestSupport.h"

namespace {

enum class Where { ERRORS, NOT_BUILT, CAUTIONS };

struct CauseCase {
    const char* name;
    std::string deck;
    Where where;
    std::vector<std::string> lines;  // each found whole among the lines there; none: nothing there
};

void PrintTo(const CauseCase& c, std::ostream* os) { *os << c.name; }

std::vector<std::string> LinesAt(const it::Import& imp, Where where) {
    if (where == Where::NOT_BUILT) return imp.importer.NotBuilt();
    if (where == Where::CAUTIONS) return imp.importer.Cautions();
    return imp.ErrorList();
}

class CauseMessages : public ::testing::TestWithParam<CauseCase> {};

TEST_P(CauseMessages, NameTheirCause) {
    const CauseCase& c = GetParam();
    it::Import imp(c.deck);
    const std::vector<std::string> got = LinesAt(imp, c.where);
    for (const std::string& line : c.lines)
        EXPECT_NE(std::find(got.begin(), got.end(), line), got.end()) << line << "\nnot among:\n"
                                                                      << ::testing::PrintToString(got);
    if (c.lines.empty()) {
        EXPECT_TRUE(got.empty()) << ::testing::PrintToString(got);
    }
}

// A half-wave dipole of 21 segments of 0.0238 m: the pieces the kernel
// integrates are 0.0227 m long, and its self term overflows beyond 1.16e77
// radii, below a radius of 1.963e-79 m (where a run of the old engine ends
// in a singular matrix).
std::string Dipole(const char* radius) {
    return std::string("GW 1 21 0 0 -0.25 0 0 0.25 ") + radius + "\nFR 0 1 0 0 299.8 0\n";
}

// Two wires whose surfaces overlap along half their length, and a copy of
// both: the copies overlap as the wires do.
const std::string kOverlapCopied =
    "GW 1 10 0 0 0 1 0 0 0.01\nGW 2 10 0.5 0.005 0 1.5 0.005 0 0.01\nGM 0 1 0 0 0 0 1 0\n";

// A dipole of 11 segments with two loads on its segment 6.
std::string Loads(const char* first, const char* second) {
    return "GW 1 11 0 0 -0.25 0 0 0.25 0.001\n" + std::string(first) + "\n" + second + "\n";
}

// The note on the first of them, with the advice on whether one card holds both.
std::string Replaced(bool summable) {
    return "Line 2: LD card's load on segment 6 of the wire of tag 1 in GW of line 1 replaced by the LD card "
           "on line 3: a segment takes one load, that of the later card " +
           std::string(summable
                           ? "(to load it with both in series, write one card of the sum of their "
                             "impedances)"
                           : "(no one LD card holds a circuit of these two kinds in series: to keep both, "
                             "put each on a segment of its own)");
}

INSTANTIATE_TEST_SUITE_P(
    Table, CauseMessages,
    ::testing::Values(
        CauseCase{
            "RadiusBelowWhatTheKernelForms",
            Dipole("1e-80"),
            Where::ERRORS,
            {"Line 1: wire radius 1e-80 out of range in GW: its segments of 0.0238 m are more than "
             "1.16e+77 radii long, beyond what the thin-wire kernel can form (the radius must be at least "
             "1.97e-79 m)"}},
        CauseCase{"RadiusAboveIt", Dipole("1.97e-79"), Where::ERRORS, {}},
        // A coating widens the radius the run sees.
        CauseCase{"CoatedRadius", "IS 0 1 0 0 3 0 0.001\n" + Dipole("1e-80"), Where::ERRORS, {}},
        CauseCase{
            "ArcRadius",
            "GA 1 8 0.25 0 90 1e-80\n",
            Where::ERRORS,
            {"Line 1: wire radius 1e-80 out of range in GA: its segments of 0.0491 m are more than "
             "1.16e+77 radii long, beyond what the thin-wire kernel can form (the radius must be at least "
             "3.79e-79 m)"}},
        CauseCase{"TooManyFrequencySteps",
                  "FR 0 65535 0 0 100 0.001\n",
                  Where::ERRORS,
                  {"Line 1: too many frequency steps in FR (at most 65534 steps after the first frequency, "
                   "65535 frequencies)"}},
        CauseCase{"MostFrequencySteps", "FR 0 65534 0 0 100 0.001\n", Where::ERRORS, {}},
        CauseCase{
            "CopiesOfOneCardToldApart",
            kOverlapCopied,
            Where::CAUTIONS,
            {"Lines 1 and 2: the wire of tag 1 in GW and the wire of tag 2 in GW: their surfaces overlap "
             "along 0.519 m (their axes closer than the sum of the two radii), and the thin-wire kernel, "
             "which takes each wire's current on its axis and its field on its surface, does not hold "
             "where surfaces overlap. Remove one of them, move them apart, or write them as one wire.",
             "Line 3: the copy of the wire of tag 1 in GW of line 1 made by GM and the copy of the wire of "
             "tag 2 in GW of line 2 made by GM: their surfaces overlap along 0.519 m (their axes closer "
             "than the sum of the two radii), and the thin-wire kernel, which takes each wire's current "
             "on its axis and its field on its surface, does not hold where surfaces overlap. Remove one "
             "of them, move them apart, or write them as one wire."}},
        // A copy of a copy names the copy it copies.
        CauseCase{
            "CopyOfACopy",
            "GW 1 10 0 0 0 1 0 0 0.01\nGM 0 1 0 0 0 0 0 0.005\nGM 0 1 0 0 0 0 0 0.005\n",
            Where::CAUTIONS,
            {"Lines 1 and 2: the wire of tag 1 in GW and the copy of the wire of tag 1 in GW of line 1 made "
             "by GM lie on each other along their whole length (within the larger wire radius): the two "
             "carry one current between them and are solved as one conductor, the first kept, with the "
             "joints of all."}},
        CauseCase{
            "SecondLoadOnASegment",
            "GW 1 11 0 0 -0.25 0 0 0.25 0.001\nLD 0 1 6 6 50 0 0\nLD 0 1 6 6 30 0 0\n",
            Where::NOT_BUILT,
            {"Line 2: LD card's load on segment 6 of the wire of tag 1 in GW of line 1 replaced by the LD "
             "card on line 3: a segment takes one load, that of the later card (to load it with both in "
             "series, write one card of the sum of their impedances)"}},
        // A series and a parallel circuit: no one card holds both in series.
        CauseCase{
            "SecondLoadOfAnotherKindOnASegment",
            "GW 1 11 0 0 -0.25 0 0 0.25 0.001\nLD 0 1 6 6 50 0 0\nLD 1 1 6 6 30 1e-6 0\n",
            Where::NOT_BUILT,
            {"Line 2: LD card's load on segment 6 of the wire of tag 1 in GW of line 1 replaced by the LD "
             "card on line 3: a segment takes one load, that of the later card (no one LD card holds a "
             "circuit of these two kinds in series: to keep both, put each on a segment of its own)"}},
        // A resistor alone is a series circuit and a fixed impedance at
        // once: with either, one card holds the sum (LD 4 1 6 6 30 5).
        CauseCase{"ResistorThenFixedImpedance",
                  Loads("LD 0 1 6 6 10 0 0", "LD 4 1 6 6 20 5"),
                  Where::NOT_BUILT,
                  {Replaced(true)}},
        CauseCase{"FixedResistanceThenSeriesCircuit",
                  Loads("LD 4 1 6 6 20 0", "LD 0 1 6 6 10 1e-6 0"),
                  Where::NOT_BUILT,
                  {Replaced(true)}},
        CauseCase{"FixedImpedances",
                  Loads("LD 4 1 6 6 20 5", "LD 4 1 6 6 10 -3"),
                  Where::NOT_BUILT,
                  {Replaced(true)}},
        // A parallel circuit of one element is that element alone.
        CauseCase{"ParallelResistorThenFixedImpedance",
                  Loads("LD 1 1 6 6 50 0 0", "LD 4 1 6 6 20 5"),
                  Where::NOT_BUILT,
                  {Replaced(true)}},
        CauseCase{"ParallelInductorThenSeriesCircuit",
                  Loads("LD 1 1 6 6 0 1e-6 0", "LD 0 1 6 6 10 0 1e-12"),
                  Where::NOT_BUILT,
                  {Replaced(true)}},
        // A reactance that follows the frequency and one that does not: no
        // one card holds both.
        CauseCase{"InductorThenFixedReactance",
                  Loads("LD 0 1 6 6 10 1e-6 0", "LD 4 1 6 6 20 5"),
                  Where::NOT_BUILT,
                  {Replaced(false)}},
        CauseCase{"ParallelInductorThenFixedReactance",
                  Loads("LD 1 1 6 6 0 1e-6 0", "LD 4 1 6 6 20 5"),
                  Where::NOT_BUILT,
                  {Replaced(false)}}),
    [](const ::testing::TestParamInfo<CauseCase>& info) { return std::string(info.param.name); });

}  // namespace
