// The far field of prescribed current distributions against closed forms:
// short and half-wave dipoles, image theory over a perfect ground, the real
// ground's limits, junction bookkeeping, and the lower half-space over a ground.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "EMMath64/Arrays.h"
#include "EMMath64/Geometry.h"
#include "EMMath64/Quadrature.h"
#include "fields/EFieldValue.h"
#include "fields/FarField.h"
#include "fields/IntegrandEField.h"
#include "fields/IntegrandFarField.h"
#include "model/CurvedWires.h"
#include "records/Configuration.h"
#include "tests/fields/FieldModels.h"

namespace {

using ft::PI;

constexpr double DEG = 0.017453292519943295;
constexpr double ETA0 = 376.73031346177066;  // sqrt(mu0 / eps0)

using ft::UseIntegrandOfGround;

struct Field {
    dComplex Ephi, Etheta;
};

Field ValueAt(ft::Model& m, std::vector<dComplex>& I, double phi, double theta) {
    Field f{};
    EXPECT_TRUE(FarFieldValue(&m.wires, &m.connects, &m.grounds, I.data(), phi, theta, f.Ephi, f.Etheta));
    return f;
}

// Directivity 4 pi max|E|^2 / integral of |E|^2 over the grid, on the
// 5-degree grid (0..360 in azimuth, 0..thetaStopDeg in polar angle).
double Directivity(ft::Model& m, std::vector<dComplex>& I, double thetaStopDeg = 180.0) {
    const WORD nphi = 73, ntheta = static_cast<WORD>(std::lround(thetaStopDeg / 5.0) + 1);
    dComplex** Ep = Cmatrix(0, nphi - 1, 0, ntheta - 1);
    dComplex** Et = Cmatrix(0, nphi - 1, 0, ntheta - 1);
    double emax = 0.0;
    for (int i = 0; i < nphi; ++i)
        for (int j = 0; j < ntheta; ++j) {
            const Field f = ValueAt(m, I, i * 5.0 * DEG, j * 5.0 * DEG);
            Ep[i][j] = f.Ephi;
            Et[i][j] = f.Etheta;
            emax = std::max(emax, cnorm(f.Ephi) + cnorm(f.Etheta));
        }
    const double integral = QuadFarField(Ep, Et, nphi, ntheta, 5.0 * DEG, 0.0, 5.0 * DEG);
    free_Cmatrix(Ep, 0, nphi - 1, 0, ntheta - 1);
    free_Cmatrix(Et, 0, nphi - 1, 0, ntheta - 1);
    return 4.0 * PI * emax / integral;
}

// A centre-fed dipole along z from -L/2 to L/2 with `n` unknowns carrying the
// standing-wave current sin(beta (L/2 - |z|)) (uniform for a short one).
std::vector<dComplex> DipoleCurrents(const Wire& w, double L, WORD n, bool uniform) {
    std::vector<dComplex> I(n);
    const double beta = EMSetup::Config.Beta;
    for (WORD k = 0; k < n; ++k) {
        const double z = -0.5 * L + (k + 1) * L / (n + 1);
        I[k] = dComplex{uniform ? 1.0 : std::sin(beta * (0.5 * L - std::fabs(z))), 0.0};
    }
    (void)w;
    return I;
}

class FarFieldValueTest : public ::testing::Test {
protected:
    ft::ConfigGuard guard;
};

TEST_F(FarFieldValueTest, ShortDipoleHasDirectivityOnePointFive) {
    ft::SetFrequency(1.0);
    UseIntegrandOfGround();
    ft::Model m;
    const double L = 0.01;
    Wire* w = m.AddLine({0, 0, -0.5 * L}, {0, 0, 0.5 * L}, 9, 1e-3);
    auto I = DipoleCurrents(*w, L, 9, true);
    EXPECT_NEAR(Directivity(m, I), 1.5, 0.015);
}

TEST_F(FarFieldValueTest, HalfWaveDipoleHasDirectivityOnePointSixFourAndItsPattern) {
    ft::SetFrequency(1.0);
    UseIntegrandOfGround();
    ft::Model m;
    const double L = 0.5;
    const WORD n = 49;
    Wire* w = m.AddLine({0, 0, -0.5 * L}, {0, 0, 0.5 * L}, n, 1e-3);
    auto I = DipoleCurrents(*w, L, n, false);
    EXPECT_NEAR(Directivity(m, I), 1.6409, 0.02 * 1.6409);
    const double e90 = cabs(ValueAt(m, I, 0.3, PI / 2).Etheta);
    for (double thetaDeg : {10.0, 30.0, 60.0, 80.0, 120.0, 170.0}) {
        const double t = thetaDeg * DEG;
        const double expected = std::cos(0.5 * PI * std::cos(t)) / std::sin(t);
        EXPECT_NEAR(cabs(ValueAt(m, I, 1.1, t).Etheta) / e90, expected, 0.01) << thetaDeg;
    }
}

// E_theta of a z-directed current moment M at theta = 90 degrees is exactly
// j (omega mu / 4 pi r) M e^(-j beta r); E_phi vanishes everywhere, and so does
// E_theta along the axis. The field falls as 1/r and the directivity does not
// depend on r.
TEST_F(FarFieldValueTest, ShortDipoleFieldValueAndDistance) {
    ft::SetFrequency(2.0);
    UseIntegrandOfGround();
    ft::Model m;
    const double L = 0.02;
    const WORD n = 5;
    Wire* w = m.AddLine({0, 0, 0.0}, {0, 0, L}, n, 1e-3);
    std::vector<dComplex> I(n);
    for (WORD k = 0; k < n; ++k) I[k] = dComplex{0.3 + 0.1 * k, -0.2 * k};
    dComplex moment{0.0, 0.0};
    for (const auto& i : I) moment += i * (L / (n + 1));
    (void)w;

    const Configuration& C = EMSetup::Config;
    double d1 = 0.0;
    for (double r : {1.0, 10.0, 1000.0}) {
        EMSetup::Config.Distance = r;
        const double A = 2.0 * PI * C.Frequency * MU0 / (4.0 * PI * r);
        const dComplex expected = dComplex{0.0, A} * Cexpj(-C.Beta * r) * moment;
        const Field f = ValueAt(m, I, 0.7, PI / 2);
        EXPECT_NEAR(f.Etheta.Re, expected.Re, 1e-12 * cabs(expected));
        EXPECT_NEAR(f.Etheta.Im, expected.Im, 1e-12 * cabs(expected));
        for (double t : {0.0, 0.4, 1.9, PI}) {
            const Field g = ValueAt(m, I, 2.3, t);
            EXPECT_LT(cabs(g.Ephi), 1e-14 * cabs(expected));
        }
        EXPECT_LT(cabs(ValueAt(m, I, 0.0, 0.0).Etheta), 1e-14 * cabs(expected));
        EXPECT_LT(cabs(ValueAt(m, I, 0.0, PI).Etheta), 1e-14 * cabs(expected));
        const double d = Directivity(m, I);
        if (d1 == 0.0) d1 = d;
        EXPECT_NEAR(d, d1, 1e-9);
    }
}

// A pattern centre moved along x shifts the phase by beta X0 cos(phi) sin(theta).
TEST_F(FarFieldValueTest, PatternCentreShiftsThePhase) {
    ft::SetFrequency(1.0);
    UseIntegrandOfGround();
    ft::Model m;
    m.AddLine({0.1, 0.2, -0.05}, {0.1, 0.25, 0.05}, 3, 1e-3);
    std::vector<dComplex> I{{1, 0}, {0.5, 0.5}, {0.2, -0.1}};
    const double phi = 0.6, theta = 1.2;
    const Field f0 = ValueAt(m, I, phi, theta);
    EMSetup::Config.X0 = 0.37;
    const Field f1 = ValueAt(m, I, phi, theta);
    const dComplex shift = Cexpj(-EMSetup::Config.Beta * 0.37 * std::cos(phi) * std::sin(theta));
    const dComplex expected = f0.Etheta * shift;
    EXPECT_NEAR(f1.Etheta.Re, expected.Re, 1e-12 * cabs(expected));
    EXPECT_NEAR(f1.Etheta.Im, expected.Im, 1e-12 * cabs(expected));
}

// Two collinear wires joined end to start with a junction unknown radiate as
// one wire with a node at the joint.
TEST_F(FarFieldValueTest, JunctionHalvesFormOneTriangle) {
    ft::SetFrequency(1.0);
    UseIntegrandOfGround();
    ft::Model single;
    single.AddLine({0.0, 0.0, 0.0}, {0.3, 0.1, 0.6}, 5, 1e-3);
    std::vector<dComplex> Is{{1, 0}, {0.8, 0.1}, {0.6, 0.3}, {0.3, 0.2}, {0.1, 0.05}};

    ft::Model split;
    Wire* a = split.AddLine({0.0, 0.0, 0.0}, {0.15, 0.05, 0.3}, 2, 1e-3);
    split.AddLine({0.15, 0.05, 0.3}, {0.3, 0.1, 0.6}, 2, 1e-3);
    ASSERT_EQ(split.connects.AllConnects, 1);
    const Connection* c = split.connects.location;
    // The junction current counts positive from wire1 into wire2.
    const dComplex Ij = (c->wire1 == a) ? Is[2] : -Is[2];
    std::vector<dComplex> Ip{Is[0], Is[1], Is[3], Is[4], Ij};

    for (double t : {0.2, 1.0, 2.5})
        for (double p : {0.0, 1.3, 4.0}) {
            const Field f1 = ValueAt(single, Is, p, t);
            const Field f2 = ValueAt(split, Ip, p, t);
            const double scale = cabs(f1.Etheta) + cabs(f1.Ephi);
            EXPECT_NEAR(cabs(f2.Etheta - f1.Etheta), 0.0, 1e-12 * scale);
            EXPECT_NEAR(cabs(f2.Ephi - f1.Ephi), 0.0, 1e-12 * scale);
        }
}

// A quarter-wave monopole on a perfect ground with its base current on a
// ground junction radiates above the plane exactly like the half-wave dipole
// it forms with its image, and nothing below the plane; its directivity
// over the upper half-space is twice the dipole's.
TEST_F(FarFieldValueTest, MonopoleOverPerfectGroundIsHalfADipole) {
    ft::SetFrequency(1.0);
    const double h = 0.25;
    const WORD n = 24;  // monopole nodes; the dipole has 2n + 1
    const double beta = EMSetup::Config.Beta;

    ft::Model dipole;
    dipole.AddLine({0, 0, -h}, {0, 0, h}, 2 * n + 1, 1e-3);
    std::vector<dComplex> Id(2 * n + 1);
    for (int k = 0; k < 2 * n + 1; ++k) {
        const double z = -h + (k + 1) * h / (n + 1);
        Id[k] = dComplex{std::sin(beta * (h - std::fabs(z))), 0.0};
    }

    ft::Model mono;
    mono.AddLine({0, 0, 0}, {0, 0, h}, n, 1e-3);
    ASSERT_TRUE(mono.wires.AddAllGNDConnect(&mono.grounds));
    ASSERT_EQ(mono.grounds.AllGND, 1);
    ASSERT_EQ(mono.grounds.location->WirePoint, START);
    std::vector<dComplex> Im(n + 1);
    for (int k = 0; k < n; ++k) Im[k] = Id[n + 1 + k];
    // The ground junction's current counts positive from the wire into the ground.
    Im[n] = -Id[n];

    UseIntegrandOfGround();
    const double dFree = Directivity(dipole, Id);
    std::vector<Field> free;
    for (double t : {0.1, 0.7, 1.3, 1.5707963267948966})
        for (double p : {0.0, 2.0}) free.push_back(ValueAt(dipole, Id, p, t));

    EMSetup::Config.tground = PECGND;
    UseIntegrandOfGround();
    int q = 0;
    for (double t : {0.1, 0.7, 1.3, 1.5707963267948966})
        for (double p : {0.0, 2.0}) {
            const Field f = ValueAt(mono, Im, p, t);
            EXPECT_NEAR(cabs(f.Etheta - free[q].Etheta), 0.0, 1e-12 * cabs(free[q].Etheta)) << t;
            ++q;
        }
    for (double t : {1.6, 2.2, PI}) {
        const Field f = ValueAt(mono, Im, 0.5, t);
        EXPECT_EQ(cabs(f.Etheta) + cabs(f.Ephi), 0.0) << "below the plane at theta " << t;
    }
    const double dMono = Directivity(mono, Im, 90.0);
    EXPECT_NEAR(dMono, 2.0 * dFree, 0.01 * dMono);
    EXPECT_NEAR(10.0 * std::log10(dMono / dFree), 3.0103, 0.05);
}

// A horizontal wire lying in the perfect ground plane is cancelled by its image.
TEST_F(FarFieldValueTest, WireInPerfectPlaneRadiatesNothing) {
    ft::SetFrequency(1.0);
    EMSetup::Config.tground = PECGND;
    for (double zh : {0.0, 0.3}) {
        EMSetup::Config.Zheight = zh;
        UseIntegrandOfGround();
        ft::Model m;
        m.AddLine({-0.2, 0.1, zh}, {0.3, -0.1, zh}, 4, 1e-3);
        std::vector<dComplex> I{{1, 0}, {0.5, 0.2}, {-0.3, 0.1}, {0.2, 0.2}};
        for (double t : {0.0, 0.5, 1.2, 1.5})
            for (double p : {0.0, 1.0, 3.0}) {
                const Field f = ValueAt(m, I, p, t);
                EXPECT_LT(cabs(f.Ephi) + cabs(f.Etheta), 1e-15) << zh << " " << t << " " << p;
            }
        // The same wire raised off the plane does radiate (the test can fail).
        ft::Model raised;
        raised.AddLine({-0.2, 0.1, zh + 0.1}, {0.3, -0.1, zh + 0.1}, 4, 1e-3);
        EXPECT_GT(cabs(ValueAt(raised, I, 0.0, 0.5).Ephi), 1e-3);
    }
}

struct Geometry {
    double x1, y1, z1, x2, y2, z2;
};

// The real ground's two limits: a ground that is the same medium as the
// space above reflects nothing (free-space field above, none below); a very
// good conductor reflects like the perfect plane.
TEST_F(FarFieldValueTest, RealGroundLimits) {
    ft::SetFrequency(1.0);
    const Geometry wires[] = {{0.0, 0.0, 0.1, 0.0, 0.0, 0.35}, {-0.2, 0.0, 0.2, 0.25, 0.1, 0.3}};
    std::vector<dComplex> I{{1, 0}, {0.7, 0.2}, {0.4, 0.3}, {0.1, 0.1}};
    for (const auto& g : wires) {
        ft::Model m;
        m.AddLine({g.x1, g.y1, g.z1}, {g.x2, g.y2, g.z2}, 4, 1e-3);
        std::vector<Field> free, pec;
        const double thetas[] = {0.0, 0.6, 1.2, 1.55};
        for (double t : thetas) {
            EMSetup::Config.tground = NONEGND;
            UseIntegrandOfGround();
            free.push_back(ValueAt(m, I, 0.8, t));
            EMSetup::Config.tground = PECGND;
            UseIntegrandOfGround();
            pec.push_back(ValueAt(m, I, 0.8, t));
        }
        EMSetup::Config.tground = REALGND;
        UseIntegrandOfGround();
        EMSetup::Config.GDielr = 1.0;
        EMSetup::Config.GMagr = 1.0;
        EMSetup::Config.GConduct = 0.0;
        for (size_t q = 0; q < 4; ++q) {
            const Field f = ValueAt(m, I, 0.8, thetas[q]);
            const double s = cabs(free[q].Etheta) + cabs(free[q].Ephi);
            EXPECT_NEAR(cabs(f.Etheta - free[q].Etheta) + cabs(f.Ephi - free[q].Ephi), 0.0, 1e-12 * s);
        }
        const Field below = ValueAt(m, I, 0.8, 2.0);
        EXPECT_EQ(cabs(below.Etheta) + cabs(below.Ephi), 0.0);

        EMSetup::Config.GDielr = 10.0;
        EMSetup::Config.GConduct = 1e16;
        for (size_t q = 0; q < 4; ++q) {
            const Field f = ValueAt(m, I, 0.8, thetas[q]);
            const double s = cabs(pec[q].Etheta) + cabs(pec[q].Ephi);
            EXPECT_NEAR(cabs(f.Etheta - pec[q].Etheta) + cabs(f.Ephi - pec[q].Ephi), 0.0, 1e-3 * s);
        }
    }
}

// A small closed loop with a uniform current is a magnetic dipole:
// |E_phi| = eta beta^2 I (pi a^2) sin(theta) / (4 pi r), E_theta = 0, and
// directivity 1.5. The last node's triangle wraps past the end of the circle.
TEST_F(FarFieldValueTest, SmallLoopIsAMagneticDipole) {
    ft::SetFrequency(1.0);
    UseIntegrandOfGround();
    ft::Model m;
    const double a = 0.01;
    const WORD n = 12;
    auto* loop = new Circle();
    loop->Put(n, CIRCULAR, 1e-4, 1e-4, 0.0, 1.0, 1.0, 0.0);
    ASSERT_TRUE(loop->Put_0(0.0, 0.0, 0.0, a, 0.0, 0.0, 0.0, true));
    ASSERT_TRUE(m.wires.AddWire(loop));
    std::vector<dComplex> I(n, dComplex{0.5, 0.0});
    const double beta = EMSetup::Config.Beta;
    for (double t : {0.3, 1.0, PI / 2, 2.5})
        for (double p : {0.0, 1.0, 4.0}) {
            const Field f = ValueAt(m, I, p, t);
            const double expected = ETA0 * beta * beta * 0.5 * PI * a * a * std::sin(t) / (4.0 * PI);
            EXPECT_NEAR(cabs(f.Ephi), expected, 0.01 * expected) << t << " " << p;
            EXPECT_LT(cabs(f.Etheta), 1e-6 * expected);
        }
    EXPECT_NEAR(Directivity(m, I), 1.5, 0.015);
}

// Over a grounded substrate of infinite extent only wires lying on it (z = 0
// at both ends) add the charge term, and only when the substrate is a
// dielectric. A node's triangle carries the charge +I on its first piece and
// -I on its second (one midpoint each); with the substrate of thickness h and
// permittivity eps_r over the ground, their far field on E_theta is
// j omega mu0 / (4 pi D) e^(-j beta D) (1/eps_r - 1) h sin(theta) times the
// charges with their phases e^(j beta r.c).
TEST_F(FarFieldValueTest, SubstrateChargeTermOnlyForWiresOnTheSubstrate) {
    ft::SetFrequency(1.0);
    Configuration& C = EMSetup::Config;
    const double h = -0.0016;  // the ground plane 1.6 mm under the wires' plane
    C.Zheight = h;
    C.Distance = 3.0;
    std::vector<dComplex> I{{0.6, 0.2}};
    const double phi = 0.4, theta = 0.9;
    const double ux = std::cos(phi) * std::sin(theta), uy = std::sin(phi) * std::sin(theta);
    struct Case {
        double z, dielr;
        bool charge;
    } cases[] = {{0.0, 1.0, false}, {0.001, 4.0, false}, {0.0, 4.0, true}, {0.0, 2.5, true}};
    for (const auto& c : cases) {
        ft::Model m;
        // One node over two pieces of 0.15 x 0.025 m: midpoints (-0.025, 0.0125) and (0.125, 0.0375).
        m.AddLine({-0.1, 0.0, c.z}, {0.2, 0.05, c.z}, 1, 1e-3);
        C.tground = PECGND;
        UseIntegrandOfGround();
        const Field pec = ValueAt(m, I, phi, theta);
        C.tground = SUBSTRATE;
        C.SlabType = 0;
        C.Dielr = c.dielr;
        UseIntegrandOfGround();
        const Field sub = ValueAt(m, I, phi, theta);
        EXPECT_EQ(sub.Ephi.Re, pec.Ephi.Re);
        EXPECT_EQ(sub.Ephi.Im, pec.Ephi.Im);
        dComplex want{0.0, 0.0};
        if (c.charge) {
            const double beta = C.Beta;
            const dComplex K = dComplex{0.0, 0.5 * C.Frequency * MU0 / C.Distance} *
                               Cexpj(-beta * C.Distance) * ((1.0 / c.dielr - 1.0) * h * std::sin(theta));
            const dComplex q =
                Cexpj(beta * (-0.025 * ux + 0.0125 * uy)) - Cexpj(beta * (0.125 * ux + 0.0375 * uy));
            want = K * I[0] * q;
            ASSERT_GT(cabs(want), 1e-3 * cabs(pec.Etheta));
        }
        EXPECT_LE(cabs(sub.Etheta - pec.Etheta - want), 1e-12 * cabs(pec.Etheta)) << c.z << " " << c.dielr;
    }
}

// Far from the wires the charge term of the far field is the near field's
// charge term (which is along z) projected on theta-hat, -sin(theta) Ez, with
// the near field's spherical wave e^(-j beta r)/r. Two wires on the substrate
// (one junction between them), and one rising from it that adds no charge.
TEST_F(FarFieldValueTest, SubstrateChargeTermIsTheNearFieldChargeFarAway) {
    ft::SetFrequency(1.0);
    Configuration& C = EMSetup::Config;
    C.Zheight = -0.0016;
    C.tground = SUBSTRATE;
    C.SlabType = 0;
    const double R = 400.0;
    C.Distance = R;
    ft::Model m;
    m.AddLine({-0.3, 0.0, 0.0}, {0.0, 0.0, 0.0}, 3, 1e-3);
    m.AddLine({0.0, 0.0, 0.0}, {0.1, 0.15, 0.0}, 3, 1e-3);
    m.AddLine({0.1, 0.15, 0.0}, {0.1, 0.15, 0.3}, 2, 1e-3);
    ASSERT_EQ(m.connects.AllConnects, 2);
    std::vector<dComplex> I;
    for (std::size_t k = 0; k < m.Unknowns(); ++k) I.push_back({0.5 + 0.1 * k, -0.2 + 0.07 * k});
    IntegrandEField::ExFuncPtr = IntegrandEField::PECGNDExField;
    IntegrandEField::EyFuncPtr = IntegrandEField::PECGNDEyField;
    IntegrandEField::EzFuncPtr = IntegrandEField::PECGNDEzField;
    UseIntegrandOfGround();
    for (const auto& dir : {std::make_pair(0.3, 0.4), std::make_pair(2.2, 1.2), std::make_pair(4.0, 0.8)}) {
        const double phi = dir.first, theta = dir.second;
        const double X = R * std::cos(phi) * std::sin(theta), Y = R * std::sin(phi) * std::sin(theta),
                     Z = R * std::cos(theta);
        dComplex near[2][3], far[2];
        int k = 0;
        for (double dielr : {1.0, 4.0}) {
            C.Dielr = dielr;
            ASSERT_TRUE(EFieldValue(&m.wires, &m.connects, &m.grounds, I.data(), X, Y, Z, near[k][0],
                                    near[k][1], near[k][2]));
            far[k] = ValueAt(m, I, phi, theta).Etheta;
            ++k;
        }
        const dComplex farCharge = far[1] - far[0];
        const dComplex nearCharge = (near[1][2] - near[0][2]) * -std::sin(theta);
        EXPECT_TRUE(Ceq(near[1][0], near[0][0]) && Ceq(near[1][1], near[0][1]));
        ASSERT_GT(cabs(nearCharge), 1e-4 * cabs(far[0]));
        EXPECT_LT(cabs(farCharge - nearCharge), 1e-3 * cabs(nearCharge)) << phi << " " << theta;
    }
}

TEST_F(FarFieldValueTest, FiniteSlabIsRefused) {
    ft::SetFrequency(1.0);
    UseIntegrandOfGround();
    ft::Model m;
    m.AddLine({0, 0, 0.1}, {0, 0, 0.3}, 2, 1e-3);
    std::vector<dComplex> I{{1, 0}, {1, 0}};
    EMSetup::Config.tground = SUBSTRATE;
    EMSetup::Config.SlabType = 1;
    dComplex Ep{7, 7}, Et{7, 7};
    EXPECT_FALSE(FarFieldValue(&m.wires, &m.connects, &m.grounds, I.data(), 0.1, 0.2, Ep, Et));
    EXPECT_EQ(cabs(Ep) + cabs(Et), 0.0);
}

}  // namespace
