/*
 * Creates reference-counted strings, one factory handing its result to the autorelease pool and
 * the other to the caller.
 */
#include "ZebString.h"

#include <cstdarg>

#include "engine/base/Log.h"

ZebString* ZebString::stringWithFormat(const char* format, ...) {
    std::string text;
    // A null format gives an empty string; va_start and va_end stay paired inside the branch.
    if (format) {
        va_list args;
        va_start(args, format);
        text = engine::vformat(format, args);
        va_end(args);
    }
    auto* s = new ZebString(std::move(text));
    s->autorelease();
    return s;
}

ZebString* ZebString::string(const char* text) { return new ZebString(text ? text : ""); }
