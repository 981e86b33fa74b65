/*
 * Tells a picture's format and declared size from its header bytes, without decoding any pixels.
 * readPictureHeader matches the leading signature and hands the bytes to one reader per format,
 * which checks that the size fields are present and widens them to 64 bits. The readers report
 * what the file claims, even zero or huge sizes; pictureSizeAllowed is the separate step that
 * holds those numbers to the limits, so it belongs before any allocation or decoding. No state is
 * kept between calls.
 */
#include "engine/assets/PictureHeader.h"

#include <cstring>

namespace engine {

namespace {

using Result = std::optional<PictureHeader>;

Result fail(std::string* error, const char* why) {
    if (error) *error = why;
    return std::nullopt;
}

uint32_t be16(const uint8_t* p) { return uint32_t(p[0]) << 8 | p[1]; }
uint32_t be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }
uint32_t le16(const uint8_t* p) { return uint32_t(p[1]) << 8 | p[0]; }
uint32_t le32(const uint8_t* p) { return uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0]; }

// The length n is passed in because the TIFF signatures contain a zero byte, where a measured
// string length would stop too early.
bool startsWith(const uint8_t* data, size_t size, const char* magic, size_t n) {
    return size >= n && std::memcmp(data, magic, n) == 0;
}

// The first chunk of a PNG is its IHDR: width and height, big-endian.
Result png(const uint8_t* d, size_t size, std::string* error) {
    // 24 bytes cover the 8-byte signature, the chunk's length and type (4 each), the width at 16
    // and the height at 20.
    if (size < 24 || std::memcmp(d + 12, "IHDR", 4) != 0) return fail(error, "PNG without its IHDR header");
    return PictureHeader{PictureFormat::Png, be32(d + 16), be32(d + 20)};
}

