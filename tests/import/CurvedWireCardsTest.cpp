// GH, GA and GB cards: helices of either hand and arcs of every form.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "EMMath64/Geometry.h"
#include "ImportTestSupport.h"
#include "model/CurvedWires.h"
#include "support/CaseNames.h"

namespace {

constexpr double PI = 3.141592653589793;

// Evaluates the wire's curve at parameter s and returns only the position; the second triple of
// outputs is discarded.
Point3Dd At(const Wire* w, double s) {
    Point3Dd p{}, d{};
    w->CurveXYZ(s, p.x, p.y, p.z, d.x, d.y, d.z);
    return p;
}

// Compares two points component by component, each to within tol, and tags every failure with
// what.
void ExpectNear(const Point3Dd& a, const Point3Dd& b, double tol, const std::string& what) {
    EXPECT_NEAR(a.x, b.x, tol) << what;
    EXPECT_NEAR(a.y, b.y, tol) << what;
    EXPECT_NEAR(a.z, b.z, tol) << what;
}

// Expects exactly one wire in the import and returns the first, or nullptr when none was built, so
// callers assert on the result before using it.
const Wire* OnlyWire(const it::Import& imp) {
    const auto w = imp.m.WireVector();
    EXPECT_EQ(w.size(), 1u);
    return w.empty() ? nullptr : w[0];
}

// The length field of the card is 1 or -1; its sign sets the hand, and both hands must climb the
// same way.
TEST(HelixCard, RightAndLeftHandedHelicesClimbAlongZ) {
    for (const char* H : {"1", "-1"}) {
        it::Import imp(std::string("GH 1 0 0.1 ") + H + " 0.05 0 0 0 0.001\n");
        ASSERT_EQ(imp.Errors(), "");
        const Wire* w = OnlyWire(imp);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->twire, HELIX);
        // ten turns of 2 pi 0.05 m and 0.1 m pitch: ten unknowns per wavelength
        const double length = 10.0 * std::sqrt(SQR(2 * PI * 0.05) + 0.01);
        // BetaMax / (2 pi) is one over the wavelength, so this is ten segments per wavelength of
        // wire: 3.2969 m over about 0.9993 m gives 32.99, rounded up to 33.
        EXPECT_EQ(w->Segments, std::ceil(10.0 * length * EMSetup::Config.BetaMax / (2 * PI)));
        EXPECT_EQ(w->Segments, 33);
        EXPECT_NEAR(w->WireLength(w->Smin, w->Smax), length, 1e-12);
        ExpectNear(w->p1, {0.05, 0, 0}, 1e-12, H);
        // With a length of 1 and a spacing of 0.1, both hands end one metre up the z axis, so a
        // negative length does not send the helix downward.
        ExpectNear(w->p2, {0.05, 0, 1}, 1e-12, H);
        // a quarter turn on: +y for the right hand, -y for the left, z up a quarter pitch
        const double sign = H[0] == '-' ? -1.0 : 1.0;
        // The curve parameter advances as an angle, so pi / 2 past Smin is a quarter turn.
        ExpectNear(At(w, w->Smin + PI / 2), {0, sign * 0.05, 0.025}, 1e-12, H);
        ASSERT_NE(w->WParameters, nullptr);
        // The second wire parameter holds pi for a left-handed helix and 0 for a right-handed one;
        // the parameterised test uses it to find left-handed helices.
        EXPECT_EQ(w->WParameters[1], H[0] == '-' ? PI : 0.0);
    }
}

// A helix of negative length, which starts a quarter turn from where other
// engines start it, is named under NOT BUILT with where it starts; a
// right-handed helix, a flat turn (no hand) and a card in error are not.
struct HandCase {
    const char* deck;
    // One expected entry for each left-handed helix, in deck order; an empty list means nothing is
    // reported.
    std::vector<std::string> notes;  // NotBuilt()
};

// Builds the expected note for a left-handed helix on the given line; A is inserted exactly as the
// card writes the helix radius.
std::string LeftHanded(int line, const std::string& A) {
    return "Line " + std::to_string(line) +
           ": GH card of a negative length builds a left-handed helix that starts at (" + A +
           ", 0, 0) and winds clockwise seen from +z through (0, -" + A +
           ", 0); other NEC engines start it at (0, " + A +
           ", 0), a quarter turn counter-clockwise, and its segments and the wires joined to its ends lie "
           "that "
           "quarter turn apart";
}

