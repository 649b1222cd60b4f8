#include "engine/Driver.h"

#include <clocale>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "engine/Configuration.h"
#include "platform/Console.h"
#include "platform/FileIO.h"

const char* const TempFileNames[7] = {"current.tmp", "Ephi.tmp",   "Etheta.tmp", "Poynting.tmp",
                                      "ngf.tmp",     "Efield.tmp", "Hfield.tmp"};

namespace {

const char* const kMsgNoPathFile = "Error: Unable to open 'input_file_path.txt'.\nPress Enter to close...";
const char* const kMsgNoDeck =
    "Error: Unable to open the .NEC input file specified in 'input_file_path.txt'.\nPress Enter to close...";

void FailAndWait(const char* message) {
    ConsoleLine(message);
    WaitForEnter();
}

// Removes every temporary file of the working directory that exists; a file
// that exists but cannot be removed is reported rather than silently kept.
void RemoveTempFiles(const std::string& workDir) {
    for (const char* name : TempFileNames) {
        const std::string path = workDir + "/" + name;
        if (FileExists(path) && !DeleteFileW(path)) ConsoleLine("Error: Unable to delete '" + path + "'.");
    }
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

}  // namespace

std::string ResultBaseName(const std::string& deckPath) {
    const auto slash = deckPath.find_last_of('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    std::string dir = deckPath.substr(0, nameStart);
    std::string name = deckPath.substr(nameStart);
    for (const char* ext : {".NEC", ".nec"}) {
        const auto at = name.find(ext);
        if (at != std::string::npos) name.erase(at, 4);
    }
    return dir + name;
}

int RunEngineDriver() {
    // Formatted numbers (the CSV above all) follow the user's locale.
    std::setlocale(LC_NUMERIC, "");
    SetConfigDefaults();

    std::error_code ec;
    const std::string workDir = std::filesystem::current_path(ec).string();
    RemoveTempFiles(workDir);

    std::string deckPath;
    if (!ReadDeckPath(workDir + "/input_file_path.txt", deckPath)) {
        FailAndWait(kMsgNoPathFile);
    } else {
        const int iFileHandle = FileExists(deckPath) ? FileOpen(deckPath, fmOpenRead) : -1;
        if (iFileHandle < 0) {
            FailAndWait(kMsgNoDeck);
        } else {
            FileClose(iFileHandle);
        }
    }

    RemoveTempFiles(workDir);
    return 0;
}
