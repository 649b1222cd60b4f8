// The CSV summaries: cell formats against closed forms, the file layout, the
// shared pattern-grid count, and the refusals that leave no CSV behind.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "engine/CsvSummary.h"
#include "model/TransLine.h"
#include "model/Wire.h"
#include "model/WireList.h"
#include "platform/FileIO.h"
#include "platform/NumPack.h"
#include "records/Configuration.h"
#include "records/PatternGrid.h"
#include "records/RecordFiles.h"
#include "support/GridCases.h"
#include "support/TestSupport.h"

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kDeg = kPi / 180;

const std::string kImpedanceHeader = "No.;Freq.;Rin;Xin;Re(Rho);Im(Rho);VSWR;S11;";
const std::string kImpedanceUnits = "---;MHz;Ohm;Ohm;---;---;---;dB;";
const std::string kFarFieldHeader = "Dir.;Gain;Eff.;Theta(max);Phi(max);F/R H;F/B H;F/R V;F/B V;";
const std::string kFarFieldUnits = "dBi;dBi;%;deg;deg;dB;dB;dB;dB;";

// Cells of a line without the line end, split at ";".
std::vector<std::string> Split(const std::string& line) {
    std::vector<std::string> cells;
    std::size_t from = 0;
    for (std::size_t at; (at = line.find(';', from)) != std::string::npos; from = at + 1)
        cells.push_back(line.substr(from, at - from));
    return cells;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t from = 0;
    for (std::size_t at; (at = text.find("\r\n", from)) != std::string::npos; from = at + 2)
        lines.push_back(text.substr(from, at - from));
    EXPECT_EQ(from, text.size()) << "text after the last CR LF";
    return lines;
}

// ---- Impedance cells: reflection against the reference, in closed form ----

struct ImpedanceCase {
    const char* name;
    dComplex Z;
    double R0;
    const char* cells;
};

class Impedance : public ::testing::TestWithParam<ImpedanceCase> {};

TEST_P(Impedance, Cells) {
    SetConfigDefaults();
    EXPECT_EQ(ImpedanceCells(GetParam().Z, GetParam().R0), GetParam().cells);
}

// rho = (Z - R0) / (Z + R0); VSWR = (1 + |rho|) / (1 - |rho|); S11 = 20 log10 |rho|.
INSTANTIATE_TEST_SUITE_P(Cases, Impedance,
                         ::testing::Values(
                             // Matched: rho 0, VSWR 1, S11 has no finite value.
                             ImpedanceCase{"Matched", {50, 0}, 50, "50;0;0;0;1;INF;"},
                             ImpedanceCase{"MatchedTo75", {75, 0}, 75, "75;0;0;0;1;INF;"},
                             // 100 ohm: rho 1/3, VSWR 2, S11 = 20 log10(1/3).
                             ImpedanceCase{"Double", {100, 0}, 50, "100;0;0.333333;0;2;-9.54243;"},
                             // 50 + j50: rho = 0.2 + j0.4, |rho| = 1/sqrt(5), VSWR = golden ratio squared.
                             ImpedanceCase{"Reactive", {50, 50}, 50, "50;50;0.2;0.4;2.61803;-6.9897;"},
                             // A short: total reflection, VSWR infinite, S11 0 dB.
                             ImpedanceCase{"Short", {0, 0}, 50, "0;0;-1;0;INF;0;"},
                             // A source without current is reported as 1e308 ohm: an open circuit.
                             ImpedanceCase{"Open", {1e308, 0}, 50, "1E+308;0;1;0;INF;0;"},
                             // A pure reactance reflects everything too.
                             ImpedanceCase{"PureReactance", {0, 50}, 50, "0;50;0;1;INF;0;"},
                             // A negative resistance reflects more than it receives: |rho| = 3,
                             // no finite standing-wave ratio (the formula would give -2).
                             ImpedanceCase{"NegativeResistance", {-25, 0}, 50, "-25;0;-3;0;INF;9.54243;"}),
                         [](const ::testing::TestParamInfo<ImpedanceCase>& i) { return i.param.name; });

// ---- Far-field cells: power budget in closed form ----

struct FarFieldCase {
    const char* name;
    TGround ground;
    bool lossyLines;
    double distance, Pmax, Pav, Win, Wloss;
    const char* dirGainEff;
};

class FarField : public ::testing::TestWithParam<FarFieldCase> {};