class HelixHand : public ::testing::TestWithParam<HandCase> {};

TEST_P(HelixHand, LeftHandedHelixIsNamedWithItsStart) {
    it::Import imp(GetParam().deck);
    EXPECT_EQ(imp.importer.NotBuilt(), GetParam().notes);
    // The start it names is the start built: (A, 0, 0), then a quarter turn
    // on (0, -A, z).
    for (const Wire* w : imp.m.WireVector()) {
        // Only left-handed helices are checked; other wires, and helices without parameters, are
        // skipped.
        if (w->twire != HELIX || w->WParameters == nullptr || w->WParameters[1] != PI) continue;
        // The helix radius is recovered as the distance of the start point from the z axis.
        const double A = std::hypot(w->p1.x, w->p1.y);
        ExpectNear(w->p1, {A, 0, w->p1.z}, 1e-12, GetParam().deck);
        const Point3Dd q = At(w, w->Smin + PI / 2);
        EXPECT_NEAR(q.x, 0.0, 1e-12);
        EXPECT_NEAR(q.y, -A, 1e-12);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cards, HelixHand,
    ::testing::Values(HandCase{"GH 1 0 0.1 1 0.05 0 0 0 0.001\n", {}},
                      HandCase{"GH 1 0 0.1 -1 0.05 0 0 0 0.001\n", {LeftHanded(1, "0.05")}},
                      // a quadrifilar element as users write it: the unused fields filled in
                      HandCase{
                          "GW 1 3 0 0 0 0.043 0 0 0.003\nGH 2 60 0.067 -0.5 0.043 0.043 0.043 0.043 0.003\n",
                          {LeftHanded(2, "0.043")}},
                      // a flat turn has no hand
                      HandCase{"GH 1 0 0 -1 0.05 0 0 0 0.001\n", {}},
                      // reported for its turns: an error, not also a note
                      HandCase{"GH 1 50 1e-10 -1 0.1 0 0 0 0.00001\n", {}},
                      HandCase{"GH 1 0 0.1 -0.3 0.02 0 0 0 0.001\nGH 2 0 0.1 0.3 0.02 0 0 0 0.001\n",
                               {LeftHanded(1, "0.02")}}),
    [](const ::testing::TestParamInfo<HandCase>& info) { return zt::CaseName(info.param.deck); });

// A flat turn (spacing and length 0) is one circle of radius 0.1 m: 0.628 m over about 0.9993 m is
// 6.29, so 7 segments, and the circle closes back on its start.
TEST(HelixCard, AutomaticCountsAndFlatTurn) {
    it::Import flat("GH 1 0 0 0 0.1 0 0 0 0.001\n");
    const Wire* w = OnlyWire(flat);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Segments, 7);
    ExpectNear(At(w, w->Smin + PI / 2), {0, 0.1, 0}, 1e-12, "flat turn");
    ExpectNear(w->p2, {0.1, 0, 0}, 1e-12, "flat turn closes");
    // Length 2 with spacing 0.25 is eight turns of 1.2812 m each, 10.25 m in all, which gives
    // 102.6 and rounds up to 103 segments.
    it::Import longer("GH 1 0 0.25 2 0.2 0 0 0 0.001\n");
    EXPECT_EQ(OnlyWire(longer)->Segments, 103);
    it::Import given("GH 1 12 0.25 2 0.2 x - y 0.3\n");  // unused fields may hold anything
    EXPECT_EQ(given.Errors(), "");
    // A nonzero segment count on the card is used as given instead of the automatic count.
    EXPECT_EQ(OnlyWire(given)->Segments, 12);
    EXPECT_EQ(OnlyWire(given)->radius, 0.3);  // a wire thicker than the helix is accepted
}

struct Bad {
    const char* card;
    const char* error;
};

class BadCurvedCards : public ::testing::TestWithParam<Bad> {};

