#include "model/WireList.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <unordered_map>
#include <vector>

#include "model/SpatialIndex.h"
#include "records/Configuration.h"

Wire* WireList::SelectedWire = nullptr;
WORD WireList::SelectedSegment = 0;

namespace {

constexpr unsigned kMaxCount = std::numeric_limits<WORD>::max();

// First wire from `first` up to (not including) `stop` whose chosen end
// coincides with `point` within the joining tolerance; never `self`.
Wire* FirstTouching(Wire* first, const Wire* stop, const Wire* self, const Point3Dd& point, double r,
                    TConnection end) {
    for (Wire* w = first; w != nullptr && w != stop; w = w->Next) {
        if (w == self) continue;
        if (Peq(point, r, end == START ? w->p1 : w->p2, w->radius)) return w;
    }
    return nullptr;
}

// The junction of an open curve's end with its own start, where the two lie
// within the joining tolerance and the end found no other wire: a loop
// written as one curve (an arc of 359.99 degrees) is closed as two wires
// whose ends meet would be. A straight wire has no such ends.
Connection* OwnJunction(Wire& node) {
    if (node.twire == LINE || IsClosed(node) || !Peq(node.p2, node.radius, node.p1, node.radius))
        return nullptr;
    auto* c = new Connection;
    c->wire1 = &node;
    c->WirePoint1 = END;
    c->wire2 = &node;
    c->WirePoint2 = START;
    return c;
}

// The junctions of node's ends with the wires from `first` up to `stop`:
// start-to-start, end-to-end, then start-to-end and end-to-start for an end
// not yet joined. Each end gets at most one junction. Returns how many were
// written to found[].
int FindJunctions(Wire& node, Wire* first, const Wire* stop, Connection* found[2]) {
    int n = 0;
    const bool closed = IsClosed(node);
    bool startJoined = false;
    bool endJoined = false;
    Wire* ss = FirstTouching(first, stop, &node, node.p1, node.radius, START);
    if (ss != nullptr) {
        found[n] = new Connection;
        found[n++]->Put(node.p1, node.radius, node, *ss);
        startJoined = true;
    }
    if (!closed) {
        Wire* ee = FirstTouching(first, stop, &node, node.p2, node.radius, END);
        if (ee != nullptr) {
            found[n] = new Connection;
            found[n++]->Put(node.p2, node.radius, node, *ee);
            endJoined = true;
        }
    }
    if (!startJoined) {
        Wire* se = FirstTouching(first, stop, &node, node.p1, node.radius, END);
        if (se != nullptr) {
            found[n] = new Connection;
            found[n++]->Put(node.p1, node.radius, node, *se);
        }
    }
    if (!closed && !endJoined) {
        Wire* es = FirstTouching(first, stop, &node, node.p2, node.radius, START);
        if (es != nullptr) {
            found[n] = new Connection;
            found[n++]->Put(node.p2, node.radius, node, *es);
            endJoined = true;
        }
    }
    if (!closed && !endJoined) {
        if (Connection* own = OwnJunction(node); own != nullptr) found[n++] = own;
    }
    return n;
}

// The wire ends of a whole list hashed by the cubic cell they lie in, so that
// the search for the first wire whose end touches a point looks only at the
// ends near it. Two ends touch when they lie closer than 0.05 (r1 + r2),
// never more than 0.1 of the largest radius of the list, so a touching end
// lies in one of the cells that a box of a slightly larger half-width around
// the point meets. The box is found with the same rounded operations for every
// point, and they are monotone, so a touching end is never missed however
// far from the origin the points lie. The answer is the wire that the walk
// from the head finds: the touching wire of the lowest position.
class EndIndex {
public:
    explicit EndIndex(Wire* head) {
        double rmax = 0.0;
        for (Wire* w = head; w != nullptr; w = w->Next) {
            if (w->radius > rmax) rmax = w->radius;  // a NaN radius touches nothing
            wires_.push_back(w);
        }
        // An infinite radius touches every finite point: no cell can hold that.
        usable_ = std::isfinite(rmax) && wires_.size() < (std::size_t{1} << 30);
        // Round coordinates (the origin, multiples of the radius) should fall
        // inside cells, not on their faces, so that a box seldom meets more
        // than one cell: the cells are centred on multiples of an odd size.
        cell_ = 1.37 * rmax;
        // Above the largest tolerance 0.1 rmax with room for its rounding.
        reach_ = 0.11 * rmax;
        if (!usable_ || !(cell_ > 0.0)) return;  // without a positive radius nothing touches

        // Every end goes to the bucket of its cell; a bucket keeps its ends in
        // list order because they are filled in that order.
        std::size_t buckets = 1;
        while (buckets < 2 * wires_.size()) buckets <<= 1;
        mask_ = buckets - 1;
        std::vector<std::uint32_t> bucketOf(2 * wires_.size());
        offsets_.assign(buckets + 1, 0);
        for (std::size_t k = 0; k < bucketOf.size(); ++k) {
            Cell c;
            const Wire* w = wires_[k >> 1];
            // An end that is not finite touches nothing and is left out.
            bucketOf[k] =
                CellOf((k & 1) == 0 ? w->p1 : w->p2, c) ? static_cast<std::uint32_t>(Bucket(c)) : kNowhere;
            if (bucketOf[k] != kNowhere) ++offsets_[bucketOf[k] + 1];
        }
        for (std::size_t b = 0; b < buckets; ++b) offsets_[b + 1] += offsets_[b];
        entries_.resize(offsets_[buckets]);
        // Filling moves each bucket's offset to the next bucket's start; one
        // shift back restores the starts.
        for (std::size_t k = 0; k < bucketOf.size(); ++k)
            if (bucketOf[k] != kNowhere) entries_[offsets_[bucketOf[k]]++] = static_cast<std::uint32_t>(k);
        for (std::size_t b = buckets; b > 0; --b) offsets_[b] = offsets_[b - 1];
        offsets_[0] = 0;
    }

