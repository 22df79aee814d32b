// Memory figures from /proc/meminfo, /proc/self/status and the process limits.
//
// Physical memory: MemTotal and MemAvailable.
// Commit memory (the "page file" figures): under strict overcommit accounting
// (vm.overcommit_memory = 2) CommitLimit and CommitLimit - Committed_AS, which is exactly
// what the kernel will let the process commit; otherwise physical memory plus swap, and
// MemAvailable plus SwapFree, which is what can be backed before the out-of-memory killer.
// Virtual memory: the address-space limit (RLIMIT_AS, or the 47-bit user address space
// when unlimited) and that limit less the process's current VmSize.
#include <sys/resource.h>

#include <cstdio>
#include <cstring>

#include "platform/system.h"

namespace vel::platform {
namespace {

constexpr uint64_t kUserAddressSpace = uint64_t{1} << 47;

constinit MemoryStatusSource g_source = nullptr;

struct MemInfo {
    uint64_t mem_total = 0, mem_available = 0, swap_total = 0, swap_free = 0;
    uint64_t commit_limit = 0, committed_as = 0;
};

// Reads "Key:   value kB" lines; values are returned in bytes.
MemInfo read_meminfo() {
    MemInfo info;
    FILE* f = std::fopen("/proc/meminfo", "r");
    if (!f) return info;
    char key[64];
    unsigned long long value = 0;
    char line[256];
    while (std::fgets(line, sizeof line, f)) {
        if (std::sscanf(line, "%63[^:]: %llu", key, &value) != 2) continue;
        const uint64_t bytes = uint64_t{value} * 1024;
        if (!std::strcmp(key, "MemTotal")) info.mem_total = bytes;
        else if (!std::strcmp(key, "MemAvailable")) info.mem_available = bytes;
        else if (!std::strcmp(key, "SwapTotal")) info.swap_total = bytes;
        else if (!std::strcmp(key, "SwapFree")) info.swap_free = bytes;
        else if (!std::strcmp(key, "CommitLimit")) info.commit_limit = bytes;
        else if (!std::strcmp(key, "Committed_AS")) info.committed_as = bytes;
    }
    std::fclose(f);
    return info;
}

bool strict_overcommit() {
    FILE* f = std::fopen("/proc/sys/vm/overcommit_memory", "r");
    if (!f) return false;
    int mode = 0;
    const bool ok = std::fscanf(f, "%d", &mode) == 1;
    std::fclose(f);
    return ok && mode == 2;
}

uint64_t process_vm_size() {
    FILE* f = std::fopen("/proc/self/status", "r");
    if (!f) return 0;
    char line[256];
    unsigned long long kb = 0;
    while (std::fgets(line, sizeof line, f)) {
        if (std::sscanf(line, "VmSize: %llu", &kb) == 1) break;
    }
    std::fclose(f);
    return uint64_t{kb} * 1024;
}

uint64_t address_space_limit() {
    rlimit limit{};
    if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return kUserAddressSpace;
    return limit.rlim_cur;
}

}  // namespace

void set_memory_status_source(MemoryStatusSource source) { g_source = source; }

MemoryStatus memory_status() {
    if (g_source) return g_source();
    const MemInfo info = read_meminfo();
    MemoryStatus status;
    status.total_phys = info.mem_total;
    status.avail_phys = info.mem_available;
    if (strict_overcommit()) {
        status.total_commit = info.commit_limit;
        status.avail_commit =
            info.commit_limit > info.committed_as ? info.commit_limit - info.committed_as : 0;
    } else {
        status.total_commit = info.mem_total + info.swap_total;
        status.avail_commit = info.mem_available + info.swap_free;
    }
    status.total_virtual = address_space_limit();
    const uint64_t used = process_vm_size();
    status.avail_virtual = status.total_virtual > used ? status.total_virtual - used : 0;
    return status;
}

uint64_t backable_bytes() {
    const MemoryStatus status = memory_status();
    uint64_t bytes = status.avail_commit;
    if (status.avail_virtual < bytes) bytes = status.avail_virtual;
    return bytes;
}

}  // namespace vel::platform