bool isStartOfFrame(uint8_t marker) {
    // SOF0..SOF15, less DHT (C4), JPG (C8) and DAC (CC), which share the range.
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// Walks the markers up to the first start-of-frame, which holds the size.
Result jpeg(const uint8_t* d, size_t size, std::string* error) {
    // Starts behind the opening FF D8. For example, FF E0 at offset 2 leaves i at 4, on the
    // segment length; a length of 16 then moves i to 20, where the next marker must begin.
    size_t i = 2;
    while (i < size) {
        if (d[i] != 0xFF) return fail(error, "JPEG with a broken marker");
        while (i < size && d[i] == 0xFF) ++i;  // fill bytes
        if (i >= size) break;
        const uint8_t marker = d[i++];
        if ((marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) continue;  // no length
        if (marker == 0xD9 || marker == 0xDA) return fail(error, "JPEG without a frame header");
        if (i + 2 > size) break;
        const uint32_t length = be16(d + i);
        // The length counts its own two bytes, so a smaller value is impossible and would leave
        // the walk inside the length field.
        if (length < 2) return fail(error, "JPEG with a broken marker length");
        if (isStartOfFrame(marker)) {
            // Behind the length (2 bytes) and the sample precision (1) come the height at i + 3
            // and the width at i + 5, hence 7 bytes.
            if (i + 7 > size) break;
            return PictureHeader{PictureFormat::Jpeg, be16(d + i + 5), be16(d + i + 3)};
        }
        // This may step past the end; the loop then stops and the file is reported as cut short.
        i += length;
    }
    return fail(error, "JPEG cut short before its frame header");
}

Result bmp(const uint8_t* d, size_t size, std::string* error) {
    if (size < 18) return fail(error, "BMP cut short in its header");
    const uint32_t infoSize = le32(d + 14);
    if (infoSize == 12) {  // the old OS/2 header: 16-bit sizes
        if (size < 22) return fail(error, "BMP cut short in its header");
        return PictureHeader{PictureFormat::Bmp, le16(d + 18), le16(d + 20)};
    }
    if (infoSize < 40 || size < 26) return fail(error, "BMP with an unknown header");
    // The int32_t cast restores the sign, and 64 bits leave room to negate even the lowest 32-bit
    // height. A negative width stays negative, for pictureSizeAllowed to refuse.
    const int64_t w = int32_t(le32(d + 18));
    const int64_t h = int32_t(le32(d + 22));  // negative: rows stored top down
    return PictureHeader{PictureFormat::Bmp, w, h < 0 ? -h : h};
}

// The first image directory's width (tag 256) and length (tag 257).
Result tiff(const uint8_t* d, size_t size, std::string* error) {
    const bool little = d[0] == 'I';
    // Neither reader checks bounds, so the bytes must be shown to lie inside the file before each
    // call.
    auto u16 = [&](size_t at) { return little ? le16(d + at) : be16(d + at); };
    auto u32 = [&](size_t at) { return little ? le32(d + at) : be32(d + at); };
    if (size < 8) return fail(error, "TIFF cut short in its header");
    // Held in 64 bits so that adding to an offset near the 32-bit maximum cannot wrap round and
    // pass the checks below.
    const uint64_t dir = u32(4);
    if (dir + 2 > size) return fail(error, "TIFF whose directory lies outside the file");
    const uint32_t entries = u16(size_t(dir));
    int64_t width = -1, height = -1;
    for (uint32_t k = 0; k < entries; ++k) {
        // A 2-byte count precedes the 12-byte entries: with dir = 8, entry 1 starts at 8 + 2 + 12
        // = 22.
        const uint64_t at = dir + 2 + uint64_t(k) * 12;
        if (at + 12 > size) return fail(error, "TIFF directory cut short");
        const uint32_t tag = u16(size_t(at)), type = u16(size_t(at + 2));
        if (tag != 256 && tag != 257) continue;
        int64_t value;
        // In either byte order a SHORT fills the first two of the four value bytes, so both types
        // are read from at + 8.
        if (type == 3) value = u16(size_t(at + 8));       // SHORT
        else if (type == 4) value = u32(size_t(at + 8));  // LONG
        else return fail(error, "TIFF with a size of an unknown type");
        (tag == 256 ? width : height) = value;
    }
    // -1 still marks a tag that was not found; a declared size of 0 passes here.
    if (width < 0 || height < 0) return fail(error, "TIFF without its width and length");
    return PictureHeader{PictureFormat::Tiff, width, height};
}

}  // namespace

std::optional<PictureHeader> readPictureHeader(const uint8_t* data, size_t size, std::string* error) {
    if (!data || size == 0) return fail(error, "no data");
    if (startsWith(data, size, "\x89PNG\r\n\x1a\n", 8)) return png(data, size, error);
    if (startsWith(data, size, "\xFF\xD8\xFF", 3)) return jpeg(data, size, error);
    if (startsWith(data, size, "BM", 2)) return bmp(data, size, error);
    if (startsWith(data, size, "II*\0", 4) || startsWith(data, size, "MM\0*", 4)) return tiff(data, size, error);
    return fail(error, "not a picture of a known format (PNG, JPEG, BMP, TIFF)");
}

bool pictureSizeAllowed(int64_t width, int64_t height, std::string* error) {
    auto refuse = [&](std::string why) {
        if (error) *error = std::move(why);
        return false;
    };
    const std::string size = std::to_string(width) + " x " + std::to_string(height);
    if (width <= 0 || height <= 0) return refuse("a picture of " + size + " pixels has none");
    if (width > kMaxPictureSide || height > kMaxPictureSide)
        return refuse(size + " pixels is larger than " + std::to_string(kMaxPictureSide) + " on a side");
    // Both sides are at most 4096 by now, so the product cannot overflow. 4096 x 4096 x 4 is
    // exactly 64 MB, and the strict comparison lets it through.
    if (width * height * 4 > kMaxPictureBytes)
        return refuse(size + " pixels would take more than " + std::to_string(kMaxPictureBytes >> 20) + " MB");
    return true;
}

const char* pictureFormatName(PictureFormat format) {
    switch (format) {
        case PictureFormat::Png: return "PNG";
        case PictureFormat::Jpeg: return "JPEG";
        case PictureFormat::Bmp: return "BMP";
        case PictureFormat::Tiff: return "TIFF";
    }
    return "picture";
}

}  // namespace engine
