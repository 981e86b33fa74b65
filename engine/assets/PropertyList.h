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

/// "{x,y}" (spaces allowed); nothing when malformed.
std::optional<Vec2> pointFromString(const std::string& text);
/// "{w,h}".
std::optional<Size> sizeFromString(const std::string& text);
/// "{{x,y},{w,h}}".
std::optional<Rect> rectFromString(const std::string& text);

}  // namespace engine
