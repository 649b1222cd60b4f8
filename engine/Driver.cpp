#include "engine/Driver.h"

#include <clocale>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "records/Configuration.h"
#include "engine/CsvSummary.h"
#include "engine/Setup.h"
#include "engine/Snapshots.h"
#include "fields/FarField.h"
#include "fields/NearField.h"
#include "import/ImportWiresNEC.h"
#include "model/TransLine.h"
#include "model/Wire.h"
#include "model/WireList.h"
#include "platform/AnsiString.h"
#include "platform/Console.h"
#include "platform/FileIO.h"
#include "solver/Ports.h"
#include "solver/RunCurrents.h"

const char* const TempFileNames[7] = {"current.tmp", "Ephi.tmp",   "Etheta.tmp", "Poynting.tmp",
                                      "ngf.tmp",     "Efield.tmp", "Hfield.tmp"};

// The four model lists, created empty before the entry point runs and kept
// until the process ends. Only the driver touches them directly.
WireList* wirelist = new WireList;
ConnectList* connectlist = new ConnectList;
GNDConnectList* gndconnectlist = new GNDConnectList;
TransLineList* translinelist = new TransLineList;

namespace {

const char* const kMsgNoPathFile = "Error: Unable to open 'input_file_path.txt'.\nPress Enter to close...";
const char* const kMsgNoDeck =
    "Error: Unable to open the .NEC input file specified in 'input_file_path.txt'.\nPress Enter to close...";
const char* const kMsgNoWires =
    "Error: No wires could be imported. Check the GW and geometry commands in the .NEC input file.\n"
    "Press Enter to close...";
const char* const kMsgNoSources =
    "Error: No excitation sources found. Use the EX command to add a source to a wire segment.\n"
    "Press Enter to close...";
const char* const kMsgPowerInconsistent = "Error: Model error leading to inaccurate power calculations.";
const char* const kMsgNearFieldFailed = "Error: The near E-field calculation failed.";
// The ground-junction count is 16-bit in the records; a model past it cannot be solved.
const char* const kMsgTooManyGroundJunctions =
    "Error: The model has more than 65535 ground junctions.\nPress Enter to close...";
const char* const kMsgSingular = "Failure in Process: Matrix [Z] is singular.";

void FailAndWait(const char* message) {
    ConsoleLine(message);
    WaitForEnter();
}

// Deletes a file when it exists; one that exists and cannot be removed is
// reported rather than left to pass for a fresh result.
void RemoveIfExists(const std::string& path) {
    if (FileExists(path) && !DeleteFileW(path)) ConsoleLine("Error: Unable to delete '" + path + "'.");
}

void RemoveTempFiles(const std::string& workDir) {
    for (const char* name : TempFileNames) RemoveIfExists(workDir + "/" + name);
}

// A result file: the old one goes first, then the temporary file is copied onto it.
void CopyResult(const std::string& tempPath, const std::string& resultPath) {
    RemoveIfExists(resultPath);
    if (!CopyFileW(tempPath, resultPath, false)) ConsoleLine("Error: Unable to write '" + resultPath + "'.");
}

int CreateOrReport(const std::string& path) {
    const int h = FileCreate(path);
    if (h < 0) ConsoleLine("Error: Unable to create '" + path + "'.");
    return h;
}

int OpenOrReport(const std::string& path) {
    const int h = FileOpen(path, fmOpenRead);
    if (h < 0) ConsoleLine("Error: Unable to open '" + path + "'.");
    return h;
}

// First line of the path file, whole, without its line end (LF or CR LF).
bool ReadDeckPath(const std::string& pathFile, std::string& deckPath) {
    if (!FileExists(pathFile)) return false;
    std::ifstream in(pathFile, std::ios::binary);
    if (!in) return false;
    std::getline(in, deckPath);
    if (!deckPath.empty() && deckPath.back() == '\r') deckPath.pop_back();
    return true;
}

// A deck error also drops every transmission line, so the importer's error
// report is shown rather than left in the comment text.
void ShowImportErrors(const std::string& CMlines) {
    const auto at = CMlines.find("NEC ERROR REPORT");
    if (at == std::string::npos) return;
    std::string report;
    for (std::size_t i = at; i < CMlines.size(); ++i)
        if (CMlines[i] != '\r') report += CMlines[i];
    ConsoleLine(report);
}

// The deck's control values: filled by the importer, read by setup; the five
// preset ones mean "card absent".
struct ControlValues {
    double FreqType = 0, FreqSteps = 0, Freq = 0, FreqInc = 0;
    double GE = -2, GNtype = -2, GNscreen = 0, Epsilon = 0, Sigma = 0, RadialsLength = 0, RadialsRadius = 0;
    double RP = -1, Ntheta = 0, Nphi = 0, Theta0 = 0, Phi0 = 0, ThetaInc = 0, PhiInc = 0, Rdist = 0;
    double XQ = 1;
};

bool ModelIsExcited() {
    if (EMSetup::Config.IncWave) return true;
    for (Wire* w = wirelist->location; w != nullptr; w = w->Next)
        if (w->Source1 != nullptr) return true;
    return false;
}

// Snapshots of the settings and of the model, written after the computations
// of every run that reached the solver.
void WriteSnapshots(const std::string& base) {
    const std::string emm = base + ".emm";
    RemoveIfExists(emm);
    int h = CreateOrReport(emm);
    if (h >= 0) {
        const bool ok = SaveConfig(h);
        if (!FileClose(h) || !ok) ConsoleLine("Error: Unable to write '" + emm + "'.");
    }
    const std::string wre = base + ".wre";
    RemoveIfExists(wre);
    h = CreateOrReport(wre);
    if (h >= 0) {
        const bool ok = SaveWires(h, wirelist, translinelist, true);
        if (!FileClose(h) || !ok) ConsoleLine("Error: Unable to write '" + wre + "'.");
    }
}

void KeepResults(const std::string& tmp, const std::string& base) {
    const Configuration& c = EMSetup::Config;
    if (c.IVComputed) {
        CopyResult(tmp + "current.tmp", base + ".cur");
        if (c.FarFieldComputed) {
            CopyResult(tmp + "Ephi.tmp", base + ".phi");
            CopyResult(tmp + "Etheta.tmp", base + ".the");
            CopyResult(tmp + "Poynting.tmp", base + ".pwr");
        } else {
            for (const std::string& p : {base + ".phi", tmp + "Ephi.tmp", base + ".the", tmp + "Etheta.tmp",
                                         base + ".pwr", tmp + "Poynting.tmp"})
                RemoveIfExists(p);
        }
        if (c.EFieldComputed) {
            CopyResult(tmp + "Efield.tmp", base + ".nef");
        } else {
            RemoveIfExists(base + ".nef");
            RemoveIfExists(tmp + "Efield.tmp");
        }
    } else {
        RemoveIfExists(base + ".cur");
        RemoveIfExists(tmp + "current.tmp");
    }
    if (c.NGFComputed) {
        CopyResult(tmp + "ngf.tmp", base + ".ngf");
    } else {
        RemoveIfExists(base + ".ngf");
        RemoveIfExists(tmp + "ngf.tmp");
    }
}

void WriteSummary(const std::string& tmp, const std::string& base) {
    const Configuration& c = EMSetup::Config;
    const std::string csv = base + "_Results.csv";
    if (c.IVComputed && !c.FarFieldComputed) {
        ExportInputImpedance(tmp + "current.tmp", csv, wirelist, connectlist, gndconnectlist, translinelist);
    } else if (c.IVComputed && c.FarFieldComputed) {
        int iFileCurrent = OpenOrReport(tmp + "current.tmp");
        int iFileEphi = OpenOrReport(tmp + "Ephi.tmp");
        int iFileEtheta = OpenOrReport(tmp + "Etheta.tmp");
        int iFilePoynting = OpenOrReport(tmp + "Poynting.tmp");
        if (iFileCurrent >= 0 && iFileEphi >= 0 && iFileEtheta >= 0 && iFilePoynting >= 0)
            ExportResults(iFileCurrent, iFileEphi, iFileEtheta, iFilePoynting, csv, wirelist, connectlist,
                          gndconnectlist, translinelist);
        for (int h : {iFileCurrent, iFileEphi, iFileEtheta, iFilePoynting})
            if (h >= 0) FileClose(h);
    }
}

// The computations, from the port update to the CSV summary.
void Compute(const std::string& tmp, const std::string& deckPath, double XQ) {
    Configuration& c = EMSetup::Config;
    UpdateTLPorts(wirelist, translinelist);

    int iFileCurrent = CreateOrReport(tmp + "current.tmp");
    if (iFileCurrent < 0) return;
    int iFileNGF = -1;
    if (c.NGFComputed)
        iFileNGF = OpenOrReport(tmp + "ngf.tmp");
    else if (c.bNGF)
        iFileNGF = CreateOrReport(tmp + "ngf.tmp");

    ConsoleLine("Processing: Calculating the current distribution...");
    RunCurrents(iFileCurrent, iFileNGF, wirelist, connectlist, gndconnectlist, translinelist);

    // A current or impedance that is not a finite number fails the run.
    const std::string nonFinite = c.IVComputed
                                      ? NonFiniteCurrentFigure(tmp + "current.tmp", wirelist, connectlist,
                                                               gndconnectlist, translinelist)
                                      : std::string();
    if (!nonFinite.empty()) {
        FailAndWait(
            ("Error: '" + deckPath + "' gives a " + nonFinite + " that is not a finite number.").c_str());
        c.IVComputed = false;
    } else if (c.IVComputed) {
        ConsoleLine("Completed: The current distribution has been successfully calculated.\n");
        if (XQ == 1) {
            iFileCurrent = OpenOrReport(tmp + "current.tmp");
            int iFileEphi = CreateOrReport(tmp + "Ephi.tmp");
            int iFileEtheta = CreateOrReport(tmp + "Etheta.tmp");
            int iFilePoynting = CreateOrReport(tmp + "Poynting.tmp");
            ConsoleLine("Processing: Calculating the far-field...");
            if (iFileCurrent >= 0 && iFileEphi >= 0 && iFileEtheta >= 0 && iFilePoynting >= 0) {
                RunFarField(iFileCurrent, iFileEphi, iFileEtheta, iFilePoynting, wirelist, connectlist,
                            gndconnectlist, translinelist);
            } else {
                for (int h : {iFileCurrent, iFileEphi, iFileEtheta, iFilePoynting})
                    if (h >= 0) FileClose(h);
                c.FarFieldComputed = false;
            }
            // So does a far-field figure that is not a finite number.
            const std::string farNonFinite =
                c.FarFieldComputed ? NonFiniteFarFieldFigure(tmp + "Ephi.tmp", tmp + "Etheta.tmp",
                                                             tmp + "Poynting.tmp", translinelist)
                                   : std::string();
            if (!farNonFinite.empty()) {
                ConsoleLine("Error: '" + deckPath + "' gives a " + farNonFinite +
                            " that is not a finite number.");
                c.FarFieldComputed = false;
            }
            if (c.FarFieldComputed)
                ConsoleLine("Completed: The far-field has been successfully calculated.");
            else
                FailAndWait(kMsgPowerInconsistent);
        } else if (XQ == 2) {
            iFileCurrent = OpenOrReport(tmp + "current.tmp");
            int iFileEField = CreateOrReport(tmp + "Efield.tmp");
            ConsoleLine("Processing: Calculating the near E-field...");
            if (iFileCurrent >= 0 && iFileEField >= 0) {
                RunEField(iFileCurrent, iFileEField, wirelist, connectlist, gndconnectlist, translinelist);
            } else {
                for (int h : {iFileCurrent, iFileEField})
                    if (h >= 0) FileClose(h);
                c.EFieldComputed = false;
            }
            if (c.EFieldComputed)
                ConsoleLine("Completed: The near E-field has been successfully calculated.");
            else
                FailAndWait(kMsgNearFieldFailed);
        }
    } else {
        FailAndWait(kMsgSingular);
    }

    const std::string base = ResultBaseName(deckPath);
    WriteSnapshots(base);
    KeepResults(tmp, base);
    WriteSummary(tmp, base);
}

}  // namespace

