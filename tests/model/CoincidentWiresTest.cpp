// The merge of wires that lie on each other, and the search for wires that
// lie on each other in part, on models built with the model classes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "EMMath64/Geometry.h"
#include "model/CoincidentWires.h"
#include "model/CurvedWires.h"
#include "model/LoadImpedance.h"
#include "model/SpatialIndex.h"
#include "support/WireModel.h"

namespace {

// Whether the two ends are joined, directly or through other junctions.
bool Joined(const zt::Model& m, const Wire* a, TConnection ea, const Wire* b, TConnection eb) {
    const std::vector<Wire*> wires = m.WireVector();
    auto end = [&](const Wire* w, TConnection e) {
        for (std::size_t i = 0; i < wires.size(); ++i)
            if (wires[i] == w) return 2 * i + (e == START ? 0 : 1);
        return std::size_t{0};
    };
    UnionFind u(2 * wires.size());
    for (const Connection* c = m.connects.location; c != nullptr; c = c->Next)
        u.Join(end(c->wire1, c->WirePoint1), end(c->wire2, c->WirePoint2));
    return u.Same(end(a, ea), end(b, eb));
}

TEST(MergeCoincidentWires, KeptWireMeetsTheJointsOfTheCopyItReplaces) {
    // A chain of three wires whose middle one is written twice: the first
    // copy joined to the lower wire only, the second (thicker, 0.5 mm off)
    // to the upper wire only. The thicker is kept and, moved by 0.5 mm at
    // its lower end, meets both.
    zt::Model m;
    Wire* low = m.AddLine({0, 0, -1}, {0, 0, 0}, 3, 0.001);
    Wire* copyA = m.AddLine({0, 0, 0}, {0, 0, 1}, 5, 0.001);
    Wire* copyB = m.AddLine({0.0005, 0, 0}, {0.0005, 0, 1}, 5, 0.0011);
    Wire* high = m.AddLine({0.0005, 0, 1}, {0.0005, 0, 2}, 3, 0.001);
    ASSERT_TRUE(Joined(m, low, END, copyA, START));
    ASSERT_FALSE(Joined(m, low, END, copyB, START));
    const std::vector<CoincidentGroup> groups = FindCoincidentWires(m.wires, m.connects, false);
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0].kept, copyB);
    ASSERT_EQ(groups[0].dropped.size(), 1u);
    EXPECT_EQ(groups[0].dropped[0], copyA);
    EXPECT_FALSE(MergeCoincidentWires(m.wires, m.connects, groups, false).has_value());
    ASSERT_EQ(m.WireVector().size(), 3u);
    EXPECT_TRUE(Joined(m, low, END, copyB, START));
    EXPECT_TRUE(Joined(m, copyB, END, high, START));
}

TEST(MergeCoincidentWires, CopiesJoinedToWiresWithinTheRadiusOfEachOtherKeepBothJoints) {
    // Both copies joined at their lower ends, to two wires 0.5 mm apart that
    // do not meet, within the 1 mm radius: the ends of the straight wires
    // move onto one point (the first in (x, y, z) order of the wires that
    // stay in place), and both wires stay joined to the one conductor.
    zt::Model m;
    Wire* low = m.AddLine({0, 0, -1}, {0, 0, 0}, 3, 0.001);
    m.AddLine({0, 0, 0}, {0, 0, 1}, 5, 0.001);
    m.AddLine({0.0005, 0, 0}, {0.0005, 0, 1}, 5, 0.001);
    Wire* side = m.AddLine({0.0005, 0, 0}, {1, 0, 0}, 3, 0.001);
    ASSERT_FALSE(Joined(m, low, END, side, START));
    const std::vector<CoincidentGroup> groups = FindCoincidentWires(m.wires, m.connects, false);
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_FALSE(MergeCoincidentWires(m.wires, m.connects, groups, false).has_value());
    EXPECT_TRUE(Joined(m, low, END, groups[0].kept, START));
    EXPECT_TRUE(Joined(m, side, START, groups[0].kept, START));
    EXPECT_EQ(side->p1.x, 0.0);
    EXPECT_EQ(low->p2.x, 0.0);
}

TEST(MergeCoincidentWires, KeptWireStandsOnTheGroundWhereTheCopyDid) {
    // The copy that stands on the ground and the one 0.5 mm above it, the
    // latter thicker: the one joined to the ground is kept, in either order.
    for (const bool groundedFirst : {true, false}) {
        zt::Model m;
        const Point3Dd foot{0.2, 0, 0}, raised{0.2, 0, 0.0005}, top{0.2, 0, 0.24};
        Wire* a = nullptr;
        if (groundedFirst) a = m.AddLine(foot, top, 9, 0.002);
        m.AddLine(raised, top, 9, 0.0025);
        if (!groundedFirst) a = m.AddLine(foot, top, 9, 0.002);
        const std::vector<CoincidentGroup> groups = FindCoincidentWires(m.wires, m.connects, true);
        ASSERT_EQ(groups.size(), 1u);
        EXPECT_EQ(groups[0].kept, a) << (groundedFirst ? "grounded first" : "raised first");
        EXPECT_FALSE(MergeCoincidentWires(m.wires, m.connects, groups, true).has_value());
        EXPECT_TRUE(EndOnGround(*m.wires.location, START));
    }
}

