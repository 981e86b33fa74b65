// Child processes for the fault tests.

#include "ChildProcess.h"

#include <grp.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

namespace faults {

namespace {

[[noreturn]] void runBody(const std::function<int()>& body) {
    int code = 1;
    try {
        code = body();
    } catch (...) {
        // An exception must not unwind into the parent's code copied by the fork, so it becomes
        // exit code 99.
        code = 99;
    }
    std::fflush(nullptr);
    // Skips the exit handlers and static destructors inherited from the parent, and stdio's own
    // flush with them, hence the flush before it.
    _exit(code);
}

}  // namespace

int waitChild(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
    }
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

pid_t startChild(const std::function<int()>& body) {
    // Output still buffered here would be copied into the child and printed twice, as runBody
    // flushes too.
    std::fflush(nullptr);
    pid_t pid = ::fork();
    if (pid == 0) runBody(body);
    return pid;
}

int runInChild(const std::function<int()>& body, const ChildLimits& limits) {
    std::fflush(nullptr);
    pid_t pid = ::fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        if (limits.fileSizeLimit >= 0) {
            ::signal(SIGXFSZ, SIG_IGN);
            rlimit limit{rlim_t(limits.fileSizeLimit), rlim_t(limits.fileSizeLimit)};
            // The body never runs without its limit: the caller gets 97 instead, or 98 below.
            if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(97);
        }
        if (limits.withoutRoot && ::geteuid() == 0) {
            // Groups go first, because after setuid the process lacks the privilege to change
            // them.
            if (::setgroups(0, nullptr) != 0 || ::setgid(kUnprivilegedId) != 0 || ::setuid(kUnprivilegedId) != 0) {
                _exit(98);
            }
        }
        runBody(body);
    }
    return waitChild(pid);
}

}  // namespace faults
