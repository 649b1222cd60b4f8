// The whole import through an open deck file: reading, line ends, bytes that
// are no text, and decks that cannot be read.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "ImportTestSupport.h"
#include "import/ImportWiresNEC.h"
#include "platform/FileIO.h"
#include "support/TestSupport.h"

namespace {

// The helper writes the deck to a temporary file, opens it and runs the file entry point. The
// default constructor lets a test pass its own handle to RunHandle instead.
struct FileImport {
    it::Model m;

    void RunHandle(int handle) {
        it::Controls& v = m.values;
        ImportWiresNEC(handle, &m.wires, &m.connects, &m.lines, m.CMlines, m.FlagWireAdded, v.FreqType,
                       v.FreqSteps, v.Freq, v.FreqInc, v.GE, v.GNtype, v.GNscreen, v.Epsilon, v.Sigma,
                       v.RadialsLength, v.RadialsRadius, v.RP, v.Ntheta, v.Nphi, v.Theta0, v.Phi0, v.ThetaInc,
                       v.PhiInc, v.Rdist, v.XQ);
    }

    explicit FileImport(const std::string& deck) {
        zt::TempDir dir;
        const auto path = dir / "deck.nec";
        zt::WriteFile(path, deck);
        const int h = FileOpen(path.string(), fmOpenRead);
        // A failed open still runs the import with the negative handle. The import then reports an
        // unreadable deck rather than crashing the test.
        EXPECT_GE(h, 0);
        RunHandle(h);
        FileClose(h);
    }
    FileImport() = default;
};

// A summary of the model that must not depend on how the deck's lines end.
std::string Summary(const FileImport& f) {
    // The summary joins CMlines, each wire's segments, radius, sources and loads, and the line
    // count. The separators keep fields from different parts from running together.
    std::string s = f.m.CMlines + "|";
    for (const Wire* w : f.m.WireVector()) {
        s += std::to_string(w->Segments) + "," + std::to_string(w->radius) + ";";
        for (const Source* src = w->Source1; src != nullptr; src = src->Next)
            s += "S" + std::to_string(src->Pos) + "," + std::to_string(src->Amplitude) + ";";
        for (const Load* l = w->Load1; l != nullptr; l = l->Next) s += "L" + std::to_string(l->Pos) + ";";
    }
    return s + "|" + std::to_string(f.m.lines.AllTransLines);
}

TEST(ImportFile, LineEndsOfEveryKindGiveTheSameModelAndLineNumbers) {
    const std::string deck =
        "CM test\n\nGW 1 9 0 0 0 0 0 1 0.001\nGW 2 9 1 0 0 1 0 1 0.001\nEX 0 1 5 0 1\nLD 0 2 3 0 5 1e-6\n"
        "TL 1 2 2 2 50 0\nEX 0 2 1 0\nEN\n";
    auto with = [&](const std::string& eol) {
        std::string d;
        // Every '\n' is replaced by the chosen line end, so the three decks differ only in how
        // lines end.
        for (char c : deck) d += c == '\n' ? eol : std::string(1, c);
        return d;
    };
    const FileImport lf(with("\n"));
    const FileImport crlf(with("\r\n"));
    const FileImport cr(with("\r"));
    EXPECT_NE(Summary(lf).find("Line 8: incomplete EX command"), std::string::npos) << Summary(lf);
    EXPECT_EQ(Summary(lf), Summary(crlf));
    EXPECT_EQ(Summary(lf), Summary(cr));
}

TEST(ImportFile, LastLineWithoutLineEndIsReadToItsEnd) {
    const FileImport f("EX 0 1 2 0 1\nGW 1 5 0 0 0 0 0 1 0.0025");
    // The deck has no CM card and no errors, so the report stays empty.
    EXPECT_FALSE(f.m.CMlines.size() > 0) << f.m.CMlines;
    ASSERT_EQ(f.m.WireVector().size(), 1u);
    EXPECT_EQ(f.m.WireVector()[0]->radius, 0.0025);
    EXPECT_NE(f.m.WireVector()[0]->Source1, nullptr);
    // a card cut short by the end of the deck is incomplete, nothing more
    const FileImport cut("GW 1 5 0 0 0 0 0 1 0.001\nEX 0 1 2 0");
    EXPECT_NE(cut.m.CMlines.find("Line 2: incomplete EX command\r\n"), std::string::npos);
    const FileImport tiny("E");
    // A lone fragment of a card name builds nothing and reports nothing.
    EXPECT_EQ(tiny.m.CMlines, "");
    const FileImport name("CM");
    // A CM card with no text still adds its line end.
    EXPECT_EQ(name.m.CMlines, "\r\n");
}

TEST(ImportFile, NulBytesMakeAFieldThatIsNoNumber) {
    static const char text[] = "GW 1 5 0 0 0 0 0 1 0.001\nEX 0 1 2 0 1\0\nEX\0\nCM a\0b\n";
    // Subtracting 1 from sizeof drops only the terminating NUL and keeps the embedded ones inside
    // the deck.
    const std::string deck(text, sizeof text - 1);
    const FileImport f(deck);
    EXPECT_NE(f.m.CMlines.find(std::string("a\0b\r\n", 5)), std::string::npos);
    // The report shows a NUL as \x00. Field 5, "1\0", is no number, so that EX card is rejected
    // and the wire gets no source.
    EXPECT_NE(f.m.CMlines.find("Line 2: field 5 of EX is '"
                               "1\\x00', not a number\r\nLine 3: field 1 of EX is '\\x00', not a number\r\n"),
              std::string::npos);
    ASSERT_EQ(f.m.WireVector().size(), 1u);
    EXPECT_EQ(f.m.WireVector()[0]->Source1, nullptr);
}

TEST(ImportFile, UnreadableDeckIsReportedAndBuildsNothing) {
    FileImport bad;
    bad.RunHandle(-1);
    EXPECT_NE(bad.m.CMlines.find("NEC ERROR REPORT\r\n"), std::string::npos);
    EXPECT_NE(bad.m.CMlines.find("Line 0: the deck file could not be read\r\n"), std::string::npos);
    EXPECT_TRUE(bad.m.WireVector().empty());
    EXPECT_FALSE(bad.m.FlagWireAdded);

    // A pipe has no length to seek to.
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    // 25 is the byte length of the card with its '\n'.
    ASSERT_EQ(write(fds[1], "GW 1 5 0 0 0 0 0 1 0.001\n", 25), 25);
    FileImport pipeImport;
    pipeImport.RunHandle(fds[0]);
    close(fds[0]);
    close(fds[1]);
    EXPECT_NE(pipeImport.m.CMlines.find("Line 0: the deck file could not be read\r\n"), std::string::npos);
    EXPECT_TRUE(pipeImport.m.WireVector().empty());
}

TEST(ImportFile, DeckWithoutControlCardsLeavesTheControlValuesAlone) {
    FileImport f;
    it::Controls& v = f.m.values;
    double* all[] = {&v.FreqType,      &v.FreqSteps, &v.Freq,    &v.FreqInc, &v.GE,
                     &v.GNtype,        &v.GNscreen,  &v.Epsilon, &v.Sigma,   &v.RadialsLength,
                     &v.RadialsRadius, &v.RP,        &v.Ntheta,  &v.Nphi,    &v.Theta0,
                     &v.Phi0,          &v.ThetaInc,  &v.PhiInc,  &v.Rdist,   &v.XQ};
    // Each of the 20 control values is set to a distinct 100 + i, so any value that a deck of only
    // GW and EX changes shows up by its index.
    for (int i = 0; i < 20; ++i) *all[i] = 100.0 + i;
    zt::TempDir dir;
    zt::WriteFile(dir / "d.nec", "GW 1 5 0 0 0 0 0 1 0.001\nEX 0 1 1 0 1\n");
    const int h = FileOpen((dir / "d.nec").string(), fmOpenRead);
    f.RunHandle(h);
    FileClose(h);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(*all[i], 100.0 + i) << i;
    EXPECT_TRUE(f.m.FlagWireAdded);
}

}  // namespace