    // Whether the index can answer; otherwise the caller walks the list.
    bool Usable() const { return usable_; }

    // The first wires among the first `limit` of the list whose start and
    // whose end touch point (radius r), as positions; `limit` where none does.
    void FirstTouching(const Point3Dd& point, double r, std::size_t limit, std::size_t& start,
                       std::size_t& end) const {
        start = end = limit;
        if (!(cell_ > 0.0)) return;
        if (!std::isfinite(point.x) || !std::isfinite(point.y) || !std::isfinite(point.z))
            return;  // a point that is not finite touches nothing
        // Near the end of the double range the box stops at the largest double.
        auto below = [&](double v) { return std::max(v - reach_, -std::numeric_limits<double>::max()); };
        auto above = [&](double v) { return std::min(v + reach_, std::numeric_limits<double>::max()); };
        Cell lo, hi;
        if (!CellOf(Point3Dd{below(point.x), below(point.y), below(point.z)}, lo) ||
            !CellOf(Point3Dd{above(point.x), above(point.y), above(point.z)}, hi))
            return;
        for (std::int64_t x = lo.x; x <= hi.x; ++x)
            for (std::int64_t y = lo.y; y <= hi.y; ++y)
                for (std::int64_t z = lo.z; z <= hi.z; ++z) {
                    const std::size_t b = Bucket(Cell{x, y, z});
                    // Ends of other cells that share the bucket are tested
                    // like the rest: only a true touch can win.
                    for (std::size_t k = offsets_[b]; k < offsets_[b + 1]; ++k) {
                        const std::uint32_t entry = entries_[k];
                        const std::size_t pos = entry >> 1;
                        if (pos >= limit || (pos >= start && pos >= end)) break;
                        const Wire* w = wires_[pos];
                        std::size_t& best = (entry & 1) == 0 ? start : end;
                        const Point3Dd& p = (entry & 1) == 0 ? w->p1 : w->p2;
                        // Ends of other cells fail the box test at once.
                        if (pos < best && std::fabs(p.x - point.x) < reach_ &&
                            std::fabs(p.y - point.y) < reach_ && std::fabs(p.z - point.z) < reach_ &&
                            Peq(point, r, p, w->radius))
                            best = pos;
                    }
                }
    }

    Wire* At(std::size_t pos) const { return wires_[pos]; }

private:
    struct Cell {
        std::int64_t x, y, z;
    };
    static constexpr std::uint32_t kNowhere = ~std::uint32_t{0};

