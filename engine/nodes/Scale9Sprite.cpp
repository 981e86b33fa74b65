/*
 * Draws a picture stretched to the content size as a three by three grid of quads. The create
 * functions find a texture and a pixel rectangle and end in initWithTexture, which retains the
 * texture and starts the node at the picture's own size. Nothing is sliced until draw, which works
 * the grid out again from the current insets and content size on each call, so changing either
 * needs no further update.
 */
#include "engine/nodes/Scale9Sprite.h"

#include <algorithm>
#include <cmath>

#include "engine/assets/SpriteFrame.h"
#include "engine/assets/SpriteFrameCache.h"
#include "engine/assets/Texture.h"
#include "engine/assets/TextureCache.h"
#include "engine/base/Log.h"
#include "engine/nodes/Renderer.h"

namespace engine {

Scale9Sprite* Scale9Sprite::create(const std::string& fileName, const Rect& capInsets) {
    Texture* texture = TextureCache::instance().addImage(fileName);
    if (!texture) {
        log("Scale9Sprite: no picture from file '%s'", fileName.c_str());
        return nullptr;
    }
    return createAutoreleasedWith<Scale9Sprite>([&](Scale9Sprite& s) {
        return s.initWithTexture(texture, Rect(Vec2{}, texture->contentSize()), false, capInsets, fileName);
    });
}

Scale9Sprite* Scale9Sprite::createWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets) {
    if (!frame || !frame->texture()) {
        log("Scale9Sprite: no picture from a null frame");
        return nullptr;
    }
    return createAutoreleasedWith<Scale9Sprite>([&](Scale9Sprite& s) {
        return s.initWithTexture(frame->texture(), frame->rect(), frame->isRotated(), capInsets, frame->name());
    });
}

Scale9Sprite* Scale9Sprite::createWithSpriteFrameName(const std::string& frameName, const Rect& capInsets) {
    SpriteFrame* frame = SpriteFrameCache::instance().spriteFrameByName(frameName);
    if (!frame) {
        log("Scale9Sprite: no sprite frame named '%s'", frameName.c_str());
        return nullptr;
    }
    return createWithSpriteFrame(frame, capInsets);
}

Scale9Sprite::Scale9Sprite() { anchorPoint_ = Vec2(0.5f, 0.5f); }

Scale9Sprite::~Scale9Sprite() { assignRetained(texture_, static_cast<Texture*>(nullptr)); }

bool Scale9Sprite::initWithTexture(Texture* texture, const Rect& pixelRect, bool rotated,
                                   const Rect& capInsets, const std::string& name) {
    // The texture is tested first, so a null one fails before the node is touched.
    if (!texture || !Node::init()) return false;
    assignRetained(texture_, texture);
    rect_ = pixelRect;
    rotated_ = rotated;
    capInsets_ = capInsets;
    name_ = name;
    setContentSize(pixelRect.size);
    return true;
}

void Scale9Sprite::draw(Renderer& renderer, const AffineTransform& toWindow) {
    if (!texture_ || contentSize_.width <= 0 || contentSize_.height <= 0) return;
    TexturedQuad quad;
    quad.texture = texture_;
    quad.tint = Color4B{color_.r, color_.g, color_.b, opacity_};
    quad.blend = texture_->hasPremultipliedAlpha() ? BlendFunc::alphaPremultiplied()
                                                   : BlendFunc::alphaNonPremultiplied();
    const float W = rect_.size.width, H = rect_.size.height;
    if (rotated_ || W <= 0 || H <= 0) {
        // A picture stored turned in its sheet is stretched whole.
        quad.pixelRect = rect_;
        quad.rotated = rotated_;
        quad.size = contentSize_;
        renderer.drawQuad(toWindow, quad);
        return;
    }

    Rect centre = capInsets_;
    // If either side of the insets is empty, both axes fall back to thirds. A picture 32 wide gets
    // caps of floor(32 / 3) = 10 and a middle of 12, so the remainder goes to the stretched part.
    if (centre.size.width <= 0 || centre.size.height <= 0) {
        // The middle third, on whole pixels so that slices meet without seams.
        const float capW = std::floor(W / 3), capH = std::floor(H / 3);
        centre = Rect(capW, capH, W - 2 * capW, H - 2 * capH);
    }
    // Clamping keeps left + midW + right equal to W, with none of them negative, even when the
    // insets reach outside the picture. With W = 30 and a centre starting at 20 and 20 wide, left
    // is 20, midW is cut to 10 and right is 0.
    const float left = std::clamp(centre.minX(), 0.0f, W);
    const float midW = std::clamp(centre.size.width, 0.0f, W - left);
    const float right = W - left - midW;
    const float top = std::clamp(centre.minY(), 0.0f, H);
    const float midH = std::clamp(centre.size.height, 0.0f, H - top);
    const float bottom = H - top - midH;

    // Caps keep their size unless the box is smaller than both together.
    const float w = contentSize_.width, h = contentSize_.height;
    // With caps of 10 and 10 in a box 10 wide, sx is 0.5: the caps become 5 each and the middle
    // gets 0. The axes shrink independently, so a cap can be squeezed in one direction only.
    const float sx = left + right > w ? w / (left + right) : 1;
    const float sy = top + bottom > h ? h / (top + bottom) : 1;
    const float srcX[3] = {0, left, left + midW}, srcW[3] = {left, midW, right};
    const float dstW[3] = {left * sx, std::max(0.0f, w - (left + right) * sx), right * sx};
    const float dstX[3] = {0, dstW[0], dstW[0] + dstW[1]};
    // Rows from the picture's top; node space grows upwards.
    const float srcY[3] = {0, top, top + midH}, srcH[3] = {top, midH, bottom};
    const float dstH[3] = {top * sy, std::max(0.0f, h - (top + bottom) * sy), bottom * sy};
    // Row 0 is the picture's top and so sits highest in the node. With h = 100, top = 10 and
    // bottom = 20, the heights are 10, 70 and 20 and the rows start at 90, 20 and 0.
    const float dstY[3] = {h - dstH[0], dstH[2], 0};

    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            // A slice with no source pixels or no room in the box is left out, as when an inset
            // touches the picture's edge or the caps fill the box.
            if (srcW[col] <= 0 || srcH[row] <= 0 || dstW[col] <= 0 || dstH[row] <= 0) continue;
            // The slice positions are relative to the picture, so the picture's own corner in the
            // texture is added.
            quad.pixelRect = Rect(rect_.minX() + srcX[col], rect_.minY() + srcY[row], srcW[col], srcH[row]);
            quad.size = Size(dstW[col], dstH[row]);
            quad.offset = Vec2(dstX[col], dstY[row]);
            renderer.drawQuad(toWindow, quad);
        }
    }
}

}  // namespace engine
