// Curved wire kinds: closed-form lengths against an independent numerical
// integral of |dr/ds|, tangents against finite differences of the point,
// construction values of known geometries, and refusal of inputs that define
// no curve.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "CurvedWireCases.h"
#include "model/CurvedWires.h"

using namespace wirecases;

namespace {

// Composite 20-point Gauss-Legendre rule; nodes found by Newton's method on
// the Legendre polynomial, so the oracle shares nothing with the code under test.
class GaussLegendre {
public:
    // Builds the 20 nodes and weights once. For each i, a cosine estimate of the i-th root of P_20
    // is refined by Newton's method, and the weight 2/((1 - x^2) P'_20(x)^2) is then taken at the
    // refined root.
    GaussLegendre() {
        constexpr int n = kPoints;
        for (int i = 0; i < n; ++i) {
            // This starting guess lies near the i-th largest root, so Newton's method converges to
            // that root rather than a neighbouring one, and each i yields a distinct node.
            double x = std::cos(PI * (i + 0.75) / (n + 0.5));
            // Legendre P_n and its derivative at x by the three-term recurrence.
            auto legendre = [](double t, double& dp) {
                double p0 = 1.0, p1 = t;
                for (int k = 2; k <= n; ++k) {
                    const double p2 = ((2.0 * k - 1.0) * t * p1 - (k - 1.0) * p0) / k;
                    p0 = p1;
                    p1 = p2;
                }
                // Computes the derivative from P_n and P_{n-1}. The formula divides by t^2 - 1,
                // which is never zero here because every root lies strictly inside (-1, 1).
                dp = n * (t * p1 - p0) / (t * t - 1.0);
                return p1;
            };
            double dp = 0.0;
            // 1e-17 is below the double spacing near most roots. The loop therefore ends either on
            // a step that small (often exactly zero) or at the 100-step cap, once x has settled to
            // within rounding.
            for (int it = 0; it < 100; ++it) {
                const double dx = legendre(x, dp) / dp;
                x -= dx;
                if (std::abs(dx) < 1e-17) break;
            }
            // Recomputes dp at the final x, because the dp left over from the loop belongs to the
            // x before the last step.
            legendre(x, dp);
            nodes_[i] = x;
            weights_[i] = 2.0 / ((1.0 - x * x) * dp * dp);
        }
    }
    // Splits [a, b] into equal panels, maps the nodes from [-1, 1] onto each panel as mid +
    // h/2·node, and scales the sum by h/2. If b < a, h is negative and the result is minus the
    // integral over [b, a]. With 64 panels, one call evaluates f 1280 times.
    double Integrate(const std::function<double(double)>& f, double a, double b, int panels) const {
        long double sum = 0.0L;  // extended accumulator: thousands of terms, no drift
        const double h = (b - a) / panels;
        for (int p = 0; p < panels; ++p) {
            const double mid = a + (p + 0.5) * h;
            for (int i = 0; i < kPoints; ++i) sum += weights_[i] * f(mid + 0.5 * h * nodes_[i]);
        }
        return 0.5 * h * static_cast<double>(sum);
    }

private:
    static constexpr int kPoints = 20;
    double nodes_[kPoints];
    double weights_[kPoints];
};

// Built on first use and shared by every test. A function-local static is initialised only once,
// even across threads.
const GaussLegendre& Rule() {
    static const GaussLegendre rule;
    return rule;
}

// Arc length by integrating the speed, checked for convergence against a
// rule with twice the panels.
double NumericalLength(const Wire& w, double s1, double s2) {
    // Integrating |dr/ds| over s gives the arc length. For s1 > s2 the result is negative, and the
    // reversed interval in ClosedFormLengthEqualsIntegralOfSpeed relies on that.
    auto speed = [&w](double s) { return Norm(TangentAt(w, s)); };
    const double coarse = Rule().Integrate(speed, s1, s2, 64);
    const double fine = Rule().Integrate(speed, s1, s2, 128);
    // This checks the oracle itself. A failure here means the expected value cannot be trusted,
    // not that WireLength is wrong.
    EXPECT_NEAR(coarse, fine, 1e-14 * std::abs(fine)) << "the numerical oracle has not converged";
    return fine;
}

// dr/ds by Richardson-extrapolated central differences (error of order h^4).
Point3Dd FiniteDifferenceTangent(const Wire& w, double s, double h) {
    // A central difference has error c·h^2 + O(h^4). Taking 4 times the difference at step h/2,
    // minus the difference at step h, all over 3, cancels the h^2 term.
    auto central = [&](double step) { return (At(w, s + step) - At(w, s - step)) / (2.0 * step); };
    return (4.0 * central(0.5 * h) - central(h)) / 3.0;
}

// The tolerance is absolute and applied per component; a tol of 0 demands exact equality.
void ExpectPointNear(const Point3Dd& a, const Point3Dd& b, double tol) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

class EveryCurve : public ::testing::TestWithParam<WireCase> {};

TEST_P(EveryCurve, ClosedFormLengthEqualsIntegralOfSpeed) {
    const WirePtr w = GetParam().make();
    const double S0 = w->Smin, S1 = w->Smax;
    // Four intervals: the whole range; the piece from 30% to 45% of it; the whole range reversed,
    // whose expected value is minus the forward length; and an empty interval.
    const double intervals[][2] = {
        {S0, S1}, {S0 + 0.3 * (S1 - S0), S0 + 0.45 * (S1 - S0)}, {S1, S0}, {S0, S0}};
    for (const auto& iv : intervals) {
        // Equal ends skip the oracle and expect exactly 0.
        const double expected = iv[0] == iv[1] ? 0.0 : NumericalLength(*w, iv[0], iv[1]);
        // The tolerance scales with the whole wire's length, so the short piece is held to the
        // same absolute error as the full range.
        EXPECT_NEAR(w->WireLength(iv[0], iv[1]), expected, 1e-12 * std::abs(NumericalLength(*w, S0, S1)))
            << "interval [" << iv[0] << ", " << iv[1] << "]";
    }
    EXPECT_GT(w->WireLength(S0, S1), 0.0);
}

TEST_P(EveryCurve, TangentIsDerivativeOfPoint) {
    const WirePtr w = GetParam().make();
    // The step is at least 1e-3 and grows with the range; for a range of 4π ≈ 12.57 it is about
    // 0.0126.
    const double h = 1e-3 * std::max(1.0, std::abs(w->Smax - w->Smin));
    // f = 0 and f = 1 put s at the ends, so the differences sample the curve slightly outside
    // [Smin, Smax].
    for (double f : {0.0, 0.13, 0.5, 0.77, 1.0}) {
        const double s = w->Smin + f * (w->Smax - w->Smin);
        const Point3Dd d = TangentAt(*w, s);
        ExpectPointNear(d, FiniteDifferenceTangent(*w, s, h), 1e-8 * (1.0 + Norm(d)));
    }
}

TEST_P(EveryCurve, EndsLieOnTheCurveAndStepSplitsTheRange) {
    const WirePtr w = GetParam().make();
    ExpectPointNear(At(*w, w->Smin), w->p1, 1e-12);
    if (GetParam().endOnCurve) ExpectPointNear(At(*w, w->Smax), w->p2, 1e-12);
    // A circle is closed, so its Segments pieces span the whole range; open wires use Segments + 1
    // pieces. For example, the default 7 segments give Ds = (Smax - Smin)/8.
    const double pieces = w->twire == CIRCLE ? w->Segments : w->Segments + 1.0;
    EXPECT_DOUBLE_EQ(w->Ds * pieces, w->Smax - w->Smin);
}

TEST_P(EveryCurve, SinglePrecisionPointAndTangentAgreeWithDoublePrecision) {
    const WirePtr w = GetParam().make();
    // s is rounded to float first, and the double-precision calls receive the same rounded value,
    // so only the precision of evaluation differs.
    const float s = static_cast<float>(w->Smin + 0.37 * (w->Smax - w->Smin));
    float x, y, z, tx, ty, tz;
    w->DrawCurveXYZ(s, x, y, z);
    w->DrawTangXYZ(s, tx, ty, tz);
    const Point3Dd p = At(*w, s), d = TangentAt(*w, s);
    ExpectPointNear({x, y, z}, p, 1e-6 * (1.0 + Norm(p)));
    ExpectPointNear({tx, ty, tz}, d, 1e-6 * (1.0 + Norm(d)));
}

// AllWireCases runs once, at registration. Each generated test name is the case's name, which
// GoogleTest requires to consist of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Kinds, EveryCurve, ::testing::ValuesIn(AllWireCases()),
                         [](const ::testing::TestParamInfo<WireCase>& info) { return info.param.name; });

