#include "engine/assets/Image.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>

#include "engine/assets/FileUtils.h"
#include "engine/assets/PictureHeader.h"
#include "engine/base/Log.h"

namespace engine {

namespace {

struct SurfaceDeleter {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

void initImageLibrary() {
    // Loads the PNG and JPEG codecs once; no window or video subsystem is needed.
    static std::once_flag once;
    std::call_once(once, [] { IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG); });
}

// A growing memory sink for SDL's writers (the PNG encoder writes through an SDL_RWops).
struct MemorySink {
    std::vector<uint8_t> bytes;
    size_t pos = 0;
};

Sint64 sinkSize(SDL_RWops* rw) { return Sint64(static_cast<MemorySink*>(rw->hidden.unknown.data1)->bytes.size()); }

Sint64 sinkSeek(SDL_RWops* rw, Sint64 offset, int whence) {
    auto* sink = static_cast<MemorySink*>(rw->hidden.unknown.data1);
    Sint64 base = whence == RW_SEEK_SET ? 0 : whence == RW_SEEK_CUR ? Sint64(sink->pos) : Sint64(sink->bytes.size());
    Sint64 to = base + offset;
    if (to < 0) return SDL_SetError("seek before the start");
    sink->pos = size_t(to);
    return to;
}

size_t sinkRead(SDL_RWops* rw, void* ptr, size_t size, size_t num) {
    auto* sink = static_cast<MemorySink*>(rw->hidden.unknown.data1);
    size_t want = size * num;
    if (size == 0 || sink->pos >= sink->bytes.size()) return 0;
    size_t n = std::min(want, sink->bytes.size() - sink->pos) / size * size;
    std::memcpy(ptr, sink->bytes.data() + sink->pos, n);
    sink->pos += n;
    return n / size;
}

size_t sinkWrite(SDL_RWops* rw, const void* ptr, size_t size, size_t num) {
    auto* sink = static_cast<MemorySink*>(rw->hidden.unknown.data1);
    size_t n = size * num;
    if (sink->pos + n > sink->bytes.size()) sink->bytes.resize(sink->pos + n);
    std::memcpy(sink->bytes.data() + sink->pos, ptr, n);
    sink->pos += n;
    return num;
}

int sinkClose(SDL_RWops* rw) {
    SDL_FreeRW(rw);
    return 0;
}

}  // namespace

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
/// is whole. The image library reads on past the end of such a file, warning about the same
/// chunk over and over, and never returns; there are no pixels in it to show anyway.
bool pngCutBeforePixels(const uint8_t* data, size_t size) {
    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (!data || size < 8 || std::memcmp(data, kSignature, 8) != 0) return false;
    size_t at = 8;
    while (size - at >= 12) {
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

std::optional<Image> Image::decode(const uint8_t* data, size_t size, std::string* error) {
    auto fail = [&](const std::string& why) -> std::optional<Image> {
        if (error) *error = why;
        return std::nullopt;
    };
    if (!data || size == 0) return fail("no data");
    if (size > size_t(INT32_MAX)) return fail("file too large");
    // The header first: a small file may declare a picture of gigabytes.
    std::string why;
    auto header = readPictureHeader(data, size, &why);
    if (!header) return fail(why);
    if (!pictureSizeAllowed(header->width, header->height, &why)) return fail("refused: " + why);
    // The PNG decoder would warn about a missing picture chunk for ever.
    if (header->format == PictureFormat::Png && pngCutBeforePixels(data, size))
        return fail("a PNG cut short before its picture data");
    initImageLibrary();
    SDL_RWops* rw = SDL_RWFromConstMem(data, int(size));
    if (!rw) return fail(SDL_GetError());
    // The decoder of the format the header names, so that nothing else sniffs the bytes.
    SurfacePtr decoded;
    switch (header->format) {
        case PictureFormat::Png: decoded.reset(IMG_LoadPNG_RW(rw)); break;
        case PictureFormat::Jpeg: decoded.reset(IMG_LoadJPG_RW(rw)); break;
        case PictureFormat::Bmp: decoded.reset(IMG_LoadBMP_RW(rw)); break;
        case PictureFormat::Tiff: decoded.reset(IMG_LoadTIF_RW(rw)); break;
    }
    SDL_RWclose(rw);
    if (!decoded) return fail(std::string(pictureFormatName(header->format)) + ": " + IMG_GetError());
    if (decoded->w != header->width || decoded->h != header->height)
        return fail("decoded as " + std::to_string(decoded->w) + " x " + std::to_string(decoded->h) +
                    " though its header says " + std::to_string(header->width) + " x " + std::to_string(header->height));
    SurfacePtr rgba(SDL_ConvertSurfaceFormat(decoded.get(), SDL_PIXELFORMAT_RGBA32, 0));
    if (!rgba) return fail(SDL_GetError());
    const int w = rgba->w, h = rgba->h;
    if (w <= 0 || h <= 0) return fail("empty picture");
    std::vector<uint8_t> pixels(size_t(w) * size_t(h) * 4);
    if (SDL_MUSTLOCK(rgba.get())) SDL_LockSurface(rgba.get());
    for (int y = 0; y < h; ++y)
        std::memcpy(pixels.data() + size_t(y) * size_t(w) * 4,
                    static_cast<const uint8_t*>(rgba->pixels) + size_t(y) * size_t(rgba->pitch), size_t(w) * 4);
    if (SDL_MUSTLOCK(rgba.get())) SDL_UnlockSurface(rgba.get());
    return Image(w, h, std::move(pixels));
}

namespace {

/// A JPEG whose end marker is missing: the decoder shows what it has and greys the rest without
/// a word, so the cut is only seen here. Zero bytes after the marker are padding.
bool jpegCutShort(const std::vector<uint8_t>& bytes) {
    if (bytes.size() < 2 || bytes[0] != 0xFF || bytes[1] != 0xD8) return false;
    size_t end = bytes.size();
    while (end > 2 && bytes[end - 1] == 0) --end;
    return !(end >= 4 && bytes[end - 2] == 0xFF && bytes[end - 1] == 0xD9);
}

}  // namespace

std::optional<Image> Image::fromAsset(const std::string& name) {
    auto data = FileUtils::instance().getFileData(name);
    if (!data) return std::nullopt;  // already logged
    std::string why;
    auto image = decode(data->data(), data->size(), &why);
    if (!image) log("Image: cannot decode '%s': %s", name.c_str(), why.c_str());
    else if (jpegCutShort(*data)) log("Image: '%s' is cut short (no JPEG end marker); shown as far as it goes", name.c_str());
    return image;
}

Image Image::straightAlpha(bool flipRows) const {
    std::vector<uint8_t> out(pixels_.size());
    const size_t row = size_t(width_) * 4;
    for (int y = 0; y < height_; ++y) {
        const uint8_t* s = pixels_.data() + size_t(y) * row;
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

Color4B Image::pixelAt(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return Color4B{0, 0, 0, 0};
    const uint8_t* p = pixels_.data() + (size_t(y) * size_t(width_) + size_t(x)) * 4;
    return Color4B{p[0], p[1], p[2], p[3]};
}

std::optional<std::vector<uint8_t>> Image::encodePNG(bool withAlpha) const {
    if (empty()) {
        log("Image: nothing to encode");
        return std::nullopt;
    }
    initImageLibrary();
    // The surface only borrows our pixels; IMG_SavePNG_RW reads them.
    SurfacePtr src(SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(pixels_.data()), width_, height_, 32,
                                                      width_ * 4, SDL_PIXELFORMAT_RGBA32));
    if (!src) {
        log("Image: cannot encode: %s", SDL_GetError());
        return std::nullopt;
    }
    SurfacePtr toSave;
    if (!withAlpha) {
        toSave.reset(SDL_ConvertSurfaceFormat(src.get(), SDL_PIXELFORMAT_RGB24, 0));
        if (!toSave) {
            log("Image: cannot encode: %s", SDL_GetError());
            return std::nullopt;
        }
    }
    MemorySink sink;
    SDL_RWops* rw = SDL_AllocRW();
    if (!rw) return std::nullopt;
    rw->type = SDL_RWOPS_UNKNOWN;
    rw->hidden.unknown.data1 = &sink;
    rw->size = sinkSize;
    rw->seek = sinkSeek;
    rw->read = sinkRead;
    rw->write = sinkWrite;
    rw->close = sinkClose;
    if (IMG_SavePNG_RW(toSave ? toSave.get() : src.get(), rw, 1) != 0) {
        log("Image: PNG encoding failed: %s", IMG_GetError());
        return std::nullopt;
    }
    return std::move(sink.bytes);
}

bool Image::savePNG(const std::string& path, bool withAlpha) const {
    auto bytes = encodePNG(withAlpha);
    return bytes && FileUtils::writeFileAtomically(path, bytes->data(), bytes->size());
}

}  // namespace engine
