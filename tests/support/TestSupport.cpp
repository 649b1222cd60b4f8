#include "support/TestSupport.h"

#include <sys/wait.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

namespace zt {

TempDir::TempDir() {
    std::random_device rd;
    for (int attempt = 0; attempt < 100; ++attempt) {
        auto p = std::filesystem::temp_directory_path() / ("zelnor-test-" + std::to_string(rd()));
        if (std::filesystem::create_directory(p)) {
            path_ = p;
            return;
        }
    }
    throw std::runtime_error("cannot create a temporary folder");
}

TempDir::~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

namespace {

bool NumericLocaleHasDecimalComma(const char* name) {
    return std::setlocale(LC_NUMERIC, name) != nullptr && std::localeconv()->decimal_point[0] == ',';
}

}  // namespace

CommaLocale::CommaLocale(const std::filesystem::path& scratch) {
    if (const char* old = std::getenv("LOCPATH")) oldLocPath_ = old;
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "de_DE"})
        if (NumericLocaleHasDecimalComma(name)) {
            active_ = true;
            return;
        }
    // localedef -c writes the locale despite warnings and then exits 1: the
    // locale itself is the test.
    const std::string cmd =
        "localedef -c -i de_DE -f UTF-8 '" + (scratch / "de_DE.UTF-8").string() + "' >/dev/null 2>&1";
    if (std::system(cmd.c_str()) == -1) return;
    setenv("LOCPATH", scratch.c_str(), 1);
    active_ = NumericLocaleHasDecimalComma("de_DE.UTF-8");
    if (!active_) std::setlocale(LC_NUMERIC, "C");
}

CommaLocale::~CommaLocale() {
    std::setlocale(LC_NUMERIC, "C");
    if (oldLocPath_)
        setenv("LOCPATH", oldLocPath_->c_str(), 1);
    else
        unsetenv("LOCPATH");
}

RunResult RunEngine(const std::filesystem::path& dir) {
    const std::string out = dir.string() + ".stdout";
    const std::string err = dir.string() + ".stderr";
    RunResult r;
    const pid_t pid = fork();
    if (pid == 0) {
        if (chdir(dir.c_str()) != 0) _exit(127);
        if (!freopen("/dev/null", "r", stdin)) _exit(127);
        if (!freopen(out.c_str(), "w", stdout)) _exit(127);
        if (!freopen(err.c_str(), "w", stderr)) _exit(127);
        setenv("LC_ALL", "C", 1);
        execl(ZELNOR_BIN, ZELNOR_BIN, static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = ReadFile(out);
    r.err = ReadFile(err);
    std::filesystem::remove(out);
    std::filesystem::remove(err);
    return r;
}

void WriteFile(const std::filesystem::path& path, const std::string& text) {
    std::ofstream f(path, std::ios::binary);
    f << text;
}

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream f(path, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

void SetupDeck(const std::filesystem::path& dir, const std::filesystem::path& deck, const std::string& text) {
    WriteFile(deck, text);
    WriteFile(dir / "input_file_path.txt", deck.string() + "\n");
}

unsigned long long MappedKilobytes() {
    unsigned long long kb = 0;
    if (std::FILE* status = std::fopen("/proc/self/status", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, status) != nullptr)
            if (std::sscanf(line, "VmSize: %llu kB", &kb) == 1) break;
        std::fclose(status);
    }
    return kb;
}

}  // namespace zt
