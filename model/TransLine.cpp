/*
 * Keeps transmission lines in a singly linked list headed by location, counting all lines and
 * those with both ends connected. Lines are appended at the tail and removed through the static
 * SelectedTL, which the caller sets before DelTransLine. A line's own methods move, turn or scale
 * its two end points without touching Length. The list frees every line it holds through Delete,
 * in Clear and in its destructor.
 */
#include "model/TransLine.h"

#include <limits>

#include "EMMath64/EMMath64.h"

// One selection is shared by every list, so clearing it in one list clears it for all.
TransLine* TransLineList::SelectedTL = nullptr;

// ---- TransLine ----

void TransLine::Put(const Point3Dd& p1, const Point3Dd& p2, const bool& connected1, const bool& connected2,
                    const WORD& type, const double& z0, double vf, const double& length, const double& k0,
                    const double& k1, const double& k2, const double& k3, const complexd& y1,
                    const complexd& y2) {
    P1 = p1;
    P2 = p2;
    Connected1 = connected1;
    Connected2 = connected2;
    Type = type;
    Z0 = z0;
    VF = vf;
    Length = length;
    K0 = k0;
    K1 = k1;
    K2 = k2;
    K3 = k3;
    Y1 = y1;
    Y2 = y2;
    Color = TL_COLOR;
}

// The object is gone after this returns; the caller must not touch the pointer again.
void TransLine::Delete() { delete this; }

void TransLine::RotateSelectedTL(const double& rotangle, const double& theta, const double& phi,
                                 const double& Xc, const double& Yc, const double& Zc) {
    Point3Dd q{};
    RotatePoint(P1.x, P1.y, P1.z, Xc, Yc, Zc, theta, phi, rotangle, q.x, q.y, q.z);
    P1 = q;
    RotatePoint(P2.x, P2.y, P2.z, Xc, Yc, Zc, theta, phi, rotangle, q.x, q.y, q.z);
    P2 = q;
}

void TransLine::MoveSelectedTL(const double& DX, const double& DY, const double& DZ) {
    const Point3Dd d{DX, DY, DZ};
    P1 = P1 + d;
    P2 = P2 + d;
}

void TransLine::ScaleSelectedTL(const BYTE& ScaleType, const double& ScaleFactor, const double& Xscale,
                                const double& Yscale, const double& Zscale) {
    if (ScaleType == 0) {
        P1 = P1 * ScaleFactor;
        P2 = P2 * ScaleFactor;
    } else if (ScaleType == 2) {
        P1 = Point3Dd{P1.x * Xscale, P1.y * Yscale, P1.z * Zscale};
        P2 = Point3Dd{P2.x * Xscale, P2.y * Yscale, P2.z * Zscale};
    }
}

void TransLine::Draw() {}

int TransLine::Belong(int, int, float, float) { return 0; }

// ---- TransLineList ----

TransLineList::~TransLineList() { Clear(); }

void TransLineList::Clear() {
    while (location != nullptr) {
        // Next is read before Delete, which frees the line that holds it.
        TransLine* next = location->Next;
        location->Delete();
        location = next;
    }
    AllTransLines = 0;
    ConnectedTLs = 0;
    // Cleared because it may still point at a line just freed.
    SelectedTL = nullptr;
}

bool TransLineList::AddTransLine(TransLine* node) {
    // Stops at the WORD maximum so the counter cannot wrap back to 0 at 65536.
    if (node == nullptr || AllTransLines >= std::numeric_limits<WORD>::max()) return false;
    node->Next = nullptr;
    if (location == nullptr) {
        location = node;
    } else {
        TransLine* tail = location;
        while (tail->Next != nullptr) tail = tail->Next;
        tail->Next = node;
    }
    ++AllTransLines;
    // Counted by the same rule that DelTransLine uses to subtract, so the two stay in step.
    if (node->Connected1 && node->Connected2) ++ConnectedTLs;
    return true;
}

void TransLineList::DelTransLine() {
    TransLine* line = SelectedTL;
    if (line == nullptr) return;
    TransLine* prev = nullptr;
    TransLine* t = location;
    while (t != nullptr && t != line) {
        prev = t;
        t = t->Next;
    }
    if (t == nullptr) return;  // not listed: nothing changes
    if (prev != nullptr)
        prev->Next = line->Next;
    else
        location = line->Next;
    --AllTransLines;
    if (line->Connected1 && line->Connected2 && ConnectedTLs > 0) --ConnectedTLs;
    line->Delete();
    SelectedTL = nullptr;  // the selection must not outlive the line
}

void TransLineList::Draw() {}
