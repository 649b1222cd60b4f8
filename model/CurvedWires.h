#pragma once
// Wires laid along curves drawn in a local right-handed frame: arcs, circles,
// helices, the parabolic wire and the two plane spirals.
//
// The curved kinds share the frame of Curve: an origin O (centre of an arc or
// circle, a point on the axis of a helix, the centre of a spiral) and the
// orthonormal vectors I, J (plane of the curve) and K = I x J (normal or
// axis). Their parameter s is an angle in radians measured from I towards J.
//
// Every construction operation returns true when its inputs define a curve of
// finite, non-zero length. When they do not (collinear or coincident points,
// a zero radius, no turns, a circle without unknowns) it returns false and
// leaves the wire exactly as it was, so no frame or step is ever NaN.
#include <cstdint>

#include "model/Wire.h"

class Curve : public Wire {
public:
    double Ox = 0.0, Oy = 0.0, Oz = 0.0;  // origin, metres
    double Ix = 1.0, Iy = 0.0, Iz = 0.0;  // direction of parameter 0 from the centre or axis
    double Jx = 0.0, Jy = 1.0, Jz = 0.0;  // K x I: direction of increasing parameter
    double Kx = 0.0, Ky = 0.0, Kz = 1.0;  // unit normal or axis

    void Delete() override = 0;
    void CurveXYZ(double s, double& x, double& y, double& z, double& Dx, double& Dy,
                  double& Dz) const override = 0;
    void DrawCurveXYZ(float s, float& x, float& y, float& z) const override = 0;
    void DrawTangXYZ(float s, float& Tx, float& Ty, float& Tz) const override = 0;
    double WireLength(double s1, double s2) const override = 0;
    void AutoScale() override = 0;
    void Draw() override = 0;
    void DrawSelectedWire() override = 0;
    int Belong(int x0, int y0, float Rx, float Ry, bool ScreenRectangle) override = 0;
    void SaveToFile(const int& iFileHandle) const override = 0;
    void ReadFromFile(const int& iFileHandle, const WORD& version) override = 0;

    // Sets I, J, K to the spherical unit vectors theta-hat, phi-hat and r-hat
    // of the direction (phi azimuth, theta polar angle). O is not touched.
    void ReferenceSystem(const double& phi, const double& theta);
    // Turns the vector P in place by angle (right-handed) about K.
    void RotatingIJK(double& Px, double& Py, double& Pz, const double& angle) const;

    Point3Dd Origin() const { return {Ox, Oy, Oz}; }

protected:
    Curve() = default;
    Curve(const Curve&) = default;
    Curve& operator=(const Curve&) = default;
    ~Curve() = default;

    void SetFrame(const Point3Dd& O, const Point3Dd& I, const Point3Dd& J, const Point3Dd& K);
    // O + rc I + rs J (+ axial K) in double precision.
    Point3Dd InFrame(double rc, double rs, double axial = 0.0) const;
};

enum TArcCurve : std::int32_t { THREE_POINTS = 0, START_CENTER_END = 1 };
enum TCircle : std::int32_t { CENT_RAD_DIR = 0, START_2P = 1, CENT_RAD_DIRN = 2 };
enum THelix : std::int32_t { START_RAD_PITCH_DIR = 0, START_END = 1, START_RAD_PITCH_DIRN = 2 };

// Arc of a circle, s from 0 to the end angle Smax. WParameters (3 values):
// the point on the arc (THREE_POINTS) or the end-direction point (START_CENTER_END).
class ArcCurve final : public Curve {
public:
    TArcCurve tarccurve = THREE_POINTS;
    double Radius = 0.0;  // metres

    ArcCurve();

    // The arc from P1 through P2 to P3 (up to just under a full turn).
    bool Put_0(const double& X1, const double& Y1, const double& Z1, const double& X2, const double& Y2,
               const double& Z2, const double& X3, const double& Y3, const double& Z3, const bool& NewWire);
    // The shorter arc (at most half a turn) from P1 about the centre C towards
    // the direction of P2 (P2 need not lie on the circle).
    bool Put_1(const double& X1, const double& Y1, const double& Z1, const double& CX, const double& CY,
               const double& CZ, const double& X2, const double& Y2, const double& Z2, const bool& NewWire);

    void Delete() override;
    void CurveXYZ(double s, double& x, double& y, double& z, double& Dx, double& Dy,
                  double& Dz) const override;
    void DrawCurveXYZ(float s, float& x, float& y, float& z) const override;
    void DrawTangXYZ(float s, float& Tx, float& Ty, float& Tz) const override;
    double WireLength(double s1, double s2) const override;
    void AutoScale() override;
    void Draw() override;
    void DrawSelectedWire() override;
    int Belong(int x0, int y0, float Rx, float Ry, bool ScreenRectangle) override;
    void SaveToFile(const int& iFileHandle) const override;
    void ReadFromFile(const int& iFileHandle, const WORD& version) override;
};

