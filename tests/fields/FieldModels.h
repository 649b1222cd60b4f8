#pragma once
// Small wire models with prescribed currents for the far-field tests.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "fields/FarField.h"
#include "fields/IntegrandFarField.h"
#include "model/CurvedWires.h"
#include "model/TransLine.h"
#include "model/Wire.h"
#include "model/WireList.h"
#include "platform/FileIO.h"
#include "records/Configuration.h"
#include "records/RecordFiles.h"
#include "support/TestSupport.h"
#include "support/WireModel.h"

namespace ft {

constexpr double PI = 3.141592653589793;
constexpr double C0 = 299792458.0;

using Model = zt::Model;

// The curved wires of the mixed test scenes, whose points come from the curve
// itself rather than from straight pieces: a helix of 16 pieces rising from
// z + 0.4, an arc of 9 in the plane z + 0.5 and, with withLoop, a loop of 7
// whose lowest point is near z + 0.3; added in that order.
inline void AddCurvedWires(Model& m, double z, bool withLoop) {
    auto* helix = new Helix();
    helix->Put(16, CIRCULAR, 0.001, 0.001, 0.0, 1.0, 1.0, 0.0);
    ASSERT_TRUE(helix->Put_0(0.5, 0.5, z + 0.4, 0.08, 0.12, 2.5, 0.3, 0.2, 0.0, true));
    ASSERT_TRUE(m.wires.AddWire(helix));
    auto* arc = new ArcCurve();
    arc->Put(9, CIRCULAR, 0.001, 0.001, 0.0, 1.0, 1.0, 0.0);
    ASSERT_TRUE(arc->Put_0(-0.3, 0.0, z + 0.5, 0.0, -0.3, z + 0.5, -0.6, 0.0, z + 0.5, true));
    ASSERT_TRUE(m.wires.AddWire(arc));
    if (!withLoop) return;
    auto* loop = new Circle();
    loop->Put(7, CIRCULAR, 0.001, 0.001, 0.0, 1.0, 1.0, 0.0);
    ASSERT_TRUE(loop->Put_0(0.1, -0.2, z + 0.3, 0.16, 0.4, 0.9, 0.3, true));
    ASSERT_TRUE(m.wires.AddWire(loop));
}

// Free-space settings for a frequency whose wavelength is `lambda` metres.
inline void SetFrequency(double lambda) {
    Configuration& C = EMSetup::Config;
    C.Frequency = C0 / lambda;
    C.Beta = C.Frequency * 6.283185307179586 * std::sqrt(C.FieldDielr * EPS0 * C.FieldMagr * MU0);
}

// The far-field integrand of the configured ground, as the far-field run chooses it.
inline void UseIntegrandOfGround() {
    switch (EMSetup::Config.tground) {
        case PECGND:
        case SUBSTRATE:
            IntegrandFarField::FuncPtr = IntegrandFarField::PECGNDFarField;
            break;
        case REALGND:
            IntegrandFarField::FuncPtr = IntegrandFarField::REALGNDFarField;
            break;
        default:
            IntegrandFarField::FuncPtr = IntegrandFarField::FarField;
            break;
    }
}

// Every test starts from the engine's defaults (free space).
struct ConfigGuard {
    ConfigGuard() {
        SetConfigDefaults();
        EMSetup::Config.tground = NONEGND;
        EMSetup::Config.Zheight = 0.0;
    }
};

// Writes one currents record per frequency (the frequencies of the
// configuration) to path and opens it for reading; returns the handle.
inline int WriteCurrents(const std::filesystem::path& path,
                         const std::vector<std::vector<dComplex>>& currents) {
    int h = FileCreate(path.string());
    for (std::size_t k = 0; k < currents.size(); ++k)
        SaveCvector(h, static_cast<WORD>(currents[k].size()), EMSetup::Config.FreqList[k], currents[k].data(),
                    0, nullptr);
    FileClose(h);
    return FileOpen(path.string(), fmOpenRead);
}

// Writes one currents record per frequency to a scratch folder and runs the
// far field of m on them; `read` is handed the folder, with its Ephi.tmp,
// Etheta.tmp and Poynting.tmp, before it goes. Returns the console text;
// excess, when given, receives the run's pattern excess.
template <typename Read>
std::string RunFarFieldRecords(Model& m, const std::vector<std::vector<dComplex>>& currents, Read read,
                               PatternExcess* excess = nullptr) {
    zt::TempDir dir;
    int iCur = WriteCurrents(dir / "current.tmp", currents);
    int iPhi = FileCreate((dir / "Ephi.tmp").string());
    int iThe = FileCreate((dir / "Etheta.tmp").string());
    int iPwr = FileCreate((dir / "Poynting.tmp").string());
    testing::internal::CaptureStdout();
    RunFarField(iCur, iPhi, iThe, iPwr, &m.wires, &m.connects, &m.grounds, &m.lines, excess);
    const std::string console = testing::internal::GetCapturedStdout();
    read(dir.path());
    return console;
}

}  // namespace ft
