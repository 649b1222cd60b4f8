#pragma once
// The abstract thin wire laid along a parametric curve r(s), s in [Smin, Smax],
// its cross-section, materials, lumped loads and sources, and the straight wire.
//
// Ownership: wires are created with new and destroyed through their virtual
// Delete (never with delete through a Wire*: Wire has no virtual destructor,
// so its destructor is protected). A wire owns its Load and Source nodes and
// its WParameters array; the wire list owns its wires.
#include <cstdint>

#include "EMMath64/Point3D.h"
#include "platform/Complex.h"
#include "platform/Types.h"

// Cross-section shape of a conductor.
enum TSection : std::int32_t {
    CIRCULAR = 0,
    SQUARE = 1,
    FLAT = 2,
    ELLIPTICAL = 3,
    RECTANGULAR = 4,
    TRIANGULAR = 5
};

// Kind of a wire. ELLIPSE has no class; the junction searches treat it as closed.
enum TWire : std::int32_t {
    LINE = 0,
    ARC = 1,
    CIRCLE = 2,
    HELIX = 3,
    QUADRATIC = 4,
    ELLIPSE = 5,
    ARCHSPIRAL = 6,
    LOGSPIRAL = 7
};

// Kind of a lumped load (and of a source's internal impedance). PORT marks the
// node where an end of a transmission line sits; it is no impedance.
enum TLoad : std::int32_t {
    INDUCTIVE = 0,
    CAPACITIVE = 1,
    IMPEDANCE = 2,
    RLC_SERIES = 3,
    RLC_PARALLEL = 4,
    RLC_TRAP = 5,
    PORT = 11
};

enum TSource : std::int32_t { VOLTAGE = 0, CURRENT = 1 };

// One lumped load on node Pos (0-based unknown index) of a wire; a node of the
// wire's load list. For RLC_SERIES, RLC_PARALLEL and RLC_TRAP, Lx holds the
// inductance (low 32 bits) and capacitance (high 32 bits) as packed floats.
// For a PORT load the solver keeps its port class in Lx (0, 1 passive,
// 2 source port) and a source port's index in R.
struct Load {
    TLoad tload;
    double R;
    double Lx;
    WORD Pos;
    Load* Next;
};

// One excitation on node Pos of a wire; a node of the wire's source list.
// Amplitude is RMS volts (VOLTAGE) or RMS amperes (CURRENT), Phase in radians.
struct Source {
    TLoad tload;
    double R;
    double Lx;
    TSource tsource;
    double Amplitude;
    double Phase;
    complexd VS;
    WORD Pos;
    Source* Next;
};

class Wire {
public:
    double Smin = 0.0;
    double Smax = 0.0;
    Point3Dd p1{0.0, 0.0, 0.0};
    Point3Dd p2{0.0, 0.0, 0.0};
    WORD Segments = 0;  // current unknowns carried by the wire (its interior nodes)
    TSection tsection = CIRCULAR;
    double r1 = 0.0;
    double r2 = 0.0;
    double radius = 0.0;            // equivalent round radius, metres
    int color = 0;                  // 0x00BBGGRR
    double Resistivity = 0.0;       // ohm metres; 0 = perfect conductor
    double Permittivity = 1.0;      // relative, of the coating
    double Permeability = 1.0;      // relative, of the coating
    double CoatingThickness = 0.0;  // metres; 0 = bare wire
    double Ds = 0.0;                // parameter step between neighbouring nodes
    Load* Load1 = nullptr;
    Source* Source1 = nullptr;
    Wire* Next = nullptr;
    TWire twire = LINE;
    double* WParameters = nullptr;  // construction parameters of the kind's mode, new[]-allocated

