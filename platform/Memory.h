#pragma once
// How much memory the process may hold at most, and how much of it is left.
#include <cstdint>

// What bounds the memory a process may hold.
enum class MemoryBound {
    None,          // nothing could be found
    Machine,       // the machine's physical memory
    AddressSpace,  // the process's address-space limit (ulimit -v)
    Data           // the process's data-segment limit (ulimit -d)
};

struct UsableMemory {
    std::uint64_t bytes = 0;
    MemoryBound bound = MemoryBound::None;
};

// The smaller of the machine's physical memory and the process's address
// space and data limits, and which of them it is (the machine's on a tie);
// 0 bytes when none can be found.
UsableMemory UsableMemoryLimit();

// The bytes of UsableMemoryLimit.
std::uint64_t UsableMemoryBytes();

// Bytes the process may still map before it meets its address-space or data
// limit (the kernel counts every mapping against the first, the private
// writable ones against the second); UINT64_MAX when neither is set, 0 when
// the mappings cannot be read.
std::uint64_t MappableBytesLeft();

// Address space a thread started with the default attributes maps for its
// stack (with its guard page).
std::uint64_t ThreadStackBytes();
