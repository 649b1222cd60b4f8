/*
 * Checks that SetConfigDefaults fills EMSetup::Config with the expected defaults, including a wave
 * number derived from its single default frequency, and that the engine's enumerations take four
 * bytes each.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/Configuration.h"

namespace {

TEST(Configuration, DefaultsAndDerivedWaveNumber) {
    SetConfigDefaults();
    const Configuration& c = EMSetup::Config;
    // ASSERT rather than EXPECT, so the test stops before reading FreqList[0] when the list is not
    // one entry long.
    ASSERT_EQ(c.NFreq, 1);
    EXPECT_EQ(c.FreqList[0], 3e8);
    // k = 2 pi f / c0 with c0 = 1/sqrt(eps0 mu0) as the engine holds them.
    EXPECT_DOUBLE_EQ(c.BetaMax, 6.2875350658549065);
    EXPECT_EQ(c.tground, NONEGND);
    EXPECT_EQ(c.GDielr, 13);
    EXPECT_EQ(c.GConduct, 0.005);
    EXPECT_EQ(c.PhiStep, 0.08726646259971647);
    EXPECT_EQ(c.ThetaStop, M_PI);
    EXPECT_EQ(c.SignificantDigits, 6);
    EXPECT_EQ(c.WireDefaultColor, 0xFFFFFF);
    EXPECT_EQ(c.IncTheta, M_PI / 2);
    EXPECT_TRUE(c.TakeLoads && c.TakeResistivity && c.TakeCoating && c.bExactKernel);
    // Defaults mark no results as computed.
    EXPECT_FALSE(c.IVComputed || c.FarFieldComputed || c.EFieldComputed || c.NGFComputed);
    EXPECT_EQ(c.TunerType, 1);
    // Fields that nothing writes stay zero.
    EXPECT_EQ(c.Zheight, 0.0);
    EXPECT_EQ(c.TunerX1, 0.0);
}

TEST(Configuration, EnumerationsAre32Bit) {
    // Checked at compile time, so a wrong size fails the build instead of the test.
    static_assert(sizeof(TGround) == 4 && sizeof(TNearField) == 4 && sizeof(tMatchingNetwork) == 4);
    EXPECT_EQ(static_cast<int>(SUBSTRATE), 3);
    EXPECT_EQ(static_cast<int>(SOM_NORTON), 3);
    EXPECT_EQ(static_cast<int>(LENGTH_FT), 5);
}

}  // namespace
