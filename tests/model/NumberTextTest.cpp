// Number formatting with significant digits, strict deck-number reading and
// the conductor material table.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "model/NumberText.h"
#include "records/Configuration.h"
#include "support/TestSupport.h"

namespace {

// Each test starts and ends with the configuration defaults and the "C" numeric locale, so a test
// that changes SignificantDigits, bCommaDecimal or the locale cannot carry that change into the
// next test.
class NumberTextTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetConfigDefaults();
        std::setlocale(LC_NUMERIC, "C");
    }
    void TearDown() override {
        SetConfigDefaults();
        std::setlocale(LC_NUMERIC, "C");
    }
};

TEST_F(NumberTextTest, RoundedKeepsSixSignificantDigits) {
    // The case table assumes six significant digits; the assertion stops the test at once if the
    // default ever differs.
    ASSERT_EQ(EMSetup::Config.SignificantDigits, 6);
    struct Case {
        double value;
        const char* text;
    };
    // The expected texts follow the %G pattern: exponent form once the decimal exponent is below
    // -4 or reaches the digit count, with trailing zeros dropped. For example, 999999.7 rounds up
    // to seven digits and becomes "1E+06", and 0.00009 has exponent -5.
    const Case cases[] = {
        {3.14159265, "3.14159"},    {0.25, "0.25"},       {50.0, "50"},
        {-2.5e-3, "-0.0025"},       {123456.4, "123456"}, {999999.7, "1E+06"},
        {1234567.0, "1.23457E+06"}, {0.0001, "0.0001"},   {0.00009, "9E-05"},
        {1.0 / 3.0, "0.333333"},    {0.0, "0"},           {2.99792458e8, "2.99792E+08"},
    };
    for (const auto& c : cases) EXPECT_EQ(Rounded(c.value), c.text) << c.value;
}

TEST_F(NumberTextTest, RoundedFollowsTheConfiguredDigits) {
    EMSetup::Config.SignificantDigits = 15;
    EXPECT_EQ(Rounded(0.1), "0.1");
    EXPECT_EQ(Rounded(1.0 / 3.0), "0.333333333333333");
    EXPECT_EQ(Rounded(std::sqrt(2.0)), "1.4142135623731");  // 1.41421356237310 without its trailing zero
    EXPECT_EQ(Rounded(123456789012345.0), "123456789012345");
    // Sixteen integer digits exceed the fifteen kept, so the text switches to exponent form and
    // the dropped trailing 6 rounds the last kept 5 up.
    EXPECT_EQ(Rounded(1234567890123456.0), "1.23456789012346E+15");
    EMSetup::Config.SignificantDigits = 3;
    EXPECT_EQ(Rounded(3.14159265), "3.14");
}

TEST_F(NumberTextTest, RoundTripKeepsTheSignificantDigits) {
    // Reading a rounded text back differs from the value by less than half a
    // unit in the last kept digit.
    const double values[] = {3.14159265358979, 2.718281828e-7, 6.02214076e23, -1.602176634e-19, 299792458.0};
    for (double v : values) {
        AnsiString s = Rounded(v);
        const double back = To_Double(s);
        // The leading digit is at least 1, so half a unit in the sixth significant digit is at
        // most 0.5e-5 of the value. For 3.14159265, "3.14159" is off by 2.65e-6, under the bound
        // of 1.57e-5.
        EXPECT_LE(std::fabs(back - v), 0.5e-5 * std::fabs(v)) << s;
    }
}

TEST_F(NumberTextTest, ToDoubleReadsDecimalNumbers) {
    struct Case {
        const char* text;
        double value;
    };
    const Case cases[] = {
        {"1.5", 1.5},     {"-2e3", -2000.0},
        {"+0.25", 0.25},  {"7", 7.0},
        {" 12.5 ", 12.5}, {".5", 0.5},
        {"5.", 5.0},      {"1E-3", 1e-3},
        {"-0", -0.0},     {"1.7976931348623157e308", 1.7976931348623157e308},
    };
    for (const auto& c : cases) {
        AnsiString s = c.text;
        EXPECT_EQ(To_Double(s), c.value) << c.text;
        EXPECT_EQ(s, c.text);  // unchanged without the comma switch
    }
}

TEST_F(NumberTextTest, ToDoubleRejectsMalformedText) {
    // Empty or blank text, trailing junk, hex, infinities, NaN, out-of-range 1e400, doubled signs,
    // a bare exponent, a lone point, inner spaces and a non-ASCII byte must all throw rather than
    // yield a partial number.
    const char* bad[] = {"",      " ",   "abc", "1.5x",  "1,5", "0x10", "inf", "-inf", "nan",
                         "1e400", "--1", "+-1", "1.5.2", "1e",  "e5",   ".",   "1 2",  "\xff"};
    for (const char* text : bad) {
        AnsiString s = text;
        EXPECT_THROW(To_Double(s), std::invalid_argument) << "'" << text << "'";
    }
}

