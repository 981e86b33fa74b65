/*
 * Builds frames that share a texture and hold a reference to it. The factories lead to init, which
 * refuses a null texture and otherwise stores the values as given, so fitting the rectangle to the
 * picture is up to the caller.
 */
#include "engine/assets/SpriteFrame.h"

#include "engine/assets/Texture.h"
#include "engine/assets/TextureCache.h"

namespace engine {

// Untrimmed means a zero offset and an original size equal to the rectangle's.
SpriteFrame* SpriteFrame::createWithTexture(Texture* texture, const Rect& rect) {
    return createAutoreleased<SpriteFrame>(texture, rect, false, Vec2{}, rect.size);
}

SpriteFrame* SpriteFrame::createWithTexture(Texture* texture, const Rect& rect, bool rotated, const Vec2& offset,
                                            const Size& originalSize) {
    return createAutoreleased<SpriteFrame>(texture, rect, rotated, offset, originalSize);
}

SpriteFrame* SpriteFrame::createWithFile(const std::string& fileName) {
    Texture* texture = TextureCache::instance().addImage(fileName);
    if (!texture) return nullptr;  // logged
    Size size = texture->contentSize();
    return createWithTexture(texture, Rect(Vec2{}, size));
}

SpriteFrame::~SpriteFrame() { assignRetained(texture_, static_cast<Texture*>(nullptr)); }

bool SpriteFrame::init(Texture* texture, const Rect& rect, bool rotated, const Vec2& offset, const Size& originalSize) {
    if (!texture) return false;
    assignRetained(texture_, texture);
    rect_ = rect;
    rotated_ = rotated;
    offset_ = offset;
    originalSize_ = originalSize;
    return true;
}

void SpriteFrame::setTexture(Texture* texture) { assignRetained(texture_, texture); }

// The copy refers to the same texture. Its name is set separately because init does not take one.
SpriteFrame* SpriteFrame::clone() const {
    SpriteFrame* copy = createWithTexture(texture_, rect_, rotated_, offset_, originalSize_);
    if (copy) copy->name_ = name_;
    return copy;
}

}  // namespace engine
