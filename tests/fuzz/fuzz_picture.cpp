// Pictures: any bytes through our decoding path, and a decoded picture made into a texture and
// turned back to straight alpha as a saved picture is.

#include "FuzzSupport.h"
#include "engine/assets/Image.h"
#include "engine/assets/Texture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::quietLog();
    fuzzsupport::Drain drain;
    std::optional<engine::Image> image = engine::Image::decode(data, size);
    if (!image || image->empty()) return 0;
    (void)image->straightAlpha(true).pixelAt(image->width() - 1, image->height() - 1);
    engine::Texture::createWithImage(std::move(*image), "fuzz.png");
    return 0;
}
