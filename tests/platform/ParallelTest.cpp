// Loops over worker threads: every iteration once, on the thread of its
// static share; exceptions and nested loops; the thread count from the
// environment.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/Memory.h"
#include "platform/Parallel.h"
#include "support/TestSupport.h"

namespace {

struct LoopCase {
    std::size_t count;
    unsigned threads;
};

class ParallelForTest : public ::testing::TestWithParam<LoopCase> {
protected:
    void TearDown() override { SetParallelThreads(0); }
};

// Each index runs exactly once, and index i on the same thread as every other
// index with the same remainder modulo the thread count (the static share).
TEST_P(ParallelForTest, EveryIterationOnceInItsStaticShare) {
    const LoopCase c = GetParam();
    SetParallelThreads(c.threads);
    std::vector<std::atomic<int>> calls(c.count);
    std::vector<std::thread::id> thread(c.count);
    ParallelFor(c.count, [&](std::size_t i) {
        calls[i]++;
        thread[i] = std::this_thread::get_id();
    });
    const std::size_t used = std::min<std::size_t>(c.threads, c.count);
    std::set<std::thread::id> distinct;
    for (std::size_t i = 0; i < c.count; i++) {
        EXPECT_EQ(calls[i].load(), 1) << "index " << i;
        EXPECT_EQ(thread[i], thread[i % used]) << "index " << i;
        distinct.insert(thread[i]);
    }
    EXPECT_EQ(distinct.size(), used);
}

INSTANTIATE_TEST_SUITE_P(Loops, ParallelForTest,
                         ::testing::Values(LoopCase{0, 4}, LoopCase{1, 4}, LoopCase{3, 8}, LoopCase{100, 1},
                                           LoopCase{1000, 3}, LoopCase{1001, 8}),
                         [](const ::testing::TestParamInfo<LoopCase>& info) {
                             return std::to_string(info.param.count) + "Iterations" +
                                    std::to_string(info.param.threads) + "Threads";
                         });

TEST(ParallelFor, ExceptionReachesTheCallerAndThePoolStaysUsable) {
    SetParallelThreads(4);
    std::atomic<int> calls{0};
    EXPECT_THROW(ParallelFor(64,
                             [&](std::size_t i) {
                                 calls++;
                                 if (i == 37) throw std::runtime_error("iteration 37");
                             }),
                 std::runtime_error);
    EXPECT_GE(calls.load(), 1);
    std::atomic<int> again{0};
    ParallelFor(64, [&](std::size_t) { again++; });
    EXPECT_EQ(again.load(), 64);
    SetParallelThreads(0);
}

TEST(ParallelFor, NestedLoopRunsOnTheThreadOfItsBody) {
    SetParallelThreads(4);
    std::vector<std::atomic<int>> calls(8 * 16);
    std::atomic<bool> moved{false};
    ParallelFor(8, [&](std::size_t outer) {
        const std::thread::id self = std::this_thread::get_id();
        ParallelFor(16, [&](std::size_t inner) {
            calls[outer * 16 + inner]++;
            if (std::this_thread::get_id() != self) moved = true;
        });
    });
    for (std::size_t k = 0; k < calls.size(); k++) EXPECT_EQ(calls[k].load(), 1) << k;
    EXPECT_FALSE(moved.load());
    SetParallelThreads(0);
}

// The threads of one loop (every iteration exactly once, each on the thread
// of its static share among the threads used); the count of threads used,
// 0 when the loop went wrong.
unsigned LoopThreads(std::size_t count) {
    std::vector<std::atomic<int>> calls(count);
    std::vector<std::thread::id> thread(count);
    ParallelFor(count, [&](std::size_t i) {
        calls[i]++;
        thread[i] = std::this_thread::get_id();
    });
    std::set<std::thread::id> distinct(thread.begin(), thread.end());
    const std::size_t used = distinct.size();
    for (std::size_t i = 0; i < count; i++)
        if (calls[i].load() != 1 || thread[i] != thread[i % used]) return 0;
    return static_cast<unsigned>(used);
}

// Under an address-space limit that leaves room for two thread stacks and
// no more, a loop asked to run on eight threads runs on those the pool could
// start, every iteration once; once the limit is lifted, the next loop has
// all eight. Ends the process with 0 when so.
[[noreturn]] void LoopUnderTightLimit() {
    SetParallelThreads(8);
    rlimit old{};
    getrlimit(RLIMIT_AS, &old);
    const unsigned long long kb = zt::MappedKilobytes();
    rlimit tight = old;
    tight.rlim_cur = static_cast<rlim_t>(kb * 1024 + ThreadStackBytes() * 5 / 2);
    if (kb == 0 || setrlimit(RLIMIT_AS, &tight) != 0) std::_Exit(2);
    const unsigned limited = LoopThreads(1000);
    std::fprintf(stderr, "limited: %u threads\n", limited);
    if (limited == 0 || limited >= 8) std::_Exit(3);
    setrlimit(RLIMIT_AS, &old);
    const unsigned lifted = LoopThreads(1000);
    std::fprintf(stderr, "lifted: %u threads\n", lifted);
    std::_Exit(lifted == 8 ? 0 : 4);
}

// Run in a fresh process, whose pool has started no thread yet.
TEST(ParallelFor, RunsOnTheThreadsThatCanStart) {
    if (zt::kSanitizer) GTEST_SKIP() << "the sanitizers need an unlimited address space";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(LoopUnderTightLimit(), ::testing::ExitedWithCode(0), "");
}

// OMP_NUM_THREADS caps the thread count when it is a positive number (the
// first of a list); anything else leaves the processor count.
TEST(AvailableThreads, FollowsOmpNumThreads) {
    std::optional<std::string> old;
    if (const char* v = std::getenv("OMP_NUM_THREADS")) old = v;
    const unsigned processors = AvailableProcessors();
    EXPECT_GE(processors, 1u);
    const struct {
        const char* value;
        unsigned expected;
    } cases[] = {{"3", std::min(3u, processors)},
                 {"2,1", std::min(2u, processors)},
                 {"1", 1},
                 {"12", std::min(12u, processors)},
                 {"0", processors},
                 {"-4", processors},
                 {"many", processors},
                 {"", processors}};
    for (const auto& c : cases) {
        setenv("OMP_NUM_THREADS", c.value, 1);
        EXPECT_EQ(AvailableThreads(), c.expected) << "OMP_NUM_THREADS=" << c.value;
        EXPECT_EQ(ParallelThreads(), c.expected) << "OMP_NUM_THREADS=" << c.value;
    }
    unsetenv("OMP_NUM_THREADS");
    EXPECT_EQ(AvailableThreads(), processors);
    SetParallelThreads(5);
    EXPECT_EQ(ParallelThreads(), 5u);
    SetParallelThreads(0);
    if (old) setenv("OMP_NUM_THREADS", old->c_str(), 1);
}

// The count for a given CPU set: OMP_NUM_THREADS may lower it, never raise it
// above the processors of the set.
TEST(ThreadsAllowed, StayWithinTheCpuSet) {
    const struct {
        const char* omp;
        unsigned set;
        unsigned expected;
    } cases[] = {{nullptr, 1, 1}, {"8", 1, 1},  {"8", 4, 4},     {"3", 4, 3},     {"2,1", 4, 2},
                 {"0", 4, 4},     {"-4", 4, 4}, {"many", 4, 4},  {"", 4, 4},      {"12", 8, 8},
                 {nullptr, 6, 6}, {"1", 8, 1},  {"99999", 3, 3}, {nullptr, 0, 1}, {"4", 0, 1}};
    for (const auto& c : cases)
        EXPECT_EQ(ThreadsAllowed(c.omp, c.set), c.expected)
            << "OMP_NUM_THREADS=" << (c.omp ? c.omp : "(unset)") << " on " << c.set << " processors";
}

// A process confined to one processor (taskset -c 0) with OMP_NUM_THREADS=8
// runs every loop on one thread: the counts of every pool and the threads a
// loop of the default count actually takes.
int OneProcessorWithEightAsked() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0) return 2;
    int first = 0;
    while (first < CPU_SETSIZE && !CPU_ISSET(first, &set)) first++;
    CPU_ZERO(&set);
    CPU_SET(first, &set);
    if (sched_setaffinity(0, sizeof set, &set) != 0) return 2;
    setenv("OMP_NUM_THREADS", "8", 1);
    if (AvailableProcessors() != 1) return 3;
    if (AvailableThreads() != 1 || ParallelThreads() != 1 || ThreadsForIdleProcessors() != 1) return 4;
    std::mutex m;
    std::set<std::thread::id> ids;
    ParallelFor(64, [&](std::size_t) {
        std::lock_guard<std::mutex> lock(m);
        ids.insert(std::this_thread::get_id());
    });
    return ids.size() == 1 ? 0 : 5;
}

