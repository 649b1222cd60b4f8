#include "model/SpatialIndex.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <tuple>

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
    // Each index is mixed through every bit before the next joins, so that
    // the cells of a model on a regular grid spread over the buckets.
    auto mix = [](std::uint64_t h) {
        h = (h ^ (h >> 30)) * 0xBF58476D1CE4E5B9ull;
        h = (h ^ (h >> 27)) * 0x94D049BB133111EBull;
        return h ^ (h >> 31);
    };
    std::uint64_t h = mix(static_cast<std::uint64_t>(c.i) + 0x9E3779B97F4A7C15ull);
    h = mix(h ^ static_cast<std::uint64_t>(c.j));
    h = mix(h ^ static_cast<std::uint64_t>(c.k));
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
    if (!usable_) return;
    std::vector<std::size_t>& cell = cells_[CellOf(p)];
    ascending_ = ascending_ && (cell.empty() || cell.back() < value);
    cell.push_back(value);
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

std::vector<std::size_t> CellGrid::NearFrom(const Point3Dd& p, std::size_t from) const {
    std::vector<std::size_t> values;
    ForNear(p, [&](const std::vector<std::size_t>& v) {
        if (ascending_) {
            values.insert(values.end(), std::lower_bound(v.begin(), v.end(), from), v.end());
            return;
        }
        for (const std::size_t x : v)
            if (x >= from) values.push_back(x);
    });
    return values;
}

std::size_t CellGrid::CountNear(const Point3Dd& p) const {
    std::size_t n = 0;
    ForNear(p, [&](const std::vector<std::size_t>& v) { n += v.size(); });
    return n;
}

namespace {

struct SpanCell {
    std::int64_t i, j, k;
    std::size_t group, span;
};

// The cell of each coordinate of p: cells centred on the multiples of the
// edge, so that a model drawn on a grid of round numbers has its points inside
// cells rather than on their faces.
std::array<std::int64_t, 3> CellIndex(const Point3Dd& p, double edge) {
    auto index = [edge](double x) {
        constexpr double LIMIT = 4.0e18;
        return static_cast<std::int64_t>(std::clamp(std::floor(x / edge + 0.5), -LIMIT, LIMIT));
    };
    return {index(p.x), index(p.y), index(p.z)};
}

bool Finite(const Stretch& s) {
    return std::isfinite(s.a.x) && std::isfinite(s.a.y) && std::isfinite(s.a.z) && std::isfinite(s.b.x) &&
           std::isfinite(s.b.y) && std::isfinite(s.b.z) && std::isfinite(s.margin) && s.margin >= 0.0 &&
           std::isfinite(PointDistance(s.a, s.b));
}

// How many pieces of about a cell each the stretch is cut into.
double SpanCount(const Stretch& s, double edge) {
    return std::max(1.0, std::ceil(PointDistance(s.a, s.b) / edge));
}

// The margin with room for the rounding of the spans' corners: a point of the
// stretch lies inside the box of its span however they are rounded.
double PaddedMargin(const Stretch& s, double edge) {
    const double size = std::max({std::fabs(s.a.x), std::fabs(s.a.y), std::fabs(s.a.z), std::fabs(s.b.x),
                                  std::fabs(s.b.y), std::fabs(s.b.z)});
    return s.margin + 1e-9 * (s.margin + edge) + 1e-14 * size;
}

}  // namespace

