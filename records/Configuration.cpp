/*
 * Keeps one settings record per thread and fills it with the start-up defaults. At static
 * initialization the record is registered with the parallel-loop code, which saves the starting
 * thread's record as raw bytes and loads them into each worker before it runs its share.
 * ReplaceFreqList frees and reallocates the heap list the record points to. SetConfigDefaults
 * stores every default, then builds the one-entry frequency list and derives BetaMax from it and
 * from Dielr and Magr, which it sets earlier.
 */
#include "records/Configuration.h"

#include <cmath>
#include <cstring>
#include <type_traits>

#include "platform/Parallel.h"

// Every thread's copy starts all zero, with FreqList null and NFreq 0, until SetConfigDefaults
// runs on it or a loop loads the caller's bytes into it.
constinit thread_local Configuration EMSetup::Config{};

// The save and load hooks use memcpy, which is only defined for trivially copyable types, so a
// member with a constructor or destructor fails to compile here.
static_assert(std::is_trivially_copyable_v<Configuration>, "the record is copied to the loop threads");

namespace {

// Loop bodies read the settings of the thread that started the loop.
void StoreThreadConfig(void* to) { std::memcpy(to, &EMSetup::Config, sizeof(Configuration)); }
// Overwrites the worker's whole record, FreqList pointer included, so the worker reads the
// caller's list itself, not a copy of it.
void LoadThreadConfig(const void* from) { std::memcpy(&EMSetup::Config, from, sizeof(Configuration)); }

// The comma expression lets ShareThreadState run during dynamic initialization of this file's
// statics, before main.
const bool configShared =
    (ShareThreadState(sizeof(Configuration), StoreThreadConfig, LoadThreadConfig), true);

}  // namespace

// delete[] on a null pointer does nothing, so the first call on a zeroed record is fine. For n ==
// 0 one zeroed entry is still allocated, so FreqList is never null afterwards while NFreq holds 0.
// For n = 3 the list holds three entries of 0.0.
double* ReplaceFreqList(WORD n) {
    Configuration& c = EMSetup::Config;
    delete[] c.FreqList;
    c.FreqList = new double[n == 0 ? 1 : n]();
    c.NFreq = n;
    return c.FreqList;
}

void SetConfigDefaults() {
    Configuration& c = EMSetup::Config;
    c.tunitfreq = FREQ_MHZ;
    c.tunitlength = LENGTH_M;
    c.tunitradius = LENGTH_MM;
    c.tunitinduc = L_UH;
    c.tunitcapac = C_PF;
    c.WorkSpaceColor = 0;
    c.WireDefaultColor = 0xFFFFFF;
    c.PenWidth = 2;
    c.ShowMainToolbar = true;
    c.AskDelWires = false;
    c.AskAbort = false;
    c.AskExitZELNOR = false;
    c.SourceSize = 20.0f;
    c.SourceColor = 0x00FFFF;
    c.LoadColor = 0x008000;
    c.SignificantDigits = 6;
    c.bCalculateHfield = false;
    c.bCloseCharts = false;
    c.bPlotResults = false;
    c.bShowSegments = false;
    c.bCommaDecimal = false;
    c.tfreq = FSINGLE;
    c.tsweep = LIN;
    c.NFreq = 1;
    c.FreqStart = 1e8;
    c.FreqStep = 1e8;
    c.FreqStop = 5e8;
    c.Dielr = 1;
    c.Magr = 1;
    c.FieldDielr = 1;
    c.FieldMagr = 1;
    c.tground = NONEGND;
    c.trealground = SOM_WAIT;
    c.GHeight = 0;
    c.GDielr = 13;
    c.GMagr = 1;
    c.GConduct = 0.005;
    c.RealGroundType = 0;
    c.bZeroOhmGNDs = false;
    c.RadialsNumber = 120;
    c.RadialsLength = 0.25;
    c.RadialsRadius = 0.001;
    c.SlabType = 0;
    c.SlabThickness = 0.01;
    c.SlabLx = 2;
    c.SlabLy = 2;
    c.SlabMaterial = 0;
    c.tfarfield = FULL3D;
    c.X0 = 0;
    c.Y0 = 0;
    c.Z0 = 0;
    c.Distance = 1;
    c.PhiStart = 0;
    c.PhiStep = 0.08726646259971647;
    c.PhiStop = TWO_PI;
    c.ThetaStart = 0;
    c.ThetaStep = 0.08726646259971647;
    c.ThetaStop = PI;
    c.tnearfield = CARTESIAN;
    c.Xf = 0;
    c.Yf = 0;
    c.Zf = 0;
    c.Xstart = 1;
    c.Xstep = 1;
    c.Xstop = 1;
    c.Ystart = 1;
    c.Ystep = 1;
    c.Ystop = 1;
    c.Zstart = 1;
    c.Zstep = 1;
    c.Zstop = 1;
    c.Nx = 1;
    c.Ny = 1;
    c.Nz = 1;
    c.IncWave = false;
    c.Emajor = 1;
    c.AxialRatio = 0;
    c.DeltaRef = 0;
    c.Gamma = 0;
    c.IncPhi = 0;
    c.IncTheta = HALF_PI;
    c.bSetInputPower = false;
    c.SetInputPower = 1000;
    c.TakeLoads = true;
    c.TakeResistivity = true;
    c.TakeCoating = true;
    c.bNGF = false;
    c.bExactKernel = true;
    c.RefImpedance = 50;
    c.QuadTol = 0.01;
    c.bAdaptiveQuad = false;
    c.InteractDist = 0.1;
    c.SizeThreshold = 4000;
    c.CableType = 0;
    c.NominalZ0 = 50;
    c.VelocityFactor = 1;
    c.Att1 = 0;
    c.Att2 = 0;
    c.AttFreq1 = 1e6;
    c.AttFreq2 = 1e8;
    c.LineK0 = 0;
    c.LineK1 = 0;
    c.LineK2 = 0;
    c.LineFreq = 0;
    c.LineInputPower = 1000;
    c.LineLength = 1;
    c.LineLoadType = 0;
    c.LineRL = 50;
    c.LineXL = 0;
    c.LineBalunFactor = 1;
    c.LineBalunZ0 = 50;
    c.LineBalunIL = 0;
    c.TunerType = 1;
    c.MinimumQ = 0;
    c.InductorQ = 250;
    c.CapacitorQ = 1000;
    c.TunerBalunFactor = 1;
    c.TunerBalunZ0 = 50;
    c.TunerBalunIL = 0;
    c.Cstray = 0;
    c.TunerFreq = 0;
    c.TunerInputPower = 1000;
    c.TunerRs = 50;
    c.TunerXs = 0;
    c.TunerLoadType = 0;
    c.TunerRL = 100;
    c.TunerXL = 0;
    c.ZinPlotType = 0;
    c.TransmitMode = 0;
    c.DutyCycle = 100;
    c.TransmitCycle = 100;
    c.IVComputed = false;
    c.NGFComputed = false;
    c.FarFieldComputed = false;
    c.EFieldComputed = false;
    c.HFieldComputed = false;
    // This call frees any earlier list and sets NFreq to 1 again. It must come after Dielr and
    // Magr. With both at 1, sqrt(EPS0·MU0) ≈ 3.336e-9, so BetaMax ≈ 2π·3e8·3.336e-9 ≈ 6.29 per
    // metre.
    ReplaceFreqList(1)[0] = 3e8;
    // Wave number at the first (only) frequency in the wire medium.
    c.BetaMax = 2.0 * PI * c.FreqList[0] * std::sqrt(c.Dielr * EPS0 * c.Magr * MU0);
}
