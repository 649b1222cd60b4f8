#include "engine/CsvSummary.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <vector>

#include "EMMath64/PiConstants.h"
#include "fields/FarField.h"
#include "fields/FrontToBack.h"
#include "model/NumberText.h"
#include "model/TransLine.h"
#include "model/Wire.h"
#include "model/WireList.h"
#include "platform/AnsiString.h"
#include "platform/Console.h"
#include "platform/FileIO.h"
#include "platform/NumPack.h"
#include "records/Configuration.h"
#include "records/RecordFiles.h"
#include "solver/InputImpedance.h"

namespace {

const char* const kMsgResults =
    "Error: Unable to save CSV file with simulation results. Check if the file is currently open.\n"
    "Press Enter to close...";
const char* const kMsgImpedance =
    "Error: Unable to save CSV file with input impedance results. Check if the file is currently open.\n"
    "Press Enter to close...";
const char* const kMsgFarField =
    "Error: Unable to save CSV file with power budget results. Check if the file is currently open.\n"
    "Press Enter to close...";
const char* const kMsgRecords =
    "Error: The result records do not match the model, so no CSV file was written.\nPress Enter to close...";

const char* const kEol = "\r\n";

// Causes for a staged summary that was not written.
const char* const kRecordsCause = "the result records do not match the model";
std::string Unopened(const std::string& path) { return "'" + path + "' cannot be opened"; }

std::string UnopenedMessage(const std::string& path) {
    return "Error: Unable to open '" + path + "', so no CSV file was written.\nPress Enter to close...";
}

// The header and unit cells of the 17 columns; each writer takes its own subset.
struct Column {
    const char* header;
    const char* unit;
};
constexpr Column kNumberColumns[2] = {{"No.;", "---;"}, {"Freq.;", "MHz;"}};
constexpr Column kImpedanceColumns[6] = {{"Rin;", "Ohm;"},     {"Xin;", "Ohm;"},  {"Re(Rho);", "---;"},
                                         {"Im(Rho);", "---;"}, {"VSWR;", "---;"}, {"S11;", "dB;"}};
constexpr Column kFarFieldColumns[9] = {{"Dir.;", "dBi;"},       {"Gain;", "dBi;"},     {"Eff.;", "%;"},
                                        {"Theta(max);", "deg;"}, {"Phi(max);", "deg;"}, {"F/R H;", "dB;"},
                                        {"F/B H;", "dB;"},       {"F/R V;", "dB;"},     {"F/B V;", "dB;"}};

std::string Cell(double v) { return Rounded(v) + ";"; }

// The floor of a figure in decibels: a pattern that is zero on the whole grid
// (a cut through a null, as the zenith of a vertical dipole) has no power
// ratio in decibels; it reads -999.99, as NEC engines print it.
constexpr double kDecibelFloor = -999.99;

// 10 log10(ratio), at least the floor. A ratio that is not a number (or an
// overflow to infinity) stays one: it is no figure of the antenna.
std::string DecibelCell(double ratio) {
    const double dB = 10 * std::log10(ratio);
    return Cell(dB < kDecibelFloor ? kDecibelFloor : dB);
}

// The far-field cells of a row without pattern figures: a frequency that
// failed the power check.
constexpr int kFarFieldColumnCount = 9;
std::string EmptyFarFieldCells() { return std::string(kFarFieldColumnCount, ';'); }

// Whether row i carries pattern figures: every row unless told otherwise.
bool RowHasFigures(const std::vector<bool>* figures, WORD i) {
    return figures == nullptr || i >= figures->size() || (*figures)[i];
}

// Row number and frequency in MHz, the latter in the general format with up
// to 15 significant digits.
std::string NumberCells(WORD i) {
    return FormatText("%d;", i + 1) + FormatText("%.15G;", EMSetup::Config.FreqList[i] * 1e-6);
}

// The CSV being written: created at once under a fresh name beside its own,
// its text kept until Finish writes it whole and renames it over the old
// one, which a failed write leaves as it was. With a staging, Finish leaves
// the file staged for the caller, and a failure touches no earlier CSV.
class CsvFile {
public:
    CsvFile(const std::string& path, const char* failMessage, CsvStaging* staging)
        : path_(path), failMessage_(failMessage), staging_(staging) {
        handle_ = FileCreateBeside(path_, staged_);
        if (handle_ < 0) Fail(failMessage_, FileErrorText());
    }
    // Left unfinished (an exception): only the staged copy goes.
    ~CsvFile() {
        if (handle_ < 0) return;
        FileClose(handle_);
        DeleteFileW(staged_);
    }
    CsvFile(const CsvFile&) = delete;
    CsvFile& operator=(const CsvFile&) = delete;