// Full circle, s from 0 to 2 pi; closed, so it has Segments pieces and its
// last unknown sits on its start point. WParameters: [phi, theta, rotangle]
// (CENT_RAD_DIR), the two further points (START_2P, 6 values) or
// [Nx, Ny, Nz, rotangle] (CENT_RAD_DIRN).
class Circle final : public Curve {
public:
    TCircle tcircle = CENT_RAD_DIR;
    double Radius = 0.0;  // metres

    Circle();

    // Centre, radius, normal (phi, theta) and the start turned by rotangle about it.
    // A negative radius is the circle of radius |R| started half a turn further
    // on (r(s) = O + R (cos s I + sin s J)); only R = 0 has no circle.
    bool Put_0(const double& CX, const double& CY, const double& CZ, const double& R, const double& phi,
               const double& theta, const double& rotangle, const bool& NewWire);
    // The circle through P1, P2 and P3, starting at P1 and running towards P2.
    bool Put_1(const double& X1, const double& Y1, const double& Z1, const double& X2, const double& Y2,
               const double& Z2, const double& X3, const double& Y3, const double& Z3, const bool& NewWire);
    // As Put_0 with the normal given as a vector.
    bool Put_2(const double& CX, const double& CY, const double& CZ, const double& R, const double& Nx,
               const double& Ny, const double& Nz, const double& rotangle, const bool& NewWire);

    void Delete() override;
    void CurveXYZ(double s, double& x, double& y, double& z, double& Dx, double& Dy,
                  double& Dz) const override;
    void DrawCurveXYZ(float s, float& x, float& y, float& z) const override;
    void DrawTangXYZ(float s, float& Tx, float& Ty, float& Tz) const override;
    double WireLength(double s1, double s2) const override;
    void AutoScale() override;
    void Draw() override;
    void DrawSelectedWire() override;
    int Belong(int x0, int y0, float Rx, float Ry, bool ScreenRectangle) override;
    void SaveToFile(const int& iFileHandle) const override;
    void ReadFromFile(const int& iFileHandle, const WORD& version) override;
};

// Helix about the axis K: r(s) = O + Radius (cos s I + sin s J) + s PK, s from
// 0 to 2 pi Turns. WParameters: [phi, theta, rotangle] (START_RAD_PITCH_DIR),
// [rotangle] (START_END) or [Nx, Ny, Nz, rotangle] (START_RAD_PITCH_DIRN).
class Helix final : public Curve {
public:
    THelix thelix = START_RAD_PITCH_DIR;
    double Radius = 0.0;                     // metres
    double Pitch = 0.0;                      // axial advance per turn, metres
    double Turns = 0.0;                      // number of turns, fractional allowed
    double Pitch2pi = 0.0;                   // Pitch / (2 pi): advance per radian (derived)
    double PKx = 0.0, PKy = 0.0, PKz = 0.0;  // Pitch2pi K (derived)

    Helix();

    // Starts at P1 with the axis along (phi, theta), the start turned by rotangle.
    bool Put_0(const double& X1, const double& Y1, const double& Z1, const double& R, const double& pitch,
               const double& turns, const double& phi, const double& theta, const double& rotangle,
               const bool& NewWire);
    // Advances from P1 towards P2 in the given number of turns; negative turns
    // wind the other way round. Smax = 2 pi |turns|.
    bool Put_1(const double& X1, const double& Y1, const double& Z1, const double& X2, const double& Y2,
               const double& Z2, const double& R, const double& turns, const double& rotangle,
               const bool& NewWire);
    // As Put_0 with the axis given as a vector.
    bool Put_2(const double& X1, const double& Y1, const double& Z1, const double& R, const double& pitch,
               const double& turns, const double& Nx, const double& Ny, const double& Nz,
               const double& rotangle, const bool& NewWire);

    void Delete() override;
    void CurveXYZ(double s, double& x, double& y, double& z, double& Dx, double& Dy,
                  double& Dz) const override;
    void DrawCurveXYZ(float s, float& x, float& y, float& z) const override;
    void DrawTangXYZ(float s, float& Tx, float& Ty, float& Tz) const override;
    double WireLength(double s1, double s2) const override;
    void AutoScale() override;
    void Draw() override;
    void DrawSelectedWire() override;
    int Belong(int x0, int y0, float Rx, float Ry, bool ScreenRectangle) override;
    void SaveToFile(const int& iFileHandle) const override;
    void ReadFromFile(const int& iFileHandle, const WORD& version) override;

private:
    // Shared tail of the three modes once the turned axis frame is set:
    // derived pitch values, the origin behind P1 and, for a new wire, its
    // ends (p2 the true end of the curve).
    void FinishAxial(const Point3Dd& P1, bool NewWire);
};

