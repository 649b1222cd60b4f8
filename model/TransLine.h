#pragma once
// Transmission lines between two wire nodes (each end on a PORT load) and the
// list of all lines, with the catalogue of cable types.
#include "EMMath64/Point3D.h"
#include "platform/Complex.h"
#include "platform/Types.h"

// Display colour of every line, 0x00BBGGRR.
constexpr int TL_COLOR = 0x00A5FF;

class TransLine {
public:
    Point3Dd P1{0.0, 0.0, 0.0};
    Point3Dd P2{0.0, 0.0, 0.0};
    bool Connected1 = false;  // end 1 sits on a PORT load of a wire
    bool Connected2 = false;
    // Loss model: 2 or above 8 = three coefficients K0 (dB/m), K1 (dB/(m sqrt(Hz))),
    // K2 (dB/(m Hz)); any other value = attenuation K0 (dB/100 m) at K1 Hz and
    // K2 (dB/100 m) at K3 Hz.
    WORD Type = 0;
    double Z0 = 0.0;  // ohms; 0 = direct two-port with transfer admittance K1 + j K2; negative = crossed line
    double VF = 1.0;
    double Length = 0.0;  // metres, not tied to |P2 - P1|
    double K0 = 0.0;
    double K1 = 0.0;
    double K2 = 0.0;
    double K3 = 0.0;
    complexd Y1{0.0, 0.0};  // shunt admittance at end 1, siemens
    complexd Y2{0.0, 0.0};
    int Color = TL_COLOR;
    complexd Y11{0.0, 0.0};  // two-port admittances at the frequency being computed (solver)
    complexd Y12{0.0, 0.0};
    complexd Y22{0.0, 0.0};
    TransLine* Next = nullptr;

    TransLine() = default;

    // Stores every field but Y11, Y12, Y22 and sets Color to TL_COLOR.
    void Put(const Point3Dd& p1, const Point3Dd& p2, const bool& connected1, const bool& connected2,
             const WORD& type, const double& z0, double vf, const double& length, const double& k0,
             const double& k1, const double& k2, const double& k3, const complexd& y1, const complexd& y2);
    // Destroys and frees the line. Call only on a non-null line.
    void Delete();

    // Turns P1 and P2 by rotangle (radians) about the axis through (Xc, Yc, Zc)
    // with direction (theta, phi) (radians). Length stays.
    void RotateSelectedTL(const double& rotangle, const double& theta, const double& phi, const double& Xc,
                          const double& Yc, const double& Zc);
    void MoveSelectedTL(const double& DX, const double& DY, const double& DZ);
    // ScaleType 0: every coordinate times ScaleFactor; 2: x, y, z times
    // Xscale, Yscale, Zscale; any other type changes nothing. Length stays.
    void ScaleSelectedTL(const BYTE& ScaleType, const double& ScaleFactor, const double& Xscale,
                         const double& Yscale, const double& Zscale);

    void SaveToFile(const int& iFileHandle) const;
    void ReadFromFile(const int& iFileHandle, const WORD& version);

    void Draw();
    // Screen hit test; this engine has no screen, so it never reports a hit (0).
    int Belong(int x0, int y0, float Rx, float Ry);
};

class TransLineList {
public:
    TransLine* location = nullptr;
    WORD AllTransLines = 0;
    WORD ConnectedTLs = 0;  // lines with both ends connected
    WORD SourcePorts = 0;   // set by the solver
    bool LossyTLs = false;  // set by the solver

    // The line that DelTransLine removes; set by the caller before each use.
    static TransLine* SelectedTL;

    TransLineList() = default;
    TransLineList(const TransLineList&) = delete;
    TransLineList& operator=(const TransLineList&) = delete;
    ~TransLineList();

    // Frees every line; AllTransLines, ConnectedTLs, location and SelectedTL
    // are reset, SourcePorts and LossyTLs stay. The list stays usable.
    void Clear();
    // Appends the line and counts it. False when the list already holds
    // 65535 lines: the line is then not taken and stays the caller's.
    bool AddTransLine(TransLine* node);
    // Removes and destroys SelectedTL when it is listed, then clears
    // SelectedTL. A line that is not listed changes nothing.
    void DelTransLine();
    void Draw();
};

// Number of rows of the cable catalogue (types 0 to 168).
constexpr WORD TL_CABLE_TYPES = 169;

// Writes the six values of cable type Type: Z0 (ohms), VF and K0..K3 in the
// meaning that the type's loss model gives them. For a Type above 168 nothing
// is written and the result is false.
bool TLParameters(WORD Type, double& Z0, double& VF, double& K0, double& K1, double& K2, double& K3);