    bool Open() const { return handle_ >= 0; }

    void Header(bool impedance, bool farField) {
        std::string header, units;
        auto add = [&](const Column* cols, int n) {
            for (int k = 0; k < n; ++k) header += cols[k].header, units += cols[k].unit;
        };
        add(kNumberColumns, 2);
        if (impedance) add(kImpedanceColumns, 6);
        if (farField) add(kFarFieldColumns, 9);
        text_ = std::string("SEP=;") + kEol + header + kEol + units + kEol;
    }
    // A row of number cells, written with the decimal separator of the
    // user's locale: the CSV is read by a spreadsheet in that locale.
    void Line(const std::string& cells) { text_ += WithDecimalSeparator(cells, separator_) + kEol; }

    bool Finish() {
        bool ok = FileWrite(handle_, text_.data(), text_.size()) == static_cast<std::int64_t>(text_.size());
        std::string cause = ok ? std::string() : FileErrorText();
        if (!FileClose(handle_) && ok) {
            ok = false;
            cause = FileErrorText();
        }
        handle_ = -1;
        if (ok && staging_ != nullptr) {
            staging_->staged = staged_;
            return true;
        }
        if (ok && FileRename(staged_, path_)) return true;
        if (ok) cause = FileErrorText();
        DeleteFileW(staged_);
        Fail(failMessage_, cause);
        return false;
    }

    // Gives up the file and reports why; a CSV of an earlier run goes too,
    // since it does not belong to these results (with a staging, the caller
    // decides about it).
    bool Abandon(const std::string& message, const std::string& cause) {
        FileClose(handle_);
        handle_ = -1;
        DeleteFileW(staged_);
        if (staging_ == nullptr && FileExists(path_)) DeleteFileW(path_);
        if (!message.empty()) Fail(message, cause);
        return false;
    }

private:
    // A staged summary is one result of a set: the run reports its failure
    // once, with the other results', so only the cause is handed back.
    void Fail(const std::string& message, const std::string& cause) {
        if (staging_ != nullptr) {
            staging_->cause = cause;
            return;
        }
        ConsoleLine(message);
        WaitForEnter();
    }

    std::string path_;
    std::string staged_;
    const char* failMessage_;
    CsvStaging* staging_;
    int handle_ = -1;
    std::string text_;
    std::string separator_ = UserDecimalSeparator();
};

std::size_t CountSources(const WireList* wirelist) {
    std::size_t n = 0;
    for (const Wire* w = wirelist ? wirelist->location : nullptr; w; w = w->Next)
        for (const Source* s = w->Source1; s; s = s->Next) ++n;
    return n;
}

// Reads the currents of frequency i and turns them into the impedance cells
// of the first source.
class ImpedanceRows {
public:
    ImpedanceRows(WireList* wirelist, ConnectList* connectlist, GNDConnectList* gndconnectlist,
                  TransLineList* translinelist, std::size_t sources)
        : wirelist_(wirelist),
          ports_(translinelist ? translinelist->SourcePorts : WORD{0}),
          // The length of a currents record: every unknown of the model, then
          // the source-port currents, as a 16-bit count.
          n_(static_cast<WORD>(wirelist->AllSeg + (connectlist ? connectlist->AllConnects : 0) +
                               (gndconnectlist ? gndconnectlist->AllGND : 0) + ports_)),
          IV_(std::max<std::size_t>(n_, 1)),
          Zin_(sources) {}

