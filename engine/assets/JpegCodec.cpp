// JPEG through libjpeg(-turbo): decoding straight into the final RGBA buffer.
#include <cstdio>
// jpeglib.h needs size_t and FILE declared before it.
#include <jpeglib.h>

#include <algorithm>
#include <csetjmp>

#include "engine/assets/PictureCodecs.h"

namespace engine {

namespace {

/// Most memory the decoder may take beyond the picture (a progressive file keeps all its
/// coefficients: 4096 x 4096 x 3 of them takes 96 MB).
constexpr long kMaxDecoderBytes = long(128) << 20;

struct JpegErrors {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX] = "";
};

[[noreturn]] void onError(j_common_ptr info) {
    auto* errors = reinterpret_cast<JpegErrors*>(info->err);
    (*info->err->format_message)(info, errors->message);
    std::longjmp(errors->jump, 1);
}

// Warnings (a file cut short is filled with grey and decodes) are told by the caller, which
// sees the missing end marker; corrupt-data counts would only repeat it.
void onMessage(j_common_ptr, int) {}

/// Adobe's CMYK, as it is stored inverted, to RGB in place (four bytes a pixel either way).
void cmykToRgba(uint8_t* row, size_t pixels) {
    for (size_t i = 0; i < pixels; ++i, row += 4) {
        const unsigned k = row[3];
        row[0] = uint8_t(row[0] * k / 255);
        row[1] = uint8_t(row[1] * k / 255);
        row[2] = uint8_t(row[2] * k / 255);
        row[3] = 255;
    }
}

}  // namespace

bool decodeJpeg(const uint8_t* data, size_t size, int width, int height, std::vector<uint8_t>& rgba,
                std::string& error) {
    rgba.resize(size_t(width) * size_t(height) * 4);
    jpeg_decompress_struct info;
    JpegErrors errors;
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = onError;
    errors.manager.emit_message = onMessage;
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&info);
        error = std::string("JPEG: ") + errors.message;
        return false;
    }
    jpeg_create_decompress(&info);
    info.mem->max_memory_to_use = kMaxDecoderBytes;
    jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
    jpeg_read_header(&info, TRUE);
    if (info.image_width != JDIMENSION(width) || info.image_height != JDIMENSION(height)) {
        std::snprintf(errors.message, sizeof errors.message, "its size differs from its header's");
        std::longjmp(errors.jump, 1);
    }
    const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_RGBA;
    jpeg_start_decompress(&info);
    const size_t stride = size_t(width) * 4;
    while (info.output_scanline < info.output_height) {
        JSAMPROW rows[4];
        const JDIMENSION first = info.output_scanline;
        const JDIMENSION want = std::min<JDIMENSION>(4, info.output_height - first);
        for (JDIMENSION k = 0; k < want; ++k) rows[k] = rgba.data() + size_t(first + k) * stride;
        const JDIMENSION got = jpeg_read_scanlines(&info, rows, want);
        if (got == 0) break;
        if (cmyk)
            for (JDIMENSION k = 0; k < got; ++k) cmykToRgba(rows[k], size_t(width));
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

}  // namespace engine