TEST_P(FarField, DirectivityGainEfficiency) {
    const FarFieldCase& k = GetParam();
    SetConfigDefaults();
    EMSetup::Config.tground = k.ground;
    EMSetup::Config.Distance = k.distance;
    const std::string cells =
        FarFieldCells(k.Pmax, k.Pav, 45 * kDeg, 90 * kDeg, k.Win, k.Wloss, {12.5, 20}, {0, -3}, k.lossyLines);
    EXPECT_EQ(cells, std::string(k.dirGainEff) + "90;45;12.5;20;0;-3;");
}

constexpr double kArea1 = 4 * kPi;  // sphere of radius 1 m
INSTANTIATE_TEST_SUITE_P(
    Cases, FarField,
    ::testing::Values(
        // An isotropic radiator without loss: 0 dBi, 100 %.
        FarFieldCase{"Isotropic", NONEGND, false, 1, 100 / kArea1, 100 / kArea1, 100, 0, "0;0;100;"},
        // Pmax/Pav = 1.64 (a half-wave dipole): 2.14844 dBi; 20 % lost: gain 1.23 dB lower.
        FarFieldCase{"LossyDipole", NONEGND, false, 1, 1.64 * 80 / kArea1, 80 / kArea1, 100, 20,
                     "2.14844;1.17934;80;"},
        // The sphere's area scales with Distance^2: densities at 2 m, same result.
        FarFieldCase{"FarSphere", PECGND, false, 2, 1.64 * 80 / (4 * kArea1), 80 / (4 * kArea1), 100, 20,
                     "2.14844;1.17934;80;"},
        // Over a lossy ground only the pattern integral counts as radiated (50 W of 100).
        FarFieldCase{"RealGround", REALGND, false, 1, 2 * 50 / kArea1, 50 / kArea1, 100, 20, "3.0103;0;50;"},
        // A grounded substrate of infinite extent absorbs as the lossy ground does.
        FarFieldCase{"Substrate", SUBSTRATE, false, 1, 2 * 50 / kArea1, 50 / kArea1, 100, 20, "3.0103;0;50;"},
        // Lossy lines: the pattern integral as well, whatever Win - Wloss says.
        FarFieldCase{"LossyLines", NONEGND, true, 1, 2 * 50 / kArea1, 50 / kArea1, 100, 20, "3.0103;0;50;"},
        // A pattern above the input less the losses (by the currents' own
        // error) radiates no more than that balance: efficiency 100 %, gain
        // equal to the directivity, over a lossy ground as in free space.
        FarFieldCase{"RealGroundPatternAboveTheInput", REALGND, false, 1, 2 * 101 / kArea1, 101 / kArea1, 100,
                     0, "3.05351;3.05351;100;"},
        FarFieldCase{"LossyLinesPatternAboveTheBalance", NONEGND, true, 1, 2 * 85 / kArea1, 85 / kArea1, 100,
                     20, "3.27359;2.30449;80;"},
        // Zero radiated power and zero input power have no ratio; a zero
        // pattern over a positive input power has a gain at the floor.
        FarFieldCase{"NothingRadiated", NONEGND, false, 1, 0, 0, 10, 10, "INF;-999.99;0;"},
        FarFieldCase{"NoInputPower", NONEGND, false, 1, 1, 1, 0, 0, "INF;INF;NAN;"}),
    [](const ::testing::TestParamInfo<FarFieldCase>& i) { return i.param.name; });

// ---- The one grid count of the pattern records and the CSV's cut index ----

TEST(PatternGrid, CountsOfTheUsualGrids) {
    const double step = 5 * kDeg;
    struct Case {
        double start, stop, step;
        WORD count;
    } cases[] = {
        {0, 2 * kPi, step, 73},
        {0, kPi, step, 37},
        {0, kPi / 2, step, 19},
        {0, 0, step, 1},          // one direction
        {0, kPi, 0, 1},           // no step
        {10 * kDeg, 0, step, 1},  // stop before start
        // A stop built as start + (N - 1) step lies a rounding off its grid value.
        {0.1, 0.1 + 36 * (kPi / 36), kPi / 36, 37},
    };
    for (const Case& c : cases) EXPECT_EQ(GridCount(c.start, c.stop, c.step), c.count) << c.stop;
}

