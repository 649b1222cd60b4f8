#include "fields/NearField.h"

#include <cmath>
#include <cstddef>

#include "EMMath64/Arrays.h"
#include "EMMath64/PiConstants.h"
#include "fields/EFieldValue.h"
#include "fields/IntegrandEField.h"
#include "model/TransLine.h"
#include "model/WireList.h"
#include "platform/AnsiString.h"
#include "platform/Console.h"
#include "platform/FileIO.h"
#include "records/Configuration.h"
#include "records/RecordFiles.h"

namespace {

// The three component tensors of one frequency, indexed [i][j][k] over the
// three grid coordinates. An empty axis still gets one element, which is never
// read or written.
struct Tensors {
    long ni, nj, nk;
    dComplex*** T1;
    dComplex*** T2;
    dComplex*** T3;
    Tensors(WORD Nx, WORD Ny, WORD Nz) : ni(Nx > 0 ? Nx : 1), nj(Ny > 0 ? Ny : 1), nk(Nz > 0 ? Nz : 1) {
        T1 = C3tensor(0, ni - 1, 0, nj - 1, 0, nk - 1);
        T2 = C3tensor(0, ni - 1, 0, nj - 1, 0, nk - 1);
        T3 = C3tensor(0, ni - 1, 0, nj - 1, 0, nk - 1);
    }
    ~Tensors() {
        free_C3tensor(T1, 0, ni - 1, 0, nj - 1, 0, nk - 1);
        free_C3tensor(T2, 0, ni - 1, 0, nj - 1, 0, nk - 1);
        free_C3tensor(T3, 0, ni - 1, 0, nj - 1, 0, nk - 1);
    }
    Tensors(const Tensors&) = delete;
    Tensors& operator=(const Tensors&) = delete;
};

struct Model {
    WireList* wirelist;
    ConnectList* connectlist;
    GNDConnectList* gndconnectlist;
    dComplex* IV;
};

inline void Field(const Model& m, double X, double Y, double Z, dComplex& Ex, dComplex& Ey, dComplex& Ez) {
    EFieldValue(m.wirelist, m.connectlist, m.gndconnectlist, m.IV, X, Y, Z, Ex, Ey, Ez);
}

// x = Xf + Xstart + i Xstep, likewise y and z; stored as Ex, Ey, Ez.
void CartesianGrid(const Model& m, const Configuration& C, Tensors& t) {
    const double X0 = C.Xstart + C.Xf;
    const double Y0 = C.Ystart + C.Yf;
    const double Z0 = C.Zstart + C.Zf;
    for (WORD i = 0; i < C.Nx; ++i) {
        const double X = X0 + i * C.Xstep;
        for (WORD j = 0; j < C.Ny; ++j) {
            const double Y = Y0 + j * C.Ystep;
            for (WORD k = 0; k < C.Nz; ++k) {
                const double Z = Z0 + k * C.Zstep;
                dComplex Ex, Ey, Ez;
                Field(m, X, Y, Z, Ex, Ey, Ez);
                t.T1[i][j][k] = Ex;
                t.T2[i][j][k] = Ey;
                t.T3[i][j][k] = Ez;
            }
        }
    }
}

// Radius R = Xstart + i Xstep and azimuth phi = Ystart + j Ystep about the
// vertical axis through the origin, z = Zf + Zstart + k Zstep; stored as the
// radial, azimuthal and vertical components.
void CylindricalGrid(const Model& m, const Configuration& C, Tensors& t) {
    const double Z0 = C.Zstart + C.Zf;
    for (WORD k = 0; k < C.Nz; ++k) {
        const double Z = Z0 + k * C.Zstep;
        for (WORD j = 0; j < C.Ny; ++j) {
            const double Phi = C.Ystart + j * C.Ystep;
            const double SinPhi = std::sin(Phi);
            const double CosPhi = std::cos(Phi);
            for (WORD i = 0; i < C.Nx; ++i) {
                const double R = C.Xstart + i * C.Xstep;
                dComplex Ex, Ey, Ez;
                Field(m, C.Xf + R * CosPhi, C.Yf + R * SinPhi, Z, Ex, Ey, Ez);
                t.T1[i][j][k] = Ex * CosPhi + Ey * SinPhi;
                t.T2[i][j][k] = Ey * CosPhi - Ex * SinPhi;
                t.T3[i][j][k] = Ez;
            }
        }
    }
}

// Radius R = Xstart + i Xstep, polar angle theta = Ystart + j Ystep and
// azimuth phi = Zstart + k Zstep about the origin; stored as the radial, polar
// and azimuthal components.
void SphericalGrid(const Model& m, const Configuration& C, Tensors& t) {
    for (WORD k = 0; k < C.Nz; ++k) {
        const double Phi = C.Zstart + k * C.Zstep;
        const double SinPhi = std::sin(Phi);
        const double CosPhi = std::cos(Phi);
        for (WORD j = 0; j < C.Ny; ++j) {
            const double Theta = C.Ystart + j * C.Ystep;
            const double SinTheta = std::sin(Theta);
            const double CosTheta = std::cos(Theta);
            for (WORD i = 0; i < C.Nx; ++i) {
                const double R = C.Xstart + i * C.Xstep;
                dComplex Ex, Ey, Ez;
                Field(m, C.Xf + (R * CosPhi) * SinTheta, C.Yf + (R * SinPhi) * SinTheta, C.Zf + R * CosTheta,
                      Ex, Ey, Ez);
                t.T1[i][j][k] = (Ex * (CosPhi * SinTheta) + Ey * (SinPhi * SinTheta)) + Ez * CosTheta;
                t.T2[i][j][k] = (Ex * (CosPhi * CosTheta) + Ey * (SinPhi * CosTheta)) - Ez * SinTheta;
                t.T3[i][j][k] = Ey * CosPhi - Ex * SinPhi;
            }
        }
    }
}

std::string Number(double v) { return static_cast<std::string>(FormatText("%.15G", v)); }

// The first value of the three tensors that is not a finite number, named
// with its component and its grid point in the coordinates of the grid kind,
// or "" when all are finite.
std::string FirstNonFiniteValue(const Configuration& C, const Tensors& t) {
    static const char* const names[3][3] = {
        {"Ex", "Ey", "Ez"}, {"E_rho", "E_phi", "Ez"}, {"E_r", "E_theta", "E_phi"}};
    const int kind = C.tnearfield == CYLINDRICAL ? 1 : C.tnearfield == SPHERICAL ? 2 : 0;
    dComplex*** T[3] = {t.T1, t.T2, t.T3};
    for (WORD i = 0; i < C.Nx; ++i)
        for (WORD j = 0; j < C.Ny; ++j)
            for (WORD k = 0; k < C.Nz; ++k)
                for (int c = 0; c < 3; ++c) {
                    const dComplex& v = T[c][i][j][k];
                    if (std::isfinite(v.Re) && std::isfinite(v.Im)) continue;
                    const double a = C.Xstart + i * C.Xstep, b = C.Ystart + j * C.Ystep,
                                 z = C.Zstart + k * C.Zstep;
                    std::string at;
                    if (kind == 0)
                        at = "x " + Number(C.Xf + a) + " m, y " + Number(C.Yf + b) + " m, z " +
                             Number(C.Zf + z) + " m";
                    else if (kind == 1)
                        at = "radius " + Number(a) + " m, azimuth " + Number(b / DEG_TO_RAD) + " deg, z " +
                             Number(C.Zf + z) + " m";
                    else
                        at = "radius " + Number(a) + " m, theta " + Number(b / DEG_TO_RAD) + " deg, phi " +
                             Number(z / DEG_TO_RAD) + " deg";
                    return std::string("near-field ") + names[kind][c] + " at " + at;
                }
    return "";
}

void CloseBoth(int& iFileCurrent, int& iFileEField) {
    FileClose(iFileCurrent);
    FileClose(iFileEField);
}

}  // namespace

