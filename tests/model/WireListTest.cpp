// Wire list and junctions: the four end searches in their order, closed wires,
// ground junctions, rebuilding after a deletion, and the 16-bit counts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <ostream>
#include <random>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "model/WireList.h"
#include "records/Configuration.h"

namespace {

constexpr double kR = 1e-3;             // wire radius, metres
constexpr double kTol = 0.05 * 2 * kR;  // joining tolerance of two such wires

Linear* Line(Point3Dd a, Point3Dd b, WORD segments = 3, double r = kR) {
    auto* w = new Linear;
    w->Put(segments, CIRCULAR, r, 0.0, 0.0, 1.0, 1.0, 0.0);
    w->Put_0(a.x, a.y, a.z, b.x, b.y, b.z, true);
    return w;
}

// A closed wire as the searches see it: its end point is its start point.
Linear* Closed(TWire kind, Point3Dd start, Point3Dd farPoint) {
    Linear* w = Line(start, farPoint);
    w->twire = kind;
    return w;
}

using Junction = std::tuple<const Wire*, TConnection, const Wire*, TConnection>;

std::vector<Junction> Junctions(const ConnectList& cl) {
    std::vector<Junction> v;
    for (Connection* c = cl.location; c != nullptr; c = c->Next)
        v.emplace_back(c->wire1, c->WirePoint1, c->wire2, c->WirePoint2);
    return v;
}

class WireListTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetConfigDefaults();
        EMSetup::Config.Zheight = 0.0;
        wires.connectlist = &joints;
        WireList::SelectedWire = nullptr;
    }
    void TearDown() override {
        joints.Clear();
        ground.Clear();
        wires.Clear();
        SetConfigDefaults();
    }
    Wire* Add(Wire* w) {
        EXPECT_TRUE(wires.AddWire(w));
        return w;
    }
    WireList wires;
    ConnectList joints;
    GNDConnectList ground;
};

// A from (0,0,0) to (0,0,1); B placed so that one end pairing touches.
TEST_F(WireListTest, EveryEndPairingGivesOneJunction) {
    struct Case {
        Point3Dd b1, b2;
        TConnection newEnd, oldEnd;
    };
    const Case cases[] = {
        {{0, 0, 0}, {1, 0, 0}, START, START},
        {{1, 0, 1}, {0, 0, 1}, END, END},
        {{0, 0, 1}, {0, 0, 2}, START, END},
        {{1, 0, 0}, {0, 0, 0}, END, START},
        // Just inside the tolerance, along a slanted offset.
        {{0.6 * kTol, 0.0, 1.0 + 0.79 * kTol}, {0, 1, 1}, START, END},
    };
    for (const auto& c : cases) {
        Wire* a = Add(Line({0, 0, 0}, {0, 0, 1}));
        Wire* b = Add(Line(c.b1, c.b2));
        EXPECT_EQ(Junctions(joints), (std::vector<Junction>{{b, c.newEnd, a, c.oldEnd}}));
        TearDown();
        SetUp();
    }
}

TEST_F(WireListTest, EndsJustOutsideTheToleranceStayApart) {
    Add(Line({0, 0, 0}, {0, 0, 1}));
    Add(Line({0, 0, 1.0 + 1.01 * kTol}, {0, 0, 2}));  // beyond A's end
    Add(Line({1.01 * kTol, 0, 0}, {1, 1, 1}));        // beside A's start
    EXPECT_EQ(joints.AllConnects, 0);
    EXPECT_EQ(joints.location, nullptr);
}

TEST_F(WireListTest, ToleranceUsesBothWiresRadii) {
    // 0.05 (1 mm + 3 mm) = 0.2 mm: a gap of 0.15 mm joins a thick wire to a thin one.
    Wire* a = Add(Line({0, 0, 0}, {0, 0, 1}, 3, 1e-3));
    Wire* b = Add(Line({0, 0, 1.00015}, {0, 0, 2}, 3, 3e-3));
    EXPECT_EQ(Junctions(joints), (std::vector<Junction>{{b, START, a, END}}));
}

TEST_F(WireListTest, StartsMeetingAtOnePointGiveOneJunctionFewerThanWires) {
    Wire* a = Add(Line({0, 0, 0}, {1, 0, 0}));
    Wire* b = Add(Line({0, 0, 0}, {0, 1, 0}));
    Wire* c = Add(Line({0, 0, 0}, {0, 0, 1}));
    EXPECT_EQ(Junctions(joints), (std::vector<Junction>{{b, START, a, START}, {c, START, a, START}}));
    EXPECT_EQ(joints.AllConnects, 2);
}

