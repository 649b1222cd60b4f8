// Wires: equivalent radius of every cross-section, the joining tolerance,
// per-node loads and sources, segmentation and the straight wire's geometry.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "EMMath64/EMMath64.h"
#include "model/Wire.h"
#include "records/Configuration.h"

namespace {

constexpr double kPi = std::numbers::pi;

// Linear wire with the given segment count and a round section of radius r.
Linear* MakeLine(Point3Dd a, Point3Dd b, WORD segments = 3, double r = 1e-3) {
    auto* w = new Linear;
    w->Put(segments, CIRCULAR, r, 0.0, 0.0, 1.0, 1.0, 0.0);
    w->Put_0(a.x, a.y, a.z, b.x, b.y, b.z, true);
    return w;
}

// ---- Independent oracle: logarithmic capacity of a polygonal cross-section ----
//
// The equivalent radius of a conductor of any section is the radius of the
// round wire with the same external inductance per length, i.e. the section's
// logarithmic capacity: for the equilibrium charge (unit total) the potential
// integral of ln|x - y| equals ln(cap) on the boundary. Piecewise-constant
// charge on panels graded towards the corners, collocation at panel midpoints.

// Integral of ln|x - y| over the straight panel from A to B, exact.
double PanelLogIntegral(const Point3Dd& x, const Point3Dd& A, const Point3Dd& B) {
    const Point3Dd t0 = B - A;
    const double L = Norm(t0);
    const Point3Dd t = t0 / L;
    const Point3Dd d = x - A;
    const double s0 = Dot(d, t);
    const double h = Norm(d - t * s0);
    auto F = [h](double u) {
        if (h < 1e-300) return u == 0.0 ? 0.0 : u * std::log(std::fabs(u)) - u;
        return 0.5 * u * std::log(u * u + h * h) - u + h * std::atan(u / h);
    };
    return F(L - s0) - F(-s0);
}

double LogCapacity(const std::vector<Point3Dd>& corners, int panelsPerSide) {
    std::vector<Point3Dd> a, b;
    const std::size_t nc = corners.size();
    for (std::size_t c = 0; c < nc; ++c) {
        const Point3Dd P = corners[c];
        const Point3Dd Q = corners[(c + 1) % nc];
        // Cosine grading crowds the panels towards both corners of a side.
        for (int k = 0; k < panelsPerSide; ++k) {
            const double u0 = 0.5 * (1.0 - std::cos(kPi * k / panelsPerSide));
            const double u1 = 0.5 * (1.0 - std::cos(kPi * (k + 1) / panelsPerSide));
            a.push_back(P + (Q - P) * u0);
            b.push_back(P + (Q - P) * u1);
        }
    }
    const std::size_t n = a.size();
    // Unknowns: n charge densities and the potential V; rows: n collocations and total charge 1.
    std::vector<std::vector<double>> M(n + 1, std::vector<double>(n + 2, 0.0));
    for (std::size_t i = 0; i < n; ++i) {
        const Point3Dd xi = (a[i] + b[i]) * 0.5;
        for (std::size_t j = 0; j < n; ++j) M[i][j] = PanelLogIntegral(xi, a[j], b[j]);
        M[i][n] = -1.0;
    }
    for (std::size_t j = 0; j < n; ++j) M[n][j] = Norm(b[j] - a[j]);
    M[n][n + 1] = 1.0;
    // Gaussian elimination with partial pivoting on the augmented matrix.
    for (std::size_t c = 0; c <= n; ++c) {
        std::size_t p = c;
        for (std::size_t r = c + 1; r <= n; ++r)
            if (std::fabs(M[r][c]) > std::fabs(M[p][c])) p = r;
        std::swap(M[c], M[p]);
        for (std::size_t r = c + 1; r <= n; ++r) {
            const double f = M[r][c] / M[c][c];
            if (f == 0.0) continue;
            for (std::size_t k = c; k <= n + 1; ++k) M[r][k] -= f * M[c][k];
        }
    }
    std::vector<double> x(n + 1);
    for (std::size_t r = n + 1; r-- > 0;) {
        double s = M[r][n + 1];
        for (std::size_t k = r + 1; k <= n; ++k) s -= M[r][k] * x[k];
        x[r] = s / M[r][r];
    }
    return std::exp(x[n]);
}

std::vector<Point3Dd> Rectangle(double w, double h) { return {{0, 0, 0}, {w, 0, 0}, {w, h, 0}, {0, h, 0}}; }

class WireTest : public ::testing::Test {
protected:
    void SetUp() override { SetConfigDefaults(); }
    void TearDown() override { SetConfigDefaults(); }
};

TEST_F(WireTest, LogCapacityOracleReproducesKnownClosedForms) {
    // Square of side 1: Gamma(1/4)^2 / (4 pi^(3/2)); a thin strip of width w: w/4.
    const double square = std::pow(std::tgamma(0.25), 2) / (4.0 * std::pow(kPi, 1.5));
    EXPECT_NEAR(LogCapacity(Rectangle(1, 1), 60), square, 2e-4);
    EXPECT_NEAR(LogCapacity(Rectangle(1, 1e-6), 60), 0.25, 2e-4);
}

struct RadiusCase {
    TSection section;
    double r1, r2;
    double expected;  // closed form of the section's equivalent radius
    double tolerance;
};

// Regular n-gon of side s: logarithmic capacity Gamma(1/n) s / (2^(1+2/n) sqrt(pi) Gamma(1/2 + 1/n)).
double RegularPolygonRadius(int n, double s) {
    return std::tgamma(1.0 / n) * s /
           (std::pow(2.0, 1.0 + 2.0 / n) * std::sqrt(kPi) * std::tgamma(0.5 + 1.0 / n));
}

TEST_F(WireTest, EquivalentRadiusOfEverySectionMatchesItsClosedForm) {
    const RadiusCase cases[] = {
        {CIRCULAR, 2.5e-3, 7.0, 2.5e-3, 0.0},
        // Square: the rule's constant carries five digits of the exact value.
        {SQUARE, 1.0, 0.0, RegularPolygonRadius(4, 1.0), 1e-5},
        {SQUARE, 0.02, 0.0, RegularPolygonRadius(4, 0.02), 1e-7},
        // Thin strip of width w: exactly w/4.
        {FLAT, 1.0, 0.0, 0.25, 0.0},
        // Ellipse with semi-axes a, b: exactly (a + b)/2.
        {ELLIPTICAL, 1.0, 0.5, 0.75, 0.0},
        // Equilateral triangle: the rule's 0.42 is the exact 0.42175 to 0.5 %.
        {TRIANGULAR, 1.0, 0.0, RegularPolygonRadius(3, 1.0), 0.005 * RegularPolygonRadius(3, 1.0)},
    };
    for (const auto& c : cases) {
        Linear w;
        w.Put(3, c.section, c.r1, c.r2, 0.0, 1.0, 1.0, 0.0);
        EXPECT_NEAR(w.radius, c.expected, c.tolerance) << "section " << c.section;
    }
}

TEST_F(WireTest, RectangularRadiusFollowsTheExactCapacityAndIsSymmetric) {
    const double ratios[] = {1.0, 1.5, 2.0, 4.0, 10.0};
    for (double q : ratios) {
        Linear wide, tall;
        wide.Put(1, RECTANGULAR, q, 1.0, 0.0, 1.0, 1.0, 0.0);
        tall.Put(1, RECTANGULAR, 1.0, q, 0.0, 1.0, 1.0, 0.0);
        EXPECT_DOUBLE_EQ(wide.radius, tall.radius) << q;
        const double exact = LogCapacity(Rectangle(q, 1.0), 60);
        EXPECT_NEAR(wide.radius, exact, 1e-4 * exact) << "sides " << q << " by 1";
    }
    // Flattening the bar tends to the strip, squaring it to the square.
    Linear strip, square;
    strip.Put(1, RECTANGULAR, 1.0, 1e-9, 0.0, 1.0, 1.0, 0.0);
    square.Put(1, RECTANGULAR, 1.0, 1.0, 0.0, 1.0, 1.0, 0.0);
    EXPECT_NEAR(strip.radius, 0.25, 1e-6);
    EXPECT_NEAR(square.radius, RegularPolygonRadius(4, 1.0), 5e-5);
}

TEST_F(WireTest, PrintedStripOnSubstrateUsesTheMicrostripRadius) {
    EMSetup::Config.tground = SUBSTRATE;
    EMSetup::Config.Zheight = -1.6e-3;
    Linear flat, bar;
    flat.Put(1, FLAT, 3e-3, 0.0, 0.0, 1.0, 1.0, 0.0);
    bar.Put(1, RECTANGULAR, 3e-3, 35e-6, 0.0, 1.0, 1.0, 0.0);
    EXPECT_DOUBLE_EQ(flat.radius, 1.6e-3 * PCBEquivRadius(3e-3 / 1.6e-3, 0.0));
    EXPECT_DOUBLE_EQ(bar.radius, 1.6e-3 * PCBEquivRadius(3e-3 / 1.6e-3, 35e-6 / 1.6e-3));
}

TEST_F(WireTest, PutStoresMaterialsAndLeavesGeometryAlone) {
    Linear* w = MakeLine({0, 0, 0}, {0, 0, 1}, 9);
    const double ds = w->Ds;
    w->Put(4, CIRCULAR, 2e-3, 0.0, 1.74e-8, 3.0, 1.2, 1e-4);
    EXPECT_EQ(w->Segments, 4);
    EXPECT_DOUBLE_EQ(w->Resistivity, 1.74e-8);
    EXPECT_DOUBLE_EQ(w->Permittivity, 3.0);
    EXPECT_DOUBLE_EQ(w->Permeability, 1.2);
    EXPECT_DOUBLE_EQ(w->CoatingThickness, 1e-4);
    EXPECT_EQ(w->Ds, ds);  // the step follows only the construction operation
    EXPECT_EQ(w->p2, (Point3Dd{0, 0, 1}));
    w->Delete();
}

TEST_F(WireTest, PeqIsStrictAtTheJoiningTolerance) {
    const Point3Dd dir = Point3Dd{2.0, 3.0, 6.0} / 7.0;  // unit vector
    const Point3Dd a{1.0, -2.0, 0.5};
    struct Case {
        Point3Dd p, q;
        double rp, rq;
        bool joined;
    };
    const Case cases[] = {
        {{0, 0, 0}, {0.1, 0, 0}, 1.0, 1.0, false},       // exactly 0.05 (r1 + r2) apart
        {{0, 0, 0}, {0.0999999, 0, 0}, 1.0, 1.0, true},  // just inside
        {a, a + dir * 0.99e-4, 1e-3, 1e-3, true},        // 1 mm wires, ends under 0.1 mm apart
        {a, a + dir * 1.01e-4, 1e-3, 1e-3, false},
        {a, a + dir * 1.4e-4, 1e-3, 2e-3, true},  // tolerance from both radii: 0.15 mm
        {a, a, 0.0, 0.0, false},                  // no radius, no tolerance
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Peq(c.p, c.rp, c.q, c.rq), c.joined) << PointDistance(c.p, c.q);
        EXPECT_EQ(Peq(c.q, c.rq, c.p, c.rp), c.joined) << "swapped " << PointDistance(c.p, c.q);
    }
}