// A load on one copy alone is bypassed; the same load on both stands in
// parallel; different loads at one place are no single load.
TEST(FindCoincidentWires, WiresChainedAtSmallAnglesAreOneConductorOnlyWithTheWireTheyLieAlong) {
    // Twenty radials of 3 mm radius, 2.5 m long, spread over 0.5 degree from
    // one hub on a vertical: neighbours lie within a radius of each other,
    // the outer ones end 21 mm (7 radii) apart. Each wire merged must lie
    // along the wire it is merged into, in either card order.
    const double r = 0.003;
    std::vector<std::vector<double>> keptByOrder;
    for (const bool reversedOrder : {false, true}) {
        zt::Model m;
        m.AddLine({0, 0, 0}, {0, 0, 0.3}, 10, 0.005);
        for (int n = 0; n < 20; ++n) {
            const int k = reversedOrder ? 19 - n : n;
            const double a = 0.5 * k / 19.0 * M_PI / 180.0;
            m.AddLine({0, 0, 0.3}, {2.5 * std::cos(a), 2.5 * std::sin(a), 0.3}, 8, r);
        }
        const std::vector<CoincidentGroup> groups = FindCoincidentWires(m.wires, m.connects, false);
        EXPECT_GT(groups.size(), 1u);
        std::vector<double> keptY;
        for (const CoincidentGroup& g : groups) {
            keptY.push_back(g.kept->p2.y);
            for (const Wire* d : g.dropped)
                EXPECT_LE(PointDistance(d->p2, g.kept->p2), r) << d->p2.y << " merged into " << g.kept->p2.y;
        }
        std::sort(keptY.begin(), keptY.end());
        keptByOrder.push_back(keptY);
    }
    // Which wires are kept does not depend on the card order.
    EXPECT_EQ(keptByOrder[0], keptByOrder[1]);
}

TEST(FindCoincidentWires, LoadsTakeTheirFateFromWhatTheOtherCopyCarries) {
    struct Case {
        const char* name;
        bool onFirst, onSecond;
        Load second;
        LoadFate fate;
    };
    const Load alike{IMPEDANCE, 50.0, 0.0, 13, nullptr};
    // A fixed impedance beside it: one fixed impedance stands for the two.
    const Load fixed{IMPEDANCE, 70.0, 20.0, 13, nullptr};
    // A series circuit of R, L and C beside it: no one load does.
    const Load series{RLC_SERIES, 70.0, packFloats(1e-6f, 1e-12f), 13, nullptr};
    for (const Case& c : {Case{"first only", true, false, alike, LoadFate::BYPASSED},
                          Case{"second only", false, true, alike, LoadFate::BYPASSED},
                          Case{"both alike", true, true, alike, LoadFate::PARALLEL},
                          Case{"both fixed impedances", true, true, fixed, LoadFate::PARALLEL},
                          Case{"a series circuit beside", true, true, series, LoadFate::DIFFERENT}}) {
        zt::Model m;
        Wire* first = m.AddLine({0, 0, 0}, {0, 0, 1}, 9, 0.001);
        // The second reversed and of 19 unknowns: node 2 of 9 and node 13
        // of 19 lie at one place, three tenths of the way from the first's
        // start.
        Wire* second = m.AddLine({0, 0, 1}, {0, 0, 0}, 19, 0.001);
        if (c.onFirst) first->PutLoad(new Load{IMPEDANCE, 50.0, 0.0, 2, nullptr}, 2);
        if (c.onSecond) second->PutLoad(new Load{c.second}, 13);
        const std::vector<CoincidentGroup> groups = FindCoincidentWires(m.wires, m.connects, false);
        ASSERT_EQ(groups.size(), 1u) << c.name;
        ASSERT_FALSE(groups[0].loads.empty()) << c.name;
        for (const GroupLoad& l : groups[0].loads)
            EXPECT_EQ(static_cast<int>(l.fate), static_cast<int>(c.fate)) << c.name;
    }
}

TEST(MergeCoincidentWires, LoadsInParallelBecomeHalfAndTheLowestConductivityStands) {
    zt::Model m;
    Wire* first = m.AddLine({0, 0, 0}, {0, 0, 1}, 9, 0.001, 0.0);
    Wire* second = m.AddLine({0, 0, 0}, {0, 0, 1}, 9, 0.001, 1.0e-6);
    first->PutLoad(new Load{INDUCTIVE, 50.0, 2e-6, 4, nullptr}, 4);
    second->PutLoad(new Load{INDUCTIVE, 50.0, 2e-6, 4, nullptr}, 4);
    const std::vector<CoincidentGroup> groups = FindCoincidentWires(m.wires, m.connects, false);
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_FALSE(MergeCoincidentWires(m.wires, m.connects, groups, false).has_value());
    const Wire* kept = m.wires.location;
    ASSERT_EQ(kept->Next, nullptr);
    ASSERT_NE(kept->Load1, nullptr);
    EXPECT_DOUBLE_EQ(kept->Load1->R, 25.0);
    EXPECT_DOUBLE_EQ(kept->Load1->Lx, 1e-6);
    EXPECT_EQ(kept->Resistivity, 1.0e-6);
}

