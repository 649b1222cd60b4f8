#include "engine/Driver.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <new>
#include <stdexcept>
#include <unordered_map>
#include <vector>

#include "EMMath64/Arrays.h"
#include "engine/CsvSummary.h"
#include "engine/GroundAdvice.h"
#include "engine/ResultSet.h"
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
#include "platform/Interrupt.h"
#include "platform/Memory.h"
#include "platform/NumPack.h"
#include "records/Configuration.h"
#include "records/PatternGrid.h"
#include "records/RecordFiles.h"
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

const char* const kMsgNoPathFile = "Error: Unable to open 'input_file_path.txt'";
const char* const kMsgNoDeck =
    "Error: Unable to open the .NEC input file specified in 'input_file_path.txt'.";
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
const char* const kPressEnter = "\nPress Enter to close...";
const char* const kOldResultsKept = " The results of earlier runs are kept.";
const char* const kNothingChanged = " Nothing was changed.";

// What the exit status of the run is made of (README, "Exit status").
struct RunStatus {
    // A message that ended or spoiled the run was shown; any "Error:" line
    // that the computations write counts as well (ConsoleErrorShown).
    bool failed = false;
    // The set of results beside the deck was replaced by this run's.
    bool resultsWritten = false;
    // The deck reader reported lines of the deck: the results are those of
    // the model as read, which may not be the model the deck meant.
    bool deckLinesReported = false;
};
RunStatus runStatus;

// Per frequency of a far-field run, whether its row of the CSV carries
// pattern figures: false for a frequency that failed the power check.
std::vector<bool> patternFigures;

// 0: the run did what the deck asked and every check passed; 1: it failed
// (an "Error:" line, or the solver's failure); 2: results written for the
// model as read from a deck with reported lines.
int ExitStatus() {
    if (runStatus.failed || ConsoleErrorShown() || !runStatus.resultsWritten) return 1;
    return runStatus.deckLinesReported ? 2 : 0;
}

// Every message that ends or spoils a run comes here: it is shown, the run
// counts as failed, and the user gets to read it before the console closes.
void FailAndWait(const std::string& message) {
    runStatus.failed = true;
    ConsoleLine(message);
    WaitForEnter();
}

// Deletes a file when it exists; one that exists and cannot be removed is
// reported rather than left to pass for a fresh result.
void RemoveIfExists(const std::string& path) {
    if (FileExists(path) && !DeleteFileW(path))
        ConsoleLine("Error: Unable to delete '" + path + "' (" + FileErrorText() + ").");
}

void RemoveTempFiles(const std::string& workDir) {
    for (const char* name : TempFileNames) RemoveIfExists(workDir + "/" + name);
}

// The working directory of a run, for the exit handler that removes the
// temporary files when an allocation failure ends the process.
std::string* runWorkDir = nullptr;

void RemoveTempFilesAtExit() {
    RemoveInterruptFiles();
    if (runWorkDir == nullptr) return;
    for (const char* name : TempFileNames) {
        const std::string path = *runWorkDir + "/" + name;
        if (FileExists(path)) DeleteFileW(path);
    }
}