    // Cell of a finite point. Far from the origin the cell numbers are held at
    // +-2^62, which merges distant cells but never parts a touching pair.
    bool CellOf(const Point3Dd& p, Cell& c) const {
        auto coord = [&](double v, std::int64_t& k) {
            if (!std::isfinite(v)) return false;
            const double q = std::floor(v / cell_ + 0.5);
            constexpr double kFar = 4611686018427387904.0;  // 2^62
            k = q >= kFar    ? std::int64_t{1} << 62
                : q <= -kFar ? -(std::int64_t{1} << 62)
                             : static_cast<std::int64_t>(q);
            return true;
        };
        return coord(p.x, c.x) && coord(p.y, c.y) && coord(p.z, c.z);
    }

    std::size_t Bucket(const Cell& c) const {
        std::uint64_t h = static_cast<std::uint64_t>(c.x) * 0x9E3779B97F4A7C15ULL;
        h = (h ^ (h >> 29)) + static_cast<std::uint64_t>(c.y) * 0xC2B2AE3D27D4EB4FULL;
        h = (h ^ (h >> 31)) + static_cast<std::uint64_t>(c.z) * 0x165667B19E3779F9ULL;
        h ^= h >> 32;
        return static_cast<std::size_t>(h) & mask_;
    }

    bool usable_ = false;
    double cell_ = 0.0;
    double reach_ = 0.0;
    std::size_t mask_ = 0;
    std::vector<Wire*> wires_;
    std::vector<std::uint32_t> offsets_;
    std::vector<std::uint32_t> entries_;  // 2 position + (0 start, 1 end)
};

// The junctions of node, the wire at position `limit` of an indexed list, with
// the wires before it: the same searches, in the same order, as FindJunctions.
int FindIndexedJunctions(const EndIndex& index, Wire& node, std::size_t limit, Connection* found[2]) {
    int n = 0;
    const bool closed = IsClosed(node);
    auto join = [&](const Point3Dd& p, std::size_t pos) {
        found[n] = new Connection;
        found[n++]->Put(p, node.radius, node, *index.At(pos));
    };
    std::size_t ss = limit, se = limit, es = limit, ee = limit;
    index.FirstTouching(node.p1, node.radius, limit, ss, se);
    if (!closed) index.FirstTouching(node.p2, node.radius, limit, es, ee);
    if (ss < limit) join(node.p1, ss);
    if (ee < limit) join(node.p2, ee);
    if (ss == limit && se < limit) join(node.p1, se);
    if (ee == limit && es < limit) join(node.p2, es);
    if (!closed && ee == limit && es == limit) {
        if (Connection* own = OwnJunction(node); own != nullptr) found[n++] = own;
    }
    return n;
}

void FreeFound(Connection* found[2], int n) {
    for (int i = 0; i < n; ++i) delete found[i];
}

}  // namespace

// ---- Connection ----

void Connection::Put(const Point3Dd& p0, const double& r0, Wire& w1, Wire& w2) {
    WirePoint1 = Peq(w1.p1, w1.radius, p0, r0) ? START : END;
    WirePoint2 = Peq(w2.p1, w2.radius, p0, r0) ? START : END;
    wire1 = &w1;
    wire2 = &w2;
}

void Connection::Draw() {}

// ---- WireList ----

WireList::~WireList() { Clear(); }

void WireList::Clear() {
    while (location != nullptr) {
        Wire* next = location->Next;
        location->FreeLoadsAndSources();
        location->Delete();
        location = next;
    }
    AllSeg = 0;
    SelectedWire = nullptr;
}

