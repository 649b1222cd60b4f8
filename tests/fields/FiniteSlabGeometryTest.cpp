// Ray geometry at the slab edges: diffraction points on Keller's cone, the
// edge-fixed unit vectors and the edge angles.
#include <gtest/gtest.h>

#include <cmath>

#include "fields/SlabDiffraction.h"
#include "records/Configuration.h"

namespace {

constexpr double PI = 3.141592653589793;

struct V3 {
    double x, y, z;
};
V3 Sub(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
double Dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
double Len(V3 a) { return std::sqrt(Dot(a, a)); }
V3 Cross(V3 a, V3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }

class SlabGeometry : public ::testing::Test {
protected:
    void SetUp() override {
        SetConfigDefaults();
        EMSetup::Config.SlabThickness = 0.5;
        EMSetup::Config.SlabLx = 2.0;
        EMSetup::Config.SlabLy = 2.0;
    }
};

TEST_F(SlabGeometry, EqualDistancesGiveTheMidpoint) {
    bool found = false;
    // Both points sqrt(2) from the edge line y = -1, z = -0.5.
    EXPECT_EQ(FindDiffPointXe(0, 0, 0.5, 2, -2, -1.5, -1.0, found), 1.0);
    EXPECT_TRUE(found);
    EMSetup::Config.SlabLx = 1.5;
    EXPECT_EQ(FindDiffPointXe(0, 0, 0.5, 2, -2, -1.5, -1.0, found), 1.0);
    EXPECT_FALSE(found);
    // The same along an edge parallel to y.
    EMSetup::Config.SlabLy = 2.0;
    EXPECT_EQ(FindDiffPointYe(0, 0, 0.5, -2, 2, -1.5, -1.0, found), 1.0);
    EXPECT_TRUE(found);
}

TEST_F(SlabGeometry, TakesTheRootBetweenTheTwoPoints) {
    bool found = true;
    const double x = FindDiffPointXe(0, 0, 0.5, 3, -3, -1.5, -1.0, found);
    EXPECT_NEAR(x, std::sqrt(10.0) - 2.0, 1e-12);
    EXPECT_FALSE(found);  // 1.16 lies beyond the half-width 1
    EMSetup::Config.SlabLx = 4.0;
    EXPECT_NEAR(FindDiffPointXe(0, 0, 0.5, 3, -3, -1.5, -1.0, found), std::sqrt(10.0) - 2.0, 1e-12);
    EXPECT_TRUE(found);
}

// The point found lies between the two points along the edge and makes equal
// angles of the incident and the diffracted ray with the edge (Keller's cone);
// it counts as found exactly when it lies within the slab's extent.
TEST_F(SlabGeometry, DiffractionPointsLieOnKellersCone) {
    const double T = EMSetup::Config.SlabThickness;
    struct Case {
        V3 src, obs;
        double fixed;
        bool alongX;
    };
    const Case cases[] = {
        {{0.2, 0.1, 0.3}, {1.7, -2.5, 1.0}, -1.0, true},   {{-0.8, 0.4, 0.05}, {0.9, 3.0, -2.0}, 1.0, true},
        {{0.5, 0.5, 1.5}, {-3.0, -4.0, 0.2}, -1.0, true},  {{0.0, -0.3, 0.2}, {2.5, 0.7, -0.1}, 1.0, false},
        {{0.3, 0.9, 2.0}, {-2.2, -1.4, 0.8}, -1.0, false}, {{-0.1, 0.0, 0.1}, {1.0, 4.5, 3.0}, 1.0, false},
        {{0.6, -0.2, 0.4}, {0.6, -3.0, 0.4}, -1.0, true},
    };
    for (const Case& c : cases) {
        bool found = false;
        V3 Q;
        if (c.alongX) {
            const double x =
                FindDiffPointXe(c.src.x, c.src.y, c.src.z, c.obs.x, c.obs.y, c.obs.z, c.fixed, found);
            Q = {x, c.fixed, -T};
        } else {
            const double y =
                FindDiffPointYe(c.src.x, c.src.y, c.src.z, c.obs.x, c.obs.y, c.obs.z, c.fixed, found);
            Q = {c.fixed, y, -T};
        }
        const V3 e = c.alongX ? V3{1, 0, 0} : V3{0, 1, 0};
        const V3 in = Sub(Q, c.src), out = Sub(c.obs, Q);
        EXPECT_NEAR(Dot(in, e) / Len(in), Dot(out, e) / Len(out), 1e-12);
        const double u = Dot(Q, e), u0 = Dot(c.src, e), u1 = Dot(c.obs, e);
        EXPECT_LE(std::min(u0, u1) - 1e-12, u);
        EXPECT_GE(std::max(u0, u1) + 1e-12, u);
        EXPECT_EQ(found, std::fabs(u) <= 1.0) << u;
    }
}

struct BasesCase {
    V3 src, Q, obs, e;
};

// The two triads (ray, beta0, phi) are orthonormal and right-handed as the
// definitions phi' = unit(s' x e), phi = unit(e x s) make them, and the angles
// put the points back where they are: the observation point at
// Q + s (cos beta0 e + sin beta0 (cos phi t + sin phi z)), t = z x e the face
// direction, and the radiating point likewise with phi' and the ray reversed.
TEST(SlabBases, TriadsAreOrthonormalAndAnglesRebuildThePoints) {
    const BasesCase cases[] = {
        {{0, 0, 1}, {0, -1, 0}, {0, -2, -1}, {1, 0, 0}},
        {{0.3, 0.4, 0.8}, {1.0, -1.0, 0.0}, {2.0, -3.0, 1.5}, {1, 0, 0}},
        {{-0.5, 0.2, 0.3}, {1.0, 0.7, 0.0}, {2.0, 1.9, -1.2}, {0, 1, 0}},
        {{0.1, 0.1, -0.6}, {-0.4, 1.0, 0.0}, {-1.0, 2.5, 0.3}, {-1, 0, 0}},
        {{0.2, -0.9, 0.2}, {-1.0, -0.2, 0.0}, {-3.0, 0.4, -2.0}, {0, -1, 0}},
    };
    for (const BasesCase& c : cases) {
        // Put the observation point on Keller's cone of the incident ray.
        const V3 in = Sub(c.Q, c.src);
        const double cb = Dot(in, c.e) / Len(in);
        V3 obs = c.obs;
        {
            const V3 d = Sub(c.obs, c.Q);
            const double along = Dot(d, c.e);
            const V3 perp{d.x - along * c.e.x, d.y - along * c.e.y, d.z - along * c.e.z};
            const double pl = Len(perp);
            const double sb = std::sqrt(1 - cb * cb);
            obs = {c.Q.x + cb * c.e.x + sb * perp.x / pl, c.Q.y + cb * c.e.y + sb * perp.y / pl,
                   c.Q.z + cb * c.e.z + sb * perp.z / pl};
        }
        double beta0, phi1, phi, s1, s;
        V3 b1, f1, b, f;
        UTDBases(c.src.x, c.src.y, c.src.z, c.Q.x, c.Q.y, c.Q.z, obs.x, obs.y, obs.z, c.e.x, c.e.y, c.e.z,
                 beta0, phi1, phi, s1, s, b1.x, b1.y, b1.z, f1.x, f1.y, f1.z, b.x, b.y, b.z, f.x, f.y, f.z);
        const V3 si{in.x / s1, in.y / s1, in.z / s1};
        const V3 so = Sub(obs, c.Q);
        const V3 sd{so.x / s, so.y / s, so.z / s};
        EXPECT_NEAR(s1, Len(in), 1e-12);
        EXPECT_NEAR(s, Len(so), 1e-12);
        const V3 triads[2][3] = {{si, b1, f1}, {sd, b, f}};
        for (const auto& t : triads) {
            for (int i = 0; i < 3; ++i) {
                EXPECT_NEAR(Dot(t[i], t[i]), 1.0, 1e-12);
                EXPECT_NEAR(Dot(t[i], t[(i + 1) % 3]), 0.0, 1e-12);
            }
        }
        // phi' x s' = beta0' and phi x s = beta0.
        const V3 c1 = Cross(f1, si), c2 = Cross(f, sd);
        EXPECT_NEAR(Dot(c1, b1), 1.0, 1e-12);
        EXPECT_NEAR(Dot(c2, b), 1.0, 1e-12);
        EXPECT_GE(phi1, 0.0);
        EXPECT_LE(phi1, 2 * PI);
        EXPECT_GE(phi, 0.0);
        EXPECT_LE(phi, 2 * PI);
        const V3 t = Cross({0, 0, 1}, c.e);
        const double sb = std::sin(beta0), cbeta = std::cos(beta0);
        for (int k = 0; k < 3; ++k) {
            const double ek = k == 0 ? c.e.x : k == 1 ? c.e.y : c.e.z;
            const double tk = k == 0 ? t.x : k == 1 ? t.y : t.z;
            const double zk = k == 2 ? 1.0 : 0.0;
            const double q = k == 0 ? c.Q.x : k == 1 ? c.Q.y : c.Q.z;
            const double p = k == 0 ? obs.x : k == 1 ? obs.y : obs.z;
            const double p0 = k == 0 ? c.src.x : k == 1 ? c.src.y : c.src.z;
            EXPECT_NEAR(q + s * (cbeta * ek + sb * (std::cos(phi) * tk + std::sin(phi) * zk)), p, 1e-9);
            EXPECT_NEAR(q + s1 * (-cbeta * ek + sb * (std::cos(phi1) * tk + std::sin(phi1) * zk)), p0, 1e-9);
        }
    }
}

TEST(SlabBases, WorkedExample) {
    double beta0, phi1, phi, s1, s;
    V3 b1, f1, b, f;
    UTDBases(0, 0, 1, 0, -1, 0, 0, -2, -1, 1, 0, 0, beta0, phi1, phi, s1, s, b1.x, b1.y, b1.z, f1.x, f1.y,
             f1.z, b.x, b.y, b.z, f.x, f.y, f.z);
    const double r = 1 / std::sqrt(2.0);
    EXPECT_NEAR(s1, std::sqrt(2.0), 1e-15);
    EXPECT_NEAR(s, std::sqrt(2.0), 1e-15);
    EXPECT_NEAR(beta0, PI / 2, 1e-15);
    EXPECT_NEAR(phi1, PI / 4, 1e-15);
    EXPECT_NEAR(phi, 5 * PI / 4, 1e-15);
    const V3 want[4] = {{1, 0, 0}, {0, -r, r}, {-1, 0, 0}, {0, r, -r}};
    const V3 got[4] = {b1, f1, b, f};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(got[i].x, want[i].x, 1e-15);
        EXPECT_NEAR(got[i].y, want[i].y, 1e-15);
        EXPECT_NEAR(got[i].z, want[i].z, 1e-15);
    }
}

// On the slab's plane the face side is phi = 0 and the outer side phi = pi;
// a ray of zero length leaves zero vectors and the angles of a point straight
// above the edge.
TEST(SlabBases, PlaneAndDegenerateRays) {
    double beta0, phi1, phi, s1, s;
    V3 b1, f1, b, f;
    struct Case {
        V3 obs;
        double phi;
    };
    const Case cases[] = {{{0, 1, 0}, 0.0}, {{0, -3, 0}, PI}, {{0, 0, 2}, PI / 2}, {{0, 0, -2}, 1.5 * PI}};
    for (const Case& c : cases) {
        UTDBases(0, 1, 1, 0, 0, 0, c.obs.x, c.obs.y, c.obs.z, 1, 0, 0, beta0, phi1, phi, s1, s, b1.x, b1.y,
                 b1.z, f1.x, f1.y, f1.z, b.x, b.y, b.z, f.x, f.y, f.z);
        EXPECT_NEAR(phi, c.phi, 1e-15);
    }
    UTDBases(0, 1, 1, 0.5, 0, 0, 0.5, 0, 0, 1, 0, 0, beta0, phi1, phi, s1, s, b1.x, b1.y, b1.z, f1.x, f1.y,
             f1.z, b.x, b.y, b.z, f.x, f.y, f.z);
    EXPECT_EQ(s, 0.0);
    EXPECT_EQ(beta0, PI / 2);
    EXPECT_EQ(phi, PI / 2);
    EXPECT_EQ(Dot(b, b) + Dot(f, f), 0.0);
}

}  // namespace
