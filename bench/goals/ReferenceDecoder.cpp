/*
 * Turns PNG and JPEG files into tightly packed RGBA pixels, four bytes each, using libpng and
 * libjpeg directly. referenceDecode picks the decoder from the leading bytes, not the file name,
 * and referenceDecodeFiles runs it over a list, reading each file just before decoding it. The
 * pixel total is 0 if one file fails, whatever was decoded before it.
 */
#include "ReferenceDecoder.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include <jpeglib.h>
#include <png.h>

namespace goals {

std::vector<uint8_t> readWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

namespace {

bool decodePng(const std::vector<uint8_t>& bytes, std::vector<uint8_t>& rgba, int& width, int& height) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    // The simplified reader requires a zeroed structure with its version set before the first
    // call.
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return false;
    image.format = PNG_FORMAT_RGBA;
    // The size follows from the format set just above and the dimensions in the header: 640 x 960
    // needs 2,457,600 bytes.
    rgba.resize(PNG_IMAGE_SIZE(image));
    // A row stride of 0 means rows packed without padding, which matches the size just computed.
    const bool ok = png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr) != 0;
    width = int(image.width);
    height = int(image.height);
    png_image_free(&image);
    return ok;
}

bool decodeJpeg(const std::vector<uint8_t>& bytes, std::vector<uint8_t>& rgba, int& width, int& height) {
    jpeg_decompress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    errors.error_exit = [](j_common_ptr) { std::abort(); };  // the references read good files only
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info, TRUE);
    // Must come after the header is read, which sets a default, and before decompression starts.
    // This libjpeg-turbo colour space writes RGBA directly, so no second pass is needed to add
    // alpha.
    info.out_color_space = JCS_EXT_RGBA;
    jpeg_start_decompress(&info);
    width = int(info.output_width);
    height = int(info.output_height);
    rgba.resize(size_t(width) * size_t(height) * 4);
    while (info.output_scanline < info.output_height) {
        // output_scanline advances with each row read, so it gives both the loop's progress and
        // the target: at width 100, row 3 starts at byte 1200.
        JSAMPROW row = rgba.data() + size_t(info.output_scanline) * size_t(width) * 4;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

}  // namespace

bool referenceDecode(const std::vector<uint8_t>& bytes, std::vector<uint8_t>& rgba, int& width, int& height) {
    // The length tests come first so that a short or empty file is refused without reading past
    // its end.
    if (bytes.size() >= 8 && png_sig_cmp(bytes.data(), 0, 8) == 0) return decodePng(bytes, rgba, width, height);
    if (bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xD8) return decodeJpeg(bytes, rgba, width, height);
    return false;
}

size_t referenceDecodeFiles(const std::vector<std::string>& paths) {
    size_t pixels = 0;
    std::vector<uint8_t> rgba;
    for (const std::string& path : paths) {
        int w = 0, h = 0;
        rgba = {};  // a buffer of its own each time, as a decoder that hands its picture on needs
        if (!referenceDecode(readWholeFile(path), rgba, w, h)) {
            std::fprintf(stderr, "reference: cannot decode %s\n", path.c_str());
            return 0;
        }
        pixels += size_t(w) * size_t(h);
    }
    return pixels;
}

}  // namespace goals
