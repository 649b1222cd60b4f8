// The search for straight stretches near each other, against the distances of
// every pair, and the joint graph of a wire list.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "EMMath64/Geometry.h"
#include "model/SpatialIndex.h"
#include "model/WireList.h"
#include "support/WireModel.h"

namespace {

using Pairs = std::vector<std::pair<std::size_t, std::size_t>>;

double PointToSegment(const Point3Dd& p, const Point3Dd& a, const Point3Dd& b) {
    const Point3Dd ab = b - a;
    const double ll = Dot(ab, ab);
    const double t = ll > 0.0 ? std::clamp(Dot(p - a, ab) / ll, 0.0, 1.0) : 0.0;
    return PointDistance(p, a + t * ab);
}

// The least distance between two segments: at an end of one, or where the
// common perpendicular meets both inside.
double SegmentDistance(const Stretch& u, const Stretch& v) {
    double d = std::min({PointToSegment(u.a, v.a, v.b), PointToSegment(u.b, v.a, v.b),
                         PointToSegment(v.a, u.a, u.b), PointToSegment(v.b, u.a, u.b)});
    const Point3Dd e = u.b - u.a, f = v.b - v.a, w = u.a - v.a;
    const double ee = Dot(e, e), ff = Dot(f, f), ef = Dot(e, f), den = ee * ff - ef * ef;
    if (den > 1e-12 * ee * ff) {
        const double s = (ef * Dot(f, w) - ff * Dot(e, w)) / den, t = (ee * Dot(f, w) - ef * Dot(e, w)) / den;
        if (s > 0.0 && s < 1.0 && t > 0.0 && t < 1.0)
            d = std::min(d, PointDistance(u.a + s * e, v.a + t * f));
    }
    return d;
}

// A generator of the same numbers on every platform.
struct Numbers {
    unsigned state = 2463534242u;
    double Next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return static_cast<double>(state) / 4294967296.0;
    }
};

// Short pieces of 0.25 m along x and y on the points of a 0.25 m grid, which
// make the cells 0.25 m wide with every end on a cell face.
std::vector<Stretch> ShortField(int side, double z, double margin) {
    std::vector<Stretch> s;
    for (int i = 0; i < side; ++i)
        for (int j = 0; j < side; ++j) {
            const Point3Dd a{0.25 * i, 0.25 * j, z};
            s.push_back({a, (i + j) % 2 == 0 ? a + Point3Dd{0.25, 0, 0} : a + Point3Dd{0, 0.25, 0}, margin});
        }
    return s;
}

struct Scene {
    std::string name;
    std::vector<Stretch> stretches;
};

void PrintTo(const Scene& s, std::ostream* os) { *os << s.name; }