// The axes whose binary quotient falls a rounding short of the stop, as the
// near-field card counts them: the pattern grid counts them alike, in the
// card's degrees and in the radians it works in.
TEST(PatternGrid, StopsReachedToWithinARoundingAsTheNearFieldGridCountsThem) {
    for (const zt::GridAxisCase& c : zt::GridAxisCases()) {
        const double start = std::stod(c.start), step = std::stod(c.step), stop = std::stod(c.stop);
        EXPECT_EQ(GridCount(start, stop, step), c.count) << c.start << " " << c.step << " " << c.stop;
        EXPECT_EQ(GridCount(start * kDeg, stop * kDeg, step * kDeg), c.count)
            << c.start << " " << c.step << " " << c.stop << " degrees";
    }
}

TEST(PatternGrid, AngleJustBelowItsGridValueKeepsItsIndex) {
    // Ten additions of 0.1 give 0.9999999999999999: still index 10, not 9.
    double angle = 0;
    for (int k = 0; k < 10; ++k) angle += 0.1;
    ASSERT_LT(angle, 1.0);
    EXPECT_EQ(GridIndex(angle, 0, 0.1), 10);
    EXPECT_EQ(GridCount(0, angle, 0.1), 11);
    // Half a step below stays with the lower index.
    EXPECT_EQ(GridIndex(0.95, 0, 0.1), 9);
    EXPECT_EQ(GridIndex(-0.05, 0, 0.1), 0);
    SetConfigDefaults();
    EXPECT_EQ(PatternPhiCount(EMSetup::Config), 73);
    EXPECT_EQ(PatternThetaCount(EMSetup::Config), 37);
}

// ---- Whole files from records written by the test ----

// A straight wire of three unknowns with a 1 V source on its middle node, and
// currents records for which the source sees a chosen impedance.
class CsvRun : public ::testing::Test {
protected:
    zt::TempDir dir;
    std::string currents = (dir / "current.tmp").string();
    std::string csv = (dir / "ant_Results.csv").string();
    WireList wirelist;
    ConnectList connectlist;
    GNDConnectList gndconnectlist;
    TransLineList translinelist;

    void SetUp() override {
        std::freopen("/dev/null", "r", stdin);  // error messages wait for Enter
        SetConfigDefaults();
        wirelist.connectlist = &connectlist;
        auto* w = new Linear;
        w->Put(3, CIRCULAR, 0.001, 0.001, 0, 1, 1, 0);
        w->Put_0(0, 0, -0.25, 0, 0, 0.25, true);
        ASSERT_TRUE(wirelist.AddWire(w));
        auto* s = new Source{IMPEDANCE, 0, 0, VOLTAGE, 1.0, 0.0, {0, 0}, 1, nullptr};
        w->PutSource(s, 1);
    }
    void Frequencies(std::vector<double> f) {
        double* list = ReplaceFreqList(static_cast<WORD>(f.size()));
        for (std::size_t i = 0; i < f.size(); ++i) list[i] = f[i];
    }
    // One currents record per impedance: the source node carries 1 V / Z.
    void WriteCurrents(const std::vector<dComplex>& Z, WORD rows = 3) {
        const int h = FileCreate(currents);
        for (std::size_t i = 0; i < Z.size(); ++i) {
            std::vector<dComplex> I(rows, dComplex{1e-3, 0});
            I[1] = 1.0 / Z[i];
            ASSERT_TRUE(SaveCvector(h, rows, EMSetup::Config.FreqList[i], I.data(), 0, nullptr));
        }
        FileClose(h);
    }
};

TEST_F(CsvRun, ImpedanceSummaryLayout) {
    Frequencies({14e6, 14.15e6, 299.8e6});
    WriteCurrents({{50, 0}, {100, 0}, {50, 50}});
    ASSERT_TRUE(
        ExportInputImpedance(currents, csv, &wirelist, &connectlist, &gndconnectlist, &translinelist));
    const std::string text = zt::ReadFile(csv);
    const auto lines = Lines(text);
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0], "SEP=;");
    EXPECT_EQ(lines[1], kImpedanceHeader);
    EXPECT_EQ(lines[2], kImpedanceUnits);
    EXPECT_EQ(lines[3], "1;14;50;0;0;0;1;INF;");
    EXPECT_EQ(lines[4], "2;14.15;100;0;0.333333;0;2;-9.54243;");
    EXPECT_EQ(lines[5], "3;299.8;50;50;0.2;0.4;2.61803;-6.9897;");
}

