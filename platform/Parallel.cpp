#include "Parallel.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <charconv>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <new>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "Memory.h"

namespace {

constexpr unsigned kMaxThreads = 256;

std::atomic<unsigned> chosenThreads{0};

// True on a thread that is running a loop body: a nested loop runs serially.
thread_local bool insideLoop = false;

// The state shared with the workers (ShareThreadState).
struct SharedState {
    std::size_t bytes = 0;
    void (*save)(void*) = nullptr;
    void (*load)(const void*) = nullptr;
};
std::atomic<SharedState*> sharedState{nullptr};

// Sleeping workers woken for each loop; they block between loops, so an idle
// pool costs no processor time.
class Pool {
public:
    static Pool& Instance() {
        static Pool pool;
        return pool;
    }

    // Runs job(t, used) for t = 0 .. used - 1, job(0, used) on the calling
    // thread, where used is threads or fewer: as many as the pool has or could
    // start. A worker is started only when the address space left holds its
    // stack and heap, so that under a memory limit the run's own allocations
    // keep their room; one that cannot be started anyway (no more threads
    // allowed) leaves its share to the others. Both are tried again at the
    // next loop.
    void Run(unsigned threads, const std::function<void(unsigned, unsigned)>& job) {
        std::lock_guard<std::mutex> one(runMutex_);
        unsigned used = 1;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            while (workers_.size() + 1 < threads && RoomForWorker()) {
                const unsigned index = static_cast<unsigned>(workers_.size()) + 1;
                try {
                    workers_.emplace_back([this, index] { Work(index); });
                } catch (const std::system_error&) {
                    break;
                } catch (const std::bad_alloc&) {
                    break;
                }
            }
            used = std::min(threads, static_cast<unsigned>(workers_.size()) + 1);
            // The caller's state as it is now: the caller's own share may
            // change it while the workers load it.
            state_ = sharedState.load();
            if (state_ != nullptr) {
                stateBuffer_.resize(state_->bytes);
                state_->save(stateBuffer_.data());
            }
            job_ = &job;
            active_ = used;
            pending_ = used - 1;
            error_ = nullptr;
            ++generation_;
        }
        wake_.notify_all();
        std::exception_ptr own;
        Call(job, 0, used, own);
        std::unique_lock<std::mutex> lock(mutex_);
        done_.wait(lock, [this] { return pending_ == 0; });
        job_ = nullptr;
        if (own == nullptr) own = error_;
        if (own != nullptr) std::rethrow_exception(own);
    }

    ~Pool() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        for (std::thread& t : workers_) t.join();
    }

private:
    Pool() = default;

    // A thread maps its stack as it starts and, at its first allocation, a
    // heap arena of its own: 64 MiB of address space with the C library of
    // 64-bit Linux (when that fails, its allocations are mapped one by one).
    static bool RoomForWorker() {
        constexpr std::uint64_t kHeapArenaBytes = std::uint64_t{64} << 20;
        return MappableBytesLeft() >= ThreadStackBytes() + kHeapArenaBytes;
    }

    static void Call(const std::function<void(unsigned, unsigned)>& job, unsigned index, unsigned used,
                     std::exception_ptr& error) {
        insideLoop = true;
        try {
            job(index, used);
        } catch (...) {
            error = std::current_exception();
        }
        insideLoop = false;
    }

    void Work(unsigned index) {
        std::uint64_t seen = 0;
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            wake_.wait(lock, [&] { return stop_ || generation_ != seen; });
            if (stop_) return;
            seen = generation_;
            if (index >= active_) continue;
            const std::function<void(unsigned, unsigned)>* job = job_;
            const unsigned used = active_;
            const SharedState* state = state_;
            lock.unlock();
            if (state != nullptr) state->load(stateBuffer_.data());
            std::exception_ptr error;
            Call(*job, index, used, error);
            lock.lock();
            if (error != nullptr && error_ == nullptr) error_ = error;
            if (--pending_ == 0) done_.notify_one();
        }
    }

    std::mutex runMutex_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    std::vector<std::thread> workers_;
    const std::function<void(unsigned, unsigned)>* job_ = nullptr;
    unsigned active_ = 0;
    unsigned pending_ = 0;
    std::uint64_t generation_ = 0;
    const SharedState* state_ = nullptr;
    std::vector<unsigned char> stateBuffer_;
    bool stop_ = false;
    std::exception_ptr error_;
};

}  // namespace

unsigned AvailableProcessors() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) == 0) {
        const int count = CPU_COUNT(&set);
        if (count > 0) return std::min(static_cast<unsigned>(count), kMaxThreads);
    }
    const unsigned hardware = std::thread::hardware_concurrency();
    return hardware == 0 ? 1u : std::min(hardware, kMaxThreads);
}

