// A grounded dielectric substrate of infinite extent under the wires' plane
// z = 0: the incident wave on wires lying on it and standing on it, and the
// effective permittivity of the wire medium.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

#include "EMMath64/Geometry.h"
#include "records/Configuration.h"
#include "solver/IncidentWave.h"
#include "solver/SolverModel.h"

namespace {

constexpr double PI = 3.141592653589793;
constexpr double DEG = 0.017453292519943295;
constexpr double D = 0.0016;  // substrate thickness: the ground plane lies at z = -D

using cd = std::complex<double>;
cd ToStd(const dComplex& z) { return {z.Re, z.Im}; }

class SubstrateWave : public ::testing::Test {
protected:
    void SetUp() override {
        SetConfigDefaults();
        C.Frequency = 2.4e9;
        C.Beta = 2.0 * PI * C.Frequency / st::kC0;
        C.Zheight = -D;
        C.SlabType = 0;
        IncField(1.3, 0.4, 25 * DEG, 0.6, Ephi, Etheta);
    }
    // The integrand along the wire w at s under the ground kind g.
    dComplex Sample(TGround g, Linear* w, double s, double phi, double theta) {
        C.tground = g;
        IntegrandIncWave wave;
        wave.Constants(phi, theta, Ephi, Etheta);
        IntegrandIncWave::wire = w;
        return g == SUBSTRATE ? IntegrandIncWave::PCBIncWave(s) : IntegrandIncWave::PECGNDIncWave(s);
    }
    Configuration& C = EMSetup::Config;
    dComplex Ephi, Etheta;
    st::Model m;
};

// A substrate whose permittivity is that of the medium above is no substrate:
// the wave meets the bare ground plane, for a wire lying on the substrate and
// for one standing on it, in any direction.
TEST_F(SubstrateWave, UnitPermittivityIsTheBareGroundPlane) {
    C.Dielr = 1.0;
    C.Diel_eff = 1.0;
    Linear* flat = m.AddLine({-0.02, 0.01, 0.0}, {0.03, -0.015, 0.0}, 5, 1e-4);
    Linear* up = m.AddLine({0.01, 0.02, 0.0}, {0.01, 0.02, 0.03}, 5, 1e-4);
    for (const auto& dir : {std::make_pair(40 * DEG, 65 * DEG), std::make_pair(200 * DEG, 10 * DEG)}) {
        for (Linear* w : {flat, up}) {
            for (double s : {0.0, 0.45, 1.0}) {
                const dComplex pec = Sample(PECGND, w, s, dir.first, dir.second);
                const dComplex sub = Sample(SUBSTRATE, w, s, dir.first, dir.second);
                ASSERT_GT(cabs(pec), 1e-7);  // a wire this close to the ground sees little tangential field
                EXPECT_LT(cabs(sub - pec), 1e-12 * cabs(pec)) << dir.first << " " << dir.second << " " << s;
            }
        }
    }
}

// On the surface of a dielectric layer of thickness D over a ground plane the
// tangential field of a plane wave is the incident one times 1 + Gamma, with
// Gamma = (Zs - Z1) / (Zs + Z1): Z1 the wave impedance of the medium above
// for the polarisation and Zs = j Z2 tan(k2z D) the layer's shorted-line
// impedance (TE: Z = omega mu / kz; TM: Z = kz / (omega eps)). A wire along
// x in the plane of incidence (phi = 0) sees the TM part, one along y the TE
// part.
TEST_F(SubstrateWave, SurfaceFieldOfTheGroundedLayer) {
    const double er = 4.4;
    C.Dielr = er;
    // The wave's phase rate along the surface is that of the medium above
    // when the wire medium is that medium.
    C.Diel_eff = 1.0;
    const double theta = 35 * DEG, phi = 0.0;
    const double k1 = C.Beta;
    const double kt = k1 * std::sin(theta);
    const double k1z = k1 * std::cos(theta);
    const double k2z = std::sqrt(er * k1 * k1 - kt * kt);
    const double w = 2.0 * PI * C.Frequency;
    const cd j(0.0, 1.0);
    auto gamma = [&](double Z1, double Z2) {
        const cd Zs = j * Z2 * std::tan(k2z * D);
        return (Zs - Z1) / (Zs + Z1);
    };
    const cd gTE = gamma(w * MU0 / k1z, w * MU0 / k2z);
    const cd gTM = gamma(k1z / (w * EPS0), k2z / (w * EPS0 * er));

    Linear* alongX = m.AddLine({0.0, 0.0, 0.0}, {0.01, 0.0, 0.0}, 1, 1e-4);  // dr/ds = (0.01, 0, 0)
    Linear* alongY = m.AddLine({0.0, 0.0, 0.0}, {0.0, 0.01, 0.0}, 1, 1e-4);
    const cd tmWant = ToStd(Etheta) * std::cos(theta) * (1.0 + gTM) * 0.01;
    const cd teWant = ToStd(Ephi) * (1.0 + gTE) * 0.01;
    const cd tmGot = ToStd(Sample(SUBSTRATE, alongX, 0.0, phi, theta));
    const cd teGot = ToStd(Sample(SUBSTRATE, alongY, 0.0, phi, theta));
    EXPECT_LT(std::abs(tmGot - tmWant), 1e-9 * std::abs(tmWant)) << tmGot << " " << tmWant;
    EXPECT_LT(std::abs(teGot - teWant), 1e-9 * std::abs(teWant)) << teGot << " " << teWant;
}

// The effective permittivity of the wire medium over a substrate: each wire
// lying on the substrate is a strip whose field runs partly in the air, so
// its own effective permittivity lies between the mean (1 + er) / 2 and er;
// several such wires share the square of the mean of their roots; wires off
// the plane play no part, and without any wire on it the substrate's own
// permittivity is taken.
TEST(SubstratePermittivity, MeanOfTheStripsLyingOnTheSubstrate) {
    const double er = 4.4;
    auto run = [&](const std::vector<std::pair<double, double>>& strips, bool raised) {
        st::SetRun({1e9});
        EMSetup::Config.tground = SUBSTRATE;
        EMSetup::Config.SlabType = 0;
        EMSetup::Config.Dielr = er;
        EMSetup::Config.Zheight = -D;
        st::Model m;
        double y = 0.0;
        for (const auto& s : strips) {
            auto* w = new Linear();
            w->Put(5, RECTANGULAR, s.first, s.second, 0.0, 1.0, 1.0, 0.0);
            w->Put_0(0.0, y, 0.0, 0.05, y, 0.0, true);
            EXPECT_TRUE(m.wires.AddWire(w));
            y += 0.02;
        }
        if (raised) m.AddLine({0.0, -0.03, 0.01}, {0.05, -0.03, 0.01}, 5, 1e-3);
        Wire* fed = m.wires.location;
        st::AddSource(fed, 2, VOLTAGE);
        testing::internal::CaptureStdout();
        st::Run(m);
        testing::internal::GetCapturedStdout();
        return EMSetup::Config.Diel_eff;
    };
    const double narrow = run({{0.5e-3, 35e-6}}, false);
    const double wide = run({{3e-3, 35e-6}}, false);
    for (double e : {narrow, wide}) {
        EXPECT_GT(e, 0.5 * (1.0 + er));
        EXPECT_LT(e, er);
    }
    EXPECT_GT(wide, narrow);  // a wider strip holds more of its field in the substrate
    const double both = run({{0.5e-3, 35e-6}, {3e-3, 35e-6}}, true);
    EXPECT_NEAR(both, SQR(0.5 * (std::sqrt(narrow) + std::sqrt(wide))), 1e-12 * both);
    EXPECT_NEAR(run({{0.5e-3, 35e-6}}, true), narrow, 1e-12 * narrow);
    EXPECT_EQ(run({}, true), er);
}

}  // namespace
