// Which ground model the engine names as the closer for a raised structure:
// the verdict follows the soil's complex relative permittivity at the
// frequency and the structure.
#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <string>
#include <vector>

#include "engine/GroundAdvice.h"
#include "support/TestSupport.h"

namespace {

constexpr double kEps0 = 8.8541878128e-12;  // F/m

// |eps_r - j sigma / (omega eps0)| from its closed form: a lossless
// dielectric is its permittivity; a conductor grows as 1/f.
TEST(GroundAdvice, ComplexPermittivityMagnitudeIsTheClosedForm) {
    EXPECT_DOUBLE_EQ(ComplexPermittivityMagnitude(13.0, 0.0, 7e6), 13.0);
    const double sea = 5.0 / (2.0 * M_PI * 7e6 * kEps0);
    EXPECT_NEAR(ComplexPermittivityMagnitude(80.0, 5.0, 7e6), std::sqrt(80.0 * 80.0 + sea * sea), 1e-6 * sea);
    EXPECT_NEAR(ComplexPermittivityMagnitude(80.0, 5.0, 7e6), 12840.0, 1.0);
    // Sigma dominating: doubling the frequency halves it.
    EXPECT_NEAR(ComplexPermittivityMagnitude(1.0, 5.0, 1.4e7),
                0.5 * ComplexPermittivityMagnitude(1.0, 5.0, 7e6), 1.0);
}

struct VerdictCase {
    double eps, sigma, mhz;
    bool vertical, failed;
    GroundVerdict verdict;
    bool mixed = false;
    // A closed loop standing up from the low wire it is fed in, its lowest
    // point this many wavelengths up (every structure: within the heights
    // its family was measured at unless told).
    bool loop = false;
    double height = 0.1;
};

GroundAdviceCase CaseOf(const VerdictCase& v) {
    GroundAdviceCase c;
    c.relativePermittivity = v.eps;
    c.conductivity = v.sigma;
    c.frequency = v.mhz * 1e6;
    c.vertical = v.vertical;
    c.powerCheckFailed = v.failed;
    c.mixed = v.mixed;
    c.standingLoop = v.loop;
    c.heightWavelengths = v.height;
    return c;
}

// The advice names GN 0 only where it came as near or nearer in every case
// measured: raised horizontal wires over soil, and a loop fed in its low
// wire low down; elsewhere it names neither model.
TEST(GroundAdvice, VerdictFollowsTheSoilAndTheStructure) {
    using V = GroundVerdict;
    const VerdictCase cases[] = {
        // Soils and fresh water: GN 0 for horizontal wires, passed or failed.
        {5, 0.001, 3.5, false, false, V::Gn0Closer},
        {13, 0.005, 28.5, false, true, V::Gn0Closer},
        {80, 0.001, 3.5, false, false, V::Gn0Closer},
        {20, 0.03, 3.5, false, false, V::Gn0Closer},  // 155
        // Sea water, salt water high up in frequency (1264), brackish water
        // at 3.5 MHz (2569), marsh (30, 0.1) at 3.5 MHz and sea water at 144
        // MHz (629): either model came the closer, and neither is named.
        {80, 5, 7, false, false, V::NeitherKnown},
        {80, 5, 3.5, false, true, V::NeitherKnown},
        {80, 2, 28.5, false, false, V::NeitherKnown},
        {30, 0.1, 3.5, false, false, V::NeitherKnown},
        {80, 0.5, 28.5, false, true, V::NeitherKnown},
        {80, 5, 144, false, false, V::NeitherKnown},
        // A structure with vertical wires: no model on any ground, very poor
        // soil (3, 0.001 S/m) and sea water alike.
        {3, 0.001, 3.5, true, false, V::NeitherKnown},
        {3, 0.001, 144, true, false, V::NeitherKnown},
        {80, 5, 7, true, false, V::NeitherKnown},
        // A structure whose currents near the ground run both ways: none.
        {13, 0.005, 50, false, false, V::NeitherKnown, true},
        {5, 0.001, 3.5, false, true, V::NeitherKnown, true},
        // A delta loop or a quad fed in its low wire, below 0.06 wavelength:
        // GN 0 on every ground, sea water too, and where the image fails.
        {80, 5, 7, false, false, V::Gn0Closer, false, true, 0.03},
        {30, 0.1, 3.5, false, false, V::Gn0Closer, false, true, 0.05},
        {80, 5, 3.5, false, true, V::Gn0Closer, false, true, 0.0599},
        // From there up over a conductor, and from 0.14 wavelength up over a
        // ground that is no poor soil (magnitude 40 and more), both came
        // near: neither is named.
        {80, 5, 7, false, false, V::NeitherKnown, false, true, 0.06},
        {80, 0.001, 7, false, false, V::NeitherKnown, false, true, 0.2},
        {30, 0.1, 3.5, false, false, V::NeitherKnown, false, true, 0.29},
        // Over poor and average soil GN 0 stays the closer there; between
        // the heights over fresh water the rules for flat wires hold.
        {5, 0.001, 3.5, false, false, V::Gn0Closer, false, true, 0.25},
        {13, 0.005, 14.1, false, false, V::Gn0Closer, false, true, 0.2},
        {80, 0.001, 7, false, false, V::Gn0Closer, false, true, 0.12},
        // A loop placed on a height bound is judged as placed, whichever
        // side of it the rounding of its coordinates puts it.
        {80, 5, 7, false, false, V::NeitherKnown, false, true, 0.05999999},
        {80, 5, 7, false, false, V::NeitherKnown, false, true, 0.06000001},
        {20, 0.03, 7, false, false, V::NeitherKnown, false, true, 0.13999999},
        {20, 0.03, 7, false, false, V::Gn0Closer, false, true, 0.1389},
    };
    for (const VerdictCase& v : cases) {
        const GroundAdviceCase c = CaseOf(v);
        EXPECT_EQ(CloserGround(c), v.verdict) << v.eps << " " << v.sigma << " " << v.mhz << " " << v.vertical
                                              << " " << v.loop << " " << v.height;
        // The words follow the verdict in their first clause.
        const std::string text = GroundAdviceText(c, "GN 0");
        if (v.vertical && v.failed) continue;
        const bool toGn0 = text.rfind("GN 0 comes closer", 0) == 0;
        EXPECT_EQ(toGn0, v.verdict == GroundVerdict::Gn0Closer) << text;
        EXPECT_EQ(text.rfind("neither lossy model is known to come closer", 0) == 0,
                  v.verdict == GroundVerdict::NeitherKnown)
            << text;
    }
}

// Each structure points to the README row of its family, by the row's name;
// the console quotes no figure, range, count or definition: the only digit
// left in the words is the model's card name.
TEST(GroundAdvice, ShortWordsPointToTheFamilyRow) {
    struct Case {
        VerdictCase v;
        GroundFamily family;
    };
    using V = GroundVerdict;
    const Case cases[] = {
        {{13, 0.005, 14, false, false, V::Gn0Closer}, GroundFamily::HorizontalOverSoil},
        {{80, 5, 7, false, false, V::NeitherKnown}, GroundFamily::HorizontalOverWater},
        {{80, 5, 7, false, false, V::Gn0Closer, false, true, 0.03}, GroundFamily::LoopFedLow},
        {{13, 0.005, 14, false, false, V::NeitherKnown, true}, GroundFamily::SlopingOrMixed},
        {{13, 0.005, 14, true, false, V::NeitherKnown}, GroundFamily::VerticalOnRadials},
    };
    for (const Case& k : cases) {
        const GroundAdviceCase c = CaseOf(k.v);
        EXPECT_EQ(FamilyOf(c), k.family);
        const std::string text = GroundAdviceText(c, "GN 0");
        EXPECT_NE(text.find(std::string("\"") + GroundFamilyName(k.family) + "\""), std::string::npos)
            << text;
        EXPECT_LT(text.size(), 130u) << text;
        EXPECT_FALSE(std::regex_search(std::regex_replace(text, std::regex("GN 0"), ""), std::regex("[0-9]")))
            << text;
    }
    // A structure standing on the ground: only the image solves it, and
    // its family is told by its ends.
    GroundAdviceCase grounded;
    grounded.relativePermittivity = 80.0;
    grounded.conductivity = 5.0;
    grounded.frequency = 7e6;
    grounded.grounded = true;
    for (const bool both : {true, false}) {
        grounded.groundedAtBothEnds = both;
        grounded.heightWavelengths = both ? 0.005 : 0.1;
        EXPECT_EQ(CloserGround(grounded), GroundVerdict::NeitherKnown);
        const GroundFamily family = both ? GroundFamily::Beverage : GroundFamily::ToppedOnGround;
        EXPECT_EQ(FamilyOf(grounded), family);
        const std::string text = GroundAdviceText(grounded, "GN 0");
        EXPECT_EQ(text.rfind("only the perfect image solves it", 0), 0u) << text;
        EXPECT_NE(text.find(GroundFamilyName(family)), std::string::npos) << text;
    }
}

// A structure outside the family its kind was measured on gets no model and
// no row, on every soil and at every height where a member would get both:
// horizontal wires over soil, a loop standing up low down, a vertical, an
// unterminated Beverage.
TEST(GroundAdvice, NoFamilyRowOutsideTheFamily) {
    struct Case {
        bool vertical, loop, grounded;
        double eps, sigma, height;
    };
    const Case cases[] = {{false, false, false, 13, 0.005, 0.05}, {false, true, false, 80, 5, 0.04},
                          {false, true, false, 13, 0.005, 0.2},   {true, false, false, 13, 0.005, 0.1},
                          {true, false, false, 80, 5, 0.05},      {false, false, true, 80, 5, 0.005}};
    for (const Case& k : cases) {
        GroundAdviceCase c;
        c.relativePermittivity = k.eps;
        c.conductivity = k.sigma;
        c.frequency = 14e6;
        c.vertical = k.vertical;
        c.standingLoop = k.loop;
        c.grounded = k.grounded;
        c.groundedAtBothEnds = k.grounded;
        c.heightWavelengths = k.height;
        const std::string member = GroundAdviceText(c, "GN 0");
        EXPECT_NE(member.find("measured figures: README"), std::string::npos) << member;
        c.measuredFamily = false;
        EXPECT_EQ(CloserGround(c), GroundVerdict::NeitherKnown);
        EXPECT_EQ(FamilyOf(c), GroundFamily::None);
        const std::string other = GroundAdviceText(c, "GN 0");
        EXPECT_EQ(other.find("GN 0 comes closer"), std::string::npos) << other;
        EXPECT_EQ(other.find("README"), std::string::npos) << other;
        EXPECT_NE(other.find("none of the measured families fits"), std::string::npos) << other;
    }
}

// Each family's row holds for the heights it was measured at: a vertical on
// raised radials from 0.04 to 0.25 wavelength up (one 0.02 up came out up
// to 10 points farther over GN 0 than the row's figures), a Beverage up to
// 0.01, judged as the messages show the height (0.0399999 reads 0.04).
TEST(GroundAdvice, FamilyOnlyAtTheHeightsMeasured) {
    GroundAdviceCase c;
    c.relativePermittivity = 13.0;
    c.conductivity = 0.005;
    c.frequency = 14e6;
    c.vertical = true;
    for (const auto& [height, member] :
         {std::pair{0.02, false}, std::pair{0.039, false}, std::pair{0.0399999, true}, std::pair{0.1, true},
          std::pair{0.25, true}, std::pair{0.26, false}}) {
        c.heightWavelengths = height;
        EXPECT_EQ(FamilyOf(c) == GroundFamily::VerticalOnRadials, member) << height;
    }
    c.vertical = false;
    c.grounded = c.groundedAtBothEnds = true;
    for (const auto& [height, member] :
         {std::pair{0.005, true}, std::pair{0.0100004, true}, std::pair{0.0101, false}}) {
        c.heightWavelengths = height;
        EXPECT_EQ(FamilyOf(c) == GroundFamily::Beverage, member) << height;
    }
}

// A vertical whose frequency failed its check over the image gets no
// advice: the measurement has nothing to say there.
TEST(GroundAdvice, NoneForAVerticalWhoseCheckFailed) {
    GroundAdviceCase c = CaseOf({13, 0.005, 14, true, true, GroundVerdict::NeitherKnown});
    EXPECT_TRUE(GroundAdviceText(c, "GN 0").empty());
    c.powerCheckFailed = false;
    EXPECT_FALSE(GroundAdviceText(c, "GN 0").empty());
}

}  // namespace