TEST_F(WireListTest, StartToStartIsSearchedBeforeStartToEnd) {
    // The new wire's start touches A's end (listed first) and B's start (listed later).
    Add(Line({-1, 0, 0}, {0, 0, 0}));
    Wire* b = Add(Line({0, 0, 0}, {0, 1, 0}));
    Wire* c = Add(Line({0, 0, 0}, {0, 0, 1}));
    const auto j = Junctions(joints);
    ASSERT_EQ(j.size(), 2u);  // (B, A) and then the new wire's single junction
    EXPECT_EQ(j[1], (Junction{c, START, b, START}));
}

TEST_F(WireListTest, EachNewEndGetsOneJunctionAtMost) {
    // A closed chain of three wires: the last one touches at both ends.
    Wire* a = Add(Line({0, 0, 0}, {1, 0, 0}));
    Wire* b = Add(Line({1, 0, 0}, {0, 1, 0}));
    Wire* c = Add(Line({0, 1, 0}, {0, 0, 0}));
    EXPECT_EQ(Junctions(joints),
              (std::vector<Junction>{{b, START, a, END}, {c, START, b, END}, {c, END, a, START}}));
    // A fourth wire along A touches A at both of its ends, and B's start too:
    // start-start and end-end win, the start-end search is not needed.
    Wire* d = Add(Line({0, 0, 0}, {1, 0, 0}));
    const auto j = Junctions(joints);
    ASSERT_EQ(j.size(), 5u);
    EXPECT_EQ(j[3], (Junction{d, START, a, START}));
    EXPECT_EQ(j[4], (Junction{d, END, a, END}));
}

TEST_F(WireListTest, WireShorterThanTheToleranceRecordsItsStartTwice) {
    Wire* a = Add(Line({0, 0, 0}, {0, 0, 1}));
    Wire* tiny = Add(Line({0, 0, 0}, {0, 0, 0.5 * kTol}));
    // Both ends touch A's start; Connection::Put tests the start point first.
    EXPECT_EQ(Junctions(joints), (std::vector<Junction>{{tiny, START, a, START}, {tiny, START, a, START}}));
}

TEST_F(WireListTest, ClosedWiresJoinWithTheirStartOnly) {
    for (TWire kind : {CIRCLE, ELLIPSE}) {
        Wire* a = Add(Line({0, 0, 0}, {0, 0, 1}));
        // The far point touches A's end, the start touches A's start.
        Wire* loop = Add(Closed(kind, {0, 0, 0}, {0, 0, 1}));
        EXPECT_EQ(Junctions(joints), (std::vector<Junction>{{loop, START, a, START}})) << kind;
        // Nothing joins at the closed wire's far point, and only its start is grounded.
        EMSetup::Config.Zheight = 1.0;
        wires.AddAllGNDConnect(&ground);
        EXPECT_EQ(ground.AllGND, 1) << kind;  // A's end only
        EXPECT_EQ(ground.location->wire, a);
        TearDown();
        SetUp();
    }
}

TEST_F(WireListTest, GroundJunctionsAtTheHeightTolerance) {
    struct Case {
        double zheight;
        double offsetInRadii;  // distance of the wire end from the plane
        bool grounded;
    };
    const Case cases[] = {
        {0.0, 0.04, true}, {0.0, 0.05, false},        {0.0, -0.049, true},
        {-2.5, 0.0, true}, {-2.5, 0.99 * 0.05, true}, {-2.5, 1.01 * 0.05, false},
    };
    for (const auto& c : cases) {
        EMSetup::Config.Zheight = c.zheight;
        const double z = c.zheight + c.offsetInRadii * kR;
        Wire* w = Add(Line({0, 0, z}, {0, 0, z + 1}));
        ground.Clear();
        EXPECT_TRUE(wires.AddAllGNDConnect(&ground));
        ASSERT_EQ(ground.AllGND, c.grounded ? 1 : 0) << c.zheight << " " << c.offsetInRadii;
        if (c.grounded) {
            EXPECT_EQ(ground.location->wire, w);
            EXPECT_EQ(ground.location->WirePoint, START);
        }
        TearDown();
        SetUp();
    }
}

