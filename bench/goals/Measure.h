#pragma once
// What every goal is measured with: a clock, medians, child processes and the goal lines.

#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace goals {

using Clock = std::chrono::steady_clock;

inline double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

/// Seconds one call takes.
double timeOnce(const std::function<void()>& work);
double median(std::vector<double> values);

/// Runs each function `rounds` times, alternating them, and gives each one's median seconds:
/// a figure and its reference share whatever the machine does meanwhile.
std::vector<double> sideBySide(int rounds, const std::vector<std::function<void()>>& works);

/// How a value is held against its bound.
enum class Sense { AtMost, AtLeast };

/// Prints "goal NAME: VALUE (bound BOUND): met" or "missed", with a note after it when given.
/// Returns whether it was met.
bool reportGoal(const std::string& name, double value, Sense sense, double bound, const std::string& unit,
                const std::string& note = {});

/// A child process: this program or another, with extra environment, its standard input given.
struct ChildRun {
    std::string output;         ///< what it wrote on standard output
    double seconds = 0;         ///< from the start until it ended
    double secondsToMarker = -1;  ///< from the start until a line starting with the marker came, if it did
    long peakResidentKiB = 0;   ///< its largest resident set
    int exitCode = -1;
};
ChildRun runChild(const std::vector<std::string>& argv, const std::map<std::string, std::string>& environment,
                  const std::string& input, const std::string& marker = {});

/// This program's own path (for children of itself).
std::string selfPath();

}  // namespace goals
