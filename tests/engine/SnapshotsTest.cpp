// Settings and model snapshots: header, sizes and the field offsets.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <iterator>
#include <optional>
#include <string>

#include "engine/Snapshots.h"
#include "model/TransLine.h"
#include "model/Wire.h"
#include "model/WireList.h"
#include "platform/FileIO.h"
#include "records/Configuration.h"
#include "support/TestSupport.h"

namespace {

// Reads a T stored at the given byte offset of a snapshot, in the machine's own byte order. There
// is no bounds check, so callers first assert that the snapshot is long enough.
template <typename T>
T At(const std::string& bytes, std::size_t offset) {
    T v;
    // memcpy is used instead of a pointer cast because many offsets are unaligned (for example L +
    // 733 after the one-byte field). A cast would break alignment and aliasing rules.
    std::memcpy(&v, bytes.data() + offset, sizeof v);
    return v;
}

// Writes the settings snapshot of the current configuration and returns its bytes.
std::string ConfigSnapshot() {
    // The file is read back by the return statement below while dir is still in scope.
    zt::TempDir dir;
    const std::string path = (dir / "run.emm").string();
    // A negative handle means the create failed. EXPECT is used instead of ASSERT because gtest's
    // ASSERT macros can only return from void functions, and this one returns a string.
    const int h = FileCreate(path);
    EXPECT_GE(h, 0);
    EXPECT_TRUE(SaveConfig(h));
    EXPECT_TRUE(FileClose(h));
    return zt::ReadFile(path);
}

// Checks the 8-byte header that the settings and model snapshots share: six letters, then 0x55 and
// 0x00. ASSERT_GE returns early on a shorter buffer, so the substr and index reads never run past
// its end.
void ExpectHeader(const std::string& b) {
    ASSERT_GE(b.size(), 8u);
    EXPECT_EQ(b.substr(0, 6), "ZELNOR");
    EXPECT_EQ(static_cast<unsigned char>(b[6]), 0x55);
    EXPECT_EQ(static_cast<unsigned char>(b[7]), 0x00);
}

// A settings snapshot is 767 + 8 * NFreq bytes. With 3 frequencies that is 767 + 24 = 791. The
// cases are ordered 1, 11, 3, so a shorter list also replaces a longer one.
TEST(SettingsSnapshot, SizeFollowsTheFrequencyCount) {
    struct Case {
        WORD nFreq;
        std::size_t bytes;
    } cases[] = {{1, 775}, {11, 855}, {3, 791}};
    for (const Case& k : cases) {
        SetConfigDefaults();
        // ReplaceFreqList hands back room for nFreq doubles, which the next line fills with 1 MHz,
        // 2 MHz and so on. The last entry is therefore 1e6 * nFreq.
        double* list = ReplaceFreqList(k.nFreq);
        for (WORD i = 0; i < k.nFreq; ++i) list[i] = 1e6 * (i + 1);
        const std::string b = ConfigSnapshot();
        EXPECT_EQ(b.size(), k.bytes) << k.nFreq;
        // The size computed without writing must equal the size actually written.
        EXPECT_EQ(ConfigSnapshotBytes(k.nFreq), k.bytes);
        ExpectHeader(b);
        // The WORD count sits at 12, after the int32 tfreq at 8. The list starts at 14, so with 3
        // frequencies the last entry is at 14 + 16 = 30.
        EXPECT_EQ(At<WORD>(b, 12), k.nFreq);
        EXPECT_EQ(At<double>(b, 14 + 8 * (k.nFreq - 1)), 1e6 * k.nFreq);
    }
}

// Sets stored fields after the frequency list, each to a value that no
// neighbour holds and that no default has.
void SetDistinctStoredFields(Configuration& c) {
    // Only these fields change; every other field keeps its SetConfigDefaults value. The defaults
    // are what FieldOffsets reads for FreqStart, Distance and the rest.
    c.tfreq = FSWEEP;
    c.tsweep = LOG;
    c.tground = REALGND;
    c.trealground = RAD_SCREEN;
    // 7 is read back as 1 at L + 568.
    c.SlabType = 7;
    // Bit 15 is set, so L + 536 shows whether the value is widened with or without its sign.
    c.RealGroundType = 0xBEEF;
    c.IVComputed = true;
    c.EFieldComputed = true;
    c.Nz = 17;
    c.SizeThreshold = 4000;
    // The only field stored as a single byte, at L + 732.
    c.ZinPlotType = 0xAB;
    c.TransmitMode = -5;
    c.TransmitCycle = 42.5;
}

// Fields at their offsets after the frequency list (L = 14 + 8 NFreq), each
// set to a value that no neighbour holds.
TEST(SettingsSnapshot, FieldOffsets) {
    SetConfigDefaults();
    Configuration& c = EMSetup::Config;
    SetDistinctStoredFields(c);
    const std::string b = ConfigSnapshot();
    // The defaults hold one frequency, so L = 14 + 8 * 1 = 22.
    const std::size_t L = 22;  // one frequency
    EXPECT_EQ(At<std::int32_t>(b, 8), FSWEEP);
    // The default list's single frequency.
    EXPECT_EQ(At<double>(b, 14), 3e8);
    EXPECT_EQ(At<std::int32_t>(b, L + 0), LOG);
    EXPECT_EQ(At<double>(b, L + 4), 1e8);                   // FreqStart
    EXPECT_EQ(At<double>(b, L + 20), 5e8);                  // FreqStop
    EXPECT_EQ(At<double>(b, L + 88), 1.0);                  // Distance
    EXPECT_EQ(At<double>(b, L + 136), 3.141592653589793);   // ThetaStop
    EXPECT_EQ(At<WORD>(b, L + 248), 17);                    // Nz
    EXPECT_EQ(At<double>(b, L + 290), 1.5707963267948966);  // IncTheta
    EXPECT_EQ(At<std::int32_t>(b, L + 298), REALGND);
    EXPECT_EQ(At<double>(b, L + 310), 13.0);     // GDielr
    EXPECT_EQ(At<std::int32_t>(b, L + 334), 0);  // IncWave
    EXPECT_EQ(At<std::int32_t>(b, L + 338), 1);  // TakeLoads
    EXPECT_EQ(At<double>(b, L + 354), 50.0);     // RefImpedance
    EXPECT_EQ(At<WORD>(b, L + 378), 4000);       // SizeThreshold
    EXPECT_EQ(At<std::int32_t>(b, L + 380), 1);  // IVComputed
    EXPECT_EQ(At<std::int32_t>(b, L + 388), 0);  // FarFieldComputed
    EXPECT_EQ(At<std::int32_t>(b, L + 392), 1);  // EFieldComputed
    EXPECT_EQ(At<double>(b, L + 436), 1e6);      // AttFreq1
    EXPECT_EQ(At<double>(b, L + 480), 1000.0);   // LineInputPower
    EXPECT_EQ(At<std::int32_t>(b, L + 516), 1);  // bExactKernel
    EXPECT_EQ(At<std::int32_t>(b, L + 532), RAD_SCREEN);
    EXPECT_EQ(At<std::int32_t>(b, L + 536), 0xBEEF);  // widened, not sign-extended
    EXPECT_EQ(At<double>(b, L + 544), 120.0);         // RadialsNumber
    EXPECT_EQ(At<std::int32_t>(b, L + 568), 1);       // SlabType 7 stored as 1
    EXPECT_EQ(At<std::int32_t>(b, L + 600), 1);       // TunerType
    EXPECT_EQ(At<double>(b, L + 612), 250.0);         // InductorQ
    EXPECT_EQ(At<double>(b, L + 692), 100.0);         // TunerRL
    EXPECT_EQ(At<double>(b, L + 716), 50.0);          // LineBalunZ0
    // A one-byte field, so TransmitMode starts at the odd offset L + 733.
    EXPECT_EQ(static_cast<unsigned char>(b[L + 732]), 0xAB);
    EXPECT_EQ(At<std::int32_t>(b, L + 733), -5);
    EXPECT_EQ(At<double>(b, L + 737), 100.0);  // DutyCycle
    EXPECT_EQ(At<double>(b, L + 745), 42.5);   // TransmitCycle, the last field
}

// Every stored field at its offset after the frequency list: each field
// gets a value of its own (derived from its offset), so a field written in
// the wrong place or with the wrong width shows.
TEST(SettingsSnapshot, EveryFieldAtItsOffset) {
    // Each entry pairs an offset, counted from L, with a pointer to member. One loop can then set
    // and check every double field.
    struct DoubleField {
        std::size_t offset;
        double Configuration::*field;
    };
    // The gaps between offsets hold the other kinds: enums at 0, 60, 144, 298 and 532, WORDs at
    // 244 to 248 and 378, switches from 334, and the single byte at 732.
    const DoubleField doubles[] = {
        {4, &Configuration::FreqStart},
        {12, &Configuration::FreqStep},
        {20, &Configuration::FreqStop},
        {28, &Configuration::Dielr},
        {36, &Configuration::Magr},
        {44, &Configuration::FieldDielr},
        {52, &Configuration::FieldMagr},
        {64, &Configuration::X0},
        {72, &Configuration::Y0},
        {80, &Configuration::Z0},
        {88, &Configuration::Distance},
        {96, &Configuration::PhiStart},
        {104, &Configuration::PhiStep},
        {112, &Configuration::PhiStop},
        {120, &Configuration::ThetaStart},
        {128, &Configuration::ThetaStep},
        {136, &Configuration::ThetaStop},
        {148, &Configuration::Xf},
        {156, &Configuration::Yf},
        {164, &Configuration::Zf},
        {172, &Configuration::Xstart},
        {180, &Configuration::Xstep},
        {188, &Configuration::Xstop},
        {196, &Configuration::Ystart},
        {204, &Configuration::Ystep},
        {212, &Configuration::Ystop},
        {220, &Configuration::Zstart},
        {228, &Configuration::Zstep},
        {236, &Configuration::Zstop},
        {250, &Configuration::Emajor},
        {258, &Configuration::AxialRatio},
        {266, &Configuration::DeltaRef},
        {274, &Configuration::Gamma},
        {282, &Configuration::IncPhi},
        {290, &Configuration::IncTheta},
        {302, &Configuration::GHeight},
        {310, &Configuration::GDielr},
        {318, &Configuration::GMagr},
        {326, &Configuration::GConduct},
        {354, &Configuration::RefImpedance},
        {362, &Configuration::QuadTol},
        {370, &Configuration::InteractDist},
        {404, &Configuration::NominalZ0},
        {412, &Configuration::VelocityFactor},
        {420, &Configuration::Att1},
        {428, &Configuration::Att2},
        {436, &Configuration::AttFreq1},
        {444, &Configuration::AttFreq2},
        {452, &Configuration::LineK0},
        {460, &Configuration::LineK1},
        {468, &Configuration::LineK2},
        {480, &Configuration::LineInputPower},
        {488, &Configuration::LineLength},
        {500, &Configuration::LineRL},
        {508, &Configuration::LineXL},
        {524, &Configuration::SetInputPower},
        {544, &Configuration::RadialsNumber},
        {552, &Configuration::RadialsLength},
        {560, &Configuration::RadialsRadius},
        {572, &Configuration::SlabThickness},
        {580, &Configuration::SlabLx},
        {588, &Configuration::SlabLy},
        {604, &Configuration::MinimumQ},
        {612, &Configuration::InductorQ},
        {620, &Configuration::CapacitorQ},
        {628, &Configuration::TunerBalunFactor},
        {636, &Configuration::TunerBalunZ0},
        {644, &Configuration::TunerBalunIL},
        {652, &Configuration::Cstray},
        {664, &Configuration::TunerInputPower},
        {672, &Configuration::TunerRs},
        {680, &Configuration::TunerXs},
        {692, &Configuration::TunerRL},
        {700, &Configuration::TunerXL},
        {708, &Configuration::LineBalunFactor},
        {716, &Configuration::LineBalunZ0},
        {724, &Configuration::LineBalunIL},
        {737, &Configuration::DutyCycle},
        {745, &Configuration::TransmitCycle},
    };
    struct IntField {
        std::size_t offset;
        int Configuration::*field;
    };
    // Ints are stored as 4-byte int32. They are set below to minus their offset, so the sign must
    // survive.
    const IntField ints[] = {
        {400, &Configuration::CableType},    {476, &Configuration::LineFreq},
        {496, &Configuration::LineLoadType}, {600, &Configuration::TunerType},
        {660, &Configuration::TunerFreq},    {688, &Configuration::TunerLoadType},
        {733, &Configuration::TransmitMode},
    };
    struct SwitchField {
        std::size_t offset;
        bool Configuration::*field;
    };
    const SwitchField switches[] = {
        {334, &Configuration::IncWave},
        {338, &Configuration::TakeLoads},
        {342, &Configuration::TakeResistivity},
        {346, &Configuration::TakeCoating},
        {350, &Configuration::bNGF},
        {380, &Configuration::IVComputed},
        {384, &Configuration::NGFComputed},
        {388, &Configuration::FarFieldComputed},
        {392, &Configuration::EFieldComputed},
        {396, &Configuration::HFieldComputed},
        {516, &Configuration::bExactKernel},
        {520, &Configuration::bSetInputPower},
        {540, &Configuration::bZeroOhmGNDs},
    };
    // Each double gets 1000.25 plus its offset, for example 1004.25 for FreqStart at 4. The values
    // are exact in a double and distinct, so a value found eight bytes away points to the
    // neighbour's field.
    auto value = [](std::size_t offset) { return 1000.25 + static_cast<double>(offset); };

    // Two frequencies, so that the offsets after the list depend on its length.
    SetConfigDefaults();
    Configuration& c = EMSetup::Config;
    // With two frequencies L is 30, not the default 22, so an offset computed for one frequency
    // lands on the wrong field.
    double* list = ReplaceFreqList(2);
    list[0] = 1.25e6, list[1] = 2.5e6;
    for (const auto& d : doubles) c.*d.field = value(d.offset);
    // For example, CableType is set to -400 and must read back as -400 at L + 400.
    for (const auto& i : ints) c.*i.field = -static_cast<int>(i.offset);
    // Switches alternate, so that one stored in its neighbour's place shows.
    for (std::size_t k = 0; k < std::size(switches); ++k) c.*switches[k].field = k % 2 == 0;
    // Enums are stored as int32 at L + 0, 60, 144, 298 and 532.
    c.tfreq = FSWEEP, c.tsweep = LOG, c.tfarfield = HORIZONTAL, c.tnearfield = SPHERICAL;
    c.tground = SUBSTRATE, c.trealground = SOM_NORTON;
    // The WORD fields at L + 244, 246, 248 and 378.
    c.Nx = 11, c.Ny = 22, c.Nz = 33, c.SizeThreshold = 4444;
    // 0x8001 and 0xFFFE have their top 16-bit bit set, so sign extension would show. 0x7F fills
    // the single byte at L + 732.
    c.RealGroundType = 0x8001, c.SlabType = 0, c.SlabMaterial = 0xFFFE, c.ZinPlotType = 0x7F;

    const std::string b = ConfigSnapshot();
    // 14 header and count bytes plus two 8-byte frequencies. Everything else is checked relative
    // to L.
    const std::size_t L = 14 + 2 * 8;
    // L + 753 = 783 bytes, the same 767 + 8 * 2 rule as above. TransmitCycle at L + 745 is the
    // last 8 bytes. The ASSERT keeps every read below in bounds.
    ASSERT_EQ(b.size(), L + 753);
    ExpectHeader(b);
    EXPECT_EQ(At<std::int32_t>(b, 8), FSWEEP);
    EXPECT_EQ(At<WORD>(b, 12), 2);
    EXPECT_EQ(At<double>(b, 14), 1.25e6);
    EXPECT_EQ(At<double>(b, 22), 2.5e6);
    for (const auto& d : doubles)
        EXPECT_EQ(At<double>(b, L + d.offset), value(d.offset)) << "L + " << d.offset;
    for (const auto& i : ints)
        EXPECT_EQ(At<std::int32_t>(b, L + i.offset), -static_cast<int>(i.offset)) << "L + " << i.offset;
    // Booleans are stored as int32 0 or 1. Even k gives true, so IncWave at 334 is 1, TakeLoads at
    // 338 is 0, and so on.
    for (std::size_t k = 0; k < std::size(switches); ++k)
        EXPECT_EQ(At<std::int32_t>(b, L + switches[k].offset), k % 2 == 0 ? 1 : 0)
            << "L + " << switches[k].offset;
    EXPECT_EQ(At<std::int32_t>(b, L + 0), LOG);
    EXPECT_EQ(At<std::int32_t>(b, L + 60), HORIZONTAL);
    EXPECT_EQ(At<std::int32_t>(b, L + 144), SPHERICAL);
    EXPECT_EQ(At<std::int32_t>(b, L + 298), SUBSTRATE);
    EXPECT_EQ(At<std::int32_t>(b, L + 532), SOM_NORTON);
    EXPECT_EQ(At<WORD>(b, L + 244), 11);
    EXPECT_EQ(At<WORD>(b, L + 246), 22);
    EXPECT_EQ(At<WORD>(b, L + 248), 33);
    EXPECT_EQ(At<WORD>(b, L + 378), 4444);
    EXPECT_EQ(At<std::int32_t>(b, L + 536), 0x8001);  // widened without sign
    EXPECT_EQ(At<std::int32_t>(b, L + 568), 0);       // an infinite substrate
    EXPECT_EQ(At<std::int32_t>(b, L + 596), 0xFFFE);
    EXPECT_EQ(static_cast<unsigned char>(b[L + 732]), 0x7F);
}

// The defaults replace every stored value of earlier settings: after a run's
// settings (a frequency sweep, a real ground, computed results, front-end
// fields) the defaults give the bytes of the defaults again.
TEST(SettingsSnapshot, DefaultsReplaceEveryEarlierStoredValue) {
    // The reference bytes are taken from defaults alone, with one frequency.
    SetConfigDefaults();
    const std::string defaults = ConfigSnapshot();
    Configuration& c = EMSetup::Config;
    double* list = ReplaceFreqList(11);
    for (WORD i = 0; i < 11; ++i) list[i] = 1e6 * (i + 1);
    SetDistinctStoredFields(c);
    const std::string changed = ConfigSnapshot();
    // 855 bytes against 775 proves the changed settings really reached the file. Without that, the
    // comparison below would prove nothing.
    ASSERT_NE(changed.size(), defaults.size());
    SetConfigDefaults();
    // The second SetConfigDefaults must give the same bytes, including a list cut back from 11
    // entries to the default single one.
    EXPECT_EQ(ConfigSnapshot(), defaults);
}

TEST(SettingsSnapshot, UnwritableFileIsReported) {
    SetConfigDefaults();
    // A handle of -1 must give false rather than count as written.
    EXPECT_FALSE(SaveConfig(-1));
    zt::TempDir dir;
    const std::string path = (dir / "readonly.emm").string();
    // The file must exist with some content so that FileOpen can open it read-only. Writing
    // through that handle then fails.
    zt::WriteFile(path, "x");
    const int h = FileOpen(path, fmOpenRead);
    ASSERT_GE(h, 0);
    EXPECT_FALSE(SaveConfig(h));
    // Closed even after the failure, so the handle does not stay open.
    FileClose(h);
}

// ---- Model snapshot ----

class ModelSnapshot : public ::testing::Test {
protected:
    WireList wirelist;
    ConnectList connectlist;
    TransLineList translinelist;
    Linear* wire = nullptr;

