// PNG through libpng: decoding straight into the final RGBA buffer, and encoding.
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>

#include "engine/assets/PictureCodecs.h"

namespace engine {

namespace {

/// What libpng's callbacks see: the bytes being read or written, and the last error.
struct PngStream {
    // Reading uses data, size and at, with at never beyond size; writing uses only out, which
    // points to a vector owned by encodePng.
    const uint8_t* data = nullptr;
    size_t size = 0;
    size_t at = 0;
    std::vector<uint8_t>* out = nullptr;
    char error[256] = "";
};

// The stream is registered as libpng's error pointer when the struct is created, so it can be
// reached from every callback, including the read and write ones.
PngStream& streamOf(png_structp png) { return *static_cast<PngStream*>(png_get_error_ptr(png)); }

// libpng requires that an error handler does not return. The message is copied into the stream
// first, cut to fit, because the code after the jump builds its reason from it.
[[noreturn]] void onError(png_structp png, png_const_charp message) {
    std::snprintf(streamOf(png).error, sizeof streamOf(png).error, "%s", message);
    png_longjmp(png, 1);
}

void onWarning(png_structp, png_const_charp) {}  // a damaged ancillary chunk is no reason to stop

void readBytes(png_structp png, png_bytep into, size_t n) {
    PngStream& s = streamOf(png);
    // Compared as a remainder, since at + n could wrap. png_error does not return, so the copy
    // below never runs past the end.
    if (n > s.size - s.at) png_error(png, "the file ends inside its picture data");
    std::memcpy(into, s.data + s.at, n);
    s.at += n;
}

void writeBytes(png_structp png, png_bytep from, size_t n) {
    std::vector<uint8_t>& out = *streamOf(png).out;
    out.insert(out.end(), from, from + n);
}

// Output goes to memory, so there is nothing to flush. It is still passed because libpng would
// otherwise fall back to its own flush, which takes the stream for a FILE.
void flushNothing(png_structp) {}

}  // namespace

bool decodePng(const uint8_t* data, size_t size, int width, int height, std::vector<uint8_t>& rgba,
               std::string& error) {
    PngStream stream;
    stream.data = data;
    stream.size = size;
    // Everything that lives past a jump back is made before it (setjmp's rule).
    rgba.resize(size_t(width) * size_t(height) * 4);
    // One pointer per row into rgba, so libpng writes the pixels in place with no copy afterwards.
    // rgba must not be resized from here on.
    std::vector<png_bytep> rows(static_cast<size_t>(height));
    for (int y = 0; y < height; ++y) rows[size_t(y)] = rgba.data() + size_t(y) * size_t(width) * 4;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &stream, onError, onWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // Covers both failures: info is also null when png is, and the destroy call accepts a null
    // struct.
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        error = "PNG: out of memory";
        return false;
    }
    // Every libpng error after this point lands here with a nonzero value, and the structs are
    // released in this one place.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        error = std::string("PNG: ") + stream.error;
        return false;
    }
    png_set_read_fn(png, &stream, readBytes);
    // Makes libpng itself refuse a larger IHDR; the comparison below also catches a smaller one.
    png_set_user_limits(png, png_uint_32(width), png_uint_32(height));
    png_read_info(png, info);
    png_uint_32 w = 0, h = 0;
    int depth = 0, colour = 0;
    png_get_IHDR(png, info, &w, &h, &depth, &colour, nullptr, nullptr, nullptr);
    if (w != png_uint_32(width) || h != png_uint_32(height)) png_error(png, "its size differs from its header's");
    // Every kind of PNG ends as 8-bit RGBA.
    if (depth == 16) png_set_scale_16(png);
    // The transformations depend on the file's colour type and depth, and must all be requested
    // before png_read_update_info, which works out the resulting row layout.
    if (colour == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (colour == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
    // Covers palette entries with alpha as well as a single transparent colour. It is remembered
    // because such files gain an alpha channel and must not get the filler too.
    const bool transparency = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    if (transparency) png_set_tRNS_to_alpha(png);
    if (colour == PNG_COLOR_TYPE_GRAY || colour == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
    // Files with no transparency of their own get a fourth byte of 255, fully opaque.
    if (!(colour & PNG_COLOR_MASK_ALPHA) && !transparency) png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    // An interlaced file arrives in several passes, which png_read_image runs over the same rows.
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    // The last guard before libpng writes through the row pointers: a row of 100 pixels must take
    // exactly 400 bytes, or it would not match their spacing.
    if (png_get_rowbytes(png, info) != size_t(width) * 4) png_error(png, "its rows do not come out as RGBA");
    png_read_image(png, rows.data());
    // The end chunk is not read: a file whose pixels are whole shows even when what follows is cut.
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

std::optional<std::vector<uint8_t>> encodePng(const uint8_t* rgba, int width, int height, bool withAlpha,
                                              PngEffort effort, std::string& error) {
    std::vector<uint8_t> out;
    PngStream stream;
    stream.out = &out;
    std::vector<png_bytep> rows(static_cast<size_t>(height));
    // The cast only satisfies libpng's parameter type; writing does not change the rows.
    for (int y = 0; y < height; ++y) rows[size_t(y)] = const_cast<png_bytep>(rgba) + size_t(y) * size_t(width) * 4;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &stream, onError, onWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        error = "PNG: out of memory";
        return std::nullopt;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        error = std::string("PNG: ") + stream.error;
        return std::nullopt;
    }
    png_set_write_fn(png, &stream, writeBytes, flushNothing);
    // Small leaves libpng's own compression and filter choices in place. Fast also turns row
    // filtering off, saving the work of choosing a filter for each row.
    if (effort == PngEffort::Fast) {
        png_set_compression_level(png, 1);
        png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    }
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8,
                 withAlpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    png_write_info(png, info);
    // Has to follow png_write_info, once the header has declared RGB. A pixel 10, 20, 30, 40 is
    // then stored as 10, 20, 30.
    if (!withAlpha) png_set_filler(png, 0, PNG_FILLER_AFTER);  // the rows keep their fourth byte; it is left out
    png_write_image(png, rows.data());
    // Writes the closing chunk, so out is a complete PNG only after this call.
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

}  // namespace engine
