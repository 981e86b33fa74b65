#pragma once
// Apple XML property lists read into the engine's value objects.

#include <cstdint>
#include <optional>
#include <string>

#include "engine/base/Geometry.h"

namespace engine {

class Array;
class Dictionary;
class Ref;

/// Reads XML property lists into Dictionary / Array / String trees.
///
/// Mapping: dict -> Dictionary, array -> Array, string / integer / real / date -> String with the
/// element's text, true / false -> String "true" / "false", data -> String of the base64 text
/// (whitespace removed). Malformed files are rejected whole, with a log line.
class PropertyList {
public:
    /// The autoreleased root object, or null (reason in *error) when the text is not a valid plist.
    static Ref* parse(const uint8_t* data, size_t size, std::string* error = nullptr);
    static Ref* parse(const std::string& text, std::string* error = nullptr) {
        return parse(reinterpret_cast<const uint8_t*>(text.data()), text.size(), error);
    }
    /// An asset whose root is a dict; null and a log line when missing, malformed or of another kind.
    static Dictionary* dictionaryFromFile(const std::string& name);
    static Array* arrayFromFile(const std::string& name);
};

/// Numbers of a property-list dictionary read with a range each. A value that is not a number,
/// is not finite or lies outside its range is logged, naming the file and the key, and the
/// fallback is used instead; an absent key gives the fallback without a line. Integers are read
/// whole (no value is cut to fit an int) and reals as doubles (none overflows to infinity).
class CheckedNumbers {
public:
    /// fileName is what the log lines name; the dictionary must outlive the reader.
    CheckedNumbers(const Dictionary* dictionary, std::string fileName);
    double real(const std::string& key, double fallback, double lo, double hi) const;
    /// A real clamped to the range of float as well.
    float realAsFloat(const std::string& key, float fallback, float lo, float hi) const {
        return static_cast<float>(real(key, fallback, lo, hi));
    }
    /// A whole number in [lo, hi]; a real with a fraction is cut towards zero, as before.
    int integer(const std::string& key, int fallback, int lo, int hi) const;
    /// Lines logged so far (tests, diagnostics).
    int refused() const { return refused_; }

private:
    /// The key's text, or nothing when it is absent or not a string value.
    std::optional<std::string> text(const std::string& key) const;
    void refuse(const std::string& key, const std::string& text, const char* why, double fallback) const;

    const Dictionary* dictionary_;
    std::string fileName_;
    mutable int refused_ = 0;
};

/// "{x,y}" (spaces allowed); nothing when malformed.
std::optional<Vec2> pointFromString(const std::string& text);
/// "{w,h}".
std::optional<Size> sizeFromString(const std::string& text);
/// "{{x,y},{w,h}}".
std::optional<Rect> rectFromString(const std::string& text);

}  // namespace engine
