/*
 * Supplies the shared fixtures for the curved-wire tests: a deleter, a helper that builds
 * parameter arrays, a factory that gives every wire the same section, and a table with one case
 * for each kind and construction mode. Each case's make lambda builds a new wire on every call, so
 * no two tests share a wire. Most cases first set WParameters and then call the matching Put_n
 * with the same trailing values. At and TangentAt each keep one half of what CurveXYZ returns.
 * PrintTo makes test output show a case's name.
 */
#pragma once
// One wire of every kind and construction mode, built as the deck reader or a
// copy would build it (construction parameters in a new[] WParameters), for
// the curve, transform and record tests.
#include <cmath>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "EMMath64/PiConstants.h"
#include "model/CurvedWires.h"
#include "model/Wire.h"

namespace wirecases {

struct WireDeleter {
    // As the wire list does: loads and sources first, then the wire.
    void operator()(Wire* w) const {
        // unique_ptr never calls its deleter with null, so this check only matters when operator()
        // is called directly.
        if (w == nullptr) return;
        w->FreeLoadsAndSources();
        w->Delete();
    }
};
using WirePtr = std::unique_ptr<Wire, WireDeleter>;

// Copies the values, in order, into an array made with new[]. Nothing in this header deletes it;
// the cases store the pointer in WParameters. An empty list gives a valid zero-length array.
inline double* Params(std::initializer_list<double> values) {
    auto* p = new double[values.size()];
    int k = 0;
    for (double v : values) p[k++] = v;
    return p;
}

// Segments, a round section and a coated conductor.
template <class T>
std::unique_ptr<T, WireDeleter> Fresh(WORD segments = 7) {
    // The segment count is the only thing that varies: Circle uses 8, Helix 21 and the spirals 15,
    // while the other kinds keep the default 7.
    std::unique_ptr<T, WireDeleter> w(new T());
    w->Put(segments, CIRCULAR, 0.001, 0.0, 1.7e-8, 2.3, 1.0, 0.0005);
    return w;
}

// One input to the parametrised tests. make must return a new wire on each call, because each
// TEST_P owns the wire it gets and deletes it.
struct WireCase {
    std::string name;
    std::function<WirePtr()> make;
    int recordSize;   // bytes of its record
    // Only HelixStartEnd sets this false, and for that case EndsLieOnTheCurveAndStepSplitsTheRange
    // checks only p1.
    bool endOnCurve;  // p2 is the curve's point at Smax
};

// CurveXYZ writes the point into its first three outputs and dr/ds into its last three. At keeps
// the point and TangentAt keeps the derivative, so a test that needs both makes two calls.
inline Point3Dd At(const Wire& w, double s) {
    Point3Dd p, d;
    w.CurveXYZ(s, p.x, p.y, p.z, d.x, d.y, d.z);
    return p;
}
inline Point3Dd TangentAt(const Wire& w, double s) {
    Point3Dd p, d;
    w.CurveXYZ(s, p.x, p.y, p.z, d.x, d.y, d.z);
    return d;
}

// Each Params list repeats the trailing arguments of the Put_n call that follows it. For example,
// LinearStartDirLength stores {0.7, 1.1, 2.5} and passes the same three values after its start
// point.
inline std::vector<WireCase> AllWireCases() {
    std::vector<WireCase> cases;
    cases.push_back({"LinearTwoPoints",
                     [] {
                         auto w = Fresh<Linear>();
                         w->Put_0(0.3, -1.2, 0.5, 1.1, 0.4, 2.0, true);
                         // release moves ownership from the typed pointer into a WirePtr without
                         // running the deleter, so the wire is freed exactly once, by whoever
                         // holds the returned pointer.
                         return WirePtr(w.release());
                     },
                     182, true});
    cases.push_back({"LinearStartDirLength",
                     [] {
                         auto w = Fresh<Linear>();
                         w->WParameters = Params({0.7, 1.1, 2.5});
                         w->Put_1(0.2, 0.1, -0.4, 0.7, 1.1, 2.5, true);
                         return WirePtr(w.release());
                     },
                     206, true});
    cases.push_back({"ArcThreePoints",
                     [] {
                         auto w = Fresh<ArcCurve>();
                         w->WParameters = Params({0.2, 1.3, 0.4});
                         w->Put_0(1.0, 0.1, -0.2, 0.2, 1.3, 0.4, -0.9, 0.3, 0.5, true);
                         return WirePtr(w.release());
                     },
                     262, true});
    cases.push_back({"ArcStartCenterEnd",
                     [] {
                         auto w = Fresh<ArcCurve>();
                         w->WParameters = Params({-0.3, 2.0, 0.7});
                         w->Put_1(1.2, 0.2, 0.1, 0.1, -0.1, 0.3, -0.3, 2.0, 0.7, true);
                         return WirePtr(w.release());
                     },
                     262, true});
    cases.push_back({"CircleCentRadDir",
                     [] {
                         auto w = Fresh<Circle>(8);
                         w->WParameters = Params({0.4, 0.9, 0.3});
                         w->Put_0(0.5, -0.2, 1.0, 0.75, 0.4, 0.9, 0.3, true);
                         return WirePtr(w.release());
                     },
                     262, true});
    cases.push_back({"CircleStart2P",
                     [] {
                         auto w = Fresh<Circle>(8);
                         w->WParameters = Params({0.1, 0.9, 0.2, -0.6, 0.4, 0.8});
                         w->Put_1(0.5, 0.0, 0.1, 0.1, 0.9, 0.2, -0.6, 0.4, 0.8, true);
                         return WirePtr(w.release());
                     },
                     286, true});
    cases.push_back({"CircleCentRadDirN",
                     [] {
                         auto w = Fresh<Circle>(8);
                         w->WParameters = Params({0.3, -0.5, 0.8, 1.2});
                         w->Put_2(-0.2, 0.4, 0.6, 1.3, 0.3, -0.5, 0.8, 1.2, true);
                         return WirePtr(w.release());
                     },
                     270, true});
    cases.push_back({"HelixStartRadPitchDir",
                     [] {
                         auto w = Fresh<Helix>(21);
                         w->WParameters = Params({0.6, 0.4, 0.25});
                         w->Put_0(0.1, 0.2, 0.3, 0.35, 0.2, 3.25, 0.6, 0.4, 0.25, true);
                         return WirePtr(w.release());
                     },
                     278, true});
    cases.push_back({"HelixStartEnd",
                     [] {
                         auto w = Fresh<Helix>(21);
                         w->WParameters = Params({0.5});
                         w->Put_1(0.0, 0.1, 0.0, 0.4, 0.3, 1.5, 0.2, 2.6, 0.5, true);
                         return WirePtr(w.release());
                     },
                     262, false});
    cases.push_back({"HelixStartEndLeftHanded",
                     [] {
                         auto w = Fresh<Helix>(21);
                         w->WParameters = Params({0.0});
                         w->Put_1(0.0, 0.0, 0.0, 0.0, 0.3, 1.0, 0.15, -4.0, 0.0, true);
                         return WirePtr(w.release());
                     },
                     262, true});
    cases.push_back({"HelixStartRadPitchDirN",
                     [] {
                         auto w = Fresh<Helix>(21);
                         w->WParameters = Params({-0.2, 0.5, 1.0, 2.0});
                         w->Put_2(0.3, 0.0, -0.1, 0.5, -0.3, 1.75, -0.2, 0.5, 1.0, 2.0, true);
                         return WirePtr(w.release());
                     },
                     286, true});
    cases.push_back({"Quadratic",
                     [] {
                         // Quadratic and LinearTwoPoints set no WParameters; they are built from
                         // points alone.
                         auto w = Fresh<Quadratic>();
                         w->Put_0(0.0, 0.1, 0.2, 0.7, 0.9, -0.3, 1.5, 0.2, 0.6, true);
                         return WirePtr(w.release());
                     },
                     154, true});
    cases.push_back({"Archspiral",
                     [] {
                         auto w = Fresh<Archspiral>(15);
                         w->WParameters = Params({0.3, 0.7, 0.9});
                         w->Put_0(0.2, 0.1, 0.0, 0.4, 0.3, 2.5, 0.3, 0.7, 0.9, true);
                         return WirePtr(w.release());
                     },
                     274, true});
    cases.push_back({"Logspiral",
                     [] {
                         auto w = Fresh<Logspiral>(15);
                         w->WParameters = Params({1.9, 2.2, 0.1});
                         w->Put_0(-0.1, 0.5, 0.2, 0.4, 0.3, 1.75, 1.9, 2.2, 0.1, true);
                         return WirePtr(w.release());
                     },
                     274, true});
    return cases;
}

// Lets GoogleTest name a failing case instead of dumping its bytes.
inline void PrintTo(const WireCase& c, std::ostream* os) { *os << c.name; }

}  // namespace wirecases