std::vector<Scene> Scenes() {
    std::vector<Scene> scenes;
    {
        // A row of short pieces lying on a 100 m stretch far from its ends,
        // 1.5 mm off it (within the 2 mm of the two margins).
        Scene s{"long stretch along short ones far from its ends", ShortField(8, 0.0, 0.001)};
        for (int k = 0; k < 40; ++k)
            s.stretches.push_back({{0.25 * k, -1.0, 0.0}, {0.25 * (k + 1), -1.0, 0.0}, 0.001});
        for (int k = 0; k < 10; ++k)
            s.stretches.push_back(
                {{-50.0 + 10.0 * k, -1.0015, 0.0}, {-40.0 + 10.0 * k, -1.0015, 0.0}, 0.001});
        scenes.push_back(std::move(s));
    }
    {
        // Ten pieces of a 100 m diagonal through a block of short pieces in
        // random directions: each crosses hundreds of cells.
        Scene s{"long diagonal crossing many cells", {}};
        Numbers n;
        for (int k = 0; k < 3000; ++k) {
            const Point3Dd a{8.0 * n.Next(), 8.0 * n.Next(), 8.0 * n.Next()};
            const Point3Dd d{n.Next() - 0.5, n.Next() - 0.5, n.Next() - 0.5};
            s.stretches.push_back({a, a + (0.3 / Norm(d)) * d, 0.01 * n.Next()});
        }
        const Point3Dd from{-20, -30, -25}, to{37.7, 40.3, 33.1};
        for (int k = 0; k < 10; ++k)
            s.stretches.push_back(
                {from + (k / 10.0) * (to - from), from + ((k + 1) / 10.0) * (to - from), 0.02});
        scenes.push_back(std::move(s));
    }
    {
        // Pieces whose ends lie on cell faces and that touch exactly: end to
        // end, crossing at a grid point, and side by side at exactly the sum
        // of their margins.
        Scene s{"pieces exactly on cell boundaries", ShortField(6, 1.0, 0.001)};
        s.stretches.push_back({{0.5, 0.5, 1.0}, {0.5, 0.5, 2.0}, 0.0});
        s.stretches.push_back({{0.5, 0.25, 1.002}, {0.75, 0.25, 1.002}, 0.001});
        s.stretches.push_back({{1.0, 1.0, 0.25}, {1.0, 1.0, 0.998}, 0.001});
        s.stretches.push_back({{0.75, 0.75, 1.0}, {0.75, 0.75, 1.0}, 0.0});
        scenes.push_back(std::move(s));
    }
    {
        // Lengths and margins over six orders of magnitude, one stretch much
        // wider than the rest.
        Scene s{"lengths and margins of every size", {}};
        Numbers n;
        for (int k = 0; k < 1500; ++k) {
            const Point3Dd a{4.0 * n.Next(), 4.0 * n.Next(), 4.0 * n.Next()};
            const Point3Dd d{n.Next() - 0.5, n.Next() - 0.5, n.Next() - 0.5};
            const double length = std::pow(10.0, -3.0 + 4.0 * n.Next());
            s.stretches.push_back({a, a + (length / Norm(d)) * d, 0.001 * std::pow(10.0, 2.0 * n.Next())});
        }
        s.stretches.push_back({{2, 2, -1}, {2, 2, 5}, 0.5});
        scenes.push_back(std::move(s));
    }
    return scenes;
}

class NearStretchesTest : public ::testing::TestWithParam<Scene> {};

TEST_P(NearStretchesTest, FindsEveryPairOfTwoGroupsWithinTheSumOfTheirMarginsOnce) {
    // Each stretch alone in its group, then in groups of three neighbours in
    // the list (the pieces of a wire), whose pairs are never listed.
    for (const std::size_t size : {1u, 3u}) {
        std::vector<Stretch> s = GetParam().stretches;
        for (std::size_t i = 0; i < s.size(); ++i) s[i].group = i / size;
        const NearPairs search = NearStretches(s);
        ASSERT_TRUE(search.complete);
        const Pairs& found = search.pairs;
        for (std::size_t n = 0; n < found.size(); ++n) {
            ASSERT_LT(found[n].first, found[n].second);
            ASSERT_LT(found[n].second, s.size());
            ASSERT_NE(s[found[n].first].group, s[found[n].second].group);
            if (n > 0) {
                ASSERT_LT(found[n - 1], found[n]) << "sorted and each once";
            }
        }
        std::size_t near = 0;
        for (std::size_t i = 0; i < s.size(); ++i)
            for (std::size_t j = i + 1; j < s.size(); ++j) {
                if (s[i].group == s[j].group || SegmentDistance(s[i], s[j]) > s[i].margin + s[j].margin)
                    continue;
                ++near;
                ASSERT_TRUE(std::binary_search(found.begin(), found.end(), std::make_pair(i, j)))
                    << "missed " << i << " and " << j << " in groups of " << size;
            }
        EXPECT_GT(near, 10u) << "the scene tests nothing";
    }
}

INSTANTIATE_TEST_SUITE_P(Scenes, NearStretchesTest, ::testing::ValuesIn(Scenes()),
                         [](const ::testing::TestParamInfo<Scene>& info) {
                             std::string name = info.param.name;
                             for (char& c : name)
                                 if (c == ' ') c = '_';
                             return name;
                         });

// Each stretch in a group of its own.
std::vector<Stretch> Alone(std::vector<Stretch> s) {
    for (std::size_t i = 0; i < s.size(); ++i) s[i].group = i;
    return s;
}

