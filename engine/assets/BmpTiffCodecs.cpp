// BMP (through SDL's own reader) and TIFF (through libtiff), where the build has them: no pack
// holds either, so builds without those libraries refuse them with a line.
#include "engine/assets/PictureCodecs.h"

#if defined(SPLASHKIN_WITH_BMP_TIFF)

#include <SDL2/SDL.h>
#include <tiffio.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>

namespace engine {

namespace {

// unique_ptr calls this only for a non-null surface, so each early return in decodeBmp frees what
// was loaded by then.
struct SurfaceDeleter {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

/// The bytes libtiff reads through its client calls.
struct TiffSource {
    const uint8_t* data;
    toff_t size;
    toff_t at = 0;
};

// Hands over at most the bytes that remain: with size 100 and at 90, a request for 16 copies 10
// and moves at to 100. At or past the end it returns 0, so a truncated picture gives libtiff a
// short read.
tmsize_t tiffRead(thandle_t h, void* into, tmsize_t n) {
    auto* s = static_cast<TiffSource*>(h);
    const toff_t left = s->at < s->size ? s->size - s->at : 0;
    const toff_t take = std::min<toff_t>(toff_t(n), left);
    std::memcpy(into, s->data + s->at, size_t(take));
    s->at += take;
    return tmsize_t(take);
}
tmsize_t tiffWrite(thandle_t, void*, tmsize_t) { return 0; }
// Stores the position without a range check, since tiffRead compares it with size. toff_t is
// unsigned, so a step back arrives as a wrapped value and the addition wraps to the right place.
toff_t tiffSeek(thandle_t h, toff_t offset, int whence) {
    auto* s = static_cast<TiffSource*>(h);
    const toff_t base = whence == SEEK_CUR ? s->at : whence == SEEK_END ? s->size : 0;
    s->at = base + offset;
    return s->at;
}
int tiffClose(thandle_t) { return 0; }
toff_t tiffSize(thandle_t h) { return static_cast<TiffSource*>(h)->size; }

void tiffQuiet(const char*, const char*, va_list) {}

}  // namespace

bool decodeBmp(const uint8_t* data, size_t size, int width, int height, std::vector<uint8_t>& rgba,
               std::string& error) {
    SDL_RWops* rw = SDL_RWFromConstMem(data, int(size));
    // The 1 makes SDL close rw itself, on failure too, so it is not freed here.
    SurfacePtr surface(rw ? SDL_LoadBMP_RW(rw, 1) : nullptr);
    if (!surface) {
        error = std::string("BMP: ") + SDL_GetError();
        return false;
    }
    // The copy below takes its row length and row count from width and height, so a surface of
    // another size must stop here.
    if (surface->w != width || surface->h != height) {
        error = "BMP: its size differs from its header's";
        return false;
    }
    SurfacePtr converted(SDL_ConvertSurfaceFormat(surface.get(), SDL_PIXELFORMAT_RGBA32, 0));
    if (!converted) {
        error = std::string("BMP: ") + SDL_GetError();
        return false;
    }
    // Rows are copied one by one because pitch may exceed width * 4 while rgba is packed: at width
    // 3, row 2 starts at byte 24 of rgba.
    rgba.resize(size_t(width) * size_t(height) * 4);
    for (int y = 0; y < height; ++y)
        std::memcpy(rgba.data() + size_t(y) * size_t(width) * 4,
                    static_cast<const uint8_t*>(converted->pixels) + size_t(y) * size_t(converted->pitch),
                    size_t(width) * 4);
    return true;
}

bool decodeTiff(const uint8_t* data, size_t size, int width, int height, std::vector<uint8_t>& rgba,
                std::string& error) {
    // The handlers are global to libtiff; the static initializer sets them once, even when several
    // threads decode.
    static const bool quiet = [] {
        TIFFSetErrorHandler(tiffQuiet);
        TIFFSetWarningHandler(tiffQuiet);
        return true;
    }();
    (void)quiet;
    TiffSource source{data, toff_t(size)};
    // In the mode, r reads and m turns memory mapping off, so the two map calls can be null.
    TIFF* tiff = TIFFClientOpen("picture", "rm", &source, tiffRead, tiffWrite, tiffSeek, tiffClose, tiffSize,
                                nullptr, nullptr);
    if (!tiff) {
        error = "TIFF: not readable";
        return false;
    }
    uint32_t w = 0, h = 0;
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &w);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &h);
    bool ok = w == uint32_t(width) && h == uint32_t(height);
    if (!ok) error = "TIFF: its size differs from its header's";
    if (ok) {
        // libtiff's raster is one 32-bit word a pixel, red in the lowest byte: RGBA in memory.
        static_assert(std::endian::native == std::endian::little, "the raster is read as RGBA bytes");
        rgba.resize(size_t(width) * size_t(height) * 4);
        // rgba is already resized here, so after a failure its contents mean nothing and the
        // caller must go by the result.
        ok = TIFFReadRGBAImageOriented(tiff, w, h, reinterpret_cast<uint32_t*>(rgba.data()), ORIENTATION_TOPLEFT, 0) == 1;
        if (!ok) error = "TIFF: its pixels cannot be read";
    }
    TIFFClose(tiff);
    return ok;
}

}  // namespace engine

#else

namespace engine {

bool decodeBmp(const uint8_t*, size_t, int, int, std::vector<uint8_t>&, std::string& error) {
    error = "BMP pictures are not read in this build";
    return false;
}

bool decodeTiff(const uint8_t*, size_t, int, int, std::vector<uint8_t>&, std::string& error) {
    error = "TIFF pictures are not read in this build";
    return false;
}

}  // namespace engine

#endif