bool WireList::AddWire(Wire* node) {
    // Without a junction list the wire's junctions would be lost.
    if (node == nullptr || connectlist == nullptr) return false;
    // One walk over the list finds its tail, its length, whether the wire is
    // already in it, and the first wire of each of the four end searches.
    const bool closed = IsClosed(*node);
    unsigned wires = 0;
    Wire* tail = nullptr;
    Wire *ss = nullptr, *ee = nullptr, *se = nullptr, *es = nullptr;
    for (Wire* w = location; w != nullptr; w = w->Next) {
        if (w == node) return false;  // already listed
        tail = w;
        ++wires;
        if (ss == nullptr && Peq(node->p1, node->radius, w->p1, w->radius)) ss = w;
        if (se == nullptr && Peq(node->p1, node->radius, w->p2, w->radius)) se = w;
        if (closed) continue;
        if (ee == nullptr && Peq(node->p2, node->radius, w->p2, w->radius)) ee = w;
        if (es == nullptr && Peq(node->p2, node->radius, w->p1, w->radius)) es = w;
    }
    // The wire count and every unknown count are stored as 16-bit values.
    if (wires + 1 > kMaxCount || unsigned(AllSeg) + node->Segments > kMaxCount) return false;

    // Start to start, end to end, then start to end and end to start for an
    // end not yet joined.
    Connection* found[2] = {nullptr, nullptr};
    int n = 0;
    auto join = [&](const Point3Dd& p, Wire* w) {
        found[n] = new Connection;
        found[n++]->Put(p, node->radius, *node, *w);
    };
    if (ss != nullptr) join(node->p1, ss);
    if (ee != nullptr) join(node->p2, ee);
    if (ss == nullptr && se != nullptr) join(node->p1, se);
    if (ee == nullptr && es != nullptr) join(node->p2, es);
    if (!closed && ee == nullptr && es == nullptr) {
        if (Connection* own = OwnJunction(*node); own != nullptr) found[n++] = own;
    }
    if (unsigned(connectlist->AllConnects) + n > kMaxCount) {
        FreeFound(found, n);
        return false;
    }
    for (int i = 0; i < n; ++i) connectlist->AddConnect(found[i]);

    node->Next = nullptr;
    if (tail != nullptr)
        tail->Next = node;
    else
        location = node;
    AllSeg = static_cast<WORD>(AllSeg + node->Segments);
    return true;
}

bool WireList::DelWire(ConnectList* connectlist) {
    Wire* wire = SelectedWire;
    if (wire == nullptr) return true;
    Wire* prev = nullptr;
    Wire* w = location;
    while (w != nullptr && w != wire) {
        prev = w;
        w = w->Next;
    }
    if (w == nullptr) return true;  // not listed: nothing happens

    wire->FreeLoadsAndSources();
    if (prev != nullptr)
        prev->Next = wire->Next;
    else
        location = wire->Next;
    AllSeg = static_cast<WORD>(AllSeg - wire->Segments);
    wire->Delete();
    SelectedWire = nullptr;  // the selection must not outlive the wire

    if (connectlist == nullptr) return true;
    connectlist->Clear();
    return connectlist->AddAllConnect(this);
}

bool WireList::AddAllGNDConnect(GNDConnectList* gndconnectlist) {
    if (gndconnectlist == nullptr) return true;
    const double zg = EMSetup::Config.Zheight;
    // The grounded ends in list order; end e of the wire at position p is
    // node 2 p + e of the junction graph.
    std::vector<Wire*> wires;
    std::vector<std::size_t> grounded;
    for (Wire* w = location; w != nullptr; w = w->Next) {
        const double tol = GROUND_MARGIN_RADII * w->radius;
        const std::size_t p = wires.size();
        wires.push_back(w);
        if (std::fabs(w->p1.z - zg) < tol) grounded.push_back(2 * p);
        if (!IsClosed(*w) && std::fabs(w->p2.z - zg) < tol) grounded.push_back(2 * p + 1);
    }

    // The ends that the wire-to-wire junctions join into one node: one
    // current unknown of the ground serves each such node.
    UnionFind nodes = grounded.size() > 1 && connectlist != nullptr ? JointsOf(wires, *connectlist)
                                                                    : UnionFind(2 * wires.size());

    std::unordered_map<std::size_t, GNDConnection*> held;  // node -> its ground junction
    for (const std::size_t node : grounded) {
        Wire* w = wires[node / 2];
        const TConnection end = node % 2 == 0 ? START : END;
        const auto it = held.find(nodes.Find(node));
        if (it != held.end()) {
            it->second->Sharing.push_back(GroundedEnd{w, end});
            continue;
        }
        auto* g = new GNDConnection;
        g->Put(*w, end);
        if (!gndconnectlist->AddConnect(g)) {
            delete g;
            return false;
        }
        held.emplace(nodes.Find(node), g);
    }
    return true;
}

Wire* WireList::Anterior(Wire* wire) const {
    if (wire == nullptr || location == nullptr) return nullptr;
    Wire* prev = nullptr;
    for (Wire* w = location; w != nullptr; prev = w, w = w->Next) {
        if (w != wire) continue;
        if (prev != nullptr) return prev;
        Wire* last = location;
        while (last->Next != nullptr) last = last->Next;
        return last;
    }
    return nullptr;
}