void SelectEFieldIntegrands() {
    switch (EMSetup::Config.tground) {
        case NONEGND:
            IntegrandEField::ExFuncPtr = IntegrandEField::ExField;
            IntegrandEField::EyFuncPtr = IntegrandEField::EyField;
            IntegrandEField::EzFuncPtr = IntegrandEField::EzField;
            break;
        case REALGND:
            IntegrandEField::ExFuncPtr = IntegrandEField::REALGNDExField;
            IntegrandEField::EyFuncPtr = IntegrandEField::REALGNDEyField;
            IntegrandEField::EzFuncPtr = IntegrandEField::REALGNDEzField;
            break;
        default:
            IntegrandEField::ExFuncPtr = IntegrandEField::PECGNDExField;
            IntegrandEField::EyFuncPtr = IntegrandEField::PECGNDEyField;
            IntegrandEField::EzFuncPtr = IntegrandEField::PECGNDEzField;
            break;
    }
}

void RunEField(int& iFileCurrent, int& iFileEField, WireList* wirelist, ConnectList* connectlist,
               GNDConnectList* gndconnectlist, TransLineList* translinelist, std::string* nonFinite) {
    Configuration& C = EMSetup::Config;

    // The integrands of the ground; a grounded substrate of infinite extent
    // takes those of its ground plane (its surface charge is added apart). A
    // finite slab's computation names its own integrands: the pointers stay.
    if (NearFieldByImages()) SelectEFieldIntegrands();

    const WORD sourcePorts = translinelist != nullptr ? translinelist->SourcePorts : 0;
    const WORD n = static_cast<WORD>((wirelist != nullptr ? wirelist->AllSeg : 0) +
                                     (connectlist != nullptr ? connectlist->AllConnects : 0) +
                                     (gndconnectlist != nullptr ? gndconnectlist->AllGND : 0) + sourcePorts);
    const long nAlloc = n > 0 ? n : 1;
    const bool knownGrid =
        C.tnearfield == CARTESIAN || C.tnearfield == CYLINDRICAL || C.tnearfield == SPHERICAL;
    bool complete = true;

    {
        Tensors t(C.Nx, C.Ny, C.Nz);
        dComplex* IV = Cvector(0, nAlloc - 1);
        const Model m{wirelist, connectlist, gndconnectlist, IV};
        const int NBar = C.NFreq;
        float Percentage = 0.0f;
        for (WORD IndexFreq = 0; knownGrid && IndexFreq < C.NFreq; ++IndexFreq) {
            WORD rows = 0;
            if (!ReadCvector(iFileCurrent, IndexFreq, IV, static_cast<std::size_t>(nAlloc), &rows) ||
                rows != n) {
                // No currents of this model for the frequency: the record
                // holds the field of no current, and the run says it failed.
                for (long i = 0; i < nAlloc; ++i) IV[i] = dComplex{0.0, 0.0};
                complete = false;
            }
            C.Frequency = C.FreqList[IndexFreq];
            C.Beta = (TWO_PI * C.Frequency) * std::sqrt(C.FieldDielr * EPS0 * C.FieldMagr * MU0);

            switch (C.tnearfield) {
                case CARTESIAN:
                    CartesianGrid(m, C, t);
                    break;
                case CYLINDRICAL:
                    CylindricalGrid(m, C, t);
                    break;
                default:
                    SphericalGrid(m, C, t);
                    break;
            }
            // A value that is not a finite number (a point beyond what double
            // precision can place relative to the wires) spoils the run: the
            // near field of the later frequencies would be discarded anyway.
            if (const std::string bad = FirstNonFiniteValue(C, t); !bad.empty()) {
                if (nonFinite != nullptr) *nonFinite = bad + " at " + Number(C.Frequency * 1e-6) + " MHz";
                complete = false;
                break;
            }
            if (!SaveC3tensors(iFileEField, C.Nx, C.Ny, C.Nz, C.Frequency, t.T1, t.T2, t.T3))
                complete = false;

            Percentage += 100.0f / static_cast<float>(NBar);
            ConsoleProgress(static_cast<double>(Percentage));
        }
        ConsoleProgressDone();
        free_Cvector(IV, 0, nAlloc - 1);
    }

    CloseBoth(iFileCurrent, iFileEField);
    C.EFieldComputed = complete;
}
