// A field is read as written, or the line says how it was read instead: a
// figure written with a decimal comma among fields parted by blanks, a whole
// number written with a fraction, a count beyond what the run holds, a step
// of -1 written out. Decks that part every field by commas, and whole numbers
// written as 5 or 5.0, read as they always did, in silence.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ImportTestSupport.h"

namespace {

// Selects which of the importer's three message lists a case checks; NOWHERE instead requires all
// three lists to be empty.
enum class Where { ERRORS, NOT_BUILT, CAUTIONS, NOWHERE };

// One parameterised case: a deck, the list its messages must land in, and the exact texts expected
// there.
struct WrittenCase {
    // Used as the gtest parameter name by each instantiation's lambda, so it must stay a valid
    // identifier and be unique within its suite.
    const char* name;
    // Cards are separated by newlines, and the expected "Line N:" prefixes count these lines from
    // 1, so inserting a card shifts every later number.
    std::string deck;
    // Only the chosen list is searched, so a message that lands in a different list fails the case
    // even when its text matches.
    Where where;
    std::vector<std::string> lines;  // each found whole among the lines there
};

// Lets gtest print a case by its name alone in failure output, rather than dumping the whole deck
// and every expected line.
void PrintTo(const WrittenCase& c, std::ostream* os) { *os << c.name; }

class NumbersAsWritten : public ::testing::TestWithParam<WrittenCase> {};

// Imports the deck, reads all three message lists from that same import, then checks either that
// all are empty or that the chosen list holds each expected line.
TEST_P(NumbersAsWritten, AreNamedWhereReadOtherwise) {
    const WrittenCase& c = GetParam();
    it::Import imp(c.deck);
    const std::vector<std::string> errors = imp.ErrorList();
    const std::vector<std::string> notes = imp.importer.NotBuilt();
    const std::vector<std::string> cautions = imp.importer.Cautions();
    if (c.where == Where::NOWHERE) {
        // A control: read as written, nothing to say.
        EXPECT_TRUE(errors.empty()) << ::testing::PrintToString(errors);
        EXPECT_TRUE(notes.empty()) << ::testing::PrintToString(notes);
        EXPECT_TRUE(cautions.empty()) << ::testing::PrintToString(cautions);
        return;
    }
    // The reference binds to one of the three locals above, which live until the test returns; any
    // value not tested first, including CAUTIONS, falls through to the cautions list.
    const std::vector<std::string>& got = c.where == Where::ERRORS      ? errors
                                          : c.where == Where::NOT_BUILT ? notes
                                                                        : cautions;
    // Each expected text must equal one whole entry, not a substring of one; entries in the list
    // that no case names are not checked, so extra messages do not fail a case.
    for (const std::string& line : c.lines)
        EXPECT_NE(std::find(got.begin(), got.end(), line), got.end()) << line << "\nnot among:\n"
                                                                      << ::testing::PrintToString(got);
}

// A half-wave dipole at 299.8 MHz, 21 segments of 0.0238 m (line 1).
const std::string kDipole = "GW 1 21 0 0 -0.25 0 0 0.25 0.001\n";
const std::string kFed = kDipole + "EX 0 1 11 0 1 0\n";

// Builds the decimal-comma note for a card whose figure is split at its comma, for example
// Comma("LD", "12,5", "12 and 5"); "parts" gives the split exactly as the expected text words it,
// so "0,005" yields "0 and 005", keeping the leading zeros.
std::string Comma(const char* card, const char* figure, const char* parts) {
    return std::string(card) + " card writes " + figure +
           " among fields parted by blanks: a comma parts fields too, so it is read as the fields " + parts +
           " (decimals are written with '.', not ',')";
}

// Decimal commas in fields parted by blanks must be reported in the NOT_BUILT list, once per card.
// Decks written wholly with commas, or with commas after the card name, must stay silent.
// WireInError writes its text out in full, because its note names two figures rather than one and
// so cannot be built by Comma.
INSTANTIATE_TEST_SUITE_P(
    DecimalCommas, NumbersAsWritten,
    ::testing::Values(
        WrittenCase{"Load",
                    kFed + "LD 4 1 11 11 12,5 0\n",
                    Where::NOT_BUILT,
                    {"Line 3: " + Comma("LD", "12,5", "12 and 5")}},
        WrittenCase{"Frequency",
                    kFed + "FR 0 1 0 0 299,8 0\n",
                    Where::NOT_BUILT,
                    {"Line 3: " + Comma("FR", "299,8", "299 and 8")}},
        WrittenCase{"Source",
                    kDipole + "EX 0 1 11 0 1,5 0\n",
                    Where::NOT_BUILT,
                    {"Line 2: " + Comma("EX", "1,5", "1 and 5")}},
        WrittenCase{"Coating",
                    kFed + "IS 0 1 0 0 3,5 0 0.002\n",
                    Where::NOT_BUILT,
                    {"Line 3: " + Comma("IS", "3,5", "3 and 5")}},
        WrittenCase{"Line",
                    kFed + "GW 2 11 1 0 -0.25 1 0 0.25 0.001\nTL 1 11 2 6 50 0,5\n",
                    Where::NOT_BUILT,
                    {"Line 4: " + Comma("TL", "0,5", "0 and 5")}},
        WrittenCase{"Ground",
                    kFed + "GE 1\nGN 2 0 0 0 13 0,005\n",
                    Where::NOT_BUILT,
                    {"Line 4: " + Comma("GN", "0,005", "0 and 005")}},
        WrittenCase{"Pattern",
                    kFed + "GE 0\nRP 0 19 37 1000 0 0 7,5 10 1\n",
                    Where::NOT_BUILT,
                    {"Line 4: " + Comma("RP", "7,5", "7 and 5")}},
        WrittenCase{"Wave",
                    kDipole + "IW 1 0 0 0 90 22,5\n",
                    Where::NOT_BUILT,
                    {"Line 2: " + Comma("IW", "22,5", "22 and 5")}},
        WrittenCase{"Helix",
                    "GH 1 40 0,05 0.5 0.05 0.05 0.05 0.05 0.001\nEX 0 1 1 0 1 0\n",
                    Where::NOT_BUILT,
                    {"Line 1: " + Comma("GH", "0,05", "0 and 05")}},
        // A wire card that the commas leave in error still says why. The
        // card reads nine fields, the 0 of "0,25" its last: "0,001" lies
        // beyond them and is not judged.
        WrittenCase{"WireInError",
                    "GW 1 21 0 0 -0,25 0 0 0,25 0,001\n",
                    Where::NOT_BUILT,
                    {"Line 1: GW card writes -0,25 and 0,25 among fields parted by blanks: a comma "
                     "parts fields too, so each is read as fields parted at its commas (decimals are written "
                     "with '.', not ',')"}},
        // A comma deck with a comment after each card: the comment is no
        // field of it, and the deck reads as its form with blanks.
        WrittenCase{"AllCommasWithComments",
                    "GW,1,21,0.,0.,-0.25,0.,0.,0.25,0.001 ' arms 0,25 m\nEX,0,1,11,0,1,0 ' feed\n"
                    "LD,4,1,11,11,12,5,0\t; 12,5 ohm\nFR,0,1,0,0,299.8,0 ! 299,8 MHz\nEN\n",
                    Where::NOWHERE,
                    {}},
        // Controls: every field parted by commas, after a blank or not, with
        // blanks beside them or not; a figure with a point.
        WrittenCase{"AllCommas",
                    "GW,1,21,0.,0.,-0.25,0.,0.,0.25,0.001\nEX,0,1,11,0,1.,0.\nLD,4,1,11,11,12,5\nFR,0,1,0,0,"
                    "299.8,0\nGE,0\nRP,0,19,37,1000,0,0,5,10,1\nEN\n",
                    Where::NOWHERE,
                    {}},
        WrittenCase{"CommasAfterABlank",
                    "GW 1,21,0,0,-0.25,0,0,0.25,0.001\nEX 0,1,11,0,1,0\nFR 0,1,0,0,299.8,0\n",
                    Where::NOWHERE,
                    {}},
        WrittenCase{"CommasWithBlanks",
                    "GW 1, 21, 0, 0, -0.25, 0, 0, 0.25, 0.001\nEX 0 , 1 , 11 , 0 , 1 , 0\n",
                    Where::NOWHERE,
                    {}},
        WrittenCase{"Points", kFed + "LD 4 1 11 11 12.5 0\nFR 0 1 0 0 299.8 0\n", Where::NOWHERE, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// Fractions where a whole number is wanted: most cases expect a NOT_BUILT note naming the value
// actually used, such as segment 11.5 placed on 11 and 0.5 placed on 1. The GN radial count and
// the TL segments are refused in ERRORS instead. Forms like 5.0, 5. and 0.5e1 must pass in
// silence. Counts above 65535, even 65535.5, are capped at 65535.
INSTANTIATE_TEST_SUITE_P(
    WholeNumbers, NumbersAsWritten,
    ::testing::Values(
        WrittenCase{"SourceSegment",
                    kDipole + "EX 0 1 11.5 0 1 0\n",
                    Where::NOT_BUILT,
                    {"Line 2: EX card gives segment 11.5, no whole number: the source is put on segment 11"}},
        WrittenCase{"SourceSegmentBelowOne",
                    kDipole + "EX 0 1 0.5 0 1 0\n",
                    Where::NOT_BUILT,
                    {"Line 2: EX card gives segment 0.5, no whole number: the source is put on segment 1"}},
        WrittenCase{"LoadSegment",
                    kFed + "LD 4 1 11.5 11.5 50 0\n",
                    Where::NOT_BUILT,
                    {"Line 3: LD card gives segment 11.5, no whole number: the load is put on segment 11"}},
        // A range whose first number is a fraction: both notes name the
        // segment the load is put on.
        WrittenCase{"LoadRangeFromAFraction",
                    kFed + "LD 4 1 10.5 11 50 0\n",
                    Where::NOT_BUILT,
                    {"Line 3: LD card gives segment 10.5, no whole number: the load is put on segment 10",
                     "Line 3: LD card loads segments 10.5 to 11: only segment 10 is loaded"}},
        WrittenCase{
            "Tags",
            "GW 1.5 21 0 0 -0.25 0 0 0.25 0.001\nGW 2 11 1 0 -0.25 1 0 0.25 0.001\nEX 0 1.5 11 0 1 "
            "0\nLD 4 1.5 5 5 50 0\nIS 0 1.5 0 0 3 0 0.002\nTL 1.5 3 2 6 50 0\n",
            Where::NOT_BUILT,
            {"Line 1: GW card gives tag 1.5, no whole number: tags are matched as written, so only "
             "cards of tag 1.5 reach its wire",
             "Line 3: EX card gives tag 1.5, no whole number: tags are matched as written, so it names "
             "the wires of tag 1.5 alone",
             "Line 4: LD card gives tag 1.5, no whole number: tags are matched as written, so it names "
             "the wires of tag 1.5 alone",
             "Line 5: IS card gives tag 1.5, no whole number: tags are matched as written, so it names "
             "the wires of tag 1.5 alone",
             "Line 6: TL card gives tag 1.5, no whole number: tags are matched as written, so it names "
             "the wires of tag 1.5 alone"}},
        WrittenCase{"WireSegments",
                    "GW 1 21.5 0 0 -0.25 0 0 0.25 0.001\nEX 0 1 11 0 1 0\n",
                    Where::NOT_BUILT,
                    {"Line 1: GW card gives 21.5 segments, no whole number: 21 are built"}},
        WrittenCase{"ArcSegments",
                    "GA 1 8.5 0.25 0 90 0.001\nEX 0 1 1 0 1 0\n",
                    Where::NOT_BUILT,
                    {"Line 1: GA card gives 8.5 segments, no whole number: 8 are built"}},
        WrittenCase{"HelixSegments",
                    "GH 1 40.2 0.05 0.5 0.05 0.05 0.05 0.05 0.001\nEX 0 1 1 0 1 0\n",
                    Where::NOT_BUILT,
                    {"Line 1: GH card gives 40.2 segments, no whole number: 40 are built"}},
        WrittenCase{
            "ArcForm",
            "GB 1 8 0.5 0 0 0 0.1 0 0.1 0.2 0 0 0.001\nEX 0 1 1 0 1 0\n",
            Where::NOT_BUILT,
            {"Line 1: GB card gives form 0.5, no whole number: it is read as a form other than 0, as 1 "
             "is"}},
        WrittenCase{
            "SweepSteps",
            kFed + "FR 0 4.5 0 0 290 5\n",
            Where::NOT_BUILT,
            {"Line 3: FR card gives 4.5 steps, no whole number: it is read as 4 steps after the first "
             "frequency"}},
        WrittenCase{"SweepType",
                    kFed + "FR 0.5 2 0 0 100 2\n",
                    Where::NOT_BUILT,
                    {"Line 3: FR card gives type 0.5, no whole number: it is read as a type other than 0, "
                     "stepping by a factor as type 1 does"}},
        // One frequency steps by nothing: its type says nothing either.
        WrittenCase{"TypeOfOneFrequency", kFed + "FR 0.5 0 0 0 146\n", Where::NOWHERE, {}},
        WrittenCase{"TypeOfOneFrequencyWithAStep", kFed + "FR 0.5 0 0 0 146 2\n", Where::NOWHERE, {}},
        WrittenCase{"PatternCounts",
                    kFed + "GE 0\nRP 0 19.7 37.2 1000 0 0 10 10 1\n",
                    Where::NOT_BUILT,
                    {"Line 4: RP card gives 19.7 polar angles, no whole number: it is read as 19",
                     "Line 4: RP card gives 37.2 azimuths, no whole number: it is read as 37"}},
        WrittenCase{"PatternCountsBeyondTheRecord",
                    kFed + "GE 0\nRP 0 70000 1 1000 0 0 0.001 0 1\n",
                    Where::NOT_BUILT,
                    {"Line 4: RP card gives 70000 polar angles: the pattern holds at most 65535 of them, and "
                     "it is read as 65535"}},
        WrittenCase{
            "AzimuthsBeyondTheRecord",
            kFed + "GE 0\nRP 0 1 65535.5 1000 90 0 0 0.001 1\n",
            Where::NOT_BUILT,
            {"Line 4: RP card gives 65535.5 azimuths: the pattern holds at most 65535 of them, and it "
             "is read as 65535"}},
        WrittenCase{"NearFieldType",
                    kFed + "NF 1.9 0 0 0 0.1 0 0 0.1 10 0.1 0.3 30 0.3\nXQ 2\n",
                    Where::NOT_BUILT,
                    {"Line 3: NF card gives type 1.9, no whole number: it is read as type 1, a cylindrical "
                     "grid"}},
        // A type between -1 and 0 is read as 0, written without a sign.
        WrittenCase{"NegativeNearFieldType",
                    kFed + "NF -0.5 0 0 0 0.1 0 0 0.1 0.1 0.1 0.3 0.3 0.3\nXQ 2\n",
                    Where::NOT_BUILT,
                    {"Line 3: NF card gives type -0.5, no whole number: it is read as type 0, a Cartesian "
                     "grid"}},
        WrittenCase{"RunSelector",
                    kFed + "XQ 1.5\n",
                    Where::NOT_BUILT,
                    {"Line 3: XQ card gives 1.5, no whole number: it is read as neither 1 nor 2, and selects "
                     "neither field"}},
        // Values that cannot stand are refused.
        WrittenCase{"Radials",
                    "GW 1 21 0 0 0.5 0 0 1 0.001\nEX 0 1 1 0 1 0\nGE 1\nGN 2 4.5 0 0 13 0.005 1 0.001\n",
                    Where::ERRORS,
                    {"Line 4: number of radials must be a whole number in GN"}},
        WrittenCase{"LineSegment",
                    kFed + "GW 2 11 1 0 -0.25 1 0 0.25 0.001\nTL 1 5.5 2 5 300 0\n",
                    Where::ERRORS,
                    {"Line 4: segment 5.5 is no whole number in TL"}},
        WrittenCase{"OtherLineSegment",
                    kFed + "GW 2 11 1 0 -0.25 1 0 0.25 0.001\nTL 1 5 2 5.25 300 0\n",
                    Where::ERRORS,
                    {"Line 4: segment 5.25 is no whole number in TL"}},
        // Controls: whole numbers written as 5, 5.0, 5. or 0.5e1.
        WrittenCase{
            "WholeNumbers",
            "GW 1.0 21. 0 0 0.5 0 0 1 0.001\nGW 2 1.1e1 1 0 0.5 1 0 1 0.001\nEX 0.0 1 "
            "11.0 0 1 0\nLD 4. 1 0.5e1 5 50 0\nTL 1 11 2 6.0 50 0\nFR 0 4.0 0 0 290 5\nGE 1\nGN 2 4.0 0 "
            "0 13 0.005 1 0.001\nRP 0 19.0 37. 1000 0 0 5 10 1\nXQ 1.0\n",
            Where::NOWHERE,
            {}},
        WrittenCase{
            "WholeNearFieldType", kFed + "NF 2.0 0 0 0 1 0 0 0 10 10 1 90 90\nXQ 2.0\n", Where::NOWHERE, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// Refusals in ERRORS: a step of -1 written out, for both linear and factor sweeps, and an IW wave
// of amplitude 0. The controls NoStep and Wave must stay silent, showing that an omitted step and
// a nonzero amplitude are not refused.
INSTANTIATE_TEST_SUITE_P(
    Refusals, NumbersAsWritten,
    ::testing::Values(
        // A step of -1 written out is a step below zero, refused like -2; a
        // card without the field runs one frequency, as it always did.
        WrittenCase{"FallingSweep",
                    kFed + "FR 0 4 0 0 300 -1\n",
                    Where::ERRORS,
                    {"Line 3: invalid frequency increment in FR"}},
        WrittenCase{"FallingSweepOfFactors",
                    kFed + "FR 1 4 0 0 300 -1\n",
                    Where::ERRORS,
                    {"Line 3: invalid frequency increment in FR"}},
        WrittenCase{"NoStep", kFed + "FR 0 4 0 0 300\n", Where::NOWHERE, {}},
        WrittenCase{
            "NullWave", kDipole + "IW 0 0 0 0 90 0\n", Where::ERRORS, {"Line 2: null wave amplitude in IW"}},
        WrittenCase{"Wave", kDipole + "IW 1 0 0 0 90 0\n", Where::NOWHERE, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// A wire whose segments are shorter than its radius is named at its card;
// one whose segments are longer (a feed piece of 1.3 radii among them) is not.
std::string ThickText(const char* card, const char* segment, const char* radius) {
    // The segment and radius figures are passed as text and must match the importer's own
    // formatting character for character, for example "0.0238" for 0.5 m / 21 and "2.38e-05" once
    // GS scales that by 0.001.
    return std::string("Line 1: the wire of tag 1 in ") + card + " has segments of " + segment +
           " m, shorter than its radius of " + radius +
           " m: the thin-wire kernel takes the wire's current on its axis, which holds for segments longer "
           "than the radius; shorter ones make the results depend on how finely the wire is cut. Use "
           "segments "
           "longer than the radius (given in metres).";
}

// Each case compares segment length with radius, and a segment shorter than its radius must raise
// a caution. The dipole's 0.5 m over 21 segments gives 0.0238 m, so a radius of 0.025 is cautioned
// and 0.023 is not. GA's quarter arc of radius 0.25 gives 0.3927 m over 8 segments, or 0.0491 m,
// against a radius of 0.1. GS 0.001 scales both the segment and the 1 m radius, so the ratio and
// the GW card in the text are kept. In FeedPiece the middle segment is 0.0013 m, 1.3 radii of
// 0.001, and the outer segments are about 0.0249 m, so none is cautioned.
INSTANTIATE_TEST_SUITE_P(
    Radii, NumbersAsWritten,
    ::testing::Values(
        WrittenCase{"RadiusOfAMetre",
                    "GW 1 21 0 0 -0.25 0 0 0.25 1\nEX 0 1 11 0 1 0\n",
                    Where::CAUTIONS,
                    {ThickText("GW", "0.0238", "1")}},
        WrittenCase{"RadiusJustAbove",
                    "GW 1 21 0 0 -0.25 0 0 0.25 0.025\nEX 0 1 11 0 1 0\n",
                    Where::CAUTIONS,
                    {ThickText("GW", "0.0238", "0.025")}},
        WrittenCase{"ThickArc",
                    "GA 1 8 0.25 0 90 0.1\nEX 0 1 1 0 1 0\n",
                    Where::CAUTIONS,
                    {ThickText("GA", "0.0491", "0.1")}},
        // Scaled by GS, the wire keeps its ratio and its card.
        WrittenCase{"ScaledWire",
                    "GW 1 21 0 0 -0.25 0 0 0.25 1\nGS 0 0 0.001\nEX 0 1 11 0 1 0\n",
                    Where::CAUTIONS,
                    {ThickText("GW", "2.38e-05", "0.001")}},
        WrittenCase{
            "RadiusJustBelow", "GW 1 21 0 0 -0.25 0 0 0.25 0.023\nEX 0 1 11 0 1 0\n", Where::NOWHERE, {}},
        WrittenCase{
            "FeedPiece",
            "GW 1 10 0 0 -0.25 0 0 -0.00065 0.001\nGW 2 1 0 0 -0.00065 0 0 0.00065 0.001\nGW 3 10 0 0 "
            "0.00065 0 0 0.25 0.001\nEX 0 2 1 0 1 0\n",
            Where::NOWHERE,
            {}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
