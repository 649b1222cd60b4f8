#include "model/WireList.h"

#include <cmath>
#include <limits>

#include "records/Configuration.h"

Wire* WireList::SelectedWire = nullptr;
WORD WireList::SelectedSegment = 0;

namespace {

constexpr unsigned kMaxCount = std::numeric_limits<WORD>::max();

// A closed wire's end point is its start point, so only the start takes part.
bool IsClosed(const Wire& w) { return w.twire == CIRCLE || w.twire == ELLIPSE; }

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
        }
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
    unsigned wires = 0;
    Wire* tail = nullptr;
    for (Wire* w = location; w != nullptr; w = w->Next) {
        if (w == node) return false;  // already listed
        tail = w;
        ++wires;
    }
    // The wire count and every unknown count are stored as 16-bit values.
    if (wires + 1 > kMaxCount || unsigned(AllSeg) + node->Segments > kMaxCount) return false;

    Connection* found[2] = {nullptr, nullptr};
    const int n = FindJunctions(*node, location, nullptr, found);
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
    for (Wire* w = location; w != nullptr; w = w->Next) {
        const double tol = 0.05 * w->radius;
        const bool startOnGround = std::fabs(w->p1.z - zg) < tol;
        const bool endOnGround = !IsClosed(*w) && std::fabs(w->p2.z - zg) < tol;
        for (int e = 0; e < 2; ++e) {
            if (!(e == 0 ? startOnGround : endOnGround)) continue;
            auto* g = new GNDConnection;
            g->Put(*w, e == 0 ? START : END);
            if (!gndconnectlist->AddConnect(g)) {
                delete g;
                return false;
            }
        }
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
    // A single wire has nothing to join; a wire without unknowns still can.
    if (wirelist == nullptr || wirelist->location == nullptr || wirelist->location->Next == nullptr) return true;
    for (Wire* w = wirelist->location->Next; w != nullptr; w = w->Next) {
        Connection* found[2] = {nullptr, nullptr};
        const int n = FindJunctions(*w, wirelist->location, w, found);
        for (int i = 0; i < n; ++i) {
            if (!AddConnect(found[i])) {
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

complexd CurrentOnSegment(const WireList* wirelist, const dComplex* IV, const Wire* wire, WORD segment) {
    if (wirelist == nullptr || IV == nullptr) return Complex(0.0, 0.0);
    unsigned index = 0;
    for (const Wire* w = wirelist->location; w != nullptr; w = w->Next) {
        if (w == wire) return dctocd(IV[index + segment]);
        index += w->Segments;
    }
    return Complex(0.0, 0.0);
}