// ---------------------------------------------------------------- known geometries

TEST(ArcCurve, ThroughThreePointsOfTheUnitCircle) {
    struct Case {
        Point3Dd mid;
        double Kz;
    };
    for (const Case& c : {Case{{0, 1, 0}, 1.0}, Case{{0, -1, 0}, -1.0}}) {
        auto w = Fresh<ArcCurve>(3);
        ASSERT_TRUE(w->Put_0(1, 0, 0, c.mid.x, c.mid.y, c.mid.z, -1, 0, 0, true));
        ExpectPointNear(w->Origin(), {0, 0, 0}, 1e-15);
        EXPECT_DOUBLE_EQ(w->Radius, 1.0);
        ExpectPointNear({w->Kx, w->Ky, w->Kz}, {0, 0, c.Kz}, 1e-15);
        ExpectPointNear({w->Ix, w->Iy, w->Iz}, {1, 0, 0}, 1e-15);
        EXPECT_NEAR(w->Smax, PI, 1e-15);
        // Three segments make four pieces, each π/4, over the half turn.
        EXPECT_NEAR(w->Ds, PI / 4, 1e-15);
        // With tolerance 0, p2 must be exactly the given end point.
        ExpectPointNear(w->p2, {-1, 0, 0}, 0.0);
        ExpectPointNear(At(*w, PI / 2), c.mid, 1e-15);  // the arc passes through the middle point
    }
}

