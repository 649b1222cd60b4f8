#pragma once
// The list of wires (its order numbers the current unknowns), the wire-to-wire
// junctions and the wire-to-ground junctions.
//
// Every count is 16 bits wide because the record files store it so: an
// operation that would push a count past 65535 is refused and reports false,
// it never wraps.
#include <cstdint>
#include <vector>

#include "model/SpatialIndex.h"
#include "model/Wire.h"
#include "platform/Complex.h"
#include "platform/Types.h"

class ConnectList;
class GNDConnectList;

// Which end of a wire lies at a junction: START = p1 (Smin), END = p2 (Smax).
enum TConnection : std::int32_t { START = 0, END = 1 };

// A wire end that lies within this share of its radius of the ground plane is
// joined to the ground.
constexpr double GROUND_MARGIN_RADII = 0.05;

// A junction of two wire ends. wire1 is the wire being added when it was
// found, wire2 the earlier wire that it touches.
class Connection {
public:
    Wire* wire1 = nullptr;
    Wire* wire2 = nullptr;
    TConnection WirePoint1 = START;
    TConnection WirePoint2 = START;
    Connection* Next = nullptr;

    Connection() = default;
    // Records which end of w1 and of w2 lies at p0 (the start when it matches,
    // else the end).
    void Put(const Point3Dd& p0, const double& r0, Wire& w1, Wire& w2);
    void Draw();
};

class WireList {
public:
    WORD AllSeg = 0;  // sum of Segments over the listed wires
    Wire* location = nullptr;
    ConnectList* connectlist = nullptr;  // where AddWire records the junctions; set by the owner

    // The wire on which DelWire and the transforms act; set by the caller before each use.
    static Wire* SelectedWire;
    static WORD SelectedSegment;

    WireList() = default;
    WireList(const WireList&) = delete;
    WireList& operator=(const WireList&) = delete;
    ~WireList();

    // Frees every wire with its loads and sources; the list stays usable.
    void Clear();

    // Records the junctions of the new wire's ends into connectlist, then
    // appends it and adds its Segments to AllSeg. Returns false, and changes
    // nothing (the caller keeps the wire), when connectlist is not set, when
    // the wire is null or already listed, or when it would push AllSeg, the
    // junction count or the number of wires past 65535.
    bool AddWire(Wire* node);
    // Deletes SelectedWire (with its loads and sources) when it is listed,
    // clears SelectedWire and rebuilds the given junction list. False only
    // when the rebuilt junctions would not fit in the 16-bit count.
    bool DelWire(ConnectList* connectlist);
    // Appends the ground junctions of the wire ends within 0.05 radius of the
    // plane z = Zheight: one for each set of such ends that the junctions of
    // connectlist join to one another, held by the first of them in list
    // order, the others listed in its Sharing. False when the count would
    // pass 65535 (the list then holds the junctions found before).
    bool AddAllGNDConnect(GNDConnectList* gndconnectlist);
    // The wire before the given one; for the head, the last wire; null when not listed.
    Wire* Anterior(Wire* wire) const;
    // Screen search; this engine has no screen, so no wire is ever found (-1).
    int FindWire(int x0, int y0);
    void Draw();
};

class ConnectList {
public:
    Connection* location = nullptr;
    WORD AllConnects = 0;

    ConnectList() = default;
    ConnectList(const ConnectList&) = delete;
    ConnectList& operator=(const ConnectList&) = delete;
    ~ConnectList();

    // Frees every junction; the list stays usable.
    void Clear();
    // Appends the node. False when the list already holds 65535 junctions:
    // the node is then not taken and stays the caller's.
    bool AddConnect(Connection* node);
    // Appends the junctions of the whole wire list, the same ones that adding
    // the wires one by one would find. Does not empty the list first. False
    // when they would not fit (the list then holds those found before).
    bool AddAllConnect(WireList* wirelist);
    void Draw();
};

// One end of a wire, lying on the ground.
struct GroundedEnd {
    Wire* wire = nullptr;
    TConnection end = START;
};

// A wire end on the ground plane, with one current unknown: the current that
// leaves the wires for the ground there.
//
// Wire ends that meet at one point of the ground are already joined to one
// another by wire-to-wire junctions, so one ground junction carries the
// current of all of them into the ground. A ground junction of each would add
// a current that runs down one end, through the ground and up another, on no
// wire at all: it radiates nothing, and the solution would leave it
// undetermined. Those further ends are listed in Sharing: each still stands
// in the soil with its own foot, and a loss of the soil at the feet is
// reckoned over all of them (the ground current divides among the feet as
// among impedances in parallel).
class GNDConnection {
public:
    Wire* wire = nullptr;
    TConnection WirePoint = START;
    GNDConnection* Next = nullptr;
    std::vector<GroundedEnd> Sharing;  // the other grounded ends joined to this one

    GNDConnection() = default;
    void Put(Wire& w, const TConnection& tconnection);
    void Draw();
};

class GNDConnectList {
public:
    GNDConnection* location = nullptr;
    WORD AllGND = 0;

    GNDConnectList() = default;
    GNDConnectList(const GNDConnectList&) = delete;
    GNDConnectList& operator=(const GNDConnectList&) = delete;
    ~GNDConnectList();

    // Frees every ground junction; the list stays usable.
    void Clear();
    // Appends the node. False when the list already holds 65535 junctions:
    // the node is then not taken and stays the caller's.
    bool AddConnect(GNDConnection* node);
    void Draw();
};

// Element of the current vector IV that belongs to node `segment` of `wire`:
// IV[(sum of Segments of the wires before it) + segment]. Zero when the wire
// is not listed.
complexd CurrentOnSegment(const WireList* wirelist, const dComplex* IV, const Wire* wire, WORD segment);

// The joints of the given wires: end e (0 the start, 1 the end) of wires[p]
// is node 2 p + e, and the junctions of the list join the nodes of the ends
// they link (junctions with a wire not among them are left out), so that the
// ends that meet at one joint form one group.
UnionFind JointsOf(const std::vector<Wire*>& wires, const ConnectList& connectlist);