TEST_F(WireListTest, GroundJunctionsInListOrderWithoutEmptyingFirst) {
    // A vertical wire standing on the ground, a wire lying on it, one in the air.
    Wire* up = Add(Line({0, 0, 0}, {0, 0, 1}));
    Wire* flat = Add(Line({1, 0, 0}, {2, 0, 0}));
    Add(Line({0, 0, 1}, {0, 0, 2}));
    Wire* down = Add(Line({3, 0, 1}, {3, 0, 0}));
    EXPECT_TRUE(wires.AddAllGNDConnect(&ground));
    std::vector<std::pair<const Wire*, TConnection>> got;
    for (GNDConnection* g = ground.location; g != nullptr; g = g->Next)
        got.emplace_back(g->wire, g->WirePoint);
    EXPECT_EQ(got, (std::vector<std::pair<const Wire*, TConnection>>{
                       {up, START}, {flat, START}, {flat, END}, {down, END}}));
    EXPECT_EQ(ground.AllGND, 4);
    EXPECT_TRUE(wires.AddAllGNDConnect(&ground));  // appends again
    EXPECT_EQ(ground.AllGND, 8);
    ground.Clear();
    EXPECT_EQ(ground.AllGND, 0);
    EXPECT_EQ(ground.location, nullptr);
}

// Wire ends that meet on the ground are joined to one another already: one
// ground junction serves them all, held by the first grounded end of the
// list, the others named in its Sharing. A ground junction of each would
// leave a current down one wire, through the ground and up another, that
// nothing determines.
TEST_F(WireListTest, WireEndsMeetingOnTheGroundShareOneGroundJunction) {
    struct Spec {
        Point3Dd a, b;
        double r;
    };
    // A ground junction: the position and end of its holder, then those of the ends sharing it.
    using End = std::pair<int, TConnection>;
    using Held = std::pair<End, std::vector<End>>;
    struct Case {
        const char* name;
        std::vector<Spec> wires;
        std::vector<Held> want;
    };
    const double off = 0.3 * kTol;  // inside both the joining and the grounding tolerance
    const Case cases[] = {
        {"loop on a stake",
         {{{0, 0, 0}, {5, 0, 1.5}, kR}, {{0, 0, 0}, {-5, 0, 1.5}, kR}, {{5, 0, 1.5}, {-5, 0, 1.5}, kR}},
         {{{0, START}, {{1, START}}}}},
        {"reversed", {{{5, 0, 1.5}, {0, 0, 0}, kR}, {{-5, 0, 1.5}, {0, 0, 0}, kR}}, {{{0, END}, {{1, END}}}}},
        {"start meets end",
         {{{5, 0, 1.5}, {0, 0, 0}, kR}, {{0, 0, 0}, {-5, 0, 1.5}, kR}},
         {{{0, END}, {{1, START}}}}},
        {"three wires",
         {{{0, 0, 0}, {1, 0, 1}, kR}, {{0, 0, 0}, {0, 1, 1}, kR}, {{-1, -1, 1}, {0, 0, 0}, kR}},
         {{{0, START}, {{1, START}, {2, END}}}}},
        {"offset foot, other radius",
         {{{0, 0, 0}, {1, 0, 1}, kR}, {{off, 0, 0.5 * off}, {-1, 0, 1}, 2 * kR}},
         {{{0, START}, {{1, START}}}}},
        {"chain lying on the ground",
         {{{0, 0, 0}, {1, 0, 0}, kR}, {{1, 0, 0}, {2, 0, 0}, kR}},
         {{{0, START}, {}}, {{0, END}, {{1, START}}}, {{1, END}, {}}}},
        // Grounded apart, or joined above the ground: a ground junction each.
        {"feet apart",
         {{{0, 0, 0}, {1, 0, 1}, kR}, {{3 * kTol, 0, 0}, {-1, 0, 1}, kR}},
         {{{0, START}, {}}, {{1, START}, {}}}},
        {"joined above",
         {{{0, 0, 1}, {1, 0, 2}, kR}, {{0, 0, 1}, {-1, 0, 2}, kR}, {{0, 0, 0}, {0, 0, 1}, kR}},
         {{{2, START}, {}}}},
        {"single wire", {{{0, 0, 0}, {0, 0, 1}, kR}}, {{{0, START}, {}}}},
    };
    for (const Case& c : cases) {
        std::vector<Wire*> listed;
        for (const Spec& w : c.wires) listed.push_back(Add(Line(w.a, w.b, 3, w.r)));
        auto position = [&](const Wire* w) {
            return static_cast<int>(std::find(listed.begin(), listed.end(), w) - listed.begin());
        };
        ASSERT_TRUE(wires.AddAllGNDConnect(&ground)) << c.name;
        std::vector<Held> got;
        for (GNDConnection* g = ground.location; g != nullptr; g = g->Next) {
            Held h{{position(g->wire), g->WirePoint}, {}};
            for (const GroundedEnd& e : g->Sharing) h.second.emplace_back(position(e.wire), e.end);
            got.push_back(h);
        }
        EXPECT_EQ(got, c.want) << c.name;
        EXPECT_EQ(ground.AllGND, c.want.size()) << c.name;
        TearDown();
        SetUp();
    }
}

