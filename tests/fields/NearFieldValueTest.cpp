// The near electric field at a point against physics: the closed-form field of
// a Hertzian dipole in its near and far zones, the far field of a half-wave
// dipole, image theory over a perfect ground (with a ground junction), the
// plane-wave reflection of a lossy ground far from the antenna, the
// ground-wave attenuation function, the substrate charge term and the
// hand-over to the finite slab.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "EMMath64/Geometry.h"
#include "fields/EFieldValue.h"
#include "fields/FarField.h"
#include "fields/FiniteSlab.h"
#include "fields/IntegrandEField.h"
#include "fields/IntegrandFarField.h"
#include "fields/NearField.h"
#include "records/Configuration.h"
#include "tests/fields/FieldModels.h"

namespace {

using ft::PI;
constexpr double DEG = 0.017453292519943295;

struct Vec3 {
    dComplex x, y, z;
};

Vec3 FieldAt(ft::Model& m, std::vector<dComplex> I, double X, double Y, double Z) {
    SelectEFieldIntegrands();
    I.resize(I.size() + 1);  // room beyond the model's unknowns is never read
    Vec3 E{};
    EXPECT_TRUE(EFieldValue(&m.wires, &m.connects, &m.grounds, I.data(), X, Y, Z, E.x, E.y, E.z));
    return E;
}

// Spherical components (r, theta, phi) of a Cartesian field at the direction (theta, phi).
Vec3 ToSpherical(const Vec3& E, double theta, double phi) {
    const double st = std::sin(theta), ct = std::cos(theta), sp = std::sin(phi), cp = std::cos(phi);
    return {E.x * (st * cp) + E.y * (st * sp) + E.z * ct, E.x * (ct * cp) + E.y * (ct * sp) - E.z * st,
            E.y * cp - E.x * sp};
}

double Norm(const Vec3& E) { return std::sqrt(cnorm(E.x) + cnorm(E.y) + cnorm(E.z)); }
double Dist(const dComplex& a, const dComplex& b) { return cabs(a - b); }
double Dist(const Vec3& a, const Vec3& b) {
    return std::sqrt(cnorm(a.x - b.x) + cnorm(a.y - b.y) + cnorm(a.z - b.z));
}

class NearFieldValueTest : public ::testing::Test {
protected:
    ft::ConfigGuard guard;
};

// Short dipole along z of length L (1 m wavelength) with uniform node
// currents: current moment I0 N L / (N + 1). The closed-form field of a
// Hertzian dipole of that moment (time factor e^(j w t)):
//   E_r     = eta M cos(t) / (2 pi r^2) (1 + 1/(j k r)) e^(-j k r)
//   E_theta = j eta k M sin(t) / (4 pi r) (1 + 1/(j k r) - 1/(k r)^2) e^(-j k r)
// A line current of length L differs from it by terms of relative order (L/r)^2.
TEST_F(NearFieldValueTest, ShortDipoleMatchesHertzianDipoleInNearAndFarZone) {
    const double lambda = 1.0, L = 0.01;
    const WORD N = 9;
    ft::SetFrequency(lambda);
    ft::Model m;
    m.AddLine({0, 0, -0.5 * L}, {0, 0, 0.5 * L}, N, 1e-5);
    const dComplex I0{0.8, -0.3};
    const std::vector<dComplex> I(N, I0);
    const double k = 2.0 * PI / lambda;
    const double eta = std::sqrt(MU0 / EPS0);
    const dComplex M = I0 * (L * N / (N + 1));

    for (double r : {0.1, 0.2, 0.5, 1.0, 3.0, 10.0}) {
        for (double theta : {20.0 * DEG, 55.0 * DEG, 90.0 * DEG, 130.0 * DEG}) {
            const double phi = 35.0 * DEG;
            const Vec3 E = FieldAt(m, I, r * std::sin(theta) * std::cos(phi),
                                   r * std::sin(theta) * std::sin(phi), r * std::cos(theta));
            const Vec3 S = ToSpherical(E, theta, phi);
            const dComplex wave = Cexpj(-k * r);
            const dComplex jkr{0.0, k * r};
            const dComplex Er = M * wave * (1.0 + 1.0 / jkr) * (eta * std::cos(theta) / (2.0 * PI * r * r));
            const dComplex Et = dComplex{0.0, eta * k * std::sin(theta) / (4.0 * PI * r)} * M * wave *
                                (1.0 + 1.0 / jkr - 1.0 / SQR(k * r));
            const double scale = std::sqrt(cnorm(Er) + cnorm(Et));
            const double tol = scale * (3.0 * SQR(L / r) + 2e-4);
            EXPECT_NEAR(Dist(S.x, Er), 0.0, tol) << "r " << r << " theta " << theta / DEG;
            EXPECT_NEAR(Dist(S.y, Et), 0.0, tol) << "r " << r << " theta " << theta / DEG;
            EXPECT_NEAR(cabs(S.z), 0.0, tol) << "r " << r << " theta " << theta / DEG;
        }
    }
}

// A half-wave dipole with a sinusoidal current, seen from far away: the near
// field is transverse and equals the far-field pattern value at that distance.
TEST_F(NearFieldValueTest, HalfWaveDipoleFarAwayApproachesFarField) {
    const double lambda = 1.0;
    const WORD N = 21;
    ft::SetFrequency(lambda);
    ft::Model m;
    // Tilted so that every Cartesian component and both angular components radiate.
    const double h = 0.25;
    const double ux = std::sin(30 * DEG) * std::cos(20 * DEG), uy = std::sin(30 * DEG) * std::sin(20 * DEG),
                 uz = std::cos(30 * DEG);
    m.AddLine({-h * ux, -h * uy, -h * uz}, {h * ux, h * uy, h * uz}, N, 1e-3);
    std::vector<dComplex> I(N);
    for (WORD k = 0; k < N; ++k)
        I[k] = dComplex{std::cos(2.0 * PI * (-h + 2.0 * h * (k + 1) / (N + 1))), 0.0};

    IntegrandFarField::FuncPtr = IntegrandFarField::FarField;
    const double r = 200.0;
    EMSetup::Config.Distance = r;
    for (double theta : {10.0 * DEG, 50.0 * DEG, 95.0 * DEG, 150.0 * DEG}) {
        for (double phi : {0.0, 110.0 * DEG, 250.0 * DEG}) {
            const Vec3 E = FieldAt(m, I, r * std::sin(theta) * std::cos(phi),
                                   r * std::sin(theta) * std::sin(phi), r * std::cos(theta));
            const Vec3 S = ToSpherical(E, theta, phi);
            dComplex Ephi, Etheta;
            std::vector<dComplex> Iv = I;
            ASSERT_TRUE(
                FarFieldValue(&m.wires, &m.connects, &m.grounds, Iv.data(), phi, theta, Ephi, Etheta));
            const double scale = Norm(E);
            ASSERT_GT(scale, 0.0);
            EXPECT_LT(cabs(S.x), 0.01 * scale) << "radial part at theta " << theta / DEG;
            EXPECT_LT(Dist(S.y, Etheta), 0.01 * scale) << "theta " << theta / DEG << " phi " << phi / DEG;
            EXPECT_LT(Dist(S.z, Ephi), 0.01 * scale) << "theta " << theta / DEG << " phi " << phi / DEG;
        }
    }
}

// Over a perfect ground the field is that of the antenna and its image in free
// space. The image of a wire runs between the mirrored end points with the
// opposite current (horizontal current reversed, vertical current kept, in
// the image's own direction of the curve parameter). A monopole's ground
// junction becomes the junction of a dipole in free space.
TEST_F(NearFieldValueTest, PerfectGroundEqualsAntennaPlusImage) {
    const double Zh = 0.3;  // the ground plane need not be z = 0
    ft::SetFrequency(1.0);
    const WORD N = 5;
    const std::vector<dComplex> Iw = {{1.0, 0.2}, {0.7, -0.1}, {0.4, 0.5}, {-0.2, 0.3}, {0.1, 0.0}};
    const std::vector<dComplex> Im = {{0.9, 0.0}, {0.6, 0.1}, {0.3, -0.2}, {0.1, 0.05}, {0.02, 0.0}};
    const dComplex Ig{1.1, -0.2};

    // A tilted wire above the ground, and a monopole standing on it.
    ft::Model ground;
    ground.AddLine({0.1, -0.05, Zh + 0.2}, {0.3, 0.1, Zh + 0.35}, N, 1e-3);
    Wire* mono = ground.AddLine({-0.2, 0.0, Zh}, {-0.2, 0.0, Zh + 0.24}, N, 1e-3);
    auto* g = new GNDConnection();
    g->Put(*mono, START);
    ASSERT_TRUE(ground.grounds.AddConnect(g));
    std::vector<dComplex> Ivg = Iw;
    Ivg.insert(Ivg.end(), Im.begin(), Im.end());
    Ivg.push_back(Ig);

    // The same in free space with the images: the mirrored tilted wire with the
    // opposite currents, and the monopole's lower half (its nodes in reverse
    // order) joined to it.
    ft::Model free;
    free.AddLine({0.1, -0.05, Zh - 0.2}, {0.3, 0.1, Zh - 0.35}, N, 1e-3);
    free.AddLine({-0.2, 0.0, Zh - 0.24}, {-0.2, 0.0, Zh}, N, 1e-3);
    free.AddLine({-0.2, 0.0, Zh}, {-0.2, 0.0, Zh + 0.24}, N, 1e-3);
    free.AddLine({0.1, -0.05, Zh + 0.2}, {0.3, 0.1, Zh + 0.35}, N, 1e-3);
    ASSERT_EQ(free.connects.AllConnects, 1);
    const Connection* c = free.connects.location;
    // The junction current runs along wire1 into the junction: downwards when
    // wire1 is the upper half, like the ground junction's current.
    ASSERT_EQ(c->WirePoint1, START);
    ASSERT_EQ(c->WirePoint2, END);
    std::vector<dComplex> Ivf;
    for (const dComplex& i : Iw) Ivf.push_back(-i);
    for (int k = N - 1; k >= 0; --k) Ivf.push_back(Im[k]);
    Ivf.insert(Ivf.end(), Im.begin(), Im.end());
    Ivf.insert(Ivf.end(), Iw.begin(), Iw.end());
    Ivf.push_back(Ig);

    // The last point lies within a piece of the tilted wire: there the ground's
    // integrands take that piece and its image by the adaptive rule, while
    // the free-space model takes the far image piece by the midpoint rule,
    // and the two agree to the accuracy of the rules.
    const double points[][4] = {{0.5, 0.4, Zh + 0.1, 1e-9},
                                {-0.3, 0.2, Zh + 0.8, 1e-9},
                                {0.05, -0.6, Zh + 0.02, 1e-9},
                                {2.0, 1.0, Zh + 3.0, 1e-9},
                                {0.2, 0.05, Zh + 0.27, 1e-4}};
    for (const auto& P : points) {
        EMSetup::Config.tground = PECGND;
        EMSetup::Config.Zheight = Zh;
        const Vec3 Eg = FieldAt(ground, Ivg, P[0], P[1], P[2]);
        EMSetup::Config.tground = NONEGND;
        const Vec3 Ef = FieldAt(free, Ivf, P[0], P[1], P[2]);
        ASSERT_GT(Norm(Ef), 0.0);
        EXPECT_LT(Dist(Eg, Ef), P[3] * Norm(Ef)) << P[0] << " " << P[1] << " " << P[2];
    }
    // On the plane itself the tangential field vanishes.
    EMSetup::Config.tground = PECGND;
    EMSetup::Config.Zheight = Zh;
    const Vec3 E0 = FieldAt(ground, Ivg, 0.4, -0.3, Zh);
    EXPECT_LT(cabs(E0.x) + cabs(E0.y), 1e-9 * cabs(E0.z));
}

// The field does not depend on the direction in which a wire's curve is
// laid: reversing a wire reverses the order and the sign of its node
// currents, while a junction's current (along wire1 into the junction, on
// along wire2) is unchanged. The four orientations meet the junction with
// every pair of ends.
TEST_F(NearFieldValueTest, FieldDoesNotDependOnWireDirection) {
    ft::SetFrequency(1.0);
    const Point3Dd a{0.0, 0.0, 0.0}, joint{0.1, 0.05, 0.3}, b{0.35, -0.1, 0.4};
    const std::vector<dComplex> Ia = {{1.0, 0.1}, {0.8, -0.2}, {0.5, 0.3}, {0.2, 0.0}};
    const std::vector<dComplex> Ib = {{0.6, 0.2}, {0.3, -0.1}, {0.1, 0.05}};
    const dComplex Ij{0.9, -0.3};
    const double P[3] = {0.4, 0.3, 0.1};
    Vec3 reference{};
    for (int orientation = 0; orientation < 4; ++orientation) {
        const bool reverseA = orientation & 1, reverseB = orientation & 2;
        ft::Model m;
        // Wire A first, then wire B: the junction's wire1 is B, its wire2 is A.
        if (reverseA)
            m.AddLine({joint.x, joint.y, joint.z}, {a.x, a.y, a.z}, 4, 1e-3);
        else
            m.AddLine({a.x, a.y, a.z}, {joint.x, joint.y, joint.z}, 4, 1e-3);
        if (reverseB)
            m.AddLine({b.x, b.y, b.z}, {joint.x, joint.y, joint.z}, 3, 1e-3);
        else
            m.AddLine({joint.x, joint.y, joint.z}, {b.x, b.y, b.z}, 3, 1e-3);
        ASSERT_EQ(m.connects.AllConnects, 1);
        ASSERT_EQ(m.connects.location->WirePoint1, reverseB ? END : START);
        ASSERT_EQ(m.connects.location->WirePoint2, reverseA ? START : END);
        std::vector<dComplex> I;
        for (int k = 0; k < 4; ++k) I.push_back(reverseA ? -Ia[3 - k] : Ia[k]);
        for (int k = 0; k < 3; ++k) I.push_back(reverseB ? -Ib[2 - k] : Ib[k]);
        I.push_back(Ij);
        const Vec3 E = FieldAt(m, I, P[0], P[1], P[2]);
        if (orientation == 0) {
            reference = E;
            ASSERT_GT(Norm(E), 0.0);
        } else {
            EXPECT_LT(Dist(E, reference), 1e-9 * Norm(reference)) << "orientation " << orientation;
        }
    }
}

// The same for a wire standing on a perfect ground: its ground junction's
// current runs into the ground whichever end of the wire touches it.
TEST_F(NearFieldValueTest, GroundJunctionDoesNotDependOnWireDirection) {
    ft::SetFrequency(1.0);
    EMSetup::Config.tground = PECGND;
    EMSetup::Config.Zheight = 0.0;
    const std::vector<dComplex> Iw = {{1.0, 0.1}, {0.7, -0.2}, {0.3, 0.3}};
    const dComplex Ig{1.2, 0.4};
    Vec3 E[2];
    for (int reversed = 0; reversed < 2; ++reversed) {
        ft::Model m;
        Wire* w = reversed ? m.AddLine({0.05, 0.0, 0.25}, {0.0, 0.0, 0.0}, 3, 1e-3)
                           : m.AddLine({0.0, 0.0, 0.0}, {0.05, 0.0, 0.25}, 3, 1e-3);
        auto* g = new GNDConnection();
        g->Put(*w, reversed ? END : START);
        ASSERT_TRUE(m.grounds.AddConnect(g));
        std::vector<dComplex> I;
        for (int k = 0; k < 3; ++k) I.push_back(reversed ? -Iw[2 - k] : Iw[k]);
        I.push_back(Ig);
        E[reversed] = FieldAt(m, I, 0.3, -0.2, 0.15);
    }
    ASSERT_GT(Norm(E[0]), 0.0);
    EXPECT_LT(Dist(E[0], E[1]), 1e-9 * Norm(E[0]));
}

// Far from the antenna the lossy-ground near field is the direct wave plus the
// wave reflected with the plane-wave Fresnel coefficients: the far-field value
// over the same ground (the ground wave has died away at these elevations).
TEST_F(NearFieldValueTest, LossyGroundFarAwayMatchesReflectedFarField) {
    Configuration& C = EMSetup::Config;
    C.tground = REALGND;
    C.GDielr = 13.0;
    C.GConduct = 0.005;
    const double lambda = 10.0;
    ft::SetFrequency(lambda);
    const WORD N = 21;
    const double h = 0.25 * lambda;
    ft::Model m;
    // A tilted half-wave dipole a quarter wave above the ground.
    const double ux = 0.8, uz = 0.6;
    m.AddLine({-h * ux, 0.0, 6.0 - h * uz}, {h * ux, 0.0, 6.0 + h * uz}, N, 1e-2);
    std::vector<dComplex> I(N);
    for (WORD k = 0; k < N; ++k)
        I[k] = dComplex{std::cos(2.0 * PI / lambda * (-h + 2.0 * h * (k + 1) / (N + 1))), 0.0};

    IntegrandFarField::FuncPtr = IntegrandFarField::REALGNDFarField;
    const double r = 4000.0;
    C.Distance = r;
    for (double theta : {20.0 * DEG, 45.0 * DEG, 70.0 * DEG}) {
        for (double phi : {0.0, 60.0 * DEG, 200.0 * DEG}) {
            const Vec3 E = FieldAt(m, I, r * std::sin(theta) * std::cos(phi),
                                   r * std::sin(theta) * std::sin(phi), r * std::cos(theta));
            const Vec3 S = ToSpherical(E, theta, phi);
            dComplex Ephi, Etheta;
            std::vector<dComplex> Iv = I;
            ASSERT_TRUE(
                FarFieldValue(&m.wires, &m.connects, &m.grounds, Iv.data(), phi, theta, Ephi, Etheta));
            const double scale = std::sqrt(cnorm(Ephi) + cnorm(Etheta));
            ASSERT_GT(scale, 0.0);
            EXPECT_LT(cabs(S.x), 0.01 * scale);
            EXPECT_LT(Dist(S.y, Etheta), 0.01 * scale) << "theta " << theta / DEG << " phi " << phi / DEG;
            EXPECT_LT(Dist(S.z, Ephi), 0.01 * scale) << "theta " << theta / DEG << " phi " << phi / DEG;
        }
    }
}

// Near an antenna high above a lossy ground the field is its direct wave: the
// exact field of its currents, near zone included. A ground that matches the
// field medium reflects nothing, so the field is the free-space one; a very
// good conductor reflects like a perfect ground, whose image lies two hundred
// wavelengths below, so the field is the perfect-ground one (the reflected
// wave, in its far-zone form there, is a few thousandths of the field).
TEST_F(NearFieldValueTest, LossyGroundDirectWaveIsTheExactFieldOfTheCurrents) {
    Configuration& C = EMSetup::Config;
    const double lambda = 1.0;
    ft::SetFrequency(lambda);
    const WORD N = 21;
    ft::Model m;
    // A tilted half-wave dipole a hundred wavelengths up.
    m.AddLine({-0.1, 0.05, 99.8}, {0.1, -0.05, 100.2}, N, 1e-4);
    std::vector<dComplex> I(N);
    for (WORD k = 0; k < N; ++k) I[k] = dComplex{std::sin(PI * (k + 1) / (N + 1)), 0.05 * k};
    struct Case {
        const char* name;
        double eps, sigma;
        TGround reference;
    };
    const Case cases[] = {{"matched ground", 1.0, 1e-12, NONEGND}, {"good conductor", 1.0, 1e8, PECGND}};
    // From a hundredth of a wavelength to three wavelengths off the dipole.
    const double points[][3] = {
        {0.01, 0.0, 100.0}, {0.1, 0.02, 100.05}, {-0.2, 0.3, 99.9}, {0.4, 0.0, 100.6}, {1.0, -2.0, 101.0}};
    for (const Case& c : cases) {
        C.GDielr = c.eps;
        C.GConduct = c.sigma;
        for (const auto& P : points) {
            C.tground = REALGND;
            const Vec3 Er = FieldAt(m, I, P[0], P[1], P[2]);
            C.tground = c.reference;
            C.Zheight = 0.0;
            const Vec3 Eref = FieldAt(m, I, P[0], P[1], P[2]);
            ASSERT_GT(Norm(Eref), 0.0);
            EXPECT_LT(Dist(Er, Eref), 1e-4 * Norm(Eref))
                << c.name << " at " << P[0] << " " << P[1] << " " << P[2];
        }
    }
}

// A monopole standing on a lossy ground: its ground junction's current runs
// into the ground, and the charge that it leaves at the point of contact
// keeps the direct wave that of a neutral current. Far away the near field is
// then the far field over the same ground: transverse, with no radial part.
TEST_F(NearFieldValueTest, MonopoleOnLossyGroundFarAwayMatchesReflectedFarField) {
    Configuration& C = EMSetup::Config;
    C.tground = REALGND;
    C.GDielr = 13.0;
    C.GConduct = 0.005;
    const double lambda = 10.0;
    ft::SetFrequency(lambda);
    const WORD N = 9;
    ft::Model m;
    Wire* mono = m.AddLine({0.0, 0.0, 0.0}, {0.0, 0.0, 0.25 * lambda}, N, 1e-2);
    auto* g = new GNDConnection();
    g->Put(*mono, START);
    ASSERT_TRUE(m.grounds.AddConnect(g));
    std::vector<dComplex> I(N + 1);
    for (WORD k = 0; k < N; ++k) I[k] = dComplex{std::cos(0.5 * PI * (k + 1) / (N + 1)), 0.0};
    I[N] = dComplex{1.0, 0.0};  // the ground junction, at the current maximum

    IntegrandFarField::FuncPtr = IntegrandFarField::REALGNDFarField;
    const double r = 4000.0;
    C.Distance = r;
    for (double theta : {20.0 * DEG, 45.0 * DEG, 70.0 * DEG}) {
        const double phi = 30.0 * DEG;
        const Vec3 E = FieldAt(m, I, r * std::sin(theta) * std::cos(phi), r * std::sin(theta) * std::sin(phi),
                               r * std::cos(theta));
        const Vec3 S = ToSpherical(E, theta, phi);
        dComplex Ephi, Etheta;
        std::vector<dComplex> Iv = I;
        ASSERT_TRUE(FarFieldValue(&m.wires, &m.connects, &m.grounds, Iv.data(), phi, theta, Ephi, Etheta));
        const double scale = std::sqrt(cnorm(Ephi) + cnorm(Etheta));
        ASSERT_GT(scale, 0.0);
        EXPECT_LT(cabs(S.x), 0.01 * scale) << "theta " << theta / DEG;
        EXPECT_LT(Dist(S.y, Etheta), 0.01 * scale) << "theta " << theta / DEG;
        EXPECT_LT(Dist(S.z, Ephi), 0.01 * scale) << "theta " << theta / DEG;
    }
}

// A very good conductor reflects like a perfect ground: far from the antenna,
// where only the radiating parts count, both near fields agree.
TEST_F(NearFieldValueTest, HighlyConductingGroundApproachesPerfectGround) {
    Configuration& C = EMSetup::Config;
    const double lambda = 1.0;
    ft::SetFrequency(lambda);
    const WORD N = 11;
    ft::Model m;
    m.AddLine({-0.15, 0.0, 0.3}, {0.15, 0.05, 0.55}, N, 1e-3);
    std::vector<dComplex> I(N);
    for (WORD k = 0; k < N; ++k) I[k] = dComplex{std::sin(PI * (k + 1) / (N + 1)), 0.0};

    C.GDielr = 1.0;
    C.GConduct = 1e8;
    for (const auto& P : {std::vector<double>{60.0, 20.0, 80.0}, std::vector<double>{-30.0, 70.0, 40.0}}) {
        C.tground = REALGND;
        const Vec3 Er = FieldAt(m, I, P[0], P[1], P[2]);
        C.tground = PECGND;
        C.Zheight = 0.0;
        const Vec3 Ep = FieldAt(m, I, P[0], P[1], P[2]);
        ASSERT_GT(Norm(Ep), 0.0);
        EXPECT_LT(Dist(Er, Ep), 0.01 * Norm(Ep));
    }
}

// A lossy ground that matches the field medium has no interface: its
// reflection coefficients vanish, and the ground-wave term that remains dies
// away with distance, leaving the free-space field.
TEST_F(NearFieldValueTest, MatchedLossyGroundFarAwayIsFreeSpace) {
    Configuration& C = EMSetup::Config;
    ft::SetFrequency(1.0);
    C.GDielr = C.FieldDielr;
    C.GMagr = C.FieldMagr;
    C.GConduct = 0.0;
    ft::Model m;
    // Fine pieces: the midpoint rule's charge term (free space) and the
    // transverse current (lossy ground) then agree far away.
    const WORD N = 21;
    m.AddLine({-0.1, 0.05, 0.4}, {0.15, -0.05, 0.6}, N, 1e-3);
    std::vector<dComplex> I(N);
    for (WORD k = 0; k < N; ++k) I[k] = dComplex{std::sin(PI * (k + 1) / (N + 1)), 0.02 * k};
    C.tground = REALGND;
    IntegrandEField ctx;
    EXPECT_EQ(IntegrandEField::nr.Re, 1.0);
    EXPECT_EQ(IntegrandEField::nr.Im, 0.0);
    for (const auto& P :
         {std::vector<double>{300.0, 100.0, 250.0}, std::vector<double>{-150.0, 200.0, 400.0}}) {
        C.tground = REALGND;
        const Vec3 Er = FieldAt(m, I, P[0], P[1], P[2]);
        C.tground = NONEGND;
        const Vec3 Ef = FieldAt(m, I, P[0], P[1], P[2]);
        ASSERT_GT(Norm(Ef), 0.0);
        EXPECT_LT(Dist(Er, Ef), 0.005 * Norm(Ef));
    }
}

// Along the surface of a lossy ground the space waves of a vertical dipole
// cancel and the ground wave remains: twice the free-space field times the
// attenuation F of the numerical distance. Over sea water at 1 MHz F is
// still near 1 a few kilometres out; over dry soil at 30 MHz the numerical
// distance is large and the field falls off as 1/R^2.
TEST_F(NearFieldValueTest, GroundWaveAlongTheSurface) {
    Configuration& C = EMSetup::Config;
    C.tground = REALGND;
    struct Soil {
        double lambda, eps, sigma;
    };
    auto fieldAt = [&](const Soil& g, double R) {
        ft::SetFrequency(g.lambda);
        C.GDielr = g.eps;
        C.GConduct = g.sigma;
        ft::Model m;
        const double L = 0.01 * g.lambda;
        m.AddLine({0, 0, 0}, {0, 0, L}, 9, 1e-4 * g.lambda);
        const std::vector<dComplex> I(9, dComplex{1.0, 0.0});
        return FieldAt(m, I, R, 0.0, 0.0);
    };
    // Sea water: 2 x the free-space far field eta k M / (4 pi R), M = L 9/10.
    const Soil sea{300.0, 80.0, 5.0};
    for (double R : {3000.0, 6000.0}) {
        const Vec3 E = fieldAt(sea, R);
        const double k = 2.0 * PI / sea.lambda;
        const double free = std::sqrt(MU0 / EPS0) * k * (0.01 * sea.lambda * 0.9) / (4.0 * PI * R);
        EXPECT_NEAR(cabs(E.z), 2.0 * free, 0.03 * 2.0 * free) << R;
        EXPECT_LT(cabs(E.x) + cabs(E.y), 0.01 * cabs(E.z));
    }
    // Dry soil: doubling the distance quarters the field. The reflected wave,
    // in its far-zone form, cancels the far-zone part of the direct wave;
    // what remains is twice the free-space far field times F(w) ~ -1/(2w) -
    // 3/(4w^2), with Norton's numerical distance w = -j (k R / 2) u^2 (1 -
    // u^2), u^2 = 1 / (eps_r - j sigma / (omega eps0)), plus the near-zone
    // part of the exact direct wave, (1/(jkR) - 1/(kR)^2) of its far field,
    // which falls off as 1/R^2 as well.
    const Soil dry{10.0, 4.0, 0.001};
    const double R = 2000.0;
    const double ratio = cabs(fieldAt(dry, 2.0 * R).z) / cabs(fieldAt(dry, R).z);
    EXPECT_NEAR(ratio, 0.25, 0.02);
    const double k = 2.0 * PI / dry.lambda;
    const dComplex u2 = 1.0 / dComplex{dry.eps, -dry.sigma / (k * ft::C0 * EPS0)};
    const dComplex w = dComplex{0.0, -0.5 * k * R} * (u2 * (1.0 - u2));
    const dComplex F = -1.0 / (2.0 * w) - 3.0 / (4.0 * w * w);
    const dComplex nearZone = 1.0 / dComplex{0.0, k * R} - 1.0 / SQR(k * R);
    const double free = std::sqrt(MU0 / EPS0) * k * (0.01 * dry.lambda * 0.9) / (4.0 * PI * R);
    const double expected = free * cabs(2.0 * F + nearZone);
    EXPECT_NEAR(cabs(fieldAt(dry, R).z), expected, 0.01 * expected);
}

TEST(GroundWaveAttenuation, ZeroDistanceAndLargeDistanceAsymptote) {
    const dComplex F0 = GNDAttFunc(dComplex{0.0, 0.0});
    EXPECT_NEAR(F0.Re, 1.0, 1e-14);
    EXPECT_NEAR(F0.Im, 0.0, 1e-14);
    // For a large numerical distance F(p) ~ -1/(2p) - 3/(4p^2) (Norton).
    for (const dComplex p : {dComplex{0.0, -2000.0}, dComplex{500.0, -1500.0}, dComplex{1500.0, -300.0}}) {
        const dComplex F = GNDAttFunc(p);
        const dComplex A = -1.0 / (2.0 * p) - 3.0 / (4.0 * p * p);
        EXPECT_LT(cabs(F - A), 1e-3 * cabs(A)) << p.Re << " " << p.Im;
    }
}

// Over a grounded substrate of infinite extent the field is that of the
// ground plane's image plus, in Ez, the scalar field of the surface charge of
// the halves lying on the substrate (z = 0), scaled by j f mu0 / 2 h (1 - 1/eps_r).
TEST_F(NearFieldValueTest, SubstrateChargeTermOnlyForWiresOnTheSubstrate) {
    Configuration& C = EMSetup::Config;
    ft::SetFrequency(1.0);
    const double h = 0.002;
    ft::Model flat;
    flat.AddLine({-0.05, 0.0, 0.0}, {0.05, 0.0, 0.0}, 1, 1e-4);  // one node, two pieces
    ft::Model raised;
    raised.AddLine({-0.05, 0.0, 0.001}, {0.05, 0.0, 0.001}, 1, 1e-4);
    const std::vector<dComplex> I = {{0.7, 0.2}};
    const double P[3] = {0.3, 0.2, 0.1};

    C.tground = PECGND;
    C.Zheight = h;
    const Vec3 flatPEC = FieldAt(flat, I, P[0], P[1], P[2]);
    const Vec3 raisedPEC = FieldAt(raised, I, P[0], P[1], P[2]);

    C.tground = SUBSTRATE;
    C.SlabType = 0;
    C.Dielr = 1.0;  // no dielectric: nothing but the ground plane
    EXPECT_LT(Dist(FieldAt(flat, I, P[0], P[1], P[2]), flatPEC), 1e-15 * Norm(flatPEC));
    C.Dielr = 4.0;
    EXPECT_LT(Dist(FieldAt(raised, I, P[0], P[1], P[2]), raisedPEC), 1e-15 * Norm(raisedPEC));

    // The node's two charges, +I on the first piece and -I on the second, sit
    // at the piece centres x = -0.025 and x = +0.025.
    const Vec3 E = FieldAt(flat, I, P[0], P[1], P[2]);
    const double beta = C.Beta;
    auto G = [&](double x) {
        const double r = std::sqrt(SQR(P[0] - x) + SQR(P[1]) + SQR(P[2]) + SQR(1e-5));
        return Cexpj(-beta * r) * (1.0 / r);
    };
    const dComplex Kz{0.0, 0.5 * C.Frequency * MU0 * h * (1.0 - 1.0 / 4.0)};
    const dComplex expected = flatPEC.z + Kz * I[0] * (G(-0.025) - G(0.025));
    EXPECT_LT(Dist(E.z, expected), 1e-12 * cabs(expected));
    EXPECT_LT(Dist(E.x, flatPEC.x), 1e-15 * Norm(flatPEC));
    EXPECT_LT(Dist(E.y, flatPEC.y), 1e-15 * Norm(flatPEC));
}

// A finite slab, and a ground kind outside the known four, hand the whole
// point to the slab's computation; the integrands chosen for the run play no
// part in it.
TEST_F(NearFieldValueTest, FiniteSlabAndUnknownGroundGoToTheSlab) {
    ft::SetFrequency(1.0);
    ft::Model m;
    m.AddLine({0, 0, 0.1}, {0, 0, 0.3}, 3, 1e-3);
    std::vector<dComplex> I = {{1.0, 0.0}, {0.5, 0.2}, {0.2, -0.1}, {0.0, 0.0}};
    for (int ground : {static_cast<int>(SUBSTRATE), 7}) {
        EMSetup::Config.tground = static_cast<TGround>(ground);
        EMSetup::Config.SlabType = 1;
        IntegrandEField::ExFuncPtr = IntegrandEField::EyFuncPtr = IntegrandEField::EzFuncPtr = nullptr;
        dComplex Ex{9, 9}, Ey{9, 9}, Ez{9, 9};
        EXPECT_TRUE(EFieldValue(&m.wires, &m.connects, &m.grounds, I.data(), 0.5, 0.0, 0.2, Ex, Ey, Ez));
        dComplex Sx, Sy, Sz;
        EFieldFiniteSlab(&m.wires, &m.connects, &m.grounds, I.data(), 0.5, 0.0, 0.2, Sx, Sy, Sz);
        EXPECT_GT(cnorm(Sx) + cnorm(Sy) + cnorm(Sz), 0.0);
        EXPECT_TRUE(Ex == Sx && Ey == Sy && Ez == Sz) << "ground " << ground;
    }
}

// A wire of the largest node count (65535) is summed node by node to its
// last node and stops there. Carrying current on its first and last nodes
// only, it radiates as two one-node wires of the same piece length at its two
// ends.
TEST_F(NearFieldValueTest, WireOfTheLargestNodeCount) {
    ft::SetFrequency(1.0);
    const WORD N = 65535;
    const double L = 0.001 * (N + 1);  // 1 mm pieces
    ft::Model big;
    ASSERT_NE(big.AddLine({0, 0, 0}, {L, 0, 0}, N, 1e-5), nullptr);
    std::vector<dComplex> I(N, dComplex{0.0, 0.0});
    I.front() = {0.4, 0.1};
    I.back() = {-0.2, 0.3};
    ft::Model ends;
    ends.AddLine({0, 0, 0}, {0.002, 0, 0}, 1, 1e-5);
    ends.AddLine({L - 0.002, 0, 0}, {L, 0, 0}, 1, 1e-5);
    const std::vector<dComplex> Iends = {I.front(), I.back()};
    for (const double X : {-0.3, 0.5 * L, L + 0.2}) {
        const Vec3 want = FieldAt(ends, Iends, X, 0.4, 0.3);
        const Vec3 got = FieldAt(big, I, X, 0.4, 0.3);
        EXPECT_LT(Dist(got, want), 1e-9 * Norm(want)) << X;
    }
}

}  // namespace
