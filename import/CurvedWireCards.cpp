// The helix card and the two arc cards. Each builds its wire and hands it to
// the wire-building tail like the straight-wire card.
#include <cfloat>
#include <cmath>

#include "EMMath64/Geometry.h"
#include "import/NecImporter.h"
#include "model/CurvedWires.h"
#include "records/Configuration.h"

namespace nec {

namespace {

double* NewParameters(double a, double b, double c) {
    auto* p = new double[3];
    p[0] = a;
    p[1] = b;
    p[2] = c;
    return p;
}

}  // namespace

void NecImporter::CardHelix(FieldReader& r) {
    double tag = 0.0, segs = 0.0, S = 0.0, H = 0.0, A = 0.0, a = 0.0;
    ReadLocale(r.Next(), tag);
    ReadLocale(r.Next(), segs);
    ReadToDouble(r.Next(), S);
    ReadToDouble(r.Next(), H);
    ReadToDouble(r.Next(), A);
    r.Next();  // fields 6 to 8 are not used
    r.Next();
    r.Next();
    ReadToDouble(r.Next(), a);
    if (!FlagOk_) {
        Incomplete("GH");
        return;
    }
    if (!(tag > 0.0)) {
        AddError("Line %d: helix tag must be greater than zero in GH");
        return;
    }
    if (S < 0.0) {
        AddError("Line %d: invalid spacing between turns in GH");
        return;
    }
    if (!(A > 0.0)) {
        AddError("Line %d: invalid helix radius in GH");
        return;
    }
    if (!(a > 0.0)) {
        AddError("Line %d: invalid wire radius in GH");
        return;
    }
    if (S > 0.0 && H == 0.0) {
        // No turns: a helix of no length, whose unknowns would have no pieces.
        AddError("Line %d: invalid helix length in GH");
        return;
    }
    // A node's place on the helix comes from its angle, a parameter of up to
    // 2 pi turns known to a rounding of that size times 2^-52. On the helix
    // radius that rounding must stay below the distance within which the
    // model takes two points for one (0.05 of the wire radius); beyond it the
    // nodes fall anywhere on their turns and the wire has no shape at all, as
    // when a tiny pitch asks for astronomically many turns.
    if (S > 0.0 && !(A * (TWO_PI * (std::fabs(H) / S)) * DBL_EPSILON <= 0.05 * a)) {
        AddError("Line %d: too many turns in GH");
        return;
    }
    const double BetaMax = autoBeta_;
    const double turnLength = std::sqrt(SQR(A * TWO_PI) + S * S);
    // Ten unknowns per wavelength of wire along the turns.
    const double autoCount = S > 0.0 ? (((std::fabs(H) / S) * 5.0) * turnLength) * BetaMax / PI
                                     : ((turnLength * 5.0) * BetaMax) / PI;
    // The hand follows the sign of H: a left-handed helix is the right-handed
    // one with its frame turned over and half a turn about its axis, climbing
    // along +z all the same through its negative pitch.
    double pitch = S, turns = 1.0, theta = 0.0, rotangle = 0.0;
    if (S > 0.0) {
        if (H >= 0.0) {
            turns = H / S;
        } else {
            pitch = -S;
            turns = (-H) / S;
            theta = PI;
            rotangle = PI;
        }
    } else {
        pitch = Sign(H) * S;  // a zero that carries the sign of H
    }
    BuildWire(
        "GH", tag, segs, autoCount, a,
        [&] {
            auto* h = new Helix();
            h->WParameters = NewParameters(0.0, theta, rotangle);
            return static_cast<Wire*>(h);
        },
        [&](Wire* w) {
            return static_cast<Helix*>(w)->Put_0(A, 0.0, 0.0, A, pitch, turns, 0.0, theta, rotangle, true);
        },
        "Line %d: invalid helix length in GH");
}

void NecImporter::CardArc(FieldReader& r) {
    double tag = 0.0, segs = 0.0, R = 0.0, t1 = 0.0, t2 = 0.0, a = 0.0;
    ReadLocale(r.Next(), tag);
    ReadLocale(r.Next(), segs);
    ReadToDouble(r.Next(), R);
    ReadToDouble(r.Next(), t1);
    ReadToDouble(r.Next(), t2);
    ReadToDouble(r.Next(), a);
    if (!FlagOk_) {
        Incomplete("GA");
        return;
    }
    if (!(tag > 0.0)) {
        AddError("Line %d: arc tag must be greater than zero in GA");
        return;
    }
    if (!(R > 0.0)) {
        AddError("Line %d: invalid arc radius in GA");
        return;
    }
    if (t1 == t2) {
        AddError("Line %d: equal angles in GA");
        return;
    }
    if (!(a > 0.0)) {
        AddError("Line %d: invalid wire radius in GA");
        return;
    }
    const double span = std::fabs(t2 - t1);
    if (!(span < 360.0)) {
        // A full turn or more has coinciding ends and no plane of its own.
        AddError("Line %d: arc span must be less than 360 degrees in GA");
        return;
    }
    const double u1 = t1 * DEG_TO_RAD;
    const double u2 = t2 * DEG_TO_RAD;
    const double X1 = R * std::cos(u1), Z1 = R * std::sin(u1);
    const double X2 = R * std::cos(u2), Z2 = R * std::sin(u2);
    const double um = 0.5 * (u1 + u2);
    const double Xm = R * std::cos(um), Zm = R * std::sin(um);
    // The arc length is span * pi/180 * R: ten unknowns per wavelength.
    const double autoCount = ((span * R) * autoBeta_) / 36.0;
    BuildWire(
        "GA", tag, segs, autoCount, a,
        [&] {
            auto* w = new ArcCurve();
            w->WParameters = NewParameters(X2, 0.0, Z2);
            return static_cast<Wire*>(w);
        },
        [&](Wire* w) {
            auto* arc = static_cast<ArcCurve*>(w);
            // Below half a turn the start, centre and end fix the arc, unless
            // the two radii are so nearly opposite that their plane is lost.
            if (span < 180.0 && arc->Put_1(X1, 0.0, Z1, 0.0, 0.0, 0.0, X2, 0.0, Z2, true)) return true;
            // An arc whose ends (nearly) coincide has no plane and no length.
            if (span < 90.0) return false;
            // Near and beyond half a turn the start, centre and end no longer
            // tell which way the arc runs: pass it through its middle point.
            arc->WParameters[0] = Xm;
            arc->WParameters[1] = 0.0;
            arc->WParameters[2] = Zm;
            return arc->Put_0(X1, 0.0, Z1, Xm, 0.0, Zm, X2, 0.0, Z2, true);
        },
        "Line %d: arc ends too close together in GA");
}

void NecImporter::CardArcThreePoints(FieldReader& r) {
    double tag = 0.0, segs = 0.0, form = 0.0, a = 0.0;
    double x1 = 0.0, y1 = 0.0, z1 = 0.0, x2 = 0.0, y2 = 0.0, z2 = 0.0, x3 = 0.0, y3 = 0.0, z3 = 0.0;
    ReadLocale(r.Next(), tag);
    ReadLocale(r.Next(), segs);
    ReadLocale(r.Next(), form);
    for (double* v : {&x1, &y1, &z1, &x2, &y2, &z2, &x3, &y3, &z3}) ReadToDouble(r.Next(), *v);
    ReadToDouble(r.Next(), a);
    if (!FlagOk_) {
        Incomplete("GB");
        return;
    }
    if (!(tag > 0.0)) {
        AddError("Line %d: arc tag must be greater than zero in GB");
        return;
    }
    // (P2 - P1) x (P3 - P1), exactly zero for points on one line or any two
    // coincident points.
    const double cx = (y2 - y1) * (z3 - z1) - (y3 - y1) * (z2 - z1);
    const double cy = (z2 - z1) * (x3 - x1) - (z3 - z1) * (x2 - x1);
    const double cz = (x2 - x1) * (y3 - y1) - (x3 - x1) * (y2 - y1);
    if (cx == 0.0 && cy == 0.0 && cz == 0.0) {
        AddError("Line %d: points are on a straight line in GB");
        return;
    }
    if (!(a > 0.0)) {
        AddError("Line %d: invalid wire radius in GB");
        return;
    }
    // The length behind the automatic count is the straight distance from the
    // first to the third point.
    const double chord = std::sqrt((x3 - x1) * (x3 - x1) + (y3 - y1) * (y3 - y1) + (z3 - z1) * (z3 - z1));
    const double autoCount = ((chord * 5.0) * autoBeta_) / PI;
    const bool threePoints = form == 0.0;
    BuildWire(
        "GB", tag, segs, autoCount, a,
        [&] {
            auto* w = new ArcCurve();
            w->WParameters = threePoints ? NewParameters(x2, y2, z2) : NewParameters(x3, y3, z3);
            return static_cast<Wire*>(w);
        },
        [&](Wire* w) {
            auto* arc = static_cast<ArcCurve*>(w);
            return threePoints ? arc->Put_0(x1, y1, z1, x2, y2, z2, x3, y3, z3, true)
                               : arc->Put_1(x1, y1, z1, x2, y2, z2, x3, y3, z3, true);
        },
        "Line %d: points are on a straight line in GB");
}

}  // namespace nec
