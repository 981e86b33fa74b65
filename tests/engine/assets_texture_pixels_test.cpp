// Where a texture's pixels are: decoded on a worker, let go once uploaded and read from the file
// again, a file that fails only in its pixels, prefetched pictures and pictures just written.

#include <fstream>

#include "assets_fixture.h"
#include "engine/assets/PictureLoader.h"
#include "engine/assets/Texture.h"
#include "engine/assets/TextureCache.h"
#include "engine/base/Ref.h"
#include "engine/nodes/Sprite.h"

namespace enginetest {
namespace {

using engine::Color4B;
using engine::Image;
using engine::RefPtr;
using engine::Texture;
using engine::TextureCache;

// Nothing wraps at the 6 x 4 size of g.png, whose last pixel (5, 3) is 150, 150, 90, 205. Alpha
// stays below 255 there, so that picture is never opaque.
Color4B gradient(int x, int y) { return Color4B{uint8_t(x * 30), uint8_t(y * 50), 90, uint8_t(200 + x)}; }

// Every test here starts with g.png, a 6 x 4 gradient, already in the asset directory.
class TexturePixelsTest : public AssetTest {
protected:
    void SetUp() override {
        // Must run first: writePicture needs the temporary directory that it creates.
        AssetTest::SetUp();
        writePicture("g.png", 6, 4, gradient);
    }
    // The size is asserted first so that no pixel outside the image is read. A failure leaves only
    // this helper, and the calling test continues.
    static void expectGradient(const Image& image) {
        ASSERT_EQ(image.width(), 6);
        ASSERT_EQ(image.height(), 4);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 6; ++x) ASSERT_EQ(image.pixelAt(x, y), gradient(x, y)) << x << "," << y;
    }
};

TEST_F(TexturePixelsTest, AFilesTextureHasItsSizeAtOnceAndItsPixelsWhenAskedFor) {
    Texture* t = TextureCache::instance().addImage("g.png");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->pixelsWide(), 6) << "from the header, decoding or not";
    EXPECT_EQ(t->pixelsHigh(), 4);
    // image() hands over the finished pixels, so the state checks come after it; before this call
    // the decoding may still be under way.
    expectGradient(t->image());
    EXPECT_FALSE(t->isDecoding());
    EXPECT_TRUE(t->hasPixelsInMemory());
    EXPECT_TRUE(t->canReadPixelsAgain());
}

TEST_F(TexturePixelsTest, PixelsLetGoAreReadFromTheFileAgainAndOnlyAFilesTextureLetsThemGo) {
    Texture* file = TextureCache::instance().addImage("g.png");
    ASSERT_NE(file, nullptr);
    // Called for its effect alone: it brings the pixels into memory, so that there is something to
    // release.
    file->image();
    const uint64_t version = file->version();
    file->releasePixels();
    EXPECT_FALSE(file->hasPixelsInMemory());
    // Width times height times four bytes is 96, counted even though the pixels have left memory.
    EXPECT_EQ(file->memoryBytes(), 6u * 4u * 4u) << "the renderer's copy still counts";
    expectGradient(file->image());
    EXPECT_EQ(file->version(), version) << "the same pixels: a renderer's copy stays current";

    // A texture made from an Image has no file behind it, so releasePixels must leave its only
    // copy alone.
    RefPtr<Texture> made = Texture::createWithImage(Image(1, 1, {1, 2, 3, 4}), "made");
    made->releasePixels();
    EXPECT_TRUE(made->hasPixelsInMemory()) << "pixels made in memory cannot be read again";
    EXPECT_EQ(made->image().pixelAt(0, 0), (Color4B{1, 2, 3, 4}));
}

TEST_F(TexturePixelsTest, AfterALostSurfaceThePixelsLetGoAreDecodedFromTheFileAgain) {
    Texture* t = TextureCache::instance().addImage("g.png");
    ASSERT_NE(t, nullptr);
    t->image();
    t->releasePixels();
    // The file changes on disk after the upload: what the new surface gets is the file's.
    writePicture("g.png", 6, 4, [](int, int) { return Color4B{7, 8, 9, 255}; });
    // The reload makes the old handle stale and starts from the file again. The gradient at (3, 2)
    // was 90, 100, 90, 203, so old pixels could not pass for the new colour.
    TextureCache::instance().reloadAllTextures();
    EXPECT_FALSE(t->handleIsCurrent());
    EXPECT_FALSE(t->hasPixelsInMemory()) << "decoding again, not yet taken in";
    EXPECT_EQ(t->image().pixelAt(3, 2), (Color4B{7, 8, 9, 255}));
}

TEST_F(TexturePixelsTest, APictureWhoseHeaderIsGoodButPixelsAreNotIsNamedAndShowsNothing) {
    // The header and the start of the picture data stand; the rest of the data is garbage.
    writePicture("broken.png", 64, 64, gradient);
    std::string bytes = readText("broken.png");
    // Points just past the chunk name, at the first byte of compressed data.
    const size_t data = bytes.find("IDAT") + 4;
    // Four data bytes stay intact at the front. The last 16 bytes are kept too: the 4-byte CRC of
    // the data and the 12-byte closing chunk.
    for (size_t i = data + 4; i < bytes.size() - 16; ++i) bytes[i] = char(i * 7);
    writeText("broken.png", bytes);

    Texture* t = TextureCache::instance().addImage("broken.png");
    ASSERT_NE(t, nullptr) << "only the header is read before the texture is made";
    EXPECT_EQ(t->pixelsWide(), 64);
    logs_.clear();
    EXPECT_TRUE(t->image().empty());
    EXPECT_TRUE(logContains("broken.png"));
    EXPECT_FALSE(t->canReadPixelsAgain()) << "a file that does not decode is not read again and again";
    // The second request must still give an empty image but log nothing, so a broken picture that
    // is drawn again and again does not flood the log.
    logs_.clear();
    EXPECT_TRUE(t->image().empty());
    EXPECT_TRUE(logs_.empty());
}

