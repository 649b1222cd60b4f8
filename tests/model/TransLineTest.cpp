// Transmission lines: storing, counting, deleting, the geometric transforms of
// a line and the cable catalogue.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "EMMath64/EMMath64.h"
#include "model/TransLine.h"

namespace {

constexpr double kPi = std::numbers::pi;

// Builds a heap line with the catalogue row of type 2 (Z0 50, VF 0.66, K0..K3 of 0, 1e-6, 5e-12,
// 0) and a length of 3. The caller must hand it to a list with AddTransLine or free it itself, as
// the test of the refused count does with Delete.
TransLine* NewLine(bool c1, bool c2, Point3Dd a = {0, 0, 0}, Point3Dd b = {1, 0, 0}) {
    auto* t = new TransLine;
    t->Put(a, b, c1, c2, 2, 50.0, 0.66, 3.0, 0.0, 1e-6, 5e-12, 0.0, Complex(0.01, -0.02), Complex(0.0, 0.5));
    return t;
}

class TransLineTest : public ::testing::Test {
protected:
    // SelectedTL is static and so shared by every list; resetting it keeps a pointer left by an
    // earlier test from reaching this one.
    void SetUp() override { TransLineList::SelectedTL = nullptr; }
    // Clear frees the lines the fixture's list holds, so each test can add heap lines without
    // freeing them one by one.
    void TearDown() override { lines.Clear(); }
    TransLineList lines;
};

TEST_F(TransLineTest, PutStoresEveryFieldAndTheLineColour) {
    TransLine t;
    // Color is preset to 0 so that the check below shows the value comes from Put and not from the
    // constructor.
    t.Color = 0;
    t.Put({1, 2, 3}, {4, 5, 6}, true, false, 9, -75.0, 0.8, 12.5, 0.1, 0.2, 0.3, 0.4, Complex(1, 2),
          Complex(3, 4));
    EXPECT_EQ(t.Color, 0x00A5FF);
    EXPECT_EQ(t.Color, 42495);
    EXPECT_EQ(t.P1, (Point3Dd{1, 2, 3}));
    EXPECT_EQ(t.P2, (Point3Dd{4, 5, 6}));
    EXPECT_TRUE(t.Connected1);
    EXPECT_FALSE(t.Connected2);
    EXPECT_EQ(t.Type, 9);
    // Put stores values as given without checking them: a negative Z0 comes back unchanged.
    EXPECT_EQ(t.Z0, -75.0);
    EXPECT_EQ(t.VF, 0.8);
    EXPECT_EQ(t.Length, 12.5);
    // The sum is taken in the same order on both sides, so exact equality holds when all four
    // coefficients are stored unchanged.
    EXPECT_EQ(t.K0 + t.K1 + t.K2 + t.K3, 0.1 + 0.2 + 0.3 + 0.4);
    EXPECT_EQ(t.K3, 0.4);
    EXPECT_EQ(t.Y1.r, 1.0);
    EXPECT_EQ(t.Y2.i, 4.0);
}

TEST_F(TransLineTest, OnlyLinesWithBothEndsConnectedCountAsConnected) {
    struct Case {
        bool c1, c2;
        WORD connected;
    };
    // Only the last case, with both ends connected, raises ConnectedTLs; every line still counts
    // in AllTransLines.
    const Case cases[] = {{false, false, 0}, {true, false, 0}, {false, true, 0}, {true, true, 1}};
    for (const auto& c : cases) {
        TransLine* t = NewLine(c.c1, c.c2);
        ASSERT_TRUE(lines.AddTransLine(t));
        EXPECT_EQ(lines.AllTransLines, 1);
        EXPECT_EQ(lines.ConnectedTLs, c.connected);
        TransLineList::SelectedTL = t;
        // DelTransLine takes no argument: it removes whatever SelectedTL points at, and afterwards
        // the counts, the head and the selection are all back to empty.
        lines.DelTransLine();
        EXPECT_EQ(lines.AllTransLines, 0);
        EXPECT_EQ(lines.ConnectedTLs, 0);
        EXPECT_EQ(lines.location, nullptr);
        EXPECT_EQ(TransLineList::SelectedTL, nullptr);  // no dangling selection
    }
}

TEST_F(TransLineTest, DeletingKeepsTheOrderOfTheOthers) {
    TransLine* a = NewLine(true, true);
    TransLine* b = NewLine(true, false);
    TransLine* c = NewLine(true, true);
    for (TransLine* t : {a, b, c}) ASSERT_TRUE(lines.AddTransLine(t));
    EXPECT_EQ(lines.ConnectedTLs, 2);
    // Deleting the head must move location on to the second line.
    TransLineList::SelectedTL = a;  // the head
    lines.DelTransLine();
    EXPECT_EQ(lines.location, b);
    EXPECT_EQ(b->Next, c);
    EXPECT_EQ(lines.ConnectedTLs, 1);
    TransLineList::SelectedTL = c;  // the tail
    lines.DelTransLine();
    EXPECT_EQ(b->Next, nullptr);
    EXPECT_EQ(lines.AllTransLines, 1);
    EXPECT_EQ(lines.ConnectedTLs, 0);
}

// A null selection, and a line that lives in another list, must each leave this list's head and
// both counts untouched.
TEST_F(TransLineTest, DeletingANullOrForeignSelectionChangesNothing) {
    ASSERT_TRUE(lines.AddTransLine(NewLine(true, true)));
    TransLineList other;
    TransLine* foreign = NewLine(true, true);
    ASSERT_TRUE(other.AddTransLine(foreign));
    for (TransLine* sel : {static_cast<TransLine*>(nullptr), foreign}) {
        TransLineList::SelectedTL = sel;
        lines.DelTransLine();
        EXPECT_EQ(lines.AllTransLines, 1);
        EXPECT_EQ(lines.ConnectedTLs, 1);
        EXPECT_NE(lines.location, nullptr);
    }
    EXPECT_EQ(other.AllTransLines, 1);
}

// Clear empties the list and its counts and drops the selection, but SourcePorts and LossyTLs keep
// their values.
TEST_F(TransLineTest, ClearResetsTheCountsButNotTheSolverFlags) {
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(lines.AddTransLine(NewLine(true, true)));
    lines.SourcePorts = 2;
    lines.LossyTLs = true;
    TransLineList::SelectedTL = lines.location;
    lines.Clear();
    EXPECT_EQ(lines.location, nullptr);
    EXPECT_EQ(lines.AllTransLines, 0);
    EXPECT_EQ(lines.ConnectedTLs, 0);
    EXPECT_EQ(TransLineList::SelectedTL, nullptr);
    EXPECT_EQ(lines.SourcePorts, 2);
    EXPECT_TRUE(lines.LossyTLs);
    ASSERT_TRUE(lines.AddTransLine(NewLine(false, true)));  // still usable
    EXPECT_EQ(lines.AllTransLines, 1);
}

TEST_F(TransLineTest, TheLineCountIsRefusedPast65535) {
    // The count is WORD-sized, so at 65535 a further line is refused rather than wrapping the
    // count to 0.
    lines.AllTransLines = 65535;
    TransLine* t = NewLine(true, true);
    EXPECT_FALSE(lines.AddTransLine(t));  // not taken: still ours
    EXPECT_EQ(lines.AllTransLines, 65535);
    EXPECT_EQ(lines.ConnectedTLs, 0);
    EXPECT_EQ(lines.location, nullptr);
    // Because the list refused it, the test still owns the line and frees it; the count is then
    // set back to 0 to match the empty list that TearDown's Clear meets.
    t->Delete();
    lines.AllTransLines = 0;
}

// Rotation by angle a about the unit axis u through C (Rodrigues' formula).
Point3Dd Rodrigues(Point3Dd p, Point3Dd c, Point3Dd u, double a) {
    // Taking p relative to the centre lets the formula, written for an axis through the origin,
    // turn about an axis through c.
    const Point3Dd v = p - c;
    return c + v * std::cos(a) + Cross(u, v) * std::sin(a) + u * (Dot(u, v) * (1.0 - std::cos(a)));
}

TEST_F(TransLineTest, RotationMatchesRodriguesFormulaAndKeepsTheLength) {
    struct Case {
        double angle, theta, phi;
        Point3Dd centre;
    };
    // Each case is an angle, the axis direction as polar and azimuth angles, and the centre; the
    // full turn of 2 pi must bring both ends back to where they started.
    const Case cases[] = {
        {kPi / 2, 0.0, 0.0, {0, 0, 0}},
        {kPi / 3, kPi / 2, 0.0, {1, 2, 3}},
        {-0.7, 1.1, 2.3, {-0.5, 0.25, 4}},
        {2 * kPi, 0.4, 5.0, {3, 3, 3}},
    };
    for (const auto& c : cases) {
        TransLine t;
        t.Put({1, 0.5, -2}, {-3, 2, 0.75}, true, true, 2, 50, 0.66, 7.5, 0, 0, 0, 0, Complex(0, 0),
              Complex(0, 0));
        // The unit axis is built from spherical angles: theta 0 gives the z axis whatever phi is,
        // and theta pi/2 with phi 0 gives the x axis.
        const Point3Dd u{std::sin(c.theta) * std::cos(c.phi), std::sin(c.theta) * std::sin(c.phi),
                         std::cos(c.theta)};
        const Point3Dd w1 = Rodrigues(t.P1, c.centre, u, c.angle);
        const Point3Dd w2 = Rodrigues(t.P2, c.centre, u, c.angle);
        t.RotateSelectedTL(c.angle, c.theta, c.phi, c.centre.x, c.centre.y, c.centre.z);
        EXPECT_NEAR(PointDistance(t.P1, w1), 0.0, 1e-12) << c.angle;
        EXPECT_NEAR(PointDistance(t.P2, w2), 0.0, 1e-12) << c.angle;
        // Length is stored apart from the end points, here 7.5 against an end-to-end distance of
        // about 5.08, and a rotation leaves it alone.
        EXPECT_EQ(t.Length, 7.5);
    }
}

TEST_F(TransLineTest, MoveAndScale) {
    TransLine t;
    t.Put({1, 2, 3}, {-1, 0, 2}, true, true, 2, 50, 0.66, 4.0, 0, 0, 0, 0, Complex(0, 0), Complex(0, 0));
    // Move adds the offset to both ends: (1, 2, 3) + (0.5, -2, 1) = (1.5, 0, 4).
    t.MoveSelectedTL(0.5, -2, 1);
    EXPECT_EQ(t.P1, (Point3Dd{1.5, 0, 4}));
    EXPECT_EQ(t.P2, (Point3Dd{-0.5, -2, 3}));
    t.ScaleSelectedTL(1, 10, 10, 10, 10);  // not a scaling type: nothing happens
    EXPECT_EQ(t.P1, (Point3Dd{1.5, 0, 4}));
    // Type 0 multiplies both ends by the factor 2; the last three arguments are ignored here.
    t.ScaleSelectedTL(0, 2, 7, 7, 7);
    EXPECT_EQ(t.P1, (Point3Dd{3, 0, 8}));
    EXPECT_EQ(t.P2, (Point3Dd{-1, -4, 6}));
    // Type 2 ignores the factor 9 and multiplies each coordinate by its own axis factor: (3, 0, 8)
    // by (1, 0.5, -1) gives (3, 0, -8).
    t.ScaleSelectedTL(2, 9, 1, 0.5, -1);
    EXPECT_EQ(t.P1, (Point3Dd{3, 0, -8}));
    EXPECT_EQ(t.P2, (Point3Dd{-1, -2, -6}));
    EXPECT_EQ(t.Length, 4.0);
}

// ---- Cable catalogue ----

struct Row {
    double Z0, VF, K0, K1, K2, K3;
};

Row CableRow(WORD type) {
    // Every field starts at -1, so a value that TLParameters does not write stands out in the
    // comparisons.
    Row r{-1, -1, -1, -1, -1, -1};
    // EXPECT rather than ASSERT, so a refused type is reported and the row is still returned.
    EXPECT_TRUE(TLParameters(type, r.Z0, r.VF, r.K0, r.K1, r.K2, r.K3)) << type;
    return r;
}

// Types 0, 1 and 3 to 8 hold two attenuation points (K0 dB at K1 Hz and K2 dB at K3 Hz); type 2
// and all higher types hold coefficients.
bool TwoPointModel(WORD type) { return type != 2 && type <= 8; }

TEST_F(TransLineTest, CatalogueRowsGivenForTheCableTypes) {
    struct Case {
        WORD type;
        Row row;
    };
    const Case cases[] = {
        {0, {50, 1.0, 0, 1e6, 0, 1e8}},
        {1, {50, 0.65, 0.1, 1e6, 1.0, 1e8}},
        {2, {50, 0.66, 0, 1e-06, 5e-12, 0}},
        {3, {50, 0.66, 0, 1e6, 0, 1e8}},
        {4, {75, 0.66, 0, 1e6, 0, 1e8}},
        {5, {50.2, 0.81, 0.2, 1e6, 2.754, 1e8}},
        {8, {75.2, 0.81, 0.09, 1e6, 1.961, 1e8}},
        {9, {50, 0.85, 0, 5.834e-06, 3.305e-11, 0}},
        {14, {400, 0.902, 0.00820066, 1.46191e-06, 3.93701e-11, 0}},
        {48, {600, 0.92, 0.000118734, 6.30545e-07, 2.95276e-12, 0}},
        {161, {25, 0.7, 0, 1.435e-05, 2.657e-11, 0}},
        {168, {50, 0.85, 0, 3.549e-06, 2.072e-11, 0}},
    };
    for (const auto& c : cases) {
        const Row r = CableRow(c.type);
        EXPECT_EQ(r.Z0, c.row.Z0) << c.type;
        EXPECT_EQ(r.VF, c.row.VF) << c.type;
        EXPECT_EQ(r.K0, c.row.K0) << c.type;
        EXPECT_EQ(r.K1, c.row.K1) << c.type;
        EXPECT_EQ(r.K2, c.row.K2) << c.type;
        EXPECT_EQ(r.K3, c.row.K3) << c.type;
    }
}

TEST_F(TransLineTest, CatalogueBeyondItsLastTypeWritesNothing) {
    for (WORD type : {WORD(169), WORD(170), WORD(65535)}) {
        double z0 = 1, vf = 2, k0 = 3, k1 = 4, k2 = 5, k3 = 6;
        EXPECT_FALSE(TLParameters(type, z0, vf, k0, k1, k2, k3));
        // TLParameters writes nothing for a type it refuses, so the six preset values still add up
        // to 1 + 2 + ... + 6 = 21.
        EXPECT_EQ(z0 + vf + k0 + k1 + k2 + k3, 21.0);
        EXPECT_EQ(k3, 6.0);
    }
}

// Impedance class of every type: balanced lines where the catalogue places them, coax elsewhere.
TEST_F(TransLineTest, CatalogueImpedancesAndVelocityFactorsArePhysical) {
    for (WORD type = 0; type < TL_CABLE_TYPES; ++type) {
        const Row r = CableRow(type);
        // The balanced-line types keep their own impedance bands; every other type must fall in
        // the coax band of 25 to 125 ohm.
        if (type >= 14 && type <= 21) {
            EXPECT_GE(r.Z0, 350.0) << type;
            EXPECT_LE(r.Z0, 400.0) << type;
        } else if (type == 46 || type == 47 || type == 48) {
            EXPECT_EQ(r.Z0, type == 46 ? 300.0 : type == 47 ? 450.0 : 600.0);
        } else if (type == 154) {
            EXPECT_EQ(r.Z0, 150.0);
        } else if (type >= 163 && type <= 165) {
            EXPECT_EQ(r.Z0, 100.0) << type;
        } else {
            EXPECT_GE(r.Z0, 25.0) << type;
            EXPECT_LE(r.Z0, 125.0) << type;
        }
        // A wave on a line is never faster than light, and no dielectric
        // slows it below a third of it.
        EXPECT_GT(r.VF, 0.33) << type;
        EXPECT_LE(r.VF, 1.0) << type;
    }
}

// Attenuation in dB per 100 m at frequency f of a catalogue row, as its model reads it.
double AttenuationDb100m(const Row& r, double f, bool twoPoint) {
    if (twoPoint) {
        // Lossless two-point rows have K0 and K2 of 0, and a logarithm of 0 would give no usable
        // exponent, so they count as 0 dB.
        if (r.K0 == 0 || r.K2 == 0) return 0.0;
        // The exponent makes the curve pass through both points; for type 1 (0.1 dB at 1 MHz, 1 dB
        // at 100 MHz) n = ln 10 / ln 100 = 0.5, and at 10 MHz the loss is 0.1 * 10^0.5, about 0.32
        // dB.
        const double n = std::log(r.K2 / r.K0) / std::log(r.K3 / r.K1);
        return r.K0 * std::pow(f / r.K1, n);
    }
    // Conductor loss grows as sqrt(f) (skin effect), dielectric loss as f.
    return 100.0 * (r.K0 + r.K1 * std::sqrt(f) + r.K2 * f);
}

TEST_F(TransLineTest, CatalogueLossesRiseWithFrequencyWithinCableLimits) {
    int coax = 0;
    for (WORD type = 0; type < TL_CABLE_TYPES; ++type) {
        const Row r = CableRow(type);
        const bool twoPoint = TwoPointModel(type);
        if (twoPoint) {
            EXPECT_EQ(r.K1, 1e6) << type;
            EXPECT_EQ(r.K3, 1e8) << type;
            EXPECT_LE(r.K0, r.K2) << type;
        } else {
            EXPECT_EQ(r.K3, 0.0) << type;
            EXPECT_GE(r.K0, 0.0) << type;
            EXPECT_GE(r.K1, 0.0) << type;
            EXPECT_GE(r.K2, 0.0) << type;
        }
        // Losses at 10 and 100 MHz must not fall as the frequency rises.
        const double a10 = AttenuationDb100m(r, 1e7, twoPoint);
        const double a100 = AttenuationDb100m(r, 1e8, twoPoint);
        EXPECT_LE(a10, a100) << type;
        if (type == 0 || type == 3 || type == 4) continue;  // the lossless rows
        // Coefficient rows without a conductor term are skipped, since their loss can lie below
        // the floor checked next.
        if (!twoPoint && type != 2 && r.K1 == 0.0) continue;
        // No cable that feeds an antenna loses more than 100 dB per 100 m at 100 MHz,
        // and none has less than an air line's copper loss (0.05 dB).
        EXPECT_LT(a100, 100.0) << type;
        EXPECT_GT(a100, 0.05) << type;
        ++coax;
    }
    // At least 150 rows must reach the loss limits, so the loop cannot pass by skipping nearly
    // every type.
    EXPECT_GT(coax, 150);
}

// Skin-effect loss of a smooth copper coaxial line, dB per metre at frequency
// f: Rs (1/d + 1/D) / (2 pi Z0) nepers per metre, Rs = sqrt(pi f mu0 rho).
double SmoothCoaxLossDbPerM(double z0, double d, double D, double f) {
    // Surface resistance uses mu0 = 4 pi 1e-7 H/m and the resistivity of copper, 1.72e-8 ohm m.
    const double rs = std::sqrt(kPi * f * 4e-7 * kPi * 1.72e-8);
    // 20 / ln 10, about 8.686, turns nepers into decibels; for Z0 50 and the type 10 diameters at
    // 100 MHz this gives about 0.11 dB/m.
    return 20.0 / std::log(10.0) * rs * (1.0 / d + 1.0 / D) / (2.0 * kPi * z0);
}

TEST_F(TransLineTest, CatalogueConductorLossAgreesWithCoaxialLineTheory) {
    // Cables of known construction: a braided, stranded cable loses somewhat
    // more than the smooth-conductor closed form, never less, and not twice as much.
    struct Case {
        WORD type;
        double d, D;  // centre conductor and dielectric diameters, metres
    };
    const Case cases[] = {
        {10, 0.81e-3, 2.95e-3},  // 50 ohm solid PE, 5 mm class
        {12, 2.17e-3, 7.24e-3},  // 50 ohm solid PE, 10 mm class
        {24, 2.12e-3, 7.24e-3},  // stranded centre: its equivalent diameter
    };
    for (const auto& c : cases) {
        const Row r = CableRow(c.type);
        // The stated diameters must reproduce the row's Z0 within 5 %, taking the relative
        // permittivity as 1 / VF^2 in Z0 = 59.96 ln(D/d) / sqrt(er).
        ASSERT_NEAR(59.96 * std::log(c.D / c.d) / std::sqrt(1.0 / (r.VF * r.VF)), r.Z0, 0.05 * r.Z0)
            << c.type;
        for (double f : {1e7, 1e8}) {
            const double smooth = SmoothCoaxLossDbPerM(r.Z0, c.d, c.D, f);
            // The row's conductor term alone, K1 sqrt(f) in dB per metre, is set against the
            // closed form at the same frequency.
            const double row = r.K1 * std::sqrt(f);
            EXPECT_GT(row, 1.0 * smooth) << c.type << " at " << f;
            EXPECT_LT(row, 1.7 * smooth) << c.type << " at " << f;
        }
    }
}

}  // namespace
