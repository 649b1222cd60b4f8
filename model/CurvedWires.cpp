#include "model/CurvedWires.h"

#include <cmath>

#include "EMMath64/Geometry.h"
#include "EMMath64/PiConstants.h"
#include "records/Configuration.h"

namespace {

// Two directions whose cross product is smaller than this fraction of the
// product of their lengths (an angle below about 1e-12 rad) span no plane:
// the circle through such points has no finite centre.
constexpr double PARALLEL_TOLERANCE = 1e-12;

// Below this ratio |u|^2 / |v|^2 the parabola's tangent u s + v is constant
// to far better than double precision over the unit parameter range.
constexpr double STRAIGHT_PARABOLA_RATIO = 1e-30;

bool Finite(const Point3Dd& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

// The spherical unit vectors theta-hat, phi-hat and r-hat of (phi, theta).
void SphericalFrame(double phi, double theta, Point3Dd& I, Point3Dd& J, Point3Dd& K) {
    SphericalVectors(phi, theta, I.x, I.y, I.z, J.x, J.y, J.z, K.x, K.y, K.z);
}

// P turned by angle about the unit vector K (Rodrigues' rotation matrix).
Point3Dd TurnAbout(const Point3Dd& P, const Point3Dd& K, double angle) {
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    const double t = 1.0 - c;
    return {(K.x * K.x * t + c) * P.x + (K.x * K.y * t - K.z * s) * P.y + (K.x * K.z * t + K.y * s) * P.z,
            (K.x * K.y * t + K.z * s) * P.x + (K.y * K.y * t + c) * P.y + (K.y * K.z * t - K.x * s) * P.z,
            (K.x * K.z * t - K.y * s) * P.x + (K.y * K.z * t + K.x * s) * P.y + (K.z * K.z * t + c) * P.z};
}

// Frame of a plane curve or helix axis given by direction angles, with the
// start turned by rotangle about the normal.
void AngleFrame(double phi, double theta, double rotangle, Point3Dd& I, Point3Dd& J, Point3Dd& K) {
    SphericalFrame(phi, theta, I, J, K);
    I = TurnAbout(I, K, rotangle);
    J = TurnAbout(J, K, rotangle);
}

// Unit normal of the plane through the origin spanned by a and b; false
// when they are (nearly) parallel or one of them is zero.
bool PlaneNormal(const Point3Dd& a, const Point3Dd& b, Point3Dd& K) {
    const Point3Dd n = Cross(a, b);
    const double nn = Norm(n);
    if (!(nn > PARALLEL_TOLERANCE * Norm(a) * Norm(b))) return false;
    K = n / nn;
    return true;
}

struct CircleFrame {
    Point3Dd O, I, J, K;
    double Radius;
};

// The circle through three points: centre equidistant from all three, I
// towards P1, K along the turn from P1 over P2 to P3.
bool ThreePointCircle(const Point3Dd& P1, const Point3Dd& P2, const Point3Dd& P3, CircleFrame& f) {
    Point3Dd K;
    if (!PlaneNormal(P2 - P1, P3 - P1, K)) return false;
    const double U = Norm(P2 - P1);
    Point3Dd I = (P2 - P1) / U;
    Point3Dd J = Cross(K, I);
    const double P3i = Dot(P3 - P1, I);
    const double P3j = Dot(P3 - P1, J);
    const double x0 = 0.5 * U;
    const double y0 = 0.5 * (P3j + (P3i * P3i - U * P3i) / P3j);
    f.Radius = std::hypot(x0, y0);
    f.O = P1 + x0 * I + y0 * J;
    f.I = (P1 - f.O) / Norm(P1 - f.O);
    f.J = Cross(K, f.I);
    f.K = K;
    return std::isfinite(f.Radius) && f.Radius > 0.0 && Finite(f.O) && Finite(f.I) && Finite(f.J);
}

// Radius cos s and Radius sin s formed in double precision from a float
// parameter, then rounded to float, for the single-precision curve points.
void SinglePrecisionPolar(double Radius, float s, double& rc, double& rs) {
    const double angle = s;
    rc = static_cast<float>(Radius * std::cos(angle));
    rs = static_cast<float>(Radius * std::sin(angle));
}

// expm1(x) / x, continuous at 0.
double Expm1OverX(double x) { return x == 0.0 ? 1.0 : std::expm1(x) / x; }

// Point and tangent of a plane curve at distance rho from the centre,
// growing at drho per radian: O + rho (cos s I + sin s J).
void PlanePolar(const Curve& c, double s, double rho, double drho, double& x, double& y, double& z,
                double& Dx, double& Dy, double& Dz) {
    const double cs = std::cos(s);
    const double sn = std::sin(s);
    x = c.Ox + rho * (cs * c.Ix + sn * c.Jx);
    y = c.Oy + rho * (cs * c.Iy + sn * c.Jy);
    z = c.Oz + rho * (cs * c.Iz + sn * c.Jz);
    Dx = (drho * cs - rho * sn) * c.Ix + (drho * sn + rho * cs) * c.Jx;
    Dy = (drho * cs - rho * sn) * c.Iy + (drho * sn + rho * cs) * c.Jy;
    Dz = (drho * cs - rho * sn) * c.Iz + (drho * sn + rho * cs) * c.Jz;
}

// Open wires have Segments + 1 pieces, a closed circle Segments pieces.
double OpenStep(double Smin, double Smax, WORD Segments) {
    return (Smax - Smin) / (static_cast<double>(Segments) + 1.0);
}

}  // namespace

double MeanSqrtSumSquares(double t1, double t2, double h) {
    h = std::abs(h);
    if (t1 == t2) return std::hypot(t1, h);
    const double Q1 = std::hypot(t1, h);
    const double Q2 = std::hypot(t2, h);
    if ((t1 >= 0.0 && t2 >= 0.0) || (t1 <= 0.0 && t2 <= 0.0)) {
        // Same side of the minimum: the antiderivative t Q + h^2 asinh(t/h)
        // is differenced in rationalised form, so nothing cancels even when
        // t1 and t2 are huge and close (a nearly straight parabola).
        const double sum = t1 + t2;
        const double first = sum * (t1 * t1 + t2 * t2 + h * h) / (t2 * Q2 + t1 * Q1);
        double second = 0.0;
        if (h > 0.0) {
            const double den = t2 * Q1 + t1 * Q2;
            const double z = (t2 - t1) * sum / den;
            const double asinhOverZ = z == 0.0 ? 1.0 : std::asinh(z) / z;
            second = h * h * asinhOverZ * sum / den;
        }
        return 0.5 * (first + second);
    }
    // The interval straddles the minimum at t = 0: both halves add up.
    auto F = [h](double t, double Q) { return t * Q + (h > 0.0 ? h * h * std::asinh(t / h) : 0.0); };
    return (F(t2, Q2) - F(t1, Q1)) / (2.0 * (t2 - t1));
}

int WParameterCount(const Wire& wire) {
    switch (wire.twire) {
        case LINE: {
            const auto& w = static_cast<const Linear&>(wire);
            if (w.tlinear == TWO_POINTS) return 0;
            if (w.tlinear == START_DIR_LENGTH) return 3;
            return -1;
        }
        case ARC: {
            const auto& w = static_cast<const ArcCurve&>(wire);
            return (w.tarccurve == THREE_POINTS || w.tarccurve == START_CENTER_END) ? 3 : -1;
        }
        case CIRCLE:
            switch (static_cast<const Circle&>(wire).tcircle) {
                case CENT_RAD_DIR:
                    return 3;
                case START_2P:
                    return 6;
                case CENT_RAD_DIRN:
                    return 4;
            }
            return -1;
        case HELIX:
            switch (static_cast<const Helix&>(wire).thelix) {
                case START_RAD_PITCH_DIR:
                    return 3;
                case START_END:
                    return 1;
                case START_RAD_PITCH_DIRN:
                    return 4;
            }
            return -1;
        case QUADRATIC:
            return 0;
        case ARCHSPIRAL:
        case LOGSPIRAL:
            return 3;
        default:
            return -1;
    }
}

// ---------------------------------------------------------------- Curve

void Curve::ReferenceSystem(const double& phi, const double& theta) {
    Point3Dd I, J, K;
    SphericalFrame(phi, theta, I, J, K);
    SetFrame(Origin(), I, J, K);
}

void Curve::RotatingIJK(double& Px, double& Py, double& Pz, const double& angle) const {
    const Point3Dd q = TurnAbout({Px, Py, Pz}, {Kx, Ky, Kz}, angle);
    Px = q.x;
    Py = q.y;
    Pz = q.z;
}

void Curve::SetFrame(const Point3Dd& O, const Point3Dd& I, const Point3Dd& J, const Point3Dd& K) {
    Ox = O.x, Oy = O.y, Oz = O.z;
    Ix = I.x, Iy = I.y, Iz = I.z;
    Jx = J.x, Jy = J.y, Jz = J.z;
    Kx = K.x, Ky = K.y, Kz = K.z;
}

Point3Dd Curve::InFrame(double rc, double rs, double axial) const {
    return {Ox + rc * Ix + rs * Jx + axial * Kx, Oy + rc * Iy + rs * Jy + axial * Ky,
            Oz + rc * Iz + rs * Jz + axial * Kz};
}

// ---------------------------------------------------------------- ArcCurve

ArcCurve::ArcCurve() {
    Next = nullptr;
    Source1 = nullptr;
    Load1 = nullptr;
    twire = ARC;
    color = EMSetup::Config.WireDefaultColor;
}

bool ArcCurve::Put_0(const double& X1, const double& Y1, const double& Z1, const double& X2, const double& Y2,
                     const double& Z2, const double& X3, const double& Y3, const double& Z3,
                     const bool& NewWire) {
    const Point3Dd P1{X1, Y1, Z1}, P2{X2, Y2, Z2}, P3{X3, Y3, Z3};
    CircleFrame f;
    if (!ThreePointCircle(P1, P2, P3, f)) return false;
    double smin = Smin, smax = Smax;
    if (NewWire) {
        smin = 0.0;
        smax = AngleXY(Dot(P3 - f.O, f.I), Dot(P3 - f.O, f.J));
    }
    const double ds = OpenStep(smin, smax, Segments);
    if (!std::isfinite(ds)) return false;
    tarccurve = THREE_POINTS;
    Radius = f.Radius;
    SetFrame(f.O, f.I, f.J, f.K);
    if (NewWire) {
        Smin = smin;
        Smax = smax;
        p1 = P1;
        p2 = P3;
    }
    Ds = ds;
    return true;
}

bool ArcCurve::Put_1(const double& X1, const double& Y1, const double& Z1, const double& CX, const double& CY,
                     const double& CZ, const double& X2, const double& Y2, const double& Z2,
                     const bool& NewWire) {
    const Point3Dd P1{X1, Y1, Z1}, C{CX, CY, CZ}, P2{X2, Y2, Z2};
    const double R = Norm(P1 - C);
    Point3Dd K;
    // A start on the centre, or an end direction along the start radius
    // (either way), leaves the plane of the arc undefined.
    if (!(R > 0.0) || !std::isfinite(R) || !PlaneNormal(P1 - C, P2 - C, K)) return false;
    const Point3Dd I = (P1 - C) / R;
    const Point3Dd J = Cross(K, I);
    double smin = Smin, smax = Smax;
    Point3Dd end = p2;
    if (NewWire) {
        smin = 0.0;
        smax = AngleXY(Dot(P2 - C, I), Dot(P2 - C, J));
        end = C + R * (P2 - C) / Norm(P2 - C);
    }
    const double ds = OpenStep(smin, smax, Segments);
    if (!std::isfinite(ds) || !Finite(I) || !Finite(J) || !Finite(end)) return false;
    tarccurve = START_CENTER_END;
    Radius = R;
    SetFrame(C, I, J, K);
    if (NewWire) {
        Smin = smin;
        Smax = smax;
        p1 = P1;
        p2 = end;
    }
    Ds = ds;
    return true;
}

void ArcCurve::Delete() {
    delete[] WParameters;
    WParameters = nullptr;
    delete this;
}

void ArcCurve::CurveXYZ(double s, double& x, double& y, double& z, double& Dx, double& Dy, double& Dz) const {
    PlanePolar(*this, s, Radius, 0.0, x, y, z, Dx, Dy, Dz);
}

void ArcCurve::DrawCurveXYZ(float s, float& x, float& y, float& z) const {
    double rc, rs;
    SinglePrecisionPolar(Radius, s, rc, rs);
    const Point3Dd p = InFrame(rc, rs);
    x = static_cast<float>(p.x), y = static_cast<float>(p.y), z = static_cast<float>(p.z);
}

void ArcCurve::DrawTangXYZ(float s, float& Tx, float& Ty, float& Tz) const {
    double rc, rs;
    SinglePrecisionPolar(Radius, s, rc, rs);
    Tx = static_cast<float>(rc * Jx - rs * Ix);
    Ty = static_cast<float>(rc * Jy - rs * Iy);
    Tz = static_cast<float>(rc * Jz - rs * Iz);
}

double ArcCurve::WireLength(double s1, double s2) const { return Radius * (s2 - s1); }
void ArcCurve::AutoScale() {}
void ArcCurve::Draw() {}
void ArcCurve::DrawSelectedWire() {}
int ArcCurve::Belong(int, int, float, float, bool) { return 0; }

// ---------------------------------------------------------------- Circle

Circle::Circle() {
    Next = nullptr;
    Source1 = nullptr;
    Load1 = nullptr;
    twire = CIRCLE;
    color = EMSetup::Config.WireDefaultColor;
}

namespace {
// Closed wire: Segments pieces, so it needs at least one unknown.
bool CircleStep(double Smin, double Smax, WORD Segments, double& ds) {
    if (Segments == 0) return false;
    ds = (Smax - Smin) / Segments;
    return std::isfinite(ds);
}
}  // namespace

bool Circle::Put_0(const double& CX, const double& CY, const double& CZ, const double& R, const double& phi,
                   const double& theta, const double& rotangle, const bool& NewWire) {
    if (R == 0.0 || !std::isfinite(R)) return false;
    Point3Dd I, J, K;
    AngleFrame(phi, theta, rotangle, I, J, K);
    const Point3Dd O{CX, CY, CZ};
    const double smin = NewWire ? 0.0 : Smin;
    const double smax = NewWire ? TWO_PI : Smax;
    double ds = 0.0;
    if (!CircleStep(smin, smax, Segments, ds) || !Finite(O) || !Finite(I) || !Finite(J)) return false;
    tcircle = CENT_RAD_DIR;
    Radius = R;
    SetFrame(O, I, J, K);
    if (NewWire) {
        Smin = smin;
        Smax = smax;
        p1 = O + R * I;
        p2 = p1;
    }
    Ds = ds;
    return true;
}

bool Circle::Put_1(const double& X1, const double& Y1, const double& Z1, const double& X2, const double& Y2,
                   const double& Z2, const double& X3, const double& Y3, const double& Z3,
                   const bool& NewWire) {
    const Point3Dd P1{X1, Y1, Z1};
    CircleFrame f;
    if (!ThreePointCircle(P1, {X2, Y2, Z2}, {X3, Y3, Z3}, f)) return false;
    const double smin = NewWire ? 0.0 : Smin;
    const double smax = NewWire ? TWO_PI : Smax;
    double ds = 0.0;
    if (!CircleStep(smin, smax, Segments, ds)) return false;
    tcircle = START_2P;
    Radius = f.Radius;
    SetFrame(f.O, f.I, f.J, f.K);
    if (NewWire) {
        Smin = smin;
        Smax = smax;
        p1 = P1;
        p2 = P1;
    }
    Ds = ds;
    return true;
}

bool Circle::Put_2(const double& CX, const double& CY, const double& CZ, const double& R, const double& Nx,
                   const double& Ny, const double& Nz, const double& rotangle, const bool& NewWire) {
    if (!(Nx != 0.0 || Ny != 0.0 || Nz != 0.0)) return false;  // no normal, no plane
    double phi = 0.0, theta = 0.0;
    SphericalCoord(Nx, Ny, Nz, phi, theta);
    if (!Put_0(CX, CY, CZ, R, phi, theta, rotangle, NewWire)) return false;
    tcircle = CENT_RAD_DIRN;
    return true;
}

void Circle::Delete() {
    delete[] WParameters;
    WParameters = nullptr;
    delete this;
}

void Circle::CurveXYZ(double s, double& x, double& y, double& z, double& Dx, double& Dy, double& Dz) const {
    PlanePolar(*this, s, Radius, 0.0, x, y, z, Dx, Dy, Dz);
}

void Circle::DrawCurveXYZ(float s, float& x, float& y, float& z) const {
    double rc, rs;
    SinglePrecisionPolar(Radius, s, rc, rs);
    const Point3Dd p = InFrame(rc, rs);
    x = static_cast<float>(p.x), y = static_cast<float>(p.y), z = static_cast<float>(p.z);
}

void Circle::DrawTangXYZ(float s, float& Tx, float& Ty, float& Tz) const {
    double rc, rs;
    SinglePrecisionPolar(Radius, s, rc, rs);
    Tx = static_cast<float>(rc * Jx - rs * Ix);
    Ty = static_cast<float>(rc * Jy - rs * Iy);
    Tz = static_cast<float>(rc * Jz - rs * Iz);
}

double Circle::WireLength(double s1, double s2) const { return std::abs(Radius) * (s2 - s1); }
void Circle::AutoScale() {}
void Circle::Draw() {}
void Circle::DrawSelectedWire() {}
int Circle::Belong(int, int, float, float, bool) { return 0; }

// ---------------------------------------------------------------- Helix

Helix::Helix() {
    Next = nullptr;
    Source1 = nullptr;
    Load1 = nullptr;
    twire = HELIX;
    color = EMSetup::Config.WireDefaultColor;
}

namespace {
// A helix has a length when it turns at all and either winds round its
// axis or advances along it.
bool HelixDefined(double R, double pitch, double turns) {
    return std::isfinite(R) && std::isfinite(pitch) && std::isfinite(turns) && turns != 0.0 &&
           (R != 0.0 || pitch != 0.0);
}
}  // namespace

bool Helix::Put_0(const double& X1, const double& Y1, const double& Z1, const double& R, const double& pitch,
                  const double& turns, const double& phi, const double& theta, const double& rotangle,
                  const bool& NewWire) {
    if (!HelixDefined(R, pitch, turns)) return false;
    Point3Dd I, J, K;
    AngleFrame(phi, theta, rotangle, I, J, K);
    const Point3Dd P1{X1, Y1, Z1};
    const double smin = NewWire ? 0.0 : Smin;
    const double smax = NewWire ? TWO_PI * turns : Smax;
    const double ds = OpenStep(smin, smax, Segments);
    if (!std::isfinite(ds) || !Finite(P1) || !Finite(I) || !Finite(J)) return false;
    thelix = START_RAD_PITCH_DIR;
    Radius = R;
    Pitch = pitch;
    Turns = turns;
    SetFrame(Origin(), I, J, K);
    if (NewWire) {
        Smin = smin;
        Smax = smax;
    }
    FinishAxial(P1, NewWire);
    Ds = ds;
    return true;
}

bool Helix::Put_2(const double& X1, const double& Y1, const double& Z1, const double& R, const double& pitch,
                  const double& turns, const double& Nx, const double& Ny, const double& Nz,
                  const double& rotangle, const bool& NewWire) {
    if (!(Nx != 0.0 || Ny != 0.0 || Nz != 0.0)) return false;  // no axis
    double phi = 0.0, theta = 0.0;
    SphericalCoord(Nx, Ny, Nz, phi, theta);
    if (!Put_0(X1, Y1, Z1, R, pitch, turns, phi, theta, rotangle, NewWire)) return false;
    thelix = START_RAD_PITCH_DIRN;
    return true;
}

bool Helix::Put_1(const double& X1, const double& Y1, const double& Z1, const double& X2, const double& Y2,
                  const double& Z2, const double& R, const double& turns, const double& rotangle,
                  const bool& NewWire) {
    const Point3Dd P1{X1, Y1, Z1}, P2{X2, Y2, Z2};
    // Negative turns reverse the axis and the pitch together: the helix still
    // advances from P1 to P2 but winds the other way round.
    const Point3Dd N = turns > 0.0 ? P2 - P1 : P1 - P2;
    const double length = Norm(N);
    // Coincident ends leave the axis undefined; no turns leave no pitch.
    if (!(length > 0.0) || !HelixDefined(R, length, turns)) return false;
    double phi = 0.0, theta = 0.0;
    SphericalCoord(N.x, N.y, N.z, phi, theta);
    Point3Dd I, J, K;
    AngleFrame(phi, theta, rotangle, I, J, K);
    const double smin = NewWire ? 0.0 : Smin;
    const double smax = NewWire ? TWO_PI * std::abs(turns) : Smax;
    const double ds = OpenStep(smin, smax, Segments);
    if (!std::isfinite(ds) || !Finite(P1) || !Finite(P2) || !Finite(I) || !Finite(J)) return false;
    thelix = START_END;
    Radius = R;
    Turns = turns;
    Pitch = length / turns;
    SetFrame(Origin(), I, J, K);
    FinishAxial(P1, false);
    if (NewWire) {
        Smin = smin;
        Smax = smax;
        p1 = P1;
        p2 = P2;
    }
    Ds = ds;
    return true;
}

void Helix::FinishAxial(const Point3Dd& P1, bool NewWire) {
    Pitch2pi = Pitch / TWO_PI;
    PKx = Pitch2pi * Kx, PKy = Pitch2pi * Ky, PKz = Pitch2pi * Kz;
    const Point3Dd O = P1 - Radius * Point3Dd{Ix, Iy, Iz};
    Ox = O.x, Oy = O.y, Oz = O.z;
    if (NewWire) {
        const double S = TWO_PI * Turns;
        p1 = P1;
        p2 = InFrame(Radius * std::cos(S), Radius * std::sin(S), S * Pitch2pi);
    }
}

void Helix::Delete() {
    delete[] WParameters;
    WParameters = nullptr;
    delete this;
}

void Helix::CurveXYZ(double s, double& x, double& y, double& z, double& Dx, double& Dy, double& Dz) const {
    PlanePolar(*this, s, Radius, 0.0, x, y, z, Dx, Dy, Dz);
    x += s * PKx, y += s * PKy, z += s * PKz;
    Dx += PKx, Dy += PKy, Dz += PKz;
}

void Helix::DrawCurveXYZ(float s, float& x, float& y, float& z) const {
    double rc, rs;
    SinglePrecisionPolar(Radius, s, rc, rs);
    const Point3Dd p = InFrame(rc, rs);
    x = static_cast<float>(p.x + s * PKx);
    y = static_cast<float>(p.y + s * PKy);
    z = static_cast<float>(p.z + s * PKz);
}

void Helix::DrawTangXYZ(float s, float& Tx, float& Ty, float& Tz) const {
    double rc, rs;
    SinglePrecisionPolar(Radius, s, rc, rs);
    Tx = static_cast<float>(rc * Jx - rs * Ix + PKx);
    Ty = static_cast<float>(rc * Jy - rs * Iy + PKy);
    Tz = static_cast<float>(rc * Jz - rs * Iz + PKz);
}

// |dr/ds| is constant along a helix: sqrt(Radius^2 + Pitch2pi^2).
double Helix::WireLength(double s1, double s2) const { return (s2 - s1) * std::hypot(Radius, Pitch2pi); }
void Helix::AutoScale() {}
void Helix::Draw() {}
void Helix::DrawSelectedWire() {}
int Helix::Belong(int, int, float, float, bool) { return 0; }

// ---------------------------------------------------------------- Quadratic

Quadratic::Quadratic() {
    Next = nullptr;
    Source1 = nullptr;
    Load1 = nullptr;
    twire = QUADRATIC;
    color = EMSetup::Config.WireDefaultColor;
}

bool Quadratic::Put_0(const double& X1, const double& Y1, const double& Z1, const double& X2,
                      const double& Y2, const double& Z2, const double& X3, const double& Y3,
                      const double& Z3, const bool& NewWire) {
    const Point3Dd P1{X1, Y1, Z1}, M{X2, Y2, Z2}, P3{X3, Y3, Z3};
    if (!Finite(P1) || !Finite(M) || !Finite(P3)) return false;
    // All three points in one place: a wire of no length.
    const Point3Dd A = NewWire ? P1 : p1;
    const Point3Dd B = NewWire ? P3 : p2;
    if (A == M && M == B) return false;
    const double smin = NewWire ? 0.0 : Smin;
    const double smax = NewWire ? 1.0 : Smax;
    const double ds = OpenStep(smin, smax, Segments);
    if (!std::isfinite(ds)) return false;
    Xm = M.x, Ym = M.y, Zm = M.z;
    if (NewWire) {
        Smin = smin;
        Smax = smax;
        p1 = P1;
        p2 = P3;
    }
    Ds = ds;
    return true;
}

void Quadratic::Delete() {
    delete[] WParameters;
    WParameters = nullptr;
    delete this;
}

void Quadratic::CurveXYZ(double s, double& x, double& y, double& z, double& Dx, double& Dy,
                         double& Dz) const {
    // Lagrange basis on the nodes 0, 1/2, 1 and its derivative.
    const double a = (2.0 * s - 1.0) * (s - 1.0), b = 4.0 * s * (1.0 - s), c = s * (2.0 * s - 1.0);
    const double da = 4.0 * s - 3.0, db = 4.0 - 8.0 * s, dc = 4.0 * s - 1.0;
    x = a * p1.x + b * Xm + c * p2.x;
    y = a * p1.y + b * Ym + c * p2.y;
    z = a * p1.z + b * Zm + c * p2.z;
    Dx = da * p1.x + db * Xm + dc * p2.x;
    Dy = da * p1.y + db * Ym + dc * p2.y;
    Dz = da * p1.z + db * Zm + dc * p2.z;
}

void Quadratic::DrawCurveXYZ(float s, float& x, float& y, float& z) const {
    double X, Y, Z, DX, DY, DZ;
    CurveXYZ(s, X, Y, Z, DX, DY, DZ);
    x = static_cast<float>(X), y = static_cast<float>(Y), z = static_cast<float>(Z);
}

void Quadratic::DrawTangXYZ(float s, float& Tx, float& Ty, float& Tz) const {
    double X, Y, Z, DX, DY, DZ;
    CurveXYZ(s, X, Y, Z, DX, DY, DZ);
    Tx = static_cast<float>(DX), Ty = static_cast<float>(DY), Tz = static_cast<float>(DZ);
}

// dr/ds = u s + v with u = 4 p1 - 8 M + 4 p2 and v = -3 p1 + 4 M - p2, so
// |dr/ds| = |u| sqrt(t^2 + h^2) with t = s + u.v/|u|^2 and h = |u x v|/|u|^2.
// A middle point on the chord gives u x v = 0, and one at the chord's middle
// gives u = 0: a straight wire of length |v| per unit parameter.
double Quadratic::WireLength(double s1, double s2) const {
    const Point3Dd M{Xm, Ym, Zm};
    const Point3Dd u = 4.0 * p1 - 8.0 * M + 4.0 * p2;
    const Point3Dd v = -3.0 * p1 + 4.0 * M - p2;
    const double a = Dot(u, u);
    const double c = Dot(v, v);
    if (a == 0.0) return Norm(v) * (s2 - s1);
    if (a <= STRAIGHT_PARABOLA_RATIO * c) {
        // |u s + v| = |v| + s u.v/|v| to first order in |u|/|v|.
        const double nv = std::sqrt(c);
        return nv * (s2 - s1) + 0.5 * Dot(u, v) / nv * (s2 - s1) * (s2 + s1);
    }
    const double t0 = Dot(u, v) / a;
    const double h = Norm(Cross(u, v)) / a;
    return std::sqrt(a) * (s2 - s1) * MeanSqrtSumSquares(s1 + t0, s2 + t0, h);
}

void Quadratic::AutoScale() {}
void Quadratic::Draw() {}
void Quadratic::DrawSelectedWire() {}
int Quadratic::Belong(int, int, float, float, bool) { return 0; }

// ---------------------------------------------------------------- spirals

namespace {
// Common frame of both spirals: normal (phi, theta), start turned by
// rotangle, centre one start radius behind P1.
void SpiralFrame(const Point3Dd& P1, double R, double phi, double theta, double rotangle, Point3Dd& O,
                 Point3Dd& I, Point3Dd& J, Point3Dd& K) {
    AngleFrame(phi, theta, rotangle, I, J, K);
    O = P1 - R * I;
}
}  // namespace

Archspiral::Archspiral() {
    Next = nullptr;
    Source1 = nullptr;
    Load1 = nullptr;
    twire = ARCHSPIRAL;
    color = EMSetup::Config.WireDefaultColor;
}

bool Archspiral::Put_0(const double& X1, const double& Y1, const double& Z1, const double& R,
                       const double& pitch, const double& turns, const double& phi, const double& theta,
                       const double& rotangle, const bool& NewWire) {
    if (!std::isfinite(R) || !std::isfinite(pitch) || !std::isfinite(turns) || turns == 0.0 ||
        (R == 0.0 && pitch == 0.0))
        return false;
    const Point3Dd P1{X1, Y1, Z1};
    Point3Dd O, I, J, K;
    SpiralFrame(P1, R, phi, theta, rotangle, O, I, J, K);
    const double smin = NewWire ? 0.0 : Smin;
    const double smax = NewWire ? TWO_PI * turns : Smax;
    const double ds = OpenStep(smin, smax, Segments);
    if (!std::isfinite(ds) || !Finite(O) || !Finite(I) || !Finite(J)) return false;
    Radius = R;
    Pitch = pitch;
    Turns = turns;
    Pitch2pi = pitch / TWO_PI;
    SetFrame(O, I, J, K);
    if (NewWire) {
        Smin = smin;
        Smax = smax;
        p1 = P1;
        const double rEnd = Radius + Pitch * Turns;
        p2 = InFrame(rEnd * std::cos(smax), rEnd * std::sin(smax));
    }
    Ds = ds;
    return true;
}

void Archspiral::Delete() {
    delete[] WParameters;
    WParameters = nullptr;
    delete this;
}

void Archspiral::CurveXYZ(double s, double& x, double& y, double& z, double& Dx, double& Dy,
                          double& Dz) const {
    PlanePolar(*this, s, Radius + Pitch2pi * s, Pitch2pi, x, y, z, Dx, Dy, Dz);
}

void Archspiral::DrawCurveXYZ(float s, float& x, float& y, float& z) const {
    double X, Y, Z, DX, DY, DZ;
    CurveXYZ(s, X, Y, Z, DX, DY, DZ);
    x = static_cast<float>(X), y = static_cast<float>(Y), z = static_cast<float>(Z);
}

void Archspiral::DrawTangXYZ(float s, float& Tx, float& Ty, float& Tz) const {
    double X, Y, Z, DX, DY, DZ;
    CurveXYZ(s, X, Y, Z, DX, DY, DZ);
    Tx = static_cast<float>(DX), Ty = static_cast<float>(DY), Tz = static_cast<float>(DZ);
}

// |dr/ds| = sqrt(rho^2 + p^2) with rho = Radius + p s; substituting rho
// turns the length into (s2 - s1) times the mean of sqrt(rho^2 + p^2).
// With p = 0 this is the circle's Radius (s2 - s1).
double Archspiral::WireLength(double s1, double s2) const {
    return (s2 - s1) * MeanSqrtSumSquares(Radius + Pitch2pi * s1, Radius + Pitch2pi * s2, Pitch2pi);
}

void Archspiral::AutoScale() {}
void Archspiral::Draw() {}
void Archspiral::DrawSelectedWire() {}
int Archspiral::Belong(int, int, float, float, bool) { return 0; }

Logspiral::Logspiral() {
    Next = nullptr;
    Source1 = nullptr;
    Load1 = nullptr;
    twire = LOGSPIRAL;
    color = EMSetup::Config.WireDefaultColor;
}

bool Logspiral::Put_0(const double& X1, const double& Y1, const double& Z1, const double& R,
                      const double& pitch, const double& turns, const double& phi, const double& theta,
                      const double& rotangle, const bool& NewWire) {
    // The growth rate is pitch per start radius: no radius, no spiral.
    if (!std::isfinite(R) || !std::isfinite(pitch) || !std::isfinite(turns) || turns == 0.0 || R == 0.0)
        return false;
    const Point3Dd P1{X1, Y1, Z1};
    Point3Dd O, I, J, K;
    SpiralFrame(P1, R, phi, theta, rotangle, O, I, J, K);
    const double k = pitch / (TWO_PI * R);
    const double smin = NewWire ? 0.0 : Smin;
    const double smax = NewWire ? TWO_PI * turns : Smax;
    const double ds = OpenStep(smin, smax, Segments);
    const double rEnd = R * std::exp(k * smax);
    if (!std::isfinite(ds) || !std::isfinite(k) || !std::isfinite(rEnd) || !Finite(O) || !Finite(I) ||
        !Finite(J))
        return false;
    Radius = R;
    Pitch = pitch;
    Turns = turns;
    Pitch2piR = k;
    SetFrame(O, I, J, K);
    if (NewWire) {
        Smin = smin;
        Smax = smax;
        p1 = P1;
        p2 = InFrame(rEnd * std::cos(smax), rEnd * std::sin(smax));
    }
    Ds = ds;
    return true;
}

void Logspiral::Delete() {
    delete[] WParameters;
    WParameters = nullptr;
    delete this;
}

void Logspiral::CurveXYZ(double s, double& x, double& y, double& z, double& Dx, double& Dy,
                         double& Dz) const {
    const double rho = Radius * std::exp(Pitch2piR * s);
    PlanePolar(*this, s, rho, Pitch2piR * rho, x, y, z, Dx, Dy, Dz);
}

void Logspiral::DrawCurveXYZ(float s, float& x, float& y, float& z) const {
    double X, Y, Z, DX, DY, DZ;
    CurveXYZ(s, X, Y, Z, DX, DY, DZ);
    x = static_cast<float>(X), y = static_cast<float>(Y), z = static_cast<float>(Z);
}

void Logspiral::DrawTangXYZ(float s, float& Tx, float& Ty, float& Tz) const {
    double X, Y, Z, DX, DY, DZ;
    CurveXYZ(s, X, Y, Z, DX, DY, DZ);
    Tx = static_cast<float>(DX), Ty = static_cast<float>(DY), Tz = static_cast<float>(DZ);
}

// |dr/ds| = |Radius| sqrt(1 + k^2) exp(k s). Integrated as
// exp(k s1) (s2 - s1) expm1(x)/x with x = k (s2 - s1), which tends to the
// circle's |Radius| (s2 - s1) as k goes to 0 without dividing by k.
double Logspiral::WireLength(double s1, double s2) const {
    const double k = Pitch2piR;
    return std::abs(Radius) * std::sqrt(1.0 + k * k) * std::exp(k * s1) * (s2 - s1) *
           Expm1OverX(k * (s2 - s1));
}

void Logspiral::AutoScale() {}
void Logspiral::Draw() {}
void Logspiral::DrawSelectedWire() {}
int Logspiral::Belong(int, int, float, float, bool) { return 0; }