    void SetUp() override {
        SetConfigDefaults();
        // The wire list is pointed at the fixture's connect list before any wire is added.
        wirelist.connectlist = &connectlist;
        wire = new Linear;
        // The 5 comes back as Segments at rec + 64.
        wire->Put(5, CIRCULAR, 0.001, 0.001, 0, 1, 1, 0);
        // The end points run from (0, 0, -0.25) to (0, 0, 0.25). p2.z comes back at rec + 40 + 16.
        wire->Put_0(0, 0, -0.25, 0, 0, 0.25, true);
        ASSERT_TRUE(wirelist.AddWire(wire));
        // Each initializer lands in the 72-byte source record in order: 0 and 24 are int32 kinds,
        // 8 to 56 are doubles (the pair {3, -4} at 48 and 56), and 64 is a WORD.
        wire->PutSource(new Source{IMPEDANCE, 50, 0.5, VOLTAGE, 1.5, 0.25, {3, -4}, 2, nullptr}, 2);
    }
    // bSaveTL chooses whether the transmission-line block is written after the last wire.
    std::string Snapshot(bool bSaveTL) {
        zt::TempDir dir;
        const std::string path = (dir / "ant.wre").string();
        const int h = FileCreate(path);
        EXPECT_TRUE(SaveWires(h, &wirelist, &translinelist, bSaveTL));
        FileClose(h);
        return zt::ReadFile(path);
    }
};

TEST_F(ModelSnapshot, OneStraightWireWithOneSource) {
    const std::string b = Snapshot(true);
    // 280 bytes: header 8, wire count 2, wire kind 4, wire record 182, load and source counts 2
    // each, one 72-byte source, and the 8-byte line block (count 2, source ports 2, lossy flag 4).
    ASSERT_EQ(b.size(), 8u + 2 + 4 + 182 + 2 + 2 + 72 + 8);
    ExpectHeader(b);
    EXPECT_EQ(At<WORD>(b, 8), 1);                   // wires
    EXPECT_EQ(At<std::int32_t>(b, 10), LINE);       // kind
    // 14 = 8 header + 2 count + 4 kind.
    const std::size_t rec = 14;                     // the straight wire's own record
    EXPECT_EQ(At<double>(b, rec + 8), 1.0);         // Smax
    EXPECT_EQ(At<double>(b, rec + 40 + 16), 0.25);  // p2.z
    EXPECT_EQ(At<WORD>(b, rec + 64), 5);            // Segments
    EXPECT_EQ(At<WORD>(b, rec + 182), 0);           // loads
    EXPECT_EQ(At<WORD>(b, rec + 184), 1);           // sources
    // 14 + 182 + 2 + 2 = 200. The source record follows both counts, since this wire has no loads.
    const std::size_t src = rec + 186;
    EXPECT_EQ(At<std::int32_t>(b, src + 0), IMPEDANCE);
    EXPECT_EQ(At<double>(b, src + 8), 50.0);
    EXPECT_EQ(At<double>(b, src + 16), 0.5);
    EXPECT_EQ(At<std::int32_t>(b, src + 24), VOLTAGE);
    EXPECT_EQ(At<double>(b, src + 32), 1.5);
    EXPECT_EQ(At<double>(b, src + 40), 0.25);
    EXPECT_EQ(At<double>(b, src + 48), 3.0);
    EXPECT_EQ(At<double>(b, src + 56), -4.0);
    EXPECT_EQ(At<WORD>(b, src + 64), 2);
    // Padding is zero, so equal models give equal files.
    for (std::size_t p : {4, 5, 6, 7, 28, 29, 30, 31, 66, 67, 68, 69, 70, 71}) EXPECT_EQ(b[src + p], 0) << p;
    // 200 + 72 = 272. The 8-byte block then ends the file at 280.
    const std::size_t block = src + 72;
    EXPECT_EQ(At<WORD>(b, block), 0);              // lines
    EXPECT_EQ(At<WORD>(b, block + 2), 0);          // source ports
    EXPECT_EQ(At<std::int32_t>(b, block + 4), 0);  // lossy flag
}

TEST_F(ModelSnapshot, LoadsAndLines) {
    // A load record is 32 bytes: int32 kind at 0, padding at 4 to 7, doubles at 8 and 16, a WORD
    // at 24, and padding at 26 to 31.
    auto* l1 = new Load{IMPEDANCE, 10, 20, 1, nullptr};
    auto* l2 = new Load{PORT, 0, 2, 3, nullptr};
    wire->PutLoad(l1, 1);
    wire->PutLoad(l2, 3);
    for (int k = 0; k < 2; ++k) {
        auto* t = new TransLine;
        // The fourth argument is true only for the first line. The byte at offset 49 of the second
        // line's record reads 0.
        t->Put({0, 0, 0}, {1, 0, 0}, true, k == 0, 0, 50, 0.66, 10, 0, 0, 0, 0, {0, 0}, {0, 0});
        ASSERT_TRUE(translinelist.AddTransLine(t));
    }
    translinelist.SourcePorts = 1;
    translinelist.LossyTLs = true;
    const std::string b = Snapshot(true);
    // 196 = 14 + 182, where the load count now precedes two load records.
    const std::size_t loads = 14 + 182;
    // 632 bytes: the two loads and two 144-byte line records come on top of the one-source layout.
    ASSERT_EQ(b.size(), loads + 2 + 2 * 32 + 2 + 72 + 8 + 2 * 144);
    EXPECT_EQ(At<WORD>(b, loads), 2);
    EXPECT_EQ(At<std::int32_t>(b, loads + 2), IMPEDANCE);
    EXPECT_EQ(At<double>(b, loads + 2 + 8), 10.0);
    EXPECT_EQ(At<WORD>(b, loads + 2 + 24), 1);
    EXPECT_EQ(At<std::int32_t>(b, loads + 2 + 32), PORT);
    EXPECT_EQ(At<double>(b, loads + 2 + 32 + 16), 2.0);
    EXPECT_EQ(At<WORD>(b, loads + 2 + 32 + 24), 3);
    for (std::size_t p : {4, 5, 6, 7, 26, 27, 28, 29, 30, 31}) EXPECT_EQ(b[loads + 2 + p], 0) << p;
    // 196 + 2 + 64 + 2 + 72 = 336, the start of the 8-byte line block. The line records follow
    // from block + 8.
    const std::size_t block = loads + 2 + 64 + 2 + 72;
    EXPECT_EQ(At<WORD>(b, block), 2);
    EXPECT_EQ(At<WORD>(b, block + 2), 1);
    // LossyTLs is stored as int32 1.
    EXPECT_EQ(At<std::int32_t>(b, block + 4), 1);
    EXPECT_EQ(static_cast<unsigned char>(b[block + 8 + 144 + 49]), 0);  // second line: end 2 not connected
    // Without the lines the file ends after the last wire.
    EXPECT_EQ(Snapshot(false).size(), block);
}

TEST_F(ModelSnapshot, UnwritableFileIsReported) {
    EXPECT_FALSE(SaveWires(-1, &wirelist, &translinelist, true));
}

// Whatever byte the disk runs full at, the writers say so: a cut snapshot
// never counts as written. The last record of a model with lines is a line's
// own record, whose writer reports nothing.
TEST_F(ModelSnapshot, EveryCutIsReported) {
    // One line, so that the model file ends with a line record: 280 + 144 = 424 bytes.
    auto* t = new TransLine;
    t->Put({0, 0, 0}, {1, 0, 0}, true, true, 0, 50, 0.66, 10, 0, 0, 0, 0, {0, 0}, {0, 0});
    ASSERT_TRUE(translinelist.AddTransLine(t));
    const std::string full = Snapshot(true);
    // Defaults with one frequency, so 775 bytes.
    const std::string settings = ConfigSnapshot();
    ASSERT_GT(full.size(), 8u);
    zt::TempDir dir;
    for (const bool model : {true, false}) {
        const std::size_t size = model ? full.size() : settings.size();
        // Every cut from 0 to size - 1 bytes is tried, so no record boundary escapes.
        for (std::size_t room = 0; room < size; ++room) {
            const std::string path = (dir / "cut").string();
            const int h = FileCreate(path);
            // Room for just that many bytes. The limit is lifted before the close, so only the
            // write is cut.
            SimulateFreeDiskSpace(room);
            const bool written = model ? SaveWires(h, &wirelist, &translinelist, true) : SaveConfig(h);
            SimulateFreeDiskSpace(std::nullopt);
            const bool closed = FileClose(h);
            EXPECT_FALSE(written) << (model ? "model" : "settings") << " cut after " << room << " bytes";
            // The close must report the cut as well as the writer.
            EXPECT_FALSE(closed) << room;
            // The file keeps exactly the bytes that fitted. Recreating the same path each round
            // therefore starts from an empty file.
            EXPECT_EQ(std::filesystem::file_size(path), room);
        }
    }
}

// ---- After a run of the engine ----

// A half-wave dipole with a three-frequency sweep near its resonance; every
// snapshot is written after the computations, so it holds their flags.
TEST(SnapshotsAfterARun, SettingsAndModelOfTheRun) {
    zt::TempDir dir;
    // One GW wire of 11 segments, one EX source, and an FR sweep starting at 290 MHz in steps of
    // 5. An NF card and XQ follow.
    zt::SetupDeck(dir.path(), dir / "ant.NEC",
                  "CM half-wave dipole\nCE\nGW 1 11 0 0 -0.25 0 0 0.25 0.001\nGE 0\nEX 0 1 6 0 1 0\n"
                  "FR 0 2 0 0 290 5\nNF 0 0 0 0 1 1 1 1 1 1 1 1 1\nXQ 2\nEN\n");
    const zt::RunResult r = zt::RunEngine(dir.path());
    ASSERT_EQ(r.exitCode, 0) << r.out;

    const std::string emm = zt::ReadFile(dir / "ant.emm");
    // Three frequencies: 767 + 24 = 791.
    ASSERT_EQ(emm.size(), 791u);  // 775 bytes for one frequency, 8 more for each further one
    ExpectHeader(emm);
    EXPECT_EQ(At<std::int32_t>(emm, 8), FSWEEP);
    EXPECT_EQ(At<WORD>(emm, 12), 3);
    // The third entry is 290 MHz plus two steps of 5 MHz, that is 300e6.
    EXPECT_EQ(At<double>(emm, 14 + 16), 300e6);
    // L = 14 + 24 = 38.
    const std::size_t L = 14 + 3 * 8;
    EXPECT_EQ(At<double>(emm, L + 354), 50.0);     // RefImpedance
    EXPECT_EQ(At<std::int32_t>(emm, L + 350), 0);  // bNGF
    EXPECT_EQ(At<std::int32_t>(emm, L + 380), 1);  // IVComputed
    EXPECT_EQ(At<std::int32_t>(emm, L + 388), 0);  // FarFieldComputed: the near field was asked for
    EXPECT_EQ(At<std::int32_t>(emm, L + 600), 1);  // TunerType default

    const std::string wre = zt::ReadFile(dir / "ant.wre");
    // The same 280-byte layout as the fixture's model: one wire, one source, no loads and no
    // lines.
    ASSERT_EQ(wre.size(), 8u + 2 + 4 + 182 + 2 + 2 + 72 + 8);
    ExpectHeader(wre);
    EXPECT_EQ(At<WORD>(wre, 8), 1);
    EXPECT_EQ(At<std::int32_t>(wre, 10), LINE);
    // 14 + 64 is Segments in the wire record. 14 + 184 is the source count.
    EXPECT_EQ(At<WORD>(wre, 14 + 64), 11);  // segments of the GW card
    EXPECT_EQ(At<WORD>(wre, 14 + 184), 1);  // one source
}

}  // namespace