// A small frame of wires meeting in every end pairing, a star and a loose wire.
std::vector<Wire*> Frame() {
    return {Line({0, 0, 0}, {1, 0, 0}), Line({1, 0, 0}, {1, 1, 0}),           Line({0, 1, 0}, {1, 1, 0}),
            Line({0, 0, 0}, {0, 1, 0}), Line({0.5, 0.5, 1}, {0, 0, 0}),       Line({1, 1, 0}, {0.5, 0.5, 1}),
            Line({5, 5, 5}, {6, 6, 6}), Closed(CIRCLE, {6, 6, 6}, {0, 1, 0}), Line({1, 0, 0}, {0, 1, 0})};
}

TEST_F(WireListTest, RebuildingAllJunctionsRepeatsTheIncrementalOnes) {
    for (Wire* w : Frame()) Add(w);
    const auto incremental = Junctions(joints);
    EXPECT_GE(incremental.size(), 8u);
    ConnectList rebuilt;
    EXPECT_TRUE(rebuilt.AddAllConnect(&wires));
    EXPECT_EQ(Junctions(rebuilt), incremental);
    EXPECT_EQ(rebuilt.AllConnects, joints.AllConnects);
}

TEST_F(WireListTest, RebuildingFindsJunctionsOfWiresWithoutUnknowns) {
    // The first wire carries every unknown of the list; the second has none
    // of its own but still meets the first.
    Wire* a = Add(Line({0, 0, 0}, {0, 0, 1}, 5));
    Wire* b = Add(Line({0, 0, 1}, {0, 0, 2}, 0));
    ASSERT_EQ(wires.AllSeg, a->Segments);
    ConnectList rebuilt;
    EXPECT_TRUE(rebuilt.AddAllConnect(&wires));
    EXPECT_EQ(Junctions(rebuilt), (std::vector<Junction>{{b, START, a, END}}));
    // A single wire has nothing to join.
    WireList one;
    one.connectlist = &rebuilt;
    rebuilt.Clear();
    ASSERT_TRUE(one.AddWire(Line({0, 0, 0}, {0, 0, 1})));
    EXPECT_TRUE(rebuilt.AddAllConnect(&one));
    EXPECT_EQ(rebuilt.AllConnects, 0);
}

TEST_F(WireListTest, CountsFollowAddAndDelete) {
    Wire* a = Add(Line({0, 0, 0}, {0, 0, 1}, 3));
    Wire* b = Add(Line({0, 0, 1}, {0, 0, 2}, 5));
    Wire* c = Add(Line({0, 0, 2}, {0, 0, 3}, 7));
    EXPECT_EQ(wires.AllSeg, 15);
    EXPECT_EQ(joints.AllConnects, 2);
    b->PutLoad(new Load{}, 1);
    b->PutSource(new Source{}, 2);

    WireList::SelectedWire = b;
    EXPECT_TRUE(wires.DelWire(&joints));
    EXPECT_EQ(WireList::SelectedWire, nullptr);  // no dangling selection
    EXPECT_EQ(wires.AllSeg, 10);
    EXPECT_EQ(wires.location, a);
    EXPECT_EQ(a->Next, c);
    EXPECT_EQ(joints.AllConnects, 0);  // A and C no longer meet
    EXPECT_EQ(joints.location, nullptr);

    WireList::SelectedWire = a;  // the head
    EXPECT_TRUE(wires.DelWire(&joints));
    EXPECT_EQ(wires.location, c);
    EXPECT_EQ(wires.AllSeg, 7);
    WireList::SelectedWire = c;
    EXPECT_TRUE(wires.DelWire(&joints));
    EXPECT_EQ(wires.location, nullptr);
    EXPECT_EQ(wires.AllSeg, 0);
    EXPECT_EQ(joints.AllConnects, 0);
}

