#pragma once
// Helpers for tests that run the engine as a process in a scratch folder.
#include <complex>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/Complex.h"

namespace zt {

// Whether the tests run under a sanitizer (AddressSanitizer, whose shadow
// memory needs an unlimited address space, or ThreadSanitizer, whose shadow
// is mapped up front and whose runtime maps more as threads start, or
// UndefinedBehaviorSanitizer built with them): tests that limit the address
// space skip then. The build defines ZELNOR_SANITIZED for every sanitizer.
#if defined(ZELNOR_SANITIZED) || defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr bool kSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
inline constexpr bool kSanitizer = true;
#else
inline constexpr bool kSanitizer = false;
#endif
#else
inline constexpr bool kSanitizer = false;
#endif

// A fresh empty folder under the system temp folder, removed on destruction.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

// Switches LC_NUMERIC to a locale whose decimal separator is "," for the life
// of the object: an installed one, or else one compiled into the scratch
// folder from the system's locale sources. The environment's LC_ALL names it
// too, as a user's shell would. Back to "C" (and the environment as it was)
// on destruction.
class CommaLocale {
public:
    explicit CommaLocale(const std::filesystem::path& scratch);
    ~CommaLocale();
    CommaLocale(const CommaLocale&) = delete;
    CommaLocale& operator=(const CommaLocale&) = delete;
    // False when no such locale could be had (the numeric locale is then "C").
    bool active() const { return active_; }
    // The locale's name, for LC_ALL; empty when not active.
    const std::string& name() const { return name_; }

private:
    bool active_ = false;
    std::string name_;
    std::optional<std::string> oldLocPath_;
    std::optional<std::string> oldLcAll_;
};

// The address space this process has mapped (VmSize of /proc/self/status),
// in kB; 0 when it cannot be read.
unsigned long long MappedKilobytes();

struct RunResult {
    int exitCode = -1;
    std::string out;        // standard output
    std::string err;        // standard error
    bool timedOut = false;  // stopped at its time limit (exitCode -1)
};

// Runs the built engine in dir with standard input from /dev/null and LC_ALL=C
// (or LC_ALL=locale). With a time limit (seconds, > 0) a run that has not
// ended by then is killed: a run that would never end fails the test instead
// of holding it.
RunResult RunEngine(const std::filesystem::path& dir, double timeLimit = 0.0,
                    const std::string& locale = "C");

// Ends the test process with a message when the object outlives its time
// limit (seconds): an in-process computation that would never end fails its
// test instead of holding the suite. Destroy it when the computation is done.
class Deadline {
public:
    Deadline(double seconds, std::string what);
    ~Deadline();
    Deadline(const Deadline&) = delete;
    Deadline& operator=(const Deadline&) = delete;

private:
    struct State;
    State* state_;
};

// Runs the built engine as RunEngine does with OMP_NUM_THREADS set to threads
// and OPENBLAS_NUM_THREADS unset, so that the thread count is the one given
// (or fewer when fewer processors are idle).
RunResult RunEngineOnThreads(const std::filesystem::path& dir, unsigned threads);

// LAPACK's own factorisation (zgetrf on one thread) of the column-major
// matrix a of order n, as the pack reads a row-major block; pivots 1-based.
// Returns its info.
int LapackFactor(std::vector<dComplex>& a, std::size_t n, std::vector<int>& ipiv);

// ||P A - L U||_F / ||A||_F for the column-major matrix a of order n and the
// factors lu with their 1-based pivots (row i swapped with ipiv[i] - 1 in turn).
double LuResidual(const std::vector<dComplex>& a, const std::vector<dComplex>& lu,
                  const std::vector<int>& ipiv, std::size_t n);

void WriteFile(const std::filesystem::path& path, const std::string& text);
std::string ReadFile(const std::filesystem::path& path);

// The currents of every record of a .cur file given as its bytes, in the
// order of the records (one per frequency): each record is a 16-bit row
// count, a 16-bit column count and the frequency as a double, then its rows
// as pairs of doubles (real, imaginary). A record cut short keeps the rows
// it holds whole.
std::vector<std::vector<std::complex<double>>> CurrentRecords(const std::string& bytes);

// The lines of a text that end in a line feed, without it.
std::vector<std::string> TextLines(const std::string& text);

// The cells of one line of the CSV summary, split at ";" (the line's own
// closing ";" leaves no empty cell).
std::vector<std::string> CsvCells(const std::string& line);

// Writes input_file_path.txt in dir naming deck, and the deck text itself.
void SetupDeck(const std::filesystem::path& dir, const std::filesystem::path& deck, const std::string& text);

}  // namespace zt