// Each bad card must produce exactly its one listed message and build no wire at all.
TEST_P(BadCurvedCards, ReportOneEntryAndBuildNoWire) {
    it::Import imp(GetParam().card);
    EXPECT_EQ(imp.Errors(), GetParam().error);
    EXPECT_TRUE(imp.m.WireVector().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cards, BadCurvedCards,
    ::testing::Values(
        Bad{"GH 0 0 0.1 1 -0.05 0 0 0 0.001\n", "Line 1: helix tag must be greater than zero in GH\r\n"},
        Bad{"GH 1 0 0.1 1 x 0 0 0 0.001\n", "Line 1: field 5 of GH is 'x', not a number\r\n"},
        Bad{"GH 1 0 -0.1 1 0.05 0 0 0 0.001\n", "Line 1: invalid spacing between turns in GH\r\n"},
        Bad{"GH 1 0 0.1 1 0 0 0 0 0.001\n", "Line 1: invalid helix radius in GH\r\n"},
        Bad{"GH 1 0 0.1 1 0.05 0 0 0 0\n", "Line 1: invalid wire radius in GH\r\n"},
        Bad{"GH 1 0 0.1 0 0.05 0 0 0 0.001\n", "Line 1: invalid helix length in GH\r\n"},
        Bad{"GH 1 5 0.1 0 0.05 0 0 0 0.001\n", "Line 1: invalid helix length in GH\r\n"},
        // so many turns that rounding puts the nodes anywhere on their turn
        Bad{"GH 1 50 1e-300 1 0.1 0 0 0 0.001\n", "Line 1: too many turns in GH\r\n"},
        Bad{"GH 1 50 1e-12 1 0.1 0 0 0 0.001\n", "Line 1: too many turns in GH\r\n"},
        Bad{"GH 1 50 1e-10 -1 0.1 0 0 0 0.00001\n", "Line 1: too many turns in GH\r\n"},
        Bad{"GH 1 5 1e-300 1e-300 1e-160 0 0 0 1e-170\n", "Line 1: segments too short in GH\r\n"},
        Bad{"GA -1 0 1 0 0 0.001\n", "Line 1: arc tag must be greater than zero in GA\r\n"},
        Bad{"GA 1 0 1 0 90\n", "Line 1: incomplete GA command\r\n"},
        Bad{"GA 1 0 0 0 90 0.001\n", "Line 1: invalid arc radius in GA\r\n"},
        Bad{"GA 1 0 1 0 0 0.001\n", "Line 1: equal angles in GA\r\n"},
        Bad{"GA 1 0 1 0 90 0\n", "Line 1: invalid wire radius in GA\r\n"},
        Bad{"GA 1 0 1 0 360 0.001\n", "Line 1: arc span must be less than 360 degrees in GA\r\n"},
        Bad{"GA 1 0 1 400 -100 0.001\n", "Line 1: arc span must be less than 360 degrees in GA\r\n"},
        // ends that coincide in double precision leave no arc to build
        Bad{"GA 1 0 1 0 1e-12 0.001\n", "Line 1: arc ends too close together in GA\r\n"},
        Bad{"GA 1 8 1 10 10.000000000001 0.001\n", "Line 1: arc ends too close together in GA\r\n"},
        Bad{"GA 1 8 1 0 1e-300 0.001\n", "Line 1: arc ends too close together in GA\r\n"},
        Bad{"GB 0 0 0 1 0 0 0 0 1 0 0 -1 0.001\n", "Line 1: arc tag must be greater than zero in GB\r\n"},
        Bad{"GB 1 0 0 1 0 0 0 0 1 1 0 0 0.001\n", "Line 1: points are on a straight line in GB\r\n"},
        Bad{"GB 1 0 0 0 0 0 1 1 1 2 2 2 0.001\n", "Line 1: points are on a straight line in GB\r\n"},
        Bad{"GB 1 0 1 1 0 0 0 0 0 -1 0 0 0.001\n", "Line 1: points are on a straight line in GB\r\n"},
        Bad{"GB 1 0 1 1 0 0 0 0 0 0 0 1 0\n", "Line 1: invalid wire radius in GB\r\n"},
        Bad{"GB 1 0 1 1 0 0 0 0 0 0 0 1 0.001x\n", "Line 1: field 13 of GB is '0.001x', not a number\r\n"}),
    [](const ::testing::TestParamInfo<Bad>& info) { return zt::CaseName(info.param.card); });

// The arc lies in the xz plane, with angles measured from +x toward +z. A unit quarter circle is
// 1.5708 m, 15.7 wavelengths' worth of tenths, so 16 segments.
TEST(ArcCard, QuarterCircleInEitherDirection) {
    it::Import up("GA 1 0 1 0 90 0.001\n");
    ASSERT_EQ(up.Errors(), "");
    const Wire* w = OnlyWire(up);
    EXPECT_EQ(w->twire, ARC);
    EXPECT_EQ(w->Segments, 16);
    ExpectNear(w->p1, {1, 0, 0}, 1e-15, "start");
    ExpectNear(w->p2, {0, 0, 1}, 1e-15, "end");
    EXPECT_NEAR(w->WireLength(w->Smin, w->Smax), PI / 2, 1e-14);
    ExpectNear(At(w, 0.5 * (w->Smin + w->Smax)), {std::sqrt(0.5), 0, std::sqrt(0.5)}, 1e-14, "middle");
    // Swapping the angles runs the same arc backwards with the same count.
    it::Import down("GA 1 0 1 90 0 0.001\n");
    w = OnlyWire(down);
    EXPECT_EQ(w->Segments, 16);
    ExpectNear(w->p1, {0, 0, 1}, 1e-15, "start");
    ExpectNear(w->p2, {1, 0, 0}, 1e-15, "end");
    // A radius of 0.5 m over 90 degrees is 0.785 m, giving 7.86 and so 8 segments, and the arc is
    // centred on +x.
    it::Import small("GA 1 0 0.5 -45 45 0.001\n");
    w = OnlyWire(small);
    EXPECT_EQ(w->Segments, 8);
    ExpectNear(At(w, 0.5 * (w->Smin + w->Smax)), {0.5, 0, 0}, 1e-14, "through +x");
}

TEST(ArcCard, SpansOfHalfATurnAndMoreRunTheWayTheCardSays) {
    // Ten unknowns per wavelength of the arc itself, rounded up: arcs of radius
    // 2 m at the default 300 MHz (a wavelength of 0.99931 m), so 62.9, 94.3,
    // 101.3 and 125.6 unknowns.
    struct Case {
        double t1, t2;
        WORD segments;
    };
    // The third case runs 290 degrees downward through -y, and the fourth spans 359.5 degrees,
    // just under the 360 limit.
    for (const Case& c : {Case{0, 180, 63}, Case{0, 270, 95}, Case{90, -200, 102}, Case{10, 369.5, 126}}) {
        // std::to_string writes six decimals, e.g. "369.500000", which the card parser must
        // accept.
        const std::string card = "GA 1 0 2 " + std::to_string(c.t1) + " " + std::to_string(c.t2) + " 0.001\n";
        it::Import imp(card);
        ASSERT_EQ(imp.Errors(), "") << card;
        const Wire* w = OnlyWire(imp);
        const double u1 = c.t1 * PI / 180, u2 = c.t2 * PI / 180, um = 0.5 * (u1 + u2);
        const double span = std::fabs(u2 - u1);
        EXPECT_NEAR(w->WireLength(w->Smin, w->Smax), 2 * span, 1e-9) << card;
        ExpectNear(w->p1, {2 * std::cos(u1), 0, 2 * std::sin(u1)}, 1e-9, card);
        ExpectNear(w->p2, {2 * std::cos(u2), 0, 2 * std::sin(u2)}, 1e-9, card);
        ExpectNear(At(w, 0.5 * (w->Smin + w->Smax)), {2 * std::cos(um), 0, 2 * std::sin(um)}, 1e-9, card);
        EXPECT_EQ(w->Segments, c.segments) << card;
        // Steps along the whole arc one segment length at a time; every point must be finite and
        // lie on the circle of radius 2 in the xz plane.
        for (double s = w->Smin; s <= w->Smax; s += w->Ds) {
            const Point3Dd p = At(w, s);
            ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << card;
            EXPECT_NEAR(std::hypot(p.x, p.z), 2.0, 1e-9) << card;
        }
    }
}

TEST(ArcCard, SpansJustBelowHalfATurnAndTinySpansAreBuilt) {
    // Radii that are nearly opposite leave the plane of the start, centre and
    // end to rounding; the arc still runs from t1 to t2 through the angles
    // between them.
    struct Case {
        const char* card;
        double t1, t2, R;
    };
    for (const Case& c : {Case{"GA 1 8 2 0 179.99999999999 0.001", 0, 179.99999999999, 2},
                          Case{"GA 1 8 2 -89.99999999999 90 0.001", -89.99999999999, 90, 2},
                          Case{"GA 1 8 2 180 0.00000000001 0.001", 180, 0.00000000001, 2},
                          Case{"GA 1 8 1 0 1e-10 0.001", 0, 1e-10, 1}}) {
        it::Import imp(std::string(c.card) + "\n");
        ASSERT_EQ(imp.Errors(), "") << c.card;
        const Wire* w = OnlyWire(imp);
        const double u1 = c.t1 * PI / 180, u2 = c.t2 * PI / 180, um = 0.5 * (u1 + u2);
        const double length = c.R * std::fabs(u2 - u1);
        // The tolerance on the length is relative, so the 1e-10 degree arc is held to the same
        // precision as the half turns.
        EXPECT_NEAR(w->WireLength(w->Smin, w->Smax), length, 1e-9 * length) << c.card;
        ExpectNear(w->p1, {c.R * std::cos(u1), 0, c.R * std::sin(u1)}, 1e-12, c.card);
        ExpectNear(w->p2, {c.R * std::cos(u2), 0, c.R * std::sin(u2)}, 1e-12, c.card);
        ExpectNear(At(w, 0.5 * (w->Smin + w->Smax)), {c.R * std::cos(um), 0, c.R * std::sin(um)}, 1e-9,
                   c.card);
    }
}

TEST(ArcCard, ThreePointForms) {
    // Form 0 takes three points on the arc: start (1,0,0), a point (0.6,0,0.8) and end (0,0,1),
    // which lie on the unit circle a quarter turn apart.
    it::Import quarter("GB 1 0 0 1 0 0 0.6 0 0.8 0 0 1 0.001\n");
    ASSERT_EQ(quarter.Errors(), "");
    const Wire* w = OnlyWire(quarter);
    // The chord is sqrt 2 = 1.414 m, which gives 14.15 and so 15 segments; the arc itself would
    // give 16.
    EXPECT_EQ(w->Segments, 15);  // from the chord, not the arc
    EXPECT_NEAR(w->WireLength(w->Smin, w->Smax), PI / 2, 1e-12);
    ExpectNear(w->p2, {0, 0, 1}, 1e-12, "end");

    // The middle point (0,0,1) makes the arc run three quarters of the way round to (0,0,-1), the
    // long way past the start.
    it::Import big("GB 1 0 0 1 0 0 0 0 1 0 0 -1 0.001\n");
    w = OnlyWire(big);
    EXPECT_NEAR(w->WireLength(w->Smin, w->Smax), 3 * PI / 2, 1e-12);
    ExpectNear(w->p2, {0, 0, -1}, 1e-12, "three quarters");

    // Each of these nonzero form values reads the second point as the centre. The end is taken
    // only as a direction: (0,0,2) becomes (0,0,1) on the unit circle.
    for (const char* form : {"1", "7", "-1", "0.5"}) {
        it::Import centre(std::string("GB 1 0 ") + form + " 1 0 0 0 0 0 0 0 2 0.001\n");
        ASSERT_EQ(centre.Errors(), "") << form;
        w = OnlyWire(centre);
        // 23 matches the straight distance from (1,0,0) to the third point as written, sqrt 5 =
        // 2.236 m, giving 22.4 and so 23.
        EXPECT_EQ(w->Segments, 23) << form;
        EXPECT_NEAR(w->WireLength(w->Smin, w->Smax), PI / 2, 1e-12) << form;
        ExpectNear(w->p2, {0, 0, 1}, 1e-12, form);
    }
}

TEST(CurvedCards, SourcesAndLineEndsCountFromTheFirstPoint) {
    // EX puts the source on segment 1 of tag 1 and TL puts one line end on segment 16 of tag 1,
    // which is the 16-segment arc. GW adds a second wire for the line's other end.
    it::Import imp("EX 0 1 1 0 1\nTL 1 16 2 1 50 0\nGA 1 16 1 0 90 0.001\nGW 2 3 5 0 0 5 0 1 0.001\n");
    ASSERT_EQ(imp.Errors(), "");
    const Wire* arc = imp.m.WireVector()[0];
    ASSERT_NE(arc->Source1, nullptr);
    // The source on segment 1 sits at position 0, the first point of the arc.
    EXPECT_EQ(arc->Source1->Pos, 0);
    // segment 16 of 16 is one step before the end at (0, 0, 1)
    const double u = PI / 2 * 16 / 17;
    ExpectNear(imp.m.LineVector().at(0)->P1, {std::cos(u), 0, std::sin(u)}, 1e-12, "line end on the arc");
}

}  // namespace
