/*
 * Helpers for tests that drive the engine: a randomly named scratch folder removed with its
 * contents, a numeric locale with a decimal comma, the engine run as a child process with its
 * output captured and an optional kill at a time limit, a watchdog thread that ends the process, a
 * one-thread LAPACK factorisation with its residual, and readers for files, .cur records, lines
 * and CSV cells. RunEngineOnThreads wraps RunEngine, setting the thread variables for the child
 * and putting them back afterwards. CommaLocale changes the process-wide numeric locale and
 * LC_ALL, so it must be destroyed before later code relies on "C".
 */
#include "support/TestSupport.h"

#include <dlfcn.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <clocale>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <random>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <utility>

namespace zt {

TempDir::TempDir() {
    std::random_device rd;
    // create_directory returns false when the name already exists, so another random number is
    // tried; after 100 such clashes the constructor throws.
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
    // The error_code overload keeps the destructor from throwing; a folder that cannot be removed
    // is left behind.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

namespace {

bool NumericLocaleHasDecimalComma(const char* name) {
    // setlocale both tries and switches: a name that is not installed returns null and leaves the
    // numeric locale as it was.
    return std::setlocale(LC_NUMERIC, name) != nullptr && std::localeconv()->decimal_point[0] == ',';
}

}  // namespace

CommaLocale::CommaLocale(const std::filesystem::path& scratch) {
    // The environment is saved before any change so the destructor can put back exactly what was
    // there, set or unset.
    if (const char* old = std::getenv("LOCPATH")) oldLocPath_ = old;
    if (const char* old = std::getenv("LC_ALL")) oldLcAll_ = old;
    // The installed names are tried in order and the first whose decimal point is ',' wins.
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "de_DE"})
        if (NumericLocaleHasDecimalComma(name)) {
            active_ = true;
            name_ = name;
            setenv("LC_ALL", name, 1);
            return;
        }
    // localedef -c writes the locale despite warnings and then exits 1: the
    // locale itself is the test.
    const std::string cmd =
        "localedef -c -i de_DE -f UTF-8 '" + (scratch / "de_DE.UTF-8").string() + "' >/dev/null 2>&1";
    // Only a shell that cannot start stops here; whether localedef produced a usable locale is
    // decided by loading it below.
    if (std::system(cmd.c_str()) == -1) return;
    // LOCPATH makes setlocale look for de_DE.UTF-8 in the scratch folder.
    setenv("LOCPATH", scratch.c_str(), 1);
    active_ = NumericLocaleHasDecimalComma("de_DE.UTF-8");
    if (!active_) {
        std::setlocale(LC_NUMERIC, "C");
        return;
    }
    name_ = "de_DE.UTF-8";
    setenv("LC_ALL", name_.c_str(), 1);
}

CommaLocale::~CommaLocale() {
    std::setlocale(LC_NUMERIC, "C");
    if (oldLcAll_)
        setenv("LC_ALL", oldLcAll_->c_str(), 1);
    else
        unsetenv("LC_ALL");
    if (oldLocPath_)
        setenv("LOCPATH", oldLocPath_->c_str(), 1);
    else
        unsetenv("LOCPATH");
}

