// Decoding pictures (PNG exactly, JPEG approximately), bad files, and PNG encoding.

#include <cstdlib>
#include <filesystem>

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

class AssetsImageTest : public AssetTest {};

Color4B checker(int x, int y) {
    // Every pixel differs, alpha included, so a swapped channel or row shows.
    return Color4B{uint8_t(x * 40), uint8_t(y * 60), uint8_t(255 - x * 10), uint8_t(100 + x + 20 * y)};
}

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

TEST_F(AssetsImageTest, JpegDecodesApproximately) {
    // Left half red, right half blue: blocks of 8 keep the colours clean in JPEG.
    writePicture("halves.jpg", 16, 8,
                 [](int x, int) { return x < 8 ? Color4B{230, 20, 20, 255} : Color4B{20, 20, 230, 255}; }, true);
    auto image = Image::fromAsset("halves.jpg");
    ASSERT_TRUE(image.has_value());
    EXPECT_EQ(image->width(), 16);
    EXPECT_EQ(image->height(), 8);
    auto near = [](Color4B got, Color4B want) {
        return std::abs(got.r - want.r) <= 16 && std::abs(got.g - want.g) <= 16 && std::abs(got.b - want.b) <= 16 &&
               got.a == 255;
    };
    EXPECT_TRUE(near(image->pixelAt(2, 4), {230, 20, 20, 255}));
    EXPECT_TRUE(near(image->pixelAt(13, 4), {20, 20, 230, 255}));
}

TEST_F(AssetsImageTest, BadFilesGiveNoTextureAndALogLine) {
    writePicture("good.png", 4, 4, checker);
    auto good = engine::FileUtils::instance().getFileData("good.png");
    ASSERT_TRUE(good.has_value());
    writeText("truncated.png", std::string(good->begin(), good->begin() + 40));
    writeText("garbage.png", "this is not a picture at all");
    writeText("empty.png", "");
    std::filesystem::create_directory(assetPath("folder.png"));

    for (const char* name : {"missing.png", "truncated.png", "garbage.png", "empty.png", "folder.png"}) {
        SCOPED_TRACE(name);
        logs_.clear();
        EXPECT_EQ(TextureCache::instance().addImage(name), nullptr);
        EXPECT_TRUE(logContains(name));
        EXPECT_TRUE(logContains("missing asset"));
        EXPECT_EQ(TextureCache::instance().textureForKey(name), nullptr);
    }
    EXPECT_EQ(TextureCache::instance().count(), 0u);
}

/// Bytes of a PNG that is only its signature and IHDR chunk, declaring w x h (the CRC is not
/// checked before the size is).
std::string pngHeaderOnly(uint32_t w, uint32_t h) {
    std::string b("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
    for (uint32_t v : {w, h})
        for (int shift = 24; shift >= 0; shift -= 8) b += char((v >> shift) & 0xFF);
    b += std::string("\x08\x06\0\0\0", 5);  // 8-bit RGBA
    b += std::string(4, '\0');               // CRC
    b += std::string(40, '\0');              // what follows: no image data
    return b;
}

/// An uncompressed 8-bit grey TIFF of w x h; with pixels only when given.
std::string tiff(uint16_t w, uint16_t h, bool withPixels) {
    auto u16 = [](std::string& b, uint16_t v) { b += char(v & 0xFF), b += char(v >> 8); };
    auto u32 = [&](std::string& b, uint32_t v) { u16(b, uint16_t(v & 0xFFFF)), u16(b, uint16_t(v >> 16)); };
    std::string b("II*\0", 4);
    u32(b, 8);
    const uint16_t entries[][3] = {{256, 3, w}, {257, 3, h}, {258, 3, 8}, {259, 3, 1}, {262, 3, 1},
                                   {273, 4, 0}, {277, 3, 1}, {278, 3, h}, {279, 4, 0}};
    const uint32_t pixelsAt = 8 + 2 + 9 * 12 + 4;
    u16(b, 9);
    for (const auto& e : entries) {
        u16(b, e[0]), u16(b, e[1]), u32(b, 1);
        if (e[0] == 273) u32(b, pixelsAt);
        else if (e[0] == 279) u32(b, uint32_t(w) * h);
        else u16(b, e[2]), u16(b, 0);
    }
    u32(b, 0);  // no next directory
    if (withPixels) b += std::string(size_t(w) * h, '\x80');
    return b;
}

TEST_F(AssetsImageTest, PicturesOverTheLimitsAreRefusedFromTheirHeaderWithTheFileNamed) {
    // Within the limits, each format decodes (the largest side allowed too).
    writePNG("wide-ok.png", 4096, 1);
    writePicture("ok.jpg", 16, 8, checker, true);
    writeText("grey.tif", tiff(3, 2, true));
    {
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
    writeText("claims-30000x20000.png", pngHeaderOnly(30000, 20000));
    writeText("claims-16384x16384.png", pngHeaderOnly(16384, 16384));
    writeText("claims-zero.png", pngHeaderOnly(0, 5));
    writeText("claims-20000.tif", tiff(20000, 20000, false));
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
    EXPECT_EQ(TextureCache::instance().count(), 0u);
}

TEST_F(AssetsImageTest, HeadersCutShortOrOfUnknownFormatsAreRefused) {
    const std::string png = pngHeaderOnly(4, 4);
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
        EXPECT_FALSE(why.empty());
    }
}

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
    Image image(4, 4, std::vector<uint8_t>(10));
    EXPECT_TRUE(image.empty());
    EXPECT_FALSE(image.encodePNG().has_value());
    EXPECT_TRUE(logContains("RGBA"));
}

}  // namespace
}  // namespace enginetest
