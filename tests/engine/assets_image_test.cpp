// Decoding pictures (PNG exactly, JPEG approximately), bad files, and PNG encoding.

#include <cstdlib>
#include <filesystem>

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
