#pragma once
// Tools shared by the searches over the wires of a model: groups that grow
// by joining (a union-find over positions 0..n-1), a grid of cubic cells that
// finds the points stored near a given point, and the pairs of straight
// stretches that may lie near each other.
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

#include "EMMath64/Point3D.h"

// Disjoint groups of the positions 0..n-1; each starts alone.
class UnionFind {
public:
    explicit UnionFind(std::size_t n);
    // The position that stands for the group of i.
    std::size_t Find(std::size_t i);
    // Puts the groups of i and j together.
    void Join(std::size_t i, std::size_t j);
    bool Same(std::size_t i, std::size_t j) { return Find(i) == Find(j); }

private:
    std::vector<std::size_t> parent_;
};

// Values stored at points, in cubes of the given edge. A search near a point
// visits the 27 cells around its own, so it finds every value stored within
// one edge of the point (and some farther ones, which the caller tests).
// Cell numbers saturate far beyond any model, where cells merge harmlessly.
class CellGrid {
public:
    // Usable only for a positive, finite edge.
    explicit CellGrid(double edge);
    bool Usable() const { return usable_; }
    void Add(const Point3Dd& p, std::size_t value);
    // The values stored in the 27 cells around p, each cell's in the order
    // they were added.
    std::vector<std::size_t> Near(const Point3Dd& p) const;
    // How many values those cells hold, without listing them.
    std::size_t CountNear(const Point3Dd& p) const;
    // The values from `from` up stored in those cells. Where each cell's
    // values were added in increasing order, as positions in a list are, it
    // skips the lower ones at once: a crowd of points of one wire costs
    // nothing to a search that asks for the later wires' only.
    std::vector<std::size_t> NearFrom(const Point3Dd& p, std::size_t from) const;

private:
    struct Cell {
        std::int64_t i, j, k;
        bool operator==(const Cell& o) const { return i == o.i && j == o.j && k == o.k; }
    };
    struct CellHash {
        std::size_t operator()(const Cell& c) const;
    };
    Cell CellOf(const Point3Dd& p) const;
    template <class F>
    void ForNear(const Point3Dd& p, F&& f) const;

    double edge_;
    bool usable_;
    bool ascending_ = true;  // each cell's values in increasing order
    std::unordered_map<Cell, std::vector<std::size_t>, CellHash> cells_;
};

// A straight stretch from a to b, how far around it a search must reach, and
// the group it belongs to (the pieces of one wire): stretches of one group are
// never paired.
struct Stretch {
    Point3Dd a, b;
    double margin;
    std::size_t group = 0;
};

// The pairs found, and whether the search went through: it stops when the
// pairs it has found reach a budget in proportion to the stretches, as they
// do only where the stretches of several groups crowd one place far more
// densely than the wires of a buildable model (pieces of wires wound or bent
// tighter than their own radius, or laid many on one place). Then `stopped`
// holds the pair that would have passed the budget, and `pairs` is empty.
struct NearPairs {
    std::vector<std::pair<std::size_t, std::size_t>> pairs;
    bool complete = true;
    std::pair<std::size_t, std::size_t> stopped{0, 0};
};

// Every pair (i, j), i < j, of stretches of different groups that may lie
// within the sum of their margins of each other, once each, in increasing
// order; some farther ones too, which the caller tests. The cells are sized by
// a typical stretch, not by the longest: a stretch longer than a cell is cut
// into spans of about a cell for the search, each entered in the cells its
// widened box meets, so that one long wire among many short ones costs in
// proportion to its length alone. The stretches of one group in one cell cost
// nothing among themselves, however many they are. A stretch whose
// coordinates or margin are not finite meets none.
NearPairs NearStretches(const std::vector<Stretch>& stretches);
