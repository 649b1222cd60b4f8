// Far-zone and plane-wave kernels of the slab diffraction: each is the limit
// of the near-zone kernel as the observation point (far zone) or the source
// (plane wave) recedes to infinity along the ray.
#include <gtest/gtest.h>

#include <cmath>

#include "EMMath64/Geometry.h"
#include "fields/SlabDiffraction.h"
#include "fields/SlabDiffractionFarZone.h"
#include "fields/SlabDiffractionPlaneWave.h"
#include "fields/UTD.h"
#include "records/Configuration.h"

namespace {

constexpr double PI = 3.141592653589793;

struct V3 {
    double x, y, z;
};
V3 Unit(V3 a) {
    const double l = std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z);
    return {a.x / l, a.y / l, a.z / l};
}
V3 Along(V3 q, double r, V3 d) { return {q.x + r * d.x, q.y + r * d.y, q.z + r * d.z}; }
double Dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
V3 Sub(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

// All outputs of UTDBases-like kernels: angles, lengths and the 12 vector
// components.
struct Bases {
    double beta0, phi1, phi, s1, s, v[12];
};

Bases NearBases(V3 src, V3 Q, V3 obs, V3 e) {
    Bases b;
    double* v = b.v;
    UTDBases(src.x, src.y, src.z, Q.x, Q.y, Q.z, obs.x, obs.y, obs.z, e.x, e.y, e.z, b.beta0, b.phi1, b.phi,
             b.s1, b.s, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10], v[11]);
    return b;
}

class SlabKernels : public ::testing::Test {
protected:
    void SetUp() override {
        SetConfigDefaults();
        Configuration& C = EMSetup::Config;
        C.Beta = 2.0 * PI / 0.6;
        C.SlabThickness = 0.02;
        C.SlabLx = 3.0;
        C.SlabLy = 2.0;
    }
};

// Sources (or field points) and directions, for edges along x (at y = -1) and
// along y (at x = 1.5), all at z = -SlabThickness.
struct RayCase {
    V3 point, dir;
    bool alongX;
};
const RayCase kRays[] = {
    {{0.2, 0.3, 0.4}, {0.3, -0.8, -0.4}, true},   {{-0.5, 0.1, 1.2}, {-0.2, -0.6, 0.5}, true},
    {{0.7, -0.4, 0.05}, {0.5, -0.3, -0.9}, true}, {{0.1, 0.2, 0.6}, {0.7, 0.3, -0.2}, false},
    {{-0.3, -0.6, 0.9}, {0.6, -0.5, 0.4}, false},
};

V3 EdgeDir(bool alongX) { return alongX ? V3{1, 0, 0} : V3{0, 1, 0}; }
double EdgeFixed(bool alongX) { return alongX ? -1.0 : 1.5; }

// The far-zone edge point sends its ray along s: on Keller's cone with the
// incident ray, and exactly the point the near-zone search finds for any
// field point on that ray.
TEST_F(SlabKernels, FarZoneDiffractionPointIsOnTheRayToTheDirection) {
    const double T = EMSetup::Config.SlabThickness;
    for (const RayCase& c : kRays) {
        const V3 s = Unit(c.dir), e = EdgeDir(c.alongX);
        bool found = false, nfound = false;
        V3 Q;
        if (c.alongX) {
            Q = {FindDiffPointXe_ff(c.point.x, c.point.y, c.point.z, s.x, EdgeFixed(true), found), -1.0, -T};
        } else {
            Q = {1.5, FindDiffPointYe_ff(c.point.x, c.point.y, c.point.z, s.y, EdgeFixed(false), found), -T};
        }
        EXPECT_NEAR(Dot(Unit(Sub(Q, c.point)), e), Dot(s, e), 1e-12);
        const double u = Dot(Q, e);
        EXPECT_EQ(found, std::fabs(u) <= (c.alongX ? 1.5 : 1.0));
        const V3 P = Along(Q, 3.0, s);
        const double un = c.alongX
                              ? FindDiffPointXe(c.point.x, c.point.y, c.point.z, P.x, P.y, P.z, -1.0, nfound)
                              : FindDiffPointYe(c.point.x, c.point.y, c.point.z, P.x, P.y, P.z, 1.5, nfound);
        EXPECT_NEAR(un, u, 1e-9);
        EXPECT_EQ(nfound, found);
    }
    bool found = false;
    EXPECT_EQ(FindDiffPointXe_ff(0.3, 0.5, 0.2, 0.0, -1.0, found), 0.3);
    EXPECT_EQ(FindDiffPointXe_ff(1.5, 0.5, 0.2, 0.0, -1.0, found), 1.5);
    EXPECT_TRUE(found);  // exactly at the half-width counts
}