// The working directory as the system reports it. A directory that has been
// deleted or cannot be reached has no path: then false, and the cause.
bool WorkingDirectory(std::string& dir, std::string& cause) {
    std::vector<char> buffer(4096);
    for (;;) {
        if (::getcwd(buffer.data(), buffer.size()) != nullptr) break;
        if (errno != ERANGE) {
            cause = std::strerror(errno);
            return false;
        }
        buffer.resize(buffer.size() * 2);
    }
    dir = buffer.data();
    // Only an absolute path names the directory; anything else (a path the
    // system marks as unreachable) would send the run files elsewhere.
    if (dir.empty() || dir.front() != '/') {
        cause = "the path is not reachable";
        return false;
    }
    if (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    return true;
}

int CreateWorkFile(const std::string& path) {
    const int h = FileCreate(path);
    if (h < 0)
        FailAndWait("Error: Unable to create the working file '" + path + "' (" + FileErrorText() + ")." +
                    kOldResultsKept + kPressEnter);
    return h;
}

// After a computation: a working file that lost a write is incomplete; say
// which and why.
bool WorkFilesWritten(const std::string& tmp, std::initializer_list<const char*> names) {
    for (const char* name : names) {
        const std::string path = tmp + name;
        if (FileWriteLost(path)) {
            FailAndWait("Error: Unable to write the working file '" + path + "' (" +
                        FileWriteLostCause(path) + ")." + kOldResultsKept + kPressEnter);
            return false;
        }
    }
    return true;
}

int OpenOrReport(const std::string& path) {
    const int h = FileOpen(path, fmOpenRead);
    if (h < 0) ConsoleLine("Error: Unable to open '" + path + "' (" + FileErrorText() + ").");
    return h;
}

// The deck path as the path file gives it.
struct DeckPathLine {
    bool found = false;   // the path file could be read
    std::string cause;    // why it could not, as the system words it
    std::string path;     // its first line, without the line end and the blanks around it
    bool usable = false;  // no control character inside
};

// First line of the path file, without its line end (LF or CR LF) and the
// blanks (spaces, tabs) before and after the path, which an editor leaves
// unseen. A control character inside (a NUL above all) cannot be part of a
// usable path: the system would open one file and the results would go to
// another.
DeckPathLine ReadDeckPath(const std::string& pathFile) {
    DeckPathLine line;
    // Opened once through the file layer for the cause of a refusal (no such
    // file, no permission, a folder of that name).
    const int h = FileOpen(pathFile, fmOpenRead);
    if (h < 0) {
        line.cause = FileErrorText();
        return line;
    }
    FileClose(h);
    std::ifstream in(pathFile, std::ios::binary);
    if (!in) {
        line.cause = std::strerror(errno);
        return line;
    }
    line.found = true;
    std::string& p = line.path;
    std::getline(in, p);
    if (!p.empty() && p.back() == '\r') p.pop_back();
    // Editors that save UTF-8 may put a byte-order mark first; it is no part
    // of the path.
    if (p.compare(0, 3, "\xEF\xBB\xBF") == 0) p.erase(0, 3);
    const auto first = p.find_first_not_of(" \t");
    p = first == std::string::npos ? std::string() : p.substr(first, p.find_last_not_of(" \t") - first + 1);
    line.usable = true;
    for (unsigned char c : p)
        if (c < 0x20 || c == 0x7F) line.usable = false;
    return line;
}

// A path for a message: control characters shown as \xNN, so that the
// console shows the path as the file holds it.
std::string Printable(const std::string& path) {
    std::string text;
    for (unsigned char c : path)
        text += c < 0x20 || c == 0x7F ? FormatText("\\x%02X", c) : std::string(1, static_cast<char>(c));
    return text;
}

// The working file that the deck path names, or "": by its name in the
// working folder (relative paths are taken from there), or as the same file
// reached another way (a link, another path to the folder). Every run deletes
// its working files, a deck among them.
std::string WorkingFileNamed(const std::string& workDir, const std::string& deckPath) {
    if (deckPath.empty()) return "";
    namespace fs = std::filesystem;
    const fs::path folder(workDir);
    const fs::path deck = (folder / deckPath).lexically_normal();
    for (const char* name : TempFileNames) {
        const fs::path working = folder / name;
        std::error_code ec;
        if (deck == working || fs::equivalent(deck, working, ec)) return working.string();
    }
    return "";
}

// The importer's error report closes the comment text; the comments before
// it may quote anything, the phrase of the report's title included.
void ShowImportErrors(const std::string& CMlines) {
    const auto at = CMlines.rfind("NEC ERROR REPORT");
    if (at == std::string::npos) return;
    std::string report;
    for (std::size_t i = at; i < CMlines.size(); ++i)
        if (CMlines[i] != '\r') report += CMlines[i];
    ConsoleLine(report);
}

// The lines of the deck that the model as read goes without; the run goes on.
void ShowNotBuilt(const std::vector<std::string>& lines) {
    if (lines.empty()) return;
    std::string text = "\nNOT BUILT\n----------------------------\n";
    for (const std::string& line : lines) text += line + "\n";
    text += "\nThe run goes on with the model as read, not as these lines write it.";
    ConsoleLine(text);
}

// Whether the currents of wires clear of the ground are solved over a
// perfect image of them (GN 2, and any ground under a radial screen), the
// soil entering only through the loss of the pieces near it and through
// the pattern's reflection coefficients.
bool CurrentsOverPerfectImage() {
    const Configuration& c = EMSetup::Config;
    return c.tground == REALGND && (c.trealground == SOM_WAIT || c.trealground == RAD_SCREEN);
}

// Height (in wavelengths at the lowest frequency, where a wire is lowest in
// wavelengths) below which a raised wire over such a ground is named before
// the solve. Against a peer engine whose currents see the lossy soil itself,
// a horizontal half-wave dipole at 3.6, 14.1 and 50.1 MHz shows more
// efficiency below it: over average soil 20 to 26 points at 0.15
// wavelength, 4 to 10 at 0.2 and up to 0.6 at 0.25, over sea water 0.6 to
// 2.6 points at 0.15 to 0.2; from 0.3 wavelength up at most 1.8 points more
// than the peer (a three-element Yagi at 14.1 MHz: 21.5 points more at 0.2
// wavelength over average soil, 2.6 at 0.3).
constexpr double kLowRaisedWireWavelengths = 0.3;

// Segment length (in wavelengths) from which the currents of a wire may no
// longer carry the input power to the pattern within the power check. With
// converged integrals a centre-fed wire of 1 mm radius first fails the check
// at 0.32 wavelength per segment in 21 segments, 0.24 in 41, 0.195 in 81,
// 0.155 in 161 and 0.13 in 301, and fails at every length from 0.42, 0.315,
// 0.25, 0.19 and 0.15 on (between the two it passes and fails by turns as
// the wire's length moves through resonances); a wire of 11 segments still
// passes at 0.42.
constexpr double kLongSegmentWavelengths = 0.15;
// The same on a wire of 21 segments, to one digit.
constexpr double kLongSegmentWavelengths21 = 0.3;

// A height in wavelengths, to three digits, with more where three would
// round it up to the threshold it lies below.
std::string BelowThresholdText(double value, double threshold) {
    std::string text;
    for (int digits = 3; digits <= 8; ++digits) {
        text = FormatText("%.*g", digits, value);
        if (std::strtod(text.c_str(), nullptr) < threshold) break;
    }
    return text;
}

// The frequency (Hz) at which the wires are lowest in wavelengths.
double LowestFrequency() {
    const Configuration& c = EMSetup::Config;
    return *std::min_element(c.FreqList, c.FreqList + c.NFreq);
}

double WavelengthAt(double frequency) {
    const Configuration& c = EMSetup::Config;
    return 1.0 / (frequency * std::sqrt(c.FieldDielr * EPS0 * c.FieldMagr * MU0));
}

// The lossy ground as the deck's GN card gave it: "the ground of the GN 2
// card", with its radials when it has a screen.
std::string GroundCardText(const DeckReport& report) {
    const Configuration& c = EMSetup::Config;
    const int type = report.groundCardType >= 0 ? report.groundCardType : 2;
    std::string text = FormatText("the ground of the GN %d card", type);
    if (c.trealground == RAD_SCREEN) text += FormatText(" with %g radials", c.RadialsNumber);
    return text;
}

// How the currents of raised wires see that ground: over GN 2 a perfect
// image; under a radial screen (whatever the card's type) the same.
// groundNamed: the sentence before named the ground's card.
std::string PerfectImageText(const DeckReport& report, bool groundNamed) {
    const Configuration& c = EMSetup::Config;
    if (c.trealground == RAD_SCREEN)
        return (groundNamed ? std::string("Under its radial screen")
                            : "Under the radial screen of " + GroundCardText(report)) +
               " the currents of raised wires are solved over a perfect image of them, as over GN 2";
    return "Over GN 2 the currents of raised wires are solved over a perfect image of them";
}

// GN 0 in the words of the card the deck wrote.
std::string Gn0Text() {
    const Configuration& c = EMSetup::Config;
    return c.trealground == RAD_SCREEN ? "GN 0 without radials" : "GN 0";
}

// A structure carries the run's current where the largest current on its
// wires reaches this share of the largest in the model at the frequency.
// An unfed wire on the plane of symmetry of a fed vertical carries next to
// none (below 1e-6 of it, by symmetry), an unfed Yagi beside a vertical
// about 1e-3 and leaves every figure the same to four digits; a Yagi's
// reflector and director carry half of the driven element's or more.
constexpr double kCarriesCurrentFrom = 0.02;

// The share of the model's largest current that each structure near the
// ground carries at the lowest frequency of the run, where every advice is
// judged: the raised structures', then the grounded runs', as the report
// lists them. Empty before the solve, or where the currents could not be
// read: then every structure counts.
std::vector<double> structureShares;

// The largest current magnitude on each wire of the model (in the order of
// the wire list), over its interior nodes and the junctions at its ends, at
// frequency k.
bool WireCurrents(int handle, WORD k, const std::unordered_map<const Wire*, std::size_t>& index,
                  std::vector<double>& largest) {
    const WORD ports = translinelist ? translinelist->SourcePorts : WORD{0};
    std::size_t joints = 0, grounded = 0;
    for (const Connection* j = connectlist->location; j != nullptr; j = j->Next) ++joints;
    for (const GNDConnection* g = gndconnectlist->location; g != nullptr; g = g->Next) ++grounded;
    const std::size_t n = wirelist->AllSeg + joints + grounded + ports;
    std::vector<dComplex> IV(std::max<std::size_t>(n, 1));
    WORD rows = 0;
    if (!ReadCvector(handle, k, IV.data(), IV.size(), &rows) || rows != n) return false;
    const auto magnitude = [&](std::size_t i) { return std::hypot(IV[i].Re, IV[i].Im); };
    largest.assign(index.size(), 0.0);
    std::size_t at = 0;
    for (const Wire* w = wirelist->location; w != nullptr; w = w->Next) {
        double& most = largest[index.at(w)];
        for (WORD s = 0; s < w->Segments; ++s) most = std::max(most, magnitude(at + s));
        at += w->Segments;
    }
    const auto raise = [&](const Wire* w, double value) {
        const auto i = index.find(w);
        if (i != index.end()) largest[i->second] = std::max(largest[i->second], value);
    };
    for (const Connection* j = connectlist->location; j != nullptr; j = j->Next, ++at) {
        raise(j->wire1, magnitude(at));
        raise(j->wire2, magnitude(at));
    }
    for (const GNDConnection* g = gndconnectlist->location; g != nullptr; g = g->Next, ++at)
        raise(g->wire, magnitude(at));
    return true;
}

// Fills structureShares from the solved currents of the lowest frequency.
void JudgeStructureCurrents(const std::string& currentFile, const DeckReport& report) {
    structureShares.clear();
    const Configuration& c = EMSetup::Config;
    if ((report.raised.empty() && report.groundedRuns.empty()) || c.NFreq == 0) return;
    const WORD k = static_cast<WORD>(std::min_element(c.FreqList, c.FreqList + c.NFreq) - c.FreqList);
    std::unordered_map<const Wire*, std::size_t> index;
    for (const Wire* w = wirelist->location; w != nullptr; w = w->Next) index.emplace(w, index.size());
    const int handle = FileOpen(currentFile, fmOpenRead);
    if (handle < 0) return;
    std::vector<double> largest;
    const bool read = WireCurrents(handle, k, index, largest);
    FileClose(handle);
    if (!read) return;
    const double model = largest.empty() ? 0.0 : *std::max_element(largest.begin(), largest.end());
    const auto share = [&](const std::vector<const Wire*>& wires) {
        double most = 0.0;
        for (const Wire* w : wires) {
            const auto i = index.find(w);
            if (i != index.end()) most = std::max(most, largest[i->second]);
        }
        return model > 0.0 ? most / model : 1.0;
    };
    for (const RaisedStructure& r : report.raised) structureShares.push_back(share(r.wires));
    for (const GroundedRun& r : report.groundedRuns) structureShares.push_back(share(r.wires));
}

// Whether structure n (raised ones first, then grounded runs) carries the
// run's current at the frequency; judged at the lowest, every structure
// counts at another.
bool CarriesCurrent(std::size_t n, double frequency) {
    if (frequency != LowestFrequency() || n >= structureShares.size()) return true;
    return structureShares[n] >= kCarriesCurrentFrom;
}

// One structure near the ground as the advice judges it.
struct NearStructure {
    std::string wire;
    double height = 0.0;  // m
    GroundAdviceCase ground;
};

// The structures near the ground that carry the run's current at the
// frequency, the lowest first (of two as low, a raised one before a
// grounded run, each in the report's order): those below the caution's
// height; where none is and `lowestIfNone`, the lowest that carries any.
std::vector<NearStructure> NearGround(const DeckReport& report, double frequency, bool powerCheckFailed,
                                      bool lowestIfNone) {
    const Configuration& c = EMSetup::Config;
    std::vector<NearStructure> all;
    const auto base = [&](double height) {
        GroundAdviceCase g;
        g.relativePermittivity = c.GDielr;
        g.conductivity = c.GConduct;
        g.frequency = frequency;
        g.heightWavelengths = height / WavelengthAt(frequency);
        g.powerCheckFailed = powerCheckFailed;
        return g;
    };
    for (std::size_t n = 0; n < report.raised.size(); ++n) {
        const RaisedStructure& s = report.raised[n];
        if (!CarriesCurrent(n, frequency)) continue;
        NearStructure near{s.wire, s.height, base(s.height)};
        near.ground.vertical = s.vertical;
        near.ground.mixed = s.mixed;
        near.ground.standingLoop = s.standingLoop;
        near.ground.measuredFamily = s.measuredFamily;
        all.push_back(near);
    }
    for (std::size_t n = 0; n < report.groundedRuns.size(); ++n) {
        const GroundedRun& r = report.groundedRuns[n];
        if (!CarriesCurrent(report.raised.size() + n, frequency)) continue;
        NearStructure near{r.wire, r.height, base(r.height)};
        near.ground.grounded = true;
        near.ground.groundedAtBothEnds = r.groundedAtBothEnds;
        near.ground.measuredFamily = r.measuredFamily;
        all.push_back(near);
    }
    std::stable_sort(all.begin(), all.end(),
                     [](const NearStructure& a, const NearStructure& b) { return a.height < b.height; });
    std::vector<NearStructure> near;
    for (const NearStructure& s : all)
        if (s.ground.heightWavelengths < kLowRaisedWireWavelengths) near.push_back(s);
    if (near.empty() && lowestIfNone && !all.empty()) near.push_back(all.front());
    return near;
}

// A wire named as a line begins ("Line 3: the wire of tag 1 in GW") as the
// middle of a sentence names it ("the wire of tag 1 in GW of line 3").
std::string WireInSentence(const std::string& name) {
    const std::size_t colon = name.find(": ");
    if (name.rfind("Line ", 0) == 0 && colon != std::string::npos)
        return name.substr(colon + 2) + " of line " + name.substr(5, colon - 5);
    return name == "A wire" ? std::string("a wire") : name;
}

// The advice for the structures near the ground, one line for each advice,
// naming its structures by their lowest wires, in the order of the lowest
// of each; empty where the measurement has nothing to say.
std::vector<std::string> StructureAdviceLines(const std::vector<NearStructure>& near, double frequency) {
    std::vector<std::pair<std::string, std::vector<const NearStructure*>>> advice;
    for (const NearStructure& s : near) {
        const std::string text = GroundAdviceText(s.ground, Gn0Text());
        if (text.empty()) continue;
        const auto same =
            std::find_if(advice.begin(), advice.end(), [&](const auto& a) { return a.first == text; });
        if (same == advice.end())
            advice.push_back({text, {&s}});
        else
            same->second.push_back(&s);
    }
    std::vector<std::string> lines;
    for (const auto& [words, structures] : advice) {
        std::string line;
        for (std::size_t n = 0; n < structures.size(); ++n) {
            line += n == 0 ? "" : n + 1 < structures.size() ? ", " : " and ";
            line += (n == 0 ? structures[n]->wire : WireInSentence(structures[n]->wire)) + " (" +
                    BelowThresholdText(structures[n]->height / WavelengthAt(frequency),
                                       kLowRaisedWireWavelengths) +
                    " wavelength up)";
        }
        lines.push_back(line + ": " + words);
    }
    return lines;
}

// The caution for the structures near the ground whose currents see a
// perfect image of the soil and that carry the run's current at the lowest
// frequency (empty when none is low): the lowest named with its height,
// what the image does, then the advice for each. Made once the currents of
// that frequency are solved, so that a structure with next to no current
// changes no one's advice.
std::string LowRaisedWire(const DeckReport& report) {
    const Configuration& c = EMSetup::Config;
    if (!CurrentsOverPerfectImage() || c.NFreq == 0) return std::string();
    const double fmin = LowestFrequency();
    bool sweep = false;
    for (WORD k = 0; k < c.NFreq; ++k) sweep = sweep || c.FreqList[k] != fmin;
    const std::vector<NearStructure> near = NearGround(report, fmin, false, false);
    if (near.empty()) return std::string();
    // "Line n: ... is 0.05 wavelength above the ground of the GN 2 card at 7 MHz"
    std::string text = near.front().wire + " is " +
                       BelowThresholdText(near.front().ground.heightWavelengths, kLowRaisedWireWavelengths) +
                       " wavelength above " + GroundCardText(report) + FormatText(" at %g MHz", fmin * 1e-6) +
                       (sweep ? ", the lowest frequency of the run" : "") + ". " +
                       PerfectImageText(report, true);
    if (c.IncWave) return text + PlaneWaveText();
    text += ": a structure near it gets the input impedance it has over a perfect ground.";
    for (const std::string& line : StructureAdviceLines(near, fmin)) text += "\n" + line;
    return text;
}

// Wires named one by one under the caution of long segments, before the
// rest are counted.
constexpr std::size_t kLongSegmentWiresNamed = 5;

// Whether segments of this length (in wavelengths) are longer than the
// method carries: longer than kLongSegmentWavelengths as the messages show
// the length, to three digits; the limit is known to two.
bool LongerThanMethodCarries(double wavelengths) {
    return std::strtod(FormatText("%.3g", wavelengths).c_str(), nullptr) > kLongSegmentWavelengths;
}

// The wires whose segments are longer than the method carries at the
// highest frequency of the run (frequency, Hz; sweep: the run has lower
// ones), in the order of the model, each with the length of its segments
// (m).
struct LongSegments {
    double frequency = 0.0;
    bool sweep = false;
    std::vector<std::pair<std::string, double>> wires;
};

// The judgment of long segments, made once for the run (on the first call,
// when the cautions are shown before the solve) and kept for the Error line
// after it, so that both name the same wires.
const LongSegments& LongSegmentJudgment(const DeckReport& report) {
    static LongSegments judged;
    static bool made = false;
    if (made) return judged;
    made = true;
    const Configuration& c = EMSetup::Config;
    if (c.NFreq == 0) return judged;
    judged.frequency = *std::max_element(c.FreqList, c.FreqList + c.NFreq);
    for (WORD k = 0; k < c.NFreq; ++k) judged.sweep = judged.sweep || c.FreqList[k] != judged.frequency;
    const double wavelength = WavelengthAt(judged.frequency);
    for (const auto& wire : report.wireSegments)
        if (LongerThanMethodCarries(wire.second / wavelength)) judged.wires.push_back(wire);
    return judged;
}

// The caution for the wires whose segments are longer than the method
// carries at the highest frequency of the run (LongSegmentJudgment), where
// the power check may still pass while the currents are far off (a
// one-segment wire of two wavelengths beside a fed wire changes its input
// impedance by some 200 ohms): each named by its card line with its segment
// length, the first few, and a count of the rest. Empty when there is none.
std::vector<std::string> LongSegmentCaution(const DeckReport& report) {
    const LongSegments& judged = LongSegmentJudgment(report);
    std::vector<std::string> lines;
    const double fmax = judged.frequency;
    const double wavelength = WavelengthAt(fmax);
    const bool sweep = judged.sweep;
    std::size_t more = 0;
    for (const auto& [wire, length] : judged.wires) {
        if (lines.size() == kLongSegmentWiresNamed) {
            ++more;
            continue;
        }
        lines.push_back(wire +
                        FormatText(" has segments of %.3g m, %.3g wavelength at %g MHz", length,
                                   length / wavelength, fmax * 1e-6) +
                        (sweep ? ", the highest frequency of the run" : "") +
                        FormatPointText(": longer than the method carries (about %g wavelength), so that its "
                                        "currents and the figures may be far off even where the power check "
                                        "passes. Use shorter segments.",
                                        kLongSegmentWavelengths));
    }
    if (more > 0)
        lines.push_back(FormatPointText("And %zu more wire%s ha%s segments longer than %g wavelength at ",
                                        more, more == 1 ? "" : "s", more == 1 ? "s" : "ve",
                                        kLongSegmentWavelengths) +
                        FormatText("%g MHz.", fmax * 1e-6));
    return lines;
}

// Load lines named one by one where loads give power, before the rest are
// counted.
constexpr std::size_t kLoadLinesNamed = 5;

// The card lines of the loads, in line order: "Line 5" or "Lines 5 and 7",
// the first few, and a count of the rest. A load that stands for loads of
// wires lying on each other has the line of each. Empty when none is known.
std::string LoadLinesText(const std::vector<const Load*>& loads, const DeckReport& report) {
    std::vector<long long> lines;
    for (const Load* load : loads)
        for (const auto& [known, line] : report.loadLines)
            if (known == load && line > 0) lines.push_back(line);
    std::sort(lines.begin(), lines.end());
    lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
    if (lines.empty()) return std::string();
    std::string text = lines.size() == 1 ? "Line " : "Lines ";
    const std::size_t named = std::min(lines.size(), kLoadLinesNamed);
    for (std::size_t i = 0; i < named; ++i) {
        if (i > 0) text += i + 1 == named && lines.size() == named ? " and " : ", ";
        text += std::to_string(lines[i]);
    }
    if (lines.size() > named) text += FormatText(" and %zu more", lines.size() - named);
    return text;
}

// The caution for loads of a resistance below zero, which give power at
// every frequency whatever the power check finds; empty without one.
std::string GivingLoadsCaution(const DeckReport& report) {
    const std::string lines = LoadLinesText(report.loadsGivingPower, report);
    if (lines.empty()) return lines;
    return lines +
           (lines.rfind("Lines ", 0) == 0 ? ": the loads (LD) have a resistance below zero: they give power"
                                          : ": the load (LD) has a resistance below zero: it gives power") +
           " instead of taking it, so the efficiency may exceed 100 % and the gain the directivity, which no "
           "passive antenna reaches.";
}

// What the model as read asks the user to look at, though it is solved as
// it stands: wires that lie on each other, loads that give power, segments
// too long for the method. The run goes on and its status is not changed.
// The caution of structures low over the ground follows the solve
// (GroundCaution).
void ShowCautions(const DeckReport& report) {
    std::vector<std::string> lines = report.cautions;
    const std::string giving = GivingLoadsCaution(report);
    if (!giving.empty()) lines.push_back(giving);
    for (const std::string& line : LongSegmentCaution(report)) lines.push_back(line);
    if (lines.empty()) return;
    std::string text = "\nCAUTION\n----------------------------";
    for (const std::string& line : lines) text += "\n" + line;
    ConsoleLine(text);
}

// The caution of structures low over a ground of perfect image, once the
// currents are solved: the run goes on and its status is not changed.
void GroundCaution(const std::string& currentFile, const DeckReport& report) {
    JudgeStructureCurrents(currentFile, report);
    const std::string text = LowRaisedWire(report);
    if (!text.empty()) ConsoleLine("\nCAUTION\n----------------------------\n" + text);
}

// Whether the check found the pattern above or below a positive balance,
// which later frequencies name by their amount alone.
bool PatternFinding(PowerFault fault) {
    return fault == PowerFault::PatternAboveBalance || fault == PowerFault::PatternBelowBalance ||
           fault == PowerFault::PatternNextToNothing;
}

// What one failed frequency's power check found, after "At f MHz " or
// "at f MHz ", in the words of the criterion that failed. brief: the kind
// was named by the frequency before.
std::string PowerCheckFinding(const FrequencyPowerCheck& f, bool brief) {
    // The pattern's power as a share of the input power less the losses.
    const double share = f.Wpattern / (f.Win - f.Wloss);
    switch (f.fault) {
        case PowerFault::NotIntegrated:
            return "the radiated power cannot be integrated: the model (with its height above the ground) "
                   "spans too many wavelengths";
        case PowerFault::InputNotFinite:
            return "the input power is not a finite number";
        case PowerFault::LossNotFinite:
            return "the losses are not a finite number";
        case PowerFault::RadiatedNotFinite:
            return "the radiated power is not a finite number";
        case PowerFault::PatternNotFinite:
            return "the pattern's power is not a finite number";
        case PowerFault::InputNotPositive:
            return FormatText("the input power is %.3g W, not a positive power", f.Win);
        case PowerFault::LossAboveInput:
            return FormatText("the losses are %.3g %% of the input power", 100.0 * f.Wloss / f.Win);
        case PowerFault::LossBelowZero:
            return FormatText("the losses are %.3g %% of the input power, below zero: loads give power",
                              100.0 * f.Wloss / f.Win);
        case PowerFault::PatternWithoutBalance:
            return FormatText(
                "the pattern carries %.3g %% of the input power, where the losses take all of it",
                100.0 * f.Wpattern / f.Win);
        case PowerFault::PatternNextToNothing: {
            const std::string amount = FormatText("only %.3g", share);
            return brief ? amount + " of it"
                         : "the pattern carries " + amount + " of the input power less the losses";
        }
        case PowerFault::PatternAboveBalance:
        case PowerFault::PatternBelowBalance: {
            const std::string amount = f.fault == PowerFault::PatternAboveBalance
                                           ? FormatText("%.3g %% more", 100.0 * (share - 1.0))
                                           : FormatText("%.3g %% less", 100.0 * (1.0 - share));
            return brief ? amount : "the pattern carries " + amount + " power than the input less the losses";
        }
        case PowerFault::None:
            break;
    }
    // PowerRefusal words only the frequencies that failed.
    return std::string();
}

// The first failing frequencies, in the order of the sweep, are named one
// by one; the rest are counted.
constexpr std::size_t kFrequenciesNamed = 4;

// The card lines of the loads that gave power at the failing frequencies
// (whatever criterion failed: with them the input power may fall to zero
// or below, or the pattern carry more than the input), as LoadLinesText
// gives them.
std::string GivingLoadLines(const std::vector<const FrequencyPowerCheck*>& failed, const DeckReport& report) {
    std::vector<const Load*> loads;
    for (const FrequencyPowerCheck* f : failed)
        loads.insert(loads.end(), f->givingLoads.begin(), f->givingLoads.end());
    return LoadLinesText(loads, report);
}

// The model error of the frequencies whose power does not add up: each
// named with what its check found (the first few, and a count of the rest),
// the cause a user can act on (segments too long for the method, a raised
// wire low over a ground of perfect image), and what the other frequencies
// keep.
// farField: the run computed the pattern, whose figures the failing
// frequencies' rows lose; a run without one writes all of its results.
std::string PowerRefusal(const FarFieldChecks& checks, const DeckReport& report, bool farField) {
    std::string message = kMsgPowerInconsistent;
    std::vector<const FrequencyPowerCheck*> failed;
    for (const FrequencyPowerCheck& f : checks.frequencies)
        if (!f.passed) failed.push_back(&f);
    if (failed.empty()) return message;

    bool patternAbove = false;
    for (std::size_t i = 0; i < failed.size(); ++i) {
        const FrequencyPowerCheck& f = *failed[i];
        patternAbove = patternAbove || f.fault == PowerFault::PatternAboveBalance ||
                       f.fault == PowerFault::PatternWithoutBalance;
        if (i >= kFrequenciesNamed) continue;
        const bool brief = i > 0 && PatternFinding(f.fault) && PatternFinding(failed[i - 1]->fault);
        message += (i == 0 ? " At " : "; at ") +
                   static_cast<std::string>(FormatText("%g MHz ", f.frequency * 1e-6)) +
                   PowerCheckFinding(f, brief);
    }
    if (failed.size() > kFrequenciesNamed)
        message += FormatText("; and at %zu more frequenc%s", failed.size() - kFrequenciesNamed,
                              failed.size() - kFrequenciesNamed == 1 ? "y" : "ies");
    message += ".";

    // Loads that give power: a resistance below zero.
    const std::string giving = GivingLoadLines(failed, report);
    if (!giving.empty())
        message +=
            " " + giving +
            (giving.rfind("Lines ", 0) == 0
                 ? ": the loads (LD) have a resistance below zero, which gives power instead of taking it"
                 : ": the load (LD) has a resistance below zero, which gives power instead of taking it") +
            "; the power check holds for loads that take power.";

    // Segments too long for the method at the highest failing frequency:
    // the longest of the wires the caution named, where they are too long
    // there as well.
    double fmax = 0.0;
    for (const FrequencyPowerCheck* f : failed) fmax = std::max(fmax, f->frequency);
    const std::pair<std::string, double>* longest = nullptr;
    for (const auto& wire : LongSegmentJudgment(report).wires)
        if (longest == nullptr || wire.second > longest->second) longest = &wire;
    const double segment = longest != nullptr ? longest->second / WavelengthAt(fmax) : 0.0;
    if (longest != nullptr && LongerThanMethodCarries(segment))
        message += " " + longest->first + " has segments of " +
                   static_cast<std::string>(FormatText("%.3g", segment)) +
                   FormatText(" wavelength at %g MHz", fmax * 1e-6) +
                   FormatPointText(
                       ", longer than the method carries: from about %g wavelength "
                       "(%g on a wire of 21 segments, less on longer wires) the currents no longer "
                       "bring the input power to the pattern. Use shorter segments.",
                       kLongSegmentWavelengths, kLongSegmentWavelengths21);

    if (patternAbove && CurrentsOverPerfectImage()) {
        message += " " + PerfectImageText(report, false) +
                   ", which gives a low wire back more power than the soil does.";
        // Judged at the lowest failing frequency, where the soil departs
        // most from free space.
        double fmin = fmax;
        for (const FrequencyPowerCheck* f : failed) fmin = std::min(fmin, f->frequency);
        for (const std::string& line : StructureAdviceLines(NearGround(report, fmin, true, true), fmin))
            message += " " + line;
    }

    const std::size_t kept = checks.frequencies.size() - failed.size();
    if (!farField) {
        if (checks.frequencies.size() > 1)
            message += kept == 0
                           ? std::string(" No frequency passes the check; the results of each are written.")
                           : FormatText(
                                 " The results of every frequency are written; the other %zu "
                                 "frequenc%s pass%s the check.",
                                 kept, kept == 1 ? "y" : "ies", kept == 1 ? "es" : "");
        return message;
    }
    if (checks.frequencies.size() > 1)
        message += kept == 0 ? std::string(" No row of the CSV has pattern figures.")
                             : (failed.size() == 1 ? std::string(" Its row of the CSV has")
                                                   : std::string(" Their rows of the CSV have")) +
                                   FormatText(" no pattern figures; the other %zu frequenc%s keep%s theirs.",
                                              kept, kept == 1 ? "y" : "ies", kept == 1 ? "s" : "");
    return message;
}

// The frequencies, in the order of the sweep, whose pattern the power check
// of a run without a far field left out for one reason: the first few named
// ("7 MHz", "7, 7.2 and 7.4 MHz"), the rest counted.
std::string FrequencyListText(const std::vector<double>& frequencies) {
    std::string text;
    const std::size_t named = std::min(frequencies.size(), kFrequenciesNamed);
    for (std::size_t i = 0; i < named; ++i) {
        if (i > 0) text += i + 1 == named && frequencies.size() == named ? " and " : ", ";
        text += FormatText("%g", frequencies[i] * 1e-6);
    }
    text += " MHz";
    const std::size_t more = frequencies.size() - named;
    if (more > 0) text += FormatText(" and %zu more frequenc%s", more, more == 1 ? "y" : "ies");
    return text;
}

// The caution of a run without a far field whose power check left the
// pattern's power out at some frequency (empty when it left it out at none):
// there the check judges the input power and the losses alone, and a
// pattern that carries more or less than they leave passes unseen. One line
// for each reason, naming its frequencies.
std::string PatternLeftOutCaution(const FarFieldChecks& checks) {
    struct Reason {
        PatternPart part;
        const char* why;
    };
    static const Reason reasons[] = {
        {PatternPart::OverAllowance,
         "its rule would cost more than the solve of the frequency. A far-field run (an RP card) checks it"},
        {PatternPart::TooManyDirections,
         "the model, with its height above the ground, spans too many wavelengths for its rule"},
        {PatternPart::GroundNotCovered, "the far field over a finite ground slab is not computed"},
    };
    std::string text;
    for (const Reason& reason : reasons) {
        std::vector<double> frequencies;
        for (const FrequencyPowerCheck& f : checks.frequencies)
            if (f.pattern == reason.part) frequencies.push_back(f.frequency);
        if (frequencies.empty()) continue;
        text += "\nAt " + FrequencyListText(frequencies) +
                " the power check leaves out the pattern's power, checking the input power and the losses "
                "alone: " +
                reason.why + ".";
    }
    if (text.empty()) return text;
    return "\nCAUTION\n----------------------------" + text;
}

// What the closing line adds when the deck had lines reported above: the
// results follow the model as read, not the deck as written.
std::string AsReadNote(std::size_t reportedLines) {
    if (reportedLines == 0) return std::string();
    return " The results are for the model as read, not the deck as written: " +
           std::to_string(reportedLines) +
           (reportedLines == 1 ? " line was reported above." : " lines were reported above.");
}

std::string NameList(const std::vector<std::string>& paths) {
    std::string text;
    for (const std::string& p : paths) text += (text.empty() ? "'" : ", '") + p + "'";
    return text;
}

// What stopped the undoing of an interrupted replacement, and what the user
// can do about it.
void ReportRecoveryFailure(RecoverOutcome outcome, const std::string& base, const ResultSetFailure& failure) {
    const std::string advice = " Check the results beside the deck, then remove the journal";
    if (outcome == RecoverOutcome::Refused) {
        FailAndWait("Error: The journal of the results '" + failure.file + "' cannot be used (" +
                    failure.cause + ")." + advice + "." + kNothingChanged + kPressEnter);
    } else if (outcome == RecoverOutcome::Unrestorable) {
        std::string origins;
        if (!failure.fromEarlierRun.empty())
            origins += " From the earlier run: " + NameList(failure.fromEarlierRun) + ".";
        if (!failure.fromInterruptedRun.empty())
            origins += " From the interrupted run: " + NameList(failure.fromInterruptedRun) + ".";
        if (!failure.missing.empty()) origins += " Missing: " + NameList(failure.missing) + ".";
        FailAndWait("Error: The results of the earlier run cannot be restored: '" + failure.file +
                    "', the copy that an interrupted run kept of one of them, is missing." + origins +
                    " The files are left as they are." + advice + " '" + ResultJournal(base) + "'." +
                    kPressEnter);
    } else {
        FailAndWait("Error: Unable to put back the results of an interrupted run: '" + failure.file + "' (" +
                    failure.cause + ")." + kPressEnter);
    }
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

// Memory the run will hold at its peak: the impedance matrix (16 n^2 bytes
// for n complex unknowns) with the solver's vectors, or the field
// computation's grid, whichever is larger (the matrix is released first),
// and the work block that the LAPACK library maps for the factorisation and
// keeps to the end. Further threads are not counted: the run takes only those
// that the memory left can hold. `what` names the larger one for the message.
struct MemoryNeed {
    std::uint64_t unknowns = 0;
    std::uint64_t bytes = 0;
    std::string what;
};

MemoryNeed PeakMemory(double XQ) {
    const Configuration& c = EMSetup::Config;
    MemoryNeed need;
    std::uint64_t& n = need.unknowns;
    for (Wire* w = wirelist->location; w != nullptr; w = w->Next) n += w->Segments;
    for (Connection* j = connectlist->location; j != nullptr; j = j->Next) ++n;
    for (GNDConnection* g = gndconnectlist->location; g != nullptr; g = g->Next) ++n;
    need.bytes = 16 * n * n + 64 * n;
    need.what = "the impedance matrix of " + std::to_string(n) + " current unknowns";
    if (XQ == 1) {
        // Two complex pattern matrices, computed and then read back for the CSV.
        const std::uint64_t directions = std::uint64_t{PatternPhiCount(c)} * PatternThetaCount(c);
        if (2 * 16 * directions > need.bytes) {
            need.bytes = 2 * 16 * directions;
            need.what = "the far-field pattern of " + std::to_string(directions) + " directions";
        }
    } else if (XQ == 2) {
        // Three complex field components at every grid point.
        const std::uint64_t points = std::uint64_t{c.Nx} * c.Ny * c.Nz;
        if (3 * 16 * points > need.bytes) {
            need.bytes = 3 * 16 * points;
            need.what = "the near field at " + std::to_string(points) + " points";
        }
    }
    need.bytes += LapackWorkBytes();
    return need;
}

std::string Megabytes(std::uint64_t bytes) { return FormatText("%.0f MB", static_cast<double>(bytes) / 1e6); }

// What the memory a run may hold is, after "the N MB".
const char* MemoryBoundText(MemoryBound bound) {
    switch (bound) {
        case MemoryBound::AddressSpace:
            return "that the process's address-space limit allows (ulimit -v)";
        case MemoryBound::Data:
            return "that the process's data-segment limit allows (ulimit -d)";
        default:
            return "of memory this machine has";
    }
}

void DiscardStaged(const std::vector<StagedResult>& staged) {
    for (const StagedResult& r : staged)
        if (!r.staged.empty() && FileExists(r.staged)) DeleteFileW(r.staged);
}

bool WriteSettings(int h) { return SaveConfig(h); }
bool WriteModel(int h) { return SaveWires(h, wirelist, translinelist, true); }

// Writes one snapshot to a staged file beside target.
template <typename Write>
bool StageSnapshot(const std::string& target, Write write, std::vector<StagedResult>& staged) {
    std::string temp;
    const int h = FileCreateBeside(target, temp);
    if (h < 0) return false;
    staged.push_back({target, temp});
    const bool ok = write(h);
    return FileClose(h) && ok;
}

bool StageCopy(const std::string& source, const std::string& target, std::vector<StagedResult>& staged) {
    std::string temp;
    if (!CopyFileBeside(source, target, temp)) return false;
    staged.push_back({target, temp});
    return true;
}

// The CSV summary, written from the working files to a staged file beside
// its own. False with the cause when it was due and could not be written;
// a run without it (an incident wave, no currents) stages nothing.
bool StageSummary(const std::string& tmp, const std::string& csv, std::vector<StagedResult>& staged,
                  std::string& cause) {
    const Configuration& c = EMSetup::Config;
    CsvStaging staging;
    if (c.IVComputed && !c.FarFieldComputed) {
        ExportInputImpedance(tmp + "current.tmp", csv, wirelist, connectlist, gndconnectlist, translinelist,
                             &staging);
    } else if (c.IVComputed && c.FarFieldComputed) {
        const char* const names[4] = {"current.tmp", "Ephi.tmp", "Etheta.tmp", "Poynting.tmp"};
        int h[4];
        for (int k = 0; k < 4; ++k) {
            h[k] = FileOpen(tmp + names[k], fmOpenRead);
            if (h[k] < 0 && staging.cause.empty())
                staging.cause = "'" + tmp + names[k] + "' cannot be opened: " + FileErrorText();
        }
        if (staging.cause.empty())
            ExportResults(h[0], h[1], h[2], h[3], csv, wirelist, connectlist, gndconnectlist, translinelist,
                          &staging, &patternFigures);
        for (int handle : h)
            if (handle >= 0) FileClose(handle);
    }
    if (!staging.staged.empty()) staged.push_back({csv, staging.staged});
    cause = staging.cause;
    return cause.empty();
}

// The results of the run, the CSV summary included, staged complete and then
// replaced as one set (engine/ResultSet.h): when any of them cannot be
// written whole or renamed into place, the earlier run's set stays whole.
// A result the run did not produce is removed with the set. Returns false
// after saying which file failed and why.
bool KeepResults(const std::string& tmp, const std::string& base) {
    const Configuration& c = EMSetup::Config;
    std::vector<StagedResult> staged;
    std::string failed;
    auto stage = [&](bool ok, const std::string& target) {
        if (!ok && failed.empty()) failed = target;
        return ok;
    };

    const std::string emm = base + ".emm";
    const std::string wre = base + ".wre";
    bool ok = stage(StageSnapshot(emm, WriteSettings, staged), emm) &&
              stage(StageSnapshot(wre, WriteModel, staged), wre);
    std::vector<std::pair<const char*, const char*>> copies;
    if (c.IVComputed) {
        copies.push_back({"current.tmp", ".cur"});
        if (c.FarFieldComputed) {
            copies.push_back({"Ephi.tmp", ".phi"});
            copies.push_back({"Etheta.tmp", ".the"});
            copies.push_back({"Poynting.tmp", ".pwr"});
        }
        if (c.EFieldComputed) copies.push_back({"Efield.tmp", ".nef"});
    }
    if (c.NGFComputed) copies.push_back({"ngf.tmp", ".ngf"});
    for (const auto& [temp, ext] : copies) {
        if (!ok) break;
        ok = stage(StageCopy(tmp + temp, base + ext, staged), base + ext);
    }
    std::string cause = ok ? std::string() : FileErrorText();
    const std::string csv = base + "_Results.csv";
    if (ok && !StageSummary(tmp, csv, staged, cause)) {
        ok = false;
        failed = csv;
    }
    if (!ok) {
        DiscardStaged(staged);
        FailAndWait("Error: Unable to write the result file '" + failed + "' (" + cause + ")." +
                    kOldResultsKept + kPressEnter);
        return false;
    }

    // Every result name of the deck: the new file, or none.
    std::vector<StagedResult> set;
    for (const char* suffix : kResultSuffixes) {
        StagedResult r{base + suffix, ""};
        for (const StagedResult& s : staged)
            if (s.target == r.target) r.staged = s.staged;
        set.push_back(r);
    }
    ResultSetFailure failure;
    const ReplaceOutcome outcome = ReplaceResults(base, set, failure);
    if (outcome == ReplaceOutcome::Replaced) return true;
    DiscardStaged(staged);
    if (outcome == ReplaceOutcome::Failed) {
        if (failure.restored)
            FailAndWait("Error: Unable to replace the result file '" + failure.file + "' (" + failure.cause +
                        ")." + kOldResultsKept + kPressEnter);
        else
            FailAndWait("Error: Unable to put back the earlier result file '" + failure.file + "' (" +
                        failure.cause + "). The next run of this deck puts it back." + kPressEnter);
    }
    return false;
}

// The computations, from the port update to the CSV summary. A working file
// that cannot be created or written whole ends the run there, with every
// file beside the deck as the earlier run left it.
void Compute(const std::string& tmp, const std::string& deckPath, double XQ, std::size_t reportedLines,
             const DeckReport& report) {
    Configuration& c = EMSetup::Config;
    UpdateTLPorts(wirelist, translinelist);

    int iFileCurrent = CreateWorkFile(tmp + "current.tmp");
    if (iFileCurrent < 0) return;
    int iFileNGF = -1;
    if (c.NGFComputed)
        iFileNGF = OpenOrReport(tmp + "ngf.tmp");
    else if (c.bNGF)
        iFileNGF = CreateWorkFile(tmp + "ngf.tmp");

    ConsoleLine("Processing: Calculating the current distribution...");
    const TCurrentsOutcome outcome =
        RunCurrents(iFileCurrent, iFileNGF, wirelist, connectlist, gndconnectlist, translinelist);
    if (outcome == CURRENTS_WRITE_FAILED && !FileWriteLost(tmp + "current.tmp")) {
        // The handle was not one of this file (it could not be created).
        FailAndWait("Error: Unable to write the working file '" + tmp + "current.tmp'." + kOldResultsKept +
                    kPressEnter);
        return;
    }
    if (!WorkFilesWritten(tmp, {"current.tmp", "ngf.tmp"})) return;

    // A current or impedance that is not a finite number fails the run.
    const std::string nonFinite = c.IVComputed
                                      ? NonFiniteCurrentFigure(tmp + "current.tmp", wirelist, connectlist,
                                                               gndconnectlist, translinelist)
                                      : std::string();
    if (!nonFinite.empty()) {
        FailAndWait("Error: '" + deckPath + "' gives a " + nonFinite + " that is not a finite number." +
                    kPressEnter);
        c.IVComputed = false;
    } else if (c.IVComputed) {
        GroundCaution(tmp + "current.tmp", report);
        // A run without a far field checks the power of its currents all the
        // same, before it writes its figures: a frequency that fails keeps
        // its results, and the run fails.
        FarFieldChecks powerChecks;
        bool powerPassed = true;
        if (XQ != 1) {
            const int h = OpenOrReport(tmp + "current.tmp");
            if (h < 0) return;
            powerChecks = CheckCurrentsPower(h, wirelist, connectlist, gndconnectlist, translinelist);
            FileClose(h);
            const std::string leftOut = PatternLeftOutCaution(powerChecks);
            if (!leftOut.empty()) ConsoleLine(leftOut);
            for (const FrequencyPowerCheck& f : powerChecks.frequencies)
                powerPassed = powerPassed && f.passed;
        }
        // Without a field computation this is the closing line.
        const bool closing = XQ != 1 && XQ != 2;
        ConsoleLine("Completed: The current distribution has been successfully calculated." +
                    (closing && powerPassed ? AsReadNote(reportedLines) : std::string()) + "\n");
        if (closing && !powerPassed) FailAndWait(PowerRefusal(powerChecks, report, false) + kPressEnter);
        if (XQ == 1) {
            iFileCurrent = OpenOrReport(tmp + "current.tmp");
            if (iFileCurrent < 0) return;
            int iFileEphi = CreateWorkFile(tmp + "Ephi.tmp");
            int iFileEtheta = iFileEphi < 0 ? -1 : CreateWorkFile(tmp + "Etheta.tmp");
            int iFilePoynting = iFileEtheta < 0 ? -1 : CreateWorkFile(tmp + "Poynting.tmp");
            if (iFilePoynting < 0) {
                for (int h : {iFileCurrent, iFileEphi, iFileEtheta})
                    if (h >= 0) FileClose(h);
                return;
            }
            ConsoleLine("Processing: Calculating the far-field...");
            FarFieldChecks checks;
            RunFarField(iFileCurrent, iFileEphi, iFileEtheta, iFilePoynting, wirelist, connectlist,
                        gndconnectlist, translinelist, nullptr, &checks);
            if (!WorkFilesWritten(tmp, {"Ephi.tmp", "Etheta.tmp", "Poynting.tmp"})) return;
            // Each frequency is judged on its own: one that fails the power
            // check keeps its records but gives no pattern figures, and the
            // others keep theirs.
            bool allPassed = true;
            for (const FrequencyPowerCheck& f : checks.frequencies) {
                patternFigures.push_back(f.passed);
                allPassed = allPassed && f.passed;
            }
            c.FarFieldComputed = checks.recordsComplete;
            // So does a far-field figure that is not a finite number (a field
            // value anywhere, a figure of a frequency that passed the check).
            const std::string farNonFinite =
                c.FarFieldComputed
                    ? NonFiniteFarFieldFigure(tmp + "Ephi.tmp", tmp + "Etheta.tmp", tmp + "Poynting.tmp",
                                              translinelist, &patternFigures)
                    : std::string();
            if (!farNonFinite.empty()) {
                const bool vowel = std::strchr("aeiouAEIOU", farNonFinite.front()) != nullptr;
                FailAndWait("Error: '" + deckPath + "' gives " + (vowel ? "an " : "a ") + farNonFinite +
                            " that is not a finite number." + kPressEnter);
                c.FarFieldComputed = false;
            } else if (!c.FarFieldComputed) {
                FailAndWait(std::string(kMsgPowerInconsistent) + kPressEnter);
            } else if (allPassed) {
                ConsoleLine("Completed: The far-field has been successfully calculated." +
                            AsReadNote(reportedLines));
            } else {
                FailAndWait(PowerRefusal(checks, report, true) + kPressEnter);
            }
        } else if (XQ == 2) {
            iFileCurrent = OpenOrReport(tmp + "current.tmp");
            if (iFileCurrent < 0) return;
            int iFileEField = CreateWorkFile(tmp + "Efield.tmp");
            if (iFileEField < 0) {
                FileClose(iFileCurrent);
                return;
            }
            ConsoleLine("Processing: Calculating the near E-field...");
            // A near-field value that is not a finite number fails the run too.
            std::string nearNonFinite;
            RunEField(iFileCurrent, iFileEField, wirelist, connectlist, gndconnectlist, translinelist,
                      &nearNonFinite);
            if (!WorkFilesWritten(tmp, {"Efield.tmp"})) return;
            if (!nearNonFinite.empty())
                ConsoleLine("Error: '" + deckPath + "' gives a " + nearNonFinite +
                            " that is not a finite number.");
            if (!c.EFieldComputed)
                FailAndWait(std::string(kMsgNearFieldFailed) + kPressEnter);
            else if (!powerPassed)
                FailAndWait(PowerRefusal(powerChecks, report, false) + kPressEnter);
            else
                ConsoleLine("Completed: The near E-field has been successfully calculated." +
                            AsReadNote(reportedLines));
        }
    } else if (outcome != CURRENTS_REFUSED) {
        // A refusal has said why already; anything else left the matrix unsolved.
        FailAndWait(std::string(kMsgSingular) + kPressEnter);
    }

    runStatus.resultsWritten = KeepResults(tmp, ResultBaseName(deckPath));
}

// From the deck path to the clean-up, in the working directory workDir.
void Run(const std::string& workDir, const DeckPathLine& pathLine) {
    const std::string tmp = workDir + "/";
    RemoveTempFiles(workDir);

    if (!pathLine.found) {
        FailAndWait(std::string(kMsgNoPathFile) + " in the working folder '" + Printable(workDir) + "' (" +
                    pathLine.cause + ")." + kPressEnter);
        return;
    }
    const std::string& deckPath = pathLine.path;
    const int iFileHandle = pathLine.usable ? FileOpen(deckPath, fmOpenRead) : -1;
    if (iFileHandle < 0) {
        const std::string cause = pathLine.usable ? FileErrorText() : "a control character in the path";
        FailAndWait(std::string(kMsgNoDeck) + " Path: '" + Printable(deckPath) + "' (" + cause + ")." +
                    kPressEnter);
        return;
    }
    // One run at a time writes a set of result names, whatever its working
    // folder and however its deck is named or saved (an editor that writes a
    // new file over the deck, ant.nec beside ant.NEC): the lock file beside
    // the results guards them. It is held until the process ends.
    const std::string base = ResultBaseName(deckPath);
    if (LockFile(ResultLock(base)) < 0) {
        FileClose(iFileHandle);
        FailAndWait("Error: Unable to lock the results '" + base + "' with '" + ResultLock(base) + "' (" +
                    (FileLockBusy() ? std::string("another run with the same result files is using them")
                                    : FileErrorText()) +
                    ")." + kNothingChanged + kPressEnter);
        return;
    }
    // A replacement of results that a kill interrupted is undone first.
    ResultSetFailure failure;
    const RecoverOutcome recovered = RecoverResults(base, failure);
    if (recovered != RecoverOutcome::Recovered) {
        FileClose(iFileHandle);
        ReportRecoveryFailure(recovered, base, failure);
        return;
    }

    ControlValues v;
    AnsiString CMlines;
    bool FlagWireAdded = false;
    DeckReport deckReport;
    const bool deckErrors = ImportWiresNEC(
        iFileHandle, wirelist, connectlist, translinelist, CMlines, FlagWireAdded, v.FreqType, v.FreqSteps,
        v.Freq, v.FreqInc, v.GE, v.GNtype, v.GNscreen, v.Epsilon, v.Sigma, v.RadialsLength, v.RadialsRadius,
        v.RP, v.Ntheta, v.Nphi, v.Theta0, v.Phi0, v.ThetaInc, v.PhiInc, v.Rdist, v.XQ, &deckReport);
    FileClose(iFileHandle);
    // A deck error also drops every transmission line, so the report is
    // shown rather than left in the comment text.
    if (deckErrors) ShowImportErrors(CMlines);
    ShowNotBuilt(deckReport.notBuilt);
    // The lines reported about the deck, which the results do not follow:
    // the entries of the error report and the lines not built. The closing
    // line counts them, and results written for such a deck end with status 2.
    const std::size_t reportedLines = deckReport.errorLines + deckReport.notBuilt.size();
    runStatus.deckLinesReported = deckErrors || reportedLines > 0;
    ApplySetup(v.FreqType, v.FreqSteps, v.Freq, v.FreqInc, v.GE, v.GNtype, v.GNscreen, v.Epsilon, v.Sigma,
               v.RadialsLength, v.RadialsRadius, v.RP, v.Ntheta, v.Nphi, v.Theta0, v.Phi0, v.ThetaInc,
               v.PhiInc, v.Rdist);
    ShowCautions(deckReport);

    bool groundJunctionsBuilt = true;
    if (EMSetup::Config.tground != NONEGND) {
        gndconnectlist->Clear();
        groundJunctionsBuilt = wirelist->AddAllGNDConnect(gndconnectlist);
    }

    if (!groundJunctionsBuilt) {
        FailAndWait(kMsgTooManyGroundJunctions);
    } else if (wirelist->location == nullptr) {
        FailAndWait(kMsgNoWires);
    } else if (!ModelIsExcited()) {
        FailAndWait(kMsgNoSources);
    } else if (!deckReport.refusal.empty()) {
        // A model without a solution is not solved: no result is written.
        FailAndWait("Error: " + deckReport.refusal + kPressEnter);
    } else {
        const MemoryNeed need = PeakMemory(v.XQ);
        const UsableMemory usable = UsableMemoryLimit();
        // A model past the records' unknown count is refused by the solver in its own words.
        if (need.unknowns <= kMaxUnknowns && usable.bytes != 0 && need.bytes > usable.bytes) {
            FailAndWait("Error: The run needs about " + Megabytes(need.bytes) + " of memory for " +
                        need.what + ", more than the " + Megabytes(usable.bytes) + " " +
                        MemoryBoundText(usable.bound) + "." + kPressEnter);
        } else {
            ReserveLapackWork();
            Compute(tmp, deckPath, v.XQ, reportedLines, deckReport);
        }
    }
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
    // The process keeps the C locale: every figure on the console is written
    // with ".", as the deck is read. Only the CSV takes the user's decimal
    // separator (see CsvSummary).
    wirelist->connectlist = connectlist;
    SetConfigDefaults();

    // Without its own directory the run has nowhere to put its files: it
    // touches none.
    std::string workDir, cause;
    if (!WorkingDirectory(workDir, cause)) {
        FailAndWait("Error: Unable to determine the working directory (" + cause + ")." + kPressEnter);
        return ExitStatus();
    }

    // One run at a time in a working folder: its working files have fixed
    // names. The lock is held until the process ends; a run that cannot take
    // it leaves every file alone.
    if (LockPath(workDir) < 0) {
        FailAndWait("Error: Unable to lock the working folder '" + workDir + "' (" +
                    (FileLockBusy() ? std::string("another run is using it") : FileErrorText()) + ")." +
                    kNothingChanged + kPressEnter);
        return ExitStatus();
    }

    // The path file is read before any working file is removed: a deck saved
    // under a working file's name would be deleted by the run it starts.
    const DeckPathLine pathLine = ReadDeckPath(workDir + "/input_file_path.txt");
    if (pathLine.usable) {
        const std::string working = WorkingFileNamed(workDir, pathLine.path);
        if (!working.empty()) {
            FailAndWait("Error: The deck '" + pathLine.path +
                        "' named in 'input_file_path.txt' is the working file '" + working +
                        "', which every run in this folder deletes. Give the deck another name." +
                        kNothingChanged + kPressEnter);
            return ExitStatus();
        }
    }

    // Every way out removes the temporary files: also an allocation failure,
    // which ends the process at once, and SIGTERM, SIGINT or SIGHUP.
    InstallInterruptCleanup();
    for (const char* name : TempFileNames) RemoveOnInterrupt(workDir + "/" + name);
    runWorkDir = new std::string(workDir);
    std::atexit(RemoveTempFilesAtExit);
    try {
        Run(workDir, pathLine);
    } catch (const std::bad_alloc&) {
        ErrorMsg("Allocation failure: not enough memory for the run");
    } catch (const std::length_error&) {
        ErrorMsg("Allocation failure: not enough memory for the run");
    }
    RemoveTempFiles(workDir);
    return ExitStatus();
}
