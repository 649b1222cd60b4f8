#include <gtest/gtest.h>

#include <string>

#include "platform/Console.h"
#include "support/TestSupport.h"

namespace {

// Two significant digits as a whole or decimal number, never an exponent:
// the values "%.2g" shows in exponent form (from 99.5 up, below 1e-4) and
// the ones it shows plainly, which stay as they were.
TEST(ConsoleProgress, PercentagesInTwoSignificantDigitsWithoutExponent) {
    struct Case {
        double value;
        const char* text;
    };
    const Case cases[] = {
        {0.0, "0"},
        {1.0, "1"},
        {1.5, "1.5"},
        {2.04, "2"},
        {9.96, "10"},
        {21.0, "21"},
        {33.33333, "33"},
        {98.6, "99"},
        {99.4, "99"},
        {99.5, "100"},
        {99.99999, "100"},
        {100.0, "100"},
        {100.00001, "100"},
        {0.5, "0.5"},
        {0.0996, "0.1"},
        {0.0015259, "0.0015"},
        {1.5259e-5, "0.000015"},  // one share of 65535 frequencies
        {1e-30, "0"},
    };
    for (const Case& c : cases) EXPECT_EQ(ProgressPercent(c.value), c.text) << c.value;
}

// The percentage keeps the decimal point under a locale of decimal commas,
// as every figure on the console does, and the point alone is dropped with
// the trailing zeros.
TEST(ConsoleProgress, DecimalPointInACommaLocale) {
    zt::TempDir scratch;
    zt::CommaLocale comma(scratch.path());
    if (!comma.active()) GTEST_SKIP() << "no locale with a decimal comma";
    EXPECT_EQ(ProgressPercent(2.5), "2.5");
    EXPECT_EQ(ProgressPercent(0.0996), "0.1");
    EXPECT_EQ(ProgressPercent(10.04), "10");
}

TEST(ConsoleProgress, LineIsRewrittenInPlaceAndClosedAtOneHundred) {
    testing::internal::CaptureStdout();
    ConsoleProgress(99.99999);
    ConsoleProgressDone();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "\rProgress: 100%   \rProgress: 100%   \n");
}

// A line that begins with "Error:", alone or within a text of several lines,
// marks the run as failed; the word elsewhere in a line does not.
TEST(ConsoleErrors, AnErrorLineIsRemembered) {
    testing::internal::CaptureStdout();
    EXPECT_FALSE(ConsoleErrorShown());
    ConsoleLine("Processing: Calculating the current distribution...");
    ConsoleLine("NEC ERROR REPORT\n----------------------------\nLine 3: no Error: here");
    ConsoleWrite("\rProgress: 50%   ");
    ConsoleLine(" Error: indented");
    EXPECT_FALSE(ConsoleErrorShown());
    ConsoleLine("Completed: all\nError: The near E-field calculation failed.");
    EXPECT_TRUE(ConsoleErrorShown());
    ConsoleLine("Completed: later lines do not clear it");
    EXPECT_TRUE(ConsoleErrorShown());
    testing::internal::GetCapturedStdout();
}

}  // namespace
