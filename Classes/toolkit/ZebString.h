#pragma once
// Reference-counted texts.

#include <string>

#include "engine/base/Value.h"

/// An engine string object with the toolkit's names.
class ZebString : public engine::String {
public:
    /// An autoreleased string of the printf-style formatted text.
    static ZebString* stringWithFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));
    /// A new string of the text that the caller owns (release it when done); not autoreleased.
    static ZebString* string(const char* text);

    explicit ZebString(std::string text = {}) : engine::String(std::move(text)) {}

    const char* fetchstring() const { return c_str(); }
    /// Null leaves the text empty.
    void applystring(const char* text) { setText(text ? text : ""); }
};
