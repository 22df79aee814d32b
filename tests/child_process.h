// Tests that run part of their work in a child process under a lowered address-space
// limit, so that an allocation failure never touches the test process itself.
#pragma once

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>

#include "platform/system.h"

#if defined(__SANITIZE_ADDRESS__)
#define VELCORE_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VELCORE_UNDER_ASAN 1
#endif
#endif

// Runs `body` in a child process; returns its exit status, or -1 if it did not exit.
template <class F>
int run_in_child(F body) {
    const pid_t pid = fork();
    if (pid == 0) _exit(body());
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Limits the address space to what the process uses now plus `extra` bytes.
inline bool limit_address_space(uint64_t extra) {
    const vel::platform::MemoryStatus status = vel::platform::memory_status();
    const uint64_t used = status.total_virtual - status.avail_virtual;
    rlimit limit{used + extra, used + extra};
    return setrlimit(RLIMIT_AS, &limit) == 0;
}
