/*
 * Provides the measuring tools the goal groups share. Timing rests on the header's steady clock:
 * sideBySide times its callbacks with timeOnce and reduces each one's samples with median, and
 * reportGoal turns a figure into the printed verdict. runChild measures a whole process instead:
 * it forks, feeds the child's standard input, gathers its output until end of file, then reaps it
 * for its exit code and peak memory. The order of its pipe closes decides whether either side ever
 * sees end of file.
 */
#include "Measure.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace goals {

double timeOnce(const std::function<void()>& work) {
    const auto start = Clock::now();
    work();
    return secondsSince(start);
}

// Takes its own copy, since sorting reorders the values. An even count averages the middle two:
// {4, 1, 3, 2} gives (2 + 3) / 2 = 2.5. An empty list gives 0.
double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

std::vector<double> sideBySide(int rounds, const std::vector<std::function<void()>>& works) {
    std::vector<std::vector<double>> times(works.size());
    for (int r = 0; r < rounds; ++r)
        for (size_t i = 0; i < works.size(); ++i) times[i].push_back(timeOnce(works[i]));
    std::vector<double> medians;
    for (const auto& t : times) medians.push_back(median(t));
    return medians;
}

bool reportGoal(const std::string& name, double value, Sense sense, double bound, const std::string& unit,
                const std::string& note) {
    const bool met = sense == Sense::AtMost ? value <= bound : value >= bound;
    auto number = [](double v) {
        char text[32];
        // Fewer decimals as the value grows: 1.234 prints as 1.23, 12.34 as 12.3 and 123.4 as 123.
        // The verdict above uses the unrounded value.
        std::snprintf(text, sizeof text, v >= 100 ? "%.0f" : v >= 10 ? "%.1f" : "%.2f", v);
        return std::string(text);
    };
    const std::string u = unit.empty() ? "" : (unit == "x" ? " x" : " " + unit);
    std::printf("goal %s: %s%s (bound %s%s): %s%s%s\n", name.c_str(), number(value).c_str(), u.c_str(),
                sense == Sense::AtMost ? "<= " : ">= ", (number(bound) + u).c_str(), met ? "met" : "missed",
                note.empty() ? "" : "  # ", note.c_str());
    std::fflush(stdout);
    return met;
}

ChildRun runChild(const std::vector<std::string>& argv, const std::map<std::string, std::string>& environment,
                  const std::string& input, const std::string& marker) {
    ChildRun run;
    int toChild[2], fromChild[2];
    if (pipe(toChild) != 0 || pipe(fromChild) != 0) return run;
    const auto start = Clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(toChild[0], 0);
        dup2(fromChild[1], 1);
        // The children's own log lines are kept apart, for when a run fails.
        const int log = open("/tmp/splashkin-goals-children.log", O_WRONLY | O_CREAT | O_APPEND, 0644);
        if (log >= 0) dup2(log, 2);
        // The child must drop its copy of the write end, or its own standard input would never
        // reach end of file.
        close(toChild[1]);
        close(fromChild[0]);
        for (const auto& [key, value] : environment) {
            // An empty value removes the variable, so a child can be started without a setting
            // this program inherited.
            if (value.empty()) unsetenv(key.c_str());
            else setenv(key.c_str(), value.c_str(), 1);
        }
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        std::perror(args[0]);
        // Reached only when execv fails. _exit skips the exit handlers and the buffered output
        // copied from the parent by fork.
        _exit(127);
    }
    // With the parent's copy of the output's write end closed, the read loop below can end once
    // the child's side is closed.
    close(toChild[0]);
    close(fromChild[1]);
    // A child that ends before reading its input makes the write fail instead of killing this
    // program. The setting outlasts this call.
    signal(SIGPIPE, SIG_IGN);
    if (!input.empty() && write(toChild[1], input.data(), input.size()) < 0) std::perror("child input");
    close(toChild[1]);
    char buffer[1 << 16];
    size_t lineStart = 0;
    for (;;) {
        const ssize_t n = read(fromChild[0], buffer, sizeof buffer);
        if (n <= 0) break;
        run.output.append(buffer, size_t(n));
        if (!marker.empty() && run.secondsToMarker < 0) {
            // lineStart stays at the first unfinished line, so a marker split between reads is
            // still found: "rea" then "dy\n" matches "ready" on the second read. A line counts
            // only once its newline has arrived.
            for (size_t at; (at = run.output.find('\n', lineStart)) != std::string::npos; lineStart = at + 1) {
                if (run.output.compare(lineStart, marker.size(), marker) == 0) {
                    run.secondsToMarker = secondsSince(start);
                    break;
                }
            }
        }
    }
    close(fromChild[0]);
    int status = 0;
    rusage usage{};
    // wait4 rather than waitpid, because it also returns the resource usage of this one child.
    wait4(pid, &status, 0, &usage);
    run.seconds = secondsSince(start);
    run.peakResidentKiB = usage.ru_maxrss;
    // A child killed by a signal gives 128 plus its number, so SIGKILL (9) gives 137.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return run;
}

std::string selfPath() {
    char path[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    // readlink writes no terminator, hence the byte held back above and the one set below.
    if (n <= 0) return {};
    path[n] = '\0';
    return path;
}

}  // namespace goals
