#pragma once
// Worker threads for loops whose iterations are independent. The partition is
// static: iteration i always runs on worker i % threads, and every iteration
// is the same code whichever thread runs it, so the results of a loop do not
// depend on the number of threads or on scheduling. When the system cannot
// start as many threads as asked (a memory limit leaves no room for their
// stacks), a loop runs on those it has, at least the calling one.
#include <cstddef>
#include <functional>
#include <string_view>

// Processors this process may run on (its affinity mask).
unsigned AvailableProcessors();

// Threads available to the process: the processors this process may run on,
// capped by OMP_NUM_THREADS when it is set to a positive number.
unsigned AvailableThreads();

// The same count from the text of OMP_NUM_THREADS (nullptr when it is not
// set) for a CPU set of setProcessors processors.
unsigned ThreadsAllowed(const char* ompNumThreads, unsigned setProcessors);

// The thread count that ParallelFor uses: AvailableThreads(), unless a caller
// has set its own with SetParallelThreads (0 restores the default).
unsigned ParallelThreads();
void SetParallelThreads(unsigned threads);
// The count set with SetParallelThreads; 0 when none is set.
unsigned SetThreads();

// Processors of the process's own set that no other work wants now: the
// runnable threads of the machine besides the calling one, as /proc/stat
// counts them, fill the online processors outside the set first and only the
// rest take processors of the set (the least of a few readings; the whole set
// when the count cannot be read).
unsigned IdleProcessors();

// The same count from the text of a /proc/stat (its procs_running line and
// one cpuN line per online processor) for a set of setProcessors processors.
unsigned IdleProcessorsFromStat(std::string_view stat, unsigned setProcessors);

// Threads for a loop that should not crowd a loaded machine: the count set
// with SetParallelThreads when there is one; otherwise AvailableThreads(), but
// no more than the idle processors (at least one). Threads beyond the idle
// processors only queue behind other work, and the loop waits for its
// slowest thread. Inside a loop body 1: a loop there runs on its thread.
unsigned ThreadsForIdleProcessors();

// State of the calling thread that a loop body reads as its own: before each
// loop the caller's state is saved once (save(buffer), `bytes` bytes) and
// every worker loads it (load(buffer)) before it runs its share, so a body
// sees what the caller saw when it started the loop, whichever thread runs
// it. One state can be shared; a later call replaces the earlier one.
void ShareThreadState(std::size_t bytes, void (*save)(void*), void (*load)(const void*));

// True on a thread that is running a loop body, where a further loop runs
// on that thread alone.
bool InsideParallelLoop();

// Calls body(i) for i = 0 .. count - 1 on at most threads threads
// (ParallelThreads() when threads is 0; fewer when no more can be started),
// the calling thread included, and returns when all calls have returned. The
// iterations must not depend on each other. An exception thrown by a body is
// rethrown here once every thread has stopped (the first one caught; the
// iterations after it on that thread are skipped). A ParallelFor inside a
// body runs its loop on the thread of that body.
void ParallelFor(std::size_t count, const std::function<void(std::size_t)>& body, unsigned threads = 0);