TEST(AvailableThreads, OneProcessorSetTakesOneThreadWhateverOmpAsks) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(OneProcessorWithEightAsked()), ::testing::ExitedWithCode(0), "");
}

}  // namespace

namespace {

// A /proc/stat of a machine with `online` processors and `running` runnable
// threads (the reader included); running < 0 leaves the count out.
std::string ProcStat(unsigned online, long running) {
    std::string text = "cpu  51458 0 8545 153949 274 0 71 118 0 0\n";
    for (unsigned cpu = 0; cpu < online; cpu++)
        text += "cpu" + std::to_string(cpu) + " 6294 0 1290 19189 14 0 23 21 0 0\n";
    text += "intr 326660 0 0 53 53 0 17\nctxt 2417065\nbtime 1765560000\nprocesses 41211\n";
    if (running >= 0) text += "procs_running " + std::to_string(running) + "\n";
    text += "procs_blocked 0\nsoftirq 190 0 41 0 12\n";
    return text;
}

struct IdleCase {
    const char* name;
    unsigned online;
    long running;
    unsigned set;
    unsigned idle;
};

class IdleProcessorsTest : public ::testing::TestWithParam<IdleCase> {};

// Other work takes the processors outside the set first; only what is left
// over queues on the set's own processors.
TEST_P(IdleProcessorsTest, OtherThreadsFillTheProcessorsOutsideTheSetFirst) {
    const IdleCase c = GetParam();
    EXPECT_EQ(IdleProcessorsFromStat(ProcStat(c.online, c.running), c.set), c.idle);
}

INSTANTIATE_TEST_SUITE_P(
    Loads, IdleProcessorsTest,
    ::testing::Values(IdleCase{"NoLoad", 8, 1, 2, 2},
                      // Four busy processes on processors 4-7, the set is {0, 2}.
                      IdleCase{"LoadOutsideTheSet", 8, 5, 2, 2}, IdleCase{"LoadFillsAllOutside", 8, 7, 2, 2},
                      IdleCase{"LoadSpillsIntoTheSet", 8, 8, 2, 1}, IdleCase{"LoadCoversTheSet", 8, 12, 2, 0},
                      IdleCase{"WholeMachineLoaded", 8, 4, 8, 5}, IdleCase{"WholeMachineIdle", 8, 1, 8, 8},
                      IdleCase{"WholeMachineOverloaded", 8, 20, 8, 0},
                      // No count: every processor of the set.
                      IdleCase{"NoRunnableCount", 8, -1, 2, 2},
                      // No processor lines: the set is taken for the machine.
                      IdleCase{"NoProcessorLines", 0, 3, 4, 2}),
    [](const ::testing::TestParamInfo<IdleCase>& info) { return std::string(info.param.name); });

TEST(IdleProcessorsFromStat, EmptyTextGivesTheWholeSet) { EXPECT_EQ(IdleProcessorsFromStat("", 3), 3u); }

// A count set by the caller stands; otherwise at least one thread, never more
// than OMP_NUM_THREADS nor than the idle processors (plus one when none is idle).
TEST(ThreadsForIdleProcessors, SetCountStandsDefaultStaysWithinIdleAndAllowed) {
    std::optional<std::string> old;
    if (const char* v = std::getenv("OMP_NUM_THREADS")) old = v;
    SetParallelThreads(6);
    EXPECT_EQ(ThreadsForIdleProcessors(), 6u);
    SetParallelThreads(0);
    EXPECT_LE(IdleProcessors(), AvailableProcessors());
    setenv("OMP_NUM_THREADS", "2", 1);
    for (int k = 0; k < 5; k++) {
        const unsigned t = ThreadsForIdleProcessors();
        EXPECT_GE(t, 1u);
        EXPECT_LE(t, 2u);
    }
    unsetenv("OMP_NUM_THREADS");
    const unsigned t = ThreadsForIdleProcessors();
    EXPECT_GE(t, 1u);
    EXPECT_LE(t, AvailableProcessors());
    if (old) setenv("OMP_NUM_THREADS", old->c_str(), 1);
}

}  // namespace
