#pragma once
// What a picture file says about itself (format and size) read from its header, before any
// decoding, and the limits every picture is held to.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace engine {

/// The picture formats the engine decodes: those whose size can be read from the header.
enum class PictureFormat { Png, Jpeg, Bmp, Tiff };

/// A picture's format and declared size in pixels.
struct PictureHeader {
    PictureFormat format;
    int64_t width;
    int64_t height;
};

/// Largest side of a picture: the renderer's largest texture side.
inline constexpr int64_t kMaxPictureSide = 4096;
/// Most memory a picture's RGBA pixels may take.
inline constexpr int64_t kMaxPictureBytes = int64_t(64) << 20;

/// Reads the header of a PNG, JPEG, BMP or TIFF file; nothing (reason in *error) when the bytes
/// are none of these or the header is cut short or broken.
std::optional<PictureHeader> readPictureHeader(const uint8_t* data, size_t size, std::string* error = nullptr);

/// True when a width x height RGBA picture is within the limits; else the reason in *error
/// (a picture of no pixels is refused too).
bool pictureSizeAllowed(int64_t width, int64_t height, std::string* error = nullptr);

const char* pictureFormatName(PictureFormat format);

}  // namespace engine