TEST_F(CsvRun, FrequencyCellKeepsUpToFifteenDigits) {
    Frequencies({123.456789012345e6, 0.05e6});
    WriteCurrents({{50, 0}, {50, 0}});
    ASSERT_TRUE(
        ExportInputImpedance(currents, csv, &wirelist, &connectlist, &gndconnectlist, &translinelist));
    const auto lines = Lines(zt::ReadFile(csv));
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(Split(lines[3])[1], "123.456789012345");
    EXPECT_EQ(Split(lines[4])[1], "0.05");
}

TEST_F(CsvRun, DecimalCommaLocaleKeepsTheCellSeparator) {
    Frequencies({14.15e6});
    WriteCurrents({{100, 0}});
    zt::CommaLocale locale(dir.path());
    if (!locale.active()) GTEST_SKIP() << "no locale with a decimal comma";
    ASSERT_TRUE(
        ExportInputImpedance(currents, csv, &wirelist, &connectlist, &gndconnectlist, &translinelist));
    const auto lines = Lines(zt::ReadFile(csv));
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "SEP=;");
    EXPECT_EQ(lines[3], "1;14,15;100;0;0,333333;0;2;-9,54243;");
}

TEST_F(CsvRun, OnlyTheFirstSourceIsReported) {
    auto* w2 = new Linear;
    w2->Put(3, CIRCULAR, 0.001, 0.001, 0, 1, 1, 0);
    w2->Put_0(1, 0, -0.25, 1, 0, 0.25, true);
    ASSERT_TRUE(wirelist.AddWire(w2));
    w2->PutSource(new Source{IMPEDANCE, 0, 0, VOLTAGE, 1.0, 0.0, {0, 0}, 1, nullptr}, 1);
    Frequencies({10e6});
    const int h = FileCreate(currents);
    std::vector<dComplex> I = {{0, 0}, 1.0 / dComplex{100, 0}, {0, 0}, {0, 0}, 1.0 / dComplex{25, 0}, {0, 0}};
    ASSERT_TRUE(SaveCvector(h, 6, 10e6, I.data(), 0, nullptr));
    FileClose(h);
    ASSERT_TRUE(
        ExportInputImpedance(currents, csv, &wirelist, &connectlist, &gndconnectlist, &translinelist));
    const auto lines = Lines(zt::ReadFile(csv));
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(Split(lines[3])[2], "100");
}

TEST_F(CsvRun, NothingIsWrittenWithoutSourcesOrWithAnIncidentWave) {
    Frequencies({10e6});
    WriteCurrents({{50, 0}});
    zt::WriteFile(csv, "earlier run");
    EMSetup::Config.IncWave = true;
    EXPECT_FALSE(
        ExportInputImpedance(currents, csv, &wirelist, &connectlist, &gndconnectlist, &translinelist));
    EXPECT_EQ(zt::ReadFile(csv), "earlier run");
    EMSetup::Config.IncWave = false;
    wirelist.location->FreeLoadsAndSources();
    EXPECT_FALSE(
        ExportInputImpedance(currents, csv, &wirelist, &connectlist, &gndconnectlist, &translinelist));
    EXPECT_EQ(zt::ReadFile(csv), "earlier run");
}

TEST_F(CsvRun, UncreatableFileIsReported) {
    Frequencies({10e6});
    WriteCurrents({{50, 0}});
    std::filesystem::create_directory(csv);  // a directory in the CSV's place
    testing::internal::CaptureStdout();
    EXPECT_FALSE(
        ExportInputImpedance(currents, csv, &wirelist, &connectlist, &gndconnectlist, &translinelist));
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Error: Unable to save CSV file with input impedance results. Check if the file is currently "
              "open.\nPress Enter to close...\n");
    EXPECT_TRUE(std::filesystem::is_directory(csv));
}

// A disk that runs full while the summary is written: the summary of the
// earlier run stays whole, and no part of the new one is left.
TEST_F(CsvRun, FullDiskKeepsTheEarlierCsv) {
    Frequencies({10e6, 20e6});
    WriteCurrents({{50, 0}, {60, 0}});
    zt::WriteFile(csv, "earlier run");
    testing::internal::CaptureStdout();
    SimulateFreeDiskSpace(100);
    const bool written =
        ExportInputImpedance(currents, csv, &wirelist, &connectlist, &gndconnectlist, &translinelist);
    SimulateFreeDiskSpace(std::nullopt);
    EXPECT_FALSE(written);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Error: Unable to save CSV file with input impedance results. Check if the file is currently "
              "open.\nPress Enter to close...\n");
    EXPECT_EQ(zt::ReadFile(csv), "earlier run");
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path())) ++files;
    EXPECT_EQ(files, 2u) << "the currents file and the earlier summary only";
}

