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
    // The verdict is the one the two checks give together.
    if (c.withPattern) {
        const bool passed =
            PowerBudgetConsistent(c.Win, c.Wloss, RadiatedPower(c.Win, c.Wloss, c.Wpattern, c.absorbing)) &&
            RadiationMatchesBalance(c.Win, c.Wloss, c.Wpattern, c.absorbing);
        EXPECT_EQ(fault == PowerFault::None, passed);
    }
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
        FaultCase{"PatternAboveBalance", 1.0, 0.1, 1.2, false, true, PowerFault::PatternOffBalance},
        FaultCase{"PatternBelowBalance", 1.0, 0.1, 0.6, false, true, PowerFault::PatternOffBalance},
        FaultCase{"PatternMatches", 1.0, 0.1, 0.9, false, true, PowerFault::None},
        FaultCase{"OverSoilAboveBalance", 1.0, 0.1, 0.95, true, true, PowerFault::PatternAboveBalance},
        FaultCase{"OverSoilNextToNothing", 1.0, 0.1, 1e-9, true, true, PowerFault::PatternBelowFloor},
        FaultCase{"OverSoilAbsorbed", 1.0, 0.1, 0.5, true, true, PowerFault::None},
        // Without the pattern: the budget alone, the radiated power being the
        // balance where nothing absorbs, unknown where something does.
        FaultCase{"BudgetAloneLoadGivesPower", 1.0, -0.5, 0.0, false, false, PowerFault::LossBelowZero},
        FaultCase{"BudgetAloneInputNegative", -1e-4, 0.0, 0.0, false, false, PowerFault::InputNotPositive},
        FaultCase{"BudgetAloneOverSoil", 1.0, -0.5, 0.0, true, false, PowerFault::None},
        FaultCase{"BudgetAlonePasses", 1.0, 0.2, 0.0, false, false, PowerFault::None}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