std::string ResultBaseName(const std::string& deckPath) {
    const auto slash = deckPath.find_last_of('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    std::string name = deckPath.substr(nameStart);
    for (const char* ext : {".NEC", ".nec"}) {
        const auto at = name.find(ext);
        if (at != std::string::npos) name.erase(at, 4);
    }
    return deckPath.substr(0, nameStart) + name;
}

int RunEngineDriver() {
    // Formatted numbers (the CSV above all) follow the user's locale; deck
    // numbers are read with "." whatever it is.
    std::setlocale(LC_NUMERIC, "");
    wirelist->connectlist = connectlist;
    SetConfigDefaults();

    std::error_code ec;
    const std::string workDir = std::filesystem::current_path(ec).string();
    const std::string tmp = workDir + "/";
    RemoveTempFiles(workDir);

    std::string deckPath;
    if (!ReadDeckPath(workDir + "/input_file_path.txt", deckPath)) {
        FailAndWait(kMsgNoPathFile);
        RemoveTempFiles(workDir);
        return 0;
    }
    const int iFileHandle = FileOpen(deckPath, fmOpenRead);
    if (iFileHandle < 0) {
        FailAndWait(kMsgNoDeck);
        RemoveTempFiles(workDir);
        return 0;
    }

    ControlValues v;
    AnsiString CMlines;
    bool FlagWireAdded = false;
    ImportWiresNEC(iFileHandle, wirelist, connectlist, translinelist, CMlines, FlagWireAdded, v.FreqType,
                   v.FreqSteps, v.Freq, v.FreqInc, v.GE, v.GNtype, v.GNscreen, v.Epsilon, v.Sigma, v.RadialsLength,
                   v.RadialsRadius, v.RP, v.Ntheta, v.Nphi, v.Theta0, v.Phi0, v.ThetaInc, v.PhiInc, v.Rdist, v.XQ);
    FileClose(iFileHandle);
    ShowImportErrors(CMlines);
    ApplySetup(v.FreqType, v.FreqSteps, v.Freq, v.FreqInc, v.GE, v.GNtype, v.GNscreen, v.Epsilon, v.Sigma,
               v.RadialsLength, v.RadialsRadius, v.RP, v.Ntheta, v.Nphi, v.Theta0, v.Phi0, v.ThetaInc, v.PhiInc,
               v.Rdist);

    bool groundJunctionsBuilt = true;
    if (EMSetup::Config.tground != NONEGND) {
        gndconnectlist->Clear();
        groundJunctionsBuilt = wirelist->AddAllGNDConnect(gndconnectlist);
    }

    if (!groundJunctionsBuilt)
        FailAndWait(kMsgTooManyGroundJunctions);
    else if (wirelist->location == nullptr)
        FailAndWait(kMsgNoWires);
    else if (!ModelIsExcited())
        FailAndWait(kMsgNoSources);
    else
        Compute(tmp, deckPath, v.XQ);

    RemoveTempFiles(workDir);
    return 0;
}
