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
                      // a run of blanks and tabs is one separator, as editors align their columns
                      FieldCase{"EX 1, 2, 3", {1, 2, 3}}, FieldCase{"EX 1  2", {1, 2}},
                      FieldCase{"EX 1   2", {1, 2, NAN}}, FieldCase{"EX 1 \t 2\t\t3", {1, 2, 3}},
                      FieldCase{"EX     1    21  -0.25", {1, 21, -0.25}},
                      // a comma with blanks around it is one separator
                      FieldCase{"EX 1 ,2", {1, 2, NAN}}, FieldCase{"EX 1 , 2 ,\t3", {1, 2, 3}},
                      FieldCase{"EX 1,  2, 3", {1, 2, 3}},
                      // two commas in a row leave an empty field, blanks between them or not
                      FieldCase{"EX 1,,2", {1, NAN, 2}}, FieldCase{"EX 1, ,2", {1, NAN, 2}},
                      FieldCase{"EX 1 ,\t, 2", {1, NAN, 2}},
                      // separators right after the name
                      FieldCase{"EX  1 2", {1, 2}}, FieldCase{"EX, 1 2", {1, 2}},
                      FieldCase{"EX\t 1", {1, NAN}}, FieldCase{"EX,,1", {NAN, 1}},
                      // a field missing at the line end; blanks there are no field, a comma is one
                      FieldCase{"EX 1 2", {1, 2, NAN, NAN}}, FieldCase{"EX 1 2 ", {1, 2, NAN}},
                      FieldCase{"EX 1 2,", {1, 2, NAN, NAN}}, FieldCase{"EX", {NAN, NAN}},
                      FieldCase{"E", {NAN}},
                      // text after a number, NUL bytes, exponents and signs
                      FieldCase{"EX 1x 2", {NAN, 2}}, FieldCase{"EX -1.5e2 +.5 1E-3", {-150, 0.5, 0.001}}),
    [](const ::testing::TestParamInfo<FieldCase>& info) { return zt::CaseName(info.param.line); });

TEST(FieldReader, EveryFieldEndsAtASeparator) {
    // The last field a wire card reads ends like every other: padding and
    // text after it are left alone.
    FieldReader r("GW 1 0.001 more");
    EXPECT_EQ(r.Next().text, "1");
    const Field last = r.Next();
    EXPECT_EQ(last.text, "0.001");
    EXPECT_FALSE(last.endedByLine);
    EXPECT_EQ(r.Next().text, "more");
    EXPECT_TRUE(r.AtLineEnd());
}

TEST(FieldReader, OptionalFieldIsAbsentOnlyWhenTheLineEndEndedTheFieldBefore) {
    // Blanks and tabs after the last field do not make a field.
    for (const char* line : {"EX 1 2", "EX 1 2 ", "EX 1 2 \t  "}) {
        FieldReader a(line);
        a.Next();
        EXPECT_FALSE(a.AtLineEnd()) << line;
        a.Next();
        EXPECT_TRUE(a.AtLineEnd()) << line;
    }
    // A comma there does: one empty field follows, read (and no number).
    for (const char* line : {"EX 1 2,", "EX 1 2 , "}) {
        FieldReader b(line);
        b.Next();
        b.Next();
        EXPECT_FALSE(b.AtLineEnd()) << line;
        const Field f = b.Next();
        EXPECT_FALSE(f.missing) << line;
        EXPECT_TRUE(f.text.empty()) << line;
        EXPECT_TRUE(b.AtLineEnd()) << line;
        EXPECT_TRUE(b.Next().missing) << line;
    }
}

TEST(FieldReader, EmptyFieldBetweenCommasIsPresent) {
    // A field left out between two commas keeps the place of the fields after it.
    FieldReader r("RP 0,1,1,,0");
    for (int i = 0; i < 3; ++i) r.Next();
    const Field empty = r.Next();
    EXPECT_FALSE(empty.missing);
    EXPECT_TRUE(empty.text.empty());
    EXPECT_EQ(r.Next().text, "0");
}

TEST(FieldReader, NeverReadsPastTheLine) {
    // The view ends inside a longer buffer: nothing beyond it may be taken.
    const std::string buffer = "EX 1 2|99 99";
    FieldReader r(std::string_view(buffer).substr(0, 6));
    EXPECT_EQ(r.Next().text, "1");
    EXPECT_EQ(r.Next().text, "2");
    for (int i = 0; i < 5; ++i) {
        const Field f = r.Next();
        EXPECT_TRUE(f.missing);
        EXPECT_TRUE(f.text.empty());
    }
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
