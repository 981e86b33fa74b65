// Sprites: creation from files, textures and frames; content size, texture rectangle, picture
// name, and the quad they draw (offset, flips, tint).

#include "assets_fixture.h"
#include "engine/assets/SpriteFrame.h"
#include "engine/assets/SpriteFrameCache.h"
#include "engine/assets/Texture.h"
#include "engine/assets/TextureCache.h"
#include "engine/nodes/Renderer.h"
#include "engine/nodes/Sprite.h"

namespace enginetest {
namespace {

using engine::Color3B;
using engine::Color4B;
using engine::Rect;
using engine::RefPtr;
using engine::Size;
using engine::Sprite;
using engine::SpriteFrame;
using engine::SpriteFrameCache;
using engine::TextureCache;
using engine::Vec2;

/// Keeps every quad drawn, with the transform it came with.
class RecordingRenderer : public engine::Renderer {
public:
    // Both lists grow together, so the entries at one index belong to the same draw.
    void drawQuad(const engine::AffineTransform& toWindow, const engine::TexturedQuad& quad) override {
        quads.push_back(quad);
        transforms.push_back(toWindow);
    }
    // Fills are ignored, so the counts in the tests are of textured quads alone.
    void fillRect(const engine::AffineTransform&, const Rect&, Color4B) override {}
    std::vector<engine::TexturedQuad> quads;
    std::vector<engine::AffineTransform> transforms;
};

class SpriteTest : public AssetTest {
protected:
    // Makes two whole pictures and a sheet with three kinds of frame: one trimmed with an offset,
    // one plain and one stored rotated.
    void SetUp() override {
        AssetTest::SetUp();
        writePNG("boy.png", 30, 40);
        writePNG("other.png", 50, 60);
        writePNG("sheet.png", 64, 64);
        // "trimmed.png": 10 x 8 of a 20 x 16 original, centre moved by (2, -1).
        writeText("sheet.plist", sheetPlist(frameEntry("trimmed.png", "{{4,6},{10,8}}", false, "{2,-1}", "{20,16}") +
                                                frameEntry("plain.png", "{{30,0},{12,12}}") +
                                                frameEntry("turned.png", "{{0,30},{16,10}}", true),
                                            "sheet.png"));
        ASSERT_TRUE(SpriteFrameCache::instance().addSpriteFramesWithFile("sheet.plist"));
    }
    // Draws the sprite by itself, without its children, and hands back its quad. The recorder is
    // local, so the quad is returned by value.
    static engine::TexturedQuad drawOnce(Sprite* s) {
        RecordingRenderer r;
        s->draw(r, engine::AffineTransform::identity());
        // An ASSERT cannot be used in a function that returns a value. The check therefore lets
        // the code run on, and the next line has to cope with an empty list.
        EXPECT_EQ(r.quads.size(), 1u);
        return r.quads.empty() ? engine::TexturedQuad{} : r.quads[0];
    }
};

TEST_F(SpriteTest, FromFile) {
    Sprite* s = Sprite::create("boy.png");
    ASSERT_NE(s, nullptr);
    EXPECT_STREQ(s->kind(), "Sprite");
    EXPECT_EQ(s->anchorPoint(), Vec2(0.5f, 0.5f));
    EXPECT_EQ(s->contentSize(), Size(30, 40));
    EXPECT_EQ(s->textureRect(), Rect(0, 0, 30, 40));
    EXPECT_EQ(s->texture(), TextureCache::instance().textureForKey("boy.png"));
    EXPECT_EQ(s->pictureName(), "boy.png");
    // Anchored at its centre: placed at (100, 100) its box spans 85..115 x 80..120.
    s->setPosition(100, 100);
    EXPECT_EQ(s->boundingBox(), Rect(85, 80, 30, 40));
}

TEST_F(SpriteTest, MissingSourcesGiveNullAndALogLine) {
    EXPECT_EQ(Sprite::create("absent.png"), nullptr);
    EXPECT_TRUE(logContains("absent.png"));
    // Clears the first failure's lines, so that the next check can be met only by what the frame
    // lookup logs.
    logs_.clear();
    EXPECT_EQ(Sprite::createWithSpriteFrameName("absent_frame.png"), nullptr);
    EXPECT_TRUE(logContains("absent_frame.png"));
    EXPECT_EQ(Sprite::createWithSpriteFrame(nullptr), nullptr);
    EXPECT_EQ(Sprite::createWithTexture(nullptr), nullptr);
}

TEST_F(SpriteTest, FromFrameTakesTheOriginalSize) {
    Sprite* s = Sprite::createWithSpriteFrameName("trimmed.png");
    ASSERT_NE(s, nullptr);
    // The size is that of the untrimmed picture, 20 x 16, although only 10 x 8 pixels are stored.
    // Layout is thus unaffected by trimming, and the offset says where the stored part goes: (20 -
    // 10) / 2 + 2 = 7 and (16 - 8) / 2 - 1 = 3.
    EXPECT_EQ(s->contentSize(), Size(20, 16));
    EXPECT_EQ(s->textureRect(), Rect(4, 6, 10, 8));
    EXPECT_EQ(s->pictureName(), "trimmed.png");
    // Centred in the 20 x 16 area, then moved by the offset.
    EXPECT_EQ(s->offsetPosition(), Vec2(5 + 2, 4 - 1));
    // The two frames share one texture, so the check has to compare more than the texture to tell
    // them apart.
    EXPECT_TRUE(s->isFrameDisplayed(SpriteFrameCache::instance().spriteFrameByName("trimmed.png")));
    EXPECT_FALSE(s->isFrameDisplayed(SpriteFrameCache::instance().spriteFrameByName("plain.png")));
}

TEST_F(SpriteTest, FromTextureRect) {
    engine::Texture* t = TextureCache::instance().addImage("other.png");
    Sprite* whole = Sprite::createWithTexture(t);
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(whole->contentSize(), Size(50, 60));
    Sprite* part = Sprite::createWithTexture(t, Rect(5, 5, 10, 20));
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->contentSize(), Size(10, 20));
    // A sprite cut from part of a texture is named after the texture's file, as there is no frame
    // to name it.
    EXPECT_EQ(part->pictureName(), "other.png");
    // Setting the rectangle also resizes the sprite. Code that relies on the old content size must
    // read it again.
    part->setTextureRect(Rect(0, 0, 7, 3));
    EXPECT_EQ(part->contentSize(), Size(7, 3));
}

TEST_F(SpriteTest, SetTextureKeepsTheTextureRect) {
    Sprite* s = Sprite::createWithSpriteFrameName("plain.png");
    ASSERT_NE(s, nullptr);
    // Only the picture changes here. The rectangle (30, 0, 12, 12) from the sheet now selects a
    // part of other.png, so a caller who wants the whole new picture has to set the rectangle too.
    s->setTexture(TextureCache::instance().addImage("other.png"));
    EXPECT_EQ(s->texture(), TextureCache::instance().textureForKey("other.png"));
    EXPECT_EQ(s->textureRect(), Rect(30, 0, 12, 12));
    EXPECT_EQ(s->contentSize(), Size(12, 12));
    EXPECT_EQ(s->pictureName(), "other.png") << "no longer the sheet frame";
    EXPECT_EQ(drawOnce(s).texture, s->texture());

    // A sprite without a picture takes the whole new texture.
    Sprite* empty = Sprite::create();
    EXPECT_EQ(empty->contentSize(), Size(0, 0));
    // With no texture before, there is no rectangle worth keeping, so the sprite takes the full 30
    // x 40.
    empty->setTexture(TextureCache::instance().addImage("boy.png"));
    EXPECT_EQ(empty->textureRect(), Rect(0, 0, 30, 40));
    EXPECT_EQ(empty->contentSize(), Size(30, 40));
}

TEST_F(SpriteTest, SetDisplayFrameFollowsTheFrameAndItsName) {
    Sprite* s = Sprite::create("boy.png");
    ASSERT_NE(s, nullptr);
    SpriteFrame* turned = SpriteFrameCache::instance().spriteFrameByName("turned.png");
    s->setDisplayFrame(turned);
    EXPECT_EQ(s->pictureName(), "turned.png");
    EXPECT_EQ(s->texture(), turned->texture());
    EXPECT_TRUE(s->isTextureRectRotated());
    // The size is the upright 16 x 10 as written in the sheet. Width and height are not swapped
    // for a rotated frame, as the rotation flag is carried separately.
    EXPECT_EQ(s->contentSize(), Size(16, 10));
    // The sprite gives back the very frame it was given, which lets callers compare frames by
    // pointer.
    EXPECT_EQ(s->displayFrame(), turned);

    // An uncached frame of a whole file: the name is the file's.
    s->setDisplayFrame(SpriteFrame::createWithFile("other.png"));
    EXPECT_EQ(s->pictureName(), "other.png");
    EXPECT_EQ(s->contentSize(), Size(50, 60));

    s->setDisplayFrame(nullptr);  // ignored
    EXPECT_EQ(s->pictureName(), "other.png");
}

TEST_F(SpriteTest, DisplayFrameOfASpriteMadeFromAFile) {
    Sprite* s = Sprite::create("boy.png");
    // No frame was ever set on this sprite, so the one returned describes its current texture and
    // rectangle. A sprite without a picture has nothing to describe and returns null.
    SpriteFrame* f = s->displayFrame();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->texture(), s->texture());
    EXPECT_EQ(f->rect(), Rect(0, 0, 30, 40));
    EXPECT_TRUE(s->isFrameDisplayed(f));
    EXPECT_EQ(Sprite::create()->displayFrame(), nullptr);
}

