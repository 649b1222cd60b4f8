// Two wires in one place carry one current between them and leave the model
// without a solution: the run ends with an error naming both card lines,
// status 1 and no result file, instead of figures that mean nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>

#include "support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

struct Deck {
    const char* name;
    std::string cards;  // between the comment and the run cards
    const char* error;  // the start of the error line
};

void PrintTo(const Deck& d, std::ostream* os) { *os << d.name; }

const std::string kDipole = "GW 1 21 0 0 -0.25 0 0 0.25 0.001\n";

class CoincidentWiresRun : public ::testing::TestWithParam<Deck> {};

TEST_P(CoincidentWiresRun, EndsInAnErrorNamingBothLines) {
    const Deck& d = GetParam();
    zt::TempDir dir;
    zt::SetupDeck(dir.path(), dir / "m.nec",
                  "CM coincident\nCE\n" + d.cards + "GE 0\nEX 0 1 11 0 1 0\nFR 0 1 0 0 299.8 0\nEN\n");
    const zt::RunResult r = zt::RunEngine(dir.path());
    EXPECT_EQ(r.exitCode, 1) << r.out;
    const std::string line = std::string("Error: ") + d.error;
    EXPECT_NE(r.out.find(line), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("lie on each other along their whole length"), std::string::npos) << r.out;
    for (const auto& e : fs::directory_iterator(dir.path())) {
        const std::string name = e.path().filename().string();
        EXPECT_TRUE(name == "m.nec" || name == "input_file_path.txt" || name == "m.lock") << name;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Decks, CoincidentWiresRun,
    ::testing::Values(Deck{"SameWireTwice", kDipole + kDipole,
                           "Lines 3 and 4: the wire of tag 1 in GW and the wire of tag 1 in GW"},
                      Deck{"CopyThatIsNotTurned", kDipole + "GM 0 1 0 0 45 0 0 0\n",
                           "Lines 3 and 4: the wire of tag 1 in GW and the wire copied by GM"}),
    [](const ::testing::TestParamInfo<Deck>& info) { return std::string(info.param.name); });

}  // namespace
