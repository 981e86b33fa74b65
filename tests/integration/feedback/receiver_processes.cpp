// Processes of the receiver's tests: the program, a scratch PostgreSQL server, raw HTTP.
#include "receiver_processes.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <glob.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <netinet/in.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace receivertest {

namespace fs = std::filesystem;

namespace {

/// How long a program may take to say it listens (the sanitizers slow it down).
constexpr auto kStartTime = std::chrono::seconds(30);

// A file that cannot be opened gives an empty string. On a log still being written it returns what
// is there so far, so callers poll it.
std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// mkdtemp replaces the X's in place, so templ holds the real path afterwards. The folder is open
// to its owner only; an empty string means it could not be made.
std::string makeScratch(const char* name) {
    std::string templ = std::string("/tmp/") + name + "-XXXXXX";
    return mkdtemp(templ.data()) ? templ : std::string();
}

}  // namespace

pid_t spawnProcess(const std::vector<std::string>& argv, const SpawnOptions& options) {
    // Both pointer arrays are built before the fork, because allocating in the child of a threaded
    // process can deadlock. They point into the caller's strings, which outlive this call.
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    std::vector<char*> environment;
    for (char** e = environ; *e; ++e) environment.push_back(*e);
    for (const std::string& e : options.environment) environment.push_back(const_cast<char*>(e.c_str()));
    environment.push_back(nullptr);
    // The log is opened here with the tests' own rights, before the child may change to another
    // user. Appending keeps what an earlier process wrote to the same file.
    const int log = options.log.empty() ? open("/dev/null", O_WRONLY) : open(options.log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    const int in = open("/dev/null", O_RDONLY);
    // Taken before the fork so that the child can tell whether its parent is still the same one.
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid == 0) {
        // Only what is safe between fork and exec.
        dup2(in, 0);
        dup2(log, 1);
        dup2(log, 2);
        sigset_t none;
        sigemptyset(&none);
        // A blocked signal stays blocked across exec, and the program might then never see the
        // signal meant to stop it.
        sigprocmask(SIG_SETMASK, &none, nullptr);
        // Ignored signals also stay ignored across exec. With the defaults back, the program has
        // to deal with SIGPIPE and SIGXFSZ itself.
        signal(SIGPIPE, SIG_DFL);
        signal(SIGXFSZ, SIG_DFL);
        if (options.fileSizeLimit > 0) {
            // The hard limit is set along with the soft one, so an unprivileged program cannot
            // raise it again.
            const rlimit limit{static_cast<rlim_t>(options.fileSizeLimit), static_cast<rlim_t>(options.fileSizeLimit)};
            if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(126);
        }
        if (options.asUser >= 0) {
            // The user changes last: after setuid the process no longer has the right to change
            // its groups.
            if (setgroups(0, nullptr) != 0 || setgid(options.asGroup) != 0 || setuid(options.asUser) != 0) _exit(126);
        }
        // This has to follow the change of user, since Linux clears the parent-death signal when
        // the credentials change.
        prctl(PR_SET_PDEATHSIG, options.deathSignal);
        // If the parent died before the prctl, no signal will come any more; the changed parent id
        // shows it.
        if (getppid() != parent) _exit(125);
        execvpe(args[0], args.data(), environment.data());
        // Reached only when exec fails. The codes tell the cases apart: 125 for a parent gone, 126
        // for a limit or user that could not be set, 127 for a program that could not be run.
        // _exit skips the exit handlers and buffers copied from the tests.
        _exit(127);
    }
    close(log);
    close(in);
    return pid;
}

// Polls every 10 ms. The status is waitpid's raw one: exit code 1 reads as 256, death by SIGKILL
// as 9. -1 also comes back when the pid is not a child left to wait for. A returned status means
// that the child is reaped, so its pid must not be signalled again.
int awaitProcess(pid_t pid, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        int status = 0;
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) return status;
        if (done < 0 || std::chrono::steady_clock::now() > deadline) return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

std::string receiverProgram() { return SPLASHKIN_REPORT_SERVER_PROGRAM; }

// The program -------------------------------------------------------------------------------------

ReceiverProcess::~ReceiverProcess() {
    // The process is ended before its log folder is removed.
    if (pid_ > 0) stop(SIGKILL);
    std::error_code ec;
    if (!dir_.empty()) fs::remove_all(dir_, ec);
}

