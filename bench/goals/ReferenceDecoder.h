#pragma once
// The references the goals are measured against: pictures decoded the plainest way each library
// allows (libpng's simplified reader straight to RGBA, libjpeg-turbo straight to RGBA), with no
// engine code in between.

#include <cstdint>
#include <string>
#include <vector>

namespace goals {

/// The file's bytes, or nothing when it cannot be read.
std::vector<uint8_t> readWholeFile(const std::string& path);

/// Decodes a PNG or a JPEG into an RGBA buffer of its own; false when the library refuses it.
bool referenceDecode(const std::vector<uint8_t>& bytes, std::vector<uint8_t>& rgba, int& width, int& height);

/// Reads and decodes every file; the number of pixels decoded (0 when one failed).
size_t referenceDecodeFiles(const std::vector<std::string>& paths);

}  // namespace goals