TEST_F(WireListTest, DeletingKeepsTheOtherJunctionsInOrder) {
    std::vector<Wire*> frame = Frame();
    for (Wire* w : frame) Add(w);
    WireList::SelectedWire = frame[6];  // the loose wire
    EXPECT_TRUE(wires.DelWire(&joints));
    // The same model built without it gives the same junctions.
    WireList again;
    ConnectList againJoints;
    again.connectlist = &againJoints;
    std::vector<Wire*> other = Frame();
    other[6]->Delete();
    other.erase(other.begin() + 6);
    for (Wire* w : other) ASSERT_TRUE(again.AddWire(w));
    const auto got = Junctions(joints);
    const auto want = Junctions(againJoints);
    ASSERT_EQ(got.size(), want.size());
    auto index = [](const WireList& l, const Wire* w) {
        int i = 0;
        for (const Wire* p = l.location; p != nullptr; p = p->Next, ++i)
            if (p == w) return i;
        return -1;
    };
    for (std::size_t k = 0; k < got.size(); ++k) {
        EXPECT_EQ(index(wires, std::get<0>(got[k])), index(again, std::get<0>(want[k])));
        EXPECT_EQ(std::get<1>(got[k]), std::get<1>(want[k]));
        EXPECT_EQ(index(wires, std::get<2>(got[k])), index(again, std::get<2>(want[k])));
        EXPECT_EQ(std::get<3>(got[k]), std::get<3>(want[k]));
    }
}

TEST_F(WireListTest, DeletingAWireThatIsNotListedChangesNothing) {
    Add(Line({0, 0, 0}, {0, 0, 1}));
    Add(Line({0, 0, 1}, {0, 0, 2}));
    Linear* stranger = Line({0, 0, 0}, {0, 0, 1});
    WireList::SelectedWire = stranger;
    EXPECT_TRUE(wires.DelWire(&joints));
    EXPECT_EQ(wires.AllSeg, 6);
    EXPECT_EQ(joints.AllConnects, 1);
    WireList::SelectedWire = nullptr;
    EXPECT_TRUE(wires.DelWire(&joints));
    EXPECT_EQ(wires.AllSeg, 6);
    stranger->Delete();
}

TEST_F(WireListTest, CountsAreRefusedPast65535NeverWrapped) {
    // Unknowns.
    Wire* big = Add(Line({0, 0, 0}, {0, 0, 1}, 65535));
    Linear* more = Line({0, 0, 1}, {0, 0, 2}, 1);
    EXPECT_FALSE(wires.AddWire(more));
    EXPECT_EQ(wires.AllSeg, 65535);
    EXPECT_EQ(big->Next, nullptr);
    EXPECT_EQ(joints.AllConnects, 0);  // a refused wire leaves no junction behind
    more->Put(0, CIRCULAR, kR, 0, 0, 1, 1, 0);
    more->Put_0(0, 0, 1, 0, 0, 2, true);
    EXPECT_TRUE(wires.AddWire(more));  // no unknowns of its own: it fits
    EXPECT_EQ(joints.AllConnects, 1);

    // Junctions.
    joints.AllConnects = 65535;
    Linear* touching = Line({0, 0, 2}, {0, 0, 3}, 0);
    EXPECT_FALSE(wires.AddWire(touching));
    EXPECT_EQ(joints.AllConnects, 65535);
    auto* c = new Connection;
    EXPECT_FALSE(joints.AddConnect(c));  // not taken: still ours
    delete c;
    joints.AllConnects = 1;
    EXPECT_TRUE(wires.AddWire(touching));

    // Ground junctions: three ends on the ground, room for one.
    EXPECT_TRUE(wires.AddWire(Line({2, 0, 0}, {3, 0, 0}, 0)));
    ground.AllGND = 65534;
    EXPECT_FALSE(wires.AddAllGNDConnect(&ground));
    EXPECT_EQ(ground.AllGND, 65535);
    auto* g = new GNDConnection;
    EXPECT_FALSE(ground.AddConnect(g));
    delete g;
}

TEST_F(WireListTest, RefusedAndRepeatedWiresAreNotTaken) {
    Wire* a = Add(Line({0, 0, 0}, {0, 0, 1}));
    EXPECT_FALSE(wires.AddWire(a));  // already listed: the list must not turn into a cycle
    EXPECT_FALSE(wires.AddWire(nullptr));
    EXPECT_EQ(a->Next, nullptr);
    EXPECT_EQ(wires.AllSeg, 3);
    // Without a junction list a wire's junctions would be lost: refused.
    WireList unlinked;
    Linear* lone = Line({5, 0, 0}, {6, 0, 0});
    EXPECT_FALSE(unlinked.AddWire(lone));
    EXPECT_EQ(unlinked.location, nullptr);
    EXPECT_EQ(unlinked.AllSeg, 0);
    lone->Delete();
}

