// Uniform theory of diffraction at a slab edge: the transition function
// against its integral, the coefficients against Keller's away from the
// shadow boundaries, continuity of the total field across the boundaries for
// a dipole near a perfectly conducting half-plane, and reciprocity.
#include <gtest/gtest.h>

#include <cmath>

#include "EMMath64/Geometry.h"
#include "fields/SlabDiffraction.h"
#include "fields/UTD.h"
#include "records/Configuration.h"
#include "support/CaseNames.h"

namespace {

constexpr double PI = 3.141592653589793;

struct Vec {
    double x, y, z;
};
Vec operator-(Vec a, Vec b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec operator*(double s, Vec a) { return {s * a.x, s * a.y, s * a.z}; }
double Dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
double Norm(Vec a) { return std::sqrt(Dot(a, a)); }

struct CVec {
    dComplex x, y, z;
};
CVec operator+(const CVec& a, const CVec& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
CVec operator-(const CVec& a, const CVec& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
double Norm(const CVec& a) { return std::sqrt(cnorm(a.x) + cnorm(a.y) + cnorm(a.z)); }

// Transition function straight from its integral, 2j sqrt(x) e^(jx) times
// Int_sqrt(x)^inf e^(-j t^2) dt, along the steepest-descent path
// t = sqrt(x) + e^(-j pi/4) u, where the integrand decays like e^(-u^2).
dComplex TransitionByIntegral(double x) {
    const double a = std::sqrt(x);
    const int n = 4000;
    const double h = 10.0 / n;
    dComplex sum{0.0, 0.0};
    for (int i = 0; i <= n; ++i) {
        const double u = i * h;
        const double w = (i == 0 || i == n) ? 1.0 : (i % 2 ? 4.0 : 2.0);
        const double damp = std::exp(-u * u - std::sqrt(2.0) * a * u);
        sum += w * damp * Cexpj(-std::sqrt(2.0) * a * u);
    }
    sum = sum * (h / 3.0);
    // 2j sqrt(x) e^(jx) e^(-jx) e^(-j pi/4) times the path integral.
    return Cj(2.0 * a * Cexpj(-PI / 4) * sum);
}

TEST(UtdTransition, MatchesItsIntegral) {
    const double xs[] = {1e-3, 0.05, 0.3, 1.0, 2.5, 7.0, 20.0, 100.0};
    for (double x : xs) {
        const dComplex F = UTDTransFunc(x);
        const dComplex G = TransitionByIntegral(x);
        EXPECT_NEAR(F.Re, G.Re, 1e-7) << "x = " << x;
        EXPECT_NEAR(F.Im, G.Im, 1e-7) << "x = " << x;
    }
}

TEST(UtdTransition, LimitsForSmallAndLargeArgument) {
    const dComplex F0 = UTDTransFunc(0.0);
    EXPECT_EQ(F0.Re, 0.0);
    EXPECT_EQ(F0.Im, 0.0);
    // Small x: sqrt(pi x) e^(j(pi/4 + x)) with an error of order x.
    for (double x : {1e-6, 1e-4, 1e-3}) {
        const dComplex F = UTDTransFunc(x);
        const dComplex A = std::sqrt(PI * x) * Cexpj(PI / 4 + x);
        EXPECT_LT(cabs(F - A), 3.0 * x) << "x = " << x;
        EXPECT_GT(cabs(F), 0.5 * std::sqrt(PI * x));
    }
    // Large x: 1 + j/(2x) with an error of order 1/x^2.
    for (double x : {10.0, 100.0, 1e4}) {
        const dComplex F = UTDTransFunc(x);
        EXPECT_LT(cabs(F - dComplex{1.0, 0.5 / x}), 1.0 / (x * x)) << "x = " << x;
    }
}

// Edge along +x through the origin; the slab (a perfectly conducting
// half-plane) covers y > 0 in z = 0, so the face direction is +y.
const Vec kEdge{1.0, 0.0, 0.0};

// Point at distance r from the edge point Q along the ray that leaves the
// edge at angle beta0 with it and at edge angle phi.
Vec RayPoint(double r, double beta0, double phi) {
    return {r * std::cos(beta0), r * std::sin(beta0) * std::cos(phi), r * std::sin(beta0) * std::sin(phi)};
}

// Radiating point whose ray reaches the origin on Keller's cone of angle beta0.
Vec SourcePoint(double r, double beta0, double phi1) {
    return {-r * std::cos(beta0), r * std::sin(beta0) * std::cos(phi1), r * std::sin(beta0) * std::sin(phi1)};
}

// Radiation-zone field of a point dipole p at S, observed at P: the part of
// p transverse to the ray, with the spherical-wave factor.
CVec DipoleField(Vec S, Vec p, Vec P) {
    const Vec d = P - S;
    const double R = Norm(d);
    const Vec u = (1.0 / R) * d;
    const Vec t = p - Dot(p, u) * u;
    const dComplex g = Cexpj(-EMSetup::Config.Beta * R) / R;
    return {g * t.x, g * t.y, g * t.z};
}

// Whether the segment S -> P crosses the half-plane z = 0, y > 0.
bool Blocked(Vec S, Vec P) {
    if ((S.z > 0) == (P.z > 0)) return false;
    const double t = S.z / (S.z - P.z);
    return S.y + t * (P.y - S.y) > 0.0;
}

// Edge-diffracted field at P of the dipole at S (edge point at the origin),
// with the coefficients of the slab-edge kernels.
CVec EdgeField(Vec S, Vec p, Vec P) {
    const Vec Q{0.0, 0.0, 0.0};
    double beta0, phi1, phi, s1, s, b1x, b1y, b1z, f1x, f1y, f1z, bx, by, bz, fx, fy, fz;
    UTDBases(S.x, S.y, S.z, Q.x, Q.y, Q.z, P.x, P.y, P.z, kEdge.x, kEdge.y, kEdge.z, beta0, phi1, phi, s1, s,
             b1x, b1y, b1z, f1x, f1y, f1z, bx, by, bz, fx, fy, fz);
    double Dr, kLa;
    dComplex Fm, Fp, DAs, DAh, DBs, DBh, Ds, Dh;
    CornerDiff(std::sin(beta0), phi1, phi, s1 / (s + s1), s, S.x, S.y, S.z, P.x, P.y, P.z, 1e3, 0.0, 0.0,
               -1e3, 0.0, 0.0, kEdge.x, kEdge.y, kEdge.z, Dr, Fm, Fp, kLa, DAs, DAh, DBs, DBh);
    EdgeDiff(Dr, Fm, Fp, kLa, s, Ds, Dh);
    const CVec Ei = DipoleField(S, p, Q);
    CVec Ed;
    DiffField(Ei.x, Ei.y, Ei.z, Ds, Dh, b1x, b1y, b1z, f1x, f1y, f1z, bx, by, bz, fx, fy, fz, Ed.x, Ed.y,
              Ed.z);
    return Ed;
}

// Geometrical-optics field: the direct ray where the half-plane does not
// block it, and the ray reflected by the half-plane (the image dipole of a
// perfect conductor) where the reflection point lies on it.
CVec OpticsField(Vec S, Vec p, Vec P) {
    CVec E{{0, 0}, {0, 0}, {0, 0}};
    if (!Blocked(S, P)) E = E + DipoleField(S, p, P);
    const Vec Si{S.x, S.y, -S.z};
    const Vec pi{-p.x, -p.y, p.z};
    if (P.z > 0 && S.z > 0) {
        const double t = Si.z / (Si.z - P.z);
        if (Si.y + t * (P.y - Si.y) > 0.0) E = E + DipoleField(Si, pi, P);
    }
    return E;
}

struct BoundaryCase {
    double phi1, beta0;
    Vec p;
};

class UtdBoundaryTest : public ::testing::TestWithParam<BoundaryCase> {
protected:
    void SetUp() override {
        SetConfigDefaults();
        EMSetup::Config.Beta = 2.0 * PI;  // wavelength 1 m
    }
};

// Across the incidence shadow boundary (phi = pi + phi') and the reflection
// boundary (phi = pi - phi') geometrical optics jumps by a whole ray; the
// edge-diffracted field jumps by the opposite amount, so the total is
// continuous. Rays 20 and 30 wavelengths long, so that the slab's face taper
// |F(2kL cos^2((pi - phi)/2))| of the edge term is 1 within 1e-3 on the
// boundaries.
TEST_P(UtdBoundaryTest, TotalFieldIsContinuousAcrossShadowAndReflectionBoundaries) {
    const BoundaryCase c = GetParam();
    const Vec S = SourcePoint(20.0, c.beta0, c.phi1);
    const double delta = 1e-6;
    for (double boundary : {PI + c.phi1, PI - c.phi1}) {
        const Vec Pm = RayPoint(30.0, c.beta0, boundary - delta);
        const Vec Pp = RayPoint(30.0, c.beta0, boundary + delta);
        const CVec Gm = OpticsField(S, c.p, Pm), Gp = OpticsField(S, c.p, Pp);
        const CVec Tm = Gm + EdgeField(S, c.p, Pm), Tp = Gp + EdgeField(S, c.p, Pp);
        const double scale = Norm(DipoleField(S, c.p, Pm));
        // Optics alone jumps by a whole ray (direct or reflected).
        EXPECT_GT(Norm(Gp - Gm), 0.05 * scale) << "boundary " << boundary;
        EXPECT_LT(Norm(Tp - Tm), 2e-3 * Norm(Gp - Gm)) << "boundary " << boundary;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UtdBoundaryTest,
    ::testing::Values(BoundaryCase{PI / 3, PI / 2, {1, 0, 0}}, BoundaryCase{PI / 3, PI / 2, {0, 1, 0}},
                      BoundaryCase{PI / 3, PI / 2, {0, 0, 1}}, BoundaryCase{PI / 6, PI / 2, {0, 1, 1}},
                      BoundaryCase{2 * PI / 3, PI / 2, {1, 0, 1}}, BoundaryCase{PI / 4, PI / 3, {1, 0, 0}},
                      BoundaryCase{PI / 4, PI / 3, {0, 1, 0}}, BoundaryCase{PI / 2.5, 2.0, {0.3, 0.5, 1}}),
    [](const ::testing::TestParamInfo<BoundaryCase>& info) {
        const BoundaryCase& c = info.param;
        return "Phi" + zt::NumberName(c.phi1 * 180 / PI) + "deg_Beta" + zt::NumberName(c.beta0 * 180 / PI) +
               "deg_P_" + zt::NumberName(c.p.x) + "_" + zt::NumberName(c.p.y) + "_" + zt::NumberName(c.p.z);
    });

// Keller's half-plane coefficients, valid where every transition function is
// close to 1: e^(-j(ks + pi/4)) sqrt(s'/(s(s + s'))) (sec((phi - phi')/2) -+
// sec((phi + phi')/2)) / (2 sqrt(2 pi k) sin beta0).
TEST(UtdCoefficients, ReduceToKellersAwayFromTheBoundaries) {
    SetConfigDefaults();
    const double k = 2.0 * PI;
    EMSetup::Config.Beta = k;
    struct Case {
        double phi1, phi, beta0, s1, s;
    };
    const Case cases[] = {{PI / 3, PI / 2, PI / 2, 800, 1200},
                          {PI / 4, 1.5 * PI, PI / 2, 1000, 500},
                          {PI / 6, 4.5, PI / 3, 900, 900},
                          {2.0, 0.5, 1.2, 700, 1500},
                          {1.0, 5.5, 1.9, 1000, 1000}};
    for (const Case& c : cases) {
        const Vec S = SourcePoint(c.s1, c.beta0, c.phi1);
        const Vec P = RayPoint(c.s, c.beta0, c.phi);
        double beta0, phi1, phi, s1, s, b1x, b1y, b1z, f1x, f1y, f1z, bx, by, bz, fx, fy, fz;
        UTDBases(S.x, S.y, S.z, 0, 0, 0, P.x, P.y, P.z, 1, 0, 0, beta0, phi1, phi, s1, s, b1x, b1y, b1z, f1x,
                 f1y, f1z, bx, by, bz, fx, fy, fz);
        ASSERT_NEAR(phi1, c.phi1, 1e-9);
        ASSERT_NEAR(phi, c.phi, 1e-9);
        ASSERT_NEAR(beta0, c.beta0, 1e-9);
        double Dr, kLa;
        dComplex Fm, Fp, DAs, DAh, DBs, DBh, Ds, Dh;
        CornerDiff(std::sin(beta0), phi1, phi, s1 / (s + s1), s, S.x, S.y, S.z, P.x, P.y, P.z, 1e5, 0, 0,
                   -1e5, 0, 0, 1, 0, 0, Dr, Fm, Fp, kLa, DAs, DAh, DBs, DBh);
        EdgeDiff(Dr, Fm, Fp, kLa, s, Ds, Dh);
        const dComplex common = Cexpj(-(k * c.s + PI / 4)) * std::sqrt(c.s1 / (c.s * (c.s + c.s1))) /
                                (2.0 * std::sqrt(2.0 * PI * k) * std::sin(c.beta0));
        const double sm = 1.0 / std::cos(0.5 * (c.phi - c.phi1)), sp = 1.0 / std::cos(0.5 * (c.phi + c.phi1));
        const dComplex Ks = common * (sm - sp), Kh = common * (sm + sp);
        EXPECT_LT(cabs(Ds - Ks), 2e-3 * cabs(Ks)) << "phi' " << c.phi1 << " phi " << c.phi;
        EXPECT_LT(cabs(Dh - Kh), 2e-3 * cabs(Kh)) << "phi' " << c.phi1 << " phi " << c.phi;
    }
}

// The edge coefficients times the incident spherical wave form a Green's
// function of the edge: swapping the radiating and the observation point
// leaves it unchanged. The diffraction point is searched for both ways. The
// slab's face taper |F(kLa)| depends on the observation angle alone, so the
// reciprocal pair is the coefficient without it (EdgeDiff_zm); EdgeDiff is
// that times the taper of its own observation angle.
TEST(UtdCoefficients, EdgeTermIsReciprocal) {
    SetConfigDefaults();
    EMSetup::Config.Beta = 2.0 * PI / 0.7;
    EMSetup::Config.SlabThickness = 0.0;
    EMSetup::Config.SlabLx = 100.0;
    const double Ye = -0.25;
    struct Case {
        Vec a, b;
    };
    const Case cases[] = {{{0.3, 0.4, 1.0}, {2.0, -3.0, -0.5}},
                          {{-1.0, 0.1, 0.2}, {1.5, -2.0, 2.5}},
                          {{0.0, -1.0, 0.7}, {3.0, 1.0, -0.1}},
                          {{0.5, 2.0, -1.0}, {-2.0, -1.0, 0.4}}};
    for (const Case& c : cases) {
        dComplex G[2][2];
        double xe[2];
        for (int swap = 0; swap < 2; ++swap) {
            const Vec S = swap ? c.b : c.a;
            const Vec P = swap ? c.a : c.b;
            bool found = false;
            xe[swap] = FindDiffPointXe(S.x, S.y, S.z, P.x, P.y, P.z, Ye, found);
            ASSERT_TRUE(found);
            double beta0, phi1, phi, s1, s, b1x, b1y, b1z, f1x, f1y, f1z, bx, by, bz, fx, fy, fz;
            UTDBases(S.x, S.y, S.z, xe[swap], Ye, 0, P.x, P.y, P.z, 1, 0, 0, beta0, phi1, phi, s1, s, b1x,
                     b1y, b1z, f1x, f1y, f1z, bx, by, bz, fx, fy, fz);
            double Dr, kLa;
            dComplex Fm, Fp, DAs, DAh, DBs, DBh, Ds, Dh;
            CornerDiff(std::sin(beta0), phi1, phi, s1 / (s + s1), s, S.x, S.y, S.z, P.x, P.y, P.z, 50, Ye, 0,
                       -50, Ye, 0, 1, 0, 0, Dr, Fm, Fp, kLa, DAs, DAh, DBs, DBh);
            EdgeDiff_zm(Dr, Fm, Fp, s, Ds, Dh);
            const dComplex wave = Cexpj(-EMSetup::Config.Beta * s1) / s1;
            G[swap][0] = wave * Ds;
            G[swap][1] = wave * Dh;
        }
        EXPECT_NEAR(xe[0], xe[1], 1e-12);
        for (int h = 0; h < 2; ++h) {
            EXPECT_LT(cabs(G[0][h] - G[1][h]), 1e-10 * cabs(G[0][h])) << "kind " << h;
        }
    }
}

// A corner's coefficients are continuous across the shadow boundaries: the
// singular term of the boundary (Fm at the incidence boundary, Fp at the
// reflection boundary), which jumps in sign there, fades out in the corner
// term, leaving the jump to the edge term.
TEST(UtdCoefficients, CornerTermsVanishOnTheShadowBoundaries) {
    SetConfigDefaults();
    EMSetup::Config.Beta = 2.0 * PI;
    const double phi1 = PI / 3;
    const Vec S = SourcePoint(3.0, PI / 2, phi1);
    for (double boundary : {PI + phi1, PI - phi1}) {
        dComplex D[3][4];
        const double offsets[3] = {-1e-7, 1e-7, 0.4};
        for (int i = 0; i < 3; ++i) {
            const Vec P = RayPoint(5.0, PI / 2, boundary + offsets[i]);
            double beta0, p1, phi, s1, s, b1x, b1y, b1z, f1x, f1y, f1z, bx, by, bz, fx, fy, fz;
            UTDBases(S.x, S.y, S.z, 0, 0, 0, P.x, P.y, P.z, 1, 0, 0, beta0, p1, phi, s1, s, b1x, b1y, b1z,
                     f1x, f1y, f1z, bx, by, bz, fx, fy, fz);
            double Dr, kLa;
            dComplex Fm, Fp;
            CornerDiff(std::sin(beta0), p1, phi, s1 / (s + s1), s, S.x, S.y, S.z, P.x, P.y, P.z, 2.0, 0, 0,
                       -1.5, 0, 0, 1, 0, 0, Dr, Fm, Fp, kLa, D[i][0], D[i][1], D[i][2], D[i][3]);
        }
        for (int j = 0; j < 4; ++j) {
            EXPECT_LT(cabs(D[1][j] - D[0][j]), 1e-4 * cabs(D[2][j]))
                << "boundary " << boundary << " coeff " << j;
        }
    }
}

TEST(UtdCoefficients, ReducedKernelsDropOnlyTheFaceFactor) {
    SetConfigDefaults();
    EMSetup::Config.Beta = 3.0;
    const double args[] = {0.8,  0.7,  0.3, 0.4,  1.3, 0.1, 0.2,  0.9, 0.5,
                           -0.6, -0.7, 1.0, -0.3, 0.0, 2.0, -0.3, 0.0};
    double Dr, kLa, Dr2;
    dComplex Fm, Fp, A[4], Fm2, Fp2, B[4];
    CornerDiff(args[0], args[1], args[2], args[3], args[4], args[5], args[6], args[7], args[8], args[9],
               args[10], args[11], args[12], args[13], args[14], args[15], args[16], 1.0, 0.0, 0.0, Dr, Fm,
               Fp, kLa, A[0], A[1], A[2], A[3]);
    CornerDiff_zm(args[0], args[1], args[2], args[3], args[4], args[5], args[6], args[7], args[8], args[9],
                  args[10], args[11], args[12], args[13], args[14], args[15], args[16], 1.0, 0.0, 0.0, Dr2,
                  Fm2, Fp2, B[0], B[1], B[2], B[3]);
    EXPECT_EQ(Dr, Dr2);
    EXPECT_TRUE(Ceq(Fm, Fm2) && Ceq(Fp, Fp2));
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(Ceq(A[i], B[i])) << i;
    // 2 k L cos^2((pi - phi)/2) with L = s s'/(s + s').
    EXPECT_NEAR(kLa, 2 * 3.0 * args[4] * args[3] * SQR(std::cos(0.5 * (PI - args[2]))), 1e-12);
    dComplex Ds, Dh, Ds2, Dh2;
    EdgeDiff(Dr, Fm, Fp, kLa, 1.7, Ds, Dh);
    EdgeDiff_zm(Dr, Fm, Fp, 1.7, Ds2, Dh2);
    const double f = cabs(UTDTransFunc(kLa));
    ASSERT_LT(f, 0.9);
    EXPECT_LT(cabs(Ds - f * Ds2), 1e-14 * cabs(Ds));
    EXPECT_LT(cabs(Dh - f * Dh2), 1e-14 * cabs(Dh));
}

// At an exact tie of the two corner angles the diffraction angle is nudged,
// keeping the coefficients finite.
TEST(UtdCoefficients, CornerTieStaysFinite) {
    SetConfigDefaults();
    EMSetup::Config.Beta = 2.0 * PI;
    double Dr, kLa;
    dComplex Fm, Fp, DAs, DAh, DBs, DBh;
    CornerDiff(0.9, 0.5, 2.0, 0.5, 1.0, 0, 0, 1, 2, 0, 1, 1, -1, 0, -1, -1, 0, 1, 0, 0, Dr, Fm, Fp, kLa, DAs,
               DAh, DBs, DBh);
    EXPECT_TRUE(cfinite(DAs) && cfinite(DAh) && cfinite(DBs) && cfinite(DBh));
}

// The diffracted field maps the incident beta0' part onto beta0 with Ds and
// the phi' part onto phi with Dh; a field along the ray gives nothing.
TEST(UtdCoefficients, DiffFieldProjectsOnTheRayBases) {
    const Vec b1{0.0, 0.6, 0.8}, f1{1.0, 0.0, 0.0}, b{0.0, -0.8, 0.6}, f{0.0, 0.6, 0.8};
    const Vec ray{0.0, 0.8, -0.6};  // b1 x f1 ... normal to both incident vectors
    const dComplex Ds{0.3, -0.2}, Dh{-1.1, 0.4};
    struct Case {
        Vec e;
        dComplex bs, fs;  // expected amplitude along b and along f
    };
    const Case cases[] = {{b1, Ds, {0, 0}}, {f1, {0, 0}, Dh}, {ray, {0, 0}, {0, 0}}};
    for (const Case& c : cases) {
        dComplex Ex, Ey, Ez;
        const dComplex a{2.0, 1.0};
        DiffField(a * c.e.x, a * c.e.y, a * c.e.z, Ds, Dh, b1.x, b1.y, b1.z, f1.x, f1.y, f1.z, b.x, b.y, b.z,
                  f.x, f.y, f.z, Ex, Ey, Ez);
        const dComplex ex = a * (c.bs * b.x + c.fs * f.x), ey = a * (c.bs * b.y + c.fs * f.y),
                       ez = a * (c.bs * b.z + c.fs * f.z);
        EXPECT_LT(cabs(Ex - ex) + cabs(Ey - ey) + cabs(Ez - ez), 1e-14);
    }
}

}  // namespace