bool ReceiverProcess::start(const std::vector<std::string>& args, const SpawnOptions& given,
                            const std::vector<std::string>& prefix) {
    if (dir_.empty()) dir_ = makeScratch("splashkin-receiver-log");
    // Each start gets a log of its own, so after a restart the "listening" line of the run before
    // cannot be taken for the new one.
    log_ = dir_ + "/log-" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count());
    SpawnOptions options = given;
    // A log named by the caller is replaced, because the port is read from this one.
    options.log = log_;
    std::vector<std::string> argv = prefix;
    argv.push_back(receiverProgram());
    argv.insert(argv.end(), args.begin(), args.end());
    pid_ = spawnProcess(argv, options);
    port_ = 0;
    reaped_ = false;
    const auto deadline = std::chrono::steady_clock::now() + kStartTime;
    while (std::chrono::steady_clock::now() < deadline) {
        const std::string out = readAll(log_);
        const size_t at = out.find("listening on http://");
        if (at != std::string::npos) {
            const size_t end = out.find("/QuorvelService.asmx", at);
            const size_t colon = out.rfind(':', end);
            if (end != std::string::npos && colon != std::string::npos) {
                port_ = std::atoi(out.substr(colon + 1, end - colon - 1).c_str());
                return port_ > 0;
            }
        }
        // A program that has exited ends the wait at once instead of after 30 seconds; its status
        // is kept for awaitExit().
        if (!running()) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

// waitpid hands out a child's status once only, so the call that reaps it saves the status for
// stop() and awaitExit(). That is why these two fields are mutable.
bool ReceiverProcess::running() const {
    if (pid_ <= 0 || reaped_) return false;
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) != pid_) return true;
    reaped_ = true;
    status_ = status;
    return false;
}

std::string ReceiverProcess::output() const { return log_.empty() ? std::string() : readAll(log_); }

int ReceiverProcess::stop(int signal) {
    if (pid_ <= 0) return -1;
    // If it ended by itself, no signal is sent and the saved status is returned.
    if (!running()) {
        pid_ = -1;
        return status_;
    }
    kill(pid_, signal);
    int status = awaitProcess(pid_, std::chrono::seconds(20));
    // The status stays -1 even though SIGKILL follows, which tells the caller that the process did
    // not end on the signal it was sent.
    if (status == -1) {
        kill(pid_, SIGKILL);
        awaitProcess(pid_, std::chrono::seconds(5));
    }
    // Forgetting the pid makes a second stop() return -1 rather than signal a pid the system may
    // have given to another process.
    pid_ = -1;
    return status;
}

int ReceiverProcess::awaitExit() {
    if (pid_ <= 0) return -1;
    // running() comes first because it may reap the child and set reaped_, in which case the saved
    // status is the only one left. On a time-out pid_ is kept, so stop() still works.
    const int status = running() || !reaped_ ? awaitProcess(pid_, std::chrono::seconds(10)) : status_;
    if (status != -1) pid_ = -1;
    return status;
}

ScratchFolder::ScratchFolder() : path_(makeScratch("splashkin-receiver")) {}

ScratchFolder::~ScratchFolder() {
    // The error_code form keeps remove_all from throwing out of a destructor.
    std::error_code ec;
    if (!path_.empty()) fs::remove_all(path_, ec);
}

// Raw HTTP ----------------------------------------------------------------------------------------

int connectTo(int port) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(port));
    if (fd < 0 || connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        if (fd >= 0) close(fd);
        return -1;
    }
    return fd;
}

std::string exchange(int port, const std::string& request, std::chrono::milliseconds timeout) {
    const int fd = connectTo(port);
    if (fd < 0) return {};
    size_t sent = 0;
    while (sent < request.size()) {
        // send may take only part of the request, hence the loop. MSG_NOSIGNAL turns a closed peer
        // into an error rather than a SIGPIPE that would kill the tests.
        const ssize_t n = send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
        // A failed send does not end the exchange: a server may answer and stop reading early, and
        // that answer is still collected below.
        if (n <= 0) break;
        sent += static_cast<size_t>(n);
    }
    std::string reply;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    char buffer[16384];
    for (;;) {
        // The time left is worked out anew in each round, so the limit covers the whole reply and
        // not each read.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd p{fd, POLLIN, 0};
        // A negative time-out would make poll wait for ever, so the time left is checked first.
        if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
        const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        reply.append(buffer, static_cast<size_t>(n));
    }
    close(fd);
    return reply;
}

int statusOf(const std::string& response) {
    // In "HTTP/1.1 404" the code takes up positions 9 to 11, so 12 characters are the least that
    // hold one.
    if (response.rfind("HTTP/1.", 0) != 0 || response.size() < 12) return 0;
    return std::atoi(response.substr(9, 3).c_str());
}

// PostgreSQL --------------------------------------------------------------------------------------

namespace {

/// Stops the process's cluster when the tests end.
class ClusterEnvironment : public ::testing::Environment {
public:
    void TearDown() override {
        // Without the flag, shared() would start a server here just to stop it. PostgresCluster
        // has no destructor that does this, so the server's orderly end depends on this call.
        if (started) PostgresCluster::shared().stop();
    }
    static inline bool started = false;
};
// Registered during static initialisation, before the tests run; GoogleTest owns the object and
// deletes it.
[[maybe_unused]] ::testing::Environment* const kClusterEnvironment =
    ::testing::AddGlobalTestEnvironment(new ClusterEnvironment);

}  // namespace