// Staged for a run's result set: the summary is left complete under a fresh
// name and the earlier one untouched; a full disk gives the cause, no staged
// file, and again the earlier summary untouched (the run keeps its whole set).
TEST_F(CsvRun, StagedSummaryLeavesTheEarlierOneToTheRun) {
    Frequencies({10e6, 20e6});
    WriteCurrents({{50, 0}, {60, 0}});
    zt::WriteFile(csv, "earlier run");
    CsvStaging staging;
    ASSERT_TRUE(ExportInputImpedance(currents, csv, &wirelist, &connectlist, &gndconnectlist, &translinelist,
                                     &staging));
    EXPECT_EQ(staging.cause, "");
    EXPECT_EQ(staging.staged.substr(0, csv.size() + 6), csv + ".part-");
    EXPECT_EQ(Lines(zt::ReadFile(staging.staged)).size(), 5u);
    EXPECT_EQ(zt::ReadFile(csv), "earlier run");
    std::filesystem::remove(staging.staged);

    CsvStaging full;
    testing::internal::CaptureStdout();
    SimulateFreeDiskSpace(100);
    const bool written =
        ExportInputImpedance(currents, csv, &wirelist, &connectlist, &gndconnectlist, &translinelist, &full);
    SimulateFreeDiskSpace(std::nullopt);
    testing::internal::GetCapturedStdout();
    EXPECT_FALSE(written);
    EXPECT_EQ(full.staged, "");
    EXPECT_EQ(full.cause, "No space left on device");
    EXPECT_EQ(zt::ReadFile(csv), "earlier run");
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path())) ++files;
    EXPECT_EQ(files, 2u) << "the currents file and the earlier summary only";
}

TEST_F(CsvRun, MissingRecordFilesLeaveNoCsv) {
    Frequencies({10e6});
    zt::WriteFile(csv, "earlier run");
    testing::internal::CaptureStdout();
    EXPECT_FALSE(
        ExportInputImpedance(currents, csv, &wirelist, &connectlist, &gndconnectlist, &translinelist));
    EXPECT_EQ(
        testing::internal::GetCapturedStdout(),
        "Error: Unable to open '" + currents + "', so no CSV file was written.\nPress Enter to close...\n");
    EXPECT_FALSE(std::filesystem::exists(csv));
    testing::internal::CaptureStdout();
    EXPECT_FALSE(ExportFarField(currents, currents, currents, csv, &translinelist));
    EXPECT_EQ(testing::internal::GetCapturedStdout().rfind("Error: Unable to open '", 0), 0u);
    EXPECT_FALSE(std::filesystem::exists(csv));
}

TEST_F(CsvRun, RecordsThatDoNotFitTheModelLeaveNoCsv) {
    struct Case {
        const char* what;
        WORD rows;
        int records;
    } cases[] = {{"a record longer than the model", 4, 2},
                 {"a record shorter than the model", 2, 2},
                 {"a missing record", 3, 1}};
    for (const Case& k : cases) {
        Frequencies({10e6, 20e6});
        const int h = FileCreate(currents);
        std::vector<dComplex> I(k.rows, dComplex{0.02, 0});
        for (int r = 0; r < k.records; ++r) ASSERT_TRUE(SaveCvector(h, k.rows, 10e6, I.data(), 0, nullptr));
        FileClose(h);
        zt::WriteFile(csv, "earlier run");
        testing::internal::CaptureStdout();
        EXPECT_FALSE(
            ExportInputImpedance(currents, csv, &wirelist, &connectlist, &gndconnectlist, &translinelist))
            << k.what;
        EXPECT_EQ(testing::internal::GetCapturedStdout().rfind("Error: ", 0), 0u) << k.what;
        EXPECT_FALSE(std::filesystem::exists(csv)) << k.what;
    }
}

