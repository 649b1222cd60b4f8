#include "model/Wire.h"

#include <algorithm>
#include <cmath>

#include "EMMath64/EMMath64.h"
#include "records/Configuration.h"

namespace {

// Equivalent round radius of a rectangular bar with sides a >= b (t = b/a):
// a fit to the conformal-mapping result for the bar's external inductance,
// which gives a/4 for a thin strip and about 0.59 a for a square.
double RectangularRadius(double r1, double r2) {
    const double a = (r1 >= r2) ? r1 : r2;
    const double b = (r1 >= r2) ? r2 : r1;
    const double t = b / a;
    return 0.25 * a + (0.285842 + 0.0543136 * t) * b - (0.0783391 + 0.0214504 * t) * b * std::log(t);
}

// Height of the substrate under a printed strip, the scale of its equivalent radius.
double SubstrateHeight() { return std::fabs(EMSetup::Config.Zheight); }

// Replaces the node at P in a Pos-keyed singly linked list, or appends it.
template <class Node>
void PutNode(Node*& head, Node* node, WORD P) {
    // A node that is already listed is first taken out, so that the list can
    // never link to itself; at its own position it simply stays.
    Node* before = nullptr;
    Node* p = head;
    while (p != nullptr && p != node) {
        before = p;
        p = p->Next;
    }
    if (p == node) {
        if (node->Pos == P) return;
        if (before != nullptr)
            before->Next = node->Next;
        else
            head = node->Next;
    }
    node->Next = nullptr;
    node->Pos = P;
    Node* prev = nullptr;
    Node* at = head;
    while (at != nullptr && at->Pos != P) {
        prev = at;
        at = at->Next;
    }
    if (at != nullptr) {
        // The latest put wins and takes the old node's place in the list.
        node->Next = at->Next;
        delete at;
    }
    if (prev != nullptr)
        prev->Next = node;
    else
        head = node;
}

template <class Node>
Node* GetNode(Node* head, WORD P) {
    for (Node* n = head; n != nullptr; n = n->Next)
        if (n->Pos == P) return n;
    return nullptr;
}

template <class Node>
int DelNode(Node*& head, WORD P) {
    Node* prev = nullptr;
    for (Node* n = head; n != nullptr; prev = n, n = n->Next) {
        if (n->Pos != P) continue;
        if (prev != nullptr)
            prev->Next = n->Next;
        else
            head = n->Next;
        delete n;
        return 1;
    }
    return 0;
}

template <class Node>
void FreeNodes(Node*& head) {
    while (head != nullptr) {
        Node* next = head->Next;
        delete head;
        head = next;
    }
}

}  // namespace

void Wire::Draw() {}

void Wire::DrawSegment(WORD, int, int, int) {}

void Wire::Put(const WORD& seg, const TSection& tsec, const double& R1, const double& R2, const double& res,
               const double& eps, const double& mu, const double& thickness) {
    Segments = seg;
    tsection = tsec;
    r1 = R1;
    r2 = R2;
    Resistivity = res;
    Permittivity = eps;
    Permeability = mu;
    CoatingThickness = thickness;
    const bool substrate = EMSetup::Config.tground == SUBSTRATE;
    switch (tsec) {
        case CIRCULAR:
            radius = r1;
            break;
        case SQUARE:
            radius = 0.59017 * r1;
            break;
        case FLAT:
            if (substrate) {
                const double h = SubstrateHeight();
                radius = h * PCBEquivRadius(r1 / h, 0.0);
            } else {
                radius = 0.25 * r1;
            }
            break;
        case ELLIPTICAL:
            radius = 0.5 * (r1 + r2);
            break;
        case RECTANGULAR:
            if (substrate) {
                const double h = SubstrateHeight();
                radius = h * PCBEquivRadius(r1 / h, r2 / h);
            } else {
                radius = RectangularRadius(r1, r2);
            }
            break;
        case TRIANGULAR:
            radius = 0.42 * r1;
            break;
        default:
            break;  // unknown shape: the radius keeps its value
    }
}

void Wire::PutLoad(Load* load, WORD P) {
    if (load != nullptr) PutNode(Load1, load, P);
}

void Wire::PutSource(Source* source, WORD P) {
    if (source != nullptr) PutNode(Source1, source, P);
}

Load* Wire::GetLoad(WORD P) const { return GetNode(Load1, P); }

Source* Wire::GetSource(WORD P) const { return GetNode(Source1, P); }

int Wire::DelLoad(WORD P) { return DelNode(Load1, P); }

int Wire::DelSource(WORD P) { return DelNode(Source1, P); }

void Wire::FreeLoadsAndSources() {
    FreeNodes(Load1);
    FreeNodes(Source1);
}

bool Peq(const Point3Dd& P1, const double& r1, const Point3Dd& P2, const double& r2) {
    return PointDistance(P1, P2) < JOINT_MARGIN_RADII * (r1 + r2);
}
