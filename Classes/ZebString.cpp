/*
 * Makes strings on the heap from a printf-style format or from plain text, taking null as empty
 * text.
 */
#include "ZebString.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

ZebString* ZebString::stringWithFormat(const char* format, ...) {
    std::string text;
    if (format) {
        va_list args;
        va_start(args, format);
        va_list copy;
        // Measuring uses up a va_list, so it works on a copy and leaves args for the second pass.
        va_copy(copy, args);
        const int n = std::vsnprintf(nullptr, 0, format, copy);
        va_end(copy);
        if (n > 0) {
            std::vector<char> buffer(static_cast<size_t>(n) + 1);
            std::vsnprintf(buffer.data(), buffer.size(), format, args);
            text.assign(buffer.data(), static_cast<size_t>(n));
        }
        va_end(args);
    }
    auto* s = new ZebString(std::move(text));
    s->autorelease();
    return s;
}

// Not autoreleased, unlike stringWithFormat: the caller holds the reference.
ZebString* ZebString::string(const char* text) { return new ZebString(text ? text : ""); }