// The far-zone bases are the near-zone ones for any field point on the ray
// along s, with Se the edge point's projection on s.
TEST_F(SlabKernels, FarZoneBasesMatchTheNearZoneOnTheRay) {
    for (const RayCase& c : kRays) {
        const V3 s = Unit(c.dir), e = c.alongX ? V3{-1, 0, 0} : V3{0, 1, 0};
        const V3 Q{0.4, -1.0, -0.02};
        const Bases n = NearBases(c.point, Q, Along(Q, 7.0, s), e);
        Bases f;
        double* v = f.v;
        UTDBases_ff(c.point.x, c.point.y, c.point.z, Q.x, Q.y, Q.z, s.x, s.y, s.z, e.x, e.y, e.z, f.beta0,
                    f.phi1, f.phi, f.s1, f.s, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9],
                    v[10], v[11]);
        EXPECT_NEAR(f.s, Dot(Q, s), 1e-15);
        EXPECT_NEAR(f.beta0, n.beta0, 1e-12);
        EXPECT_NEAR(f.phi1, n.phi1, 1e-12);
        EXPECT_NEAR(f.phi, n.phi, 1e-12);
        EXPECT_NEAR(f.s1, n.s1, 1e-15);
        for (int i = 0; i < 12; ++i) EXPECT_NEAR(f.v[i], n.v[i], 1e-12) << i;
    }
}

// Near-zone coefficients at the field point R s, times R e^(jkR), tend to the
// far-zone ones as 1/R: edge and both corners, soft and hard.
TEST_F(SlabKernels, FarZoneCoefficientsAreTheLimitOfTheNearZone) {
    const double k = EMSetup::Config.Beta;
    const V3 A{1.5, -1.0, -0.02}, B{-1.5, -1.0, -0.02}, e{1, 0, 0};
    for (const RayCase& c : kRays) {
        if (!c.alongX) continue;
        const V3 s = Unit(c.dir);
        bool found;
        const V3 Q{FindDiffPointXe_ff(c.point.x, c.point.y, c.point.z, s.x, -1.0, found), -1.0, -0.02};
        Bases f;
        double* v = f.v;
        UTDBases_ff(c.point.x, c.point.y, c.point.z, Q.x, Q.y, Q.z, s.x, s.y, s.z, e.x, e.y, e.z, f.beta0,
                    f.phi1, f.phi, f.s1, f.s, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9],
                    v[10], v[11]);
        double Dr, kLa;
        dComplex Fm, Fp, ff[6];
        CornerDiff_ff(std::sin(f.beta0), f.phi1, f.phi, f.s1, c.point.x, c.point.y, c.point.z, s.x, s.y, s.z,
                      A.x, A.y, A.z, B.x, B.y, B.z, e.x, e.y, e.z, Dr, Fm, Fp, kLa, ff[2], ff[3], ff[4],
                      ff[5]);
        EdgeDiff_ff(Dr, Fm, Fp, kLa, f.s, ff[0], ff[1]);
        double previous = 1.0;
        for (double R : {1e3, 1e5, 1e7}) {
            const V3 P = Along({0, 0, 0}, R, s);
            const Bases n = NearBases(c.point, Q, P, e);
            double nDr, nkLa;
            dComplex nFm, nFp, nd[6];
            CornerDiff(std::sin(n.beta0), n.phi1, n.phi, n.s1 / (n.s + n.s1), n.s, c.point.x, c.point.y,
                       c.point.z, P.x, P.y, P.z, A.x, A.y, A.z, B.x, B.y, B.z, e.x, e.y, e.z, nDr, nFm, nFp,
                       nkLa, nd[2], nd[3], nd[4], nd[5]);
            EdgeDiff(nDr, nFm, nFp, nkLa, n.s, nd[0], nd[1]);
            double worst = 0;
            for (int i = 0; i < 6; ++i) {
                const dComplex scaled = nd[i] * (R * Cexpj(k * R));
                worst = std::max(worst, cabs(scaled - ff[i]) / cabs(ff[i]));
            }
            EXPECT_LT(worst, 0.1 * previous) << "R = " << R;
            previous = worst;
        }
        EXPECT_LT(previous, 1e-5);
    }
}

