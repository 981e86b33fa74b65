#pragma once
// The decoders and the encoder behind Image: each writes straight into the one RGBA buffer the
// picture keeps. Called by Image only, after its header checks; safe on any thread.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/assets/Image.h"

namespace engine {

/// Decodes a picture whose header said width x height into rgba (resized to width * height * 4,
/// rows top to bottom, straight alpha). False with the reason in error when it cannot be
/// decoded or does not decode to that size.
bool decodePng(const uint8_t* data, size_t size, int width, int height, std::vector<uint8_t>& rgba, std::string& error);
bool decodeJpeg(const uint8_t* data, size_t size, int width, int height, std::vector<uint8_t>& rgba, std::string& error);
/// BMP and TIFF are read only where the build has their readers (SDL's and libtiff); elsewhere
/// they are refused with a line saying so.
bool decodeBmp(const uint8_t* data, size_t size, int width, int height, std::vector<uint8_t>& rgba, std::string& error);
bool decodeTiff(const uint8_t* data, size_t size, int width, int height, std::vector<uint8_t>& rgba, std::string& error);

/// PNG bytes of width x height RGBA pixels; without alpha the fourth byte of each pixel is
/// dropped (stored as RGB). Nothing, with the reason in error, when libpng fails.
std::optional<std::vector<uint8_t>> encodePng(const uint8_t* rgba, int width, int height, bool withAlpha,
                                              PngEffort effort, std::string& error);

}  // namespace engine
