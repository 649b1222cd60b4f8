#pragma once
// How much memory the process may hold at most, and how much of it is left.
#include <cstdint>

// The smaller of the machine's physical memory and the process's address
// space and data limits (ulimit -v, ulimit -d); 0 when none can be found.
std::uint64_t UsableMemoryBytes();

// Bytes the process may still map before it meets its address-space or data
// limit (the kernel counts every mapping against the first, the private
// writable ones against the second); UINT64_MAX when neither is set, 0 when
// the mappings cannot be read.
std::uint64_t MappableBytesLeft();

// Address space a thread started with the default attributes maps for its
// stack (with its guard page).
std::uint64_t ThreadStackBytes();
