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
    // point this many wavelengths up.
    bool loop = false;
    double height = 0.0;
};

TEST(GroundAdvice, VerdictFollowsTheSoilAndTheStructure) {
    const VerdictCase cases[] = {
        // Soils and fresh water: GN 0 for horizontal wires, passed or failed.
        {5, 0.001, 3.5, false, false, GroundVerdict::Gn0Closer},
        {13, 0.005, 28.5, false, true, GroundVerdict::Gn0Closer},
        {80, 0.001, 3.5, false, false, GroundVerdict::Gn0Closer},
        {20, 0.03, 3.5, false, false, GroundVerdict::Gn0Closer},  // 155
        // Sea water, salt water high up in frequency (1264), brackish water
        // at 3.5 MHz (2569), marsh and brackish water between the bounds, and
        // sea water at 144 MHz (629): either model may be the closer, passed
        // or failed (a two-element Yagi 0.12 wavelength over sea water came
        // out nearer over GN 0).
        {80, 5, 7, false, false, GroundVerdict::EitherCloser},
        {80, 5, 3.5, false, true, GroundVerdict::EitherCloser},
        {80, 2, 28.5, false, false, GroundVerdict::EitherCloser},
        {30, 0.1, 3.5, false, false, GroundVerdict::EitherCloser},
        {80, 0.5, 28.5, false, true, GroundVerdict::EitherCloser},
        {80, 0.5, 3.5, false, false, GroundVerdict::EitherCloser},
        {80, 5, 144, false, false, GroundVerdict::EitherCloser},
        // A structure with vertical wires: no model on any soil, very poor
        // soil (3, 0.001 S/m: a ground plane 0.1 wavelength up came nearer
        // over GN 0) and sea water alike.
        {3, 0.001, 3.5, true, false, GroundVerdict::EitherCloser},
        {3, 0.001, 144, true, false, GroundVerdict::EitherCloser},
        {80, 5, 7, true, false, GroundVerdict::EitherCloser},
        // A structure fed at a slope: no model, on soil and on sea water,
        // passed or failed.
        {13, 0.005, 50, false, false, GroundVerdict::EitherCloser, true},
        {80, 5, 7, false, false, GroundVerdict::EitherCloser, true},
        {5, 0.001, 3.5, false, true, GroundVerdict::EitherCloser, true},
        // A delta loop or a quad fed in its low wire, below 0.06 wavelength:
        // GN 0 on every ground, sea water and brackish water too, where the
        // perfect image holds for flat wires, and where the image fails.
        {80, 5, 7, false, false, GroundVerdict::Gn0Closer, false, true, 0.03},
        {80, 0.5, 3.5, false, false, GroundVerdict::Gn0Closer, false, true, 0.05},
        {30, 0.1, 3.5, false, false, GroundVerdict::Gn0Closer, false, true, 0.05},
        {80, 5, 3.5, false, true, GroundVerdict::Gn0Closer, false, true, 0.0599},
        {5, 0.001, 3.5, false, false, GroundVerdict::Gn0Closer, false, true, 0.03},
        // From there up over a conductor, and from 0.14 wavelength up over a
        // ground that is no poor soil, both models come near: neither is
        // named.
        {80, 5, 7, false, false, GroundVerdict::BothClose, false, true, 0.06},
        {80, 0.5, 3.5, false, false, GroundVerdict::BothClose, false, true, 0.12},
        {80, 0.001, 7, false, false, GroundVerdict::BothClose, false, true, 0.2},
        {80, 5, 7, false, false, GroundVerdict::BothClose, false, true, 0.15},
        {30, 0.1, 3.5, false, false, GroundVerdict::BothClose, false, true, 0.29},
        // Over poor and average soil GN 0 stays the closer there.
        {5, 0.001, 3.5, false, false, GroundVerdict::Gn0Closer, false, true, 0.25},
        {13, 0.005, 14.1, false, false, GroundVerdict::Gn0Closer, false, true, 0.2},
        // Between the two heights over soil and marsh the rules for flat
        // wires hold.
        {80, 0.001, 7, false, false, GroundVerdict::Gn0Closer, false, true, 0.12},
        {20, 0.03, 7, false, false, GroundVerdict::Gn0Closer, false, true, 0.139},
        // A loop placed 0.15 wavelength up reads a hair less in metres.
        {20, 0.03, 7, false, false, GroundVerdict::BothClose, false, true, 0.1499999},
        // A loop placed on a height bound is judged as placed, whichever
        // side of it rounding puts it.
        {80, 5, 7, false, false, GroundVerdict::BothClose, false, true, 0.05999999},
        {80, 5, 7, false, false, GroundVerdict::BothClose, false, true, 0.06000001},
        {20, 0.03, 7, false, false, GroundVerdict::BothClose, false, true, 0.13999999},
        {30, 0.1, 3.5, false, false, GroundVerdict::EitherCloser, false, true, 0.08},
        // Where the image fails its check higher up, likewise.
        {80, 5, 7, false, true, GroundVerdict::EitherCloser, false, true, 0.2},
        // A flat dipole as low over sea water keeps the image.
        {80, 5, 7, false, false, GroundVerdict::EitherCloser, false, false, 0.03},
    };
    for (const VerdictCase& v : cases) {
        GroundAdviceCase c;
        c.relativePermittivity = v.eps;
        c.conductivity = v.sigma;
        c.frequency = v.mhz * 1e6;
        c.vertical = v.vertical;
        c.powerCheckFailed = v.failed;
        c.mixed = v.mixed;
        c.standingLoop = v.loop;
        c.heightWavelengths = v.height;
        EXPECT_EQ(CloserGround(c), v.verdict) << v.eps << " " << v.sigma << " " << v.mhz << " " << v.vertical
                                              << " " << v.loop << " " << v.height;
        // The words follow the verdict.
        const std::string text = GroundAdviceText(c, "GN 0");
        const bool toGn0 =
            text.find("GN 0, whose currents take the soil's reflection, is the closer model") !=
            std::string::npos;
        EXPECT_EQ(toGn0, v.verdict == GroundVerdict::Gn0Closer) << text;
        // Where no model held, the words name none and quote the
        // measurement.
        const bool either = v.verdict == GroundVerdict::EitherCloser;
        EXPECT_EQ(text.find("either model may be the closer") != std::string::npos, either) << text;
        if (v.verdict != GroundVerdict::Gn0Closer) {
            EXPECT_EQ(text.find("closer model"), std::string::npos) << text;
        }
        EXPECT_EQ(text.find("run both ways") != std::string::npos, v.mixed) << text;
        // Where both come near, no model is named as the closer.
        const bool both = v.verdict == GroundVerdict::BothClose;
        EXPECT_EQ(text.find("both models come near a Sommerfeld ground") != std::string::npos, both) << text;
        if (both) {
            EXPECT_EQ(text.find("closer model"), std::string::npos) << text;
        }
        // The loop's own advice names it.
        EXPECT_EQ(text.find("a loop standing up from the low wire it is fed in") != std::string::npos,
                  v.loop && (v.height < 0.06 || both))
            << text;
    }
}