    // Reads the currents of frequency i.
    bool Read(int handle, WORD i) {
        WORD rows = 0;
        return ReadCvector(handle, i, IV_.data(), n_, &rows) && rows == n_ && ports_ <= n_;
    }
    // Whether every current read last is a finite number.
    bool CurrentsFinite() const {
        for (WORD k = 0; k < n_; ++k)
            if (!std::isfinite(IV_[k].Re) || !std::isfinite(IV_[k].Im)) return false;
        return true;
    }
    bool Cells(int handle, WORD i, std::string& line) {
        if (!Read(handle, i)) return false;
        InputImpedances(wirelist_, static_cast<WORD>(n_ - ports_), IV_.data(), EMSetup::Config.FreqList[i],
                        Zin_.data());
        line += ImpedanceCells(Zin_[0], EMSetup::Config.RefImpedance);
        return true;
    }

private:
    WireList* wirelist_;
    WORD ports_;
    WORD n_;
    std::vector<dComplex> IV_;
    std::vector<dComplex> Zin_;
    // The rows ask for the records in order: each is read once.
};

// Reads the pattern and power records of frequency i and turns them into the
// far-field cells.
class FarFieldRows {
public:
    explicit FarFieldRows(TransLineList* translinelist)
        : lossy_(translinelist && translinelist->LossyTLs),
          Nphi_(PatternPhiCount(EMSetup::Config)),
          Ntheta_(PatternThetaCount(EMSetup::Config)),
          Ephi_(MCD_matrix(Nphi_, Ntheta_)),
          Etheta_(MCD_matrix(Nphi_, Ntheta_)) {}
    ~FarFieldRows() {
        Mfree(Ephi_);
        Mfree(Etheta_);
    }
    FarFieldRows(const FarFieldRows&) = delete;
    FarFieldRows& operator=(const FarFieldRows&) = delete;

    // Reads the pattern and power records of frequency i into the rows.
    bool Read(int hEphi, int hEtheta, int hPoynting, WORD i) {
        return ReadPattern(hEphi, i, Ephi_) && ReadPattern(hEtheta, i, Etheta_) &&
               ReadPoynting(hPoynting, i, Pmax_, Pav_, PhiMax_, ThetaMax_, Win_, Wloss_);
    }

    // The first field value of the records last read that is not a finite
    // number, as "far-field E_phi at theta .. deg, phi .. deg", or "". The
    // peak and mean power densities come from the field values too (the
    // mean over the fixed grid when the pattern does not give the power).
    // The power that the sources deliver, from which directivity, gain and
    // efficiency follow: when it is not finite, neither are they.
    bool InputPowerFinite() const { return std::isfinite(Win_); }

    std::string NonFiniteValue() const {
        const Configuration& c = EMSetup::Config;
        for (WORD a = 0; a < Nphi_; ++a) {
            for (WORD t = 0; t < Ntheta_; ++t) {
                const char* name = !Finite(Ephi_[a][t])     ? "E_phi"
                                   : !Finite(Etheta_[a][t]) ? "E_theta"
                                                            : nullptr;
                if (name != nullptr)
                    return std::string("far-field ") + name + " at theta " +
                           static_cast<std::string>(
                               FormatText("%.15G", (c.ThetaStart + t * c.ThetaStep) * RAD_TO_DEG)) +
                           " deg, phi " +
                           static_cast<std::string>(
                               FormatText("%.15G", (c.PhiStart + a * c.PhiStep) * RAD_TO_DEG)) +
                           " deg";
            }
        }
        if (!std::isfinite(Pmax_)) return "far-field peak power density";
        if (!std::isfinite(Pav_)) return "far-field mean power density";
        return "";
    }

