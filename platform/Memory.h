#pragma once
// How much memory the process may hold at most.
#include <cstdint>

// The smaller of the machine's physical memory and the process's address
// space and data limits (ulimit -v, ulimit -d); 0 when none can be found.
std::uint64_t UsableMemoryBytes();