// The figure printed beside the advice is not rounded onto the bound the
// advice follows: brackish water (80, 0.2901 S/m) at 28.5 MHz is 199.7,
// below 200, and reads so beside the advice that holds below 200; well away
// from a bound the figure is whole.
TEST(GroundAdvice, PermittivityFigureStaysOnItsSideOfTheBound) {
    GroundAdviceCase c;
    c.relativePermittivity = 80.0;
    c.conductivity = 0.2901;
    c.frequency = 28.5e6;
    ASSERT_LT(ComplexPermittivityMagnitude(80.0, 0.2901, 28.5e6), 200.0);
    ASSERT_EQ(CloserGround(c), GroundVerdict::Gn0Closer);
    const std::string text = GroundAdviceText(c, "GN 0");
    EXPECT_NE(text.find("= 199.7 at 28.5 MHz)"), std::string::npos) << text;
    // Just below 1000 likewise: brackish water at 9.02 MHz.
    c.conductivity = 0.5;
    c.frequency = 9.02e6;
    ASSERT_LT(ComplexPermittivityMagnitude(80.0, 0.5, 9.02e6), 1000.0);
    ASSERT_GT(ComplexPermittivityMagnitude(80.0, 0.5, 9.02e6), 999.5);
    EXPECT_EQ(GroundAdviceText(c, "GN 0").find("= 1000 "), std::string::npos) << GroundAdviceText(c, "GN 0");
    c.frequency = 7e6;
    EXPECT_NE(GroundAdviceText(c, "GN 0").find("= 1286 at 7 MHz)"), std::string::npos);
}

