// Decoding pictures (PNG exactly, JPEG approximately), bad files, and PNG encoding.

#include <cstdlib>
#include <filesystem>
#include <functional>

#include <SDL.h>

#include "assets_fixture.h"
#include "engine/assets/Image.h"
#include "engine/assets/Texture.h"
#include "engine/assets/TextureCache.h"

namespace enginetest {
namespace {

using engine::Color4B;
using engine::Image;
using engine::TextureCache;

// Adds nothing to the fixture; it only gives these tests a suite name of their own.
class AssetsImageTest : public AssetTest {};

// Channels wrap beyond x = 6 or y = 4, so exact comparisons keep to small pictures. Pixel (2, 1)
// is 80, 60, 235, 122.
Color4B checker(int x, int y) {
    // Every pixel differs, alpha included, so a swapped channel or row shows.
    return Color4B{uint8_t(x * 40), uint8_t(y * 60), uint8_t(255 - x * 10), uint8_t(100 + x + 20 * y)};
}

// Alpha runs from 100 to 144 here, so a decoder that multiplied the colours by alpha would fail
// the comparison.
TEST_F(AssetsImageTest, PngDecodesToExactRgba) {
    writePicture("checker.png", 5, 3, checker);
    auto image = Image::fromAsset("checker.png");
    ASSERT_TRUE(image.has_value());
    EXPECT_EQ(image->width(), 5);
    EXPECT_EQ(image->height(), 3);
    EXPECT_EQ(image->pixels().size(), 5u * 3u * 4u);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) EXPECT_EQ(image->pixelAt(x, y), checker(x, y)) << x << "," << y;
}

/// A PNG of any colour type, depth and interlacing written through libpng's own writer: the
/// samples of each pixel as given (1 to 4 of them; palette indices for a palette picture).
std::string pngOfKind(int w, int h, int colourType, int depth, bool interlaced,
                      const std::function<std::vector<int>(int, int)>& samples,
                      const std::vector<png_color>& palette = {}, const std::vector<uint8_t>& paletteAlpha = {}) {
    std::string out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // The address of out is handed to libpng as its I/O pointer, and the callback appends each
    // block to it, so out must stay in place until writing ends.
    png_set_write_fn(
        png, &out, [](png_structp p, png_bytep d, size_t n) {
            static_cast<std::string*>(png_get_io_ptr(p))->append(reinterpret_cast<const char*>(d), n);
        },
        nullptr);
    png_set_IHDR(png, info, png_uint_32(w), png_uint_32(h), depth, colourType,
                 interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    // The palette and its alpha must be set before png_write_info, which writes their chunks.
    // paletteAlpha may be shorter than the palette; entries beyond it are opaque.
    if (!palette.empty()) png_set_PLTE(png, info, palette.data(), int(palette.size()));
    if (!paletteAlpha.empty()) png_set_tRNS(png, info, paletteAlpha.data(), int(paletteAlpha.size()), nullptr);
    png_write_info(png, info);
    // Packing lets the rows hold one byte a sample even at depth 1, and libpng squeezes them
    // together. Both row transformations are set after the header is written and before the first
    // row.
    if (depth < 8) png_set_packing(png);
    if (depth == 16) png_set_swap(png);  // the rows below are little-endian 16-bit samples
    // The channel count is taken from the first pixel, so samples must return the same number of
    // values everywhere, and the number that colourType calls for.
    const int channels = int(samples(0, 0).size());
    const int bytesPerSample = depth == 16 ? 2 : 1;
    std::vector<std::vector<uint8_t>> rows(size_t(h), std::vector<uint8_t>(size_t(w * channels * bytesPerSample)));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const std::vector<int> v = samples(x, y);
            for (int c = 0; c < channels; ++c) {
                uint8_t* at = &rows[size_t(y)][size_t((x * channels + c) * bytesPerSample)];
                // Low byte first: 128 * 257 = 32896 is 0x8080, and 5 * 257 = 1285 is 0x0505. With
                // 8 bits or fewer only this byte is stored.
                at[0] = uint8_t(v[size_t(c)] & 0xFF);
                if (bytesPerSample == 2) at[1] = uint8_t(v[size_t(c)] >> 8);
            }
        }
    // Adam7 goes over the picture several times, so png_write_image is given all rows at once and
    // runs the passes itself. The pointers lead into rows, which must not change size from here
    // on.
    std::vector<png_bytep> pointers;
    for (auto& r : rows) pointers.push_back(r.data());
    png_write_image(png, pointers.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

TEST_F(AssetsImageTest, EveryKindOfPngDecodesToStraightRgba) {
    const int w = 9, h = 7;  // odd sizes: Adam7 passes of every length, rows that end mid-byte
    // Wraps to stay within a byte: at (8, 6) the sum 232 + 222 = 454 gives 198. The samples and
    // the expected colours both use it, so the two cannot drift apart.
    auto v = [](int x, int y) { return (x * 29 + y * 37) % 256; };
    const std::vector<png_color> palette = {{10, 20, 30}, {200, 100, 50}, {0, 255, 0}, {255, 255, 255}};
    const std::vector<uint8_t> paletteAlpha = {255, 128, 0};  // the last entry opaque
    // One kind of PNG: samples gives what is written for a pixel and want gives the RGBA it must
    // decode to. The 16-bit samples are a byte times 257, so both halves are equal and the
    // expected result is that byte whether the decoder scales or drops the low half. A 1-bit grey
    // of 1 must widen to 255.
    struct Case {
        const char* name;
        int colourType, depth;
        bool interlaced;
        std::function<std::vector<int>(int, int)> samples;
        std::function<Color4B(int, int)> want;
    } cases[] = {
        {"grey", PNG_COLOR_TYPE_GRAY, 8, false, [&](int x, int y) { return std::vector<int>{v(x, y)}; },
         [&](int x, int y) { return Color4B{uint8_t(v(x, y)), uint8_t(v(x, y)), uint8_t(v(x, y)), 255}; }},
        {"grey 1 bit", PNG_COLOR_TYPE_GRAY, 1, false, [&](int x, int y) { return std::vector<int>{(x + y) % 2}; },
         [&](int x, int y) { const uint8_t g = (x + y) % 2 ? 255 : 0; return Color4B{g, g, g, 255}; }},
        {"grey and alpha", PNG_COLOR_TYPE_GRAY_ALPHA, 8, false,
         [&](int x, int y) { return std::vector<int>{v(x, y), 255 - v(x, y)}; },
         [&](int x, int y) { return Color4B{uint8_t(v(x, y)), uint8_t(v(x, y)), uint8_t(v(x, y)), uint8_t(255 - v(x, y))}; }},
        {"RGB", PNG_COLOR_TYPE_RGB, 8, false, [&](int x, int y) { return std::vector<int>{v(x, y), x * 20, y * 30}; },
         [&](int x, int y) { return Color4B{uint8_t(v(x, y)), uint8_t(x * 20), uint8_t(y * 30), 255}; }},
        {"RGBA interlaced", PNG_COLOR_TYPE_RGB_ALPHA, 8, true,
         [&](int x, int y) { return std::vector<int>{v(x, y), x * 20, y * 30, 100 + x}; },
         [&](int x, int y) { return Color4B{uint8_t(v(x, y)), uint8_t(x * 20), uint8_t(y * 30), uint8_t(100 + x)}; }},
        {"RGBA 16 bit", PNG_COLOR_TYPE_RGB_ALPHA, 16, false,
         [&](int x, int y) { return std::vector<int>{v(x, y) * 257, 65535, 0, 128 * 257}; },
         [&](int x, int y) { return Color4B{uint8_t(v(x, y)), 255, 0, 128}; }},
        {"palette with transparency", PNG_COLOR_TYPE_PALETTE, 8, false,
         [&](int x, int y) { return std::vector<int>{(x + y) % 4}; },
         [&](int x, int y) {
             // Index 3 lies past the end of paletteAlpha, so its 255 is spelled out below. Pixel
             // (2, 1) has index 3 and must come out as opaque white.
             const int i = (x + y) % 4;
             return Color4B{palette[size_t(i)].red, palette[size_t(i)].green, palette[size_t(i)].blue,
                            uint8_t(i < 3 ? paletteAlpha[size_t(i)] : 255)};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const bool indexed = c.colourType == PNG_COLOR_TYPE_PALETTE;
        // Only the indexed case passes a palette; the others pass empty vectors, for which
        // pngOfKind writes neither chunk.
        const std::string bytes = pngOfKind(w, h, c.colourType, c.depth, c.interlaced, c.samples,
                                            indexed ? palette : std::vector<png_color>{},
                                            indexed ? paletteAlpha : std::vector<uint8_t>{});
        std::string why;
        auto image = Image::decode(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &why);
        ASSERT_TRUE(image.has_value()) << why;
        ASSERT_EQ(image->width(), w);
        ASSERT_EQ(image->height(), h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) ASSERT_EQ(image->pixelAt(x, y), c.want(x, y)) << x << "," << y;
        // Only the two kinds without any alpha are expected to be opaque. Each other case has at
        // least one pixel below 255, such as palette index 1 with its 128.
        EXPECT_EQ(image->isOpaque(), c.colourType == PNG_COLOR_TYPE_GRAY || c.colourType == PNG_COLOR_TYPE_RGB);
    }
}

TEST_F(AssetsImageTest, JpegDecodesApproximately) {
    // Left half red, right half blue: blocks of 8 keep the colours clean in JPEG.
    writePicture("halves.jpg", 16, 8,
                 [](int x, int) { return x < 8 ? Color4B{230, 20, 20, 255} : Color4B{20, 20, 230, 255}; }, true);
    auto image = Image::fromAsset("halves.jpg");
    ASSERT_TRUE(image.has_value());
    EXPECT_EQ(image->width(), 16);
    EXPECT_EQ(image->height(), 8);
    // JPEG is lossy, so each colour channel may be off by 16. Alpha must be exactly 255, since the
    // format stores none. The subtraction is done in int, so a smaller value minus a larger one
    // does not wrap.
    auto near = [](Color4B got, Color4B want) {
        return std::abs(got.r - want.r) <= 16 && std::abs(got.g - want.g) <= 16 && std::abs(got.b - want.b) <= 16 &&
               got.a == 255;
    };
    // Columns 2 and 13 lie well away from the edge at column 8, where compression may blend the
    // two colours.
    EXPECT_TRUE(near(image->pixelAt(2, 4), {230, 20, 20, 255}));
    EXPECT_TRUE(near(image->pixelAt(13, 4), {20, 20, 230, 255}));
}

TEST_F(AssetsImageTest, BadFilesGiveNoTextureAndALogLine) {
    writePicture("good.png", 4, 4, checker);
    auto good = engine::FileUtils::instance().getFileData("good.png");
    ASSERT_TRUE(good.has_value());
    // Forty bytes hold the 8-byte signature and the whole 25-byte IHDR chunk, then break off 7
    // bytes into the next chunk.
    writeText("truncated.png", std::string(good->begin(), good->begin() + 40));
    writeText("garbage.png", "this is not a picture at all");
    writeText("empty.png", "");
    // A directory under a picture's name: the path exists but has no file contents to read.
    std::filesystem::create_directory(assetPath("folder.png"));

    for (const char* name : {"missing.png", "truncated.png", "garbage.png", "empty.png", "folder.png"}) {
        SCOPED_TRACE(name);
        // Emptied for each name, so that a line logged for an earlier file cannot satisfy the
        // checks below.
        logs_.clear();
        EXPECT_EQ(TextureCache::instance().addImage(name), nullptr);
        EXPECT_TRUE(logContains(name));
        EXPECT_TRUE(logContains("missing asset"));
        // A failed load must leave no entry behind under its name.
        EXPECT_EQ(TextureCache::instance().textureForKey(name), nullptr);
    }
    EXPECT_EQ(TextureCache::instance().count(), 0u);
}

/// Bytes of a PNG that is only its signature and IHDR chunk, declaring w x h (the CRC is not
/// checked before the size is).
std::string pngHeaderOnly(uint32_t w, uint32_t h) {
    // The length is given because the literal holds zero bytes, at which a plain conversion would
    // stop. It covers 8 bytes of signature, 4 of chunk length (13) and 4 of chunk type.
    std::string b("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
    // PNG stores numbers with the high byte first: 30000 is 0x7530 and goes out as 00 00 75 30.
    for (uint32_t v : {w, h})
        for (int shift = 24; shift >= 0; shift -= 8) b += char((v >> shift) & 0xFF);
    b += std::string("\x08\x06\0\0\0", 5);  // 8-bit RGBA
    b += std::string(4, '\0');               // CRC
    b += std::string(40, '\0');              // what follows: no image data
    return b;
}

/// An uncompressed 8-bit grey TIFF of w x h; with pixels only when given.
std::string tiff(uint16_t w, uint16_t h, bool withPixels) {
    // The "II" at the start of the file declares little-endian numbers, so the low byte goes
    // first: 20000 is 0x4E20 and becomes 20 4E.
    auto u16 = [](std::string& b, uint16_t v) { b += char(v & 0xFF), b += char(v >> 8); };
    auto u32 = [&](std::string& b, uint32_t v) { u16(b, uint16_t(v & 0xFFFF)), u16(b, uint16_t(v >> 16)); };
    std::string b("II*\0", 4);
    // The first directory starts at byte 8, directly after this header.
    u32(b, 8);
    // Each row is a tag, a field type (3 for 16 bits, 4 for 32 bits) and a value. TIFF wants the
    // tags in ascending order. The zeros at 273 and 279 are placeholders, as the loop below writes
    // the pixel offset and byte count in their place.
    const uint16_t entries[][3] = {{256, 3, w}, {257, 3, h}, {258, 3, 8}, {259, 3, 1}, {262, 3, 1},
                                   {273, 4, 0}, {277, 3, 1}, {278, 3, h}, {279, 4, 0}};
    // Header, entry count, nine entries of 12 bytes and the link to the next directory: 8 + 2 +
    // 108 + 4 = 122. Adding an entry means changing the nine here and in the count below.
    const uint32_t pixelsAt = 8 + 2 + 9 * 12 + 4;
    u16(b, 9);
    for (const auto& e : entries) {
        // An entry is 12 bytes: tag, type, a count of 1 and a 4-byte value field. A 16-bit value
        // fills the first half of that field and is padded with zeros.
        u16(b, e[0]), u16(b, e[1]), u32(b, 1);
        if (e[0] == 273) u32(b, pixelsAt);
        else if (e[0] == 279) u32(b, uint32_t(w) * h);
        else u16(b, e[2]), u16(b, 0);
    }
    u32(b, 0);  // no next directory
    // Without pixels the directory still names an offset and a size, so a small file can claim a
    // huge picture.
    if (withPixels) b += std::string(size_t(w) * h, '\x80');
    return b;
}

TEST_F(AssetsImageTest, PicturesOverTheLimitsAreRefusedFromTheirHeaderWithTheFileNamed) {
    // Within the limits, each format decodes (the largest side allowed too).
    writePNG("wide-ok.png", 4096, 1);
    writePicture("ok.jpg", 16, 8, checker, true);
    writeText("grey.tif", tiff(3, 2, true));
    {
        // Only the size of this picture is checked later, so its pixels are left as SDL creates
        // them.
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 5, 2, 32, SDL_PIXELFORMAT_RGBA32);
        ASSERT_NE(s, nullptr);
        ASSERT_EQ(SDL_SaveBMP(s, assetPath("ok.bmp").c_str()), 0);
        SDL_FreeSurface(s);
    }
    struct Good {
        const char* name;
        int w, h;
    } good[] = {{"wide-ok.png", 4096, 1}, {"ok.jpg", 16, 8}, {"grey.tif", 3, 2}, {"ok.bmp", 5, 2}};
    for (const auto& g : good) {
        SCOPED_TRACE(g.name);
        auto image = Image::fromAsset(g.name);
        ASSERT_TRUE(image.has_value());
        EXPECT_EQ(image->width(), g.w);
        EXPECT_EQ(image->height(), g.h);
    }

    // Over them: each refused before decoding, with a line naming the file and the size.
    writePNG("wide.png", 4097, 1);
    writePNG("tall.png", 1, 4097);
    writePicture("wide.jpg", 4104, 8, [](int, int) { return Color4B{9, 9, 9, 255}; }, true);
    // At four bytes a pixel this would need 2,400,000,000 bytes, more than a signed 32-bit number
    // holds. The file itself is only 73 bytes long.
    writeText("claims-30000x20000.png", pngHeaderOnly(30000, 20000));
    // This one claims exactly 1 GiB of RGBA pixels.
    writeText("claims-16384x16384.png", pngHeaderOnly(16384, 16384));
    writeText("claims-zero.png", pngHeaderOnly(0, 5));
    writeText("claims-20000.tif", tiff(20000, 20000, false));
    // The reason is a part of the expected log line. The first three check the wording of the side
    // limit, the others only that the claimed size is named.
    struct Bad {
        const char* name;
        const char* reason;
    } bad[] = {
        {"wide.png", "4097 x 1 pixels is larger than 4096 on a side"},
        {"tall.png", "1 x 4097 pixels is larger than 4096 on a side"},
        {"wide.jpg", "4104 x 8 pixels is larger than 4096 on a side"},
        {"claims-30000x20000.png", "30000 x 20000"},
        {"claims-16384x16384.png", "16384 x 16384"},
        {"claims-zero.png", "0 x 5"},
        {"claims-20000.tif", "20000 x 20000"},
    };
    for (const auto& b : bad) {
        SCOPED_TRACE(b.name);
        logs_.clear();
        EXPECT_EQ(TextureCache::instance().addImage(b.name), nullptr);
        EXPECT_TRUE(logContains(b.name));
        EXPECT_TRUE(logContains(b.reason));
    }
    // The good pictures went through Image::fromAsset and not through the cache, so nothing at all
    // may be in it.
    EXPECT_EQ(TextureCache::instance().count(), 0u);
}

TEST_F(AssetsImageTest, HeadersCutShortOrOfUnknownFormatsAreRefused) {
    const std::string png = pngHeaderOnly(4, 4);
    // The PNG cut at 20 bytes still has its width but no height. The TIFF cut at 30 bytes has one
    // whole entry and a second one that lacks its value.
    const std::string cases[] = {
        png.substr(0, 20),                      // IHDR cut
        std::string("\xFF\xD8\xFF\xE0\0\x10", 6),  // JPEG ends before its frame header
        std::string("\xFF\xD8\xFF\xDA\0\x02", 6),  // scan data before any frame header
        std::string("BM\0\0", 4),
        tiff(4, 4, false).substr(0, 30),        // directory cut
        "GIF89a\x10\0\x10\0",                   // a format whose size is not read
        "RIFF\0\0\0\0WEBPVP8 ",
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c);
        std::string why;
        EXPECT_FALSE(Image::decode(reinterpret_cast<const uint8_t*>(c.data()), c.size(), &why).has_value());
        // A refusal has to come with a reason as well as an empty result.
        EXPECT_FALSE(why.empty());
    }
}

// A null pointer with size 0 must be turned down as an error with a reason, just like unreadable
// bytes.
TEST_F(AssetsImageTest, DecodeRejectsNoData) {
    std::string why;
    EXPECT_FALSE(Image::decode(nullptr, 0, &why).has_value());
    EXPECT_FALSE(why.empty());
}

TEST_F(AssetsImageTest, PngEncodingRoundTrips) {
    std::vector<uint8_t> px;
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) {
            auto c = checker(x, y);
            px.insert(px.end(), {c.r, c.g, c.b, c.a});
        }
    Image image(4, 3, px);
    // Encoding without alpha must keep the colours as they are and not blend them with the alpha
    // dropped; only the alpha reads back as 255.
    for (bool withAlpha : {true, false}) {
        SCOPED_TRACE(withAlpha);
        auto bytes = image.encodePNG(withAlpha);
        ASSERT_TRUE(bytes.has_value());
        auto back = Image::decode(bytes->data(), bytes->size());
        ASSERT_TRUE(back.has_value());
        ASSERT_EQ(back->width(), 4);
        ASSERT_EQ(back->height(), 3);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 4; ++x) {
                Color4B want = checker(x, y);
                if (!withAlpha) want.a = 255;
                EXPECT_EQ(back->pixelAt(x, y), want);
            }
    }
    std::string path = engine::FileUtils::instance().writablePath() + "saved.png";
    ASSERT_TRUE(image.savePNG(path));
    EXPECT_TRUE(std::filesystem::exists(path));
}

TEST_F(AssetsImageTest, WrongPixelCountGivesAnEmptyImage) {
    // A 4 x 4 picture needs 64 bytes and gets 10. The constructor reports this through the log and
    // an empty image, and encoding such an image then yields nothing.
    Image image(4, 4, std::vector<uint8_t>(10));
    EXPECT_TRUE(image.empty());
    EXPECT_FALSE(image.encodePNG().has_value());
    EXPECT_TRUE(logContains("RGBA"));
}

}  // namespace
}  // namespace enginetest
