// Thin-wire kernels against closed forms and image theory.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "EMMath64/Quadrature.h"
#include "FillModels.h"
#include "solver/KernelPhase.h"
#include "solver/PieceIntegral.h"
#include "support/CaseNames.h"

namespace {

using filltest::Model;

constexpr double kPi = 3.141592653589793;

// The observation and the medium that the kernels address when a test calls
// them directly.
KernelPoint kernelPoint;
KernelMedium kernelMedium;

// The observation point P with test vector D and test radius squared.
void PlaceKernelPoint(const Point3Dd& P, const Point3Dd& D, double radius2) {
    kernelPoint.X = P.x;
    kernelPoint.Y = P.y;
    kernelPoint.Z = P.z;
    kernelPoint.DX = D.x;
    kernelPoint.DY = D.y;
    kernelPoint.DZ = D.z;
    kernelPoint.Radius2 = radius2;
}

// The kernels read kernelPoint and the medium of the configuration now set.
void UseConfiguredMedium() {
    kernelMedium = piece::CurrentRule().medium;
    Integrand::medium = &kernelMedium;
    Integrand::point = &kernelPoint;
}

// Reference for the exact branch of ThinWireSing: the static kernel of a tube
// of unit radius averaged over the circumference, integrated along the wire
// from the observation point over d radii. Integrating along the wire first
// gives (1/pi) int_0^pi asinh(d / (2 sin(phi/2))) dphi; the logarithmic end
// point is smoothed by phi = pi u^4 and the rest is plain composite
// Gauss-Legendre on many panels.
double CircumferenceAverage(double d) {
    static const double x[5] = {-0.9061798459386640, -0.5384693101056831, 0.0, 0.5384693101056831,
                                0.9061798459386640};
    static const double w[5] = {0.2369268850561891, 0.4786286704993665, 0.5688888888888889,
                                0.4786286704993665, 0.2369268850561891};
    const int panels = 400;
    double sum = 0.0;
    for (int k = 0; k < panels; k++) {
        const double a = static_cast<double>(k) / panels;
        const double h = 1.0 / panels;
        for (int q = 0; q < 5; q++) {
            const double u = a + 0.5 * h * (x[q] + 1.0);
            const double phi = kPi * u * u * u * u;
            const double jac = 4.0 * kPi * u * u * u;
            sum += 0.5 * h * w[q] * jac * std::asinh(d / (2.0 * std::sin(0.5 * phi)));
        }
    }
    return sum / kPi;
}

class ThinWireSingTest : public ::testing::TestWithParam<double> {
protected:
    void SetUp() override { filltest::ResetConfig(); }
};

TEST_P(ThinWireSingTest, ExactBranchIsTheCircumferenceAveragedKernel) {
    const double d = GetParam();
    EMSetup::Config.bExactKernel = true;
    const double exact = ThinWireSing(d);
    const double reference = CircumferenceAverage(d);
    // The five-point rule on the smoothed circumference mean.
    EXPECT_NEAR(exact, reference, 2e-3 * std::fabs(reference)) << "d = " << d;
}

TEST_P(ThinWireSingTest, ReducedBranchApproachesExactForLongPieces) {
    const double d = GetParam();
    EMSetup::Config.bExactKernel = true;
    const double exact = ThinWireSing(d);
    EMSetup::Config.bExactKernel = false;
    const double reduced = ThinWireSing(d);
    const double rel = (reduced - exact) / exact;
    if (d >= 2.0) {
        EXPECT_LT(std::fabs(rel), 5e-3) << "d = " << d;
    } else {
        // A piece about as long as the wire is thick: the axis-to-surface
        // kernel overstates the static integral by a few per cent.
        EXPECT_GT(rel, 0.02) << "d = " << d;
    }
}

INSTANTIATE_TEST_SUITE_P(PieceLengthsInRadii, ThinWireSingTest,
                         ::testing::Values(0.5, 1.0, 2.0, 5.0, 20.0, 300.0),
                         [](const ::testing::TestParamInfo<double>& info) {
                             return zt::NumberName(info.param) + "Radii";
                         });

// The static reduced kernel of a straight piece, 1/sqrt(rho^2 + a^2 + (z - z0)^2),
// and its ramp-weighted form have closed forms in asinh and sqrt.
struct StaticCase {
    double rho;     // horizontal distance of the observation point from the axis (m)
    double z0;      // height of the observation point (m)
    double s0, s1;  // parameter interval of the piece
};

class StaticKernelTest : public ::testing::TestWithParam<StaticCase> {
protected:
    void SetUp() override {
        filltest::ResetConfig();
        EMSetup::Config.Beta = 0.0;  // static limit
        EMSetup::Config.ConstantZ = dComplex{0.0, 1.0};
    }
};

TEST_P(StaticKernelTest, ChargeAndCurrentTermsMatchClosedForms) {
    const StaticCase& tc = GetParam();
    const double L = 2.0;    // wire along z from 0 to L: r(s) = (0, 0, L s)
    const double a = 0.003;  // test radius
    Model m;
    Linear* w = m.AddLine({0, 0, 0}, {0, 0, L}, 9, a);
    ASSERT_NE(w, nullptr);
    UseConfiguredMedium();
    Integrand::wire = w;
    kernelPoint.X = tc.rho;
    kernelPoint.Y = 0.0;
    kernelPoint.Z = tc.z0;
    kernelPoint.Radius2 = a * a;
    const double c = std::sqrt(tc.rho * tc.rho + a * a);
    const double z1 = L * tc.s1 - tc.z0;
    const double zs = L * tc.s0 - tc.z0;

    // Charge term alone: int ds / R = (1/L) [asinh(z/c)].
    Integrand::C1 = 0.0;
    Integrand::C2 = 0.0;
    Integrand::C3 = 1.0;
    kernelPoint.DX = kernelPoint.DY = kernelPoint.DZ = 0.0;
    const dComplex q = EMQuad(Integrand::FuncMutual, tc.s0, tc.s1, 1e-12);
    const double qRef = (std::asinh(z1 / c) - std::asinh(zs / c)) / L;
    EXPECT_NEAR(q.Re, qRef, 1e-9 * std::fabs(qRef));
    EXPECT_EQ(q.Im, 0.0);

    // Current ramp C1 s along D = z: int s L / R ds = (1/L) [R + z0 asinh(z/c)] in z = L s - z0.
    Integrand::C1 = 1.0;
    Integrand::C3 = 0.0;
    kernelPoint.DZ = 1.0;
    const dComplex v = EMQuad(Integrand::FuncMutual, tc.s0, tc.s1, 1e-12);
    auto prim = [&](double z) { return (std::sqrt(z * z + c * c) + tc.z0 * std::asinh(z / c)) / L; };
    const double vRef = prim(z1) - prim(zs);
    EXPECT_NEAR(v.Re, vRef, 1e-9 * std::fabs(vRef));
}

INSTANTIATE_TEST_SUITE_P(Pieces, StaticKernelTest,
                         ::testing::Values(StaticCase{0.0, 0.1, 0.0, 0.1},    // on the axis, inside the piece
                                           StaticCase{0.0, 0.3, 0.1, 0.2},    // on the axis, beyond the piece
                                           StaticCase{0.05, 0.15, 0.1, 0.2},  // beside the piece
                                           StaticCase{1.5, -0.7, 0.4, 0.5}),  // far off
                         [](const ::testing::TestParamInfo<StaticCase>& info) {
                             const StaticCase& c = info.param;
                             return "Rho" + zt::NumberName(c.rho) + "_Z" + zt::NumberName(c.z0) + "_Piece" +
                                    zt::NumberName(c.s0) + "To" + zt::NumberName(c.s1);
                         });

// The dynamic kernel carries the retarded phase e^(-j beta R) with the
// e^(j omega t) convention: against the static kernel at the same point it
// is rotated by -beta R.
TEST(FreeSpaceKernel, RetardedPhaseLagsWithDistance) {
    filltest::ResetConfig();
    filltest::SetFrequency(150e6);
    const double beta = EMSetup::Config.Beta;
    Model m;
    Linear* w = m.AddLine({0, 0, 0}, {0, 0, 1}, 9, 0.001);
    UseConfiguredMedium();
    Integrand::wire = w;
    kernelPoint.X = 0.8;
    kernelPoint.Y = 0.3;
    kernelPoint.Z = 0.2;
    kernelPoint.Radius2 = 1e-6;
    Integrand::C1 = Integrand::C2 = 0.0;
    Integrand::C3 = 1.0;
    const double s = 0.45;
    const double R = std::sqrt(0.8 * 0.8 + 0.3 * 0.3 + 0.25 * 0.25 + 1e-6);
    const dComplex k = Integrand::FuncMutual(s);
    EXPECT_NEAR(cabs(k), 1.0 / R, 1e-14);
    EXPECT_NEAR(std::remainder(carg(k) + beta * R, 2 * kPi), 0.0, 1e-12);
}

// The kernels' phase factor e^(j a) against the library's cosine and sine:
// within one unit in the last place of a unit phasor over the range of
// arguments (including just beside multiples of pi/2, where the reduction
// cancels, and both signs of every quadrant); beyond its limit, and for
// infinities and NaN, it is the library's value itself. The batched form
// gives the single form's bits for every element, an odd count included.
struct PhaseRange {
    const char* name;
    double lo, hi;  // arguments drawn evenly from [lo, hi]
    double nudge;   // added to a multiple of pi/2 instead, when not 0
    bool extreme;   // instead: infinities, NaN and the largest magnitudes
};

void PrintTo(const PhaseRange& c, std::ostream* os) { *os << c.name; }

std::vector<double> PhaseArguments(const PhaseRange& c) {
    std::vector<double> a;
    if (c.extreme) {
        a = {INFINITY, -INFINITY, NAN, 1e300, -1e300, 0x1p60, phase::kPhaseLimit, -phase::kPhaseLimit};
    } else if (c.nudge != 0.0) {
        for (int k = -40; k <= 40; k++) {
            a.push_back(k * (0.5 * kPi) + c.nudge);
            a.push_back(k * (0.5 * kPi) - c.nudge);
        }
    } else {
        const int count = 20001;  // odd: the batch has a lone last element
        for (int i = 0; i < count; i++) a.push_back(c.lo + (c.hi - c.lo) * i / (count - 1));
    }
    return a;
}

class KernelPhaseTest : public ::testing::TestWithParam<PhaseRange> {};

TEST_P(KernelPhaseTest, AgreesWithLibraryToRoundingAndBatchIsBitForBit) {
    const std::vector<double> a = PhaseArguments(GetParam());
    std::vector<double> c(a.size()), s(a.size());
    phase::Batch(a.size(), a.data(), c.data(), s.data());
    double worst = 0.0;
    for (std::size_t i = 0; i < a.size(); i++) {
        const dComplex e = phase::Of(a[i]);
        ASSERT_EQ(std::memcmp(&e.Re, &c[i], sizeof(double)), 0) << "cosine of " << a[i];
        ASSERT_EQ(std::memcmp(&e.Im, &s[i], sizeof(double)), 0) << "sine of " << a[i];
        if (!(std::fabs(a[i]) <= phase::kPhaseLimit)) {
            const double cl = std::cos(a[i]), sl = std::sin(a[i]);
            EXPECT_TRUE(e.Re == cl || (std::isnan(e.Re) && std::isnan(cl))) << a[i];
            EXPECT_TRUE(e.Im == sl || (std::isnan(e.Im) && std::isnan(sl))) << a[i];
            continue;
        }
        worst = std::fmax(worst, std::fabs(e.Re - std::cos(a[i])));
        worst = std::fmax(worst, std::fabs(e.Im - std::sin(a[i])));
    }
    EXPECT_LE(worst, 0x1p-53) << "worst absolute error";
}

const PhaseRange kPhaseRanges[] = {
    {"FirstQuadrants", -3.2, 3.2, 0.0, false},
    {"TensOfRadians", -75.0, 75.0, 0.0, false},
    {"NearZero", -1e-6, 1e-6, 0.0, false},
    {"BesideMultiplesOfHalfPi", 0.0, 0.0, 1e-9, false},
    {"JustBesideMultiplesOfHalfPi", 0.0, 0.0, 1e-15, false},
    {"UpToTheLimit", -1.0e5, 1.0e5, 0.0, false},
    {"BeyondTheLimit", 1.0e5 + 1.0, 1.0e7, 0.0, false},
    {"NotFiniteAndHuge", 0.0, 0.0, 0.0, true},
};

INSTANTIATE_TEST_SUITE_P(Arguments, KernelPhaseTest, ::testing::ValuesIn(kPhaseRanges),
                         [](const ::testing::TestParamInfo<PhaseRange>& info) { return info.param.name; });

// Image theory at the kernel level: the image in a perfect plane of a source
// wire equals the free-space kernel of the explicitly mirrored wire carrying
// the opposite current and charge (horizontal current reverses, vertical keeps
// its sign, charge reverses; the mirrored tangent brings the vertical sign).
struct ImageCase {
    Point3Dd a, b;  // source wire
    Point3Dd P, D;  // observation point and vector
    double height;  // ground plane z
};

class ImageKernelTest : public ::testing::TestWithParam<ImageCase> {};

TEST_P(ImageKernelTest, PerfectGroundImageIsTheMirroredSource) {
    const ImageCase& tc = GetParam();
    filltest::ResetConfig();
    filltest::SetFrequency(100e6);
    EMSetup::Config.Zheight = tc.height;
    Model m;
    Linear* src = m.AddLine(tc.a, tc.b, 5, 0.002);
    auto mirror = [&](Point3Dd p) { return Point3Dd{p.x, p.y, 2 * tc.height - p.z}; };
    Model mm;
    Linear* img = mm.AddLine(mirror(tc.a), mirror(tc.b), 5, 0.002);
    UseConfiguredMedium();
    PlaceKernelPoint(tc.P, tc.D, 4e-6);
    Integrand::C1 = 3.0;
    Integrand::C2 = -0.5;
    for (double s : {0.0, 0.17, 0.5, 0.93}) {
        Integrand::C3 = 2.0;
        Integrand::wire = src;
        const dComplex image = Integrand::FuncGNDMutual(s);
        Integrand::C3 = -2.0;
        Integrand::wire = img;
        const dComplex direct = Integrand::FuncMutual(s);
        const double scale = cabs(direct) + cabs(image);
        EXPECT_NEAR(image.Re, -direct.Re, 1e-12 * scale) << "s = " << s;
        EXPECT_NEAR(image.Im, -direct.Im, 1e-12 * scale) << "s = " << s;
    }
}

const char* const imageCaseNames[] = {"Vertical", "Horizontal", "SlantedOverARaisedPlane"};  // in case order

INSTANTIATE_TEST_SUITE_P(
    Geometries, ImageKernelTest,
    ::testing::Values(
        ImageCase{{0, 0, 0.5}, {0, 0, 1.5}, {0.3, 0.1, 2.0}, {0, 0, 0.1}, 0.0},      // vertical
        ImageCase{{-1, 0, 1}, {1, 0, 1}, {0.2, 0.4, 1.3}, {0.1, 0, 0}, 0.0},         // horizontal
        ImageCase{{0, 0, 3}, {1, 1, 4}, {0.5, -0.2, 2.5}, {0.05, 0.02, 0.1}, 2.0}),  // slanted, raised plane
    [](const ::testing::TestParamInfo<ImageCase>& info) { return std::string(imageCaseNames[info.index]); });

// The lossy-ground image with a vanishing surface impedance is the perfect
// image; a ground with the impedance of free space (Z_R = 1) reflects nothing.
TEST(LossyGroundKernel, PerfectAndMatchedGroundLimits) {
    filltest::ResetConfig();
    filltest::SetFrequency(30e6);
    Model m;
    Linear* src = m.AddLine({-0.5, 0.2, 0.4}, {0.7, -0.1, 1.6}, 5, 0.002);
    Integrand::wire = src;
    PlaceKernelPoint({0.1, 0.6, 1.1}, {0.02, -0.05, 0.07}, 4e-6);
    Integrand::C1 = 1.5;
    Integrand::C2 = 0.25;
    Integrand::C3 = -4.0;
    for (double s : {0.05, 0.5, 0.95}) {
        EMSetup::Config.Z_R = dComplex{0.0, 0.0};
        UseConfiguredMedium();
        const dComplex pec = Integrand::FuncGNDMutual(s);
        const dComplex lossless = Integrand::FuncRealGNDMutual(s);
        EXPECT_NEAR(lossless.Re, pec.Re, 1e-12 * cabs(pec));
        EXPECT_NEAR(lossless.Im, pec.Im, 1e-12 * cabs(pec));
        EMSetup::Config.Z_R = dComplex{1.0, 0.0};
        UseConfiguredMedium();
        const dComplex none = Integrand::FuncRealGNDMutual(s);
        EXPECT_LT(cabs(none), 1e-12 * cabs(pec));
    }
}

// The lossy-ground image against the Fresnel coefficients of a ground of
// complex refractive index n (n^2 = eps_r - j sigma / (w eps0) relative to the
// medium; Z_R = 1/n). The image ray meets the ground at the angle theta from
// the vertical. A current normal to the plane of incidence (TE) is reflected
// like the horizontal image of a perfect ground times -r_TE; a current in the
// plane of incidence, horizontal or vertical, and the charge (TM) carry r_TM;
// a current half-way between takes the mean of the two.
struct FresnelCase {
    const char* name;
    Point3Dd along;    // source tangent and test vector (the plane of incidence is y-z)
    bool chargeOnly;   // the charge term alone
    int polarisation;  // 0 TE, 1 TM, 2 half of each
};

void PrintTo(const FresnelCase& c, std::ostream* os) { *os << c.name; }

class LossyGroundFresnel : public ::testing::TestWithParam<FresnelCase> {};

TEST_P(LossyGroundFresnel, ImageCarriesTheReflectionCoefficientOfItsPolarisation) {
    const FresnelCase& tc = GetParam();
    filltest::ResetConfig();
    filltest::SetFrequency(30e6);
    const std::complex<double> n2(10.0, -6.0);
    const std::complex<double> zr = 1.0 / std::sqrt(n2);
    // Observation point at (0, 0, h1), source point at (0, d, h2): grazing,
    // oblique and near-normal incidence.
    const double geometry[3][3] = {{5.0, 0.1, 0.1}, {1.0, 0.4, 0.6}, {0.2, 1.2, 0.8}};
    for (const auto& g : geometry) {
        const double d = g[0], h1 = g[1], h2 = g[2];
        const Point3Dd centre{0.0, d, h2};
        Model m;
        Linear* src = m.AddLine(centre - 0.05 * tc.along, centre + 0.05 * tc.along, 3, 0.001);
        ASSERT_NE(src, nullptr);
        EMSetup::Config.Z_R = dComplex{zr.real(), zr.imag()};
        UseConfiguredMedium();
        Integrand::wire = src;
        PlaceKernelPoint({0.0, 0.0, h1}, tc.along, 0.0);
        Integrand::C1 = 0.0;
        Integrand::C2 = tc.chargeOnly ? 0.0 : 1.0;
        Integrand::C3 = tc.chargeOnly ? 1.0 : 0.0;
        const dComplex got = Integrand::FuncRealGNDMutual(0.5);
        const dComplex pec = Integrand::FuncGNDMutual(0.5);  // plane z = 0

        const double R = std::hypot(d, h1 + h2);
        const double c = (h1 + h2) / R, s2 = (d / R) * (d / R);
        const std::complex<double> root = std::sqrt(n2 - s2);
        const std::complex<double> rTM = (n2 * c - root) / (n2 * c + root);
        const std::complex<double> rTE = (c - root) / (c + root);
        const std::complex<double> factor = tc.polarisation == 0   ? -rTE
                                            : tc.polarisation == 1 ? rTM
                                                                   : 0.5 * (rTM - rTE);
        const std::complex<double> want = factor * std::complex<double>(pec.Re, pec.Im);
        EXPECT_NEAR(got.Re, want.real(), 1e-12 * cabs(pec)) << "d = " << d;
        EXPECT_NEAR(got.Im, want.imag(), 1e-12 * cabs(pec)) << "d = " << d;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Polarisations, LossyGroundFresnel,
    ::testing::Values(FresnelCase{"HorizontalNormalToPlane", {1, 0, 0}, false, 0},
                      FresnelCase{"HorizontalInPlane", {0, 1, 0}, false, 1},
                      FresnelCase{"Vertical", {0, 0, 1}, false, 1}, FresnelCase{"Charge", {0, 1, 0}, true, 1},
                      FresnelCase{
                          "HorizontalDiagonal", {0.7071067811865476, 0.7071067811865476, 0}, false, 2}),
    [](const ::testing::TestParamInfo<FresnelCase>& info) { return std::string(info.param.name); });

// At grazing incidence (source and observation point both in the ground
// plane) a ground matched to the medium still reflects nothing: the kernel is
// zero, not 0/0.
TEST(LossyGroundKernel, MatchedGroundAtGrazingIncidenceIsZero) {
    filltest::ResetConfig();
    filltest::SetFrequency(30e6);
    Model m;
    Linear* src = m.AddLine({-0.5, 0.2, 0.0}, {0.7, -0.1, 0.0}, 5, 0.002);
    EMSetup::Config.Z_R = dComplex{1.0, 0.0};
    UseConfiguredMedium();
    Integrand::wire = src;
    PlaceKernelPoint({0.1, 0.6, 0.0}, {0.02, -0.05, 0.0}, 4e-6);
    Integrand::C1 = 1.5;
    Integrand::C2 = 0.25;
    Integrand::C3 = -4.0;
    for (double s : {0.05, 0.5, 0.95}) {
        const dComplex k = Integrand::FuncRealGNDMutual(s);
        EXPECT_EQ(k.Re, 0.0);
        EXPECT_EQ(k.Im, 0.0);
    }
}

// Straight below the observation point the lossy image is the limit of its
// values along the source: a horizontal wire passing under the point, tested
// along itself, sees its image current in the plane of incidence on either
// side, and the same at the sample exactly below. (The test radius tilts the
// ray off the vertical there, so that the two polarisations differ.)
TEST(LossyGroundKernel, ContinuousStraightBelowThePoint) {
    filltest::ResetConfig();
    filltest::SetFrequency(30e6);
    Model m;
    Linear* src = m.AddLine({-0.5, 0.0, 0.4}, {0.5, 0.0, 0.4}, 5, 0.002);
    EMSetup::Config.Z_R = dComplex{0.21, 0.05};
    UseConfiguredMedium();
    Integrand::wire = src;
    PlaceKernelPoint({0.0, 0.0, 0.4}, {0.2, 0.0, 0.0}, 2.5e-3);
    Integrand::C1 = 1.5;
    Integrand::C2 = 0.25;
    Integrand::C3 = -4.0;
    // s = 0.5 lies straight below the point.
    const dComplex below = Integrand::FuncRealGNDMutual(0.5);
    for (double ds : {1e-7, -1e-7}) {
        const dComplex beside = Integrand::FuncRealGNDMutual(0.5 + ds);
        EXPECT_LT(cabs(below - beside), 1e-5 * cabs(below)) << "ds = " << ds;
    }
}

}  // namespace