// The capture files sit next to dir, outside the folder the engine runs in.
RunResult RunEngine(const std::filesystem::path& dir, double timeLimit, const std::string& locale) {
    const std::string out = dir.string() + ".stdout";
    const std::string err = dir.string() + ".stderr";
    RunResult r;
    const pid_t pid = fork();
    // In the child, exit code 127 marks a failed folder change, redirect or exec; _exit skips the
    // parent's copied stdio buffers and atexit handlers.
    if (pid == 0) {
        if (chdir(dir.c_str()) != 0) _exit(127);
        if (!freopen("/dev/null", "r", stdin)) _exit(127);
        if (!freopen(out.c_str(), "w", stdout)) _exit(127);
        if (!freopen(err.c_str(), "w", stderr)) _exit(127);
        setenv("LC_ALL", locale.c_str(), 1);
        execl(ZELNOR_BIN, ZELNOR_BIN, static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    if (timeLimit > 0.0) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeLimit);
        // WNOHANG polls every 5 ms; on reaching the limit the child is killed with SIGKILL and
        // then reaped with a blocking wait.
        while (waitpid(pid, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() >= end) {
                kill(pid, SIGKILL);
                waitpid(pid, &status, 0);
                r.timedOut = true;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    } else {
        waitpid(pid, &status, 0);
    }
    // A run killed by a signal or at the time limit reports -1.
    r.exitCode = WIFEXITED(status) && !r.timedOut ? WEXITSTATUS(status) : -1;
    r.out = ReadFile(out);
    r.err = ReadFile(err);
    std::filesystem::remove(out);
    std::filesystem::remove(err);
    return r;
}

// Shared by the object and its watch thread through one pointer; the destructor frees it only
// after the thread has joined.
struct Deadline::State {
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    std::thread watch;
};

Deadline::Deadline(double seconds, std::string what) : state_(new State) {
    state_->watch = std::thread([state = state_, seconds, what = std::move(what)] {
        std::unique_lock<std::mutex> lock(state->mutex);
        // The predicate covers spurious wakeups and a finish signalled before the wait starts; on
        // timeout _Exit ends the process without running destructors.
        if (!state->done.wait_for(lock, std::chrono::duration<double>(seconds),
                                  [state] { return state->finished; })) {
            std::fprintf(stderr, "%s did not end within %g s\n", what.c_str(), seconds);
            std::fflush(stderr);
            std::_Exit(1);
        }
    });
}

Deadline::~Deadline() {
    {
        std::lock_guard<std::mutex> lock(state_->mutex);
        // finished is set under the lock so the waiting thread cannot miss it between testing the
        // predicate and sleeping.
        state_->finished = true;
    }
    state_->done.notify_one();
    state_->watch.join();
    delete state_;
}

RunResult RunEngineOnThreads(const std::filesystem::path& dir, unsigned threads) {
    auto saved = [](const char* name) -> std::optional<std::string> {
        const char* v = std::getenv(name);
        return v != nullptr ? std::optional<std::string>(v) : std::nullopt;
    };
    auto restore = [](const char* name, const std::optional<std::string>& v) {
        if (v)
            setenv(name, v->c_str(), 1);
        else
            unsetenv(name);
    };
    const std::optional<std::string> omp = saved("OMP_NUM_THREADS"), blas = saved("OPENBLAS_NUM_THREADS");
    setenv("OMP_NUM_THREADS", std::to_string(threads).c_str(), 1);
    // With OPENBLAS_NUM_THREADS unset, OMP_NUM_THREADS alone sets the child's count.
    unsetenv("OPENBLAS_NUM_THREADS");
    RunResult r = RunEngine(dir);
    restore("OMP_NUM_THREADS", omp);
    restore("OPENBLAS_NUM_THREADS", blas);
    return r;
}

int LapackFactor(std::vector<dComplex>& a, std::size_t n, std::vector<int>& ipiv) {
    using Getrf = void (*)(const int*, const int*, void*, const int*, int*, int*);
    using SetThreads = void (*)(int);
    // static: the library is opened once per process and never closed; -1000 lies outside zgetrf's
    // own info values (0, a positive pivot index, or minus a bad argument's number).
    static void* lib = dlopen(ZELNOR_OPENBLAS, RTLD_NOW | RTLD_LOCAL);
    if (lib == nullptr) return -1000;
    const auto getrf = reinterpret_cast<Getrf>(dlsym(lib, "zgetrf_"));
    const auto threads = reinterpret_cast<SetThreads>(dlsym(lib, "openblas_set_num_threads"));
    if (getrf == nullptr || threads == nullptr) return -1000;
    threads(1);
    ipiv.assign(n, 0);
    const int N = static_cast<int>(n);
    int info = 0;
    // a is overwritten with L below the diagonal and U on and above it; info > 0 names a zero
    // diagonal element of U (1-based).
    getrf(&N, &N, a.data(), &N, ipiv.data(), &info);
    return info;
}

double LuResidual(const std::vector<dComplex>& a, const std::vector<dComplex>& lu,
                  const std::vector<int>& ipiv, std::size_t n) {
    std::vector<dComplex> r(a);
    // P A: the swaps in turn, on every column.
    for (std::size_t j = 0; j < n; j++)
        for (std::size_t i = 0; i < n; i++)
            std::swap(r[i + j * n], r[static_cast<std::size_t>(ipiv[i] - 1) + j * n]);
    // Less L U, column by column: column j of L U is the sum over p <= j of
    // column p of L (unit diagonal) times U(p, j).
    for (std::size_t j = 0; j < n; j++) {
        dComplex* col = r.data() + j * n;
        for (std::size_t p = 0; p <= j; p++) {
            const dComplex u = lu[p + j * n];
            // L has a unit diagonal, so row p of L times U(p, j) is just U(p, j).
            col[p] -= u;
            const dComplex* l = lu.data() + p * n;
            for (std::size_t i = p + 1; i < n; i++) col[i] -= l[i] * u;
        }
    }
    // Both sums are squared Frobenius norms, so the result is the relative residual; for a
    // factorisation correct to rounding it is near machine epsilon.
    double num = 0.0, den = 0.0;
    for (std::size_t k = 0; k < n * n; k++) {
        num += r[k].Re * r[k].Re + r[k].Im * r[k].Im;
        den += a[k].Re * a[k].Re + a[k].Im * a[k].Im;
    }
    return std::sqrt(num / den);
}

void WriteFile(const std::filesystem::path& path, const std::string& text) {
    // Binary mode writes the text byte for byte, with no line-end translation.
    std::ofstream f(path, std::ios::binary);
    f << text;
}

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream f(path, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

std::vector<std::vector<std::complex<double>>> CurrentRecords(const std::string& bytes) {
    // A 12-byte header (16-bit rows, 16-bit columns, double frequency; only rows is read, in host
    // byte order) then 16 bytes per row: a 2-row record takes 12 + 2 * 16 = 44 bytes.
    constexpr std::size_t kHeader = 12, kValue = 16;
    std::vector<std::vector<std::complex<double>>> records;
    std::size_t at = 0;
    while (at + kHeader <= bytes.size()) {
        std::uint16_t rows = 0;
        std::memcpy(&rows, bytes.data() + at, sizeof rows);
        at += kHeader;
        std::vector<std::complex<double>> v;
        for (std::size_t i = 0; i < rows && at + kValue <= bytes.size(); ++i, at += kValue) {
            double re = 0.0, im = 0.0;
            std::memcpy(&re, bytes.data() + at, sizeof re);
            std::memcpy(&im, bytes.data() + at + sizeof re, sizeof im);
            v.emplace_back(re, im);
        }
        records.push_back(std::move(v));
    }
    return records;
}

std::vector<std::string> TextLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t from = 0;
    // Text after the last line feed is dropped: "a\nb" gives just "a".
    for (std::size_t at; (at = text.find('\n', from)) != std::string::npos; from = at + 1)
        lines.push_back(text.substr(from, at - from));
    return lines;
}

std::vector<std::string> CsvCells(const std::string& line) {
    std::vector<std::string> cells;
    std::stringstream in(line);
    std::string cell;
    while (std::getline(in, cell, ';')) cells.push_back(cell);
    return cells;
}

void SetupDeck(const std::filesystem::path& dir, const std::filesystem::path& deck, const std::string& text) {
    // The deck is written first, then the one-line file that points the engine at it.
    WriteFile(deck, text);
    WriteFile(dir / "input_file_path.txt", deck.string() + "\n");
}

unsigned long long MappedKilobytes() {
    unsigned long long kb = 0;
    if (std::FILE* status = std::fopen("/proc/self/status", "r")) {
        char line[256];
        // Missing file or missing VmSize line leaves kb at 0.
        while (std::fgets(line, sizeof line, status) != nullptr)
            if (std::sscanf(line, "VmSize: %llu kB", &kb) == 1) break;
        std::fclose(status);
    }
    return kb;
}

}  // namespace zt
