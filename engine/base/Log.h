#pragma once
// One-line log messages and the engine's non-fatal assertions.

#include <cstdarg>
#include <functional>
#include <string>

namespace engine {

/// Writes one line (printf-style) to the log.
void log(const char* format, ...) __attribute__((format(printf, 1, 2)));
void logLine(const std::string& line);

/// Where log lines go. The default writes to standard error; tests and the headless driver
/// install their own to read the lines back. Returns the previous sink.
using LogSink = std::function<void(const std::string&)>;
LogSink setLogSink(LogSink sink);

/// Logs a failed assertion with its unit, function and line; execution goes on.
void reportAssertion(const char* file, const char* function, int line, const char* condition,
                     const std::string& message);

/// Formats printf-style into a std::string.
std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
/// format over a va_list (the caller starts and ends it).
std::string vformat(const char* fmt, va_list args);

}  // namespace engine

/// Non-fatal assertion: when the condition is false the failure is logged and the caller goes on.
#define ENGINE_ASSERT(cond, msg)                                                     \
    do {                                                                             \
        if (!(cond)) ::engine::reportAssertion(__FILE__, __func__, __LINE__, #cond, (msg)); \
    } while (0)
