/*
 * Works out how many bytes the process may hold at most and how many it may still map, from the
 * machine's physical memory, its address-space and data rlimits, and the kernel's counts in
 * /proc/self/status. It also gives the address space that a default thread's stack takes. Each
 * call reads these values afresh, and no state is kept between calls.
 */
#include "platform/Memory.h"

#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <utility>

namespace {

// The process's limit on resource, or UINT64_MAX when it has none.
std::uint64_t Limit(int resource) {
    struct rlimit limit {};
    // A failed getrlimit counts as no limit, so callers get UINT64_MAX rather than a bound of 0.
    if (::getrlimit(resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return std::numeric_limits<std::uint64_t>::max();
    return static_cast<std::uint64_t>(limit.rlim_cur);
}

// The kernel's counts of the process's mappings that those limits bound, in
// bytes: all of them (VmSize) and the private writable ones (VmData).
bool MappedBytes(std::uint64_t& all, std::uint64_t& data) {
    std::FILE* f = std::fopen("/proc/self/status", "r");
    if (f == nullptr) return false;
    char line[256];
    unsigned long long kb = 0;
    int found = 0;
    while (std::fgets(line, sizeof line, f) != nullptr) {
        if (std::sscanf(line, "VmSize: %llu kB", &kb) == 1) {
            all = std::uint64_t{kb} * 1024;
            found |= 1;
        } else if (std::sscanf(line, "VmData: %llu kB", &kb) == 1) {
            data = std::uint64_t{kb} * 1024;
            found |= 2;
        }
    }
    std::fclose(f);
    // The value 3 means both lines were read (bits 1 and 2); with only one of them the counts
    // would be partial.
    return found == 3;
}

}  // namespace

UsableMemory UsableMemoryLimit() {
    UsableMemory usable;
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    if (pages > 0 && pageSize > 0)
        usable = {static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize),
                  MemoryBound::Machine};
    for (const auto& [resource, bound] :
         {std::pair{RLIMIT_AS, MemoryBound::AddressSpace}, std::pair{RLIMIT_DATA, MemoryBound::Data}}) {
        const std::uint64_t bytes = Limit(resource);
        if (bytes == std::numeric_limits<std::uint64_t>::max()) continue;
        // The strict less-than keeps the machine on a tie, and zero bytes means physical memory
        // was unknown. For example, 16 GiB of memory with ulimit -v of 4 GiB gives {4 GiB,
        // AddressSpace}.
        if (usable.bytes == 0 || bytes < usable.bytes) usable = {bytes, bound};
    }
    return usable;
}

std::uint64_t UsableMemoryBytes() { return UsableMemoryLimit().bytes; }

std::uint64_t MappableBytesLeft() {
    const std::uint64_t none = std::numeric_limits<std::uint64_t>::max();
    const std::uint64_t addressLimit = Limit(RLIMIT_AS);
    const std::uint64_t dataLimit = Limit(RLIMIT_DATA);
    if (addressLimit == none && dataLimit == none) return none;
    std::uint64_t all = 0, data = 0;
    // Zero makes callers start nothing when the mappings cannot be checked.
    if (!MappedBytes(all, data)) return 0;
    std::uint64_t left = none;
    // The result saturates at 0 when the mappings already exceed a limit, instead of wrapping
    // around.
    if (addressLimit != none) left = std::min(left, addressLimit > all ? addressLimit - all : 0);
    if (dataLimit != none) left = std::min(left, dataLimit > data ? dataLimit - data : 0);
    return left;
}

std::uint64_t ThreadStackBytes() {
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    const std::uint64_t guard = pageSize > 0 ? static_cast<std::uint64_t>(pageSize) : 4096;
    std::size_t stack = 0;
    pthread_attr_t attr;
    if (pthread_getattr_default_np(&attr) == 0) {
        pthread_attr_getstacksize(&attr, &stack);
        pthread_attr_destroy(&attr);
    }
    // glibc's own default when the attributes cannot be read.
    if (stack == 0) stack = std::size_t{8} << 20;
    // For example, 8 MiB of stack with a 4 KiB page gives 8392704 bytes.
    return static_cast<std::uint64_t>(stack) + guard;
}