    // The far-field cells of frequency i; empty cells, after reading its
    // records all the same, when the row carries no figures.
    bool Cells(int hEphi, int hEtheta, int hPoynting, WORD i, std::string& line, bool figures = true) {
        if (!Read(hEphi, hEtheta, hPoynting, i)) return false;
        if (!figures) {
            line += EmptyFarFieldCells();
            return true;
        }
        const double Pmax = Pmax_, Pav = Pav_, PhiMax = PhiMax_, ThetaMax = ThetaMax_, Win = Win_,
                     Wloss = Wloss_;

        const Configuration& c = EMSetup::Config;
        // The whole pattern's largest |E|^2: at least that of the pattern grid
        // and at least the mean over the sphere (a cut away from the main lobe
        // need not hold the maximum).
        const double Z0 = std::sqrt(c.FieldMagr * MU0 / (c.FieldDielr * EPS0));
        const double patternMax = std::max(Pmax, Pav) * Z0;
        dComplex ratiosH{0, 0}, ratiosV{0, 0};
        // The horizontal cut runs over the azimuths at the polar angle of the
        // maximum, the vertical cut over the polar angles at its azimuth.
        if (c.tfarfield == FULL3D || c.tfarfield == HORIZONTAL) {
            const WORD k = std::min<WORD>(GridIndex(ThetaMax, c.ThetaStart, c.ThetaStep), Ntheta_ - 1);
            ratiosH = FrontToBack(Ephi_, Etheta_, Nphi_, Ntheta_, true, k, patternMax);
        }
        if (c.tfarfield == FULL3D || c.tfarfield == VERTICAL) {
            const WORD k = std::min<WORD>(GridIndex(PhiMax, c.PhiStart, c.PhiStep), Nphi_ - 1);
            ratiosV = FrontToBack(Ephi_, Etheta_, Nphi_, Ntheta_, false, k, patternMax);
        }
        line += FarFieldCells(Pmax, Pav, PhiMax, ThetaMax, Win, Wloss, ratiosH, ratiosV, lossy_);
        return true;
    }

private:
    // A pattern record must have exactly the grid of the configuration.
    bool ReadPattern(int handle, WORD i, dComplex** M) const {
        WORD n = 0, m = 0;
        return ReadCmatrix(handle, i, M, Nphi_, Ntheta_, &n, &m) && n == Nphi_ && m == Ntheta_;
    }

    static bool Finite(const dComplex& v) { return std::isfinite(v.Re) && std::isfinite(v.Im); }

    bool lossy_;
    double Pmax_ = 0, Pav_ = 0, PhiMax_ = 0, ThetaMax_ = 0, Win_ = 0, Wloss_ = 0;
    WORD Nphi_;
    WORD Ntheta_;
    dComplex** Ephi_;
    dComplex** Etheta_;
    // The rows ask for the records in order: each is read once.
};

// The header (without its ";") of the first of the given cells that is not a
// finite number, or "": the cells are those of the CSV, so whatever the
// formulas make of a degenerate value shows here as it would there.
std::string NonFiniteCell(const std::string& cells, const Column* cols, int n) {
    std::size_t at = 0;
    for (int k = 0; k < n && at < cells.size(); ++k) {
        const std::size_t end = std::min(cells.find(';', at), cells.size());
        std::string cell = cells.substr(at, end - at);
        for (char& ch : cell) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        if (cell.find("INF") != std::string::npos || cell.find("NAN") != std::string::npos) {
            const std::string header = cols[k].header;
            return header.substr(0, header.size() - 1);
        }
        at = end + 1;
    }
    return "";
}

std::string AtFrequency(const std::string& what, WORD i) {
    return what + " at " + static_cast<std::string>(FormatText("%.15G", EMSetup::Config.FreqList[i] * 1e-6)) +
           " MHz";
}

}  // namespace

