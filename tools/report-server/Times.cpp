// Times on the receiver's pages: UTC for the receive time, the device's own clock and offset.
#include "Times.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace reportserver {

namespace {

constexpr long long kQuarterHourSeconds = 15 * 60;
constexpr long long kMostOffsetSeconds = 14 * 3600;  // the widest zones, UTC-12:00 to UTC+14:00

std::string formatUtc(long long ms, const char* format) {
    const std::time_t seconds = static_cast<std::time_t>(ms / 1000);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[40];
    std::strftime(text, sizeof text, format, &utc);
    return text;
}

/// Seconds since 1970 of a "YYYY-MM-DDThh:mm:ss" wall-clock time read as if it were UTC.
std::optional<long long> wallClockSeconds(const std::string& text, size_t& used) {
    int year, month, day, hour, minute, second, n = 0;
    if (std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%n", &year, &month, &day, &hour, &minute, &second, &n) != 6 ||
        n != 19 || month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 60) {
        return std::nullopt;
    }
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    used = static_cast<size_t>(n);
    return static_cast<long long>(timegm(&t));
}

}  // namespace

long long nowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

std::string utcIso(long long ms) { return formatUtc(ms, "%Y-%m-%dT%H:%M:%SZ"); }

std::string utcText(long long ms) { return formatUtc(ms, "%Y-%m-%d %H:%M:%S UTC"); }

std::optional<long long> parseUtcIso(const std::string& text) {
    size_t used = 0;
    const auto seconds = wallClockSeconds(text, used);
    if (!seconds || text.substr(used) != "Z") return std::nullopt;
    return *seconds * 1000;
}

std::string deviceTimeText(const std::string& sent, long long receivedMs) {
    size_t used = 0;
    const auto clock = wallClockSeconds(sent, used);
    if (!clock) return sent;
    std::string text = sent.substr(0, 10) + " " + sent.substr(11, 8) + ", device's clock";
    const long long apart = *clock - receivedMs / 1000;
    const long long offset = static_cast<long long>(std::llround(double(apart) / kQuarterHourSeconds)) * kQuarterHourSeconds;
    if (std::llabs(offset) > kMostOffsetSeconds) return text;
    // A minus sign, not a hyphen, where a line would break.
    char zone[32];
    std::snprintf(zone, sizeof zone, " at UTC%s%02lld:%02lld", offset < 0 ? "\u2212" : "+", std::llabs(offset) / 3600,
                  std::llabs(offset) % 3600 / 60);
    return text + zone;
}

}  // namespace reportserver