Load* NewLoad(double r) {
    auto* l = new Load{};
    l->tload = IMPEDANCE;
    l->R = r;
    return l;
}

std::vector<std::pair<WORD, double>> LoadList(const Wire& w) {
    std::vector<std::pair<WORD, double>> v;
    for (Load* l = w.Load1; l != nullptr; l = l->Next) v.push_back({l->Pos, l->R});
    return v;
}

TEST_F(WireTest, LoadsAreKeptOnePerNodeInFirstUseOrder) {
    Linear* w = MakeLine({0, 0, 0}, {1, 0, 0}, 5);
    w->PutLoad(NewLoad(1), 3);  // A
    w->PutLoad(NewLoad(2), 1);  // B
    w->PutLoad(NewLoad(3), 3);  // C replaces A in A's place
    EXPECT_EQ(LoadList(*w), (std::vector<std::pair<WORD, double>>{{3, 3.0}, {1, 2.0}}));
    EXPECT_EQ(w->GetLoad(1)->R, 2.0);
    EXPECT_EQ(w->GetLoad(0), nullptr);
    EXPECT_EQ(w->DelLoad(0), 0);
    EXPECT_EQ(LoadList(*w).size(), 2u);
    EXPECT_EQ(w->DelLoad(3), 1);
    EXPECT_EQ(LoadList(*w), (std::vector<std::pair<WORD, double>>{{1, 2.0}}));
    EXPECT_EQ(w->DelLoad(3), 0);
    w->FreeLoadsAndSources();
    EXPECT_EQ(w->Load1, nullptr);
    w->Delete();
}