// All columns: the pattern and power records come from the test. The grid
// has four azimuths (0, 90, 180, 270 degrees) and five polar angles (0 to 180).
class FullCsvRun : public CsvRun {
protected:
    std::string ephi = (dir / "Ephi.tmp").string();
    std::string etheta = (dir / "Etheta.tmp").string();
    std::string poynting = (dir / "Poynting.tmp").string();
    static constexpr WORD Nphi = 4, Ntheta = 5;

    void SetUp() override {
        CsvRun::SetUp();
        Configuration& c = EMSetup::Config;
        c.PhiStart = 0, c.PhiStep = 90 * kDeg, c.PhiStop = 3 * c.PhiStep;
        c.ThetaStart = 0, c.ThetaStep = 45 * kDeg, c.ThetaStop = 4 * c.ThetaStep;
    }
    // One frequency: in the horizontal plane (polar index 2) the power is 100
    // towards +x, 1 towards -x and 0.25 sideways; elsewhere 0.01. ThetaMax is
    // the horizon a rounding below pi/2, as a computed grid angle may be.
    void WriteRecords(TFarField kind) {
        EMSetup::Config.tfarfield = kind;
        Frequencies({7e6});
        WriteCurrents({{50, 0}});
        dComplex** E = MCD_matrix(Nphi, Ntheta);
        dComplex** Z = MCD_matrix(Nphi, Ntheta);
        const double horizontal[Nphi] = {10, 0.5, 1, 0.5};
        for (int i = 0; i < Nphi; ++i)
            for (int j = 0; j < Ntheta; ++j) {
                E[i][j] = {j == 2 ? horizontal[i] : 0.1, 0};
                Z[i][j] = {0, 0};
            }
        int h = FileCreate(ephi);
        SaveCmatrix(h, Nphi, Ntheta, 7e6, E);
        FileClose(h);
        h = FileCreate(etheta);
        SaveCmatrix(h, Nphi, Ntheta, 7e6, Z);
        FileClose(h);
        Mfree(E);
        Mfree(Z);
        const double thetaMax = std::nextafter(2 * EMSetup::Config.ThetaStep, 0.0);
        h = FileCreate(poynting);
        SavePoynting(h, 7e6, 1.64 * 80 / (4 * kPi), 80 / (4 * kPi), 0, thetaMax, 100, 20);
        FileClose(h);
    }
    bool Write(TFarField kind) {
        WriteRecords(kind);
        int hc = FileOpen(currents, fmOpenRead), he = FileOpen(ephi, fmOpenRead);
        int ht = FileOpen(etheta, fmOpenRead), hp = FileOpen(poynting, fmOpenRead);
        const bool ok =
            ExportResults(hc, he, ht, hp, csv, &wirelist, &connectlist, &gndconnectlist, &translinelist);
        for (int x : {hc, he, ht, hp}) FileClose(x);
        return ok;
    }
};

TEST_F(FullCsvRun, AllColumns) {
    ASSERT_TRUE(Write(HORIZONTAL));
    const auto lines = Lines(zt::ReadFile(csv));
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[1], kImpedanceHeader + kFarFieldHeader);
    EXPECT_EQ(lines[2], kImpedanceUnits + kFarFieldUnits);
    // Front 100 against back 1 and rear 1 in the horizontal cut: 20 dB each.
    EXPECT_EQ(lines[3], "1;7;50;0;0;0;1;INF;2.14844;1.17934;80;90;0;20;20;0;0;");
}

TEST_F(FullCsvRun, CutsFollowThePatternKind) {
    struct Case {
        TFarField kind;
        bool horizontal, vertical;
    } cases[] = {
        {HORIZONTAL, true, false}, {VERTICAL, false, true}, {FULL3D, true, true}, {CUSTOM, false, false}};
    for (const Case& k : cases) {
        ASSERT_TRUE(Write(k.kind));
        const auto cells = Split(Lines(zt::ReadFile(csv)).at(3));
        ASSERT_EQ(cells.size(), 17u);
        EXPECT_EQ(cells[13] != "0" || cells[14] != "0", k.horizontal) << k.kind;
        EXPECT_EQ(cells[15] != "0" || cells[16] != "0", k.vertical) << k.kind;
    }
}

TEST_F(FullCsvRun, FarFieldColumnsAlone) {
    WriteRecords(HORIZONTAL);
    ASSERT_TRUE(ExportFarField(ephi, etheta, poynting, csv, &translinelist));
    const auto lines = Lines(zt::ReadFile(csv));
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[1], "No.;Freq.;" + kFarFieldHeader);
    EXPECT_EQ(lines[2], "---;MHz;" + kFarFieldUnits);
    EXPECT_EQ(lines[3], "1;7;2.14844;1.17934;80;90;0;20;20;0;0;");
}