// Over the perfect image a low horizontal structure is called optimistic
// only below the height where every measured case came out so; higher up,
// where the image's efficiency fell below a Sommerfeld ground's in some, the
// words say it may be off either way.
TEST(GroundAdvice, OptimisticOnlyWhereMeasuredSo) {
    EXPECT_NE(LowHorizontalFiguresText(0.05).find("optimistic"), std::string::npos);
    for (double height : {0.1, 0.2, 0.25, 0.29}) {
        const std::string text = LowHorizontalFiguresText(height);
        EXPECT_EQ(text.find("optimistic"), std::string::npos) << height << ": " << text;
        EXPECT_NE(text.find("either way"), std::string::npos) << height << ": " << text;
    }
}

// A structure outside the family its kind was measured on gets no model and
// no figures, on every soil and at every height where a member would get
// both: horizontal wires over soil (a member: GN 0 with its range), a loop
// standing up low down, a vertical.
TEST(GroundAdvice, NoFiguresOutsideTheFamily) {
    struct Case {
        bool vertical, loop;
        double eps, sigma, height;
    };
    const Case cases[] = {{false, false, 13, 0.005, 0.05},
                          {false, true, 80, 5, 0.04},
                          {false, true, 13, 0.005, 0.2},
                          {true, false, 13, 0.005, 0.1},
                          {true, false, 80, 5, 0.05}};
    for (const Case& k : cases) {
        GroundAdviceCase c;
        c.relativePermittivity = k.eps;
        c.conductivity = k.sigma;
        c.frequency = 14e6;
        c.vertical = k.vertical;
        c.standingLoop = k.loop;
        c.heightWavelengths = k.height;
        const std::string member = GroundAdviceText(c, "GN 0");
        EXPECT_NE(member.find("points"), std::string::npos) << member;
        c.measuredFamily = false;
        EXPECT_EQ(CloserGround(c), GroundVerdict::EitherCloser);
        const std::string other = GroundAdviceText(c, "GN 0");
        EXPECT_NE(other.find("either model may be the closer"), std::string::npos) << other;
        EXPECT_EQ(other.find("closer model"), std::string::npos) << other;
        for (const char* figure : {"points", "%", "nearer in"})
            EXPECT_EQ(other.find(figure), std::string::npos) << other;
    }
}

// Under a locale that writes decimals with a comma, every figure of the
// advice keeps the point: those it quotes from its measurements and the one
// it computes for the ground (its permittivity at the frequency) alike.
TEST(GroundAdvice, FiguresKeepThePointInACommaLocale) {
    zt::TempDir scratch;
    zt::CommaLocale comma(scratch.path());
    if (!comma.active()) GTEST_SKIP() << "no locale with a decimal comma";
    std::vector<std::string> texts = {LowHorizontalFiguresText(0.05), LowHorizontalFiguresText(0.2),
                                      GroundedRunText(true),          GroundedRunText(false),
                                      GroundedRunText(true, false),   GroundedRunText(false, false)};
    GroundAdviceCase c;
    c.frequency = 3.5e6;
    for (const auto& [eps, sigma] : {std::pair{13.0, 0.005}, std::pair{80.0, 5.0}, std::pair{30.0, 0.1}})
        for (int kind = 0; kind < 5; ++kind) {
            c.relativePermittivity = eps;
            c.conductivity = sigma;
            c.vertical = kind == 1;
            c.mixed = kind == 2;
            c.standingLoop = kind >= 3;
            c.heightWavelengths = kind == 3 ? 0.03 : 0.2;
            for (const bool member : {true, false}) {
                c.measuredFamily = member;
                texts.push_back(GroundAdviceText(c, "GN 0"));
            }
        }
    const std::regex decimalComma("[0-9],[0-9]");
    const std::regex groundFigure("\\(\\|eps_r - j sigma/\\(omega eps0\\)\\| = [^)]* MHz\\)");
    bool figureSeen = false;
    for (const std::string& text : texts) {
        std::smatch figure;
        if (std::regex_search(text, figure, groundFigure)) {
            EXPECT_NE(figure.str().find("3.5 MHz"), std::string::npos) << figure.str();
            figureSeen = true;
        }
        EXPECT_FALSE(std::regex_search(text, decimalComma)) << text;
    }
    EXPECT_TRUE(figureSeen);
    EXPECT_NE(LowHorizontalFiguresText(0.2).find("from 0.1 wavelength up"), std::string::npos);
}

}  // namespace