TEST_F(SlabKernels, FarZoneFieldComponentsAndMagneticField) {
    // A diffracted field lies across its ray: with the ray along the far-zone
    // direction (th, ph) and its two unit vectors b, f a turn of the direction's
    // own theta-hat and phi-hat by some angle, E_theta and E_phi rebuild the
    // whole field on the textbook spherical unit vectors and keep its power.
    const double th = 0.9, ph = 2.2, turn = 0.35;
    const V3 thetaHat{std::cos(th) * std::cos(ph), std::cos(th) * std::sin(ph), -std::sin(th)};
    const V3 phiHat{-std::sin(ph), std::cos(ph), 0.0};
    const double ct = std::cos(turn), st = std::sin(turn);
    const double b[3] = {ct * thetaHat.x + st * phiHat.x, ct * thetaHat.y + st * phiHat.y, ct * thetaHat.z};
    const double f[3] = {-st * thetaHat.x + ct * phiHat.x, -st * thetaHat.y + ct * phiHat.y,
                         -st * thetaHat.z};
    const dComplex Ei[3] = {{0.3, 0.1}, {-0.2, 0.5}, {0.7, -0.4}};
    const double b1[3] = {0, 0.6, 0.8}, f1[3] = {1, 0, 0};
    const dComplex Ds{0.2, -0.1}, Dh{-0.4, 0.3};
    dComplex E[3];
    DiffField(Ei[0], Ei[1], Ei[2], Ds, Dh, b1[0], b1[1], b1[2], f1[0], f1[1], f1[2], b[0], b[1], b[2], f[0],
              f[1], f[2], E[0], E[1], E[2]);
    double Ix, Iy, Iz, Jx, Jy, Jz, Kx, Ky, Kz;
    SphericalVectors(ph, th, Ix, Iy, Iz, Jx, Jy, Jz, Kx, Ky, Kz);
    dComplex Et, Ep;
    DiffField_ff(Ei[0], Ei[1], Ei[2], Ds, Dh, b1[0], b1[1], b1[2], f1[0], f1[1], f1[2], b[0], b[1], b[2],
                 f[0], f[1], f[2], Ix, Iy, Iz, Jx, Jy, Et, Ep);
    const dComplex rebuilt[3] = {Et * thetaHat.x + Ep * phiHat.x, Et * thetaHat.y + Ep * phiHat.y,
                                 Et * thetaHat.z};
    const double size = std::sqrt(cnorm(E[0]) + cnorm(E[1]) + cnorm(E[2]));
    ASSERT_GT(size, 0.1);
    for (int i = 0; i < 3; ++i) EXPECT_LT(cabs(rebuilt[i] - E[i]), 1e-14 * size) << i;
    EXPECT_NEAR(std::sqrt(cnorm(Et) + cnorm(Ep)), size, 1e-14 * size);

    // H = (j/k) r x Ed with r the unit ray: normal to the ray and to Ed, of
    // size |Ed| / k for a field transverse to the ray.
    const double k = EMSetup::Config.Beta;
    const V3 Q{0.2, -1.0, 0.0}, P{1.4, 0.6, 2.1};
    const V3 r = Unit(Sub(P, Q));
    const V3 t = Unit({r.y, -r.x, 0.0});
    const dComplex a{0.6, -0.3};
    dComplex H[3];
    DiffFieldH(Q.x, Q.y, Q.z, P.x, P.y, P.z, a * t.x, a * t.y, a * t.z, H[0], H[1], H[2]);
    const dComplex Hr = H[0] * r.x + H[1] * r.y + H[2] * r.z;
    const dComplex Ht = H[0] * t.x + H[1] * t.y + H[2] * t.z;
    EXPECT_LT(cabs(Hr) + cabs(Ht), 1e-15);
    EXPECT_NEAR(std::sqrt(cnorm(H[0]) + cnorm(H[1]) + cnorm(H[2])), cabs(a) / k, 1e-15);
    DiffFieldH(Q.x, Q.y, Q.z, Q.x, Q.y, Q.z, a * t.x, a * t.y, a * t.z, H[0], H[1], H[2]);
    EXPECT_EQ(cabs(H[0]) + cabs(H[1]) + cabs(H[2]), 0.0);
}

// ---- plane wave ----

