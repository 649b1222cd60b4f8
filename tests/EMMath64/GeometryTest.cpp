/*
 * Checks the EMMath64 geometry and circuit helpers against closed forms, hand-worked values and an
 * independent rotation formula. The cases cover polar and spherical angles, spherical unit
 * vectors, rotation about an axis, quadratic roots, packing two floats into a double, complex and
 * rounding helpers, table bracketing and interpolation, normalised cross products, and wire-gauge
 * and printed-strip formulas. Random inputs come from a fixed seed, so every run sees the same
 * values, and no test shares state with another.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>

#include "EMMath64/EMMath64.h"

namespace {

// The table expects angles in [0, 2 pi): (1, -1) gives 7 pi / 4 rather than -pi / 4, and the
// origin gives 0.
TEST(Geometry, AngleXYQuadrants) {
    struct Case {
        double x, y, angle;
    };
    const Case cases[] = {{1, 0, 0},
                          {0, 1, M_PI / 2},
                          {-1, 0, M_PI},
                          {0, -1, 3 * M_PI / 2},
                          {1, -1, 7 * M_PI / 4},
                          {0, 0, 0},
                          {-1, -1, 5 * M_PI / 4},
                          {-1, 1, 3 * M_PI / 4},
                          {1, 1, M_PI / 4}};
    for (const auto& c : cases) EXPECT_NEAR(AngleXY(c.x, c.y), c.angle, 1e-15) << c.x << "," << c.y;
}

TEST(Geometry, SphericalCoordOnAndOffTheAxes) {
    struct Case {
        double x, y, z, theta, phi;
    };
    // At the origin both angles are expected to be pi / 2, and on the z axis phi is pi / 2.
    const Case cases[] = {{0, 0, 0, M_PI / 2, M_PI / 2},    {0, 0, 1, 0, M_PI / 2},
                          {0, 0, -1, M_PI, M_PI / 2},       {1, 0, 0, M_PI / 2, 0},
                          {0, -1, 0, M_PI / 2, 1.5 * M_PI}, {1, 1, std::sqrt(2.0), M_PI / 4, M_PI / 4}};
    for (const auto& c : cases) {
        double phi, theta;
        // SphericalCoord writes phi before theta, the reverse of the field order in Case.
        SphericalCoord(c.x, c.y, c.z, phi, theta);
        EXPECT_NEAR(theta, c.theta, 1e-15);
        EXPECT_NEAR(phi, c.phi, 1e-15);
    }
}

TEST(Geometry, SphericalVectorsAreOrthonormalRightHanded) {
    for (double phi : {0.0, 0.7, 2.5, 5.0})
        for (double theta : {0.1, 1.2, 3.0}) {
            double I[3], J[3], K[3];
            SphericalVectors(phi, theta, I[0], I[1], I[2], J[0], J[1], J[2], K[0], K[1], K[2]);
            const Point3Dd i{I[0], I[1], I[2]}, j{J[0], J[1], J[2]}, k{K[0], K[1], K[2]};
            EXPECT_NEAR(Dot(i, j), 0, 1e-15);
            EXPECT_NEAR(Dot(j, k), 0, 1e-15);
            EXPECT_NEAR(Norm(k), 1, 1e-15);
            // theta-hat x phi-hat = r-hat
            EXPECT_NEAR(PointDistance(Cross(i, j), k), 0, 1e-15);
            EXPECT_NEAR(k.z, std::cos(theta), 1e-15);
        }
}

// Against an independent formula: the rotation matrix of Rodrigues for a random axis.
TEST(Geometry, RotatePointMatchesRotationMatrix) {
    // The fixed seed 7 makes the 50 random cases the same on every run.
    std::mt19937 gen(7);
    std::uniform_real_distribution<double> u(-2, 2);
    for (int n = 0; n < 50; ++n) {
        // th is made non-negative because it is the polar angle of the axis; ph is its azimuth and
        // al the rotation angle.
        const double th = std::fabs(u(gen)), ph = u(gen), al = u(gen);
        const Point3Dd P{u(gen), u(gen), u(gen)}, C{u(gen), u(gen), u(gen)};
        const double kx = std::sin(th) * std::cos(ph), ky = std::sin(th) * std::sin(ph), kz = std::cos(th);
        const double c = std::cos(al), s = std::sin(al), t = 1 - c;
        // Rodrigues' matrix, c I + s [k]x + t k k^T, applied below to P - C and shifted back by C.
        const double R[3][3] = {{t * kx * kx + c, t * kx * ky - s * kz, t * kx * kz + s * ky},
                                {t * kx * ky + s * kz, t * ky * ky + c, t * ky * kz - s * kx},
                                {t * kx * kz - s * ky, t * ky * kz + s * kx, t * kz * kz + c}};
        const double d[3] = {P.x - C.x, P.y - C.y, P.z - C.z};
        const double want[3] = {C.x + R[0][0] * d[0] + R[0][1] * d[1] + R[0][2] * d[2],
                                C.y + R[1][0] * d[0] + R[1][1] * d[1] + R[1][2] * d[2],
                                C.z + R[2][0] * d[0] + R[2][1] * d[1] + R[2][2] * d[2]};
        double qx, qy, qz;
        RotatePoint(P.x, P.y, P.z, C.x, C.y, C.z, th, ph, al, qx, qy, qz);
        EXPECT_NEAR(qx, want[0], 1e-12);
        EXPECT_NEAR(qy, want[1], 1e-12);
        EXPECT_NEAR(qz, want[2], 1e-12);
    }
    double qx, qy, qz;
    // With th = 0 the axis is +z: a quarter turn takes (1, 0, 0) to (0, 1, 0), so positive al
    // turns counterclockwise seen from +z.
    RotatePoint(1, 0, 0, 0, 0, 0, 0, 0, M_PI / 2, qx, qy, qz);
    EXPECT_NEAR(qx, 0, 1e-15);
    EXPECT_NEAR(qy, 1, 1e-15);
    EXPECT_NEAR(qz, 0, 1e-15);
}

TEST(Geometry, QuadraticRootsCases) {
    struct Case {
        double a, b, c, x1, x2;
        bool found;
    };
    // Roots come larger first; a = 0 or a negative discriminant reports found = false with both
    // roots 0, and the last case, whose discriminant is -4e-14, is still expected as the double
    // root 1 under the tolerance 1e-10.
    const Case cases[] = {{1, -3, 2, 2, 1, true},
                          {1, 0, -4, 2, -2, true},
                          {0, 1, 1, 0, 0, false},
                          {1, 0, 1, 0, 0, false},
                          {1, -2, 1 + 1e-14, 1, 1, true}};
    for (const auto& c : cases) {
        double x1, x2;
        bool found;
        QuadraticRoots(c.a, c.b, c.c, 1e-10, x1, x2, found);
        EXPECT_EQ(found, c.found);
        EXPECT_NEAR(x1, c.x1, 1e-7);
        EXPECT_NEAR(x2, c.x2, 1e-7);
    }
    // The cancellation-free form keeps the small root accurate.
    double x1, x2;
    bool found;
    // The roots are about 1e8 and 1e-8, and the bound 1e-22 asks for 14 correct digits in the
    // small one.
    QuadraticRoots(1, -1e8, 1, 0, x1, x2, found);
    EXPECT_NEAR(x2, 1e-8, 1e-22);
}

TEST(Geometry, PackedFloatsBitPatternAndRoundTrip) {
    const double d = packFloats(1.0f, 0.0f);
    std::uint64_t bits;
    std::memcpy(&bits, &d, 8);
    // The first float's bits sit in the low four bytes and the second's in the high four.
    EXPECT_EQ(bits, 0x000000003F800000ull);
    // memcmp compares bits, so the sign of -0.0 and the extreme magnitudes must survive the round
    // trip.
    const float pairs[][2] = {{2.2e-6f, 1e-11f}, {-1.0f, 3.5f}, {0.0f, -0.0f}, {1e38f, 1e-38f}};
    for (const auto& p : pairs) {
        float a, b;
        unpackFloats(packFloats(p[0], p[1]), a, b);
        EXPECT_EQ(std::memcmp(&a, &p[0], 4), 0);
        EXPECT_EQ(std::memcmp(&b, &p[1], 4), 0);
    }
}

TEST(Geometry, SmallHelpers) {
    // Sign gives +1 for -0.0 and -1 for NaN.
    EXPECT_EQ(Sign(-0.0), 1.0);
    EXPECT_EQ(Sign(-2.0), -1.0);
    EXPECT_EQ(Sign(NAN), -1.0);
    // Cj multiplies by j, so (1 + 2j) j = -2 + j; C_j multiplies by -j, giving 2 - j.
    EXPECT_EQ(Cj(dComplex{1, 2}), (dComplex{-2, 1}));
    EXPECT_EQ(C_j(dComplex{1, 2}), (dComplex{2, -1}));
    EXPECT_TRUE(dEquals(0, 0, 1e-3));
    // The tolerance scales with the values: 0 and 1e-30 differ, while 100 and 101 agree at 0.01
    // but 100 and 102 do not.
    EXPECT_FALSE(dEquals(0, 1e-30, 1e-3));
    EXPECT_TRUE(dEquals(100, 101, 0.01));
    EXPECT_FALSE(dEquals(100, 102, 0.01));
    // Rounded7 keeps seven significant digits at either magnitude.
    EXPECT_DOUBLE_EQ(Rounded7(3.14159265358979), 3.141593);
    EXPECT_DOUBLE_EQ(Rounded7(123456789.0), 123456800.0);
    const dComplex z{0.3, 1.1};
    const dComplex sh = Csinh(z), ch = Ccosh(z);
    // cosh^2 - sinh^2 = 1
    const dComplex one = ch * ch - sh * sh;
    EXPECT_NEAR(one.Re, 1, 1e-14);
    EXPECT_NEAR(one.Im, 0, 1e-14);
    EXPECT_FALSE(Ceq(dComplex{NAN, 0}, dComplex{NAN, 0}));
}

TEST(Geometry, LocateBracketsAscendingAndDescending) {
    // Element 0 is padding: locate reads only xx[1..n].
    const float up[] = {0, 1, 2, 3, 4, 5};    // xx[1..5] = 1..5
    const float down[] = {0, 5, 4, 3, 2, 1};  // descending
    // j is expected to satisfy xx[j] <= x < xx[j + 1], with 0 below the table, n above it, and x
    // equal to xx[n] giving n - 1.
    WORD j;
    locate(up, 5, 2.5f, j);
    EXPECT_EQ(j, 2);
    locate(up, 5, 0.5f, j);
    EXPECT_EQ(j, 0);
    locate(up, 5, 9.0f, j);
    EXPECT_EQ(j, 5);
    locate(up, 5, 1.0f, j);
    EXPECT_EQ(j, 1);
    locate(up, 5, 5.0f, j);
    EXPECT_EQ(j, 4);
    locate(down, 5, 3.5f, j);
    EXPECT_EQ(j, 2);
    EXPECT_FLOAT_EQ(LinearInterpolation(0, 0, 2, 4, 1), 2.0f);
    EXPECT_FLOAT_EQ(LinearInterpolation(1, 3, 1, 7, 5), 7.0f);
}

TEST(Geometry, NormCrossProdUnitOrZero) {
    double nx, ny, nz;
    // (2, 0, 0) x (0, 3, 0) = (0, 0, 6), normalised to unit z; parallel inputs give the zero
    // vector rather than a division by zero.
    dNormCrossProd(2, 0, 0, 0, 3, 0, nx, ny, nz);
    EXPECT_DOUBLE_EQ(nz, 1.0);
    dNormCrossProd(1, 1, 1, 2, 2, 2, nx, ny, nz);
    EXPECT_EQ(nx, 0.0);
    EXPECT_EQ(nz, 0.0);
    float fx, fy, fz;
    NormCrossProd(0, 0, 2, 1, 0, 0, fx, fy, fz);
    EXPECT_FLOAT_EQ(fy, 1.0f);
}

TEST(Microstrip, WireGaugeAndStripFormulas) {
    // Diameters are in metres; each gauge step is the ratio checked below.
    EXPECT_NEAR(WireGaugeDiam(36), 127e-6, 1e-9);
    EXPECT_NEAR(WireGaugeDiam(10), 2.588e-3, 2e-6);
    EXPECT_NEAR(WireGaugeDiam(-3), 11.68e-3, 2e-5);
    // Each gauge step divides the diameter by 92^(1/39).
    EXPECT_NEAR(WireGaugeDiam(20) / WireGaugeDiam(21), std::pow(92.0, 1.0 / 39.0), 1e-12);
    EXPECT_FALSE(OddNumber(0));
    EXPECT_TRUE(OddNumber(65535));
    // Both expected values fit 2 / (8 / w + w / 4) at zero thickness.
    EXPECT_NEAR(PCBEquivRadius(1.0, 0.0), 2.0 / 8.25, 1e-15);
    EXPECT_NEAR(PCBEquivRadius(0.5, 0.0), 2.0 / (16.0 + 0.125), 1e-15);
    EXPECT_GT(PCBEquivRadius(1.0 + 1e-9, 0.0), PCBEquivRadius(1.0, 0.0));
    for (double w : {0.1, 1.0, 3.0})
        for (double t : {0.0, 0.01}) EXPECT_NEAR(PCBEffDielectric(1, 1, w, t), 1.0, 1e-15);
    // Wide strip: most of the field lies in the substrate.
    const double e = PCBEffDielectric(1, 4.4, 10, 0);
    // The result must lie between the mean of the two permittivities and the substrate's own
    // value.
    EXPECT_GT(e, 0.5 * (4.4 + 1));
    EXPECT_LT(e, 4.4);
}

}  // namespace
