// Runs part of a test in a forked child under limits the test process itself must not take on: a cap on
// the size of files it may write, or no power to override file permissions (tests run as root, who
// would otherwise write into any folder). Header only; include it as "../support/ChildProcess.h".
#pragma once

#include <csignal>
#include <functional>
#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {

struct ChildLimits {
    // Writes past this many bytes fail with EFBIG (SIGXFSZ is ignored, so the write reports it).
    rlim_t fileSizeLimit = RLIM_INFINITY;
    // Drops the capabilities that let root read, write and search whatever the modes say.
    bool withoutOverrides = false;
};

// The child's exit code is what `body` returns; 100 means the limits could not be set up, -1 that the
// child did not end normally.
inline int runInChild(const std::function<int()> &body, ChildLimits limits = {})
{
    const pid_t child = ::fork();
    if (child < 0)
        return -1;
    if (child == 0) {
        if (limits.fileSizeLimit != RLIM_INFINITY) {
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{limits.fileSizeLimit, limits.fileSizeLimit};
            if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
                ::_exit(100);
        }
        if (limits.withoutOverrides) {
            __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
            __user_cap_data_struct caps[2] = {};
            if (::syscall(SYS_capget, &header, caps) != 0)
                ::_exit(100);
            const uint32_t overrides = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) | (1u << CAP_FOWNER);
            caps[0].effective &= ~overrides;
            caps[0].permitted &= ~overrides;
            if (::syscall(SYS_capset, &header, caps) != 0)
                ::_exit(100);
        }
        ::_exit(body());
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

} // namespace testsupport