TEST_F(SlabKernels, PlaneWaveDiffractionPoint) {
    Configuration& C = EMSetup::Config;
    C.SlabThickness = 0.5;
    C.SlabLx = 2.5;
    bool found = false;
    EXPECT_NEAR(FindDiffPointXe_in(0, 0, 0.5, 0.6, -1.0, found), -0.75 * std::sqrt(2.0), 1e-15);
    EXPECT_TRUE(found);
    C.SlabLx = 2.0;
    FindDiffPointXe_in(0, 0, 0.5, 0.6, -1.0, found);
    EXPECT_FALSE(found);
    C.SlabThickness = 0.02;
    C.SlabLx = 3.0;
    // The edge point is the one the near-zone search finds for any source on
    // the incident ray through it, and the ray from it to the field point is on
    // Keller's cone of the wave.
    for (const RayCase& c : kRays) {
        const V3 s1 = Unit(c.dir), e = EdgeDir(c.alongX);
        V3 Q;
        if (c.alongX) {
            Q = {FindDiffPointXe_in(c.point.x, c.point.y, c.point.z, s1.x, -1.0, found), -1.0, -0.02};
        } else {
            Q = {1.5, FindDiffPointYe_in(c.point.x, c.point.y, c.point.z, s1.y, 1.5, found), -0.02};
        }
        EXPECT_NEAR(Dot(Unit(Sub(c.point, Q)), e), Dot(s1, e), 1e-12);
        const V3 S = Along(Q, -5.0, s1);
        bool nfound;
        const double un = c.alongX
                              ? FindDiffPointXe(S.x, S.y, S.z, c.point.x, c.point.y, c.point.z, -1.0, nfound)
                              : FindDiffPointYe(S.x, S.y, S.z, c.point.x, c.point.y, c.point.z, 1.5, nfound);
        EXPECT_NEAR(un, Dot(Q, e), 1e-9);
        EXPECT_EQ(found, nfound);
    }
}

// The plane-wave bases are the near-zone ones of any source on the incident
// ray; the worked example of a wave along (0, -1, -1)/sqrt(2).
TEST_F(SlabKernels, PlaneWaveBasesMatchTheNearZone) {
    for (const RayCase& c : kRays) {
        const V3 s1 = Unit(c.dir), e = c.alongX ? V3{1, 0, 0} : V3{0, -1, 0};
        const V3& P = c.point;
        bool found;
        const V3 Q = c.alongX ? V3{FindDiffPointXe_in(P.x, P.y, P.z, s1.x, -1.0, found), -1.0, -0.02}
                              : V3{1.5, FindDiffPointYe_in(P.x, P.y, P.z, s1.y, 1.5, found), -0.02};
        const Bases n = NearBases(Along(Q, -4.0, s1), Q, P, e);
        Bases f;
        double* v = f.v;
        UTDBases_in(P.x, P.y, P.z, Q.x, Q.y, Q.z, s1.x, s1.y, s1.z, e.x, e.y, e.z, f.beta0, f.phi1, f.phi,
                    f.s, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10], v[11]);
        EXPECT_NEAR(f.beta0, n.beta0, 1e-12);
        EXPECT_NEAR(f.phi1, n.phi1, 1e-12);
        EXPECT_NEAR(f.phi, n.phi, 1e-12);
        EXPECT_NEAR(f.s, n.s, 1e-15);
        for (int i = 0; i < 12; ++i) EXPECT_NEAR(f.v[i], n.v[i], 1e-12) << i;
    }
    const double r = 1 / std::sqrt(2.0);
    Bases f;
    double* v = f.v;
    UTDBases_in(0, -2, -1, 0, -1, 0, 0, -r, -r, 1, 0, 0, f.beta0, f.phi1, f.phi, f.s, v[0], v[1], v[2], v[3],
                v[4], v[5], v[6], v[7], v[8], v[9], v[10], v[11]);
    const double want[12] = {1, 0, 0, 0, -r, r, -1, 0, 0, 0, r, -r};
    EXPECT_NEAR(f.s, std::sqrt(2.0), 1e-15);
    EXPECT_NEAR(f.beta0, PI / 2, 1e-15);
    EXPECT_NEAR(f.phi1, PI / 4, 1e-15);
    EXPECT_NEAR(f.phi, 1.25 * PI, 1e-15);
    for (int i = 0; i < 12; ++i) EXPECT_NEAR(f.v[i], want[i], 1e-15) << i;
}

