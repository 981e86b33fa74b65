#pragma once
// Runs a piece of a test in a child process under limits a test cannot set on itself: a file
// size limit (a full disk, as `ulimit -f` makes one), a writable folder it may not write to,
// or a kill in the middle of its work.

#include <sys/types.h>

#include <functional>
#include <string>

namespace faults {

struct ChildLimits {
    /// Largest file the child may write, in bytes (RLIMIT_FSIZE); negative for no limit. Writes
    /// past it fail with EFBIG instead of killing the child.
    long long fileSizeLimit = -1;
    /// Runs the child as an ordinary user when the tests run as root, so that a folder without
    /// write permission is read-only to it as it is to a game.
    bool withoutRoot = false;
};

/// Forks, runs body in the child and ends it with body's result as exit code. Returns the exit
/// code, or 128 + signal when the child was killed, or -1 when no child could be started.
int runInChild(const std::function<int()>& body, const ChildLimits& limits = {});

/// Starts body in a child that is not waited for; its pid, or -1.
pid_t startChild(const std::function<int()>& body);
/// Waits for the child: its exit code, or 128 + signal.
int waitChild(pid_t pid);

/// The user and group a child without root runs as.
constexpr unsigned kUnprivilegedId = 65534;

}  // namespace faults
