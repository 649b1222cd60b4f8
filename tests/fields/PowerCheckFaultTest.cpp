// The power check names the criterion that a frequency failed, from its
// figures: the message words that criterion and never judges the figures
// again. Figures in watts, the input power 1 W unless stated.
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "fields/FarField.h"

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

struct FaultCase {
    const char* name;
    double Win, Wloss, Wpattern;
    bool absorbing;    // a lossy ground, a substrate or lossy lines
    bool withPattern;  // the pattern's power enters the check
    PowerFault fault;
};

class PowerCheckCriterion : public ::testing::TestWithParam<FaultCase> {};

TEST_P(PowerCheckCriterion, NamesTheCriterionThatFailed) {
    const FaultCase& c = GetParam();
    const PowerFault fault = PowerCheckFault(c.Win, c.Wloss, c.Wpattern, c.absorbing, c.withPattern);
    EXPECT_EQ(static_cast<int>(fault), static_cast<int>(c.fault));
}

INSTANTIATE_TEST_SUITE_P(
    Figures, PowerCheckCriterion,
    ::testing::Values(
        // A dipole with a -30 ohm load at its feed: the pattern matches the
        // input less the (negative) losses to 0.003 %, and the radiated power
        // exceeds the input because the load gives power.
        FaultCase{"LoadGivesPower", 1.0, -0.565, 1.565 * 1.0000303, false, true, PowerFault::LossBelowZero},
        // The same over a lossy ground, where the pattern may fall short of
        // the balance: it still carries more than the input.
        FaultCase{"LoadGivesPowerOverSoil", 1.0, -0.352, 1.048, true, true, PowerFault::LossBelowZero},
        // A loss below zero within the rounding of the budget passes.
        FaultCase{"LossBelowZeroWithinRounding", 1.0, -0.005, 1.005, false, true, PowerFault::None},
        FaultCase{"InputNotPositive", -0.1, 0.0, 0.5, false, true, PowerFault::InputNotPositive},
        FaultCase{"InputZero", 0.0, 0.0, 0.0, false, true, PowerFault::InputNotPositive},
        FaultCase{"LossAboveInput", 1.0, 1.2, 0.0, false, true, PowerFault::LossAboveInput},
        FaultCase{"InputNotFinite", NaN, 0.0, 1.0, false, true, PowerFault::InputNotFinite},
        FaultCase{"LossNotFinite", 1.0, NaN, 1.0, false, true, PowerFault::LossNotFinite},
        FaultCase{"PatternNotFinite", 1.0, 0.1, NaN, false, true, PowerFault::PatternNotFinite},
        FaultCase{"PatternNotFiniteOverSoil", 1.0, 0.1, NaN, true, true, PowerFault::RadiatedNotFinite},
        // Without an absorber the pattern must carry the input less the
        // losses (here 0.9 W) within 25 % of the input power.
        FaultCase{"PatternAboveBalance", 1.0, 0.1, 1.2, false, true, PowerFault::PatternAboveBalance},
        FaultCase{"PatternBelowBalance", 1.0, 0.1, 0.6, false, true, PowerFault::PatternBelowBalance},
        FaultCase{"PatternMatches", 1.0, 0.1, 0.9, false, true, PowerFault::None},
        FaultCase{"PatternJustWithinAbove", 1.0, 0.1, 0.9 + 0.24, false, true, PowerFault::None},
        FaultCase{"PatternJustBeyondAbove", 1.0, 0.1, 0.9 + 0.26, false, true,
                  PowerFault::PatternAboveBalance},
        FaultCase{"PatternJustWithinBelow", 1.0, 0.1, 0.9 - 0.24, false, true, PowerFault::None},
        FaultCase{"PatternJustBeyondBelow", 1.0, 0.1, 0.9 - 0.26, false, true,
                  PowerFault::PatternBelowBalance},
        // A line that shorts its feed: the pattern carries rounding noise,
        // less than a hundredth of the balance.
        FaultCase{"ShortedFeedRadiatesNoise", 1.0, 0.1, 0.9e-16, false, true,
                  PowerFault::PatternNextToNothing},
        FaultCase{"PatternAHundredthOfBalance", 1.0, 0.1, 0.9 * 0.011, false, true,
                  PowerFault::PatternBelowBalance},
        // The losses take all of the input (within the budget's 1 %), yet the
        // pattern carries 30 % of it: no balance is left for it.
        FaultCase{"LossesTakeAllYetRadiates", 1.0, 1.005, 0.3, false, true,
                  PowerFault::PatternWithoutBalance},
        // Over a lossy ground the pattern may fall short of the balance (the
        // soil absorbs), down to a millionth of it, but exceed it by 1 % at most.
        FaultCase{"OverSoilAboveBalance", 1.0, 0.1, 0.95, true, true, PowerFault::PatternAboveBalance},
        FaultCase{"OverSoilJustWithinAbove", 1.0, 0.1, 0.9 * 1.009, true, true, PowerFault::None},
        FaultCase{"OverSoilJustBeyondAbove", 1.0, 0.1, 0.9 * 1.011, true, true,
                  PowerFault::PatternAboveBalance},
        FaultCase{"OverSoilNextToNothing", 1.0, 0.1, 1e-9, true, true, PowerFault::PatternNextToNothing},
        FaultCase{"OverSoilJustAboveFloor", 1.0, 0.1, 0.9 * 2e-6, true, true, PowerFault::None},
        FaultCase{"OverSoilAbsorbed", 1.0, 0.1, 0.5, true, true, PowerFault::None},
        FaultCase{"OverSoilLossesTakeAll", 1.0, 1.005, 0.3, true, true, PowerFault::PatternWithoutBalance},
        // Losses below zero: within 1 % of the input the budget allows them
        // (rounding); beyond, the radiated balance exceeds the input.
        FaultCase{"LossJustBelowRounding", 1.0, -0.011, 1.011, false, true, PowerFault::LossBelowZero},
        FaultCase{"LossAboveInputByRounding", 1.0, 1.009, 0.0, false, true, PowerFault::None},
        // Without the pattern: the budget alone, the radiated power being the
        // balance where nothing absorbs, unknown where something does.
        FaultCase{"BudgetAloneLoadGivesPower", 1.0, -0.5, 0.0, false, false, PowerFault::LossBelowZero},
        FaultCase{"BudgetAloneInputNegative", -1e-4, 0.0, 0.0, false, false, PowerFault::InputNotPositive},
        FaultCase{"BudgetAloneOverSoil", 1.0, -0.5, 0.0, true, false, PowerFault::None},
        FaultCase{"BudgetAlonePasses", 1.0, 0.2, 0.0, false, false, PowerFault::None}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
