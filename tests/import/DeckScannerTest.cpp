// Lines, card names, the field reader and the number conversion of the deck.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "import/DeckScanner.h"
#include "support/CaseNames.h"

using nec::DeckNumber;
using nec::DeckText;
using nec::Field;
using nec::FieldReader;

namespace {

std::vector<std::string> Lines(const std::string& text) {
    DeckText d(text);
    std::vector<std::string> v;
    for (std::size_t n = 1; n <= d.LineCount(); ++n) v.emplace_back(d.Line(n));
    return v;
}

}  // namespace

TEST(DeckText, LineEndsOfEveryKindGiveTheSameLines) {
    const std::vector<std::string> expected{"GW 1", "", "EX 0", "last"};
    EXPECT_EQ(Lines("GW 1\n\nEX 0\nlast\n"), expected);
    EXPECT_EQ(Lines("GW 1\r\n\r\nEX 0\r\nlast\r\n"), expected);
    EXPECT_EQ(Lines("GW 1\r\rEX 0\rlast\r"), expected);
    EXPECT_EQ(Lines("GW 1\r\n\rEX 0\nlast"), expected);  // mixed, no final line end
}

TEST(DeckText, EmptyDeckHasNoLinesAndBlankLinesCount) {
    EXPECT_TRUE(Lines("").empty());
    EXPECT_EQ(Lines("\n").size(), 1u);
    EXPECT_EQ(Lines("\n\n").size(), 2u);
    // CR followed by LF is one line end, LF followed by CR are two.
    EXPECT_EQ(Lines("a\n\rb").size(), 3u);
}

TEST(DeckText, CardNameIsTheFirstTwoCharactersExactly) {
    DeckText d("EX 0\nex 0\n EX 0\nE\n\nEX\nCMEX 0\nGWX");
    EXPECT_TRUE(d.IsCard(1, "EX"));
    EXPECT_FALSE(d.IsCard(2, "EX"));  // lower case
    EXPECT_FALSE(d.IsCard(3, "EX"));  // leading blank
    EXPECT_FALSE(d.IsCard(4, "EX"));  // a line shorter than a name
    EXPECT_FALSE(d.IsCard(5, "EX"));  // an empty line
    EXPECT_TRUE(d.IsCard(6, "EX"));   // a bare name is a card
    EXPECT_FALSE(d.IsCard(7, "EX"));
    EXPECT_TRUE(d.IsCard(7, "CM"));
    EXPECT_TRUE(d.IsCard(8, "GW"));
}

TEST(DeckText, LineWithNulBytesIsKeptWhole) {
    const std::string text("EX\0 1\nGW", 8);
    DeckText d(text);
    ASSERT_EQ(d.LineCount(), 2u);
    EXPECT_EQ(d.Line(1), std::string_view("EX\0 1", 5));
}

struct FieldCase {
    const char* line;
    std::vector<double> numbers;  // expected conversions; NAN where a field must fail
};

class FieldSeparators : public ::testing::TestWithParam<FieldCase> {};