unsigned ThreadsAllowed(const char* ompNumThreads, unsigned setProcessors) {
    const unsigned processors = std::max(1u, std::min(setProcessors, kMaxThreads));
    if (ompNumThreads == nullptr) return processors;
    // A list gives the threads of each nesting level: the first counts here.
    char* end = nullptr;
    const long value = std::strtol(ompNumThreads, &end, 10);
    if (end == ompNumThreads || value <= 0) return processors;
    // A cap, never more: threads beyond the processors of the set would only
    // take turns on them, and each loop waits for its slowest thread.
    return static_cast<unsigned>(std::min<long>(value, processors));
}

unsigned AvailableThreads() { return ThreadsAllowed(std::getenv("OMP_NUM_THREADS"), AvailableProcessors()); }

unsigned ParallelThreads() {
    const unsigned chosen = chosenThreads.load();
    return chosen != 0 ? chosen : AvailableThreads();
}

void SetParallelThreads(unsigned threads) { chosenThreads.store(std::min(threads, kMaxThreads)); }

unsigned SetThreads() { return chosenThreads.load(); }

unsigned IdleProcessorsFromStat(std::string_view stat, unsigned setProcessors) {
    long running = -1;
    unsigned online = 0;
    while (!stat.empty()) {
        const std::size_t end = stat.find('\n');
        const std::string_view line = stat.substr(0, end);
        stat = end == std::string_view::npos ? std::string_view() : stat.substr(end + 1);
        if (line.size() > 3 && line.substr(0, 3) == "cpu" &&
            std::isdigit(static_cast<unsigned char>(line[3])))
            online++;
        constexpr std::string_view key = "procs_running ";
        if (line.substr(0, key.size()) == key) {
            const std::string_view number = line.substr(key.size());
            long value = 0;
            if (std::from_chars(number.data(), number.data() + number.size(), value).ec == std::errc())
                running = value;
        }
    }
    if (running < 0) return setProcessors;
    // The count includes the calling thread.
    const unsigned long others = running > 0 ? static_cast<unsigned long>(running - 1) : 0ul;
    // The kernel gives one count for the whole machine. The scheduler spreads
    // threads free to move over the idle processors, and threads confined
    // elsewhere cannot run on the set: the others first fill the processors
    // outside the set, only the rest queue on it.
    const unsigned long outside = online > setProcessors ? online - setProcessors : 0ul;
    const unsigned long inside = others > outside ? others - outside : 0ul;
    return inside >= setProcessors ? 0u : setProcessors - static_cast<unsigned>(inside);
}

namespace {

// The text of /proc/stat; empty when it cannot be read.
std::string ReadProcStat() {
    std::string text;
    std::FILE* f = std::fopen("/proc/stat", "r");
    if (f == nullptr) return text;
    char block[4096];
    std::size_t got = 0;
    while ((got = std::fread(block, 1, sizeof block, f)) > 0) text.append(block, got);
    std::fclose(f);
    return text;
}

}  // namespace

unsigned IdleProcessors() {
    const unsigned processors = AvailableProcessors();
    // The fewest of a few readings, as the count of runnable threads changes
    // from one moment to the next.
    unsigned fewest = processors;
    for (int reading = 0; reading < 3; reading++)
        fewest = std::min(fewest, IdleProcessorsFromStat(ReadProcStat(), processors));
    return fewest;
}

void ShareThreadState(std::size_t bytes, void (*save)(void*), void (*load)(const void*)) {
    // Kept to the end of the process: a worker may be loading the one before.
    sharedState.store(new SharedState{bytes, save, load});
}

bool InsideParallelLoop() { return insideLoop; }

unsigned ThreadsForIdleProcessors() {
    if (insideLoop) return 1;
    const unsigned chosen = chosenThreads.load();
    if (chosen != 0) return chosen;
    return std::max(1u, std::min(AvailableThreads(), IdleProcessors()));
}

void ParallelFor(std::size_t count, const std::function<void(std::size_t)>& body, unsigned maxThreads) {
    const std::size_t threads =
        std::min<std::size_t>(maxThreads != 0 ? maxThreads : ParallelThreads(), count);
    if (threads <= 1 || insideLoop) {
        for (std::size_t i = 0; i < count; i++) body(i);
        return;
    }
    Pool::Instance().Run(static_cast<unsigned>(threads), [&](unsigned t, unsigned used) {
        for (std::size_t i = t; i < count; i += used) body(i);
    });
}
