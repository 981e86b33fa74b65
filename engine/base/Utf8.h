#pragma once
// UTF-8 to code points and back.

#include <string>
#include <string_view>

namespace engine {

/// UTF-8 to code points; malformed bytes become U+FFFD, one per byte.
std::u32string decodeUtf8(std::string_view utf8);
/// Code points to UTF-8 (invalid ones as U+FFFD).
std::string encodeUtf8(std::u32string_view codePoints);

}  // namespace engine