TEST_F(FullCsvRun, PatternRecordOfAnotherGridIsRefused) {
    EMSetup::Config.PhiStop = 2 * EMSetup::Config.PhiStep;  // three azimuths, records hold four
    testing::internal::CaptureStdout();
    EXPECT_FALSE(Write(HORIZONTAL));
    EXPECT_EQ(testing::internal::GetCapturedStdout().rfind("Error: ", 0), 0u);
    EXPECT_FALSE(std::filesystem::exists(csv));
}

// ---- Figures that are not finite numbers ----

TEST_F(CsvRun, FirstCurrentOrImpedanceThatIsNotFinite) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    Frequencies({14e6, 21e6, 28e6});
    WriteCurrents({{60, 0}, {100, 0}, {50, 50}});
    EXPECT_EQ(NonFiniteCurrentFigure(currents, &wirelist, &connectlist, &gndconnectlist, &translinelist), "");
    // A matched port (no S11 in dB), a lossless one and one with a negative
    // resistance (no finite VSWR) have finite impedances: nothing to report.
    WriteCurrents({{50, 0}, {0, 50}, {-25, 0}});
    EXPECT_EQ(NonFiniteCurrentFigure(currents, &wirelist, &connectlist, &gndconnectlist, &translinelist), "");
    struct Case {
        int record, node;
        dComplex I;
        const char* figure;
    };
    // A current off the source node spoils no impedance but is reported all
    // the same; one on the source node spoils the impedance as well.
    for (const Case& c :
         {Case{1, 0, {nan, 0}, "current at 21 MHz"}, Case{2, 2, {0, inf}, "current at 28 MHz"},
          Case{1, 1, {0, -inf}, "current at 21 MHz"}}) {
        const int h = FileCreate(currents);
        for (int i = 0; i < 3; ++i) {
            std::vector<dComplex> I(3, dComplex{1e-3, 0});
            I[1] = 1.0 / dComplex{60, 10};
            if (i == c.record) I[c.node] = c.I;
            ASSERT_TRUE(SaveCvector(h, 3, EMSetup::Config.FreqList[i], I.data(), 0, nullptr));
        }
        FileClose(h);
        EXPECT_EQ(NonFiniteCurrentFigure(currents, &wirelist, &connectlist, &gndconnectlist, &translinelist),
                  c.figure);
    }
    // A source current so small that 1 V over it overflows: finite currents,
    // an impedance that is not.
    const int h = FileCreate(currents);
    for (int i = 0; i < 3; ++i) {
        std::vector<dComplex> I(3, dComplex{1e-3, 0});
        I[1] = i == 2 ? dComplex{1e-320, 0} : dComplex{0.025, 0};
        ASSERT_TRUE(SaveCvector(h, 3, EMSetup::Config.FreqList[i], I.data(), 0, nullptr));
    }
    FileClose(h);
    const std::string figure =
        NonFiniteCurrentFigure(currents, &wirelist, &connectlist, &gndconnectlist, &translinelist);
    EXPECT_NE(figure.find(" at 28 MHz"), std::string::npos) << figure;
    EXPECT_EQ(figure.rfind("current", 0), std::string::npos) << figure;
}

