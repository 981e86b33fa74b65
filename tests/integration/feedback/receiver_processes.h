#pragma once
// Processes the receiver's tests start and stop themselves: the report-server program (under a
// file-size limit, in a mount namespace of its own, killed mid-burst), a real PostgreSQL server
// in a scratch folder, and raw HTTP exchanges over a socket.

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

namespace receivertest {

/// How a child process starts: its output goes to `log`; `environment` ("NAME=value") is added
/// to this process's; `fileSizeLimit` > 0 caps the size of the files it writes; `asUser` >= 0
/// runs it as that user (and `asGroup`); it is killed with `deathSignal` when the test goes.
struct SpawnOptions {
    std::string log;
    std::vector<std::string> environment;
    long long fileSizeLimit = 0;
    int asUser = -1;
    int asGroup = -1;
    int deathSignal = 9;
};
/// Starts a program; -1 when it could not be.
pid_t spawnProcess(const std::vector<std::string>& argv, const SpawnOptions& options);
/// Waits for a child (at most `timeout`); its exit status as waitpid gives it, -1 on time-out.
int awaitProcess(pid_t pid, std::chrono::milliseconds timeout);

/// The report-server program, started with the given arguments (and environment additions).
class ReceiverProcess {
public:
    ReceiverProcess() = default;
    ~ReceiverProcess();
    ReceiverProcess(const ReceiverProcess&) = delete;
    ReceiverProcess& operator=(const ReceiverProcess&) = delete;

    /// Starts it; `prefix` goes before the program (a wrapper such as unshare). True once it
    /// says it listens; false when it exits or stays silent (see output()).
    bool start(const std::vector<std::string>& args, const SpawnOptions& options = {},
               const std::vector<std::string>& prefix = {});
    int port() const { return port_; }
    pid_t pid() const { return pid_; }
    bool running() const;
    /// Everything it printed so far.
    std::string output() const;
    /// Sends the signal and waits for the end; the exit status (waitpid's), -1 if it stays.
    int stop(int signal = 15);
    /// The status of a program that ended by itself (it refused to start), at most 10 s on.
    int awaitExit();

private:
    pid_t pid_ = -1;
    mutable bool reaped_ = false;
    mutable int status_ = 0;
    int port_ = 0;
    std::string log_;
    std::string dir_;
};

/// The report-server program the tests run.
std::string receiverProgram();
/// A fresh scratch folder under /tmp, removed with everything in it when the object goes.
class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

/// A socket connected to 127.0.0.1:port, or -1.
int connectTo(int port);
/// Sends the bytes and reads until the peer closes or `timeout` passes; what was read.
std::string exchange(int port, const std::string& request, std::chrono::milliseconds timeout = std::chrono::seconds(10));
/// The status code at the start of an HTTP response, or 0.
int statusOf(const std::string& response);

/// A real PostgreSQL server in a scratch folder, listening on a Unix socket there only. One per
/// test process, started on first use and stopped when the tests end. When this runs as root,
/// the server runs as an unprivileged user (postgres, else nobody).
class PostgresCluster {
public:
    static PostgresCluster& shared();
    /// Whether there is a server; otherwise problem() says why, and whether that is a reason to
    /// skip (no PostgreSQL here, no user to run it as) or a failure.
    bool ok() const { return pid_ > 0; }
    bool skip() const { return skip_; }
    const std::string& problem() const { return problem_; }
    /// The URI of a new, empty database.
    std::string newDatabase();
    void stop();

private:
    PostgresCluster();
    bool run(const std::vector<std::string>& argv, const std::string& log);
    std::string dir_;
    std::string bin_;
    int user_ = -1, group_ = -1;
    pid_t pid_ = -1;
    bool skip_ = false;
    std::string problem_;
    int databases_ = 0;
};

}  // namespace receivertest