std::string NonFiniteCurrentFigure(const std::string& CurrentFile, WireList* wirelist,
                                   ConnectList* connectlist, GNDConnectList* gndconnectlist,
                                   TransLineList* translinelist) {
    const int handle = FileOpen(CurrentFile, fmOpenRead);
    if (handle < 0) return "";
    const std::size_t sources = CountSources(wirelist);
    // Without a source (an incident wave) there is no impedance, only currents.
    const bool impedance = sources > 0 && !EMSetup::Config.IncWave;
    ImpedanceRows rows(wirelist, connectlist, gndconnectlist, translinelist, sources);
    std::string found;
    for (WORD i = 0; found.empty() && i < EMSetup::Config.NFreq; ++i) {
        std::string cells;
        if (impedance ? !rows.Cells(handle, i, cells) : !rows.Read(handle, i)) break;
        if (!rows.CurrentsFinite()) found = AtFrequency("current", i);
        // VSWR and S11 are unbounded by nature for a port that reflects all its
        // power or none of it: only the impedance and its reflection coefficient
        // must be finite.
        else if (const std::string column = NonFiniteCell(cells, kImpedanceColumns, 4); !column.empty())
            found = AtFrequency(column, i);
    }
    FileClose(handle);
    return found;
}

std::string NonFiniteFarFieldFigure(const std::string& EphiFile, const std::string& EthetaFile,
                                    const std::string& PoyntingFile, TransLineList* translinelist,
                                    const std::vector<bool>* figures) {
    const int h[3] = {FileOpen(EphiFile, fmOpenRead), FileOpen(EthetaFile, fmOpenRead),
                      FileOpen(PoyntingFile, fmOpenRead)};
    std::string found;
    if (h[0] >= 0 && h[1] >= 0 && h[2] >= 0) {
        FarFieldRows rows(translinelist);
        // A run excited by an incident wave has no input power: its directivity,
        // gain and efficiency have no meaning, and only its field values count.
        const bool anyFigures = !EMSetup::Config.IncWave;
        for (WORD i = 0; found.empty() && i < EMSetup::Config.NFreq; ++i) {
            std::string cells;
            // A row without figures (a frequency that failed the power check)
            // writes none: only its field values count.
            const bool rowFigures = anyFigures && RowHasFigures(figures, i);
            if (rowFigures ? !rows.Cells(h[0], h[1], h[2], i, cells) : !rows.Read(h[0], h[1], h[2], i)) break;
            if (anyFigures && !rows.InputPowerFinite())
                found = AtFrequency("input power", i);
            else if (const std::string column = NonFiniteCell(cells, kFarFieldColumns, 9); !column.empty())
                found = AtFrequency(column, i);
            else if (const std::string value = rows.NonFiniteValue(); !value.empty())
                found = AtFrequency(value, i);
        }
    }
    for (int handle : h)
        if (handle >= 0) FileClose(handle);
    return found;
}

std::string ImpedanceCells(const dComplex& Z, const double& R0) {
    const dComplex rho = (Z - R0) / (Z + R0);
    const double d = cabs(rho);
    std::string s = Cell(Z.Re) + Cell(Z.Im) + Cell(rho.Re) + Cell(rho.Im);
    // VSWR is at least 1 for any load; a port that reflects all the power (or,
    // with a negative input resistance, more than it receives) has no finite
    // standing-wave ratio.
    s += d >= 1 ? std::string("INF;") : Cell((1 + d) / (1 - d));
    s += d == 0 ? std::string("INF;") : Cell(20 * std::log10(d));
    return s;
}

std::string FarFieldCells(double Pmax, double Pav, double PhiMax, double ThetaMax, double Win, double Wloss,
                          const dComplex& ratiosH, const dComplex& ratiosV, bool lossyLines) {
    const Configuration& c = EMSetup::Config;
    const double area = FOUR_PI * c.Distance * c.Distance;
    // Over free space or a perfect ground the radiated power is the input
    // power less the losses, unless lossy lines hide part of the loss; over
    // a lossy ground (or an infinite substrate) the pattern integral counts,
    // as the ground absorbs the rest. Either way no more than the input less
    // the losses radiates, so the efficiency stays at or below 100 % and the
    // gain at or below the directivity.
    const double Wrad = RadiatedPower(Win, Wloss, area * Pav, PowerAbsorbedBeyondLosses(c, lossyLines));

    std::string s = Wrad == 0 ? std::string("INF;") : DecibelCell(area * Pmax / Wrad);
    s += Win == 0 ? std::string("INF;NAN;") : DecibelCell(area * Pmax / Win) + Cell(100 * Wrad / Win);
    s += Cell(ThetaMax * RAD_TO_DEG) + Cell(PhiMax * RAD_TO_DEG);
    s += Cell(ratiosH.Re) + Cell(ratiosH.Im) + Cell(ratiosV.Re) + Cell(ratiosV.Im);
    return s;
}

