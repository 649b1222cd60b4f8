#include "Parallel.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

#include "Memory.h"

namespace {

constexpr unsigned kMaxThreads = 256;

std::atomic<unsigned> chosenThreads{0};

// True on a thread that is running a loop body: a nested loop runs serially.
thread_local bool insideLoop = false;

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
            lock.unlock();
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

unsigned AvailableThreads() {
    if (const char* text = std::getenv("OMP_NUM_THREADS")) {
        // A list gives the threads of each nesting level: the first counts here.
        char* end = nullptr;
        const long value = std::strtol(text, &end, 10);
        if (end != text && value > 0) return static_cast<unsigned>(std::min<long>(value, kMaxThreads));
    }
    return AvailableProcessors();
}

unsigned ParallelThreads() {
    const unsigned chosen = chosenThreads.load();
    return chosen != 0 ? chosen : AvailableThreads();
}

void SetParallelThreads(unsigned threads) { chosenThreads.store(std::min(threads, kMaxThreads)); }

namespace {

// Runnable threads of the machine besides the calling one, from the kernel's
// count in /proc/stat; the largest of a few readings, as the count changes
// from one moment to the next. -1 when it cannot be read.
long OtherRunnable() {
    long most = -1;
    for (int reading = 0; reading < 3; reading++) {
        std::FILE* f = std::fopen("/proc/stat", "r");
        if (f == nullptr) return -1;
        char line[256];
        long running = -1;
        while (std::fgets(line, sizeof line, f) != nullptr)
            if (std::sscanf(line, "procs_running %ld", &running) == 1) break;
        std::fclose(f);
        if (running < 0) return -1;
        most = std::max(most, running > 0 ? running - 1 : 0L);
    }
    return most;
}

}  // namespace

unsigned IdleProcessors() {
    const unsigned processors = AvailableProcessors();
    const long others = OtherRunnable();
    if (others < 0) return processors;
    return others >= static_cast<long>(processors) ? 0u : processors - static_cast<unsigned>(others);
}

unsigned ThreadsForIdleProcessors() {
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
