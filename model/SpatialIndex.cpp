#include "model/SpatialIndex.h"

#include <algorithm>
#include <cmath>

UnionFind::UnionFind(std::size_t n) : parent_(n) {
    for (std::size_t i = 0; i < n; ++i) parent_[i] = i;
}

std::size_t UnionFind::Find(std::size_t i) {
    // Halving the path on the way keeps later searches short.
    while (parent_[i] != i) i = parent_[i] = parent_[parent_[i]];
    return i;
}

void UnionFind::Join(std::size_t i, std::size_t j) {
    const std::size_t a = Find(i), b = Find(j);
    // The lower position stands for the group, whatever the order of joining.
    if (a < b)
        parent_[b] = a;
    else if (b < a)
        parent_[a] = b;
}

CellGrid::CellGrid(double edge) : edge_(edge), usable_(edge > 0.0 && std::isfinite(edge)) {}

std::size_t CellGrid::CellHash::operator()(const Cell& c) const {
    std::uint64_t h = static_cast<std::uint64_t>(c.i) * 0x9E3779B97F4A7C15ull;
    h ^= static_cast<std::uint64_t>(c.j) + 0x7F4A7C159E3779B9ull + (h << 6) + (h >> 2);
    h ^= static_cast<std::uint64_t>(c.k) + 0x94D049BB133111EBull + (h << 6) + (h >> 2);
    return static_cast<std::size_t>(h);
}

CellGrid::Cell CellGrid::CellOf(const Point3Dd& p) const {
    auto index = [this](double x) {
        const double q = std::floor(x / edge_);
        constexpr double LIMIT = 4.0e18;
        // A coordinate that is not a number lands in cell 0.
        return static_cast<std::int64_t>(std::isnan(q) ? 0.0 : std::clamp(q, -LIMIT, LIMIT));
    };
    return {index(p.x), index(p.y), index(p.z)};
}

void CellGrid::Add(const Point3Dd& p, std::size_t value) {
    if (usable_) cells_[CellOf(p)].push_back(value);
}

template <class F>
void CellGrid::ForNear(const Point3Dd& p, F&& f) const {
    if (!usable_) return;
    const Cell c = CellOf(p);
    for (std::int64_t di = -1; di <= 1; ++di)
        for (std::int64_t dj = -1; dj <= 1; ++dj)
            for (std::int64_t dk = -1; dk <= 1; ++dk) {
                const auto found = cells_.find({c.i + di, c.j + dj, c.k + dk});
                if (found != cells_.end()) f(found->second);
            }
}

std::vector<std::size_t> CellGrid::Near(const Point3Dd& p) const {
    std::vector<std::size_t> values;
    ForNear(p, [&](const std::vector<std::size_t>& v) { values.insert(values.end(), v.begin(), v.end()); });
    return values;
}

std::size_t CellGrid::CountNear(const Point3Dd& p) const {
    std::size_t n = 0;
    ForNear(p, [&](const std::vector<std::size_t>& v) { n += v.size(); });
    return n;
}
