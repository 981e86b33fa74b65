/*
 * Creates sprites from files or sprite frames, optionally places them under a parent, and changes
 * their tint or picture later. The file forms share spriteFromFile, which falls back to a
 * pictureless sprite, and addTo, which attaches the result. The sprite-frame forms attach nothing
 * and have no such fallback, so their callers must be ready for null.
 */
#include "ZebImage.h"

#include "ZebConvert.h"
#include "engine/assets/SpriteFrameCache.h"
#include "engine/assets/TextureCache.h"
#include "engine/base/Log.h"

namespace {

// A file that does not load still gives a (pictureless) sprite: the scenes call the wrapper
// operations on what they get back without checking, and a missing picture must not crash them.
ZebImage* spriteFromFile(const std::string& file) {
    return engine::createAutoreleasedWith<ZebImage>([&](ZebImage& sprite) {
        // The fallback runs inside the initialiser, so creation succeeds if either the file or the
        // bare init() works.
        if (sprite.initWithFile(file)) return true;
        engine::log("ZebImage: image '%s' not found; the sprite shows nothing", file.c_str());
        return sprite.init();
    });
}

ZebImage* addTo(engine::Node* parent, ZebImage* sprite, int z) {
    zebAddToParent(parent, sprite, z, "ZebImage::imageAdd");
    return sprite;
}

}  // namespace

ZebImage* ZebImage::imageAdd(engine::Node* parent, const std::string& file, float x, float y) {
    return imageAdd(parent, file, x, y, 0);
}

ZebImage* ZebImage::imageAdd(engine::Node* parent, const std::string& file, float x, float y, int z) {
    ZebImage* sprite = spriteFromFile(file);
    // The position is set before the sprite joins the parent, so it is never attached at the wrong
    // place.
    if (sprite) sprite->setPosition(x, y);
    return addTo(parent, sprite, z);
}

ZebImage* ZebImage::imageAdd(engine::Node* parent, const std::string& file) {
    return addTo(parent, spriteFromFile(file), 0);
}

ZebImage* ZebImage::imageAdd(const std::string& file) { return spriteFromFile(file); }

ZebImage* ZebImage::imageAddWithSpriteFrame(engine::SpriteFrame* frame) {
    if (!frame) return nullptr;
    return engine::createAutoreleasedWith<ZebImage>([&](ZebImage& sprite) { return sprite.initWithSpriteFrame(frame); });
}

ZebImage* ZebImage::imageAddWithSpriteFrameName(const std::string& frameName) {
    engine::SpriteFrame* frame = engine::SpriteFrameCache::instance().spriteFrameByName(frameName);
    ENGINE_ASSERT(frame != nullptr, engine::format("Invalid spriteFrameName: %s", frameName.c_str()));
    // Still needed after the assertion, which logs and lets execution go on.
    if (!frame) return nullptr;
    return imageAddWithSpriteFrame(frame);
}

void ZebImage::applyColor(int r, int g, int b) {
    // The int overload wraps instead of saturating: 300 becomes 44 and -1 becomes 255.
    setColor(engine::Color3B{zebLowByte(r), zebLowByte(g), zebLowByte(b)});
}

void ZebImage::imageChange(const std::string& file) {
    engine::Texture* texture = engine::TextureCache::instance().addImage(file);
    if (!texture) {
        engine::log("ZebImage::imageChange: image '%s' not found; the picture is unchanged", file.c_str());
        return;
    }
    // Only the texture changes, not the rectangle, so a picture of another size is not shown at
    // its own size.
    setTexture(texture);
}
