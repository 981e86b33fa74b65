#pragma once
// Decoded pictures in memory (RGBA, 8 bits a channel), and their PNG encoding.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/assets/PictureHeader.h"
#include "engine/base/Types.h"

namespace engine {

/// How hard the PNG encoder works.
enum class PngEffort {
    Small,  ///< zlib's default level and adaptive filters: files kept or sent
    Fast,   ///< the fastest level: a picture wanted now more than small
};

/// A decoded picture: width x height RGBA pixels, rows top to bottom, straight (not premultiplied) alpha.
class Image {
public:
    Image() = default;
    /// Takes ownership of the pixels; their size must be width * height * 4.
    Image(int width, int height, std::vector<uint8_t> rgba);

    /// Decodes a PNG or JPEG picture (BMP and TIFF too where the build reads them) straight into
    /// its one RGBA buffer; nothing on failure (the reason goes to *error when given). Safe on
    /// any thread. The header is read first: a picture over the limits of PictureHeader.h is
    /// refused before any pixel memory is taken, and so is a format whose size cannot be read.
    static std::optional<Image> decode(const uint8_t* data, size_t size, std::string* error = nullptr);
    /// The same into the given buffer (its memory reserved by the caller, so that it comes
    /// from the caller's heap when another thread decodes).
    static std::optional<Image> decode(const uint8_t* data, size_t size, std::vector<uint8_t> buffer,
                                       std::string* error);
    /// What decode checks before it takes any pixel memory: the header is readable, within the
    /// limits, and (for a PNG) followed by picture data. The header, or nothing with the reason.
    static std::optional<PictureHeader> checkHeader(const uint8_t* data, size_t size, std::string* error = nullptr);
    /// Logs a line naming a file that decodes but is cut short (a JPEG without its end marker).
    static void noteCutShort(const std::string& name, const std::vector<uint8_t>& bytes);
    /// Reads and decodes an asset by name; nothing (and a log line) when missing or undecodable.
    static std::optional<Image> fromAsset(const std::string& name);

    int width() const { return width_; }
    int height() const { return height_; }
    bool empty() const { return width_ <= 0 || height_ <= 0; }
    const std::vector<uint8_t>& pixels() const { return pixels_; }
    std::vector<uint8_t>& pixels() { return pixels_; }
    /// True when every pixel is fully opaque (looked at until one is not).
    bool isOpaque() const;
    /// The pixel at (x, y) from the top-left corner; transparent black outside the picture.
    Color4B pixelAt(int x, int y) const;
    size_t byteSize() const { return pixels_.size(); }
    /// This picture's premultiplied colours turned back to straight alpha (fully transparent
    /// pixels become black), the rows optionally upside down.
    Image straightAlpha(bool flipRows = false) const;

    /// PNG bytes; without alpha the picture is stored as RGB (alpha dropped, not blended). A
    /// failure is logged, or with *error given told there instead (any thread may encode).
    std::optional<std::vector<uint8_t>> encodePNG(bool withAlpha = true, PngEffort effort = PngEffort::Small,
                                                  std::string* error = nullptr) const;
    /// Encodes and writes atomically to a full path.
    bool savePNG(const std::string& path, bool withAlpha = true, PngEffort effort = PngEffort::Small) const;

private:
    int width_ = 0, height_ = 0;
    std::vector<uint8_t> pixels_;
};

}  // namespace engine
