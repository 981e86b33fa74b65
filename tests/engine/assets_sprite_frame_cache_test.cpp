// Sprite sheets: parsing frames, rejected sheets, the frame cache's purge rules, and the purge
// order a scene build uses (frames, textures, frames).

#include <algorithm>

#include "assets_fixture.h"
#include "engine/assets/SpriteFrame.h"
#include "engine/assets/SpriteFrameCache.h"
#include "engine/assets/Texture.h"
#include "engine/assets/TextureCache.h"
#include "engine/nodes/Sprite.h"

namespace enginetest {
namespace {

using engine::Rect;
using engine::RefPtr;
using engine::Size;
using engine::Sprite;
using engine::SpriteFrame;
using engine::SpriteFrameCache;
using engine::TextureCache;
using engine::Vec2;

// Adds a standard sheet and the purge sequence to the asset fixture. The caches are singletons, so
// the helpers can be static and act on the same state as the test bodies.
class AssetsSpriteFrameCacheTest : public AssetTest {
protected:
    // "sheet.plist" over "sheet_pic.png" (64 x 32) with three frames.
    void writeSheet() {
        // The picture must be large enough for all three frames, since frames reaching outside it
        // are refused. The rotated two.png covers 30 across and 12 down from x = 20, so it ends at
        // 50 of 64.
        writePNG("sheet_pic.png", 64, 32);
        writeText("sheet.plist", sheetPlist(frameEntry("one.png", "{{0,0},{20,10}}") +
                                                 frameEntry("two.png", "{{20,0},{12,30}}", true, "{3,-2}", "{40,20}") +
                                                 frameEntry("three.png", "{{40,0},{8,8}}"),
                                             "sheet_pic.png"));
    }
    // A cached frame holds its texture. The first pass drops frames nobody else holds, and only
    // then can the second pass find their texture unused. Starting with the textures would leave
    // the picture in memory.
    static void purge() {
        SpriteFrameCache::instance().removeUnusedSpriteFrames();
        TextureCache::instance().removeUnusedTextures();
        SpriteFrameCache::instance().removeUnusedSpriteFrames();
    }
    // The expected lists in the tests are alphabetical, not in sheet order, which is why
    // "three.png" comes before "two.png".
    static std::vector<std::string> names() { return SpriteFrameCache::instance().frameNames(); }
    // Objects from the create functions are still referenced by the autorelease pool. Until it is
    // drained they count as in use, so removal and reference count checks need this call first.
    static void drain() { engine::AutoreleasePool::current().drain(); }
};

TEST_F(AssetsSpriteFrameCacheTest, SheetFramesCarryRectOffsetSizeAndRotation) {
    writeSheet();
    auto& cache = SpriteFrameCache::instance();
    ASSERT_TRUE(cache.addSpriteFramesWithFile("sheet.plist"));
    EXPECT_EQ(names(), (std::vector<std::string>{"one.png", "three.png", "two.png"}));

    SpriteFrame* two = cache.spriteFrameByName("two.png");
    ASSERT_NE(two, nullptr);
    // The rect keeps the width and height written in the sheet even for a rotated frame. They are
    // not swapped here.
    EXPECT_EQ(two->rect(), Rect(20, 0, 12, 30));
    EXPECT_TRUE(two->isRotated());
    EXPECT_EQ(two->offset(), Vec2(3, -2));
    EXPECT_EQ(two->originalSize(), Size(40, 20));
    EXPECT_EQ(two->name(), "two.png");
    // The frame shares the texture cached under the picture's file name and does not load its own
    // copy.
    EXPECT_EQ(two->texture(), TextureCache::instance().textureForKey("sheet_pic.png"));

    SpriteFrame* one = cache.spriteFrameByName("one.png");
    ASSERT_NE(one, nullptr);
    EXPECT_FALSE(one->isRotated());
    // No source size was passed for this frame, so frameEntry took it from the rect.
    EXPECT_EQ(one->originalSize(), Size(20, 10));
    // An unknown name gives null, so callers have to check before using the frame.
    EXPECT_EQ(cache.spriteFrameByName("four.png"), nullptr);
}

// The old format spreads the rect, offset and size over separate number keys instead of brace
// texts, and the loader must produce the same kind of frame from them.
TEST_F(AssetsSpriteFrameCacheTest, OldFormatAndDefaultPictureName) {
    // Format 0 keys; no textureFileName, so the picture is the sheet's name with ".png".
    writePNG("legacy.png", 32, 32);
    writeText("legacy.plist", R"(<?xml version="1.0"?><plist version="1.0"><dict>
      <key>frames</key><dict><key>old.png</key><dict>
        <key>x</key><integer>4</integer><key>y</key><integer>6</integer>
        <key>width</key><integer>10</integer><key>height</key><integer>12</integer>
        <key>offsetX</key><real>1.5</real><key>offsetY</key><real>-1</real>
        <key>originalWidth</key><integer>14</integer><key>originalHeight</key><integer>-16</integer>
      </dict></dict>
      <key>metadata</key><dict><key>format</key><integer>0</integer></dict></dict></plist>)");
    ASSERT_TRUE(SpriteFrameCache::instance().addSpriteFramesWithFile("legacy.plist"));
    SpriteFrame* f = SpriteFrameCache::instance().spriteFrameByName("old.png");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->rect(), Rect(4, 6, 10, 12));
    EXPECT_EQ(f->offset(), Vec2(1.5f, -1));
    // The sheet says -16 for the height: the sign is dropped, so the size stays positive.
    EXPECT_EQ(f->originalSize(), Size(14, 16));
    EXPECT_EQ(f->texture()->fileName(), "legacy.png");
}

// In the two picture cases the frames themselves are well formed, so this also shows that none are
// added before the picture has been found.
TEST_F(AssetsSpriteFrameCacheTest, BadSheetsAreRejectedWithNothingAdded) {
    writePNG("pic.png", 16, 16);
    struct Case {
        const char* what;
        std::string text;
    } cases[] = {
        {"not XML", "<plist><dict><key>frames</key>"},
        {"no frames dict", "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>metadata</key><dict/></dict></plist>"},
        {"frames is not a dict", "<plist version=\"1.0\"><dict><key>frames</key><array/></dict></plist>"},
        {"missing picture", sheetPlist(frameEntry("x.png", "{{0,0},{4,4}}"), "nowhere.png")},
        {"picture escapes", sheetPlist(frameEntry("x.png", "{{0,0},{4,4}}"), "../pic.png")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The same file name is used for each case. That works only because a failed sheet is not
        // recorded as loaded and is read again next time.
        writeText("bad.plist", c.text);
        logs_.clear();
        EXPECT_FALSE(SpriteFrameCache::instance().addSpriteFramesWithFile("bad.plist"));
        EXPECT_TRUE(logContains("bad.plist"));
        EXPECT_TRUE(names().empty());
        EXPECT_FALSE(SpriteFrameCache::instance().isSheetLoaded("bad.plist"));
    }
    EXPECT_FALSE(SpriteFrameCache::instance().addSpriteFramesWithFile("absent.plist"));
    EXPECT_TRUE(logContains("absent.plist"));
}

// Frames are judged one by one, unlike the document as a whole: a frame with a broken rect or of
// the wrong type is logged and skipped.
TEST_F(AssetsSpriteFrameCacheTest, MalformedFrameIsSkippedAndTheRestLoad) {
    writePNG("pic.png", 16, 16);
    writeText("mixed.plist", sheetPlist(frameEntry("good.png", "{{0,0},{4,4}}") +
                                            frameEntry("bad.png", "{{0,0},{4}}") +
                                            "<key>odd.png</key><string>not a dict</string>",
                                        "pic.png"));
    // The result is true although two of the three entries were dropped, so success does not mean
    // every frame is there.
    EXPECT_TRUE(SpriteFrameCache::instance().addSpriteFramesWithFile("mixed.plist"));
    EXPECT_EQ(names(), (std::vector<std::string>{"good.png"}));
    EXPECT_TRUE(logContains("bad.png"));
    EXPECT_TRUE(logContains("odd.png"));
}

// The far edge may touch the picture's border but not pass it: 12 + 4 = 16 is inside, 13 + 4 = 17
// is not. For a rotated frame width and height trade places first, so turned-over.png reaches 12 +
// 6 = 18, although unrotated it would end at 14 and fit.
TEST_F(AssetsSpriteFrameCacheTest, FramesOutsideTheirPictureAreRefusedNamingSheetAndFrameOnce) {
    writePNG("pic16.png", 16, 16);
    struct Case {
        const char* frame;
        const char* rect;
        bool rotated;
        bool inside;
    } cases[] = {
        {"whole.png", "{{0,0},{16,16}}", false, true},
        {"corner.png", "{{12,12},{4,4}}", false, true},
        {"turned.png", "{{0,0},{16,6}}", true, true},        // covers 6 across, 16 down
        {"right.png", "{{13,0},{4,4}}", false, false},       // one pixel over the right edge
        {"below.png", "{{0,15},{2,2}}", false, false},
        {"left.png", "{{-1,0},{2,2}}", false, false},
        {"turned-over.png", "{{12,0},{2,6}}", true, false},  // 6 across from 12
        {"far.png", "{{1000000,0},{1,1}}", false, false},
    };
    std::string body;
    for (const auto& c : cases) body += frameEntry(c.frame, c.rect, c.rotated);
    writeText("Edges.plist", sheetPlist(body, "pic16.png"));

    auto& cache = SpriteFrameCache::instance();
    // The log is not emptied between the two loads, so the expected count of one line per refused
    // frame covers both together. A warning repeated on the second load would raise it to two.
    for (int load = 0; load < 2; ++load) {
        SCOPED_TRACE(load);
        // Refused frames do not make the load fail, so the caller sees true both times.
        EXPECT_TRUE(cache.addSpriteFramesWithFile("Edges.plist"));
        for (const auto& c : cases) {
            SCOPED_TRACE(c.frame);
            EXPECT_EQ(cache.spriteFrameByName(c.frame) != nullptr, c.inside);
            const auto lines = std::count_if(logs_.begin(), logs_.end(), [&](const std::string& line) {
                return line.find(std::string("'") + c.frame + "'") != std::string::npos &&
                       line.find("Edges.plist") != std::string::npos && line.find("outside") != std::string::npos;
            });
            EXPECT_EQ(lines, c.inside ? 0 : 1) << "one line names the sheet and the frame, on the first load only";
        }
        purge();  // the sheet is forgotten and loaded again
    }

    // A picture far smaller than its sheet (a 2 x 1 placeholder): every frame refused, all named.
    writePNG("MainScreen.png", 2, 1);
    writeText("MainScreen.plist", sheetPlist(frameEntry("Bath.png", "{{0,0},{120,90}}") +
                                                 frameEntry("Dress.png", "{{120,0},{120,90}}"),
                                             "MainScreen.png"));
    logs_.clear();
    // Still true with no usable frame at all. The missing frames show up as null lookups and log
    // lines.
    EXPECT_TRUE(cache.addSpriteFramesWithFile("MainScreen.plist"));
    EXPECT_EQ(cache.spriteFrameByName("Bath.png"), nullptr);
    for (const char* frame : {"'Bath.png' of sheet 'MainScreen.plist'", "'Dress.png' of sheet 'MainScreen.plist'"})
        EXPECT_TRUE(logContains(frame)) << frame;
}

TEST_F(AssetsSpriteFrameCacheTest, RemoveUnusedKeepsHeldFramesAndTheSheetLoadsAgain) {
    writeSheet();
    auto& cache = SpriteFrameCache::instance();
    ASSERT_TRUE(cache.addSpriteFramesWithFile("sheet.plist"));
    // The three frames are now held in different ways: two.png by a sprite, three.png by the
    // pointer below, and one.png by nothing outside the cache and the pool.
    RefPtr<Sprite> sprite = Sprite::createWithSpriteFrameName("two.png");
    ASSERT_TRUE(sprite);
    RefPtr<SpriteFrame> held = cache.spriteFrameByName("three.png");
    // Releases the pool's references, so that one.png really is unused.
    drain();

    cache.removeUnusedSpriteFrames();
    EXPECT_EQ(names(), (std::vector<std::string>{"three.png", "two.png"}));
    // Losing a single frame is enough for the sheet to count as not loaded. Otherwise the next
    // load would be skipped and one.png would stay missing.
    EXPECT_FALSE(cache.isSheetLoaded("sheet.plist"));

    SpriteFrame* twoBefore = cache.spriteFrameByName("two.png");
    // The reload fills in the missing frame and leaves the two present ones alone, so sprites and
    // cache keep sharing the same objects.
    ASSERT_TRUE(cache.addSpriteFramesWithFile("sheet.plist"));
    EXPECT_EQ(names(), (std::vector<std::string>{"one.png", "three.png", "two.png"}));
    EXPECT_EQ(cache.spriteFrameByName("two.png"), twoBefore) << "a frame in use keeps its identity";
    EXPECT_EQ(cache.spriteFrameByName("three.png"), held.get());
    ASSERT_NE(cache.spriteFrameByName("one.png"), nullptr);
    // The new frame uses the same texture as the frames that survived, so the picture is not held
    // in memory twice.
    EXPECT_EQ(cache.spriteFrameByName("one.png")->texture(), twoBefore->texture());
}

TEST_F(AssetsSpriteFrameCacheTest, SheetWhoseFramesArePresentIsLeftAlone) {
    writeSheet();
    // A second sheet naming frames already cached, over a picture that does not exist: loading
    // it must neither load its picture nor touch the frames.
    writeText("alias.plist", sheetPlist(frameEntry("one.png", "{{1,1},{2,2}}"), "no_such_picture.png"));
    auto& cache = SpriteFrameCache::instance();
    ASSERT_TRUE(cache.addSpriteFramesWithFile("sheet.plist"));
    SpriteFrame* one = cache.spriteFrameByName("one.png");
    logs_.clear();
    // A sheet counts as satisfied when its frame names are all present, whichever sheet they came
    // from. The result is true even though this one's picture does not exist.
    EXPECT_TRUE(cache.addSpriteFramesWithFile("alias.plist"));
    EXPECT_FALSE(logContains("no_such_picture.png"));
    EXPECT_EQ(cache.spriteFrameByName("one.png"), one);
    // Still the rect from sheet.plist: the {{1,1},{2,2}} of the second sheet was ignored.
    EXPECT_EQ(one->rect(), Rect(0, 0, 20, 10));

    // The same sheet again, after its picture left the texture cache (the frames still hold
    // it): nothing is reloaded.
    TextureCache::instance().removeAllTextures();
    EXPECT_TRUE(cache.addSpriteFramesWithFile("sheet.plist"));
    // Zero shows that the sheet's picture was not loaded again, since that would have put it back
    // in the cache.
    EXPECT_EQ(TextureCache::instance().count(), 0u);
    EXPECT_EQ(cache.count(), 3u);
}

TEST_F(AssetsSpriteFrameCacheTest, AddAndRemoveByName) {
    writePNG("pic.png", 16, 16);
    auto& cache = SpriteFrameCache::instance();
    SpriteFrame* f = SpriteFrame::createWithTexture(TextureCache::instance().addImage("pic.png"), Rect(0, 0, 8, 8));
    cache.addSpriteFrame(f, "mine");
    EXPECT_EQ(cache.spriteFrameByName("mine"), f);
    // The frame was created without a name and takes the one it is added under.
    EXPECT_EQ(f->name(), "mine");
    // The lookup works in the other direction too, from the frame to its name.
    EXPECT_EQ(cache.nameOfSpriteFrame(f), "mine");
    cache.removeSpriteFrameByName("mine");
    EXPECT_EQ(cache.spriteFrameByName("mine"), nullptr);
    cache.removeSpriteFrameByName("mine");  // harmless
}

TEST_F(AssetsSpriteFrameCacheTest, AddingUnderATakenNameReplacesTheFrame) {
    writePNG("pic.png", 16, 16);
    auto& cache = SpriteFrameCache::instance();
    engine::Texture* pic = TextureCache::instance().addImage("pic.png");
    RefPtr<SpriteFrame> first = SpriteFrame::createWithTexture(pic, Rect(0, 0, 8, 8));
    RefPtr<SpriteFrame> second = SpriteFrame::createWithTexture(pic, Rect(8, 8, 8, 8));
    // After this each frame has exactly one reference, its RefPtr, so the counts below are exact.
    drain();
    cache.addSpriteFrame(first.get(), "mine");
    cache.addSpriteFrame(first.get(), "mine");  // the same again: still one reference of the cache
    // One reference for the RefPtr and one for the cache. Adding the same frame again must not
    // raise it to three.
    EXPECT_EQ(first->referenceCount(), 2u);

    // Replacing moves the cache's reference: first falls from 2 to 1 and second rises from 1 to 2.
    cache.addSpriteFrame(second.get(), "mine");
    EXPECT_EQ(cache.spriteFrameByName("mine"), second.get());
    EXPECT_EQ(first->referenceCount(), 1u) << "the cache let the replaced frame go";
    EXPECT_EQ(second->referenceCount(), 2u);
    EXPECT_EQ(second->name(), "mine");
}

TEST_F(AssetsSpriteFrameCacheTest, RemoveAllForgetsSheets) {
    writeSheet();
    auto& cache = SpriteFrameCache::instance();
    ASSERT_TRUE(cache.addSpriteFramesWithFile("sheet.plist"));
    // Unlike the unused purge, this drops frames whether or not they are held. It must forget the
    // loaded sheets as well, or the load below would be skipped and the cache would stay empty.
    cache.removeSpriteFrames();
    EXPECT_EQ(cache.count(), 0u);
    EXPECT_FALSE(cache.isSheetLoaded("sheet.plist"));
    ASSERT_TRUE(cache.addSpriteFramesWithFile("sheet.plist"));
    EXPECT_EQ(cache.count(), 3u);
}

TEST_F(AssetsSpriteFrameCacheTest, ScenePurgeOrderReleasesTheSheetOnceNoSpriteHoldsItsFrames) {
    writeSheet();
    writePNG("single.png", 4, 4);
    // Counts the textures alive at this point, whoever owns them, so the test compares with this
    // starting value instead of zero.
    const size_t texturesAtStart = engine::Texture::liveTextures();
    auto& frames = SpriteFrameCache::instance();
    ASSERT_TRUE(frames.addSpriteFramesWithFile("sheet.plist"));
    RefPtr<Sprite> onSheet = Sprite::createWithSpriteFrameName("one.png");
    // A sprite made straight from a picture holds its texture but adds no entry to the frame
    // cache, as the name list below shows.
    RefPtr<Sprite> single = Sprite::create("single.png");
    drain();

    // While a sprite shows one of its frames, the sheet's picture stays.
    purge();
    // The other two frames go, but the one on display keeps the whole sheet picture alive through
    // its texture reference.
    EXPECT_EQ(names(), (std::vector<std::string>{"one.png"}));
    EXPECT_EQ(TextureCache::instance().keys(), (std::vector<std::string>{"sheet_pic.png", "single.png"}));

    // Lets the sprite go, and with it the last use of one.png outside the cache. The cached frame
    // and its texture remain until the next purge.
    onSheet.reset();
    drain();
    // A single pass over the textures first would keep the picture: the frames still hold it.
    TextureCache::instance().removeUnusedTextures();
    EXPECT_EQ(TextureCache::instance().count(), 2u);

    purge();
    EXPECT_TRUE(names().empty());
    EXPECT_EQ(TextureCache::instance().keys(), (std::vector<std::string>{"single.png"}));
    // The one texture left over is single.png, still held by its sprite. Counting live objects,
    // not cache keys, also catches a sheet picture that left the cache but was never freed.
    EXPECT_EQ(engine::Texture::liveTextures(), texturesAtStart + 1);

    // The next scene loads the sheet again and finds its frames.
    ASSERT_TRUE(frames.addSpriteFramesWithFile("sheet.plist"));
    // two.png was purged earlier, so finding it proves that the sheet was really loaded again.
    EXPECT_NE(Sprite::createWithSpriteFrameName("two.png"), nullptr);
}

}  // namespace
}  // namespace enginetest