TEST_F(SpriteTest, QuadCarriesRectOffsetFlipsAndTint) {
    // Flipping mirrors the picture's place in the untrimmed area as well as the pixels. Left and
    // right margins swap, from 7 to 20 - 7 - 10 = 3, and so do the vertical ones, from 3 to 16 - 3
    // - 8 = 5. Otherwise a trimmed sprite would jump sideways when flipped.
    struct Case {
        bool flipX, flipY;
        Vec2 offset;  // where the 10 x 8 picture sits in the 20 x 16 area
    } cases[] = {
        {false, false, {7, 3}},
        {true, false, {20 - 7 - 10, 3}},
        {false, true, {7, 16 - 3 - 8}},
        {true, true, {3, 5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.flipX << c.flipY);
        Sprite* s = Sprite::createWithSpriteFrameName("trimmed.png");
        s->setFlipX(c.flipX);
        s->setFlipY(c.flipY);
        s->setColor(Color3B{10, 20, 30});
        s->setOpacity(128);
        auto q = drawOnce(s);
        EXPECT_EQ(q.texture, s->texture());
        // The rectangle in the texture stays the same for all four flips. Only the offset and the
        // two flip flags differ from case to case.
        EXPECT_EQ(q.pixelRect, Rect(4, 6, 10, 8));
        EXPECT_EQ(q.size, Size(10, 8));
        EXPECT_FALSE(q.rotated);
        EXPECT_EQ(q.offset, c.offset);
        EXPECT_EQ(q.flipX, c.flipX);
        EXPECT_EQ(q.flipY, c.flipY);
        // The colour supplies the first three parts and the opacity the fourth, so both reach the
        // renderer in one value.
        EXPECT_EQ(q.tint, (Color4B{10, 20, 30, 128}));
        EXPECT_EQ(q.blend, engine::BlendFunc::alphaNonPremultiplied());
    }
    Sprite* turned = Sprite::createWithSpriteFrameName("turned.png");
    EXPECT_TRUE(drawOnce(turned).rotated);
}

TEST_F(SpriteTest, OpacityTintsOnlyTheSpritesOwnPicture) {
    RefPtr<Sprite> parent = Sprite::create("boy.png");
    Sprite* child = Sprite::create("other.png");
    parent->addChild(child);
    parent->setOpacity(0);
    parent->setColor(Color3B{0, 0, 0});
    // Uses visit rather than draw, because visit goes through the children too. The parent's quad
    // comes first, the child's second.
    RecordingRenderer r;
    parent->visit(r, engine::AffineTransform::identity());
    ASSERT_EQ(r.quads.size(), 2u);
    // A fully transparent sprite still sends its quad, with alpha 0. The child keeps its own full
    // white tint, so hiding a parent through its opacity does not hide its children.
    EXPECT_EQ(r.quads[0].tint.a, 0);
    EXPECT_EQ(r.quads[1].tint, (Color4B{255, 255, 255, 255}));
}

TEST_F(SpriteTest, EmptySpriteDrawsNothing) {
    RecordingRenderer r;
    // Without a texture there is nothing to send, so draw returns without calling the renderer,
    // not even with an empty quad.
    Sprite::create()->draw(r, engine::AffineTransform::identity());
    EXPECT_TRUE(r.quads.empty());
}

TEST_F(SpriteTest, PremultipliedTexturesBlendAccordingly) {
    engine::Texture* t = TextureCache::instance().addImage("boy.png");
    // Set before the sprite is created, because the sprite picks its blend function to suit the
    // texture it is given.
    t->setPremultipliedAlpha(true);
    Sprite* s = Sprite::createWithTexture(t);
    EXPECT_EQ(s->blendFunc(), engine::BlendFunc::alphaPremultiplied());
    // An explicit choice replaces the one derived from the texture, and it is what the drawn quad
    // carries.
    s->setBlendFunc(engine::BlendFunc::additive());
    EXPECT_EQ(drawOnce(s).blend, engine::BlendFunc::additive());
}

}  // namespace
}  // namespace enginetest
