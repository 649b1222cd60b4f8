#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>

#include "platform/AnsiString.h"
#include "platform/FileIO.h"
#include "support/TestSupport.h"

namespace {

TEST(FileIO, CreateWriteSeekReadRoundTrip) {
    zt::TempDir dir;
    const std::string path = (dir / "a.bin").string();
    const int h = FileCreate(path);
    ASSERT_GE(h, 0);
    const char data[] = "0123456789";
    EXPECT_EQ(FileWrite(h, data, 10), 10);
    EXPECT_EQ(FileSeek(h, 4, SEEK_FROM_START), 4);
    char got[4] = {};
    EXPECT_EQ(FileRead(h, got, 3), 3);
    EXPECT_EQ(std::string(got, 3), "456");
    // A read past the end returns the short count, not garbage.
    EXPECT_EQ(FileRead(h, got, 4), 3);
    EXPECT_TRUE(FileClose(h));
}

TEST(FileIO, ErrorsAreReported) {
    zt::TempDir dir;
    EXPECT_LT(FileOpen((dir / "missing").string(), fmOpenRead), 0);
    EXPECT_LT(FileOpen(dir.path().string(), fmOpenRead), 0) << "a directory is not a file to open";
    EXPECT_FALSE(FileExists(dir.path().string()));
    EXPECT_FALSE(FileExists(""));
    EXPECT_FALSE(DeleteFileW((dir / "missing").string()));
    EXPECT_FALSE(CopyFileW((dir / "missing").string(), (dir / "b").string(), false));
    EXPECT_LT(FileCreate((dir / "no" / "such" / "dir").string()), 0);
    EXPECT_EQ(FileRead(-1, nullptr, 0), -1);
    EXPECT_FALSE(FileClose(-1));
}

// Every open or create names its opening anew, even under a handle number
// that an earlier file had: what was learnt of that file must not pass to
// the new one.
TEST(FileIO, EachOpeningHasItsOwnNumber) {
    zt::TempDir dir;
    const std::string path = (dir / "a.bin").string();
    const int h = FileCreate(path);
    ASSERT_GE(h, 0);
    const std::uint64_t created = FileOpening(h);
    EXPECT_NE(created, 0u);
    EXPECT_TRUE(FileClose(h));
    EXPECT_EQ(FileOpening(h), 0u) << "a closed handle";
    std::string staged;
    const int again = FileOpen(path, fmOpenRead);
    ASSERT_EQ(again, h);
    const int beside = FileCreateBeside(path, staged);
    ASSERT_GE(beside, 0);
    EXPECT_NE(FileOpening(again), created);
    EXPECT_NE(FileOpening(again), 0u);
    EXPECT_NE(FileOpening(beside), FileOpening(again));
    EXPECT_TRUE(FileClose(again));
    EXPECT_TRUE(FileClose(beside));
    EXPECT_EQ(FileOpening(-1), 0u);
}

TEST(FileIO, CopyOverwritesOnlyWhenAsked) {
    zt::TempDir dir;
    zt::WriteFile(dir / "src", "new");
    zt::WriteFile(dir / "dst", "old");
    EXPECT_FALSE(CopyFileW((dir / "src").string(), (dir / "dst").string(), true));
    EXPECT_EQ(zt::ReadFile(dir / "dst"), "old");
    EXPECT_TRUE(CopyFileW((dir / "src").string(), (dir / "dst").string(), false));
    EXPECT_EQ(zt::ReadFile(dir / "dst"), "new");
    EXPECT_TRUE(DeleteFileW((dir / "dst").string()));
    EXPECT_FALSE(FileExists((dir / "dst").string()));
}

TEST(AnsiString, StrictDecimalConversion) {
    struct Case {
        const char* text;
        bool ok;
        double value;
    };
    const Case cases[] = {
        {"1.5", true, 1.5},  {" -2e3 ", true, -2000}, {"+0.25", true, 0.25}, {".5", true, 0.5},
        {"7", true, 7},      {"1E-3", true, 1e-3},    {"", false, 0},        {"  ", false, 0},
        {"0x10", false, 0},  {"inf", false, 0},       {"nan", false, 0},     {"1.5abc", false, 0},
        {"1,5", false, 0},   {"1e999", false, 0},     {"--1", false, 0},     {"+-1", false, 0},
        {"1.2.3", false, 0},
    };
    for (const auto& c : cases) {
        double v = -123;
        EXPECT_EQ(AnsiString(c.text).TryToDouble(v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_DOUBLE_EQ(v, c.value) << c.text;
        } else {
            EXPECT_EQ(v, -123) << "a refused text leaves the value alone: " << c.text;
        }
    }
}

TEST(AnsiString, FormattingAndSearch) {
    AnsiString s;
    s.sprintf("Line %d: %s %%", 12, "x");
    EXPECT_EQ(s, "Line 12: x %");
    EXPECT_EQ(s.Pos("12"), 6);
    EXPECT_EQ(s.Pos("zz"), 0);
    EXPECT_EQ(FormatText("%1.2g", 0.5), "0.5");
    // Longer than any fixed buffer.
    EXPECT_EQ(FormatText("%s", std::string(5000, 'a').c_str()).size(), 5000u);
}

// Every formatted figure keeps the point in a locale of decimal commas, the
// fixed text of a message and the figures it computes alike; the locale in
// force stays the user's afterwards, and its separator is what the CSV takes.
TEST(AnsiString, FiguresKeepThePointInACommaLocale) {
    zt::TempDir scratch;
    zt::CommaLocale comma(scratch.path());
    if (!comma.active()) GTEST_SKIP() << "no locale with a decimal comma";
    EXPECT_EQ(FormatPointText("from %g wavelength, %+.1f points", 0.1, 7.94),
              "from 0.1 wavelength, +7.9 points");
    EXPECT_EQ(FormatText("%g m at %.4g MHz", 0.0003, 299.8), "0.0003 m at 299.8 MHz");
    AnsiString s;
    EXPECT_EQ(s.sprintf("%1.*G", 4, 1.5), "1.5");
    EXPECT_EQ(std::localeconv()->decimal_point, std::string(","));
    EXPECT_EQ(UserDecimalSeparator(), ",");
    EXPECT_EQ(WithDecimalSeparator("1;14.15;-9.54243;", UserDecimalSeparator()), "1;14,15;-9,54243;");
}

// Outside such a locale the CSV keeps the point.
TEST(AnsiString, UserDecimalSeparatorOfTheCLocale) {
    const char* old = std::getenv("LC_ALL");
    const std::string saved = old != nullptr ? old : "";
    setenv("LC_ALL", "C", 1);
    EXPECT_EQ(UserDecimalSeparator(), ".");
    if (old != nullptr)
        setenv("LC_ALL", saved.c_str(), 1);
    else
        unsetenv("LC_ALL");
    EXPECT_EQ(WithDecimalSeparator("1;14.15;", "."), "1;14.15;");
}

}  // namespace