TEST_F(TexturePixelsTest, APrefetchedPictureIsTakenByItsLoadAndGoesWithItsOwnerOtherwise) {
    TextureCache& cache = TextureCache::instance();
    RefPtr<engine::Sprite> owner = engine::Sprite::create();
    writePicture("h.png", 3, 3, gradient);
    cache.prefetch("g.png", owner.get());
    // The same picture a second time must not add another entry, so the count below is 2 and not
    // 3.
    cache.prefetch("g.png", owner.get());
    cache.prefetch("h.png", owner.get());
    EXPECT_EQ(cache.prefetchedCount(), 2u) << "one prefetch a picture";
    EXPECT_EQ(cache.count(), 0u) << "a prefetch is no texture yet";
    cache.removeUnusedTextures();
    EXPECT_EQ(cache.prefetchedCount(), 2u) << "a purge leaves what its owner still waits for";

    Texture* t = cache.addImage("g.png");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(cache.prefetchedCount(), 1u) << "the load took its prefetch";
    expectGradient(t->image());

    // Dropping this reference may not be enough, since the autorelease pool can hold the sprite as
    // well. The pool is drained before the purge so that the owner is really gone.
    owner.reset();
    engine::AutoreleasePool::current().drain();
    cache.removeUnusedTextures();
    EXPECT_EQ(cache.prefetchedCount(), 0u) << "its owner gone, nobody asks for it";

    // A prefetch of a picture whose texture stays in use: a load finds that texture instead.
    RefPtr<engine::Sprite> other = engine::Sprite::create();
    // Held in a RefPtr so that the purge below finds the texture in use and keeps it.
    RefPtr<Texture> held = cache.addImage("h.png");
    cache.prefetch("h.png", other.get());
    EXPECT_EQ(cache.prefetchedCount(), 1u) << "made even so: a purge might drop the texture first";
    // Here the prefetch goes although its owner still lives, because the texture in use already
    // serves any load. The earlier purge kept its prefetches, as no texture existed then.
    cache.removeUnusedTextures();
    EXPECT_EQ(cache.prefetchedCount(), 0u);
    // Without an owner nothing keeps the prefetch past a purge, even once the texture itself is no
    // longer held.
    cache.prefetch("h.png", nullptr);
    held.reset();
    cache.removeUnusedTextures();
    EXPECT_EQ(cache.prefetchedCount(), 0u) << "nobody's prefetch goes at the next purge";
    logs_.clear();
    // A missing file must leave no entry and be named in the log.
    cache.prefetch("missing.png", nullptr);
    EXPECT_EQ(cache.prefetchedCount(), 0u);
    EXPECT_TRUE(logContains("missing.png"));
}

TEST_F(TexturePixelsTest, APictureJustWrittenIsShownFromMemoryUntilTheFileIsWrittenAgain) {
    engine::FileUtils& files = engine::FileUtils::instance();
    const auto png = Image(2, 1, {1, 1, 1, 255, 2, 2, 2, 255}).encodePNG(false);
    ASSERT_TRUE(png);
    ASSERT_TRUE(files.writeWritableFile("shot.png", *png));
    const std::string path = files.writablePathForFilename("shot.png");
    // What is remembered differs from the file, so the test can tell which one a load shows.
    TextureCache& cache = TextureCache::instance();
    cache.rememberWrittenPicture(path, Image(2, 1, {9, 9, 9, 255, 9, 9, 9, 255}));
    // Empties the cache so that the next load has to make a new texture. The remembered picture
    // must survive this.
    cache.removeAllTextures();
    Texture* t = cache.addImage(path);
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(t->hasPixelsInMemory()) << "nothing to decode";
    EXPECT_EQ(t->image().pixelAt(0, 0), (Color4B{9, 9, 9, 255}));
    EXPECT_TRUE(t->canReadPixelsAgain()) << "still the file's texture";

    // Remembered again, then the file is written anew: the load decodes the file.
    cache.removeAllTextures();
    cache.rememberWrittenPicture(path, Image(2, 1, {9, 9, 9, 255, 9, 9, 9, 255}));
    // Writing through FileUtils must make the cache forget the remembered picture. Pixel (1, 0)
    // then reads 2 from the file, where the remembered one had 9.
    ASSERT_TRUE(files.writeWritableFile("shot.png", *png));
    Texture* fresh = cache.addImage(path);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->image().pixelAt(1, 0), (Color4B{2, 2, 2, 255}));
}

TEST_F(TexturePixelsTest, AJobNoWorkerReachedIsDecodedByWhoeverTakesIt) {
    // A job made by hand is queued nowhere: taking it decodes it at once.
    const std::string bytes = readText("g.png");
    // The second argument is 96, the size of g.png decoded to RGBA: 6 * 4 pixels of four bytes.
    auto job = std::make_shared<engine::PictureJob>(std::vector<uint8_t>(bytes.begin(), bytes.end()), 6 * 4 * 4);
    EXPECT_FALSE(job->done());
    // Starts as true, the opposite of what the gradient gives, so the check below shows that
    // take() really wrote it.
    bool opaque = true;
    std::optional<Image> image = job->take(nullptr, &opaque);
    ASSERT_TRUE(image);
    expectGradient(*image);
    EXPECT_FALSE(opaque);
    EXPECT_TRUE(job->done());
}

}  // namespace
}  // namespace enginetest