TEST_F(WireListTest, AnteriorWrapsAroundAndIgnoresStrangers) {
    Wire* a = Add(Line({0, 0, 0}, {0, 0, 1}));
    Wire* b = Add(Line({5, 0, 0}, {5, 0, 1}));
    Wire* c = Add(Line({9, 0, 0}, {9, 0, 1}));
    EXPECT_EQ(wires.Anterior(a), c);
    EXPECT_EQ(wires.Anterior(b), a);
    EXPECT_EQ(wires.Anterior(c), b);
    Linear* stranger = Line({0, 0, 0}, {0, 0, 1});
    EXPECT_EQ(wires.Anterior(stranger), nullptr);
    stranger->Delete();
}

TEST_F(WireListTest, CurrentOnSegmentNumbersWireByWire) {
    Wire* a = Add(Line({0, 0, 0}, {0, 0, 1}, 2));
    Wire* b = Add(Line({5, 0, 0}, {5, 0, 1}, 3));
    const dComplex iv[] = {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}};
    EXPECT_EQ(CurrentOnSegment(&wires, iv, a, 1).r, 1.0);
    EXPECT_EQ(CurrentOnSegment(&wires, iv, b, 0).r, 2.0);
    EXPECT_EQ(CurrentOnSegment(&wires, iv, b, 2).r, 4.0);
}

TEST_F(WireListTest, ClearEmptiesTheLiveListsWhichStayUsable) {
    for (Wire* w : Frame()) Add(w);
    wires.location->PutLoad(new Load{}, 0);
    WireList::SelectedWire = wires.location;
    wires.Clear();
    EXPECT_EQ(wires.location, nullptr);
    EXPECT_EQ(wires.AllSeg, 0);
    EXPECT_EQ(WireList::SelectedWire, nullptr);
    joints.Clear();
    Wire* a = Add(Line({0, 0, 0}, {0, 0, 1}));
    Wire* b = Add(Line({0, 0, 1}, {0, 0, 2}));
    EXPECT_EQ(Junctions(joints), (std::vector<Junction>{{b, START, a, END}}));
}

// ---- The rebuild against the plain search over all earlier wires ----

// The junctions of the whole list found by walking, for every wire, all the
// wires before it: the four searches in their order, each taking the first
// wire in list order. The rebuild must give exactly these, in this order.
std::vector<Junction> AllPairsJunctions(const WireList& list) {
    std::vector<Wire*> v;
    for (Wire* w = list.location; w != nullptr; w = w->Next) v.push_back(w);
    std::vector<Junction> out;
    auto first = [&](std::size_t limit, const Point3Dd& p, double r, TConnection end) -> Wire* {
        for (std::size_t j = 0; j < limit; ++j)
            if (Peq(p, r, end == START ? v[j]->p1 : v[j]->p2, v[j]->radius)) return v[j];
        return nullptr;
    };
    auto add = [&](Wire* node, const Point3Dd& p, Wire* other) {
        Connection c;
        c.Put(p, node->radius, *node, *other);
        out.emplace_back(c.wire1, c.WirePoint1, c.wire2, c.WirePoint2);
    };
    for (std::size_t i = 1; i < v.size(); ++i) {
        Wire* w = v[i];
        const bool closed = w->twire == CIRCLE || w->twire == ELLIPSE;
        Wire* ss = first(i, w->p1, w->radius, START);
        if (ss) add(w, w->p1, ss);
        Wire* ee = closed ? nullptr : first(i, w->p2, w->radius, END);
        if (ee) add(w, w->p2, ee);
        if (!ss)
            if (Wire* se = first(i, w->p1, w->radius, END)) add(w, w->p1, se);
        if (!closed && !ee)
            if (Wire* es = first(i, w->p2, w->radius, START)) add(w, w->p2, es);
    }
    return out;
}

// A wire for the junction searches, which read only its ends, its radius and
// whether it is closed; the ends are set as they stand, even when no curve
// could be built through them.
Wire* Ends(Point3Dd a, Point3Dd b, double r, TWire kind = LINE) {
    Linear* w = Line({0, 0, 0}, {1, 0, 0}, 1, r);
    w->p1 = a;
    w->p2 = b;
    w->twire = kind;
    return w;
}

struct Geometry {
    const char* name;
    std::function<std::vector<Wire*>(std::mt19937&)> make;
};

