// The texture cache: loading once per name, purge rules, the dump, and surface loss.

#include <algorithm>

#include "assets_fixture.h"
#include "engine/assets/Texture.h"
#include "engine/assets/TextureCache.h"
#include "engine/nodes/Sprite.h"

namespace enginetest {
namespace {

using engine::RefPtr;
using engine::Sprite;
using engine::Texture;
using engine::TextureCache;

// Gives each test three small PNG files of different sizes and drives the one shared cache through
// loading, lookup, purging, dumping and surface loss. What the tests mostly check is ownership:
// which textures the cache, a sprite or the autorelease pool still refers to, seen through
// pointers, reference counts and the number of live textures. A new texture is also held by the
// pool, so a test drains the pool before it expects a purge to free anything.
class AssetsTextureCacheTest : public AssetTest {
protected:
    void SetUp() override {
        AssetTest::SetUp();
        writePNG("a.png", 8, 4);
        writePNG("b.png", 16, 16);
        writePNG("c.png", 2, 2);
    }
    // The tests compare this list as a whole, so the order of the keys counts as well as their
    // presence.
    static std::vector<std::string> keys() { return TextureCache::instance().keys(); }
};

TEST_F(AssetsTextureCacheTest, LoadsOncePerName) {
    auto& cache = TextureCache::instance();
    Texture* a = cache.addImage("a.png");
    ASSERT_NE(a, nullptr);
    // The same pointer coming back shows that the second call found the cached texture and made no
    // new one.
    EXPECT_EQ(cache.addImage("a.png"), a);
    EXPECT_EQ(cache.textureForKey("a.png"), a);
    EXPECT_EQ(a->pixelsWide(), 8);
    EXPECT_EQ(a->pixelsHigh(), 4);
    // Four bytes for each pixel: 8 x 4 pixels take 128 bytes.
    EXPECT_EQ(a->memoryBytes(), 8u * 4u * 4u);
    EXPECT_EQ(a->fileName(), "a.png");
    EXPECT_FALSE(a->hasPremultipliedAlpha());
    EXPECT_EQ(keys(), (std::vector<std::string>{"a.png"}));
}

TEST_F(AssetsTextureCacheTest, RemoveUnusedKeepsTexturesHeldBySprites) {
    auto& cache = TextureCache::instance();
    // The RefPtr keeps the sprite alive through the drain below, and the sprite in turn keeps
    // a.png in use.
    RefPtr<Sprite> holder = Sprite::create("a.png");
    ASSERT_TRUE(holder);
    cache.addImage("b.png");
    cache.addImage("c.png");
    // Until the pool lets go of b.png and c.png they still count as used. The live count is taken
    // after the drain, so that the drop of two measured below comes from the purge alone.
    engine::AutoreleasePool::current().drain();
    long texturesBefore = long(Texture::liveTextures());

    cache.removeUnusedTextures();
    EXPECT_EQ(keys(), (std::vector<std::string>{"a.png"}));
    EXPECT_EQ(long(Texture::liveTextures()), texturesBefore - 2) << "dropped textures are freed";
    EXPECT_EQ(holder->texture(), cache.textureForKey("a.png"));

    // With the sprite gone, only the cache refers to a.png, so the purge that spared it before now
    // takes it.
    holder.reset();
    engine::AutoreleasePool::current().drain();
    cache.removeUnusedTextures();
    EXPECT_TRUE(keys().empty());
}

TEST_F(AssetsTextureCacheTest, RemoveAllAndRemoveOne) {
    auto& cache = TextureCache::instance();
    RefPtr<Sprite> holder = Sprite::create("a.png");
    cache.addImage("b.png");
    cache.addImage("c.png");

    cache.removeTextureForKey("b.png");
    EXPECT_EQ(keys(), (std::vector<std::string>{"a.png", "c.png"}));
    cache.removeTextureForKey("not-cached.png");  // harmless
    EXPECT_EQ(cache.count(), 2u);

    // Unlike removeUnusedTextures, this also drops a.png from the cache while a sprite is showing
    // it.
    cache.removeAllTextures();
    EXPECT_EQ(cache.count(), 0u);
    // A sprite keeps what it shows; the next load of that name makes a new texture.
    ASSERT_NE(holder->texture(), nullptr);
    EXPECT_EQ(holder->texture()->pixelsWide(), 8);
    Texture* again = cache.addImage("a.png");
    // The sprite still holds the old texture, so its address cannot have been reused; different
    // pointers therefore prove a fresh load.
    EXPECT_NE(again, holder->texture());
}

TEST_F(AssetsTextureCacheTest, DumpListsEachTextureAndTheTotal) {
    auto& cache = TextureCache::instance();
    cache.addImage("a.png");  // 128 bytes
    cache.addImage("b.png");  // 1024 bytes
    EXPECT_EQ(cache.totalMemoryBytes(), 128u + 1024u);
    // Drops what was logged so far, so that the indices below count from the first line of the
    // dump.
    logs_.clear();
    cache.dumpCachedTextureInfo();
    // One line for each of the two textures, then the total: 128 + 1024 = 1152 bytes.
    ASSERT_EQ(logs_.size(), 3u);
    EXPECT_NE(logs_[0].find("a.png"), std::string::npos);
    EXPECT_NE(logs_[0].find("8 x 4"), std::string::npos);
    EXPECT_NE(logs_[1].find("b.png"), std::string::npos);
    EXPECT_NE(logs_[1].find("16 x 16"), std::string::npos);
    EXPECT_NE(logs_[1].find("1024 bytes"), std::string::npos);
    EXPECT_NE(logs_[2].find("2 textures"), std::string::npos);
    EXPECT_NE(logs_[2].find("1152 bytes"), std::string::npos);
}

// Counts the renderer handles alive, to see them destroyed on surface loss.
struct CountedHandle : engine::TextureHandle {
    // One counter for all handles. The test compares it with fixed numbers, so no handle may be
    // left over from elsewhere.
    static inline int alive = 0;
    CountedHandle() { ++alive; }
    ~CountedHandle() override { --alive; }
};

TEST_F(AssetsTextureCacheTest, ReloadAllMakesEveryTextureUploadAgain) {
    auto& cache = TextureCache::instance();
    Texture* cached = cache.addImage("a.png");
    // This texture never enters the cache, so the reload has to reach textures beyond the cache's
    // own entries.
    RefPtr<Texture> loose = Texture::createWithImage(engine::Image(1, 1, {1, 2, 3, 4}));
    for (Texture* t : {cached, loose.get()}) {
        EXPECT_FALSE(t->handleIsCurrent());
        t->setRendererHandle(std::make_unique<CountedHandle>());
        EXPECT_TRUE(t->handleIsCurrent());
    }
    EXPECT_EQ(CountedHandle::alive, 2);
    cache.reloadAllTextures();
    // The reload destroys the handles at once; it does not just mark them stale and wait for the
    // next upload.
    EXPECT_EQ(CountedHandle::alive, 0);
    EXPECT_FALSE(cached->handleIsCurrent());
    EXPECT_FALSE(loose->handleIsCurrent());
    EXPECT_EQ(cached->pixelsWide(), 8) << "pixels kept for the new upload";

    // New pixels make a current handle stale too.
    loose->setRendererHandle(std::make_unique<CountedHandle>());
    // A 2 x 1 image needs 2 * 1 * 4 = 8 bytes of pixels.
    loose->setImage(engine::Image(2, 1, std::vector<uint8_t>(8)));
    EXPECT_FALSE(loose->handleIsCurrent());
    // The pool still has its reference from the creation, so the texture and its handle die only
    // at the drain.
    loose.reset();
    engine::AutoreleasePool::current().drain();
    EXPECT_EQ(CountedHandle::alive, 0) << "the handle dies with its texture";
}

TEST_F(AssetsTextureCacheTest, AddedTextureIsCachedUnderItsKey) {
    auto& cache = TextureCache::instance();
    Texture* t = Texture::createWithImage(engine::Image(1, 1, {1, 2, 3, 4}), "embedded");
    // The name given at creation differs from the key, so both lookups below must go by the key
    // passed here.
    cache.addTexture(t, "particle-embedded");
    EXPECT_EQ(cache.textureForKey("particle-embedded"), t);
    EXPECT_EQ(cache.keyForTexture(t), "particle-embedded");
    // Once the pool lets go, only the cache holds the texture; one added by hand is purged by the
    // same rule as a loaded one.
    engine::AutoreleasePool::current().drain();
    cache.removeUnusedTextures();
    EXPECT_EQ(cache.count(), 0u);
}

TEST_F(AssetsTextureCacheTest, AddingUnderATakenKeyReplacesAndFreesTheOldTexture) {
    auto& cache = TextureCache::instance();
    const size_t before = Texture::liveTextures();
    Texture* first = Texture::createWithImage(engine::Image(1, 1, {1, 2, 3, 4}));
    Texture* second = Texture::createWithImage(engine::Image(1, 1, {5, 6, 7, 8}));
    cache.addTexture(first, "slot");
    cache.addTexture(first, "slot");  // the same again: still one reference of the cache
    EXPECT_EQ(first->referenceCount(), 2u);  // the pool's and the cache's

    // Replacing takes the first texture from two references to one, the pool's. The drain then
    // frees it, so its pointer must not be followed after that.
    cache.addTexture(second, "slot");
    EXPECT_EQ(first->referenceCount(), 1u) << "the cache let the replaced texture go";
    engine::AutoreleasePool::current().drain();
    EXPECT_EQ(cache.textureForKey("slot"), second);
    // The second texture went from two references to one at the drain. Two textures were made and
    // one was freed, which leaves one more alive than before.
    EXPECT_EQ(second->referenceCount(), 1u);
    EXPECT_EQ(Texture::liveTextures(), before + 1) << "the replaced texture is freed";
}

}  // namespace
}  // namespace enginetest