// Parabolic wire: the Lagrange parabola through p1 (s = 0), the middle point
// M (s = 1/2) and p2 (s = 1). No mode and no WParameters.
class Quadratic final : public Wire {
public:
    double Xm = 0.0, Ym = 0.0, Zm = 0.0;  // middle point, metres

    Quadratic();

    // Always defines a curve: a middle point on the chord gives a straight wire.
    bool Put_0(const double& X1, const double& Y1, const double& Z1, const double& X2, const double& Y2,
               const double& Z2, const double& X3, const double& Y3, const double& Z3, const bool& NewWire);

    void Delete() override;
    void CurveXYZ(double s, double& x, double& y, double& z, double& Dx, double& Dy,
                  double& Dz) const override;
    void DrawCurveXYZ(float s, float& x, float& y, float& z) const override;
    void DrawTangXYZ(float s, float& Tx, float& Ty, float& Tz) const override;
    double WireLength(double s1, double s2) const override;
    void AutoScale() override;
    void Draw() override;
    void DrawSelectedWire() override;
    int Belong(int x0, int y0, float Rx, float Ry, bool ScreenRectangle) override;
    void SaveToFile(const int& iFileHandle) const override;
    void ReadFromFile(const int& iFileHandle, const WORD& version) override;
};

// Archimedean spiral in the plane normal to K: distance from the centre
// Radius + Pitch2pi s. WParameters: [phi, theta, rotangle].
class Archspiral final : public Curve {
public:
    double Radius = 0.0;  // start radius, metres
    double Turns = 0.0;
    double Pitch = 0.0;     // growth of the radius per turn, metres
    double Pitch2pi = 0.0;  // Pitch / (2 pi), growth per radian (derived)

    Archspiral();

    // Starts at P1; a zero pitch gives a circle. Refused for zero turns or
    // when the curve would stay at its centre (zero radius and pitch).
    bool Put_0(const double& X1, const double& Y1, const double& Z1, const double& R, const double& pitch,
               const double& turns, const double& phi, const double& theta, const double& rotangle,
               const bool& NewWire);

    void Delete() override;
    void CurveXYZ(double s, double& x, double& y, double& z, double& Dx, double& Dy,
                  double& Dz) const override;
    void DrawCurveXYZ(float s, float& x, float& y, float& z) const override;
    void DrawTangXYZ(float s, float& Tx, float& Ty, float& Tz) const override;
    double WireLength(double s1, double s2) const override;
    void AutoScale() override;
    void Draw() override;
    void DrawSelectedWire() override;
    int Belong(int x0, int y0, float Rx, float Ry, bool ScreenRectangle) override;
    void SaveToFile(const int& iFileHandle) const override;
    void ReadFromFile(const int& iFileHandle, const WORD& version) override;
};

// Logarithmic spiral: distance from the centre Radius exp(Pitch2piR s).
// WParameters: [phi, theta, rotangle].
class Logspiral final : public Curve {
public:
    double Radius = 0.0;  // start radius, metres
    double Turns = 0.0;
    double Pitch = 0.0;      // growth parameter per turn, metres
    double Pitch2piR = 0.0;  // Pitch / (2 pi Radius), growth rate per radian (derived)

    Logspiral();

    // Starts at P1; a zero pitch gives a circle. Refused for a zero radius
    // (no growth rate) or zero turns.
    bool Put_0(const double& X1, const double& Y1, const double& Z1, const double& R, const double& pitch,
               const double& turns, const double& phi, const double& theta, const double& rotangle,
               const bool& NewWire);

    void Delete() override;
    void CurveXYZ(double s, double& x, double& y, double& z, double& Dx, double& Dy,
                  double& Dz) const override;
    void DrawCurveXYZ(float s, float& x, float& y, float& z) const override;
    void DrawTangXYZ(float s, float& Tx, float& Ty, float& Tz) const override;
    double WireLength(double s1, double s2) const override;
    void AutoScale() override;
    void Draw() override;
    void DrawSelectedWire() override;
    int Belong(int x0, int y0, float Rx, float Ry, bool ScreenRectangle) override;
    void SaveToFile(const int& iFileHandle) const override;
    void ReadFromFile(const int& iFileHandle, const WORD& version) override;
};

// Number of construction parameters that the wire's kind and mode keep in
// WParameters: 0, 1, 3, 4 or 6; -1 for a mode value outside the known ones
// (and for a kind without a class).
int WParameterCount(const Wire& wire);

// Mean of sqrt(t^2 + h^2) over [t1, t2] (the value itself when t1 = t2),
// evaluated without cancellation; the arc-length integral of the parabola
// and of the Archimedean spiral reduce to it.
double MeanSqrtSumSquares(double t1, double t2, double h);