bool ExportInputImpedance(const std::string& CurrentFile, const std::string& OutputFile, WireList* wirelist,
                          ConnectList* connectlist, GNDConnectList* gndconnectlist,
                          TransLineList* translinelist, CsvStaging* staging) {
    const std::size_t sources = CountSources(wirelist);
    if (sources == 0 || EMSetup::Config.IncWave) return false;
    CsvFile csv(OutputFile, kMsgImpedance, staging);
    if (!csv.Open()) return false;
    csv.Header(true, false);

    const int iFileCurrent = FileOpen(CurrentFile, fmOpenRead);
    if (iFileCurrent < 0) return csv.Abandon(UnopenedMessage(CurrentFile), Unopened(CurrentFile));
    ImpedanceRows impedance(wirelist, connectlist, gndconnectlist, translinelist, sources);
    bool ok = true;
    for (WORD i = 0; ok && i < EMSetup::Config.NFreq; ++i) {
        std::string line = NumberCells(i);
        ok = impedance.Cells(iFileCurrent, i, line);
        csv.Line(line);
    }
    FileClose(iFileCurrent);
    return ok ? csv.Finish() : csv.Abandon(kMsgRecords, kRecordsCause);
}

bool ExportResults(int& iFileCurrent, int& iFileEphi, int& iFileEtheta, int& iFilePoynting,
                   const std::string& OutputFile, WireList* wirelist, ConnectList* connectlist,
                   GNDConnectList* gndconnectlist, TransLineList* translinelist, CsvStaging* staging,
                   const std::vector<bool>* figures) {
    const std::size_t sources = CountSources(wirelist);
    if (sources == 0 || EMSetup::Config.IncWave) return false;
    CsvFile csv(OutputFile, kMsgResults, staging);
    if (!csv.Open()) return false;
    csv.Header(true, true);

    ImpedanceRows impedance(wirelist, connectlist, gndconnectlist, translinelist, sources);
    FarFieldRows farField(translinelist);
    bool ok = true;
    for (WORD i = 0; ok && i < EMSetup::Config.NFreq; ++i) {
        std::string line = NumberCells(i);
        ok = impedance.Cells(iFileCurrent, i, line) &&
             farField.Cells(iFileEphi, iFileEtheta, iFilePoynting, i, line, RowHasFigures(figures, i));
        csv.Line(line);
    }
    return ok ? csv.Finish() : csv.Abandon(kMsgRecords, kRecordsCause);
}

bool ExportFarField(const std::string& EphiFile, const std::string& EthetaFile,
                    const std::string& PoyntingFile, const std::string& OutputFile,
                    TransLineList* translinelist) {
    if (EMSetup::Config.IncWave) return false;
    CsvFile csv(OutputFile, kMsgFarField, nullptr);
    if (!csv.Open()) return false;
    csv.Header(false, true);

    const std::string* paths[3] = {&EphiFile, &EthetaFile, &PoyntingFile};
    int h[3] = {-1, -1, -1};
    std::string unopened;
    for (int k = 0; k < 3 && unopened.empty(); ++k) {
        h[k] = FileOpen(*paths[k], fmOpenRead);
        if (h[k] < 0) unopened = UnopenedMessage(*paths[k]);
    }
    bool ok = unopened.empty();
    if (ok) {
        FarFieldRows farField(translinelist);
        for (WORD i = 0; ok && i < EMSetup::Config.NFreq; ++i) {
            std::string line = NumberCells(i);
            ok = farField.Cells(h[0], h[1], h[2], i, line);
            csv.Line(line);
        }
    }
    for (int handle : h)
        if (handle >= 0) FileClose(handle);
    if (!unopened.empty()) return csv.Abandon(unopened, "");
    return ok ? csv.Finish() : csv.Abandon(kMsgRecords, kRecordsCause);
}