TEST(ArcCurve, EndJustBeforeTheStartSpansAlmostAFullTurn) {
    auto w = Fresh<ArcCurve>();
    const double e = 1e-3;
    // The middle point (-1, 0, 0) fixes the sense as counterclockwise, so the arc runs almost all
    // the way round to the end at angle -e instead of taking the short way of length e.
    ASSERT_TRUE(w->Put_0(1, 0, 0, -1, 0, 0, std::cos(-e), std::sin(-e), 0, true));
    EXPECT_NEAR(w->Smax, 2 * PI - e, 1e-12);
}

TEST(ArcCurve, StartCentreEndTakesTheDirectionOfTheEndPoint) {
    auto w = Fresh<ArcCurve>();
    // Start (1,0,0), centre at the origin, end (0,2,0). The radius comes from the start and the
    // end only fixes a direction, so p2 becomes (0,1,0), a quarter turn along.
    ASSERT_TRUE(w->Put_1(1, 0, 0, 0, 0, 0, 0, 2, 0, true));
    EXPECT_DOUBLE_EQ(w->Radius, 1.0);
    EXPECT_NEAR(w->Smax, PI / 2, 1e-15);
    ExpectPointNear(w->p2, {0, 1, 0}, 1e-15);
    EXPECT_NEAR(w->WireLength(0, w->Smax), PI / 2, 1e-15);
}

TEST(Circle, AnglesAlongZGiveTheXYFrame) {
    auto w = Fresh<Circle>(4);
    ASSERT_TRUE(w->Put_0(0, 0, 0, 1, 0, 0, 0, true));
    ExpectPointNear({w->Ix, w->Iy, w->Iz}, {1, 0, 0}, 0.0);
    ExpectPointNear({w->Jx, w->Jy, w->Jz}, {0, 1, 0}, 0.0);
    ExpectPointNear({w->Kx, w->Ky, w->Kz}, {0, 0, 1}, 0.0);
    ExpectPointNear(w->p1, {1, 0, 0}, 0.0);
    // A full circle ends where it starts, so p2 equals p1 exactly.
    EXPECT_TRUE(w->p2 == w->p1);
    EXPECT_DOUBLE_EQ(w->Smax, 2 * PI);
    EXPECT_DOUBLE_EQ(w->Ds, PI / 2);  // a closed wire: Segments pieces
}

TEST(Circle, FrameIsRightHandedAndStartTurnsAboutTheNormal) {
    auto w = Fresh<Circle>(4);
    ASSERT_TRUE(w->Put_0(0, 0, 0, 2, 0, 0, PI / 2, true));
    ExpectPointNear(w->p1, {0, 2, 0}, 1e-15);  // I turned by a quarter turn about +z
    const Point3Dd I{w->Ix, w->Iy, w->Iz}, J{w->Jx, w->Jy, w->Jz}, K{w->Kx, w->Ky, w->Kz};
    // Requiring K = I × J means the frame is right-handed.
    ExpectPointNear(Cross(I, J), K, 1e-15);
}

// r(s) = O + R (cos s I + sin s J): a negative radius gives the point opposite
// the one of the positive radius, on the same circle, with the same length.
TEST(Circle, NegativeRadiusIsTheSameCircleStartedHalfATurnOn) {
    auto pos = Fresh<Circle>(6);
    auto neg = Fresh<Circle>(6);
    const Point3Dd O{0.5, -0.2, 1.0};
    ASSERT_TRUE(pos->Put_0(O.x, O.y, O.z, 0.75, 0.4, 0.9, 0.3, true));
    ASSERT_TRUE(neg->Put_0(O.x, O.y, O.z, -0.75, 0.4, 0.9, 0.3, true));
    EXPECT_EQ(neg->Radius, -0.75);
    for (double s : {0.0, 1.0, 2.5, 2 * PI}) {
        // The first check is the reflection through O. The second shows that s + π recovers the
        // point given by the positive radius; its looser tolerance allows for the rounding of s +
        // π.
        ExpectPointNear(At(*neg, s), O + (-1.0) * (At(*pos, s) - O), 1e-15);
        ExpectPointNear(At(*neg, s + PI), At(*pos, s), 1e-14);
    }
    // The length uses |R|: 2π·0.75 ≈ 4.712.
    EXPECT_NEAR(neg->WireLength(neg->Smin, neg->Smax), 2 * PI * 0.75, 1e-15);
    EXPECT_EQ(neg->WireLength(0.0, 1.0), pos->WireLength(0.0, 1.0));
}