// The plane wave's edge coefficients are the near-zone ones (without the face
// taper) for a source receding along the incident ray, the incident field at
// the edge point held fixed.
TEST_F(SlabKernels, PlaneWaveEdgeCoefficientsAreTheLimitOfTheNearZone) {
    const V3 A{1.5, -1.0, -0.02}, B{-1.5, -1.0, -0.02}, e{1, 0, 0};
    for (const RayCase& c : kRays) {
        if (!c.alongX) continue;
        const V3 s1 = Unit(c.dir);
        bool found;
        const V3 Q{FindDiffPointXe_in(c.point.x, c.point.y, c.point.z, s1.x, -1.0, found), -1.0, -0.02};
        Bases f;
        double* v = f.v;
        UTDBases_in(c.point.x, c.point.y, c.point.z, Q.x, Q.y, Q.z, s1.x, s1.y, s1.z, e.x, e.y, e.z, f.beta0,
                    f.phi1, f.phi, f.s, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10],
                    v[11]);
        double Dr;
        dComplex Fm, Fp, DAs, DAh, DBs, DBh, Ds, Dh;
        CornerDiff_in(std::sin(f.beta0), f.phi1, f.phi, f.s, c.point.x, c.point.y, c.point.z, s1.x, s1.y,
                      s1.z, A.x, A.y, A.z, B.x, B.y, B.z, e.x, e.y, e.z, Dr, Fm, Fp, DAs, DAh, DBs, DBh);
        EdgeDiff_in(Dr, Fm, Fp, f.s, Ds, Dh);
        // The same inputs through the reduced near-zone edge kernel agree exactly.
        dComplex zs, zh;
        EdgeDiff_zm(Dr, Fm, Fp, f.s, zs, zh);
        EXPECT_TRUE(Ceq(zs, Ds) && Ceq(zh, Dh));
        const V3 S = Along(Q, -1e6, s1);
        const Bases n = NearBases(S, Q, c.point, e);
        double nDr;
        dComplex nFm, nFp, n4[4], nDs, nDh;
        CornerDiff_zm(std::sin(n.beta0), n.phi1, n.phi, n.s1 / (n.s + n.s1), n.s, S.x, S.y, S.z, c.point.x,
                      c.point.y, c.point.z, A.x, A.y, A.z, B.x, B.y, B.z, e.x, e.y, e.z, nDr, nFm, nFp, n4[0],
                      n4[1], n4[2], n4[3]);
        EdgeDiff_zm(nDr, nFm, nFp, n.s, nDs, nDh);
        EXPECT_LT(cabs(nDs - Ds), 1e-5 * cabs(Ds));
        EXPECT_LT(cabs(nDh - Dh), 1e-5 * cabs(Dh));
        EXPECT_NEAR(nDr, Dr, 1e-5 * Dr);
    }
}

// The plane wave's corner coefficients: finite at an exact tie of the corner
// angles, and continuous across the incidence shadow boundary, where the
// singular edge term fades out of them.
TEST_F(SlabKernels, PlaneWaveCornerCoefficients) {
    EMSetup::Config.Beta = 2.0 * PI;
    const double r3 = 1 / std::sqrt(3.0);
    double Dr;
    dComplex Fm, Fp, D[4];
    CornerDiff_in(0.9, 0.5, 2.0, 1.3, 0, 0, 1, r3, -r3, -r3, 1, -1, 0, -1, -1, 0, 1, 0, 0, Dr, Fm, Fp, D[0],
                  D[1], D[2], D[3]);
    for (const dComplex& d : D) EXPECT_TRUE(cfinite(d));

    // Wave at edge angle phi' = pi/3 on the edge along x through the origin;
    // field points at 5 m on either side of phi = pi + phi'.
    const double phi1 = PI / 3;
    const V3 s1{0.0, -std::cos(phi1), -std::sin(phi1)};
    dComplex C[3][4];
    const double offsets[3] = {-1e-7, 1e-7, 0.4};
    for (int i = 0; i < 3; ++i) {
        const double phi = PI + phi1 + offsets[i];
        const V3 P{0.0, 5 * std::cos(phi), 5 * std::sin(phi)};
        Bases f;
        double* v = f.v;
        UTDBases_in(P.x, P.y, P.z, 0, 0, 0, s1.x, s1.y, s1.z, 1, 0, 0, f.beta0, f.phi1, f.phi, f.s, v[0],
                    v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10], v[11]);
        ASSERT_NEAR(f.phi1, phi1, 1e-12);
        CornerDiff_in(std::sin(f.beta0), f.phi1, f.phi, f.s, P.x, P.y, P.z, s1.x, s1.y, s1.z, 2.0, 0, 0, -1.5,
                      0, 0, 1, 0, 0, Dr, Fm, Fp, C[i][0], C[i][1], C[i][2], C[i][3]);
    }
    for (int j = 0; j < 4; ++j) EXPECT_LT(cabs(C[1][j] - C[0][j]), 1e-4 * cabs(C[2][j])) << j;
}

}  // namespace