TEST_F(NumberTextTest, CommaLocaleChangesNeitherTheFiguresNorTheDeckNumbers) {
    zt::TempDir dir;
    zt::CommaLocale locale(dir.path());
    // CommaLocale needs a locale that the system provides, so the test is skipped on systems
    // without one.
    if (!locale.active()) GTEST_SKIP() << "no comma locale available";
    // Formatted numbers keep the point (the CSV alone turns it into the
    // user's separator) ...
    EXPECT_EQ(Rounded(1.5), "1.5");
    EXPECT_EQ(Rounded(-2.5e-7), "-2.5E-07");
    // ... while deck text keeps "." whatever the locale.
    AnsiString s = "1.5";
    EXPECT_EQ(To_Double(s), 1.5);
    AnsiString c = "1,5";
    EXPECT_THROW(To_Double(c), std::invalid_argument);
    // Puts the numeric locale back before the helpers go out of scope, as well as in TearDown.
    std::setlocale(LC_NUMERIC, "C");
}

TEST_F(NumberTextTest, CommaSwitchTurnsTheFirstPointIntoTheSeparator) {
    // With the switch on, To_Double rewrites its argument in place, turning the first point into a
    // comma before parsing.
    EMSetup::Config.bCommaDecimal = true;
    AnsiString a = "1.5";
    EXPECT_EQ(To_Double(a), 1.5);
    EXPECT_EQ(a, "1,5");
    AnsiString b = "1.5.2";
    EXPECT_THROW(To_Double(b), std::invalid_argument);
    EXPECT_EQ(b, "1,5.2");  // only the first point is replaced
    AnsiString c = "2,25";
    EXPECT_EQ(To_Double(c), 2.25);
    AnsiString d = "1,5,2";
    // To_String works the other way: only the first comma becomes a point, and the argument is
    // changed too.
    EXPECT_EQ(To_String(d), "1.5,2");
    EXPECT_EQ(d, "1.5,2");
    EMSetup::Config.bCommaDecimal = false;
    // With the switch off, To_String leaves a comma in place.
    AnsiString e = "1,5";
    EXPECT_EQ(To_String(e), "1,5");
}

TEST_F(NumberTextTest, MaterialTableNamesAndResistivities) {
    AnsiString name;
    // MaterialRes returns the resistivity and writes the material name; index 1 is the lossless
    // conductor with resistivity 0.
    EXPECT_EQ(MaterialRes(8, name), 1.74e-08);
    EXPECT_EQ(name, "Copper");
    EXPECT_EQ(MaterialRes(1, name), 0.0);
    EXPECT_EQ(name, "Perfect");
    EXPECT_EQ(MaterialRes(23, name), 5.9e-08);
    EXPECT_EQ(name, "Zinc");
    // Physics check on the whole table: silver is the best real conductor,
    // then copper, gold and pure aluminium; alloys conduct worse than their base metal.
    double best = 1.0;
    AnsiString bestName;
    for (BYTE i = 2; i <= 23; ++i) {
        AnsiString n;
        const double rho = MaterialRes(i, n);
        EXPECT_GT(rho, 0.0) << n;
        EXPECT_FALSE(n.empty());
        if (rho < best) {
            best = rho;
            bestName = n;
        }
    }
    EXPECT_EQ(bestName, "Silver");
    AnsiString n;
    const double ag = MaterialRes(17, n), cu = MaterialRes(8, n), au = MaterialRes(11, n),
                 al = MaterialRes(2, n);
    EXPECT_LT(ag, cu);
    EXPECT_LT(cu, au);
    EXPECT_LT(au, al);
    EXPECT_LT(al, MaterialRes(3, n));                   // 6061-T6 alloy
    EXPECT_LT(MaterialRes(12, n), MaterialRes(19, n));  // iron, stainless steel
}

TEST_F(NumberTextTest, MaterialOutsideTheTableIsNoMaterial) {
    for (BYTE i : {BYTE(0), BYTE(24), BYTE(255)}) {
        AnsiString name = "unchanged?";
        // Any index outside 1 to 23 returns a negative resistivity and empties the name.
        EXPECT_LT(MaterialRes(i, name), 0.0) << int(i);
        EXPECT_TRUE(name.empty());
    }
}

}  // namespace