TEST(Helix, TwoTurnsAlongZEndAboveTheStart) {
    auto w = Fresh<Helix>();
    // Start (1,0,0), radius 1, pitch 0.5, 2 turns and zero angles put the axis on z through the
    // origin, with Smax = 2·2π and a rise of 2·0.5 = 1. One turn unrolls to a triangle with legs
    // 2π and 0.5.
    ASSERT_TRUE(w->Put_0(1, 0, 0, 1, 0.5, 2, 0, 0, 0, true));
    ExpectPointNear(w->Origin(), {0, 0, 0}, 1e-15);
    EXPECT_DOUBLE_EQ(w->Smax, 4 * PI);
    ExpectPointNear(w->p2, {1, 0, 1}, 1e-14);
    EXPECT_NEAR(w->WireLength(0, 2 * PI), std::sqrt(4 * PI * PI + 0.25), 1e-14);
}

// A helix of N turns is N hypotenuses of a triangle with the circumference
// and the pitch as legs.
TEST(Helix, TurnsMakeTheKnownLength) {
    struct Case {
        double R, pitch, turns;
    };
    for (const Case& c :
         {Case{1.0, 0.5, 2.0}, Case{0.05, 0.3, 7.5}, Case{0.2, 0.0, 1.25}, Case{0.0, 0.4, 3.0}}) {
        auto w = Fresh<Helix>();
        ASSERT_TRUE(w->Put_0(0.1, 0.2, 0.3, c.R, c.pitch, c.turns, 0.7, 1.1, 0.2, true));
        const double expected = c.turns * std::hypot(2 * PI * c.R, c.pitch);
        EXPECT_NEAR(w->WireLength(w->Smin, w->Smax), expected, 1e-13 * expected);
        // Start-to-end mode: the same helix by its end points.
        auto v = Fresh<Helix>();
        // The start-to-end mode is skipped for zero pitch, because the ends would coincide, and
        // CurveRefusals shows that equal ends are refused.
        if (c.pitch != 0.0) {
            ASSERT_TRUE(v->Put_1(0, 0, 0, 0, 0, c.pitch * c.turns, c.R, c.turns, 0, true));
            EXPECT_NEAR(v->WireLength(v->Smin, v->Smax), expected, 1e-13 * expected);
        }
    }
}

// The sense of winding about the axis from start to end: the sign of
// ((r - axis point) x dr/ds) . (p2 - p1).
double Winding(const Helix& h) {
    const double s = 0.3;
    const Point3Dd r = At(h, s) - h.Origin(), d = TangentAt(h, s);
    return Dot(Cross(r, d), h.p2 - h.p1);
}

TEST(Helix, NegativeTurnsAdvanceTheSameWayButWindTheOther) {
    auto right = Fresh<Helix>(), left = Fresh<Helix>();
    ASSERT_TRUE(right->Put_1(0, 0, 0, 0, 0, 1, 0.1, 2, 0, true));
    ASSERT_TRUE(left->Put_1(0, 0, 0, 0, 0, 1, 0.1, -2, 0, true));
    // Turns of -2 over a rise of 1 give Pitch = 1/(-2). Smax stays 4π and the end is still reached
    // at Smax; only the sense of winding changes.
    EXPECT_DOUBLE_EQ(left->Pitch, -0.5);
    EXPECT_DOUBLE_EQ(left->Smax, 4 * PI);
    ExpectPointNear(left->p2, {0, 0, 1}, 0.0);
    ExpectPointNear(At(*left, left->Smax), {0, 0, 1}, 1e-14);
    EXPECT_GT(Winding(*right), 0.0);
    EXPECT_LT(Winding(*left), 0.0);
}

TEST(Helix, NegativeTurnsByAnglesGiveNegativeRangeAndStep) {
    auto w = Fresh<Helix>(3);
    // Unlike Put_1, Put_0 with negative turns runs the parameter backwards, so both Smax and Ds
    // fall below 0.
    ASSERT_TRUE(w->Put_0(1, 0, 0, 1, 0.5, -2, 0, 0, 0, true));
    EXPECT_LT(w->Smax, 0.0);
    EXPECT_LT(w->Ds, 0.0);
}

