// The incident plane wave: its polarisation ellipse, and the tangential field
// along a wire in free space, over a perfect ground and over a lossy ground,
// against the field written out from the direction and polarisation vectors.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "EMMath64/Geometry.h"
#include "EMMath64/Quadrature.h"
#include "records/Configuration.h"
#include "solver/Excitation.h"
#include "solver/IncidentWave.h"
#include "solver/SolverModel.h"
#include "support/CaseNames.h"

namespace {

constexpr double PI = 3.141592653589793;
constexpr double DEG = 0.017453292519943295;

double Dist(const dComplex& a, const dComplex& b) { return cabs(a - b); }

// The instantaneous field Re(E e^(j w t)) in the (phi, theta) plane over one
// period: its largest and smallest magnitude, the direction of the largest,
// and the sense of rotation (sign of E x dE/dt).
struct Ellipse {
    double major, minor, angle;  // angle of the major axis from +phi towards +theta
    double sense;
};

Ellipse Trace(const dComplex& Ephi, const dComplex& Etheta) {
    Ellipse e{0.0, 1e300, 0.0, 0.0};
    const int steps = 7200;
    for (int n = 0; n < steps; ++n) {
        const dComplex rot = Cexpj(2.0 * PI * n / steps);
        const double a = (Ephi * rot).Re, b = (Etheta * rot).Re;
        const double m = std::hypot(a, b);
        if (m > e.major) {
            e.major = m;
            e.angle = std::atan2(b, a);
        }
        e.minor = std::min(e.minor, m);
        const dComplex drot = Cexpj(2.0 * PI * n / steps + 0.5 * PI);  // d/dt of e^(jwt), up to w
        e.sense += a * (Etheta * drot).Re - b * (Ephi * drot).Re;
    }
    return e;
}

// Same line through the origin: angles equal modulo pi.
double AxisDifference(double a, double b) {
    double d = std::fmod(std::fabs(a - b), PI);
    return std::min(d, PI - d);
}

struct PolCase {
    double b, AR, G, delta0;
};

class IncFieldEllipse : public ::testing::TestWithParam<PolCase> {};

// The wave's field traces an ellipse of semi-axes b and |AR| b whose major
// axis is tilted by G from -theta towards +phi, turning one way for AR > 0
// and the other for AR < 0; the reference phase only shifts it in time.
TEST_P(IncFieldEllipse, AxesTiltAndSense) {
    const PolCase c = GetParam();
    dComplex Ephi, Etheta;
    IncField(c.b, c.AR, c.G, c.delta0, Ephi, Etheta);
    const Ellipse e = Trace(Ephi, Etheta);
    const double minor = std::fabs(c.AR) * c.b;
    const double major = std::max(c.b, minor);
    // The trace is sampled every 0.05 degrees of phase.
    EXPECT_NEAR(e.major, major, 1e-6 * major);
    EXPECT_NEAR(e.minor, std::min(c.b, minor), 1e-3 * major);
    // The linear case's direction (sin G, -cos G) in (phi, theta) is the b axis.
    const double bAxis = std::atan2(-std::cos(c.G), std::sin(c.G));
    if (std::fabs(c.AR) < 0.999) {
        EXPECT_LT(AxisDifference(e.angle, bAxis), 2e-3);
    }
    if (std::fabs(c.AR) > 1.001) {
        EXPECT_LT(AxisDifference(e.angle, bAxis + 0.5 * PI), 2e-3);
    }
    if (c.AR != 0.0) {
        dComplex Ephi2, Etheta2;
        IncField(c.b, -c.AR, c.G, c.delta0, Ephi2, Etheta2);
        const Ellipse mirrored = Trace(Ephi2, Etheta2);
        EXPECT_LT(e.sense * mirrored.sense, 0.0);
        EXPECT_NEAR(mirrored.major, e.major, 1e-6 * major);
    }
    // Shifting the reference phase turns both components alike.
    dComplex Ephi3, Etheta3;
    IncField(c.b, c.AR, c.G, c.delta0 + 0.7, Ephi3, Etheta3);
    EXPECT_LT(Dist(Ephi3, Ephi * Cexpj(0.7)), 1e-12 * c.b);
    EXPECT_LT(Dist(Etheta3, Etheta * Cexpj(0.7)), 1e-12 * c.b);
}

INSTANTIATE_TEST_SUITE_P(Cases, IncFieldEllipse,
                         ::testing::Values(PolCase{1.0, 0.0, 0.0, 0.0}, PolCase{2.0, 0.0, 35 * DEG, 0.4},
                                           PolCase{1.5, 0.5, 20 * DEG, 0.0},
                                           PolCase{1.0, -0.3, 70 * DEG, 1.0}, PolCase{3.0, 1.0, 0.0, 0.2},
                                           PolCase{1.0, 0.8, -40 * DEG, -0.5}),
                         [](const ::testing::TestParamInfo<PolCase>& info) {
                             const PolCase& c = info.param;
                             return "SemiAxis" + zt::NumberName(c.b) + "_AxialRatio" + zt::NumberName(c.AR) +
                                    "_Tilt" + zt::NumberName(c.G / DEG) + "deg_Phase" +
                                    zt::NumberName(c.delta0);
                         });

TEST(IncField, LinearAndCircularSpecialCases) {
    dComplex Ephi, Etheta;
    IncField(1.0, 0.0, 0.0, 0.0, Ephi, Etheta);
    EXPECT_EQ(cnorm(Ephi), 0.0);
    EXPECT_LT(Dist(Etheta, dComplex{-1.0, 0.0}), 1e-15);
    // Circular polarisation: quadrature components of equal size.
    IncField(2.0, 1.0, 0.0, 0.3, Ephi, Etheta);
    EXPECT_LT(Dist(Ephi, Cexpj(0.3) * 2.0), 1e-12);
    EXPECT_LT(Dist(Etheta, Cexpj(0.3 - 0.5 * PI) * 2.0), 1e-12);
    IncField(2.0, -1.0, 0.0, 0.3, Ephi, Etheta);
    EXPECT_LT(Dist(Etheta, Cexpj(0.3 + 0.5 * PI) * 2.0), 1e-12);
}

// Degenerate settings give a defined field: no amplitude gives no field, and
// a vanishing axial ratio tends to the linear wave of the same tilt.
TEST(IncField, DegenerateEllipses) {
    dComplex Ephi, Etheta;
    IncField(0.0, 0.5, 30 * DEG, 0.0, Ephi, Etheta);
    EXPECT_EQ(cnorm(Ephi) + cnorm(Etheta), 0.0);
    for (double G : {30 * DEG, 1e-3, 89.9 * DEG, -60 * DEG}) {
        dComplex Lphi, Ltheta;
        IncField(2.0, 0.0, G, 0.2, Lphi, Ltheta);
        for (double AR : {1e-9, -1e-12, 1e-15}) {
            IncField(2.0, AR, G, 0.2, Ephi, Etheta);
            ASSERT_TRUE(cfinite(Ephi) && cfinite(Etheta)) << G << " " << AR;
            // The same field up to the sign of the whole wave (half a period).
            const double same =
                std::min(Dist(Ephi, Lphi) + Dist(Etheta, Ltheta), Dist(Ephi, -Lphi) + Dist(Etheta, -Ltheta));
            // (The phase difference of the components moves like sqrt(AR) near
            // the linear limit, so the components agree less closely than the
            // ellipse does.)
            EXPECT_LT(same, 2e-5) << G << " " << AR;
        }
    }
}

// The plane wave written out: E0 = Etheta theta-hat + Ephi phi-hat, arriving
// from the direction k-hat (phi, theta), with phase e^(j k k-hat.r).
struct Wave {
    double kx, ky, kz;
    dComplex Ex, Ey, Ez;
    Wave(double phi, double theta, const dComplex& Ephi, const dComplex& Etheta) {
        kx = std::sin(theta) * std::cos(phi);
        ky = std::sin(theta) * std::sin(phi);
        kz = std::cos(theta);
        Ex = Etheta * (std::cos(theta) * std::cos(phi)) - Ephi * std::sin(phi);
        Ey = Etheta * (std::cos(theta) * std::sin(phi)) + Ephi * std::cos(phi);
        Ez = Etheta * (-std::sin(theta));
    }
};

class IncidentIntegrand : public ::testing::Test {
protected:
    void SetUp() override {
        SetConfigDefaults();
        C.Frequency = 100e6;
        C.Beta = 2.0 * PI * C.Frequency / st::kC0;
        IncField(1.3, 0.4, 25 * DEG, 0.6, Ephi, Etheta);
    }
    Configuration& C = EMSetup::Config;
    dComplex Ephi, Etheta;
    st::Model m;
};

// Free space: E0 . dr/ds e^(j k k-hat.r) at any point of a tilted wire.
TEST_F(IncidentIntegrand, FreeSpaceIsTheTangentialIncidentField) {
    C.tground = NONEGND;
    Linear* w = m.AddLine({0.3, -0.2, 0.5}, {1.1, 0.4, 2.0}, 5, 1e-3);
    const double phi = 40 * DEG, theta = 65 * DEG;
    IntegrandIncWave wave;
    wave.Constants(phi, theta, Ephi, Etheta);
    IntegrandIncWave::wire = w;
    const Wave pw(phi, theta, Ephi, Etheta);
    for (double s : {0.0, 0.37, 1.0}) {
        double x, y, z, Dx, Dy, Dz;
        w->CurveXYZ(s, x, y, z, Dx, Dy, Dz);
        const dComplex expected =
            (pw.Ex * Dx + pw.Ey * Dy + pw.Ez * Dz) * Cexpj(C.Beta * (pw.kx * x + pw.ky * y + pw.kz * z));
        EXPECT_LT(Dist(IntegrandIncWave::IncWave(s), expected), 1e-12 * cabs(expected)) << s;
    }
}

// Over a perfect ground at z = Zh the reflected wave cancels the tangential
// field on the plane and doubles the normal field there; above it the total
// is the incident wave plus the wave from the mirrored direction with the
// mirrored polarisation.
TEST_F(IncidentIntegrand, PerfectGroundAddsTheMirroredWave) {
    C.tground = PECGND;
    C.Zheight = 0.4;
    const double phi = 120 * DEG, theta = 50 * DEG;
    IntegrandIncWave wave;
    wave.Constants(phi, theta, Ephi, Etheta);
    const Wave pw(phi, theta, Ephi, Etheta);

    Linear* flat = m.AddLine({-1.0, 0.2, 0.4}, {1.0, -0.5, 0.4}, 5, 1e-3);
    IntegrandIncWave::wire = flat;
    EXPECT_LT(cabs(IntegrandIncWave::PECGNDIncWave(0.3)), 1e-14);

    Linear* w = m.AddLine({0.2, 0.1, 0.9}, {0.5, 0.6, 1.7}, 5, 1e-3);
    IntegrandIncWave::wire = w;
    for (double s : {0.0, 0.6}) {
        double x, y, z, Dx, Dy, Dz;
        w->CurveXYZ(s, x, y, z, Dx, Dy, Dz);
        const double zi = 2.0 * C.Zheight - z;  // the mirrored point sees the incident wave
        const dComplex inc = Cexpj(C.Beta * (pw.kx * x + pw.ky * y + pw.kz * z));
        const dComplex img = Cexpj(C.Beta * (pw.kx * x + pw.ky * y + pw.kz * zi));
        const dComplex expected =
            (pw.Ex * Dx + pw.Ey * Dy + pw.Ez * Dz) * inc - (pw.Ex * Dx + pw.Ey * Dy) * img + pw.Ez * Dz * img;
        EXPECT_LT(Dist(IntegrandIncWave::PECGNDIncWave(s), expected), 1e-12 * cabs(expected)) << s;
    }
}

// A lossy ground that matches the field medium reflects nothing, and one
// that conducts very well reflects like the perfect ground at z = 0.
TEST_F(IncidentIntegrand, LossyGroundBetweenNoReflectionAndPerfectGround) {
    Linear* w = m.AddLine({0.2, 0.1, 0.9}, {0.5, 0.6, 1.7}, 5, 1e-3);
    const double phi = 200 * DEG, theta = 35 * DEG;
    C.Zheight = 0.0;
    for (double s : {0.1, 0.8}) {
        IntegrandIncWave::wire = w;
        C.tground = NONEGND;
        IntegrandIncWave().Constants(phi, theta, Ephi, Etheta);
        const dComplex free = IntegrandIncWave::IncWave(s);
        C.tground = PECGND;
        IntegrandIncWave().Constants(phi, theta, Ephi, Etheta);
        const dComplex pec = IntegrandIncWave::PECGNDIncWave(s);

        C.tground = REALGND;
        C.GDielr = 1.0;
        C.GMagr = 1.0;
        C.GConduct = 0.0;
        IntegrandIncWave().Constants(phi, theta, Ephi, Etheta);
        EXPECT_LT(cabs(IntegrandIncWave::Rv) + cabs(IntegrandIncWave::Rh), 1e-15);
        EXPECT_LT(Dist(IntegrandIncWave::REALGNDIncWave(s), free), 1e-12 * cabs(free));

        C.GDielr = 10.0;
        C.GConduct = 1e9;
        IntegrandIncWave().Constants(phi, theta, Ephi, Etheta);
        EXPECT_LT(Dist(IntegrandIncWave::REALGNDIncWave(s), pec), 1e-3 * cabs(pec));
    }
}

// A lossy ground at normal incidence: above it the horizontal field of
// either polarisation is E0 (e^(jkz) + G e^(-jkz)) with the reflection
// coefficient G = (eta_g - eta_0) / (eta_g + eta_0) of the wave impedances.
TEST_F(IncidentIntegrand, LossyGroundAtNormalIncidenceReflectsByWaveImpedances) {
    C.tground = REALGND;
    C.GDielr = 15.0;
    C.GConduct = 0.02;
    const double w = 2.0 * PI * C.Frequency;
    const dComplex etaG = csqrt(dComplex{MU0, 0.0} / dComplex{C.GDielr * EPS0, -C.GConduct / w});
    const double eta0 = std::sqrt(MU0 / EPS0);
    const dComplex G = (etaG - eta0) / (etaG + eta0);
    const double k = C.Beta;
    for (const double Gamma : {0.0, 90 * DEG}) {  // E along -x (theta), then along +y (phi)
        dComplex Ep, Et;
        IncField(1.0, 0.0, Gamma, 0.0, Ep, Et);
        IntegrandIncWave().Constants(0.0, 0.0, Ep, Et);
        for (double z : {0.3, 1.7}) {
            Linear* w1 = m.AddLine({-0.5, 0.0, z}, {0.5, 0.0, z}, 3, 1e-3);
            Linear* w2 = m.AddLine({0.0, -0.5, z}, {0.0, 0.5, z}, 3, 1e-3);
            const dComplex standing = Cexpj(k * z) + G * Cexpj(-k * z);
            IntegrandIncWave::wire = w1;
            EXPECT_LT(Dist(IntegrandIncWave::REALGNDIncWave(0.4), Et * standing), 1e-12);
            IntegrandIncWave::wire = w2;
            EXPECT_LT(Dist(IntegrandIncWave::REALGNDIncWave(0.4), Ep * standing), 1e-12);
        }
    }
}

// At the Brewster angle of a lossless dielectric ground the vertically
// polarised (theta) wave is not reflected; the horizontally polarised one
// reflects with the textbook TE coefficient.
TEST_F(IncidentIntegrand, LosslessGroundBrewsterAngle) {
    C.tground = REALGND;
    C.GDielr = 4.0;
    C.GConduct = 0.0;
    const double thetaB = std::atan(2.0);
    IntegrandIncWave().Constants(0.3, thetaB, Ephi, Etheta);
    EXPECT_LT(cabs(IntegrandIncWave::Rv), 1e-14);
    const double c = std::cos(thetaB), root = std::sqrt(4.0 - SQR(std::sin(thetaB)));
    EXPECT_LT(Dist(IntegrandIncWave::Rh, dComplex{(c - root) / (c + root), 0.0}), 1e-14);
}

// The excitation does not depend on the direction in which a wire's curve is
// laid: reversing a wire reverses the order and the sign of its node entries,
// while a junction's entry (current along wire1 into the junction, on along
// wire2) and a ground junction's entry (current into the ground) stay. The
// orientations meet the junction with every pair of ends, and the ground at
// either end of the standing wire.
TEST_F(IncidentIntegrand, ExcitationDoesNotDependOnWireDirection) {
    C.tground = PECGND;
    C.Zheight = 0.0;
    C.IncWave = true;
    C.Emajor = 1.3;
    C.AxialRatio = 0.4;
    C.Gamma = 25 * DEG;
    C.DeltaRef = 0.6;
    C.IncPhi = 70 * DEG;
    C.IncTheta = 40 * DEG;
    IntegrandIncWave::FuncPtr = IncidentWaveIntegrand(C.tground);
    const Point3Dd base{0.0, 0.0, 0.0}, joint{0.05, 0.02, 0.3}, tip{0.4, -0.1, 0.35};
    std::vector<dComplex> reference;
    for (int orientation = 0; orientation < 4; ++orientation) {
        const bool reverseA = orientation & 1, reverseB = orientation & 2;
        st::Model m;
        Linear* a = reverseA ? m.AddLine(joint, base, 4, 1e-3) : m.AddLine(base, joint, 4, 1e-3);
        if (reverseB)
            m.AddLine(tip, joint, 3, 1e-3);
        else
            m.AddLine(joint, tip, 3, 1e-3);
        ASSERT_EQ(m.connects.AllConnects, 1);
        auto* g = new GNDConnection();
        g->Put(*a, reverseA ? END : START);
        ASSERT_TRUE(m.grounds.AddConnect(g));
        const WORD n = 4 + 3 + 1 + 1;
        std::vector<dComplex> U(n, dComplex{7.0, 7.0});
        FillUVector(&m.wires, &m.connects, &m.grounds, n, nullptr, U.data(), true);
        // Back to the orientation of the first model.
        std::vector<dComplex> V;
        for (int k = 0; k < 4; ++k) V.push_back(reverseA ? -U[3 - k] : U[k]);
        for (int k = 0; k < 3; ++k) V.push_back(reverseB ? -U[4 + 2 - k] : U[4 + k]);
        V.push_back(U[7]);
        V.push_back(U[8]);
        if (orientation == 0) {
            reference = V;
            for (const dComplex& v : V) ASSERT_GT(cabs(v), 0.0);
        } else {
            for (WORD k = 0; k < n; ++k)
                EXPECT_LT(Dist(V[k], reference[k]), 1e-12 * cabs(reference[k]))
                    << "orientation " << orientation << " entry " << k;
        }
    }
}

}  // namespace