TEST(MergeCoincidentWires, UnlikeParallelCircuitsBecomeTheOneCircuitOfTheirAdmittances) {
    // 1/R = 1/R1 + 1/R2, 1/L = 1/L1 + 1/L2, C = C1 + C2; an element given
    // as 0 is left out; three copies fold pair by pair.
    zt::Model m;
    Wire* a = m.AddLine({0, 0, 0}, {0, 0, 1}, 9, 0.001);
    Wire* b = m.AddLine({0, 0, 0}, {0, 0, 1}, 9, 0.001);
    Wire* c = m.AddLine({0, 0, 1}, {0, 0, 0}, 9, 0.001);
    a->PutLoad(new Load{RLC_PARALLEL, 300.0, packFloats(3e-6f, 0.0f), 4, nullptr}, 4);
    b->PutLoad(new Load{RLC_PARALLEL, 600.0, packFloats(6e-6f, 1e-12f), 4, nullptr}, 4);
    c->PutLoad(new Load{RLC_PARALLEL, 0.0, packFloats(0.0f, 2e-12f), 4, nullptr}, 4);
    const std::vector<CoincidentGroup> groups = FindCoincidentWires(m.wires, m.connects, false);
    ASSERT_EQ(groups.size(), 1u);
    ASSERT_EQ(groups[0].dropped.size(), 2u);
    for (const GroupLoad& l : groups[0].loads)
        EXPECT_EQ(static_cast<int>(l.fate), static_cast<int>(LoadFate::PARALLEL));
    EXPECT_FALSE(MergeCoincidentWires(m.wires, m.connects, groups, false).has_value());
    const Wire* kept = m.wires.location;
    ASSERT_EQ(kept->Next, nullptr);
    ASSERT_NE(kept->Load1, nullptr);
    EXPECT_EQ(kept->Load1->Next, nullptr);
    EXPECT_EQ(kept->Load1->tload, RLC_PARALLEL);
    EXPECT_NEAR(kept->Load1->R, 200.0, 1e-12);
    float L = 0.0f, C = 0.0f;
    unpackFloats(kept->Load1->Lx, L, C);
    EXPECT_NEAR(L, 2e-6, 1e-12);
    EXPECT_NEAR(C, 3e-12, 1e-18);
}

// Loads at one place on every copy of a wire stand in parallel. Where one
// record stands for them it is exact at every frequency: its impedance is
// 1 / sum(1 / Z) of theirs, whatever the order of the copies; where none
// does the copies are refused; loads whose admittances cancel, or leave one
// whose impedance lies beyond the range of a double, are the record of an
// open circuit; and where its record cannot hold it (a value below single
// precision) it is not held at any frequency.
enum class Outcome { EXACT, DIFFERENT, OPEN, UNHELD };

struct LoadSet {
    const char* name;
    std::vector<Load> loads;  // one per copy, Pos set by the test
    Outcome outcome;
};

Load Rec(TLoad kind, double R, double L, double C = 0.0) {
    const bool packed = kind == RLC_SERIES || kind == RLC_PARALLEL;
    return Load{kind, R, packed ? packFloats(static_cast<float>(L), static_cast<float>(C)) : L, 0, nullptr};
}

class LoadsOnCopies : public ::testing::TestWithParam<LoadSet> {};