TEST(Quadratic, ParabolaYEqualsXTimesOneMinusX) {
    auto w = Fresh<Quadratic>();
    ASSERT_TRUE(w->Put_0(0, 0, 0, 0.5, 0.25, 0, 1, 0, 0, true));
    // s runs from 0 to 1 and passes the middle point at s = 0.5. dr/ds at s = 0 is (1, 1, 0),
    // since x' = 1 and y' = 1 - 2x = 1 there.
    ExpectPointNear(At(*w, 0.5), {0.5, 0.25, 0}, 1e-16);
    ExpectPointNear(TangentAt(*w, 0.0), {1, 1, 0}, 1e-16);
    // Arc length of y = x (1 - x) on [0, 1]: (sqrt 2 + asinh 1) / 2.
    EXPECT_NEAR(w->WireLength(0, 1), 0.5 * (std::sqrt(2.0) + std::asinh(1.0)), 1e-15);
}

TEST(Spirals, OneTurnFromTheUnitCircle) {
    auto a = Fresh<Archspiral>();
    // Start (1,0,0), radius 1, pitch 1 and one turn: the Archimedean radius grows by the pitch, so
    // the spiral ends at radius 2 on the x axis.
    ASSERT_TRUE(a->Put_0(1, 0, 0, 1, 1, 1, 0, 0, 0, true));
    ExpectPointNear(a->Origin(), {0, 0, 0}, 0.0);
    EXPECT_DOUBLE_EQ(a->Smax, 2 * PI);
    ExpectPointNear(a->p2, {2, 0, 0}, 1e-14);
    auto g = Fresh<Logspiral>();
    ASSERT_TRUE(g->Put_0(1, 0, 0, 1, 1, 1, 0, 0, 0, true));
    // Pitch2piR = pitch/(2π·R) = 1/(2π), and after one turn the logarithmic spiral ends at radius
    // e.
    EXPECT_DOUBLE_EQ(g->Pitch2piR, 1 / (2 * PI));
    ExpectPointNear(g->p2, {std::exp(1.0), 0, 0}, 1e-14);
}

TEST(Spirals, EndIsTheCurvesEndForAnyTurns) {
    // Fractional and negative turns are included; -1.4 winds the other way.
    for (double turns : {0.25, 1.0, 2.6, -1.4}) {
        auto a = Fresh<Archspiral>();
        ASSERT_TRUE(a->Put_0(0.3, 0.1, 0.2, 0.5, 0.2, turns, 0.4, 0.8, 0.6, true));
        ExpectPointNear(At(*a, a->Smax), a->p2, 1e-13);
        auto g = Fresh<Logspiral>();
        ASSERT_TRUE(g->Put_0(0.3, 0.1, 0.2, 0.5, 0.2, turns, 0.4, 0.8, 0.6, true));
        ExpectPointNear(At(*g, g->Smax), g->p2, 1e-13);
    }
}

// ---------------------------------------------------------------- degenerate inputs

// Limits where the textbook formulas divide by zero but the curve is sound.
TEST(CurveLimits, LengthsWhereTheFormulasWouldDivideByZero) {
    struct Case {
        const char* what;
        std::function<WirePtr()> make;
        double length;
    };
    const Case cases[] = {
        {"parabola with its middle point at the chord's middle (a = 0)",
         [] {
             auto w = Fresh<Quadratic>();
             // The middle point (0.5, 1, 1.5) is exactly the chord's midpoint, so the curve is the
             // straight segment to (1,2,3), of length sqrt(1 + 4 + 9).
             w->Put_0(0, 0, 0, 0.5, 1.0, 1.5, 1, 2, 3, true);
             return WirePtr(w.release());
         },
         std::sqrt(14.0)},
        {"parabola bent back on its chord: overshoots to x = 1.05625 and returns",
         [] {
             auto w = Fresh<Quadratic>();
             // The x(s) through 0, 0.9 and 1 at s = 0, 0.5 and 1 is 2.6s - 1.6s^2. x' = 0 at s =
             // 0.8125, where x = 1.05625, so the wire goes out 1.05625 and comes back 0.05625.
             w->Put_0(0, 0, 0, 0.9, 0, 0, 1, 0, 0, true);
             return WirePtr(w.release());
         },
         1.05625 + 0.05625},
        {"Archimedean spiral without growth is a circle",
         [] {
             auto w = Fresh<Archspiral>();
             // With pitch 0 the radius stays 0.5, so 1.5 turns of circumference π.
             w->Put_0(0, 0, 0, 0.5, 0.0, 1.5, 0.3, 0.2, 0.0, true);
             return WirePtr(w.release());
         },
         1.5 * 2 * PI * 0.5},
        {"logarithmic spiral without growth is a circle",
         [] {
             auto w = Fresh<Logspiral>();
             w->Put_0(0, 0, 0, 0.5, 0.0, 1.5, 0.3, 0.2, 0.0, true);
             return WirePtr(w.release());
         },
         1.5 * 2 * PI * 0.5},
        {"helix without pitch is a circle wound several times",
         [] {
             auto w = Fresh<Helix>();
             w->Put_0(0, 0, 0, 0.5, 0.0, 3, 0.3, 0.2, 0.0, true);
             return WirePtr(w.release());
         },
         3 * 2 * PI * 0.5},
    };
    for (const Case& c : cases) {
        const WirePtr w = c.make();
        const double L = w->WireLength(w->Smin, w->Smax);
        EXPECT_NEAR(L, c.length, 1e-13 * c.length) << c.what;
    }
}

