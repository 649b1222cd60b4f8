#pragma once
// The run-settings record. One instance, EMSetup::Config, read and written
// field by field by every subsystem. Lives in static storage, so every field
// is zero until SetConfigDefaults stores the defaults at start-up.
#include <cstdint>

#include "EMMath64/PiConstants.h"
#include "platform/Complex.h"
#include "platform/Types.h"

enum TUnitFreq : std::int32_t { FREQ_HZ = 0, FREQ_KHZ = 1, FREQ_MHZ = 2, FREQ_GHZ = 3 };
enum TUnitLength : std::int32_t {
    LENGTH_UM = 0,
    LENGTH_MM = 1,
    LENGTH_CM = 2,
    LENGTH_M = 3,
    LENGTH_IN = 4,
    LENGTH_FT = 5
};
enum TUnitInduc : std::int32_t { L_PH = 0, L_NH = 1, L_UH = 2, L_MH = 3, L_H = 4 };
enum TUnitCapac : std::int32_t { C_PF = 0, C_NF = 1, C_UF = 2, C_MF = 3, C_F = 4 };
enum TFrequency : std::int32_t { FSINGLE = 0, FLIST = 1, FSWEEP = 2 };
enum TSweep : std::int32_t { LIN = 0, LOG = 1 };
// Ground model: free space, perfect plane at z = Zheight, lossy ground, grounded substrate.
enum TGround : std::int32_t { NONEGND = 0, PECGND = 1, REALGND = 2, SUBSTRATE = 3 };
enum TRealGround : std::int32_t { SOM_WAIT = 0, REF_COEFF = 1, RAD_SCREEN = 2, SOM_NORTON = 3 };
enum TFarField : std::int32_t { FULL3D = 0, VERTICAL = 1, HORIZONTAL = 2, CUSTOM = 3 };
enum TNearField : std::int32_t { CARTESIAN = 0, CYLINDRICAL = 1, SPHERICAL = 2 };
enum tMatchingNetwork : std::int32_t {
    NO_NETWORK = 0,
    L_LEFT_NETWORK = 1,
    L_RIGHT_NETWORK = 2,
    PI_NETWORK = 3,
    T_NETWORK = 4
};

// Vacuum permittivity and permeability as the engine holds them.
constexpr double EPS0 = 8.85418781762e-12;
constexpr double MU0 = 1.256637061435917e-06;
// The run's frequency (Hz) when the deck gives none.
constexpr double DEFAULT_FREQUENCY_HZ = 299800000.0;
// Degrees to radians, as the deck's angles are converted.

struct Configuration {
    TUnitFreq tunitfreq;
    TUnitLength tunitlength;
    TUnitLength tunitradius;
    TUnitInduc tunitinduc;
    TUnitCapac tunitcapac;
    int WorkSpaceColor;
    int WireDefaultColor;
    int PenWidth;
    bool ShowMainToolbar;
    bool AskDelWires;
    bool AskAbort;
    bool AskExitZELNOR;
    float SourceSize;
    int SourceColor;
    int LoadColor;
    int SignificantDigits;
    bool bCalculateHfield;
    bool bCloseCharts;
    bool bPlotResults;
    bool bShowSegments;
    bool bCommaDecimal;
    TFrequency tfreq;
    TSweep tsweep;
    double* FreqList;
    WORD NFreq;
    double FreqStart;
    double FreqStep;
    double FreqStop;
    double Dielr;
    double Magr;
    double FieldDielr;
    double FieldMagr;
    TGround tground;
    TRealGround trealground;
    double GHeight;
    double GDielr;
    double GMagr;
    double GConduct;
    WORD RealGroundType;
    bool bZeroOhmGNDs;
    double RadialsNumber;
    double RadialsLength;
    double RadialsRadius;
    BYTE SlabType;
    double SlabThickness;
    double SlabLx;
    double SlabLy;
    WORD SlabMaterial;
    TFarField tfarfield;
    double X0;
    double Y0;
    double Z0;
    double Distance;
    double PhiStart;
    double PhiStep;
    double PhiStop;
    double ThetaStart;
    double ThetaStep;
    double ThetaStop;
    TNearField tnearfield;
    double Xf;
    double Yf;
    double Zf;
    double Xstart;
    double Xstep;
    double Xstop;
    double Ystart;
    double Ystep;
    double Ystop;
    double Zstart;
    double Zstep;
    double Zstop;
    WORD Nx;
    WORD Ny;
    WORD Nz;
    bool IncWave;
    double Emajor;
    double AxialRatio;
    double DeltaRef;
    double Gamma;
    double IncPhi;
    double IncTheta;
    bool bSetInputPower;
    double SetInputPower;
    bool TakeLoads;
    bool TakeResistivity;
    bool TakeCoating;
    bool bNGF;
    bool bExactKernel;
    double RefImpedance;
    // With bAdaptiveQuad every piece integral is taken by the adaptive rule at
    // QuadTol (the slow reference that the converged rules are checked
    // against); without it QuadTol is not used.
    double QuadTol;
    bool bAdaptiveQuad;
    double InteractDist;
    WORD SizeThreshold;
    int CableType;
    double NominalZ0;
    double VelocityFactor;
    double Att1;
    double Att2;
    double AttFreq1;
    double AttFreq2;
    double LineK0;
    double LineK1;
    double LineK2;
    int LineFreq;
    double LineInputPower;
    double LineLength;
    int LineLoadType;
    double LineRL;
    double LineXL;
    double LineBalunFactor;
    double LineBalunZ0;
    double LineBalunIL;
    int TunerType;
    double MinimumQ;
    double InductorQ;
    double CapacitorQ;
    double TunerBalunFactor;
    double TunerBalunZ0;
    double TunerBalunIL;
    double Cstray;
    int TunerFreq;
    double TunerInputPower;
    double TunerRs;
    double TunerXs;
    int TunerLoadType;
    double TunerRL;
    double TunerXL;
    BYTE TunerNetType;
    double TunerX1;
    double TunerX2;
    double TunerX3;
    double TunerFreq0;
    BYTE ZinPlotType;
    int TransmitMode;
    double DutyCycle;
    double TransmitCycle;
    bool IVComputed;
    bool NGFComputed;
    bool FarFieldComputed;
    bool EFieldComputed;
    bool HFieldComputed;
    double Frequency;
    double Beta;
    double Diel_eff;
    double BetaMax;
    double Zheight;
    dComplex ConstantZ;
    dComplex Z_R;
    int SelectedFreq;
    int FixedPhi;
    int FixedTheta;
    int FixedPhi1;
    int FixedTheta1;
    int FixedPhi2;
    int FixedTheta2;
};

// The record is kept per thread: the threads that a loop of the computations
// starts take a copy of the record of the thread that started it (so they
// read the run's settings as it left them), and work run side by side, one
// frequency on each thread, sets its own frequency's working values
// (Frequency, Beta, ConstantZ, Z_R) without touching another's. The record of
// the thread that runs the engine is the run's.
class EMSetup {
public:
    static thread_local constinit Configuration Config;
};

// Stores the defaults of every field that the driver sets at start, including
// the one-entry frequency list (3e8 Hz) and BetaMax derived from it.
void SetConfigDefaults();

// Replaces FreqList by a new list of n entries (owned by the record) and sets NFreq.
double* ReplaceFreqList(WORD n);
