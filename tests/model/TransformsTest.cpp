// Transforms of the selected wire for every kind and mode: rotations keep
// lengths and distances, moves are translations and undo exactly, copies are
// shifted bare wires, scaling maps every point r to f r (also for a negative
// factor, which mirrors the wire without negative radii).
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "CurvedWireCases.h"
#include "EMMath64/Geometry.h"
#include "model/Transforms.h"
#include "model/WireList.h"
#include "records/Configuration.h"

using namespace wirecases;

namespace {

// Both ends and three inner points of the parameter range.
const double kFractions[] = {0.0, 0.2, 0.5, 0.8, 1.0};

// Points are taken at fixed fractions of [Smin, Smax], so comparing sample i before and after a
// transform requires the transform to keep the curve's parametrisation and not only its shape.
std::vector<Point3Dd> Samples(const Wire& w) {
    std::vector<Point3Dd> pts;
    for (double f : kFractions) pts.push_back(At(w, w.Smin + f * (w.Smax - w.Smin)));
    return pts;
}

void ExpectPointNear(const Point3Dd& a, const Point3Dd& b, double tol, const char* what = "") {
    EXPECT_NEAR(a.x, b.x, tol) << what;
    EXPECT_NEAR(a.y, b.y, tol) << what;
    EXPECT_NEAR(a.z, b.z, tol) << what;
}

// The expected position of a turned point comes from RotatePoint; this wrapper swaps its order to
// theta, phi, angle and returns the point.
Point3Dd Rot(const Point3Dd& P, const Point3Dd& C, double theta, double phi, double angle) {
    Point3Dd Q;
    RotatePoint(P.x, P.y, P.z, C.x, C.y, C.z, theta, phi, angle, Q.x, Q.y, Q.z);
    return Q;
}

Point3Dd Normal(const Wire& w) {
    const auto& c = static_cast<const Curve&>(w);
    return {c.Kx, c.Ky, c.Kz};
}

class EveryTransform : public ::testing::TestWithParam<WireCase> {
protected:
    // SelectedWire is static and each test's wire is freed at its end, so the selection is cleared
    // so as not to point at a freed wire.
    void TearDown() override { WireList::SelectedWire = nullptr; }
};

// A turn of the model is a rigid motion of every wire: each point of the
// curve goes where the turn takes it, whatever the kind and the construction
// mode, about any axis and by any angle.
struct TurnCase {
    const char* name;
    double theta, phi, angle;
    Point3Dd C;
};
// theta and phi give the axis as spherical angles: theta pi/2 with phi 0 is x, with phi pi/2 is y,
// and theta 0 is z; the y case turns by -70 degrees in radians.
const TurnCase kTurns[] = {{"x by 90", PI / 2, 0, PI / 2, {0, 0, 0}},
                           {"x by 30", PI / 2, 0, PI / 6, {0, 0, 0}},
                           {"x by 45", PI / 2, 0, PI / 4, {0, 0, 0}},
                           {"x by 180", PI / 2, 0, PI, {0, 0, 0}},
                           {"y by 90", PI / 2, PI / 2, PI / 2, {0, 0, 0}},
                           {"y by -70", PI / 2, PI / 2, -1.2217304763960306, {0, 0, 0}},
                           {"z by 90", 0, 0, PI / 2, {0, 0, 0}},
                           {"z by 30", 0, 0, PI / 6, {0, 0, 0}},
                           {"oblique, off the origin", 1.1, 0.4, 0.7, {0.3, -0.5, 1.2}}};

TEST_P(EveryTransform, RotationTurnsEveryPointOfTheWire) {
    for (const TurnCase& ax : kTurns) {
        // A fresh wire for each turn keeps one case's error from carrying into the next.
        const WirePtr w = GetParam().make();
        const std::vector<Point3Dd> before = Samples(*w);
        const double length = w->WireLength(w->Smin, w->Smax);
        const Point3Dd p1 = w->p1, p2 = w->p2;
        const bool curved = w->twire != LINE && w->twire != QUADRATIC;
        // Straight and quadratic wires carry no normal, so K stays zero for them.
        const Point3Dd K = curved ? Normal(*w) : Point3Dd{0, 0, 0};
        WireList::SelectedWire = w.get();
        ASSERT_TRUE(RotateSelectedWire(ax.angle, ax.theta, ax.phi, ax.C.x, ax.C.y, ax.C.z)) << ax.name;
        const std::vector<Point3Dd> after = Samples(*w);
        // Length is compared relative to itself, so long and short wires are held to the same
        // precision.
        EXPECT_NEAR(w->WireLength(w->Smin, w->Smax), length, 1e-12 * length) << ax.name;
        for (std::size_t i = 0; i < before.size(); ++i)
            ExpectPointNear(after[i], Rot(before[i], ax.C, ax.theta, ax.phi, ax.angle), 1e-12, ax.name);
        ExpectPointNear(w->p1, Rot(p1, ax.C, ax.theta, ax.phi, ax.angle), 1e-12, ax.name);
        ExpectPointNear(w->p2, Rot(p2, ax.C, ax.theta, ax.phi, ax.angle), 1e-12, ax.name);
        if (curved)  // the normal or axis turns with the wire
            ExpectPointNear(Normal(*w), Rot(K, {0, 0, 0}, ax.theta, ax.phi, ax.angle), 1e-12, ax.name);
    }
}

TEST_P(EveryTransform, TurnsInSequenceComposeAsRotations) {
    // About z by 40 degrees, then about y by 65, then about x by -110: each
    // turn acts on the wire as the one before left it.
    const TurnCase seq[] = {{"z", 0, 0, 0.6981317007977318, {0, 0, 0}},
                            {"y", PI / 2, PI / 2, 1.1344640137963142, {0, 0, 0}},
                            {"x", PI / 2, 0, -1.9198621771937625, {0, 0, 0}}};
    const WirePtr w = GetParam().make();
    std::vector<Point3Dd> expected = Samples(*w);
    WireList::SelectedWire = w.get();
    for (const TurnCase& ax : seq) {
        ASSERT_TRUE(RotateSelectedWire(ax.angle, ax.theta, ax.phi, 0, 0, 0)) << ax.name;
        // The expected points take the same turns in the same order; since turns about different
        // axes do not commute, the wire is checked against applying each turn to the state the
        // previous one left.
        for (Point3Dd& p : expected) p = Rot(p, ax.C, ax.theta, ax.phi, ax.angle);
    }
    const std::vector<Point3Dd> after = Samples(*w);
    for (std::size_t i = 0; i < after.size(); ++i) ExpectPointNear(after[i], expected[i], 1e-12, "sample");
}

TEST_P(EveryTransform, MoveShiftsEveryPointAndMovingBackRestoresTheWire) {
    const WirePtr w = GetParam().make();
    const std::vector<Point3Dd> before = Samples(*w);
    const int count = WParameterCount(*w);
    // A negative count is taken as none, so the copy of the construction parameters is never sized
    // negative.
    const std::vector<double> wp(w->WParameters, w->WParameters + std::max(count, 0));
    const Point3Dd D{0.7, -1.3, 2.1};
    WireList::SelectedWire = w.get();
    ASSERT_TRUE(MoveSelectedWire(D.x, D.y, D.z));
    const std::vector<Point3Dd> moved = Samples(*w);
    for (std::size_t i = 0; i < before.size(); ++i) ExpectPointNear(moved[i], before[i] + D, 1e-12, "moved");
    ASSERT_TRUE(MoveSelectedWire(-D.x, -D.y, -D.z));
    const std::vector<Point3Dd> back = Samples(*w);
    for (std::size_t i = 0; i < before.size(); ++i) ExpectPointNear(back[i], before[i], 1e-12, "moved back");
    // Moving back must restore the construction parameters as well as the curve, or a later
    // rebuild would drift.
    for (int k = 0; k < count; ++k) EXPECT_NEAR(w->WParameters[k], wp[k], 1e-12) << "parameter " << k;
}

TEST_P(EveryTransform, CopyIsTheShiftedWireWithoutLoadsOrSources) {
    const int savedColour = EMSetup::Config.WireDefaultColor;
    // A known default colour shows that the copy takes the configured default and not the colour
    // 0x00ABCDEF set on the original.
    EMSetup::Config.WireDefaultColor = 0x00123456;
    const WirePtr w = GetParam().make();
    w->color = 0x00ABCDEF;
    w->PutLoad(new Load{IMPEDANCE, 50.0, 10.0, 0, nullptr}, 1);
    // The original gets a load and a source so the copy can be shown to leave both behind.
    w->PutSource(new Source{INDUCTIVE, 0.0, 0.0, VOLTAGE, 1.0, 0.0, Complex(0, 0), 0, nullptr}, 2);
    const std::vector<Point3Dd> before = Samples(*w);
    {
        // The target list and its junction list live only in this block; the junction list is
        // attached before CopySelectedWire is called.
        WireList list;
        ConnectList junctions;
        list.connectlist = &junctions;
        const Point3Dd D{0.0, 0.5, -3.0};
        WireList::SelectedWire = w.get();
        ASSERT_TRUE(CopySelectedWire(&list, D.x, D.y, D.z, 0.0, 0.0, 0.0));
        // Copying leaves the selection on the original.
        EXPECT_EQ(WireList::SelectedWire, w.get());
        const Wire* copy = list.location;
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->Next, nullptr);
        // A single copied wire puts exactly its own segments into the new list's total.
        EXPECT_EQ(list.AllSeg, w->Segments);
        EXPECT_EQ(copy->twire, w->twire);
        EXPECT_EQ(WParameterCount(*copy), WParameterCount(*w));
        if (WParameterCount(*w) > 0) {
            // The copy owns its own parameter array rather than sharing the original's pointer.
            EXPECT_NE(copy->WParameters, w->WParameters);
        }
        EXPECT_EQ(copy->Load1, nullptr);
        EXPECT_EQ(copy->Source1, nullptr);
        EXPECT_EQ(copy->color, 0x00123456);
        EXPECT_EQ(copy->Segments, w->Segments);
        EXPECT_EQ(copy->r1, w->r1);
        EXPECT_EQ(copy->radius, w->radius);
        EXPECT_EQ(copy->Resistivity, w->Resistivity);
        EXPECT_EQ(copy->CoatingThickness, w->CoatingThickness);
        EXPECT_EQ(copy->Permittivity, w->Permittivity);
        const std::vector<Point3Dd> copied = Samples(*copy);
        for (std::size_t i = 0; i < before.size(); ++i)
            ExpectPointNear(copied[i], before[i] + D, 1e-12, "copy");
        const std::vector<Point3Dd> original = Samples(*w);
        // The original must be left exactly as it was, checked bit for bit.
        for (std::size_t i = 0; i < before.size(); ++i) EXPECT_TRUE(original[i] == before[i]);
        EXPECT_NE(w->Load1, nullptr);
    }
    EMSetup::Config.WireDefaultColor = savedColour;
}