// Points on a coarse lattice, many of them shared, nudged by a fraction of
// the joining tolerance: some just inside it, some just outside.
std::vector<Wire*> LatticeWires(std::mt19937& g, double spacing, double offset, int count) {
    std::uniform_int_distribution<int> node(0, 4);
    std::uniform_real_distribution<double> nudge(-1.5, 1.5);
    const double radii[4] = {kR, 2 * kR, 0.25 * kR, kR};
    std::uniform_int_distribution<int> pick(0, 3), kind(0, 9);
    auto point = [&](double r) {
        const double t = 0.05 * 2 * r;
        return Point3Dd{offset + spacing * node(g) + t * nudge(g), offset + spacing * node(g) + t * nudge(g),
                        offset + spacing * node(g) + t * nudge(g)};
    };
    std::vector<Wire*> v;
    for (int i = 0; i < count; ++i) {
        const double r = radii[pick(g)];
        const int k = kind(g);
        const Point3Dd a = point(r);
        // A few closed wires and a few wires shorter than the tolerance.
        v.push_back(Ends(a, k == 0 ? a : point(r), r, k == 1 ? CIRCLE : k == 2 ? ELLIPSE : LINE));
    }
    return v;
}

const Geometry kGeometries[] = {
    {"RandomLattice", [](std::mt19937& g) { return LatticeWires(g, 0.1, 0.0, 400); }},
    {"LatticeFarFromTheOrigin", [](std::mt19937& g) { return LatticeWires(g, 0.1, 1e7, 300); }},
    // Every end on a face of the cells that a search by cells of about the
    // radius would use, where a point and its neighbour fall on either side.
    {"EndsOnCellFaces",
     [](std::mt19937& g) {
         std::uniform_int_distribution<int> k(-3, 3);
         std::uniform_real_distribution<double> f(0.5, 2.0);
         std::vector<Wire*> v;
         for (int i = 0; i < 300; ++i) {
             const double s = kR * f(g);
             const Point3Dd a{s * k(g), s * k(g), s * k(g)};
             const Point3Dd b{a.x + 0.1 * kR * k(g), a.y, a.z + 0.099 * kR * k(g)};
             v.push_back(Ends(a, b, kR));
         }
         return v;
     }},
    // A star of many wires on one point, as in a radial ground screen.
    {"StarOfManyWires",
     [](std::mt19937& g) {
         std::uniform_real_distribution<double> d(-1, 1);
         std::vector<Wire*> v;
         for (int i = 0; i < 300; ++i) {
             const Point3Dd far{d(g), d(g), d(g)};
             v.push_back(i % 2 ? Ends({0, 0, 0}, far, kR) : Ends(far, {0, 0, 0}, kR));
         }
         return v;
     }},
    // One fat wire among thin ones: its tolerance reaches far beyond theirs.
    {"RadiiOverManyOrders",
     [](std::mt19937& g) {
         std::uniform_int_distribution<int> node(0, 3);
         std::uniform_real_distribution<double> e(-9, -1);
         std::vector<Wire*> v;
         for (int i = 0; i < 300; ++i) {
             const double r = std::pow(10.0, e(g));
             v.push_back(Ends({0.01 * node(g), 0.003 * node(g), 0}, {0.01 * node(g), 0, 0.002 * node(g)}, r));
         }
         return v;
     }},
    // Coordinates at the edge of the double range, ends that are not finite,
    // and radii that are zero, negative or not a number: all touch nothing,
    // or touch exactly as the plain search says.
    {"ExtremeValues",
     [](std::mt19937& g) {
         const double inf = std::numeric_limits<double>::infinity();
         const double nan = std::numeric_limits<double>::quiet_NaN();
         const double big = std::numeric_limits<double>::max();
         const Point3Dd pts[] = {{0, 0, 0},   {big, 0, 0},   {-big, big, 0}, {inf, 0, 0},
                                 {nan, 0, 0}, {1e300, 1, 1}, {1e-300, 0, 0}, {0, 0, 1e-3}};
         const double radii[] = {kR, 0.0, -kR, nan, 1e300, 1e-300};
         std::uniform_int_distribution<int> p(0, 7), r(0, 5);
         std::vector<Wire*> v;
         for (int i = 0; i < 200; ++i) v.push_back(Ends(pts[p(g)], pts[p(g)], radii[r(g)]));
         return v;
     }},
    // An infinite radius touches every finite point.
    {"InfiniteRadius",
     [](std::mt19937& g) {
         std::vector<Wire*> v = LatticeWires(g, 0.1, 0.0, 50);
         v.insert(v.begin() + 10, Ends({0, 0, 0}, {1, 1, 1}, std::numeric_limits<double>::infinity()));
         return v;
     }},
};