    // Destroys the wire and frees its storage and its WParameters (not its
    // loads and sources: the wire list frees those first). Call only on a
    // non-null wire.
    virtual void Delete() = 0;
    // Point r(s) and derivative dr/ds.
    virtual void CurveXYZ(double s, double& x, double& y, double& z, double& Dx, double& Dy,
                          double& Dz) const = 0;
    // Point r(s) in single precision.
    virtual void DrawCurveXYZ(float s, float& x, float& y, float& z) const = 0;
    // dr/ds in single precision.
    virtual void DrawTangXYZ(float s, float& Tx, float& Ty, float& Tz) const = 0;
    // Arc length of the curve between parameters s1 and s2, in closed form.
    virtual double WireLength(double s1, double s2) const = 0;
    virtual void AutoScale() = 0;
    virtual void Draw();
    virtual void DrawSelectedWire() = 0;
    // Screen hit test; this engine has no screen, so it never reports a hit.
    virtual int Belong(int x0, int y0, float Rx, float Ry, bool ScreenRectangle) = 0;
    // Writes the common part of the wire record; every kind calls it first.
    virtual void SaveToFile(const int& iFileHandle) const;
    // Reads the common part of a record of the given format version.
    virtual void ReadFromFile(const int& iFileHandle, const WORD& version);

    // Stores segments, section and materials and computes the equivalent
    // radius. Leaves Smin, Smax, p1, p2 and Ds alone, so it comes before the
    // kind's construction operation.
    void Put(const WORD& seg, const TSection& tsec, const double& R1, const double& R2, const double& res,
             const double& eps, const double& mu, const double& thickness);

    // Puts the node into the list at node index P. A node already at P is
    // replaced in its place and freed (unless it is the very node passed in);
    // otherwise the node is appended. The wire takes the node over.
    void PutLoad(Load* load, WORD P);
    void PutSource(Source* source, WORD P);
    // First node whose Pos equals P, or null.
    Load* GetLoad(WORD P) const;
    Source* GetSource(WORD P) const;
    // Unlinks and frees the first node at P; 1 when one was found, else 0.
    int DelLoad(WORD P);
    int DelSource(WORD P);
    // Frees every load and source of the wire and empties both lists.
    void FreeLoadsAndSources();

    void DrawSegment(WORD Position, int segcolor, int SegmentWidth, int WireWidth);

protected:
    Wire() = default;
    Wire(const Wire&) = default;
    Wire& operator=(const Wire&) = default;
    ~Wire() = default;
};

// Two wire ends are joined when they lie closer than this share of the sum
// of their radii.
constexpr double JOINT_MARGIN_RADII = 0.05;

// Whether two points coincide for joining wires:
// |P1 - P2| < JOINT_MARGIN_RADII (r1 + r2).
bool Peq(const Point3Dd& P1, const double& r1, const Point3Dd& P2, const double& r2);

// Whether the wire is a closed curve, whose end point is its start point: only
// the start takes part in joints.
inline bool IsClosed(const Wire& w) { return w.twire == CIRCLE || w.twire == ELLIPSE; }

// Construction mode of a straight wire.
enum TLinear : std::int32_t { TWO_POINTS = 0, START_DIR_LENGTH = 1 };

// The straight wire from O to O + K: r(s) = O + s K, s in [0, 1].
// WParameters: none for TWO_POINTS; [phi, theta, Length] for START_DIR_LENGTH,
// allocated by whoever builds the wire in that mode (not by Put_1).
class Linear final : public Wire {
public:
    TLinear tlinear = TWO_POINTS;
    double Ox = 0.0;
    double Oy = 0.0;
    double Oz = 0.0;
    double Kx = 0.0;
    double Ky = 0.0;
    double Kz = 0.0;

    // Sets Load1, Source1 and Next to null, twire to LINE and the default colour.
    Linear();

    // Wire from (X1, Y1, Z1) to (X2, Y2, Z2). NewWire also fixes Smin = 0,
    // Smax = 1, p1 and p2; without it those keep their values (record readers).
    void Put_0(const double& X1, const double& Y1, const double& Z1, const double& X2, const double& Y2,
               const double& Z2, const bool& NewWire);
    // Wire from (X1, Y1, Z1) in direction (phi azimuth, theta polar angle,
    // radians) with the given length in metres.
    void Put_1(const double& X1, const double& Y1, const double& Z1, const double& phi, const double& theta,
               const double& Length, const bool& NewWire);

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