TEST(NearStretches, AFarLongStretchAddsNoPairToAFieldOfShortOnes) {
    // The long stretch is cut into spans of about a cell for the search: it
    // neither widens the cells of the field nor meets any piece of it.
    std::vector<Stretch> s = Alone(ShortField(60, 10.0, 0.001));
    const Pairs alone = NearStretches(s).pairs;
    s.push_back({{-50, -5, 20}, {50, -5, 20}, 0.001, s.size()});
    EXPECT_EQ(NearStretches(s).pairs, alone);
    EXPECT_LT(alone.size(), 4 * s.size());
}

TEST(NearStretches, AGroupCrowdedIntoOnePlaceCostsNothingAmongItself) {
    // Forty thousand pieces of one wire coiled into a ball 10 um across,
    // 1 mm thick, and a straight wire of three pieces through it: the coil's
    // pieces are within reach of each other in 800 million pairs, none of
    // which is listed, and the search goes through; each meets the wire's
    // middle piece.
    std::vector<Stretch> s;
    Numbers n;
    for (int k = 0; k < 40000; ++k) {
        const Point3Dd a{1e-5 * n.Next(), 1e-5 * n.Next(), 1e-5 * n.Next()};
        s.push_back({a, a + Point3Dd{1e-6, 0, 0}, 0.001, 0});
    }
    for (int k = 0; k < 3; ++k) s.push_back({{-0.15 + 0.1 * k, 0, 0}, {-0.05 + 0.1 * k, 0, 0}, 0.001, 1});
    const NearPairs search = NearStretches(s);
    ASSERT_TRUE(search.complete);
    std::size_t middle = 0;
    for (const auto& [i, j] : search.pairs) {
        EXPECT_LT(i, 40000u);
        EXPECT_GE(j, 40000u);
        middle += j == 40001u;
    }
    EXPECT_EQ(middle, 40000u);
}

TEST(NearStretches, TwoGroupsCrowdedIntoOnePlaceStopTheSearch) {
    // Two such coils 1.5 mm apart: their 400 million pairs within reach of
    // each other would take gigabytes; the search stops at its budget,
    // names a pair of the two and lists none.
    std::vector<Stretch> s;
    Numbers n;
    for (int k = 0; k < 40000; ++k) {
        const Point3Dd a{1e-5 * n.Next() + (k % 2 == 0 ? 0.0 : 0.0015), 1e-5 * n.Next(), 1e-5 * n.Next()};
        s.push_back({a, a + Point3Dd{1e-6, 0, 0}, 0.001, static_cast<std::size_t>(k % 2)});
    }
    const NearPairs search = NearStretches(s);
    EXPECT_FALSE(search.complete);
    EXPECT_NE(s[search.stopped.first].group, s[search.stopped.second].group);
    EXPECT_TRUE(search.pairs.empty());
}

TEST(JointsOf, EndsJoinedThroughAChainOfJunctionsAreOneJoint) {
    // Three wires meeting at the origin (each junction links the new wire to
    // one earlier end only) and a fourth wire joined to the far end of one.
    zt::Model m;
    for (const auto& [from, to] : std::vector<std::pair<Point3Dd, Point3Dd>>{
             {{0, 0, 0}, {1, 0, 0}}, {{0, 0, 0}, {0, 1, 0}}, {{0, 0, 1}, {0, 0, 0}}, {{1, 0, 0}, {2, 0, 0}}})
        ASSERT_NE(m.AddLine(from, to, 3, 0.001), nullptr);
    std::vector<Wire*> wires = m.WireVector();
    UnionFind joints = JointsOf(wires, m.connects);
    EXPECT_TRUE(joints.Same(0, 2));  // the first two at their starts
    EXPECT_TRUE(joints.Same(0, 5));  // the third at its end
    EXPECT_TRUE(joints.Same(1, 6));  // the first's end with the fourth's start
    EXPECT_FALSE(joints.Same(0, 1));
    EXPECT_FALSE(joints.Same(3, 4));
    // Without the first wire, the junctions that link the others through it
    // join nothing.
    wires.erase(wires.begin());
    UnionFind without = JointsOf(wires, m.connects);
    for (std::size_t e = 1; e < 2 * wires.size(); ++e) EXPECT_FALSE(without.Same(0, e)) << e;
}

}  // namespace
