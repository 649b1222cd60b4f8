#include "support/TestSupport.h"

#include <sys/wait.h>
#include <unistd.h>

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

}  // namespace zt