void PrintTo(const Geometry& g, std::ostream* os) { *os << g.name; }

class JunctionRebuild : public ::testing::TestWithParam<Geometry> {};

TEST_P(JunctionRebuild, GivesTheJunctionsOfThePlainSearchInItsOrder) {
    SetConfigDefaults();
    for (unsigned seed = 1; seed <= 5; ++seed) {
        std::mt19937 g(seed);
        WireList wires;
        ConnectList joints;
        wires.connectlist = &joints;
        // Linked directly: adding them one by one would walk the same plain search.
        Wire* tail = nullptr;
        for (Wire* w : GetParam().make(g)) {
            w->Next = nullptr;
            (tail ? tail->Next : wires.location) = w;
            tail = w;
        }
        const std::vector<Junction> expected = AllPairsJunctions(wires);
        ASSERT_TRUE(joints.AddAllConnect(&wires));
        EXPECT_EQ(Junctions(joints), expected) << GetParam().name << " seed " << seed;
        EXPECT_EQ(joints.AllConnects, expected.size());
        // Appending a rebuild to a list that already holds junctions keeps them first.
        ASSERT_TRUE(joints.AddAllConnect(&wires));
        std::vector<Junction> twice = expected;
        twice.insert(twice.end(), expected.begin(), expected.end());
        EXPECT_EQ(Junctions(joints), twice) << GetParam().name << " seed " << seed;
        joints.Clear();
        wires.Clear();
        // Adding the same wires one by one finds the same junctions too.
        std::mt19937 again(seed);
        for (Wire* w : GetParam().make(again)) ASSERT_TRUE(wires.AddWire(w));
        EXPECT_EQ(Junctions(joints), AllPairsJunctions(wires)) << GetParam().name << " seed " << seed;
        joints.Clear();
        wires.Clear();
    }
}

// A curve whose two ends lie within the joining tolerance of each other (a
// loop written as one arc) is joined end to start, as two wires whose ends
// meet are, when its end meets no other wire; the plain search, the indexed
// rebuild and the first wire of a list all find it. A straight wire's ends
// never meet.
TEST(OwnEnds, OfACurveWithinTheToleranceAreJoined) {
    SetConfigDefaults();
    const double r = 0.001;
    const Point3Dd start{0.5, 0, 0}, end{0.5, 0, -0.00009};  // 0.09 mm apart, the tolerance 0.1 mm
    for (const bool alone : {true, false}) {
        WireList wires;
        ConnectList joints;
        wires.connectlist = &joints;
        Wire* loop = Ends(start, end, r, ARC);
        Wire* other = alone ? nullptr : Ends({3, 0, 0}, {4, 0, 0}, r);
        if (other != nullptr) {
            ASSERT_TRUE(wires.AddWire(other));
        }
        ASSERT_TRUE(wires.AddWire(loop));
        const std::vector<Junction> own{{loop, END, loop, START}};
        EXPECT_EQ(Junctions(joints), own);
        joints.Clear();
        ASSERT_TRUE(joints.AddAllConnect(&wires));
        EXPECT_EQ(Junctions(joints), own);
        joints.Clear();
        wires.Clear();
    }
    // Apart beyond the tolerance, straight, or with its end joined to
    // another wire: no junction of its own.
    struct Case {
        Point3Dd end;
        TWire kind;
        bool otherAtTheEnd;
    };
    for (const Case& c :
         {Case{{0.5, 0, -0.0001}, ARC, false}, Case{end, LINE, false}, Case{end, ARC, true}}) {
        WireList wires;
        ConnectList joints;
        wires.connectlist = &joints;
        Wire* other = c.otherAtTheEnd ? Ends(c.end, {1, 1, 1}, r) : nullptr;
        if (other != nullptr) {
            ASSERT_TRUE(wires.AddWire(other));
        }
        Wire* loop = Ends(start, c.end, r, c.kind);
        ASSERT_TRUE(wires.AddWire(loop));
        for (const Junction& j : Junctions(joints)) EXPECT_NE(std::get<0>(j), std::get<2>(j));
        joints.Clear();
        wires.Clear();
    }
}

INSTANTIATE_TEST_SUITE_P(Geometries, JunctionRebuild, ::testing::ValuesIn(kGeometries),
                         [](const ::testing::TestParamInfo<Geometry>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
