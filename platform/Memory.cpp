#include "platform/Memory.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>

std::uint64_t UsableMemoryBytes() {
    std::uint64_t usable = 0;
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    if (pages > 0 && pageSize > 0)
        usable = static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize);
    for (int resource : {RLIMIT_AS, RLIMIT_DATA}) {
        struct rlimit limit {};
        if (::getrlimit(resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) continue;
        const auto bytes = static_cast<std::uint64_t>(limit.rlim_cur);
        usable = usable == 0 ? bytes : std::min(usable, bytes);
    }
    return usable;
}