NearPairs NearStretches(const std::vector<Stretch>& stretches) {
    NearPairs found;
    auto& pairs = found.pairs;
    // The cell edge: somewhat more than the median of the stretches' lengths
    // and widths, so that a typical stretch lies in one or two cells along
    // each axis; an odd multiple, so that round lengths do not fall on faces.
    std::vector<double> sizes;
    for (const Stretch& s : stretches)
        if (Finite(s)) sizes.push_back(std::max(PointDistance(s.a, s.b), 2.0 * s.margin));
    if (sizes.size() < 2) return found;
    std::nth_element(sizes.begin(), sizes.begin() + sizes.size() / 2, sizes.end());
    double edge = 1.37 * sizes[sizes.size() / 2];
    if (!(edge > 0.0)) edge = *std::max_element(sizes.begin(), sizes.end());
    if (!(edge > 0.0)) edge = 1.0;  // points without margins: any cell will do
    // A few stretches much longer or wider than the rest cost cells in
    // proportion to their own size; where they would outweigh the rest by far
    // (a model of a few short wires beside one a million times longer), the
    // cells grow until they do not.
    const double budget = 64.0 * static_cast<double>(sizes.size()) + 1024.0;
    for (;;) {
        double cells = 0.0;
        for (const Stretch& s : stretches) {
            if (!Finite(s)) continue;
            const double n = SpanCount(s, edge), m = 2.0 * PaddedMargin(s, edge);
            auto across = [&](double d) { return std::floor((std::fabs(d) / n + m) / edge) + 2.0; };
            cells += n * across(s.b.x - s.a.x) * across(s.b.y - s.a.y) * across(s.b.z - s.a.z);
        }
        if (cells <= budget) break;
        edge *= 2.0;
    }

    struct Span {
        Point3Dd lo, hi;
        std::size_t stretch;
    };
    std::vector<Span> spans;
    for (std::size_t s = 0; s < stretches.size(); ++s) {
        const Stretch& st = stretches[s];
        if (!Finite(st)) continue;
        const std::size_t n = static_cast<std::size_t>(SpanCount(st, edge));
        const double m = PaddedMargin(st, edge);
        const Point3Dd d = st.b - st.a;
        for (std::size_t t = 0; t < n; ++t) {
            const Point3Dd p = st.a + (static_cast<double>(t) / n) * d;
            const Point3Dd q = t + 1 == n ? st.b : st.a + (static_cast<double>(t + 1) / n) * d;
            spans.push_back({{std::min(p.x, q.x) - m, std::min(p.y, q.y) - m, std::min(p.z, q.z) - m},
                             {std::max(p.x, q.x) + m, std::max(p.y, q.y) + m, std::max(p.z, q.z) + m},
                             s});
        }
    }
    // Each span in every cell its box meets.
    auto forCells = [&](const Span& span, auto&& f) {
        const auto a = CellIndex(span.lo, edge), b = CellIndex(span.hi, edge);
        for (std::int64_t i = a[0]; i <= b[0]; ++i)
            for (std::int64_t j = a[1]; j <= b[1]; ++j)
                for (std::int64_t k = a[2]; k <= b[2]; ++k) f(i, j, k);
    };
    std::size_t count = 0;
    for (const Span& span : spans) forCells(span, [&](std::int64_t, std::int64_t, std::int64_t) { ++count; });
    std::vector<SpanCell> entries;
    entries.reserve(count);
    for (std::size_t x = 0; x < spans.size(); ++x)
        forCells(spans[x], [&](std::int64_t i, std::int64_t j, std::int64_t k) {
            entries.push_back({i, j, k, stretches[spans[x].stretch].group, x});
        });
    // Within a cell, the entries of one group lie together, so that each is
    // paired with those of the later groups only.
    std::sort(entries.begin(), entries.end(), [](const SpanCell& x, const SpanCell& y) {
        return std::tie(x.i, x.j, x.k, x.group, x.span) < std::tie(y.i, y.j, y.k, y.group, y.span);
    });
    // A wire grid makes two or three pairs a stretch, and a hub of a thousand
    // radials some 600,000 in all; a budget far above those (200 MB of pairs
    // at most) stops a search that would otherwise grow with the square of a
    // crowd.
    const std::size_t pairBudget = 8 * stretches.size() + 4194304;
    // Two spans whose boxes meet share every cell of the common box; the pair
    // is taken in the cell of that box's lowest corner only.
    for (std::size_t first = 0; first < entries.size() && found.complete;) {
        std::size_t last = first;
        while (last < entries.size() && entries[last].i == entries[first].i &&
               entries[last].j == entries[first].j && entries[last].k == entries[first].k)
            ++last;
        std::size_t groupEnd = first;
        for (std::size_t x = first; x < last && found.complete; ++x) {
            if (x == groupEnd)
                while (groupEnd < last && entries[groupEnd].group == entries[x].group) ++groupEnd;
            for (std::size_t y = groupEnd; y < last; ++y) {
                const Span& u = spans[entries[x].span];
                const Span& v = spans[entries[y].span];
                if (u.lo.x > v.hi.x || v.lo.x > u.hi.x || u.lo.y > v.hi.y || v.lo.y > u.hi.y ||
                    u.lo.z > v.hi.z || v.lo.z > u.hi.z)
                    continue;
                const Point3Dd corner{std::max(u.lo.x, v.lo.x), std::max(u.lo.y, v.lo.y),
                                      std::max(u.lo.z, v.lo.z)};
                const auto c = CellIndex(corner, edge);
                if (c[0] != entries[first].i || c[1] != entries[first].j || c[2] != entries[first].k)
                    continue;
                if (pairs.size() == pairBudget) {
                    found.complete = false;
                    found.stopped = {std::min(u.stretch, v.stretch), std::max(u.stretch, v.stretch)};
                    break;
                }
                pairs.emplace_back(std::min(u.stretch, v.stretch), std::max(u.stretch, v.stretch));
            }
        }
        first = last;
    }
    // A search that stopped lists nothing: its pairs are not all there, and
    // putting them in order would cost the most where the crowd is.
    if (!found.complete)
        pairs.clear();
    else {
        std::sort(pairs.begin(), pairs.end());
        pairs.erase(std::unique(pairs.begin(), pairs.end()), pairs.end());
    }
    return found;
}