TEST_F(WireTest, PuttingAListedNodeAgainNeverFreesIt) {
    Linear* w = MakeLine({0, 0, 0}, {1, 0, 0}, 5);
    Load* a = NewLoad(1);
    Load* b = NewLoad(2);
    w->PutLoad(a, 2);
    w->PutLoad(b, 4);
    w->PutLoad(a, 2);  // the very node already at 2: kept, still listed
    EXPECT_EQ(w->GetLoad(2), a);
    EXPECT_EQ(a->R, 1.0);
    w->PutLoad(a, 4);  // moved onto b's node: b is replaced, the list stays acyclic
    EXPECT_EQ(LoadList(*w), (std::vector<std::pair<WORD, double>>{{4, 1.0}}));
    w->FreeLoadsAndSources();
    w->Delete();
}

TEST_F(WireTest, SourcesFollowTheSameListRules) {
    Linear* w = MakeLine({0, 0, 0}, {1, 0, 0}, 5);
    auto src = [](double amp) {
        auto* s = new Source{};
        s->tsource = VOLTAGE;
        s->Amplitude = amp;
        return s;
    };
    w->PutSource(src(1), 2);
    w->PutSource(src(2), 0);
    w->PutSource(src(3), 2);
    ASSERT_NE(w->Source1, nullptr);
    EXPECT_EQ(w->Source1->Pos, 2);
    EXPECT_EQ(w->Source1->Amplitude, 3.0);
    EXPECT_EQ(w->Source1->Next->Pos, 0);
    EXPECT_EQ(w->Source1->Next->Next, nullptr);
    EXPECT_EQ(w->GetSource(1), nullptr);
    EXPECT_EQ(w->DelSource(2), 1);
    EXPECT_EQ(w->Source1->Pos, 0);
    w->FreeLoadsAndSources();
    EXPECT_EQ(w->Source1, nullptr);
    w->Delete();
}