// Nearly straight parabolas: the closed form must not lose its digits to
// cancellation, whichever branch it takes.
TEST(CurveLimits, NearlyStraightParabolaKeepsFullPrecision) {
    // bow goes down to 1e-17, where the bulge is far below the rounding of 1 and every expected
    // length equals its chord length to working precision.
    for (double bow : {1e-3, 1e-7, 1e-12, 1e-17}) {
        auto w = Fresh<Quadratic>();
        ASSERT_TRUE(w->Put_0(0, 0, 0, 0.5, bow, 0, 1, 0, 0, true));
        // The graph y = 4 bow x (1 - x): with w = 1 - 2x and k = 4 bow its
        // length from w = 0 to W, halved, is (W sqrt(1 + k^2 W^2) + asinh(k W)/k) / 4.
        const double k = 4 * bow;
        auto half = [k](double W) {
            // asinh(kW)/k stays accurate for tiny k because asinh(x) ≈ x; at k = 4e-17 it returns
            // W.
            return 0.25 * (W * std::sqrt(1 + k * k * W * W) + std::asinh(k * W) / k);
        };
        // An absolute tolerance of 4e-16 is about two ulps of 1.
        EXPECT_NEAR(w->WireLength(0, 1), 2 * half(1.0), 4e-16) << "bow " << bow;
        // w = 1 - 2x maps [0.25, 0.5] onto [0.5, 0] and [0.5, 0.75] onto [0, -0.5]; by symmetry
        // both equal half(0.5).
        EXPECT_NEAR(w->WireLength(0.25, 0.5), half(0.5), 4e-16) << "bow " << bow;
        EXPECT_NEAR(w->WireLength(0.5, 0.75), half(0.5), 4e-16) << "bow " << bow;
    }
}

TEST(CurveLimits, ArchimedeanSpiralThroughItsCentre) {
    auto w = Fresh<Archspiral>();
    ASSERT_TRUE(w->Put_0(1, 0, 0, 1, -1, 1.5, 0, 0, 0, true));  // the radius shrinks to 0 after one turn
    // Checked against the numerical oracle, since no closed-form value is asserted for this case.
    EXPECT_NEAR(w->WireLength(0, w->Smax), NumericalLength(*w, 0, w->Smax),
                1e-12 * w->WireLength(0, w->Smax));
}

// Integral of f over [0, b] on panels that shrink geometrically towards 0,
// where sqrt(t^2 + h^2) with a tiny h bends sharply.
double IntegrateTowardZero(const std::function<double(double)>& f, double b) {
    // The panels are [b/2, b], [b/4, b/2], and so on, each with 2 sub-panels. After 120 halvings,
    // the leftover [0, b/2^120] is taken as f(0) times its width, about 1.5e-36 for b = 2.
    double sum = 0.0, hi = b;
    for (int k = 0; k < 120; ++k) {
        sum += Rule().Integrate(f, 0.5 * hi, hi, 2);
        hi *= 0.5;
    }
    return sum + f(0.0) * hi;
}