TEST_P(LoadsOnCopies, CombineIntoOneExactRecordInEveryOrder) {
    const LoadSet& c = GetParam();
    const double frequencies[] = {1e6, 1.4e8, 3e9};
    std::vector<std::size_t> order(c.loads.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    do {
        zt::Model m;
        std::vector<Wire*> wires;
        for (std::size_t i = 0; i < order.size(); ++i) {
            // Every other copy reversed: node 4 of 9 is its middle either way.
            Wire* w = i % 2 == 0 ? m.AddLine({0, 0, 0}, {0, 0, 1}, 9, 0.001)
                                 : m.AddLine({0, 0, 1}, {0, 0, 0}, 9, 0.001);
            ASSERT_NE(w, nullptr);
            Load* l = new Load{c.loads[order[i]]};
            l->Pos = 4;
            w->PutLoad(l, 4);
        }
        const std::vector<CoincidentGroup> groups = FindCoincidentWires(m.wires, m.connects, false);
        ASSERT_EQ(groups.size(), 1u) << c.name;
        const LoadFate fate = c.outcome == Outcome::DIFFERENT ? LoadFate::DIFFERENT : LoadFate::PARALLEL;
        for (const GroupLoad& l : groups[0].loads)
            EXPECT_EQ(static_cast<int>(l.fate), static_cast<int>(fate)) << c.name;
        if (c.outcome == Outcome::DIFFERENT) continue;
        ASSERT_EQ(groups[0].combined.size(), 1u) << c.name;
        const LoadCircuit& sum = groups[0].combined.front().circuit;
        if (c.outcome == Outcome::UNHELD) {
            for (const double f : frequencies) EXPECT_FALSE(LoadCircuitHeld(sum, f, f)) << c.name << " " << f;
            continue;
        }
        EXPECT_FALSE(MergeCoincidentWires(m.wires, m.connects, groups, false).has_value());
        const Load* kept = m.wires.location->Load1;
        ASSERT_NE(kept, nullptr) << c.name;
        if (c.outcome == Outcome::OPEN) {
            for (const double f : frequencies) {
                EXPECT_TRUE(LoadCircuitHeld(sum, f, f)) << c.name << " " << f;
                const dComplex got =
                    StoredLoadImpedance(static_cast<BYTE>(kept->tload), f, kept->R, kept->Lx);
                EXPECT_TRUE(cfinite(got)) << c.name << " " << f;
                EXPECT_GE(cabs(got), 1e300) << c.name << " " << f;
            }
            continue;
        }
        for (const double f : frequencies) {
            EXPECT_TRUE(LoadCircuitHeld(sum, f, f)) << c.name << " " << f;
            dComplex Y{0.0, 0.0};
            bool shorted = false;
            for (const Load& l : c.loads) {
                const dComplex Z = StoredLoadImpedance(static_cast<BYTE>(l.tload), f, l.R, l.Lx);
                if (Z.Re == 0.0 && Z.Im == 0.0)
                    shorted = true;
                else
                    Y += 1.0 / Z;
            }
            const dComplex want = shorted ? dComplex{0.0, 0.0} : 1.0 / Y;
            const dComplex got = StoredLoadImpedance(static_cast<BYTE>(kept->tload), f, kept->R, kept->Lx);
            EXPECT_LE(cabs(got - want), 1e-12 * cabs(want))
                << c.name << " at " << f << " Hz: " << got.Re << " " << got.Im << " / " << want.Re << " "
                << want.Im;
        }
    } while (std::next_permutation(order.begin(), order.end()));
}

// Inductances and capacitances exact in single precision, as the RLC kinds
// hold them.
constexpr double kL = 0x1p-20, kC = 0x1p-40;

INSTANTIATE_TEST_SUITE_P(
    Table, LoadsOnCopies,
    ::testing::Values(
        // A single R, L or C of any kind (LD 0, an LD 1 of one element, an
        // LD 4 without reactance) beside a parallel circuit or another element.
        LoadSet{
            "ParallelRLBesideSeriesR", {Rec(RLC_PARALLEL, 100, kL), Rec(INDUCTIVE, 50, 0)}, Outcome::EXACT},
        LoadSet{
            "ParallelRLBesideFixedR", {Rec(RLC_PARALLEL, 100, kL), Rec(IMPEDANCE, 50, 0)}, Outcome::EXACT},
        LoadSet{"RBesideL", {Rec(INDUCTIVE, 50, 0), Rec(INDUCTIVE, 0, kL)}, Outcome::EXACT},
        LoadSet{"RBesideC", {Rec(INDUCTIVE, 50, 0), Rec(CAPACITIVE, 0, kC)}, Outcome::EXACT},
        LoadSet{"LBesideParallelC", {Rec(INDUCTIVE, 0, kL), Rec(RLC_PARALLEL, 0, 0, kC)}, Outcome::EXACT},
        LoadSet{"FixedImpedanceBesideR", {Rec(IMPEDANCE, 50, 30), Rec(INDUCTIVE, 100, 0)}, Outcome::EXACT},
        // Series circuits that are multiples of one another: Z0 / sum(1/k).
        LoadSet{"SeriesRLCThriceAnother",
                {Rec(RLC_SERIES, 10, kL, 3 * kC / 4), Rec(RLC_SERIES, 30, 3 * kL, kC / 4)},
                Outcome::EXACT},
        LoadSet{
            "SeriesRLThriceAnother", {Rec(INDUCTIVE, 10, kL), Rec(INDUCTIVE, 30, 3 * kL)}, Outcome::EXACT},
        LoadSet{
            "SeriesRLCTwiceAndHalf",
            {Rec(RLC_SERIES, 10, kL, kC), Rec(RLC_SERIES, 10, kL, kC), Rec(RLC_SERIES, 5, kL / 2, 2 * kC)},
            Outcome::EXACT},
        // A short beside anything is a short.
        LoadSet{"ShortBesideSeriesRLC", {Rec(INDUCTIVE, 0, 0), Rec(RLC_SERIES, 10, kL, kC)}, Outcome::EXACT},
        // Resistances that cancel leave a lossless circuit.
        LoadSet{"OppositeResistances",
                {Rec(RLC_PARALLEL, 50, kL), Rec(RLC_PARALLEL, -50, 0, kC)},
                Outcome::EXACT},
        LoadSet{"ThreeKinds",
                {Rec(RLC_PARALLEL, 300, 0, kC), Rec(INDUCTIVE, 0, kL), Rec(IMPEDANCE, 150, 0)},
                Outcome::EXACT},
        // Extremes formed without overflow or underflow.
        LoadSet{"HugeResistors", {Rec(INDUCTIVE, 1e200, 0), Rec(INDUCTIVE, 2e200, 0)}, Outcome::EXACT},
        LoadSet{"TinyParallelResistors",
                {Rec(RLC_PARALLEL, 1e-300, 0), Rec(RLC_PARALLEL, 2e-300, 0)},
                Outcome::EXACT},
        // No one record stands for these.
        LoadSet{"UnlikeSeriesRLC",
                {Rec(RLC_SERIES, 10, 1e-6, 1e-12), Rec(RLC_SERIES, 20, 2e-6, 3e-12)},
                Outcome::DIFFERENT},
        LoadSet{"SeriesRLBesideR", {Rec(INDUCTIVE, 10, kL), Rec(INDUCTIVE, 50, 0)}, Outcome::DIFFERENT},
        LoadSet{"FixedReactanceBesideL", {Rec(IMPEDANCE, 50, 30), Rec(INDUCTIVE, 0, kL)}, Outcome::DIFFERENT},
        // Admittances that cancel, exactly or beyond the range of a double:
        // an open circuit.
        LoadSet{"OppositeFixedImpedances", {Rec(IMPEDANCE, 50, 30), Rec(IMPEDANCE, -50, -30)}, Outcome::OPEN},
        LoadSet{"OppositeReactances", {Rec(IMPEDANCE, 0, -30), Rec(IMPEDANCE, 0, 30)}, Outcome::OPEN},
        LoadSet{"OppositeParallelResistors",
                {Rec(RLC_PARALLEL, 50, 0), Rec(RLC_PARALLEL, -50, 0)},
                Outcome::OPEN},
        LoadSet{"OppositeSeriesResistors", {Rec(INDUCTIVE, 50, 0), Rec(INDUCTIVE, -50, 0)}, Outcome::OPEN},
        LoadSet{"OppositeSeriesCircuits",
                {Rec(RLC_SERIES, 10, kL, kC), Rec(RLC_SERIES, -10, -kL, -kC)},
                Outcome::OPEN},
        LoadSet{"NearlyOppositeHugeReactances",
                {Rec(IMPEDANCE, 0, 1e300), Rec(IMPEDANCE, 0, -1e300 * (1.0 + 0x1p-52))},
                Outcome::OPEN},
        LoadSet{"NearlyOppositeHugeResistors",
                {Rec(INDUCTIVE, 1e300, 0), Rec(INDUCTIVE, -1e300 * (1.0 + 0x1p-52), 0)},
                Outcome::OPEN},
        // One record stands for them, but cannot hold them: the inductance
        // halves below single precision.
        LoadSet{"ParallelLBelowSinglePrecision",
                {Rec(RLC_PARALLEL, 0, 1e-45), Rec(RLC_PARALLEL, 0, 1e-45)},
                Outcome::UNHELD}),
    [](const ::testing::TestParamInfo<LoadSet>& info) { return std::string(info.param.name); });

// Two straight wires of radius 1 mm unless given: whether their surfaces
// overlap (axes closer than the sum of the radii) along more than ten radii
// and a tenth of the shorter wire, the stretch along which they leave a joint
// they share and part left out.
struct OverlapCase {
    const char* name;
    Point3Dd a1, a2, b1, b2;
    bool overlap;
    double ra = 0.001, rb = 0.001;
};

// The end of a wire of the given length leaving the origin at the given angle
// (degrees) from +x in the xy plane.
Point3Dd Leaving(double degrees, double length) {
    const double a = degrees * M_PI / 180.0;
    return {length * std::cos(a), length * std::sin(a), 0.0};
}

// The overlaps of a model whose search must go through.
std::vector<Overlap> Overlaps(const WireList& wires) {
    const OverlapSearch search = FindOverlappingWires(wires);
    EXPECT_TRUE(search.complete);
    return search.found;
}

class FindOverlappingWiresCase : public ::testing::TestWithParam<OverlapCase> {};

TEST_P(FindOverlappingWiresCase, NamesWiresWhoseSurfacesOverlap) {
    const OverlapCase& c = GetParam();
    zt::Model m;
    m.AddLine(c.a1, c.a2, 11, c.ra);
    m.AddLine(c.b1, c.b2, 12, c.rb);
    EXPECT_EQ(Overlaps(m.wires).size(), c.overlap ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Pairs, FindOverlappingWiresCase,
    ::testing::Values(
        OverlapCase{
            "ShorterAlongLonger", {0.2, 0, -0.24}, {0.2, 0, 0.24}, {0.2, 0, -0.24}, {0.2, 0, 0.23}, true},
        OverlapCase{"OffsetByHalfARadius", {0, 0, 0}, {0, 0, 1}, {0.0005, 0, 0.3}, {0.0005, 0, 1.5}, true},
        // Parallel at 1.2 to 2.5 radii: the surfaces overlap below 2.
        OverlapCase{"WholeCopyAt1_2Radii", {0, 0, 0}, {0, 0, 0.25}, {0.0012, 0, 0}, {0.0012, 0, 0.25}, true},
        OverlapCase{"WholeCopyAt1_9Radii", {0, 0, 0}, {0, 0, 0.25}, {0.0019, 0, 0}, {0.0019, 0, 0.25}, true},
        OverlapCase{"PartAt1_5Radii", {0, 0, 0}, {0, 0, 1}, {0.0015, 0, 0.5}, {0.0015, 0, 1.5}, true},
        OverlapCase{"PartAt1_5RadiiReversed", {0, 0, 0}, {0, 0, 1}, {0.0015, 0, 1.5}, {0.0015, 0, 0.5}, true},
        OverlapCase{"TouchingAt2Radii", {0, 0, 0}, {0, 0, 1}, {0.002, 0, 0}, {0.002, 0, 0.9}, false},
        OverlapCase{"ApartBy2_5Radii", {0, 0, 0}, {0, 0, 1}, {0.0025, 0, 0}, {0.0025, 0, 0.9}, false},
        // Radii of 3 and 1 mm: the surfaces overlap below 4 mm between axes.
        OverlapCase{
            "UnequalRadiiAt3_5mm", {0, 0, 0}, {0, 0, 1}, {0.0035, 0, 0}, {0.0035, 0, 0.9}, true, 0.003},
        OverlapCase{
            "UnequalRadiiAt4_5mm", {0, 0, 0}, {0, 0, 1}, {0.0045, 0, 0}, {0.0045, 0, 0.9}, false, 0.003},
        // Overlapping along 5 mm: less than ten radii.
        OverlapCase{"ShortStretch", {0, 0, 0}, {0, 0, 1}, {0.0015, 0, 0.995}, {0.0015, 0, 1.2}, false},
        OverlapCase{"EndToEnd", {0, 0, 0}, {0, 0, 1}, {0, 0, 1}, {0, 0, 2}, false},
        OverlapCase{"Crossing", {-1, 0, 0}, {1, 0, 0}, {0, -1, 0}, {0, 1, 0}, false},
        // The arms of a V leave their shared end and part: at 0.5 degrees
        // their surfaces overlap along the first 0.23 m of the metre.
        OverlapCase{"VAt0_5Degrees", {0, 0, 0}, Leaving(0, 1), {0, 0, 0}, Leaving(0.5, 1), false},
        OverlapCase{"VAt3Degrees", {0, 0, 0}, Leaving(0, 1), {0, 0, 0}, Leaving(3, 1), false},
        OverlapCase{"VAt30Degrees", {0, 0, 0}, Leaving(0, 1), Leaving(30, 1), {0, 0, 0}, false},
        OverlapCase{"VWrittenFromTheFarEnds", Leaving(0, 1), {0, 0, 0}, Leaving(1, 1), {0, 0, 0}, false},
        // Radials of 1 cm and 2 m leaving one hub 2.4 degrees apart, whose
        // surfaces overlap along 0.48 m, a quarter of their length.
        OverlapCase{
            "HubRadials2_4Degrees", {0, 0, 0}, Leaving(0, 2), {0, 0, 0}, Leaving(2.4, 2), false, 0.01, 0.01},
        OverlapCase{"HubRadials1_43Degrees", {0, 0, 1}, {0.5, 0, 1}, {0, 0, 1}, {0.499844, 0.0125, 1}, false},
        // A V so narrow and thick that the far ends, 3.5 mm apart, lie within
        // 2 cm of each other: the arms never part.
        OverlapCase{
            "VThatNeverParts", {0, 0, 0}, Leaving(0, 2), {0, 0, 0}, Leaving(0.1, 2), true, 0.01, 0.01},
        // A hairpin folded onto itself: from the shared end the second wire
        // runs back along the first, to its far end or to the middle.
        OverlapCase{"HairpinFoldedBack", {0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {0.002, 0.0012, 0}, true},
        OverlapCase{"HairpinToTheMiddle", {0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {0.4, 0, 0}, true},
        // Joined at both ends, one of them bowed 1.5 mm away at the other end.
        OverlapCase{"SameEndOtherPath", {0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {0, 0, 0.0015}, true},
        // A wire of 0.5 m whose end lies on the middle of a 1 m wire (within a
        // segment of its 11) and leaves it: the stretch from that point is the
        // point's wherever it parts, as for the arms of a V. At 0.5 degrees
        // the surfaces overlap along the first 0.23 m.
        OverlapCase{"EndLeavingAt0_5Degrees", {-0.5, 0, 0}, {0.5, 0, 0}, {0, 0, 0}, Leaving(0.5, 0.5), false},
        OverlapCase{"EndLeavingAt1_5Degrees", {-0.5, 0, 0}, {0.5, 0, 0}, {0, 0, 0}, Leaving(1.5, 0.5), false},
        OverlapCase{"EndLeavingAt2Degrees", {-0.5, 0, 0}, {0.5, 0, 0}, {0, 0, 0}, Leaving(2, 0.5), false},
        OverlapCase{"EndLeavingAt5Degrees", {-0.5, 0, 0}, {0.5, 0, 0}, {0, 0, 0}, Leaving(5, 0.5), false},
        OverlapCase{"EndLeavingAt30Degrees", {-0.5, 0, 0}, {0.5, 0, 0}, {0, 0, 0}, Leaving(30, 0.5), false},
        OverlapCase{"EndLeavingAt90Degrees", {-0.5, 0, 0}, {0.5, 0, 0}, {0, 0, 0}, Leaving(90, 0.5), false},
        OverlapCase{"EndLeavingBackwards", {-0.5, 0, 0}, {0.5, 0, 0}, {0, 0, 0}, Leaving(178, 0.5), false},
        OverlapCase{"ArrivingEndAt2Degrees", {-0.5, 0, 0}, {0.5, 0, 0}, Leaving(2, 0.5), {0, 0, 0}, false},
        OverlapCase{"OtherWireWrittenFirst", {0, 0, 0}, Leaving(1.5, 0.5), {-0.5, 0, 0}, {0.5, 0, 0}, false},
        OverlapCase{"ThickEndLeavingAt5Degrees",
                    {-0.5, 0, 0},
                    {0.5, 0, 0},
                    {0, 0, 0},
                    Leaving(5, 0.5),
                    false,
                    0.005,
                    0.005},
        // At 0.1 degrees the wire would leave the other at 1.15 m, past its far end.
        OverlapCase{
            "EndLeavingThatNeverParts", {-0.5, 0, 0}, {0.5, 0, 0}, {0, 0, 0}, Leaving(0.1, 0.5), true},
        // Leaving at 0.5 degrees 0.1 m from the other's end, which lies
        // within reach of it all the way: that stretch of the other never
        // parts.
        OverlapCase{"EndLeavingNearTheOtherEnd",
                    {-0.5, 0, 0},
                    {0.5, 0, 0},
                    {0.4, 0, 0},
                    Point3Dd{0.4, 0, 0} + Leaving(0.5, 0.5),
                    true},
        // An end on a wire that it runs along, past the other's end or to
        // its own.
        OverlapCase{"EndOnAWireItRunsAlong", {-0.5, 0, 0}, {0.5, 0, 0}, {0, 0, 0}, {1, 0, 0.0005}, true},
        OverlapCase{"EndOnAWireItLiesWithin", {-0.5, 0, 0}, {0.5, 0, 0}, {0, 0, 0}, {0.3, 0, 0}, true},
        // An end 1 mm off the other's axis does not lie on it: the surfaces
        // overlap along 0.11 m at 0.5 degrees, as for any two wires.
        OverlapCase{"EndBesideTheWire", {-0.5, 0, 0}, {0.5, 0, 0}, {0, 0.001, 0}, {0.5, 0.005363, 0}, true}),
    [](const ::testing::TestParamInfo<OverlapCase>& info) { return std::string(info.param.name); });

TEST(FindOverlappingWires, RadialFansAndGridsAreNotOverlaps) {
    // 150 radials of 1 cm and 2 m round one hub, 2.4 degrees apart.
    zt::Model fan;
    for (int i = 0; i < 150; ++i) fan.AddLine({0, 0, 0}, Leaving(2.4 * i, 2.0), 9, 0.01);
    EXPECT_TRUE(Overlaps(fan.wires).empty());
    // 64 radials within 16 degrees, 0.25 degrees apart, of 1 mm and 1 m:
    // neighbours leave each other 0.46 m out, the outermost two after 7 mm.
    zt::Model narrow;
    for (int i = 0; i < 64; ++i) narrow.AddLine({0, 0, 0}, Leaving(0.25 * i, 1.0), 21, 0.001);
    EXPECT_TRUE(Overlaps(narrow.wires).empty());
    // A grid of 1 m squares, 1 cm thick, each edge its own wire.
    zt::Model grid;
    for (int i = 0; i <= 4; ++i)
        for (int j = 0; j < 4; ++j) {
            grid.AddLine({double(i), double(j), 0}, {double(i), double(j + 1), 0}, 5, 0.01);
            grid.AddLine({double(j), double(i), 0}, {double(j + 1), double(i), 0}, 5, 0.01);
        }
    EXPECT_TRUE(Overlaps(grid.wires).empty());
    // The same fan with the outer metre of one radial written again 1.5 cm
    // beside it, clear of the radials next to it: the surfaces overlap along
    // that metre and, past the copy's end, as far as its axis stays within
    // 2 cm of the radial's.
    fan.AddLine({1.0, 0.015, 0}, {2.0, 0.015, 0}, 5, 0.01);
    const std::vector<Overlap> found = Overlaps(fan.wires);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].a, fan.wires.location);
    EXPECT_NEAR(found[0].length, 1.0 + std::sqrt(0.02 * 0.02 - 0.015 * 0.015), 1e-6);
}

TEST(FindOverlappingWires, CoilWoundFromAPointOfAWireOverlapsIt) {
    // A coil of 20 turns of 5 cm radius and 3 mm pitch, its axis 5 cm beside
    // a straight wire of 0.5 m, its turns crossing the wire: started on the
    // middle of the wire, it overlaps the wire's surface along 6.4 cm, 3 mm
    // a pass and 2 mm either side of the first and last, further than the
    // first turn leaving that point would give; started a quarter turn
    // before, its end lies on nothing, and it overlaps the wire as much, a
    // pass fewer.
    struct Case {
        double turned;  // the start about the coil's axis, radians
        int passes;
        double first;  // where the first pass crosses the wire
    };
    for (const Case& c : {Case{0.0, 21, 0.0}, Case{M_PI / 2, 20, 0.00225}}) {
        zt::Model m;
        const Linear* line = m.AddLine({0, 0, -0.25}, {0, 0, 0.25}, 11, 0.001);
        auto* coil = new Helix();
        coil->Put(400, CIRCULAR, 0.001, 0.0, 0.0, 1.0, 1.0, 0.0);
        const Point3Dd start{-0.05 + 0.05 * std::cos(c.turned), 0.05 * std::sin(c.turned), 0};
        ASSERT_TRUE(coil->Put_0(start.x, start.y, start.z, 0.05, 0.003, 20, 0, 0, c.turned, true));
        ASSERT_TRUE(m.wires.AddWire(coil));
        ASSERT_LT(PointDistance(coil->Origin(), {-0.05, 0, 0}), 1e-12);
        ASSERT_LT(PointDistance(CurvePoint(*coil, std::fmod(2 * M_PI - c.turned, 2 * M_PI)), {0, 0, c.first}),
                  1e-12);
        const std::vector<Overlap> found = Overlaps(m.wires);
        ASSERT_EQ(found.size(), 1u) << c.passes;
        EXPECT_EQ(found[0].a, line);
        EXPECT_NEAR(found[0].length, (c.passes - 1) * 0.003 + 0.004, 1e-4) << c.passes;
    }
}

TEST(FindOverlappingWires, FindsAShortWireOnALongOneAmongManyShortOnes) {
    // A short wire (0.25 m, one segment) beside a row of forty others like
    // it 0.25 m away, which lie on nothing, and a 100 m wire of ten segments
    // that it lies on, or does not: the search cells are those of the short
    // wires, and the long wire's pieces cross hundreds of them. The stretch
    // they share is the short wire's whole length, measured along it.
    struct Case {
        const char* name;
        Point3Dd from, to;  // of the long wire
        double at;          // where along it the short wire starts
        double off;         // the short wire's distance from it, m
        bool overlap;
    };
    const double r = 0.001;
    for (const Case& c :
         {Case{"far from its ends", {-50, 0, 20}, {50, 0, 20}, 0.8325, 0.0, true},
          Case{"across a segment boundary", {-50, 0, 20}, {50, 0, 20}, 0.59875, 0.0, true},
          Case{"half a radius off", {-50, 0, 20}, {50, 0, 20}, 0.7, 0.0005, true},
          Case{"three radii off", {-50, 0, 20}, {50, 0, 20}, 0.75, 0.003, false},
          Case{"on a diagonal through many cells", {-20, -30, 1}, {40, 50, 60}, 0.3713, 0.0, true},
          Case{"beside a diagonal", {-20, -30, 1}, {40, 50, 60}, 0.3713, 0.005, false}}) {
        zt::Model m;
        const Point3Dd along = (1.0 / PointDistance(c.to, c.from)) * (c.to - c.from);
        // A direction across the long wire.
        Point3Dd across = Cross(along, {0, 0, 1});
        across = (1.0 / std::sqrt(Dot(across, across))) * across;
        const Point3Dd start = c.from + c.at * (c.to - c.from) + c.off * across;
        Wire* shortWire = m.AddLine(start, start + 0.25 * along, 1, r);
        Wire* longWire = m.AddLine(c.from, c.to, 10, r);
        for (int k = 0; k < 40; ++k)
            m.AddLine(start + 0.25 * across + (0.25 * (k - 20)) * along,
                      start + 0.25 * across + (0.25 * (k - 19)) * along, 1, r);
        const std::vector<Overlap> found = Overlaps(m.wires);
        ASSERT_EQ(found.size(), c.overlap ? 1u : 0u) << c.name;
        if (!c.overlap) continue;
        EXPECT_EQ(found[0].a, shortWire) << c.name;
        EXPECT_EQ(found[0].b, longWire) << c.name;
        EXPECT_NEAR(found[0].length, 0.25, 1e-9) << c.name;
    }
}

TEST(FindOverlappingWires, CoilsWoundTighterThanTheirRadiusStopTheSearchOnlyWhereTwoCrowdOnePlace) {
    // A coil of 3000 segments wound 20 times round a radius of 10 um with a
    // wire of 1 mm, and a straight wire through it: the coil's pieces crowd
    // one place, but its own pairs are never looked at, and the search goes
    // through. A second such coil 1.5 mm beside the first crowds the same
    // place: the search stops there and names the two coils.
    auto tightCoil = [](zt::Model& m, double x) {
        auto* coil = new Helix();
        coil->Put(3000, CIRCULAR, 0.001, 0.0, 0.0, 1.0, 1.0, 0.0);
        EXPECT_TRUE(coil->Put_0(x, 0, 0, 1e-5, 1e-7, 20, 0, 0, 0, true));
        EXPECT_TRUE(m.wires.AddWire(coil));
        return coil;
    };
    zt::Model m;
    m.AddLine({-0.1, 0, 0}, {0.1, 0, 0}, 3, 0.001);
    const Wire* first = tightCoil(m, 0.0);
    const OverlapSearch through = FindOverlappingWires(m.wires);
    EXPECT_TRUE(through.complete);
    const Wire* second = tightCoil(m, 0.0015);
    const OverlapSearch stopped = FindOverlappingWires(m.wires);
    EXPECT_FALSE(stopped.complete);
    EXPECT_TRUE(stopped.found.empty());
    EXPECT_EQ(stopped.crowdedA, first);
    EXPECT_EQ(stopped.crowdedB, second);
}

TEST(CellGrid, FindsEveryValueWithinOneEdge) {
    CellGrid grid(1.0);
    grid.Add({0.1, 0.1, 0.1}, 1);
    grid.Add({0.95, -0.9, 0.0}, 2);
    grid.Add({3.0, 0.0, 0.0}, 3);
    const std::vector<std::size_t> near = grid.Near({0.0, 0.0, 0.0});
    EXPECT_NE(std::find(near.begin(), near.end(), 1u), near.end());
    EXPECT_NE(std::find(near.begin(), near.end(), 2u), near.end());
    EXPECT_EQ(std::find(near.begin(), near.end(), 3u), near.end());
    EXPECT_FALSE(CellGrid(0.0).Usable());
    EXPECT_FALSE(CellGrid(HUGE_VAL).Usable());
}

TEST(CellGrid, NearFromListsTheValuesFromABoundInAnyOrderOfAdding) {
    // Thirty points round the origin, some in its cells and some beyond,
    // added in increasing order and in a shuffled one: from each bound, the
    // values near the origin from it up, whichever way they came.
    std::vector<std::size_t> order(30);
    for (std::size_t v = 0; v < order.size(); ++v) order[v] = v;
    for (const bool shuffled : {false, true}) {
        if (shuffled) std::reverse(order.begin() + 5, order.end() - 3);
        CellGrid grid(1.0);
        for (const std::size_t v : order)
            grid.Add({0.6 * (double(v % 7) - 3.0), 0.1 * double(v % 3), 0.0}, v);
        std::vector<std::size_t> near = grid.Near({0, 0, 0});
        ASSERT_LT(near.size(), order.size()) << "some points lie beyond the cells";
        for (const std::size_t from : {0u, 1u, 13u, 29u, 30u}) {
            std::vector<std::size_t> expected;
            for (const std::size_t v : near)
                if (v >= from) expected.push_back(v);
            std::vector<std::size_t> got = grid.NearFrom({0, 0, 0}, from);
            std::sort(expected.begin(), expected.end());
            std::sort(got.begin(), got.end());
            EXPECT_EQ(got, expected) << "from " << from << (shuffled ? ", shuffled" : "");
        }
    }
}

}  // namespace