TEST_F(FullCsvRun, FirstFarFieldFigureThatIsNotFinite) {
    WriteRecords(HORIZONTAL);
    EXPECT_EQ(NonFiniteFarFieldFigure(ephi, etheta, poynting, &translinelist), "");
    // An input power that is not a finite number spoils directivity, gain and
    // efficiency: it is named itself.
    for (const double win :
         {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        const int w = FileCreate(poynting);
        SavePoynting(w, 7e6, 1.64 * 80 / (4 * kPi), 80 / (4 * kPi), 0, 0, win, 20);
        FileClose(w);
        EXPECT_EQ(NonFiniteFarFieldFigure(ephi, etheta, poynting, &translinelist), "input power at 7 MHz")
            << win;
    }
    int h = 0;
    // No power at all in the pattern and none at the input.
    h = FileCreate(poynting);
    SavePoynting(h, 7e6, 0, 0, 0, 0, 0, 0);
    FileClose(h);
    EXPECT_EQ(NonFiniteFarFieldFigure(ephi, etheta, poynting, &translinelist), "Dir. at 7 MHz");
    // Records that cannot be read are not judged here.
    EXPECT_EQ(NonFiniteFarFieldFigure(ephi, etheta, (dir / "none.tmp").string(), &translinelist), "");
}

// The field values themselves must be finite, also where no summary figure
// shows them (a NaN off the maximum); a run excited by an incident wave has no
// input power, so only its field values count.
TEST_F(FullCsvRun, FieldValueThatIsNotFinite) {
    WriteRecords(HORIZONTAL);
    // No input power: a source run's directivity is not a number, a plane-wave run's is not asked for.
    int h = FileCreate(poynting);
    SavePoynting(h, 7e6, 1.64 * 80 / (4 * kPi), 80 / (4 * kPi), 0, 0, 0, 0);
    FileClose(h);
    EXPECT_EQ(NonFiniteFarFieldFigure(ephi, etheta, poynting, &translinelist), "Dir. at 7 MHz");
    EMSetup::Config.IncWave = true;
    EXPECT_EQ(NonFiniteFarFieldFigure(ephi, etheta, poynting, &translinelist), "");

    // A NaN in E_theta at azimuth index 1 (90 degrees), polar index 3 (135 degrees).
    dComplex** Z = MCD_matrix(Nphi, Ntheta);
    for (int i = 0; i < Nphi; ++i)
        for (int j = 0; j < Ntheta; ++j) Z[i][j] = {0, 0};
    Z[1][3] = {0, std::numeric_limits<double>::quiet_NaN()};
    h = FileCreate(etheta);
    SaveCmatrix(h, Nphi, Ntheta, 7e6, Z);
    FileClose(h);
    Mfree(Z);
    const char* want = "far-field E_theta at theta 135 deg, phi 90 deg at 7 MHz";
    EXPECT_EQ(NonFiniteFarFieldFigure(ephi, etheta, poynting, &translinelist), want);
    EMSetup::Config.IncWave = false;
    h = FileCreate(poynting);
    SavePoynting(h, 7e6, 1.64 * 80 / (4 * kPi), 80 / (4 * kPi), 0, 0, 100, 20);
    FileClose(h);
    EXPECT_EQ(NonFiniteFarFieldFigure(ephi, etheta, poynting, &translinelist), want);
}

// ---- After a run of the engine ----

double Number(const std::string& cell) { return std::stod(cell); }

// A half-wave dipole in free space: the summary's cells agree with each other
// and with the dipole's textbook directivity of 2.15 dBi.
TEST(CsvAfterARun, HalfWaveDipole) {
    zt::TempDir dir;
    zt::SetupDeck(dir.path(), dir / "ant.nec",
                  "CM half-wave dipole\nCE\nGW 1 11 0 0 -0.25 0 0 0.25 0.001\nGE 0\nEX 0 1 6 0 1 0\n"
                  "FR 0 1 0 0 299.8 0\nEN\n");
    const zt::RunResult r = zt::RunEngine(dir.path());
    ASSERT_EQ(r.exitCode, 0) << r.out;
    const auto lines = Lines(zt::ReadFile(dir / "ant_Results.csv"));
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[1], kImpedanceHeader + kFarFieldHeader);
    const auto cells = Split(lines[3]);
    ASSERT_EQ(cells.size(), 17u);
    EXPECT_EQ(cells[0], "1");
    EXPECT_EQ(cells[1], "299.8");
    const dComplex Z{Number(cells[2]), Number(cells[3])};
    const dComplex rho = (Z - 50.0) / (Z + 50.0);
    EXPECT_NEAR(Number(cells[4]), rho.Re, 1e-5);
    EXPECT_NEAR(Number(cells[5]), rho.Im, 1e-5);
    EXPECT_NEAR(Number(cells[6]), (1 + cabs(rho)) / (1 - cabs(rho)), 1e-4);
    EXPECT_NEAR(Number(cells[7]), 20 * std::log10(cabs(rho)), 1e-4);
    EXPECT_NEAR(Number(cells[8]), 2.15, 0.1);               // Dir.
    EXPECT_NEAR(Number(cells[9]), Number(cells[8]), 0.05);  // a perfect conductor loses nothing
    EXPECT_NEAR(Number(cells[10]), 100, 1);
    EXPECT_EQ(cells[11], "90");  // broadside
}

}  // namespace