TEST(CurveLimits, MeanOfSqrtSumOfSquaresMatchesQuadrature) {
    struct Case {
        double t1, t2, h;
    };
    // The cases cover same-sign ranges; ranges that cross or touch 0, with h down to 0; reversed
    // ends such as (2, -1); a single point; and ranges near 1e6 and 1e7, where neighbouring values
    // of f differ only in their last digits.
    const Case cases[] = {{1, 2, 0.5},   {-3, -1, 2},         {-1, 2, 0.3},        {-1, 2, 0},
                          {2, -1, 0.3},  {0, 1, 1e-9},        {1e7, 1e7 + 1, 3e6}, {-1e6 - 2, -1e6, 1e-3},
                          {0.5, 0.5, 2}, {-0.25, 0.25, 1e-5}, {-2, 0, 1e-4}};
    for (const Case& c : cases) {
        auto f = [&](double t) { return std::hypot(t, c.h); };
        double expected;
        const double lo = std::min(c.t1, c.t2), hi = std::max(c.t1, c.t2);
        // A single point has the value there as its mean, which avoids dividing by hi - lo = 0.
        if (c.t1 == c.t2)
            expected = std::hypot(c.t1, c.h);
        else if ((lo < 0 && hi > 0) || lo == 0 || hi == 0)  // f is even: both sides from 0 outwards
            expected = (IntegrateTowardZero(f, hi) + IntegrateTowardZero(f, -lo)) / (hi - lo);
        else
            expected = Rule().Integrate(f, lo, hi, 64) / (hi - lo);
        // The reversed pair {2, -1} expects the same mean as {-1, 2}, so the result must not
        // depend on the order of the ends.
        EXPECT_NEAR(MeanSqrtSumSquares(c.t1, c.t2, c.h), expected, 1e-13 * expected)
            << c.t1 << " " << c.t2 << " " << c.h;
    }
}

