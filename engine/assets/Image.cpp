/*
 * Turns encoded picture bytes into one RGBA buffer owned by the Image, and turns that buffer back
 * into PNG bytes or a file. Decoding runs checkHeader first, which settles the format and size
 * without touching pixel memory, then hands the same width and height to the one codec matching
 * the format, and the constructor confirms that the buffer fits them. Failures travel as a reason
 * string: the static decoding calls return it through the error pointer, while fromAsset and an
 * encodePNG given no pointer log it instead.
 */
#include "engine/assets/Image.h"

#include <algorithm>
#include <cstring>

#include "engine/assets/FileUtils.h"
#include "engine/assets/PictureCodecs.h"
#include "engine/assets/PictureHeader.h"
#include "engine/base/Log.h"

namespace engine {

// A buffer of the wrong length leaves an empty picture rather than a mismatched one, so the other
// methods can index by width and height without checking the buffer again. A 2 x 3 picture needs
// exactly 24 bytes.
Image::Image(int width, int height, std::vector<uint8_t> rgba)
    : width_(width), height_(height), pixels_(std::move(rgba)) {
    if (width_ < 0 || height_ < 0 || pixels_.size() != size_t(width_) * size_t(height_) * 4) {
        log("Image: %zu bytes do not make a %d x %d RGBA picture", pixels_.size(), width, height);
        width_ = height_ = 0;
        pixels_.clear();
    }
}

namespace {

/// True for a PNG that ends (inside a chunk or between two) before its first picture data chunk
/// is whole: there is nothing in it to show, which is said before any pixel memory is taken.
bool pngCutBeforePixels(const uint8_t* data, size_t size) {
    // Needs at least 8 bytes, so that size - at cannot wrap; it holds later too, because a step is
    // taken only over a chunk that fits whole. The 12 bytes are a chunk's length, type and
    // checksum: an IHDR with 13 bytes of data moves at from 8 to 33.
    size_t at = 8;  // after the signature
    while (size - at >= 12) {
        // Big-endian, and kept in 64 bits so that adding 12 to the largest length cannot wrap
        // where size_t has 32 bits.
        const uint64_t length = uint64_t(data[at]) << 24 | uint64_t(data[at + 1]) << 16 |
                                uint64_t(data[at + 2]) << 8 | uint64_t(data[at + 3]);
        if (length + 12 > size - at) return true;  // this chunk runs past the end
        if (std::memcmp(data + at + 4, "IDAT", 4) == 0) return false;
        if (std::memcmp(data + at + 4, "IEND", 4) == 0) return false;  // the decoder says what is missing
        at += size_t(length) + 12;
    }
    return true;
}

}  // namespace

std::optional<PictureHeader> Image::checkHeader(const uint8_t* data, size_t size, std::string* error) {
    auto fail = [&](const std::string& why) -> std::optional<PictureHeader> {
        if (error) *error = why;
        return std::nullopt;
    };
    if (!data || size == 0) return fail("no data");
    // Keeps the size within a signed 32-bit range before any reader or codec sees it.
    if (size > size_t(INT32_MAX)) return fail("file too large");
    // The header first: a small file may declare a picture of gigabytes.
    std::string why;
    auto header = readPictureHeader(data, size, &why);
    if (!header) return fail(why);
    // Must pass before decode narrows the sides to int and a codec multiplies them into a buffer
    // size.
    if (!pictureSizeAllowed(header->width, header->height, &why)) return fail("refused: " + why);
    if (header->format == PictureFormat::Png && pngCutBeforePixels(data, size))
        return fail("a PNG cut short before its picture data");
    return header;
}

std::optional<Image> Image::decode(const uint8_t* data, size_t size, std::string* error) {
    return decode(data, size, {}, error);
}

std::optional<Image> Image::decode(const uint8_t* data, size_t size, std::vector<uint8_t> buffer, std::string* error) {
    auto fail = [&](const std::string& why) -> std::optional<Image> {
        if (error) *error = why;
        return std::nullopt;
    };
    std::string why;
    const std::optional<PictureHeader> header = checkHeader(data, size, &why);
    if (!header) return fail(why);
    const int w = int(header->width), h = int(header->height);
    // The codec resizes this vector, so memory the caller reserved is used without a new
    // allocation when it is large enough. The buffer is consumed even when decoding fails.
    std::vector<uint8_t> pixels = std::move(buffer);
    bool ok = false;
    switch (header->format) {
        case PictureFormat::Png: ok = decodePng(data, size, w, h, pixels, why); break;
        case PictureFormat::Jpeg: ok = decodeJpeg(data, size, w, h, pixels, why); break;
        case PictureFormat::Bmp: ok = decodeBmp(data, size, w, h, pixels, why); break;
        case PictureFormat::Tiff: ok = decodeTiff(data, size, w, h, pixels, why); break;
    }
    if (!ok) return fail(why);
    return Image(w, h, std::move(pixels));
}

namespace {

/// A JPEG whose end marker is missing: the decoder shows what it has and greys the rest without
/// a word, so the cut is only seen here. Zero bytes after the marker are padding.
bool jpegCutShort(const std::vector<uint8_t>& bytes) {
    // Other formats answer false here, so callers may pass any file that decoded.
    if (bytes.size() < 2 || bytes[0] != 0xFF || bytes[1] != 0xD8) return false;
    size_t end = bytes.size();
    while (end > 2 && bytes[end - 1] == 0) --end;
    // Four bytes are the least that hold both a start and an end marker. For FF D8 ... FF D9 00 00
    // the loop above drops the two zeros and the marker is found.
    return !(end >= 4 && bytes[end - 2] == 0xFF && bytes[end - 1] == 0xD9);
}

}  // namespace

void Image::noteCutShort(const std::string& name, const std::vector<uint8_t>& bytes) {
    if (jpegCutShort(bytes)) log("Image: '%s' is cut short (no JPEG end marker); shown as far as it goes", name.c_str());
}

std::optional<Image> Image::fromAsset(const std::string& name) {
    auto data = FileUtils::instance().getFileData(name);
    if (!data) return std::nullopt;  // already logged
    std::string why;
    auto image = decode(data->data(), data->size(), &why);
    if (!image) log("Image: cannot decode '%s': %s", name.c_str(), why.c_str());
    else noteCutShort(name, *data);
    return image;
}

// Undoes premultiplication by dividing each colour by alpha, adding a / 2 to round to nearest: a
// stored 64 with alpha 128 gives (16320 + 64) / 128 = 128. A colour larger than its alpha would go
// past 255 and is clamped. This picture is left as it is; calling it on colours that are already
// straight would brighten them.
Image Image::straightAlpha(bool flipRows) const {
    std::vector<uint8_t> out(pixels_.size());
    const size_t row = size_t(width_) * 4;
    for (int y = 0; y < height_; ++y) {
        const uint8_t* s = pixels_.data() + size_t(y) * row;
        // Flipping only changes the row written to: with 3 rows, row 0 lands in row 2.
        uint8_t* d = out.data() + size_t(flipRows ? height_ - 1 - y : y) * row;
        for (int x = 0; x < width_; ++x, s += 4, d += 4) {
            const unsigned a = s[3];
            for (int k = 0; k < 3; ++k)
                d[k] = a == 0 ? 0 : static_cast<uint8_t>(std::min(255u, (s[k] * 255u + a / 2) / a));
            d[3] = static_cast<uint8_t>(a);
        }
    }
    return Image(width_, height_, std::move(out));
}

bool Image::isOpaque() const {
    // Without this an empty picture would count as opaque, since the loop would find no pixel to
    // object to.
    if (empty()) return false;
    for (size_t i = 3; i < pixels_.size(); i += 4)
        if (pixels_[i] != 255) return false;
    return true;
}

Color4B Image::pixelAt(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return Color4B{0, 0, 0, 0};
    // In a picture 10 wide, (3, 2) starts at byte (2 * 10 + 3) * 4 = 92.
    const uint8_t* p = pixels_.data() + (size_t(y) * size_t(width_) + size_t(x)) * 4;
    return Color4B{p[0], p[1], p[2], p[3]};
}

std::optional<std::vector<uint8_t>> Image::encodePNG(bool withAlpha, PngEffort effort, std::string* error) const {
    // Stays the reason when the picture is empty and the encoder is never called; otherwise
    // encodePng replaces it on failure.
    std::string why = "nothing to encode";
    std::optional<std::vector<uint8_t>> bytes;
    if (!empty()) bytes = encodePng(pixels_.data(), width_, height_, withAlpha, effort, why);
    if (bytes) return bytes;
    if (error) *error = why;
    else log("Image: PNG encoding failed: %s", why.c_str());
    return std::nullopt;
}

bool Image::savePNG(const std::string& path, bool withAlpha, PngEffort effort) const {
    // No error pointer is passed, so an encoding failure is logged by encodePNG, and the file is
    // not touched.
    auto bytes = encodePNG(withAlpha, effort);
    return bytes && FileUtils::writeFileAtomically(path, bytes->data(), bytes->size());
}

}  // namespace engine