int WireList::FindWire(int, int) { return -1; }

void WireList::Draw() {}

// ---- ConnectList ----

ConnectList::~ConnectList() { Clear(); }

void ConnectList::Clear() {
    while (location != nullptr) {
        Connection* next = location->Next;
        delete location;
        location = next;
    }
    AllConnects = 0;
}

bool ConnectList::AddConnect(Connection* node) {
    if (node == nullptr || AllConnects >= kMaxCount) return false;
    node->Next = nullptr;
    if (location == nullptr) {
        location = node;
    } else {
        Connection* tail = location;
        while (tail->Next != nullptr) tail = tail->Next;
        tail->Next = node;
    }
    ++AllConnects;
    return true;
}

bool ConnectList::AddAllConnect(WireList* wirelist) {
    // A wire without unknowns still can be joined; the first wire has no
    // wire before it, only its own start.
    if (wirelist == nullptr || wirelist->location == nullptr) return true;
    // Appending at a tail kept here makes the rebuild linear in the junctions.
    Connection* tail = location;
    while (tail != nullptr && tail->Next != nullptr) tail = tail->Next;
    auto append = [&](Connection* c) {
        if (AllConnects >= kMaxCount) return false;
        c->Next = nullptr;
        (tail != nullptr ? tail->Next : location) = c;
        tail = c;
        ++AllConnects;
        return true;
    };
    if (Connection* own = OwnJunction(*wirelist->location); own != nullptr && !append(own)) {
        delete own;
        return false;
    }
    if (wirelist->location->Next == nullptr) return true;
    const EndIndex index(wirelist->location);
    std::size_t position = 1;
    for (Wire* w = wirelist->location->Next; w != nullptr; w = w->Next, ++position) {
        Connection* found[2] = {nullptr, nullptr};
        const int n = index.Usable() ? FindIndexedJunctions(index, *w, position, found)
                                     : FindJunctions(*w, wirelist->location, w, found);
        for (int i = 0; i < n; ++i) {
            if (!append(found[i])) {
                FreeFound(found + i, n - i);
                return false;
            }
        }
    }
    return true;
}

void ConnectList::Draw() {}

// ---- GNDConnection, GNDConnectList ----

void GNDConnection::Put(Wire& w, const TConnection& tconnection) {
    wire = &w;
    WirePoint = tconnection;
}

void GNDConnection::Draw() {}

GNDConnectList::~GNDConnectList() { Clear(); }

void GNDConnectList::Clear() {
    while (location != nullptr) {
        GNDConnection* next = location->Next;
        delete location;
        location = next;
    }
    AllGND = 0;
}

bool GNDConnectList::AddConnect(GNDConnection* node) {
    if (node == nullptr || AllGND >= kMaxCount) return false;
    node->Next = nullptr;
    if (location == nullptr) {
        location = node;
    } else {
        GNDConnection* tail = location;
        while (tail->Next != nullptr) tail = tail->Next;
        tail->Next = node;
    }
    ++AllGND;
    return true;
}

void GNDConnectList::Draw() {}

UnionFind JointsOf(const std::vector<Wire*>& wires, const ConnectList& connectlist) {
    std::unordered_map<const Wire*, std::size_t> position;
    for (std::size_t p = 0; p < wires.size(); ++p) position.emplace(wires[p], p);
    UnionFind joints(2 * wires.size());
    for (const Connection* c = connectlist.location; c != nullptr; c = c->Next) {
        const auto a = position.find(c->wire1), b = position.find(c->wire2);
        if (a == position.end() || b == position.end()) continue;
        joints.Join(2 * a->second + (c->WirePoint1 == START ? 0 : 1),
                    2 * b->second + (c->WirePoint2 == START ? 0 : 1));
    }
    return joints;
}

complexd CurrentOnSegment(const WireList* wirelist, const dComplex* IV, const Wire* wire, WORD segment) {
    if (wirelist == nullptr || IV == nullptr) return Complex(0.0, 0.0);
    unsigned index = 0;
    for (const Wire* w = wirelist->location; w != nullptr; w = w->Next) {
        if (w == wire) return dctocd(IV[index + segment]);
        index += w->Segments;
    }
    return Complex(0.0, 0.0);
}