TEST_F(WireTest, StraightWireNodesTangentAndLength) {
    Linear* w = MakeLine({0, 0, 0}, {0, 0, 2}, 3);
    EXPECT_DOUBLE_EQ(w->Ds, 0.25);
    const double zs[] = {0.5, 1.0, 1.5};
    for (int k = 0; k < 3; ++k) {
        double x, y, z, dx, dy, dz;
        w->CurveXYZ(w->Smin + (k + 1) * w->Ds, x, y, z, dx, dy, dz);
        EXPECT_DOUBLE_EQ(z, zs[k]);
        EXPECT_EQ(x, 0.0);
        EXPECT_EQ(dz, 2.0);
    }
    EXPECT_DOUBLE_EQ(w->WireLength(0, 1), 2.0);
    EXPECT_EQ(w->twire, LINE);
    EXPECT_EQ(w->Smin, 0.0);
    EXPECT_EQ(w->Smax, 1.0);
    w->Delete();
}

TEST_F(WireTest, StartDirectionLengthAgreesWithTwoPoints) {
    // Each end point is given once as a point and once by its direction
    // angles from the start and its distance.
    const Point3Dd start{0.3, -1.2, 2.0};
    const Point3Dd ends[] = {{1, 2, 3}, {-4, 0.5, 2}, {0.3, -1.2, -5}, {0.3, 6, 2}, {-2, -3, 7}};
    for (const auto& e : ends) {
        const Point3Dd d = e - start;
        double phi = 0, theta = 0;
        SphericalCoord(d.x, d.y, d.z, phi, theta);
        Linear a, b;
        a.Put(7, CIRCULAR, 1e-3, 0, 0, 1, 1, 0);
        b.Put(7, CIRCULAR, 1e-3, 0, 0, 1, 1, 0);
        a.Put_0(start.x, start.y, start.z, e.x, e.y, e.z, true);
        b.Put_1(start.x, start.y, start.z, phi, theta, Norm(d), true);
        EXPECT_EQ(b.tlinear, START_DIR_LENGTH);
        EXPECT_NEAR(PointDistance(b.p2, e), 0.0, 1e-12);
        EXPECT_NEAR(b.WireLength(0.25, 0.75), 0.5 * Norm(d), 1e-12);
        for (double s : {0.0, 0.125, 0.5, 1.0}) {
            double ax, ay, az, adx, ady, adz, bx, by, bz, bdx, bdy, bdz;
            a.CurveXYZ(s, ax, ay, az, adx, ady, adz);
            b.CurveXYZ(s, bx, by, bz, bdx, bdy, bdz);
            EXPECT_NEAR(PointDistance({ax, ay, az}, {bx, by, bz}), 0.0, 1e-12);
            EXPECT_NEAR(PointDistance({adx, ady, adz}, {bdx, bdy, bdz}), 0.0, 1e-12);
            float fx, fy, fz, tx, ty, tz;
            b.DrawCurveXYZ(static_cast<float>(s), fx, fy, fz);
            b.DrawTangXYZ(static_cast<float>(s), tx, ty, tz);
            EXPECT_NEAR(fx, bx, 1e-5);
            EXPECT_NEAR(fz, bz, 1e-5);
            EXPECT_NEAR(ty, bdy, 1e-5);
        }
        EXPECT_DOUBLE_EQ(a.Ds, 1.0 / 8.0);
    }
}