TEST_P(FieldSeparators, FieldsConvertAsTheSeparatorsAllow) {
    const FieldCase& c = GetParam();
    FieldReader r(c.line);
    for (std::size_t i = 0; i < c.numbers.size(); ++i) {
        double v = -12345.0;
        const bool ok = DeckNumber(r.Next().text, v);
        if (std::isnan(c.numbers[i])) {
            EXPECT_FALSE(ok) << "field " << i + 1 << " of '" << c.line << "'";
        } else {
            EXPECT_TRUE(ok) << "field " << i + 1 << " of '" << c.line << "'";
            EXPECT_EQ(v, c.numbers[i]) << "field " << i + 1 << " of '" << c.line << "'";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Deck, FieldSeparators,
    ::testing::Values(FieldCase{"EX 1 2 3", {1, 2, 3}}, FieldCase{"EX,1,2,3", {1, 2, 3}},
                      FieldCase{"EX\t1\t2\t3", {1, 2, 3}}, FieldCase{"EX1 2 3", {1, 2, 3}},
                      // one blank after a separator reads like one separator, two blanks too
                      FieldCase{"EX 1, 2, 3", {1, 2, 3}}, FieldCase{"EX 1  2", {1, 2}},
                      // a separator followed by two blanks, a comma or a tab leaves no number
                      FieldCase{"EX 1   2", {1, NAN, 2}}, FieldCase{"EX 1,  2, 3", {1, NAN, 2, 3}},
                      FieldCase{"EX 1 ,2", {1, NAN, NAN}}, FieldCase{"EX 1 \t2", {1, NAN, NAN}},
                      FieldCase{"EX 1,,2", {1, NAN, NAN}}, FieldCase{"EX 1,\t2", {1, NAN, NAN}},
                      // two separators right after the name
                      FieldCase{"EX  1 2", {NAN, 1, 2}}, FieldCase{"EX, 1 2", {NAN, 1, 2}},
                      FieldCase{"EX,,1", {NAN, 1}}, FieldCase{"EX\t 1", {NAN, 1}},
                      // a field missing at the line end, and a trailing separator
                      FieldCase{"EX 1 2", {1, 2, NAN, NAN}}, FieldCase{"EX 1 2 ", {1, 2, NAN}},
                      FieldCase{"EX", {NAN, NAN}}, FieldCase{"E", {NAN}},
                      // text after a number, NUL bytes, exponents and signs
                      FieldCase{"EX 1x 2", {NAN, 2}}, FieldCase{"EX -1.5e2 +.5 1E-3", {-150, 0.5, 0.001}}),
    [](const ::testing::TestParamInfo<FieldCase>& info) { return zt::CaseName(info.param.line); });

TEST(FieldReader, RestOfLineTakesBlanksAndFurtherText) {
    FieldReader r("GW 1 0.001 more");
    EXPECT_EQ(r.Next().text, " 1");
    const Field rest = r.Rest();
    EXPECT_EQ(rest.text, "0.001 more");
    EXPECT_TRUE(rest.endedByLine);
    double v = 0;
    EXPECT_FALSE(DeckNumber(rest.text, v));
    FieldReader r2("GW 1 0.001 ");
    r2.Next();
    EXPECT_TRUE(DeckNumber(r2.Rest().text, v));
    EXPECT_EQ(v, 0.001);
}

TEST(FieldReader, OptionalFieldIsAbsentOnlyWhenTheLineEndEndedTheFieldBefore) {
    FieldReader a("EX 1 2");
    a.Next();
    EXPECT_FALSE(a.AtLineEnd());
    a.Next();
    EXPECT_TRUE(a.AtLineEnd());

    FieldReader b("EX 1 2 ");
    b.Next();
    b.Next();
    EXPECT_FALSE(b.AtLineEnd());  // a separator ended it: the next field is read (and missing)
    const Field f = b.Next();
    EXPECT_TRUE(f.missing);
    EXPECT_TRUE(b.AtLineEnd());
}

TEST(FieldReader, NeverReadsPastTheLine) {
    // The view ends inside a longer buffer: nothing beyond it may be taken.
    const std::string buffer = "EX 1 2|99 99";
    FieldReader r(std::string_view(buffer).substr(0, 6));
    EXPECT_EQ(r.Next().text, " 1");
    EXPECT_EQ(r.Next().text, "2");
    for (int i = 0; i < 5; ++i) {
        const Field f = r.Next();
        EXPECT_TRUE(f.missing);
        EXPECT_TRUE(f.text.empty());
    }
    EXPECT_TRUE(r.Rest().missing);
}

TEST(DeckNumber, AcceptsOnlyDecimalNumbersWithPoint) {
    double v = 7;
    EXPECT_TRUE(DeckNumber(" 12.5 ", v));
    EXPECT_EQ(v, 12.5);
    for (const char* bad :
         {"", " ", "12,5", "1.2.3", "abc", "inf", "nan", "0x10", "1e999", "\t1", "1\r", "--1", "1 2", "1e"}) {
        v = 7;
        EXPECT_FALSE(DeckNumber(bad, v)) << bad;
        EXPECT_EQ(v, 7) << bad;
    }
    EXPECT_FALSE(DeckNumber(std::string("1\0", 2), v));
}

TEST(RoundSignificant, RoundsLikePrintfG) {
    EXPECT_EQ(nec::RoundSignificant(0.7071067812, 6), 0.707107);
    EXPECT_EQ(nec::RoundSignificant(1.0 / 5.8e7, 6), 1.72414e-08);
    EXPECT_EQ(nec::RoundSignificant(50.0, 6), 50.0);
    EXPECT_EQ(nec::RoundSignificant(1234567.0, 6), 1234570.0);
    EXPECT_EQ(nec::RoundSignificant(0.7071067812, 3), 0.707);
}
