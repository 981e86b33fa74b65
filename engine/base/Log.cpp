/*
 * Formats printf-style messages and hands each finished line to a replaceable sink. Both log and
 * reportAssertion end in logLine, which shares the sink slot with setLogSink under one mutex.
 */
#include "engine/base/Log.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace engine {

namespace {

std::mutex g_logMutex;

LogSink& sinkSlot() {
    static LogSink sink = [](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); };
    return sink;
}

const char* baseName(const char* path) {
    const char* slash = std::strrchr(path, '/');
    return slash ? slash + 1 : path;
}

}  // namespace

std::string vformat(const char* fmt, va_list args) {
    va_list copy;
    // The measuring pass consumes its argument list, so it works on a copy and leaves args for the
    // second pass.
    va_copy(copy, args);
    int n = std::vsnprintf(nullptr, 0, fmt, copy);
    va_end(copy);
    // Covers an empty result as well as a formatting error, which vsnprintf reports as a negative
    // length.
    if (n <= 0) return {};
    std::string out(static_cast<size_t>(n), '\0');
    // The extra byte is the terminator, written over the string's own: "abc" has size 3 and needs
    // a limit of 4.
    std::vsnprintf(out.data(), out.size() + 1, fmt, args);
    return out;
}

std::string format(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    std::string out = vformat(fmt, args);
    va_end(args);
    return out;
}

void log(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    std::string line = vformat(fmt, args);
    va_end(args);
    logLine(line);
}

void logLine(const std::string& line) {
    LogSink sink;
    {
        std::lock_guard<std::mutex> lock(g_logMutex);
        // Copied under the lock but called after it is freed, so a sink may itself log or replace
        // the sink without deadlocking.
        sink = sinkSlot();
    }
    if (sink) sink(line);
}

LogSink setLogSink(LogSink sink) {
    std::lock_guard<std::mutex> lock(g_logMutex);
    LogSink previous = std::move(sinkSlot());
    sinkSlot() = std::move(sink);
    return previous;
}

void reportAssertion(const char* file, const char* function, int line, const char* condition,
                     const std::string& message) {
    logLine(format("Assert failed: %s (%s) in %s, function %s, line %d", message.c_str(), condition,
                   baseName(file), function, line));
}

}  // namespace engine