TEST_F(WireTest, HorizontalDirectionKeepsTheCosineResidue) {
    Linear w;
    w.Put(1, CIRCULAR, 1e-3, 0, 0, 1, 1, 0);
    w.Put_1(0, 0, 0, 0.0, kPi / 2, 1.0, true);
    EXPECT_EQ(w.p2.x, 1.0);
    EXPECT_EQ(w.p2.z, std::cos(kPi / 2));  // about 6e-17, not 0
    EXPECT_NE(w.p2.z, 0.0);
}

TEST_F(WireTest, RebuildWithoutNewWireKeepsStoredEnds) {
    Linear w;
    w.Put(3, CIRCULAR, 1e-3, 0, 0, 1, 1, 0);
    w.Smin = 0.1;
    w.Smax = 0.9;
    w.p1 = {5, 5, 5};
    w.p2 = {6, 6, 6};
    w.Put_0(0, 0, 0, 0, 0, 4, false);
    EXPECT_EQ(w.Smin, 0.1);
    EXPECT_EQ(w.Smax, 0.9);
    EXPECT_EQ(w.p1, (Point3Dd{5, 5, 5}));
    EXPECT_EQ(w.p2, (Point3Dd{6, 6, 6}));
    EXPECT_DOUBLE_EQ(w.Ds, 0.2);
    EXPECT_EQ(w.Kz, 4.0);
}

TEST_F(WireTest, NewStraightWireTakesTheDefaultColour) {
    EMSetup::Config.WireDefaultColor = 0x123456;
    Linear w;
    EXPECT_EQ(w.color, 0x123456);
    EXPECT_EQ(w.Load1, nullptr);
    EXPECT_EQ(w.Source1, nullptr);
    EXPECT_EQ(w.Next, nullptr);
    EXPECT_EQ(w.WParameters, nullptr);
}

}  // namespace
