// GM and GS cards: turning, shifting, copying and scaling the wires above
// them together with the line end points.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "ImportTestSupport.h"
#include "model/CurvedWires.h"

namespace {

void ExpectNear(const Point3Dd& a, const Point3Dd& b, const std::string& what) {
    EXPECT_NEAR(a.x, b.x, 1e-12) << what;
    EXPECT_NEAR(a.y, b.y, 1e-12) << what;
    EXPECT_NEAR(a.z, b.z, 1e-12) << what;
}

// The GM card stands before the GW card, so no wire lies above it, and the wire keeps its written
// ends (1, 0, 0) and (2, 0, 0) despite the 90 degree turn.
TEST(MoveCard, ActsOnlyOnTheWiresAboveIt) {
    it::Import imp("GM 0 0 0 0 90 0 0 0\nGW 1 5 1 0 0 2 0 0 0.001\n");
    ASSERT_EQ(imp.Errors(), "");
    const Wire* w = imp.m.WireVector().at(0);
    ExpectNear(w->p1, {1, 0, 0}, "start");
    ExpectNear(w->p2, {2, 0, 0}, "end");
}

// A 90 degree turn about z takes (1, 0, 0) to (0, 1, 0). The last numeric field then shifts the
// wire in z, here by 0.5. A word in the first field and words after the last field give no error
// and the same turn. A 180 degree turn about x leaves points on the x axis where they are, and the
// shift of -1 in x then takes (1, 0, 0) to (0, 0, 0).
TEST(MoveCard, TurnsAboutZThenShifts) {
    struct Case {
        const char* gm;
        Point3Dd p1, p2;
    };
    for (const Case& c : {Case{"GM 0 0 0 0 90 0 0 0", {0, 1, 0}, {0, 2, 0}},
                          Case{"GM 0 0 0 0 90 0 0 0.5", {0, 1, 0.5}, {0, 2, 0.5}},
                          Case{"GM 0 0 0 0 0 0 0 0", {1, 0, 0}, {2, 0, 0}},
                          Case{"GM text 0 0 0 90 0 0 0 more text", {0, 1, 0}, {0, 2, 0}},
                          Case{"GM 0 0 180 0 0 -1 0 0", {0, 0, 0}, {1, 0, 0}}}) {
        // The wire card comes first, so each GM case acts on the wire above it.
        it::Import imp(std::string("GW 1 5 1 0 0 2 0 0 0.001\n") + c.gm + "\n");
        ASSERT_EQ(imp.Errors(), "") << c.gm;
        const Wire* w = imp.m.WireVector().at(0);
        ExpectNear(w->p1, c.p1, c.gm);
        ExpectNear(w->p2, c.p2, c.gm);
    }
}

TEST(MoveCard, XThenYRotationMovesWireEndsAndLineEndsAlike) {
    // The node of segment 1 lies at (0, 1, 0); x then y by 90 degrees take it to (1, 0, 0).
    it::Import imp(
        "TL 1 1 2 1 50 0\n"
        "GW 1 1 0 1 -1 0 1 1 0.001\n"
        "GM 0 0 90 90 0 0 0 0\n"
        "GW 2 1 5 5 4 5 5 6 0.001\n");
    ASSERT_EQ(imp.Errors(), "");
    const auto w = imp.m.WireVector();
    // Start (0, 1, -1): 90 degrees about x gives (0, 1, 1), and 90 degrees about y then gives (1,
    // 1, 0). The end (0, 1, 1) goes to (0, -1, 1) and then to (1, -1, 0).
    ExpectNear(w[0]->p1, {1, 1, 0}, "start");
    ExpectNear(w[0]->p2, {1, -1, 0}, "end");
    // Line ends follow the wires they sit on. P1 is carried with tag 1's single node to (1, 0, 0).
    // P2 is the middle of tag 2's one segment, from z 4 to 6, and stays at (5, 5, 5). Length is
    // recomputed from the moved ends: 4² + 5² + 5² = 66.
    const TransLine* l = imp.m.LineVector().at(0);
    ExpectNear(l->P1, {1, 0, 0}, "line end on the turned wire");
    ExpectNear(l->P2, {5, 5, 5}, "line end on the wire below the card");
    EXPECT_NEAR(l->Length, std::sqrt(66.0), 1e-12);
}

TEST(MoveCard, TurnsAndShiftsAHelixAsAWhole) {
    it::Import imp("GH 1 0 0.1 1 0.05 0 0 0 0.001\nGM 0 0 0 90 0 0 0 2\n");
    ASSERT_EQ(imp.Errors(), "");
    const Wire* w = imp.m.WireVector().at(0);
    // about y by 90 degrees: (0.05, 0, 0) -> (0, 0, -0.05), (0.05, 0, 1) -> (1, 0, -0.05); then up 2
    ExpectNear(w->p1, {0, 0, 1.95}, "start");
    ExpectNear(w->p2, {1, 0, 1.95}, "end");
    EXPECT_EQ(w->Segments, 33);
}

// The GH helix of 0.043 m radius, 0.067 m between turns and 0.5 m long, as
// the card winds it: (A cos s, hand A sin s, S s / 2 pi) from s = 0, hand 1
// for the right-handed helix and -1 for its mirror image.
Point3Dd GHPoint(double s, double hand) {
    // At s = 0 this gives (0.043, 0, 0). At s = 2π · 0.5 / 0.067 the height is 0.5, the helix's
    // length.
    const double A = 0.043, S = 0.067;
    return {A * std::cos(s), hand * A * std::sin(s), S * s / (2.0 * PI)};
}

// Right-handed quarter and other turns about the axes, written out by hand.
Point3Dd AboutX(const Point3Dd& p, double deg) {
    const double c = std::cos(deg * PI / 180.0), s = std::sin(deg * PI / 180.0);
    return {p.x, c * p.y - s * p.z, s * p.y + c * p.z};
}
Point3Dd AboutY(const Point3Dd& p, double deg) {
    const double c = std::cos(deg * PI / 180.0), s = std::sin(deg * PI / 180.0);
    return {c * p.x + s * p.z, p.y, -s * p.x + c * p.z};
}
Point3Dd AboutZ(const Point3Dd& p, double deg) {
    const double c = std::cos(deg * PI / 180.0), s = std::sin(deg * PI / 180.0);
    return {c * p.x - s * p.y, s * p.x + c * p.y, p.z};
}

TEST(MoveCard, TurnedHelixHasEveryNodeWhereTheTurnTakesIt) {
    struct Case {
        const char* gm;  // GM lines below the helix
        Point3Dd (*turn)(const Point3Dd&);
    };
    const Case cases[] = {
        {"GM 0 0 90 0 0 0 0 0 0\n",
         [](const Point3Dd& p) {
             // This is AboutX(p, 90) with cos = 0 and sin = 1, written out directly.
             return Point3Dd{p.x, -p.z, p.y};
         }},
        {"GM 0 0 30 0 0 0 0 0 0\n", [](const Point3Dd& p) { return AboutX(p, 30); }},
        {"GM 0 0 45 0 0 0 0 0 0\n", [](const Point3Dd& p) { return AboutX(p, 45); }},
        {"GM 0 0 180 0 0 0 0 0 0\n",
         [](const Point3Dd& p) {
             // This is AboutX(p, 180): y and z both change sign.
             return Point3Dd{p.x, -p.y, -p.z};
         }},
        {"GM 0 0 0 0 30 0 0 0 0\nGM 0 0 0 50 0 0 0 0 0\n",
         [](const Point3Dd& p) { return AboutY(AboutZ(p, 30), 50); }},
        {"GM 0 0 20 -35 70 0.1 0 -0.2 0\n",
         [](const Point3Dd& p) {
             // A single card with three angles turns about x, then about y, then about z, and
             // shifts last.
             return AboutZ(AboutY(AboutX(p, 20), -35), 70) + Point3Dd{0.1, 0, -0.2};
         }},
    };
    // The hand of -1 comes from the negative length -0.5 on the GH card, which winds the mirror
    // image that GHPoint draws with hand -1.
    for (const double hand : {1.0, -1.0})
        for (const Case& c : cases) {
            const std::string gh = hand > 0 ? "GH 1 60 0.067 0.5 0.043 0.043 0.043 0.043 0.003\n"
                                            : "GH 1 60 0.067 -0.5 0.043 0.043 0.043 0.043 0.003\n";
            it::Import imp(gh + c.gm);
            ASSERT_EQ(imp.Errors(), "") << gh << c.gm;
            const Wire* w = imp.m.WireVector().at(0);
            // A quarter turn about x takes the far end of the right-handed
            // helix to about (-0.042, -0.5, 0.010).
            ExpectNear(w->p2, c.turn(GHPoint(2.0 * PI * 0.5 / 0.067, hand)), "end, " + gh + c.gm);
            // The loop samples Segments + 2 parameter values, from Smin in steps of Ds. Each
            // sampled point must sit where the expected turn takes the untouched helix point at
            // the same s.
            for (int k = 0; k <= w->Segments + 1; ++k) {
                const double s = w->Smin + k * w->Ds;
                Point3Dd p{}, d{};
                w->CurveXYZ(s, p.x, p.y, p.z, d.x, d.y, d.z);
                ExpectNear(p, c.turn(GHPoint(s, hand)), gh + c.gm + " node " + std::to_string(k));
            }
        }
}

TEST(MoveCard, CopiesEveryWireOnceWithoutLoadsAndSources) {
    it::Import imp(
        "EX 0 1 1 0 1\nLD 0 2 1 0 10 1e-6\n"
        "GW 1 3 0 0 0 1 0 0 0.001\nGW 2 3 0 1 0 1 1 0 0.001\n"
        "GW 3 3 0 2 0 1 2 0 0.001\nGW 4 3 0 3 0 1 3 0 0.001\n"
        "GM 0 3 0 0 0 0 0 1\n");
    ASSERT_EQ(imp.Errors(), "");
    const auto w = imp.m.WireVector();
    ASSERT_EQ(w.size(), 8u);
    // The model holds the 4 originals and 4 copies, each of 3 segments: 8 × 3 = 24 unknowns.
    EXPECT_EQ(imp.m.wires.AllSeg, 24);
    for (int i = 0; i < 4; ++i) {
        ExpectNear(w[i]->p1, {0, static_cast<double>(i), 0}, "original");
        ExpectNear(w[4 + i]->p1, {0, static_cast<double>(i), 1}, "copy");
        ExpectNear(w[4 + i]->p2, {1, static_cast<double>(i), 1}, "copy");
        EXPECT_EQ(w[4 + i]->Segments, 3);
        EXPECT_EQ(w[4 + i]->radius, 0.001);
        // The EX card feeds tag 1 and the LD card loads tag 2. Only the originals keep them, and
        // every copy has null source and load lists.
        EXPECT_EQ(w[4 + i]->Source1, nullptr);
        EXPECT_EQ(w[4 + i]->Load1, nullptr);
    }
    EXPECT_NE(w[0]->Source1, nullptr);
    EXPECT_NE(w[1]->Load1, nullptr);
}

TEST(MoveCard, CopyWithARotationOnlyLiesOnTheOriginalAndIsRefused) {
    // The original is fed, so the copy that lies on it shorts its source.
    it::Import imp("GW 1 3 0 0 0 1 0 0 0.001\nGM 0 1 0 0 45 0 0 0\nEX 0 1 2 0 1\n");
    ASSERT_EQ(imp.Errors(), "");
    const auto w = imp.m.WireVector();
    // Exactly one copy is added.
    ASSERT_EQ(w.size(), 2u);
    ExpectNear(w[1]->p1, w[0]->p1, "unturned copy");
    ExpectNear(w[1]->p2, w[0]->p2, "unturned copy");
    // the copy's two ends touch the original's: the rebuilt list holds both junctions
    EXPECT_EQ(imp.m.connects.AllConnects, 2);
    // a copy lying on its fed original shorts the source
    EXPECT_EQ(
        imp.importer.Refusal(),
        "Lines 1 and 2: the wire of tag 1 in GW and the copy of the wire of tag 1 in GW of line 1 made by GM "
        "lie "
        "on each other along their "
        "whole "
        "length (within the larger wire radius): the second shorts the source (EX) on the first, and the "
        "figures would mean nothing: remove one of them.");
}

TEST(MoveCard, CopyThatWouldOverflowTheModelIsRefused) {
    // The wire has 40000 segments, so a copy would bring the model to 80000 unknowns, above the
    // 65535 limit. The card is refused and only the original wire stays.
    it::Import imp("GW 1 40000 0 0 0 1 0 0 0.001\nGM 0 1 0 0 0 0 0 1\n");
    EXPECT_EQ(imp.Errors(), "Line 2: too many unknowns in GM (at most 65535 in the model)\r\n");
    EXPECT_EQ(imp.m.WireVector().size(), 1u);
}

TEST(MoveCard, IncompleteCardChangesNothing) {
    for (const auto& [gm, error] :
         {std::pair{"GM 0 0 0 0 90 0 0", "Line 2: incomplete GM command\r\n"},
          std::pair{"GM 0 0 0 0 90 0 x 0", "Line 2: field 7 of GM is 'x', not a number\r\n"},
          std::pair{"GM", "Line 2: incomplete GM command\r\n"}}) {
        it::Import imp(std::string("GW 1 5 1 0 0 2 0 0 0.001\n") + gm + "\n");
        EXPECT_EQ(imp.Errors(), error) << gm;
        ExpectNear(imp.m.WireVector().at(0)->p1, {1, 0, 0}, gm);
    }
}

TEST(ScaleCard, ScalesPointsRadiiCoatingsAndLineEnds) {
    it::Import imp(
        "IS 0 1 0 0 3 0 0.002\nTL 1 1 1 3 50 0\n"
        "GW 1 3 0 0 1 0 0 2 0.001\n"
        "GS 0 0 2\n");
    ASSERT_EQ(imp.Errors(), "");
    const Wire* w = imp.m.WireVector().at(0);
    // Scaling by 2 takes the wire from (0, 0, 1)–(0, 0, 2) to (0, 0, 2)–(0, 0, 4) and the radius
    // from 0.001 to 0.002. Coating and line ends scale with it.
    ExpectNear(w->p1, {0, 0, 2}, "start");
    ExpectNear(w->p2, {0, 0, 4}, "end");
    EXPECT_DOUBLE_EQ(w->radius, 0.002);
    EXPECT_DOUBLE_EQ(w->CoatingThickness, 0.002);
    const TransLine* l = imp.m.LineVector().at(0);
    ExpectNear(l->P1, {0, 0, 2.5}, "doubled end");
    ExpectNear(l->P2, {0, 0, 3.5}, "doubled end");
}

TEST(ScaleCard, TwoFactorsThatCancelLeaveTheModel) {
    // The factors 2 and 0.5 multiply to 1, so the start stays at z 1 and the radius returns to
    // 0.001.
    it::Import imp("GW 1 3 0 0 1 0 0 2 0.001\nGS 0 0 2\nGS 0 0 0.5\n");
    ASSERT_EQ(imp.Errors(), "");
    const Wire* w = imp.m.WireVector().at(0);
    ExpectNear(w->p1, {0, 0, 1}, "start");
    EXPECT_DOUBLE_EQ(w->radius, 0.001);
}

TEST(ScaleCard, MillimetreDeckScaledToMetres) {
    // Both wires, of 500 written units each, become 0.5 m, and the radius becomes 0.001. The EX
    // card after the GS card still finds tag 1. The single junction counted is the shared end at z
    // 0.5.
    it::Import imp("GW 1 0 0 0 0 0 0 500 1\nGW 2 0 0 0 500 0 0 1000 1\nGS 0 0 0.001\nEX 0 1 1 0 1\n");
    ASSERT_EQ(imp.Errors(), "");
    const auto w = imp.m.WireVector();
    ExpectNear(w[1]->p2, {0, 0, 1}, "one metre up");
    EXPECT_DOUBLE_EQ(w[0]->radius, 0.001);
    EXPECT_EQ(imp.m.connects.AllConnects, 1);
    // the count came from the lengths as written, before the scaling
    const double wavelength = 2 * 3.141592653589793 / EMSetup::Config.BetaMax;
    EXPECT_EQ(w[0]->Segments, std::ceil(10 * 500 / wavelength));
}

TEST(ScaleCard, BadFactors) {
    struct Case {
        const char* gs;
        const char* errors;
        double z2;
    };
    for (const Case& c : {Case{"GS 0 0 2more", "Line 2: field 3 of GS is '2more', not a number\r\n", 2},
                          Case{"GS 0 0", "Line 2: incomplete GS command\r\n", 2},
                          Case{"GS 0 0 0", "Line 2: scale factor 0 must be greater than zero in GS\r\n", 2},
                          Case{"GS 0 0 -1", "Line 2: scale factor -1 must be greater than zero in GS\r\n", 2},
                          // a decimal comma splits the factor into a 0 and a further field
                          Case{"GS 0 0 0,0254",
                               "Line 2: scale factor 0 must be greater than zero in GS (decimals are written "
                               "with '.', not ',')\r\n",
                               2},
                          // the square of the scaled model's extent overflows
                          Case{"GS 0 0 1e308", "Line 2: coordinates out of range in GS\r\n", 2}}) {
        it::Import imp(std::string("GW 1 3 0 0 1 0 0 2 0.001\n") + c.gs + "\n");
        EXPECT_EQ(imp.Errors(), c.errors) << c.gs;
        // Every refused factor leaves the wire end at its written z of 2 and its radius positive,
        // so a rejected GS card never applies a partial scale.
        EXPECT_EQ(imp.m.WireVector().at(0)->p2.z, c.z2) << c.gs;
        EXPECT_GT(imp.m.WireVector().at(0)->radius, 0.0) << c.gs;
    }
}

TEST(EditCards, MotionsThatWouldShrinkPiecesToNothingAreRefused) {
    struct Case {
        const char* deck;
        const char* errors;
    };
    // Scaled below the square root of the smallest normal double, or shifted
    // so far that the coordinates can no longer tell the nodes apart.
    for (const Case& c :
         {Case{"GW 1 3 0 0 0 0 0 1 0.001\nGS 0 0 1e-160\n", "Line 2: segments too short in GS\r\n"},
          Case{"GW 1 9 0 0 0 1e-6 0 0 1e-9\nGM 0 0 0 0 0 1e10 0 0\n", "Line 2: segments too short in GM\r\n"},
          Case{"GW 1 3 0 0 0 0 0 1 0.001\nGS 0 0 1e-150\n", ""},
          Case{"GW 1 9 0 0 0 1e-6 0 0 1e-9\nGM 0 0 0 0 0 1e6 0 0\n", ""}}) {
        // The wire of 1e-6 m in 9 segments has pieces of about 1.1e-7 m. A shift of 1e10 makes
        // that about 1e-17 of the coordinate, below the double's relative precision of about
        // 2.2e-16. A shift of 1e6 keeps a ratio near 1e-13, which is accepted.
        it::Import imp(c.deck);
        EXPECT_EQ(imp.Errors(), c.errors) << c.deck;
        ASSERT_EQ(imp.m.WireVector().size(), 1u) << c.deck;
        // A refused card leaves the wire where it was.
        if (*c.errors) {
            EXPECT_EQ(imp.m.WireVector()[0]->p1.x, 0) << c.deck;
        }
    }
}

TEST(EditCards, MotionsThatWouldOverflowACoordinateAreRefused) {
    struct Case {
        const char* card;
        const char* errors;
    };
    for (const Case& c : {Case{"GS 0 0 10", "Line 2: coordinates out of range in GS\r\n"},
                          Case{"GM 0 0 0 0 0 1e308 0 0", "Line 2: coordinates out of range in GM\r\n"},
                          Case{"GM 0 1 0 0 0 1e308 0 0", "Line 2: coordinates out of range in GM\r\n"}}) {
        // The wire already sits at x = 1e308. Doubling it, scaling it by 10, shifting it by 1e308
        // or copying it with that shift would all pass the largest double.
        it::Import imp(std::string("GW 1 3 1e308 0 0 1e308 0 1 0.001\n") + c.card + "\n");
        EXPECT_EQ(imp.Errors(), c.errors) << c.card;
        ASSERT_EQ(imp.m.WireVector().size(), 1u) << c.card;
        EXPECT_EQ(imp.m.WireVector()[0]->p1.x, 1e308) << c.card;
    }
    // a factor that would shrink the wire radius to nothing is refused too
    it::Import tiny("GW 1 3 0 0 0 0 0 1 1e-70\nGS 0 0 1e-260\n");
    EXPECT_EQ(tiny.Errors(), "Line 2: coordinates out of range in GS\r\n");
    ASSERT_EQ(tiny.m.WireVector().size(), 1u);
    EXPECT_EQ(tiny.m.WireVector()[0]->radius, 1e-70);
    // The ends differ by 2e308, which is not a finite double, so the GW card itself is refused and
    // no wire is built.
    it::Import wire("GW 1 3 -1e308 0 0 1e308 0 0 0.001\n");
    EXPECT_EQ(wire.Errors(), "Line 1: coordinates out of range in GW\r\n");
    EXPECT_TRUE(wire.m.WireVector().empty());
}

}  // namespace
