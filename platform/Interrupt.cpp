#include "Interrupt.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <vector>

namespace {

// Idle: a signal cleans up and ends the process at once. Guarded: a step is
// running that must not be cut; a signal is noted (Pending) and acted on at
// the guard's end. Ending: the clean-up has begun; nothing may create a file.
enum State : int { kIdle, kGuarded, kPending, kEnding };

std::atomic<int> state{kIdle};
std::atomic<int> pendingSignal{0};
thread_local int guardDepth = 0;

// Names to unlink, as texts the handler can read without allocating. A name
// taken off the list is not freed but kept aside: the handler may be reading
// it on another thread, and a run registers only a few dozen names.
constexpr int kSlots = 256;
std::atomic<char*> slots[kSlots];
std::mutex retiredMutex;
std::vector<char*>* retired = new std::vector<char*>;

const int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

void UnlinkRegistered() {
    for (std::atomic<char*>& slot : slots) {
        const char* path = slot.load();
        if (path != nullptr) ::unlink(path);
    }
}

[[noreturn]] void EndBySignal(int sig) {
    UnlinkRegistered();
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    ::sigaction(sig, &dfl, nullptr);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, sig);
    ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
    ::raise(sig);
    // Not reached: the default action of the three signals ends the process.
    ::_exit(128 + sig);
}

void OnSignal(int sig) {
    for (;;) {
        int s = state.load();
        if (s == kIdle) {
            if (state.compare_exchange_strong(s, kEnding)) EndBySignal(sig);
        } else if (s == kGuarded) {
            pendingSignal.store(sig);
            if (state.compare_exchange_strong(s, kPending)) return;
        } else {
            return;  // Pending or Ending: the run is ending already.
        }
    }
}

}  // namespace

void InstallInterruptCleanup() {
    struct sigaction sa {};
    sa.sa_handler = OnSignal;
    sigemptyset(&sa.sa_mask);
    // Interrupted reads go on; the signal stays deliverable inside the
    // handler, so that re-raising it ends the process at once.
    sa.sa_flags = SA_RESTART | SA_NODEFER;
    for (int sig : kSignals) {
        // A signal that the parent left ignored (nohup's SIGHUP, the SIGINT
        // of a shell's background job) was meant not to reach the run.
        struct sigaction old {};
        if (::sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
        ::sigaction(sig, &sa, nullptr);
    }
    // A write past the file-size limit then fails with EFBIG like any other
    // lost write, which the run reports and cleans up after, instead of
    // ending the process on the spot.
    struct sigaction ign {};
    ign.sa_handler = SIG_IGN;
    sigemptyset(&ign.sa_mask);
    ::sigaction(SIGXFSZ, &ign, nullptr);
}

void RemoveOnInterrupt(const std::string& path) {
    const std::size_t size = path.size() + 1;
    char* copy = new char[size];
    std::memcpy(copy, path.c_str(), size);
    for (std::atomic<char*>& slot : slots) {
        char* empty = nullptr;
        if (slot.compare_exchange_strong(empty, copy)) return;
    }
    delete[] copy;  // list full: the file is then only removed by the run itself
}

void KeepOnInterrupt(const std::string& path) {
    for (std::atomic<char*>& slot : slots) {
        char* p = slot.load();
        if (p != nullptr && path == p && slot.compare_exchange_strong(p, nullptr)) {
            std::lock_guard<std::mutex> lock(retiredMutex);
            retired->push_back(p);
        }
    }
}

void RemoveInterruptFiles() { UnlinkRegistered(); }

bool InterruptPending() { return state.load() == kPending; }

InterruptGuard::InterruptGuard() {
    if (guardDepth++ > 0) return;
    for (;;) {
        int expected = kIdle;
        if (state.compare_exchange_strong(expected, kGuarded)) return;
        // Another thread's guard: wait for its end. A run that is ending
        // creates nothing more: wait for the process to end.
        if (expected == kEnding)
            for (;;) ::pause();
        ::usleep(100);
    }
}

InterruptGuard::~InterruptGuard() {
    if (--guardDepth > 0) return;
    int expected = kGuarded;
    if (state.compare_exchange_strong(expected, kIdle)) return;
    // A signal arrived meanwhile: the guarded step is complete, so the run ends now.
    state.store(kEnding);
    EndBySignal(pendingSignal.load());
}
