/*
 * Tests the global configuration record EMSetup::Config: the values SetConfigDefaults stores, the
 * fields it leaves alone, the width and order of the enumerations, and how the record behaves
 * inside ParallelFor. Every test shares the one record, so each either calls SetConfigDefaults
 * first or puts the record back into its fresh-process state before it ends. EveryDefault spoils
 * the record with a byte pattern first, so that a field the defaults do not write shows up as
 * pattern bytes. The loop test expects each loop thread to start from the caller's settings and to
 * keep its own changes to itself.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/Parallel.h"
#include "records/Configuration.h"

namespace {

// A sample of the defaults; the ASSERT on NFreq stops the test before FreqList[0] is read when the
// list does not hold exactly one entry.
TEST(Configuration, DefaultsAndDerivedWaveNumber) {
    SetConfigDefaults();
    const Configuration& c = EMSetup::Config;
    ASSERT_EQ(c.NFreq, 1);
    // Exact equality is intended: each default is a stored literal, not the result of a
    // computation.
    EXPECT_EQ(c.FreqList[0], 3e8);
    // k = 2 pi f / c0 with c0 = 1/sqrt(eps0 mu0) as the engine holds them.
    EXPECT_DOUBLE_EQ(c.BetaMax, 6.2875350658549065);
    EXPECT_EQ(c.tground, NONEGND);
    EXPECT_EQ(c.GDielr, 13);
    EXPECT_EQ(c.GConduct, 0.005);
    EXPECT_EQ(c.PhiStep, 0.08726646259971647);
    EXPECT_EQ(c.ThetaStop, M_PI);
    EXPECT_EQ(c.SignificantDigits, 6);
    EXPECT_EQ(c.WireDefaultColor, 0xFFFFFF);
    EXPECT_EQ(c.IncTheta, M_PI / 2);
    // The flags are joined with && and ||, so a failure here does not say which flag is wrong;
    // EveryDefault checks each one by name.
    EXPECT_TRUE(c.TakeLoads && c.TakeResistivity && c.TakeCoating && c.bExactKernel);
    EXPECT_FALSE(c.IVComputed || c.FarFieldComputed || c.EFieldComputed || c.NGFComputed);
    EXPECT_EQ(c.TunerType, 1);
    // Fields that nothing writes stay zero.
    EXPECT_EQ(c.Zheight, 0.0);
    EXPECT_EQ(c.TunerX1, 0.0);
}

// Every default the driver stores, field by field; fields without a default
// are left as they were (zero in a fresh process).
TEST(Configuration, EveryDefault) {
    // A non-const reference, because the Fill helper writes the record through EMSetup::Config
    // itself.
    Configuration& c = EMSetup::Config;
    // Fills the record with a byte pattern (the list pointer null), and at
    // the end leaves it zeroed with the defaults, as a fresh process has it.
    struct Fill {
        // Spoils the record before the defaults go in, so any field that SetConfigDefaults skips
        // keeps 0x5A in every byte.
        explicit Fill(int byte) { Set(byte); }
        // Runs on every exit from the test, an ASSERT failure included, so later tests find a
        // zeroed record with the defaults and a valid list.
        ~Fill() {
            Set(0);
            SetConfigDefaults();
        }
        static void Set(int byte) {
            // Frees the list before memset overwrites the pointer. Nulling it afterwards means the
            // next Set never passes pattern bytes to delete[]; it sees either null or a list that
            // SetConfigDefaults stored.
            delete[] EMSetup::Config.FreqList;
            // The void* cast keeps compilers from warning about memset over a class object.
            std::memset(static_cast<void*>(&EMSetup::Config), byte, sizeof(Configuration));
            EMSetup::Config.FreqList = nullptr;
        }
    } garbage(0x5A);  // garbage where a default is missing
    // The defaults are written over the pattern, so only the fields they cover lose the 0x5A
    // bytes.
    SetConfigDefaults();

    // Pointers to members let one loop check every field and name it in the failure message.
    struct DoubleDefault {
        const char* name;
        double Configuration::*field;
        double value;
    };
    const DoubleDefault doubles[] = {
        {"FreqStart", &Configuration::FreqStart, 1e8},
        {"FreqStep", &Configuration::FreqStep, 1e8},
        {"FreqStop", &Configuration::FreqStop, 5e8},
        {"Dielr", &Configuration::Dielr, 1},
        {"Magr", &Configuration::Magr, 1},
        {"FieldDielr", &Configuration::FieldDielr, 1},
        {"FieldMagr", &Configuration::FieldMagr, 1},
        {"GHeight", &Configuration::GHeight, 0},
        {"GDielr", &Configuration::GDielr, 13},
        {"GMagr", &Configuration::GMagr, 1},
        {"GConduct", &Configuration::GConduct, 0.005},
        {"RadialsNumber", &Configuration::RadialsNumber, 120},
        {"RadialsLength", &Configuration::RadialsLength, 0.25},
        {"RadialsRadius", &Configuration::RadialsRadius, 0.001},
        {"SlabThickness", &Configuration::SlabThickness, 0.01},
        {"SlabLx", &Configuration::SlabLx, 2},
        {"SlabLy", &Configuration::SlabLy, 2},
        {"X0", &Configuration::X0, 0},
        {"Y0", &Configuration::Y0, 0},
        {"Z0", &Configuration::Z0, 0},
        {"Distance", &Configuration::Distance, 1},
        {"PhiStart", &Configuration::PhiStart, 0},
        {"PhiStep", &Configuration::PhiStep, 0.08726646259971647},
        {"PhiStop", &Configuration::PhiStop, 6.283185307179586},
        {"ThetaStart", &Configuration::ThetaStart, 0},
        {"ThetaStep", &Configuration::ThetaStep, 0.08726646259971647},
        {"ThetaStop", &Configuration::ThetaStop, 3.141592653589793},
        {"Xf", &Configuration::Xf, 0},
        {"Yf", &Configuration::Yf, 0},
        {"Zf", &Configuration::Zf, 0},
        {"Xstart", &Configuration::Xstart, 1},
        {"Xstep", &Configuration::Xstep, 1},
        {"Xstop", &Configuration::Xstop, 1},
        {"Ystart", &Configuration::Ystart, 1},
        {"Ystep", &Configuration::Ystep, 1},
        {"Ystop", &Configuration::Ystop, 1},
        {"Zstart", &Configuration::Zstart, 1},
        {"Zstep", &Configuration::Zstep, 1},
        {"Zstop", &Configuration::Zstop, 1},
        {"Emajor", &Configuration::Emajor, 1},
        {"AxialRatio", &Configuration::AxialRatio, 0},
        {"DeltaRef", &Configuration::DeltaRef, 0},
        {"Gamma", &Configuration::Gamma, 0},
        {"IncPhi", &Configuration::IncPhi, 0},
        {"IncTheta", &Configuration::IncTheta, 1.5707963267948966},
        {"SetInputPower", &Configuration::SetInputPower, 1000},
        {"RefImpedance", &Configuration::RefImpedance, 50},
        {"QuadTol", &Configuration::QuadTol, 0.01},
        {"InteractDist", &Configuration::InteractDist, 0.1},
        {"NominalZ0", &Configuration::NominalZ0, 50},
        {"VelocityFactor", &Configuration::VelocityFactor, 1},
        {"Att1", &Configuration::Att1, 0},
        {"Att2", &Configuration::Att2, 0},
        {"AttFreq1", &Configuration::AttFreq1, 1e6},
        {"AttFreq2", &Configuration::AttFreq2, 1e8},
        {"LineK0", &Configuration::LineK0, 0},
        {"LineK1", &Configuration::LineK1, 0},
        {"LineK2", &Configuration::LineK2, 0},
        {"LineInputPower", &Configuration::LineInputPower, 1000},
        {"LineLength", &Configuration::LineLength, 1},
        {"LineRL", &Configuration::LineRL, 50},
        {"LineXL", &Configuration::LineXL, 0},
        {"LineBalunFactor", &Configuration::LineBalunFactor, 1},
        {"LineBalunZ0", &Configuration::LineBalunZ0, 50},
        {"LineBalunIL", &Configuration::LineBalunIL, 0},
        {"MinimumQ", &Configuration::MinimumQ, 0},
        {"InductorQ", &Configuration::InductorQ, 250},
        {"CapacitorQ", &Configuration::CapacitorQ, 1000},
        {"TunerBalunFactor", &Configuration::TunerBalunFactor, 1},
        {"TunerBalunZ0", &Configuration::TunerBalunZ0, 50},
        {"TunerBalunIL", &Configuration::TunerBalunIL, 0},
        {"Cstray", &Configuration::Cstray, 0},
        {"TunerInputPower", &Configuration::TunerInputPower, 1000},
        {"TunerRs", &Configuration::TunerRs, 50},
        {"TunerXs", &Configuration::TunerXs, 0},
        {"TunerRL", &Configuration::TunerRL, 100},
        {"TunerXL", &Configuration::TunerXL, 0},
        {"DutyCycle", &Configuration::DutyCycle, 100},
        {"TransmitCycle", &Configuration::TransmitCycle, 100},
        // The wave number at 3e8 Hz in vacuum, from the two stored constants.
        {"BetaMax", &Configuration::BetaMax, 6.2875350658549065},
    };
    // c.*d.field reads the named member of the live record; the comparison is exact because each
    // default is a literal.
    for (const auto& d : doubles) EXPECT_EQ(c.*d.field, d.value) << d.name;

    // The same table-driven check for the int fields.
    struct IntDefault {
        const char* name;
        int Configuration::*field;
        int value;
    };
    const IntDefault ints[] = {
        {"WorkSpaceColor", &Configuration::WorkSpaceColor, 0},
        {"WireDefaultColor", &Configuration::WireDefaultColor, 0xFFFFFF},
        {"PenWidth", &Configuration::PenWidth, 2},
        {"SourceColor", &Configuration::SourceColor, 0x00FFFF},
        {"LoadColor", &Configuration::LoadColor, 0x008000},
        {"SignificantDigits", &Configuration::SignificantDigits, 6},
        {"CableType", &Configuration::CableType, 0},
        {"LineFreq", &Configuration::LineFreq, 0},
        {"LineLoadType", &Configuration::LineLoadType, 0},
        {"TunerType", &Configuration::TunerType, 1},
        {"TunerFreq", &Configuration::TunerFreq, 0},
        {"TunerLoadType", &Configuration::TunerLoadType, 0},
        {"TransmitMode", &Configuration::TransmitMode, 0},
    };
    // A mismatch prints the field name, so a missing default shows up as a large value made of
    // 0x5A bytes.
    for (const auto& i : ints) EXPECT_EQ(c.*i.field, i.value) << i.name;

    // The same check for the bool fields.
    struct BoolDefault {
        const char* name;
        bool Configuration::*field;
        bool value;
    };
    const BoolDefault switches[] = {
        {"ShowMainToolbar", &Configuration::ShowMainToolbar, true},
        {"AskDelWires", &Configuration::AskDelWires, false},
        {"AskAbort", &Configuration::AskAbort, false},
        {"AskExitZELNOR", &Configuration::AskExitZELNOR, false},
        {"bCalculateHfield", &Configuration::bCalculateHfield, false},
        {"bCloseCharts", &Configuration::bCloseCharts, false},
        {"bPlotResults", &Configuration::bPlotResults, false},
        {"bShowSegments", &Configuration::bShowSegments, false},
        {"bCommaDecimal", &Configuration::bCommaDecimal, false},
        {"bZeroOhmGNDs", &Configuration::bZeroOhmGNDs, false},
        {"IncWave", &Configuration::IncWave, false},
        {"bSetInputPower", &Configuration::bSetInputPower, false},
        {"TakeLoads", &Configuration::TakeLoads, true},
        {"TakeResistivity", &Configuration::TakeResistivity, true},
        {"TakeCoating", &Configuration::TakeCoating, true},
        {"bNGF", &Configuration::bNGF, false},
        {"bExactKernel", &Configuration::bExactKernel, true},
        {"bAdaptiveQuad", &Configuration::bAdaptiveQuad, false},
        {"IVComputed", &Configuration::IVComputed, false},
        {"NGFComputed", &Configuration::NGFComputed, false},
        {"FarFieldComputed", &Configuration::FarFieldComputed, false},
        {"EFieldComputed", &Configuration::EFieldComputed, false},
        {"HFieldComputed", &Configuration::HFieldComputed, false},
    };
    // A bool field holding pattern bytes reads as true, so a missing false default fails here.
    for (const auto& b : switches) EXPECT_EQ(c.*b.field, b.value) << b.name;

    EXPECT_EQ(c.tunitfreq, FREQ_MHZ);
    EXPECT_EQ(c.tunitlength, LENGTH_M);
    EXPECT_EQ(c.tunitradius, LENGTH_MM);
    EXPECT_EQ(c.tunitinduc, L_UH);
    EXPECT_EQ(c.tunitcapac, C_PF);
    // The float literal makes this a float-to-float comparison.
    EXPECT_EQ(c.SourceSize, 20.0f);
    EXPECT_EQ(c.tfreq, FSINGLE);
    EXPECT_EQ(c.tsweep, LIN);
    // ASSERT, so that FreqList[0] below is never read through a null pointer.
    ASSERT_NE(c.FreqList, nullptr);
    EXPECT_EQ(c.NFreq, 1);
    EXPECT_EQ(c.FreqList[0], 3e8);
    EXPECT_EQ(c.tground, NONEGND);
    EXPECT_EQ(c.trealground, SOM_WAIT);
    EXPECT_EQ(c.RealGroundType, 0);
    EXPECT_EQ(c.SlabType, 0);
    EXPECT_EQ(c.SlabMaterial, 0);
    EXPECT_EQ(c.tfarfield, FULL3D);
    EXPECT_EQ(c.tnearfield, CARTESIAN);
    EXPECT_EQ(c.Nx, 1);
    EXPECT_EQ(c.Ny, 1);
    EXPECT_EQ(c.Nz, 1);
    EXPECT_EQ(c.SizeThreshold, 4000);
    EXPECT_EQ(c.ZinPlotType, 0);
    // Working fields and tuner elements have no default: left alone.
    EXPECT_EQ(c.TunerNetType, 0x5A);
    // Four pattern bytes make 0x5A5A5A5A in a 32-bit field; the TunerNetType expectation above of
    // 0x5A holds only if that field is one byte wide.
    EXPECT_EQ(c.SelectedFreq, 0x5A5A5A5A);
}

TEST(Configuration, EnumerationsAre32Bit) {
    // Checked at compile time, so a change in enumeration width fails the build, not a run.
    static_assert(sizeof(TGround) == 4 && sizeof(TNearField) == 4 && sizeof(tMatchingNetwork) == 4);
    // These values pin the position of single enumerators within their enumerations.
    EXPECT_EQ(static_cast<int>(SUBSTRATE), 3);
    EXPECT_EQ(static_cast<int>(SOM_NORTON), 3);
    EXPECT_EQ(static_cast<int>(LENGTH_FT), 5);
}

// The threads of a loop read the settings of the thread that started it, as
// it left them before each loop, and the working values that one of them sets
// for its own frequency reach neither the caller nor the other threads.
TEST(Configuration, LoopThreadsReadTheCallersSettingsAndKeepTheirOwn) {
    // Fresh defaults, so the record does not depend on what earlier tests left in it.
    SetConfigDefaults();
    // Four threads, so the caller and three other threads each take a share of the 64 iterations.
    SetParallelThreads(4);
    Configuration& c = EMSetup::Config;
    // Two rounds: the second shows that settings changed between loops reach the threads too, not
    // only those present when the threads started.
    for (double frequency : {7e6, 9e6}) {
        // The caller sets these before each loop; every iteration should then read this frequency.
        c.Frequency = frequency;
        c.Beta = 1.5;
        std::vector<double> seen(64, 0.0), own(64, 0.0);
        // char rather than bool, because std::vector<bool> packs its elements into bits, and
        // writes to different elements from different threads would touch the same word.
        std::vector<char> onCaller(64, 0);
        const std::thread::id caller = std::this_thread::get_id();
        ParallelFor(seen.size(), [&](std::size_t i) {
            // Inside the body, the test expects this name to refer to the running thread's own
            // record.
            Configuration& mine = EMSetup::Config;
            seen[i] = mine.Frequency;
            // A thread's own frequency, as the frequencies of a sweep side by side set it.
            mine.Beta = static_cast<double>(i);
            own[i] = mine.Beta;
            onCaller[i] = std::this_thread::get_id() == caller;
        });
        // 1.5 is the caller's Beta if it runs no iteration. Otherwise it becomes the highest index
        // the caller ran, which matches the caller's final Beta when it runs its share in
        // ascending order.
        double callersLast = 1.5;
        for (std::size_t i = 0; i < seen.size(); ++i) {
            // Every thread must see the caller's frequency, in the second round as well as the
            // first.
            EXPECT_EQ(seen[i], frequency) << i;
            EXPECT_EQ(own[i], static_cast<double>(i)) << i;
            if (onCaller[i]) callersLast = static_cast<double>(i);
        }
        // The calling thread ran its share with its own settings; what the
        // other threads set stays with them.
        EXPECT_EQ(c.Beta, callersLast);
    }
    // Restores the default thread count, so later tests are not left with four threads.
    SetParallelThreads(0);
}

}  // namespace
