// Every message of the EX, LD, IS, TL and GW cards, and the error report.
#include <gtest/gtest.h>

#include <string>

#include "ImportTestSupport.h"
#include "support/CaseNames.h"

namespace {

struct MessageCase {
    const char* deck;
    const char* errors;  // the error list, entries joined by CR LF
};

class CardMessages : public ::testing::TestWithParam<MessageCase> {};

TEST_P(CardMessages, DeckGivesExactlyTheseEntries) {
    it::Import imp(GetParam().deck);
    EXPECT_EQ(imp.Errors(), GetParam().errors) << GetParam().deck;
    EXPECT_EQ(imp.importer.HasError(), std::string(GetParam().errors).size() > 0);
}

std::string DeckName(const ::testing::TestParamInfo<MessageCase>& info) {
    return zt::CaseName(info.param.deck);
}

INSTANTIATE_TEST_SUITE_P(
    Sources, CardMessages,
    ::testing::Values(MessageCase{"EX 0 1 1 0 1\n", ""}, MessageCase{"EX 0 1 1 0 1 0 further text\n", ""},
                      MessageCase{"EX 0 1 1 0 1 \n", ""},
                      // a comma after the last field leaves an empty sixth one
                      MessageCase{"EX 0 1 1 0 1,\n", "Line 1: incomplete EX command\r\n"},
                      MessageCase{"EX 0 1 1 0\n", "Line 1: incomplete EX command\r\n"},
                      MessageCase{"EX 0 1 1 0 x 1\n", "Line 1: field 5 of EX is 'x', not a number\r\n"},
                      MessageCase{"EX 0 1 1 0 1 y\n", "Line 1: field 6 of EX is 'y', not a number\r\n"},
                      MessageCase{"EX  0 1 1 0 1\n", ""}, MessageCase{"EX 0 ,1 1 0 1\n", ""},
                      MessageCase{"EX 0,,1 1 0 1\n", "Line 1: incomplete EX command\r\n"},
                      MessageCase{"EX 1 1 1 0 1\n", "Line 1: source type must be 0, 5 or 6 in EX\r\n"},
                      MessageCase{"EX 0 1 1 0 0 0\n", "Line 1: null voltage source in EX\r\n"},
                      // a value whose square underflows cannot give the impedance or power in full
                      MessageCase{"EX 0 1 1 0 1e-320\n", "Line 1: null voltage source in EX\r\n"},
                      MessageCase{"EX 0 1 1 0 1e-320 -1e-320\n", "Line 1: null voltage source in EX\r\n"},
                      MessageCase{"EX 0 1 1 0 0 1e-200\n", "Line 1: null voltage source in EX\r\n"},
                      MessageCase{"EX 6 1 1 0 1e-150\n", "Line 1: null voltage source in EX\r\n"},
                      MessageCase{"EX 0 1 1 0 1e-149\n", ""}, MessageCase{"EX 0 1 1 0 1e-320 1\n", ""},
                      MessageCase{"EX 0 1 0 0 1\n", "Line 1: invalid segment position in EX\r\n"},
                      MessageCase{"EX 7 1 0 0 0\n", "Line 1: source type must be 0, 5 or 6 in EX\r\n"},
                      MessageCase{"ex 0 1 1 0 x\n EX 0 1 1 0 x\nCMEX 0 1 1 0 x\n", ""}),
    DeckName);

INSTANTIATE_TEST_SUITE_P(
    Loads, CardMessages,
    ::testing::Values(MessageCase{"LD 5 0 0 0 5.8e7\n", ""}, MessageCase{"LD 0 3 1 0 10 1e-6\n", ""},
                      MessageCase{"LD 0 3 1 0 10\n", "Line 1: incomplete LD command\r\n"},
                      MessageCase{"LD 5 1 0 0 1e6\n", ""}, MessageCase{"LD 0 3 1 0 10 1e-6 \n", ""},
                      MessageCase{"LD 0 3 1 0 10 1e-6 ,\n", "Line 1: incomplete LD command\r\n"},
                      MessageCase{"LD 0 3 1 0 10 1e-6 1e-12\n", ""},
                      MessageCase{"LD 6 1 1 0 1 1 1\n", "Line 1: load type must be 0, 1, 4 or 5 in LD\r\n"},
                      MessageCase{"LD 4 1 0 0 50 10\n", "Line 1: invalid segment position in LD\r\n"},
                      MessageCase{"LD 5 1 0 0 1e6 0\n", ""},
                      MessageCase{"LD 5 0 0 0 0\n", "Line 1: invalid conductivity in LD\r\n"},
                      MessageCase{"LD 5 0 0 0 -3\n", "Line 1: invalid conductivity in LD\r\n"},
                      MessageCase{"LD 5 0 0 0 4e-309\n", "Line 1: invalid conductivity in LD\r\n"}),
    DeckName);

// A load whose impedance overflows at a frequency of the run (299.8 MHz
// without an FR card) is reported, wherever the FR card stands.
INSTANTIATE_TEST_SUITE_P(
    LoadValues, CardMessages,
    ::testing::Values(
        MessageCase{"LD 0 1 1 0 0 1e298\n", ""},
        MessageCase{"LD 0 1 1 0 0 1e300\n", "Line 1: load value out of range in LD\r\n"},
        MessageCase{"LD 0 1 1 0 0 -1e300\n", "Line 1: load value out of range in LD\r\n"},
        MessageCase{"LD 0 1 1 0 0 0 1e-310\n", ""},
        MessageCase{"LD 0 1 1 0 0 0 5e-324\n", "Line 1: load value out of range in LD\r\n"},
        // a series circuit keeps L and C in single precision
        MessageCase{"LD 0 1 1 0 0 1e38 1e-12\n", ""},
        MessageCase{"LD 0 1 1 0 0 1e39 1e-12\n", "Line 1: load value out of range in LD\r\n"},
        MessageCase{"LD 0 1 1 0 0 1e-9 1e-50\n", ""},
        // w L overflows at 10 GHz, the top of the sweep, but not at 1 MHz
        MessageCase{"LD 0 1 1 0 0 1e299\nFR 0 2 0 0 1 4999.5\n", "Line 1: load value out of range in LD\r\n"},
        MessageCase{"LD 0 1 1 0 0 1e299\nFR 0 1 0 0 1\n", ""},
        // 1/(w C) overflows at the bottom of a falling sweep only
        MessageCase{"FR 1 4 0 0 1e-80 0.1\nLD 0 1 1 0 0 0 1e-232\n",
                    "Line 2: load value out of range in LD\r\n"},
        MessageCase{"FR 1 3 0 0 1e-80 0.1\nLD 0 1 1 0 0 0 1e-232\n", ""},
        MessageCase{"LD 4 1 1 0 1.7e308 -1.7e308\n", ""},
        // a parallel circuit overflows by its admittance: 1/R, w C or 1/(w L)
        MessageCase{"LD 1 1 1 0 1e-300 1e-9 1e-12\n", ""},
        MessageCase{"LD 1 1 1 0 1e-320 0 1e-12\n", "Line 1: load value out of range in LD\r\n"},
        MessageCase{"LD 1 1 1 0 50 0 1e300\n", "Line 1: load value out of range in LD\r\n"},
        MessageCase{"LD 1 1 1 0 1e300 1e300 1e-50\n", ""},
        // the largest double's conductance is subnormal, and its reciprocal
        // lies beyond the open reactance: an open circuit, as the resistor is
        MessageCase{"LD 1 1 1 0 1.7976931348623157e308 0 0\n", ""}, MessageCase{"LD 1 1 1 0 1e308 0 0\n", ""},
        // a parallel inductance below single precision is a short
        // that the record would drop; in series it has no reactance
        MessageCase{"LD 1 1 1 0 0 1e-46 0\n", "Line 1: load value out of range in LD\r\n"},
        MessageCase{"LD 1 1 1 0 50 -1e-46 1e-12\n", "Line 1: load value out of range in LD\r\n"},
        MessageCase{"LD 1 1 1 0 0 1e-44 0\n", ""}, MessageCase{"LD 0 1 1 0 0 1e-46 1e-12\n", ""}),
    DeckName);

// An incident wave whose field the solver cannot form is reported.
INSTANTIATE_TEST_SUITE_P(
    WaveValues, CardMessages,
    ::testing::Values(
        MessageCase{"IW 1e150 0 0 0 90 0\n", ""}, MessageCase{"IW 1e-300 0 0 0 90 0\n", ""},
        MessageCase{"IW 1e308 0 0 0 90 0\n", "Line 1: wave amplitude out of range in IW\r\n"},
        MessageCase{"IW -1e200 0 0 0 90 0\n", "Line 1: wave amplitude out of range in IW\r\n"},
        MessageCase{"IW 1 0.5 0 30 90 0\n", ""},
        MessageCase{"IW 0 0.5 0 30 90 0\n", "Line 1: null wave amplitude in IW\r\n"},
        MessageCase{"IW -0.0 0 0 0 90 0\n", "Line 1: null wave amplitude in IW\r\n"},
        MessageCase{"IW 1 1e80 0 30 90 0\n", ""}, MessageCase{"IW 1 1e-150 0 30 90 0\n", ""},
        MessageCase{"IW 1e100 0.5 0 30 90 0\n", "Line 1: wave amplitude out of range in IW\r\n"},
        MessageCase{"IW 1 1e-160 0 30 90 0\n", "Line 1: wave amplitude out of range in IW\r\n"},
        MessageCase{"IW 1e-100 0.5 0 30 90 0\n", "Line 1: wave amplitude out of range in IW\r\n"}),
    DeckName);

INSTANTIATE_TEST_SUITE_P(
    Insulation, CardMessages,
    ::testing::Values(
        MessageCase{"IS 0 1 0 0 3 0 0.002\n", ""}, MessageCase{"IS x 1 y z 3 w 0.002 more\n", ""},
        MessageCase{"IS 0 1 0 0 3 0\n", "Line 1: incomplete IS command\r\n"},
        MessageCase{"IS 0 1 0 0 0 0 0\n", "Line 1: permittivity must be greater than zero in IS\r\n"},
        MessageCase{"IS 0 1 0 0 3 0 -1\n", "Line 1: insulation radius must be greater than zero in IS\r\n"}),
    DeckName);

INSTANTIATE_TEST_SUITE_P(
    Lines, CardMessages,
    ::testing::Values(MessageCase{"TL 1 5 2 5 50 0\n", ""},
                      MessageCase{"TL 1 5 2 5 -50 0 0.01 0 0 -0.02\n", ""},
                      MessageCase{"TL 1 5 2 5 50 0 0.01 0\n", "Line 1: incomplete TL command\r\n"},
                      MessageCase{"TL 1 5 2 5 50 0 \n", ""},
                      MessageCase{"TL 1 5 2 5 50 0,\n", "Line 1: incomplete TL command\r\n"},
                      MessageCase{"TL 1 5 2 5 50\n", "Line 1: incomplete TL command\r\n"},
                      MessageCase{"TL 1 5 2 5 0 0\n", "Line 1: null characteristic impedance in TL\r\n"}),
    DeckName);

INSTANTIATE_TEST_SUITE_P(
    StraightWires, CardMessages,
    ::testing::Values(
        MessageCase{"GW 1 5 0 0 0 0 0 1 0.001\n", ""}, MessageCase{"GW 1 5 0 0 0 0 0 1 0.001 \n", ""},
        MessageCase{"GW 1 5 0 0 0 0 0 1e-150 0.001\n", ""},
        // pieces whose squared length underflows, or that round to nothing
        MessageCase{"GW 1 5 0 0 0 0 0 1e-300 0.001\n", "Line 1: segments too short in GW\r\n"},
        MessageCase{"GW 1 5 0 0 0 0 0 1e-160 0.001\n", "Line 1: segments too short in GW\r\n"},
        MessageCase{"GW 1 1000 1e10 0 0 10000000000.000001 0 0 0.001\n",
                    "Line 1: segments too short in GW\r\n"},
        MessageCase{"GW 0 5 0 0 0 0 0 1 0\n", "Line 1: wire tag must be greater than zero in GW\r\n"},
        MessageCase{"GW 0 5 0 0 0 0 x 0 0\n", "Line 1: field 7 of GW is 'x', not a number\r\n"},
        MessageCase{"GW 1 5 0 0 0 0 0 1 0.001 m\n", ""},
        MessageCase{"GW 1 5 0 0 0 0 0 1 0.001m\n", "Line 1: field 9 of GW is '0.001m', not a number\r\n"},
        MessageCase{"GW 1 5 0 0 0 0 0 0 0.001\n", "Line 1: equal wire ends in GW\r\n"},
        MessageCase{"GW 1 5 0 0 0 0 0 1 0\n", "Line 1: invalid wire radius in GW\r\n"},
        MessageCase{"GW 1 5 0 0 0 0 0 1 -0.001\n", "Line 1: invalid wire radius in GW\r\n"},
        MessageCase{"GW 1 0.5 0 0 0 0 0 1 0.001\n",
                    "Line 1: number of segments must be at least one in GW\r\n"},
        MessageCase{"GW 1 65536 0 0 0 0 0 1 0.001\n", "Line 1: too many segments in GW (at most 65535)\r\n"},
        MessageCase{"GW 1 0 0 0 0 0 0 1e300 0.001\n", "Line 1: too many segments in GW (at most 65535)\r\n"},
        MessageCase{"GW 1 0 0 0 0 1e-320 0 0 0.001\n",
                    "Line 1: number of segments must be at least one in GW\r\n"},
        MessageCase{"GW 1 40000 0 0 0 0 0 1 0.001\nGW 2 25535 0 0 1 0 0 2 0.001\n"
                    "GW 3 1 0 0 2 0 0 3 0.001\n",
                    "Line 3: too many unknowns in GW (at most 65535 in the model)\r\n"}),
    DeckName);

// Entries stand by pass, then by line: EX errors before LD errors.
INSTANTIATE_TEST_SUITE_P(
    Order, CardMessages,
    ::testing::Values(
        MessageCase{"CM x\nLD 6 1 1 0 1 1 1\nGW 0 5 0 0 0 0 0 1 0\n\n\n\n\n\nEX 0 1 1 0\n",
                    "Line 9: incomplete EX command\r\nLine 2: load type must be 0, 1, 4 or 5 in LD\r\n"
                    "Line 3: wire tag must be greater than zero in GW\r\n"},
        // nothing after the end card is read
        MessageCase{"EN\nEX 0 1 1 0\n", ""},
        MessageCase{"EX 0 1 1 0\nEN\nEX 0 1 1 0\n", "Line 1: incomplete EX command\r\n"},
        MessageCase{"\r\n\r\n\r\r\n\n\nEX 0 1 1 0\r\n", "Line 7: incomplete EX command\r\n"}),
    DeckName);

// A table that is full stores nothing more and says so.
TEST(TableCapacity, CardsBeyondCapacityAreReportedAndNotStored) {
    struct Case {
        const char* card;
        std::size_t capacity;
        const char* message;
    };
    for (const Case& c : {Case{"EX 0 %zu 1 0 1\n", nec::Max, "too many EX commands"},
                          Case{"TL %zu 1 1 2 50 0\n", nec::Max, "too many TL commands"},
                          Case{"LD 0 %zu 1 0 1 0\n", nec::MaxLoads, "too many LD commands"},
                          Case{"IS 0 %zu 0 0 3 0 0.01\n", nec::MaxLoads, "too many IS commands"}}) {
        std::string deck;
        char buf[64];
        for (std::size_t i = 1; i <= c.capacity + 2; ++i) {
            std::snprintf(buf, sizeof buf, c.card, i);
            deck += buf;
        }
        it::Import imp(deck);
        const std::string expected = "Line " + std::to_string(c.capacity + 1) + ": " + c.message +
                                     "\r\nLine " + std::to_string(c.capacity + 2) + ": " + c.message + "\r\n";
        EXPECT_EQ(imp.Errors(), expected) << c.card;
        // the tables hold exactly the first cards, in deck order
        const auto& ex = imp.importer.ExTable();
        const auto& tl = imp.importer.TlTable();
        const auto& ld = imp.importer.LdTable();
        const auto& is = imp.importer.IsTable();
        const double last = static_cast<double>(c.capacity);
        switch (c.card[0]) {
            case 'E':
                ASSERT_EQ(ex.size(), c.capacity);
                EXPECT_EQ(ex.back().SourceWireTag, last);
                break;
            case 'T':
                ASSERT_EQ(tl.size(), c.capacity);
                EXPECT_EQ(tl.back().TLtag1, last);
                break;
            case 'L':
                ASSERT_EQ(ld.size(), c.capacity);
                EXPECT_EQ(ld.back().LoadWireTag, last);
                break;
            default:
                ASSERT_EQ(is.size(), c.capacity);
                EXPECT_EQ(is.back().InsuWireTag, last);
        }
    }
}

TEST(TableCapacity, FullTablesWithoutOverflowAreSilent) {
    std::string deck;
    for (std::size_t i = 1; i <= nec::Max; ++i) deck += "EX 0 " + std::to_string(i) + " 1 0 1\n";
    it::Import imp(deck);
    EXPECT_EQ(imp.Errors(), "");
    EXPECT_EQ(imp.importer.ExTable()[nec::Max - 1].SourceWireTag, 100.0);
}

TEST(ErrorReport, AppendsTheReportAfterTheComments) {
    it::Import imp("CM demo\nGW 1 5 0 0 0 0 0 1 0.001\nEX 0 1 1 0\n");
    EXPECT_EQ(imp.m.CMlines,
              " demo\r\n\r\nNEC ERROR REPORT\r\n----------------------------\r\n"
              "Line 3: incomplete EX command\r\n");
}

TEST(ErrorReport, DeckWithoutErrorsLeavesOnlyTheComments) {
    it::Import imp("CM first\nCM\nCMEX 0 1 1 0 1\nCE\nGW 1 5 0 0 0 0 0 1 0.001\n");
    EXPECT_EQ(imp.m.CMlines, " first\r\n\r\nEX 0 1 1 0 1\r\n");
    // a comment holding a card creates nothing
    ASSERT_EQ(imp.m.WireVector().size(), 1u);
    EXPECT_EQ(imp.m.WireVector()[0]->Source1, nullptr);
}

TEST(ErrorReport, ReportWithoutCommentsBeginsWithTheEmptyLine) {
    it::Import imp("EX 9 1 1 0 1\n");
    EXPECT_EQ(imp.m.CMlines.rfind("\r\nNEC ERROR REPORT\r\n", 0), 0u);
}

TEST(ErrorReport, EmptyDeckAppendsNothing) {
    it::Import imp("");
    EXPECT_EQ(imp.m.CMlines, "");
    EXPECT_FALSE(imp.importer.HasError());
    EXPECT_FALSE(imp.m.FlagWireAdded);
}

}  // namespace

namespace {

// The model holds at most 32767 wires: each may put both of its ends on the
// ground, and the ground junctions are counted in 16 bits. The wire past the
// limit is named with its line and the limit; the wires before it stay.
TEST(ModelLimits, WirePastTheLimitIsNamedWithTheLimit) {
    std::string deck = "CM many one-piece wires\nCE\n";
    for (int i = 0; i < 32768; ++i)
        deck += "GW " + std::to_string(i + 1) + " 1 " + std::to_string(i) + " 0 0 " + std::to_string(i) +
                " 0 0.1 0.0001\n";
    it::Import imp(deck);
    EXPECT_EQ(imp.Errors(), "Line 32770: too many wires in GW (at most 32767)\r\n");
    EXPECT_EQ(imp.m.WireVector().size(), 32767u);
}

}  // namespace