// The static is built on the first call only, so a cluster that failed to start is not tried again
// and later tests see the same problem().
PostgresCluster& PostgresCluster::shared() {
    static PostgresCluster cluster;
    ClusterEnvironment::started = true;
    return cluster;
}

// It ends in one of three states: pid_ set (ok), skip_ with a problem (this machine cannot run
// one), or a problem alone, which tests treat as a failure.
PostgresCluster::PostgresCluster() {
    glob_t found{};
    if (glob("/usr/lib/postgresql/*/bin/postgres", 0, nullptr, &found) == 0 && found.gl_pathc > 0) {
        // glob sorts its matches, so the last is taken: of folders 14 and 16, the one in 16.
        bin_ = fs::path(found.gl_pathv[found.gl_pathc - 1]).parent_path().string();
    }
    globfree(&found);
    if (bin_.empty()) {
        skip_ = true;
        problem_ = "no PostgreSQL server in /usr/lib/postgresql/*/bin (scripts/setup installs the postgresql package)";
        return;
    }
    // PostgreSQL will not run as root.
    if (geteuid() == 0) {
        const passwd* user = getpwnam("postgres");
        if (!user) user = getpwnam("nobody");
        if (!user) {
            skip_ = true;
            problem_ = "running as root, and there is no unprivileged user (postgres or nobody) to run PostgreSQL as";
            return;
        }
        user_ = static_cast<int>(user->pw_uid);
        group_ = static_cast<int>(user->pw_gid);
    }
    dir_ = makeScratch("splashkin-pg");
    // mkdtemp leaves the folder to root alone, so the server's user has to own it before initdb
    // can write there.
    if (dir_.empty() || (user_ >= 0 && chown(dir_.c_str(), user_, group_) != 0)) {
        problem_ = "cannot make a folder for PostgreSQL under /tmp";
        return;
    }
    const std::string data = dir_ + "/data";
    // The "reports" superuser made here is the one that the ping and newDatabase() connect as, and
    // trust lets it in without a password.
    if (!run({bin_ + "/initdb", "-D", data, "-U", "reports", "--auth=trust", "--encoding=UTF8", "--locale=C.UTF-8", "-N"},
             dir_ + "/initdb.log")) {
        problem_ = "initdb failed: " + readAll(dir_ + "/initdb.log");
        return;
    }
    SpawnOptions options;
    options.log = dir_ + "/server.log";
    options.asUser = user_;
    options.asGroup = group_;
    options.deathSignal = SIGQUIT;  // an immediate shutdown, should the tests die first
    const pid_t server = spawnProcess({bin_ + "/postgres", "-D", data, "-k", dir_, "-c", "listen_addresses=", "-c",
                                       "fsync=off", "-c", "max_connections=200"},
                                      options);
    // libpq takes a host that starts with a slash as the folder of a Unix socket, which matches
    // the server's -k.
    const std::string ping = "host=" + dir_ + " user=reports dbname=postgres";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (server > 0 && std::chrono::steady_clock::now() < deadline) {
        if (PQping(ping.c_str()) == PQPING_OK) {
            // Set only once the server accepts connections, so ok() never holds for one still
            // starting.
            pid_ = server;
            return;
        }
        if (waitpid(server, nullptr, WNOHANG) != 0) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    problem_ = "the PostgreSQL server did not start: " + readAll(dir_ + "/server.log");
    if (server > 0) {
        kill(server, SIGKILL);
        awaitProcess(server, std::chrono::seconds(5));
    }
}

bool PostgresCluster::run(const std::vector<std::string>& argv, const std::string& log) {
    SpawnOptions options;
    options.log = log;
    options.asUser = user_;
    options.asGroup = group_;
    const pid_t pid = spawnProcess(argv, options);
    const int status = pid > 0 ? awaitProcess(pid, std::chrono::seconds(60)) : -1;
    // The -1 of a time-out is ruled out first, since it is not a status the wait macros can read.
    return status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string PostgresCluster::newDatabase() {
    const std::string name = "reports_" + std::to_string(++databases_);
    PGconn* c = PQconnectdb(("host=" + dir_ + " user=reports dbname=postgres").c_str());
    PGresult* r = PQexec(c, ("CREATE DATABASE " + name).c_str());
    const bool made = PQresultStatus(r) == PGRES_COMMAND_OK;
    PQclear(r);
    PQfinish(c);
    return made ? "postgresql:///" + name + "?host=" + dir_ + "&user=reports" : std::string();
}

void PostgresCluster::stop() {
    if (pid_ > 0) {
        kill(pid_, SIGINT);  // a fast shutdown
        if (awaitProcess(pid_, std::chrono::seconds(20)) == -1) {
            kill(pid_, SIGKILL);
            awaitProcess(pid_, std::chrono::seconds(5));
        }
        // ok() is false from here on, and with dir_ cleared below a second stop() does nothing.
        pid_ = -1;
    }
    std::error_code ec;
    if (!dir_.empty()) fs::remove_all(dir_, ec);
    dir_.clear();
}

}  // namespace receivertest
