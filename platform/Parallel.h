#pragma once
// Worker threads for loops whose iterations are independent. The partition is
// static: iteration i always runs on worker i % threads, and every iteration
// is the same code whichever thread runs it, so the results of a loop do not
// depend on the number of threads or on scheduling.
#include <cstddef>
#include <functional>

// Processors this process may run on (its affinity mask).
unsigned AvailableProcessors();

// Threads available to the process: OMP_NUM_THREADS when it is set to a
// positive number, otherwise the processors this process may run on.
unsigned AvailableThreads();

// The thread count that ParallelFor uses: AvailableThreads(), unless a caller
// has set its own with SetParallelThreads (0 restores the default).
unsigned ParallelThreads();
void SetParallelThreads(unsigned threads);

// Calls body(i) for i = 0 .. count - 1 on at most ParallelThreads() threads,
// the calling thread included, and returns when all calls have returned. The
// iterations must not depend on each other. An exception thrown by a body is
// rethrown here once every thread has stopped (the first one caught; the
// iterations after it on that thread are skipped). A ParallelFor inside a
// body runs its loop on the thread of that body.
void ParallelFor(std::size_t count, const std::function<void(std::size_t)>& body);