// Uniform scaling about the origin maps every point r(s) to f r(s). For a
// negative factor that is the mirror image through the origin, which the
// curved kinds reach with positive radii.
TEST_P(EveryTransform, UniformScaleMapsEveryPointToFactorTimesIt) {
    struct Case {
        double f;
        bool radius, coating;
    };
    // Each case is a factor and the two flags; negative factors check the mirroring, and the cases
    // without the radius flag show that the coating flag does nothing alone.
    const Case cases[] = {
        {2.0, true, true}, {0.5, true, false}, {-1.5, true, true}, {3.0, false, true}, {-0.25, false, false}};
    for (const Case& c : cases) {
        const WirePtr w = GetParam().make();
        const std::vector<Point3Dd> before = Samples(*w);
        const double length = w->WireLength(w->Smin, w->Smax);
        const double r1 = w->r1, radius = w->radius, coating = w->CoatingThickness;
        WireList::SelectedWire = w.get();
        ASSERT_TRUE(ScaleSelectedWire(0, c.f, c.radius, c.coating, 1, 1, 1)) << c.f;
        const std::vector<Point3Dd> after = Samples(*w);
        for (std::size_t i = 0; i < before.size(); ++i)
            ExpectPointNear(after[i], c.f * before[i], 1e-12 * (1 + std::abs(c.f) * Norm(before[i])),
                            "scaled");
        // The length scales by |f|, so f = -1.5 gives a wire 1.5 times as long and not a negative
        // one.
        EXPECT_NEAR(w->WireLength(w->Smin, w->Smax), std::abs(c.f) * length, 1e-12 * length) << c.f;
        EXPECT_DOUBLE_EQ(w->r1, c.radius ? std::abs(c.f) * r1 : r1) << c.f;
        EXPECT_DOUBLE_EQ(w->radius, c.radius ? std::abs(c.f) * radius : radius) << c.f;
        // The coating scales only when both the radius and the coating flags are set.
        EXPECT_DOUBLE_EQ(w->CoatingThickness, c.radius && c.coating ? std::abs(c.f) * coating : coating)
            << c.f;
        EXPECT_GT(w->radius, 0.0);
        // For each curved kind the mirror image must be reached with a positive radius of the
        // curve itself.
        switch (w->twire) {
            case ARC:
                EXPECT_GT(static_cast<const ArcCurve&>(*w).Radius, 0.0);
                break;
            case CIRCLE:
                EXPECT_GT(static_cast<const Circle&>(*w).Radius, 0.0);
                break;
            case HELIX:
                EXPECT_GT(static_cast<const Helix&>(*w).Radius, 0.0);
                break;
            case ARCHSPIRAL:
                EXPECT_GT(static_cast<const Archspiral&>(*w).Radius, 0.0);
                break;
            case LOGSPIRAL:
                EXPECT_GT(static_cast<const Logspiral&>(*w).Radius, 0.0);
                break;
            default:
                break;
        }
    }
}