// Inputs that define no curve are refused and leave the wire as it was:
// no NaN ever reaches the frame, the step or the length.
TEST(CurveRefusals, UndefinedCurvesAreRefusedAndTheWireKeepsItsGeometry) {
    struct Case {
        const char* what;
        std::function<WirePtr()> valid;
        std::function<bool(Wire&)> bad;
    };
    auto arc = [] {
        auto w = Fresh<ArcCurve>();
        w->Put_0(1, 0, 0, 0, 1, 0, -1, 0, 0, true);
        return WirePtr(w.release());
    };
    auto circle = [](WORD seg) {
        return [seg] {
            auto w = Fresh<Circle>(seg);
            w->Put_0(0, 0, 0, 1, 0, 0, 0, true);
            return WirePtr(w.release());
        };
    };
    auto helix = [] {
        auto w = Fresh<Helix>();
        w->Put_0(1, 0, 0, 1, 0.5, 2, 0, 0, 0, true);
        return WirePtr(w.release());
    };
    auto quad = [] {
        auto w = Fresh<Quadratic>();
        w->Put_0(0, 0, 0, 0.5, 0.25, 0, 1, 0, 0, true);
        return WirePtr(w.release());
    };
    auto arch = [] {
        auto w = Fresh<Archspiral>();
        w->Put_0(1, 0, 0, 1, 1, 1, 0, 0, 0, true);
        return WirePtr(w.release());
    };
    auto logs = [] {
        auto w = Fresh<Logspiral>();
        w->Put_0(1, 0, 0, 1, 1, 1, 0, 0, 0, true);
        return WirePtr(w.release());
    };
    // These downcasts hold because every bad call is paired with a factory of the same kind.
    auto A = [](Wire& w) -> ArcCurve& { return static_cast<ArcCurve&>(w); };
    auto C = [](Wire& w) -> Circle& { return static_cast<Circle&>(w); };
    auto H = [](Wire& w) -> Helix& { return static_cast<Helix&>(w); };
    const Case cases[] = {
        {"arc through collinear points", arc,
         [&](Wire& w) { return A(w).Put_0(0, 0, 0, 1, 1, 1, 2, 2, 2, true); }},
        {"arc with its middle point on its start", arc,
         [&](Wire& w) { return A(w).Put_0(1, 0, 0, 1, 0, 0, 0, 1, 0, true); }},
        {"arc ending on its start", arc,
         [&](Wire& w) { return A(w).Put_0(1, 0, 0, 0, 1, 0, 1, 0, 0, true); }},
        {"arc starting on its centre", arc,
         [&](Wire& w) { return A(w).Put_1(0, 0, 0, 0, 0, 0, 0, 1, 0, true); }},
        {"arc ending along its start radius", arc,
         [&](Wire& w) { return A(w).Put_1(1, 0, 0, 0, 0, 0, 3, 0, 0, true); }},
        {"arc ending half a turn away", arc,
         [&](Wire& w) { return A(w).Put_1(1, 0, 0, 0, 0, 0, -2, 0, 0, true); }},
        {"circle of radius 0", circle(4), [&](Wire& w) { return C(w).Put_0(0, 0, 0, 0, 0, 0, 0, true); }},
        {"circle without unknowns", circle(0),
         [&](Wire& w) { return C(w).Put_0(0, 0, 0, 2, 0, 0, 0, true); }},
        {"circle through collinear points", circle(4),
         [&](Wire& w) { return C(w).Put_1(0, 0, 0, 1, 0, 0, 3, 0, 0, true); }},
        {"circle without a normal", circle(4),
         [&](Wire& w) { return C(w).Put_2(0, 0, 0, 1, 0, 0, 0, 0, true); }},
        {"helix without turns", helix,
         [&](Wire& w) { return H(w).Put_0(0, 0, 0, 1, 0.5, 0, 0, 0, 0, true); }},
        {"helix without radius or pitch", helix,
         [&](Wire& w) { return H(w).Put_0(0, 0, 0, 0, 0, 3, 0, 0, 0, true); }},
        {"start-to-end helix without turns", helix,
         [&](Wire& w) { return H(w).Put_1(0, 0, 0, 0, 0, 1, 0.1, 0, 0, true); }},
        {"start-to-end helix with equal ends", helix,
         [&](Wire& w) { return H(w).Put_1(0, 0, 1, 0, 0, 1, 0.1, 3, 0, true); }},
        {"helix without an axis", helix,
         [&](Wire& w) { return H(w).Put_2(0, 0, 0, 1, 0.5, 2, 0, 0, 0, 0, true); }},
        {"helix with an infinite radius", helix,
         [&](Wire& w) { return H(w).Put_0(0, 0, 0, INFINITY, 0.5, 2, 0, 0, 0, true); }},
        {"parabola through one point", quad,
         [&](Wire& w) { return static_cast<Quadratic&>(w).Put_0(1, 1, 1, 1, 1, 1, 1, 1, 1, true); }},
        {"Archimedean spiral without turns", arch,
         [&](Wire& w) { return static_cast<Archspiral&>(w).Put_0(0, 0, 0, 1, 1, 0, 0, 0, 0, true); }},
        {"Archimedean spiral without radius or pitch", arch,
         [&](Wire& w) { return static_cast<Archspiral&>(w).Put_0(0, 0, 0, 0, 0, 2, 0, 0, 0, true); }},
        {"logarithmic spiral without radius", logs,
         [&](Wire& w) { return static_cast<Logspiral&>(w).Put_0(0, 0, 0, 0, 1, 2, 0, 0, 0, true); }},
        {"logarithmic spiral without turns", logs,
         [&](Wire& w) { return static_cast<Logspiral&>(w).Put_0(0, 0, 0, 1, 1, 0, 0, 0, 0, true); }},
    };
    for (const Case& c : cases) {
        const WirePtr w = c.valid();
        // The state is recorded before the bad call and compared exactly afterwards, so a refused
        // Put must leave the range, step, ends, curve and length untouched.
        const double Smax = w->Smax, Ds = w->Ds, L = w->WireLength(w->Smin, w->Smax);
        const Point3Dd p1 = w->p1, p2 = w->p2, mid = At(*w, 0.4 * Smax), tan = TangentAt(*w, 0.4 * Smax);
        EXPECT_FALSE(c.bad(*w)) << c.what;
        EXPECT_EQ(w->Smax, Smax) << c.what;
        EXPECT_EQ(w->Ds, Ds) << c.what;
        EXPECT_TRUE(w->p1 == p1 && w->p2 == p2) << c.what;
        EXPECT_TRUE(At(*w, 0.4 * Smax) == mid && TangentAt(*w, 0.4 * Smax) == tan) << c.what;
        EXPECT_EQ(w->WireLength(w->Smin, w->Smax), L) << c.what;
    }
}

TEST(CurveFrame, RotatingIJKTurnsRightHandedAboutK) {
    auto w = Fresh<Circle>(4);
    // Angles of 0.4 and 1.0 tilt the frame off the axes, so the rotation is not checked only in
    // the trivial xy frame.
    ASSERT_TRUE(w->Put_0(0, 0, 0, 1, 0.4, 1.0, 0, true));
    const Point3Dd I{w->Ix, w->Iy, w->Iz}, J{w->Jx, w->Jy, w->Jz};
    double x = I.x, y = I.y, z = I.z;
    // Rotates (x, y, z) in place by π/2 about K.
    w->RotatingIJK(x, y, z, PI / 2);
    ExpectPointNear({x, y, z}, J, 1e-15);  // a quarter turn carries I onto J
    w->ReferenceSystem(0.0, PI / 2);       // direction +x: theta-hat = -z, phi-hat = +y
    ExpectPointNear({w->Ix, w->Iy, w->Iz}, {0, 0, -1}, 1e-15);
    ExpectPointNear({w->Jx, w->Jy, w->Jz}, {0, 1, 0}, 1e-15);
    ExpectPointNear({w->Kx, w->Ky, w->Kz}, {1, 0, 0}, 1e-15);
}

}  // namespace