TEST_P(EveryTransform, ZeroScaleAndUnknownScaleTypeChangeNothing) {
    const WirePtr w = GetParam().make();
    const std::vector<Point3Dd> before = Samples(*w);
    const double r1 = w->r1;
    WireList::SelectedWire = w.get();
    // A factor of 0 and the unknown scale type 3 are both refused, and the wire is left exactly as
    // it was.
    EXPECT_FALSE(ScaleSelectedWire(0, 0.0, true, true, 1, 1, 1));
    EXPECT_FALSE(ScaleSelectedWire(3, 2.0, true, true, 2, 2, 2));
    const std::vector<Point3Dd> after = Samples(*w);
    for (std::size_t i = 0; i < before.size(); ++i) EXPECT_TRUE(after[i] == before[i]);
    EXPECT_EQ(w->r1, r1);
}

// Per-axis scaling moves the defining points only: radii and pitches stay.
TEST_P(EveryTransform, PerAxisScaleMovesTheDefiningPoints) {
    const WirePtr w = GetParam().make();
    const Point3Dd S{1.5, 0.8, 1.2};
    auto scaled = [&S](const Point3Dd& p) { return Point3Dd{S.x * p.x, S.y * p.y, S.z * p.z}; };
    const Point3Dd p1 = w->p1, p2 = w->p2;
    const double r1 = w->r1;
    double R = 0, pitch = 0;
    if (w->twire == HELIX) {
        R = static_cast<const Helix&>(*w).Radius;
        pitch = static_cast<const Helix&>(*w).Pitch;
    }
    WireList::SelectedWire = w.get();
    // Per-axis scaling ignores the factor 7 and the radius flags: r1 is unchanged.
    ASSERT_TRUE(ScaleSelectedWire(2, 7.0, true, true, S.x, S.y, S.z));
    EXPECT_EQ(w->r1, r1);
    // Circles in any mode but START_2P are not checked at the start point, and the end point is
    // checked only for the kinds and modes listed in endDefining.
    const bool centred = w->twire == CIRCLE && static_cast<const Circle&>(*w).tcircle != START_2P;
    if (!centred) ExpectPointNear(w->p1, scaled(p1), 1e-12, "start");
    const bool endDefining =
        w->twire == LINE || w->twire == QUADRATIC ||
        (w->twire == ARC && static_cast<const ArcCurve&>(*w).tarccurve == THREE_POINTS) ||
        (w->twire == HELIX && static_cast<const Helix&>(*w).thelix == START_END);
    if (endDefining) ExpectPointNear(w->p2, scaled(p2), 1e-12, "end");
    if (w->twire == LINE) {
        // After per-axis scaling a straight wire is held in the TWO_POINTS mode, whatever mode it
        // was built in.
        EXPECT_EQ(static_cast<const Linear&>(*w).tlinear, TWO_POINTS);
    }
    if (w->twire == HELIX) {
        EXPECT_EQ(static_cast<const Helix&>(*w).Radius, R);
        // The helix radius must stay, and so must the pitch, except in START_END mode, where the
        // pitch is not checked.
        if (static_cast<const Helix&>(*w).thelix != START_END) {
            EXPECT_EQ(static_cast<const Helix&>(*w).Pitch, pitch);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, EveryTransform, ::testing::ValuesIn(AllWireCases()),
                         [](const ::testing::TestParamInfo<WireCase>& info) { return info.param.name; });

// ---------------------------------------------------------------- single cases

class Transforms : public ::testing::Test {
protected:
    void TearDown() override { WireList::SelectedWire = nullptr; }
};

TEST_F(Transforms, StraightWireTurnsAQuarterAboutZ) {
    auto w = Fresh<Linear>();
    w->Put_0(1, 0, 0, 2, 0, 0, true);
    WireList::SelectedWire = w.get();
    ASSERT_TRUE(RotateSelectedWire(PI / 2, 0, 0, 0, 0, 0));
    // A positive quarter turn about z carries +x onto +y: (1, 0, 0) to (0, 1, 0) and (2, 0, 0) to
    // (0, 2, 0).
    ExpectPointNear(w->p1, {0, 1, 0}, 1e-15);
    ExpectPointNear(w->p2, {0, 2, 0}, 1e-15);
}

TEST_F(Transforms, QuarterTurnsAboutXThenYCarryYOntoX) {
    auto w = Fresh<Linear>();
    w->Put_0(0, 1, 0, 0, 0, 0, true);
    WireList::SelectedWire = w.get();
    ASSERT_TRUE(RotateSelectedWire(PI / 2, PI / 2, 0, 0, 0, 0));       // about x
    ASSERT_TRUE(RotateSelectedWire(PI / 2, PI / 2, PI / 2, 0, 0, 0));  // about y
    // About x, (0, 1, 0) goes to (0, 0, 1); about y, that goes to (1, 0, 0).
    ExpectPointNear(w->p1, {1, 0, 0}, 1e-15);
}

TEST_F(Transforms, LengthChangeOfAStraightWire) {
    struct Case {
        double f;
        Point3Dd p1, p2;
    };
    const Case cases[] = {
        {-0.5, {0, 0, 0.5}, {0, 0, 1}}, {2.0, {0, 0, 0}, {0, 0, 2}}, {0.25, {0, 0, 0}, {0, 0, 0.25}}};
    for (const Case& c : cases) {
        auto w = Fresh<Linear>();
        w->Put_0(0, 0, 0, 0, 0, 1, true);
        WireList::SelectedWire = w.get();
        ASSERT_TRUE(ScaleSelectedWire(1, c.f, false, false, 1, 1, 1)) << c.f;
        ExpectPointNear(w->p1, c.p1, 1e-15);
        ExpectPointNear(w->p2, c.p2, 1e-15);
    }
}

TEST_F(Transforms, LengthChangeByDirectionRunsBackwardsFromTheOldEnd) {
    auto w = Fresh<Linear>();
    w->WParameters = Params({0.0, 0.0, 1.0});  // along +z, 1 m
    w->Put_1(0, 0, 0, 0, 0, 1, true);
    WireList::SelectedWire = w.get();
    // Given by direction, a negative factor instead starts the wire at the old end and runs it
    // backwards, so the stored length becomes -0.5.
    ASSERT_TRUE(ScaleSelectedWire(1, -0.5, false, false, 1, 1, 1));
    ExpectPointNear(w->p1, {0, 0, 1}, 1e-15);
    ExpectPointNear(w->p2, {0, 0, 0.5}, 1e-15);
    EXPECT_EQ(w->WParameters[2], -0.5);
    EXPECT_NEAR(w->WireLength(0, 1), 0.5, 1e-15);
}

TEST_F(Transforms, LengthChangeLeavesOtherKindsAndAZeroFactorAlone) {
    const WirePtr helix = AllWireCases()[7].make();
    const Point3Dd p2 = helix->p2;
    WireList::SelectedWire = helix.get();
    // Type 1 works only on straight wires: the helix (case 7) is refused and its end stays.
    EXPECT_FALSE(ScaleSelectedWire(1, 2.0, false, false, 1, 1, 1));
    EXPECT_TRUE(helix->p2 == p2);
    auto w = Fresh<Linear>();
    w->Put_0(0, 0, 0, 0, 0, 1, true);
    WireList::SelectedWire = w.get();
    EXPECT_FALSE(ScaleSelectedWire(1, 0.0, false, false, 1, 1, 1));
    // A tolerance of 0 demands the end be exactly where it was.
    ExpectPointNear(w->p2, {0, 0, 1}, 0.0);
}

TEST_F(Transforms, CopyTurnsAStraightWireAfterTheShift) {
    auto w = Fresh<Linear>();
    w->Put_0(0, 0, 0, 0, 0, 1, true);
    WireList list;
    ConnectList junctions;
    list.connectlist = &junctions;
    WireList::SelectedWire = w.get();
    // The shift comes first, giving (1, 0, 0) to (1, 0, 1), and the last angle then turns that a
    // quarter about z through the origin, to (0, 1, 0) and (0, 1, 1).
    ASSERT_TRUE(CopySelectedWire(&list, 1, 0, 0, 0, 0, PI / 2));
    ExpectPointNear(list.location->p1, {0, 1, 0}, 1e-15);
    ExpectPointNear(list.location->p2, {0, 1, 1}, 1e-15);
}

TEST_F(Transforms, CopyTurnsTheDirectionOfAStraightWireByAngles) {
    auto w = Fresh<Linear>();
    // Parameters are azimuth, polar angle and length: azimuth 0 and polar angle pi/2 point along
    // +x.
    w->WParameters = Params({0.0, PI / 2, 2.0});  // along +x, 2 m
    w->Put_1(0, 0, 0, 0, PI / 2, 2, true);
    WireList list;
    ConnectList junctions;
    list.connectlist = &junctions;
    WireList::SelectedWire = w.get();
    ASSERT_TRUE(CopySelectedWire(&list, 0, 0, 1, 0, 0, PI / 2));  // up 1 m, then a quarter turn about z
    ExpectPointNear(list.location->p1, {0, 0, 1}, 1e-15);
    ExpectPointNear(list.location->p2, {0, 2, 1}, 1e-15);
    // The quarter turn about z adds pi/2 to the azimuth, so the 2 m wire now runs along +y.
    EXPECT_NEAR(list.location->WParameters[0], PI / 2, 1e-15);
    EXPECT_EQ(list.location->WParameters[2], 2.0);
}

// A straight wire given by angles is copied with its direction in the form the
// spherical coordinates of that direction take (azimuth in [0, 2 pi), and pi/2
// for a direction along the z axis), with or without rotations: a zero
// rotation stores what any other rotation would.
TEST_F(Transforms, CopyStoresTheDirectionAsSphericalCoordinatesAlsoWithoutRotation) {
    struct Case {
        const char* what;
        double phi, theta;        // as given
        double phiOut, thetaOut;  // as the copy stores them
    };
    // Azimuths are wrapped into [0, 2 pi); along +z, where the azimuth is free, pi/2 is stored.
    const Case cases[] = {
        {"negative azimuth", -0.5, 1.0, 2 * PI - 0.5, 1.0},
        {"azimuth beyond a turn", 2 * PI + 0.25, 2.0, 0.25, 2.0},
        {"along +z with an azimuth", -0.5, 0.0, PI / 2, 0.0},
    };
    for (const Case& c : cases) {
        auto w = Fresh<Linear>();
        w->WParameters = Params({c.phi, c.theta, 1.5});
        w->Put_1(0.1, 0.2, 0.3, c.phi, c.theta, 1.5, true);
        WireList list;
        ConnectList junctions;
        list.connectlist = &junctions;
        WireList::SelectedWire = w.get();
        ASSERT_TRUE(CopySelectedWire(&list, 0.0, 0.0, 2.0, 0.0, 0.0, 0.0)) << c.what;
        const Wire* copy = list.location;
        EXPECT_NEAR(copy->WParameters[0], c.phiOut, 1e-14) << c.what;
        EXPECT_NEAR(copy->WParameters[1], c.thetaOut, 1e-14) << c.what;
        EXPECT_EQ(copy->WParameters[2], 1.5) << c.what;
        // Same wire, only shifted.
        ExpectPointNear(copy->p1, w->p1 + Point3Dd{0, 0, 2}, 1e-15);
        // The end is rebuilt through sines and cosines, hence the looser bound than at the start.
        ExpectPointNear(copy->p2, w->p2 + Point3Dd{0, 0, 2}, 1e-14);
    }
}

TEST_F(Transforms, CopyOfAHelixIgnoresRotations) {
    const WirePtr helix = AllWireCases()[7].make();
    const std::vector<Point3Dd> before = Samples(*helix);
    WireList list;
    ConnectList junctions;
    list.connectlist = &junctions;
    WireList::SelectedWire = helix.get();
    // Rotation angles of 0.3, 0.4 and 0.5 are given, yet the helix copy is only shifted by (0, 0,
    // 2).
    ASSERT_TRUE(CopySelectedWire(&list, 0, 0, 2, 0.3, 0.4, 0.5));
    const std::vector<Point3Dd> copied = Samples(*list.location);
    for (std::size_t i = 0; i < before.size(); ++i)
        ExpectPointNear(copied[i], before[i] + Point3Dd{0, 0, 2}, 1e-12);
}

TEST_F(Transforms, MovedArcKeepsItsMiddlePointOnTheArc) {
    // Case 2 keeps its middle point (0.2, 1.3, 0.4) in the first three construction parameters, so
    // a move must shift those too.
    const WirePtr arc = AllWireCases()[2].make();  // arc through three points
    WireList::SelectedWire = arc.get();
    ASSERT_TRUE(MoveSelectedWire(1, 2, 3));
    const auto& a = static_cast<const ArcCurve&>(*arc);
    const Point3Dd mid{a.WParameters[0], a.WParameters[1], a.WParameters[2]};
    ExpectPointNear(mid, Point3Dd{0.2, 1.3, 0.4} + Point3Dd{1, 2, 3}, 1e-15);
    // The moved middle point must still lie on the arc, at Radius from its centre.
    EXPECT_NEAR(PointDistance(mid, a.Origin()), a.Radius, 1e-12);
}

TEST_F(Transforms, NothingIsSelected) {
    WireList list;
    WireList::SelectedWire = nullptr;
    EXPECT_FALSE(RotateSelectedWire(1, 0, 0, 0, 0, 0));
    EXPECT_FALSE(MoveSelectedWire(1, 0, 0));
    EXPECT_FALSE(CopySelectedWire(&list, 1, 0, 0, 0, 0, 0));
    EXPECT_FALSE(ScaleSelectedWire(0, 2, true, true, 1, 1, 1));
    // A refused copy adds no wire to the list.
    EXPECT_EQ(list.location, nullptr);
}

// A construction mode that needs parameters but has none cannot be rebuilt.
TEST_F(Transforms, MissingConstructionParametersAreRefused) {
    auto w = Fresh<Helix>();
    // Put_0 builds the helix without construction parameters being set, but a move has to rebuild
    // from them and so is refused.
    ASSERT_TRUE(w->Put_0(0, 0, 0, 1, 0.5, 2, 0, 0, 0, true));
    WireList::SelectedWire = w.get();
    EXPECT_FALSE(MoveSelectedWire(1, 0, 0));
    ExpectPointNear(w->p1, {0, 0, 0}, 0.0);
}

TEST_F(Transforms, PerAxisScaleThatFlattensAnArcIsRefused) {
    auto w = Fresh<ArcCurve>();
    // The middle point (0, 1, 0) between the ends (1, 0, 0) and (-1, 0, 0) makes a half circle, so
    // Smax is pi.
    w->WParameters = Params({0, 1, 0});
    ASSERT_TRUE(w->Put_0(1, 0, 0, 0, 1, 0, -1, 0, 0, true));
    WireList::SelectedWire = w.get();
    EXPECT_FALSE(ScaleSelectedWire(2, 1, false, false, 1, 0, 1));  // all three points on the x axis
    // The refused scale leaves the middle point and the span of the arc as they were.
    EXPECT_EQ(w->WParameters[1], 1.0);
    EXPECT_NEAR(w->Smax, PI, 1e-15);
}

}  // namespace
