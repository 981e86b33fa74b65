/*
 * Puts a rectangle of a texture on screen as one tinted quad, optionally with its border stretched
 * out to the screen's edges. Whichever way the picture is given, it ends up as the same state:
 * texture, rectangle, rotation, offset and content size. Drawing reads that state and not the
 * sprite frame, which is kept only as a record of where the picture came from and is dropped once
 * the two disagree. The blend mode follows the texture until a caller sets one.
 */
#include "engine/nodes/Sprite.h"

#include <cmath>
#include <utility>

#include "engine/assets/SpriteFrame.h"
#include "engine/assets/SpriteFrameCache.h"
#include "engine/assets/Texture.h"
#include "engine/assets/TextureCache.h"
#include "engine/base/Log.h"
#include "engine/input/Input.h"
#include "engine/nodes/Renderer.h"

namespace engine {

Sprite* Sprite::create() { return createAutoreleased<Sprite>(); }

Sprite* Sprite::create(const std::string& fileName) {
    return createAutoreleasedWith<Sprite>([&](Sprite& s) { return s.initWithFile(fileName); });
}

Sprite* Sprite::createWithTexture(Texture* texture) {
    return createAutoreleasedWith<Sprite>([&](Sprite& s) { return s.initWithTexture(texture); });
}

Sprite* Sprite::createWithTexture(Texture* texture, const Rect& rect, bool rotated) {
    return createAutoreleasedWith<Sprite>([&](Sprite& s) { return s.initWithTexture(texture, rect, rotated); });
}

Sprite* Sprite::createWithSpriteFrame(SpriteFrame* frame) {
    return createAutoreleasedWith<Sprite>([&](Sprite& s) { return s.initWithSpriteFrame(frame); });
}

Sprite* Sprite::createWithSpriteFrameName(const std::string& frameName) {
    return createAutoreleasedWith<Sprite>([&](Sprite& s) { return s.initWithSpriteFrameName(frameName); });
}

Sprite::Sprite() { anchorPoint_ = Vec2(0.5f, 0.5f); }

Sprite::~Sprite() {
    assignRetained(frame_, static_cast<SpriteFrame*>(nullptr));
    assignRetained(texture_, static_cast<Texture*>(nullptr));
}

bool Sprite::init() { return true; }

bool Sprite::initWithFile(const std::string& fileName) {
    Texture* texture = TextureCache::instance().addImage(fileName);
    if (!texture) {
        log("Sprite: no sprite from file '%s'", fileName.c_str());
        return false;
    }
    return initWithTexture(texture);
}

bool Sprite::initWithTexture(Texture* texture) {
    if (!texture) {
        log("Sprite: no sprite from a null texture");
        return false;
    }
    return initWithTexture(texture, Rect(Vec2{}, texture->contentSize()), false);
}

bool Sprite::initWithTexture(Texture* texture, const Rect& rect, bool rotated) {
    if (!texture) {
        log("Sprite: no sprite from a null texture");
        return false;
    }
    assignRetained(texture_, texture);
    updateBlendFromTexture();
    setTextureRect(rect, rotated, rect.size);
    return true;
}

// Refuses a frame without a texture here, because setDisplayFrame() merely logs and returns in
// that case and initialisation would still report success.
bool Sprite::initWithSpriteFrame(SpriteFrame* frame) {
    if (!frame || !frame->texture()) return false;
    setDisplayFrame(frame);
    return true;
}

bool Sprite::initWithSpriteFrameName(const std::string& frameName) {
    SpriteFrame* frame = SpriteFrameCache::instance().spriteFrameByName(frameName);
    if (!frame) {
        log("Sprite: no sprite frame named '%s'", frameName.c_str());
        return false;
    }
    return initWithSpriteFrame(frame);
}

std::string Sprite::pictureName() const {
    if (frame_ && !frame_->name().empty()) return frame_->name();
    return texture_ ? texture_->fileName() : std::string();
}

// Setting the texture already shown changes nothing, so its frame is kept too. Setting null leaves
// the old rectangle and content size in place, but the next texture is then shown whole, since
// there was none before it.
void Sprite::setTexture(Texture* texture) {
    if (texture == texture_) return;
    const bool hadTexture = texture_ != nullptr;
    assignRetained(texture_, texture);
    setFrameSlot(nullptr);  // the picture no longer comes from that frame
    updateBlendFromTexture();
    if (!hadTexture && texture) setTextureRect(Rect(Vec2{}, texture->contentSize()));
}

void Sprite::setTextureRect(const Rect& rect) {
    setTextureRect(rect, false, rect.size);
}

// The new rectangle and rotation must be stored before the frame check, which compares the frame
// with them. A frame that still matches stays in its slot.
void Sprite::setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize) {
    rect_ = rect;
    rectRotated_ = rotated;
    frameOffset_ = Vec2{};
    if (frame_ && !isFrameDisplayed(frame_)) setFrameSlot(nullptr);
    setContentSize(untrimmedSize);
}

// The frame's offset moves the picture's centre away from the content area's centre. With content
// 100 x 80, a rectangle of 60 x 40 and an offset of (5, -10), the picture starts at (20 + 5, 20 -
// 10) = (25, 10).
Vec2 Sprite::offsetPosition() const {
    return Vec2((contentSize_.width - rect_.size.width) / 2 + frameOffset_.x,
                (contentSize_.height - rect_.size.height) / 2 + frameOffset_.y);
}

void Sprite::setDisplayFrame(SpriteFrame* frame) {
    if (!frame || !frame->texture()) {
        log("Sprite: setDisplayFrame with no frame ignored");
        return;
    }
    frame->retain();  // the sprite may hold the only other reference through frame_
    if (texture_ != frame->texture()) {
        assignRetained(texture_, frame->texture());
        updateBlendFromTexture();
    }
    setFrameSlot(frame);
    // Set directly and not through setTextureRect(), which would reset the trim offset to zero.
    rect_ = frame->rect();
    rectRotated_ = frame->isRotated();
    frameOffset_ = frame->offset();
    setContentSize(frame->originalSize());
    frame->release();
}

// A frame built here is not stored in frame_, so shownFrame() stays null and a caller who wants to
// keep the result has to retain it.
SpriteFrame* Sprite::displayFrame() const {
    if (frame_) return frame_;
    if (!texture_) return nullptr;
    return SpriteFrame::createWithTexture(texture_, rect_, rectRotated_, frameOffset_, contentSize_);
}

// Offset and original size are not compared: two frames that trim the same rectangle differently
// both count as displayed.
bool Sprite::isFrameDisplayed(const SpriteFrame* frame) const {
    return frame && frame->texture() == texture_ && frame->rect() == rect_ && frame->isRotated() == rectRotated_;
}

void Sprite::draw(Renderer& renderer, const AffineTransform& toWindow) {
    if (!texture_) return;
    TexturedQuad quad;
    quad.texture = texture_;
    quad.pixelRect = rect_;
    quad.rotated = rectRotated_;
    quad.size = rect_.size;
    // Flipping swaps the margins: with content 100 wide, a picture 60 wide and an offset of 25,
    // flipX_ gives 100 - 25 - 60 = 15.
    Vec2 offset = offsetPosition();
    // A flipped sprite mirrors its whole content area, so a trimmed picture moves to the other side.
    if (flipX_) offset.x = contentSize_.width - offset.x - rect_.size.width;
    if (flipY_) offset.y = contentSize_.height - offset.y - rect_.size.height;
    quad.offset = offset;
    quad.flipX = flipX_;
    quad.flipY = flipY_;
    quad.tint = Color4B{color_.r, color_.g, color_.b, opacity_};
    quad.blend = blend_;
    renderer.drawQuad(toWindow, quad);
    if (fillsScreen_) drawScreenFill(renderer, toWindow, quad);
}

void Sprite::drawScreenFill(Renderer& renderer, const AffineTransform& toWindow, const TexturedQuad& picture) {
    // The row and column tables below assume a picture stored upright. Under one pixel, maxX() - 1
    // would fall outside the rectangle; the negated test also turns away NaN sizes.
    if (picture.rotated || !(rect_.size.width >= 1 && rect_.size.height >= 1)) return;
    // The screen in the sprite's own space; the picture's outside rows and columns, one pixel
    // thick, are stretched over the strips between the two. The strips reach a point past the
    // screen's edges, so no rounding of a back end leaves its last pixels bare.
    const Rect visible = Input::instance().visibleRect();
    const Rect screen = toWindow.inverted().apply(
        Rect{visible.minX() - 1, visible.minY() - 1, visible.size.width + 2, visible.size.height + 2});
    // An infinite size would pass the w > 0 and h > 0 test below and reach the renderer.
    if (!std::isfinite(screen.size.width) || !std::isfinite(screen.size.height)) return;
    const Rect drawn{picture.offset, picture.size};
    // Four cuts on each axis make a 3 x 3 grid around the picture. A picture from 0 to 100 on a
    // screen from -21 to 121 gives columns 21, 100 and 21 wide. Where the screen ends inside the
    // picture, the outer cell's width or height is negative and it is skipped.
    const float xs[4] = {screen.minX(), drawn.minX(), drawn.maxX(), screen.maxX()};
    const float ys[4] = {screen.minY(), drawn.minY(), drawn.maxY(), screen.maxY()};
    // Texture columns and rows (origin top left) of the picture's left, middle and right parts
    // and of its bottom, middle and top ones, as shown (a flip swaps the outer two).
    const Rect& r = rect_;
    // For a rectangle at (10, 20) of 50 x 30, columnX is {10, 10, 59} and rowY is {49, 20, 20}.
    // Rows start from the bottom because node space has y up while texture rows count down.
    float columnX[3] = {r.minX(), r.minX(), r.maxX() - 1};
    float columnW[3] = {1, r.size.width, 1};
    float rowY[3] = {r.maxY() - 1, r.minY(), r.minY()};
    float rowH[3] = {1, r.size.height, 1};
    // The widths and heights need no swap, as both outer entries are 1.
    if (flipX_) std::swap(columnX[0], columnX[2]);
    if (flipY_) std::swap(rowY[0], rowY[2]);
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            // draw() has already drawn this cell; a second pass would blend a translucent picture
            // twice.
            if (row == 1 && column == 1) continue;  // the picture itself
            const float w = xs[column + 1] - xs[column], h = ys[row + 1] - ys[row];
            if (!(w > 0 && h > 0)) continue;
            // Copying the picture's quad carries over its texture, tint and blend, so the strips
            // match it.
            TexturedQuad strip = picture;
            strip.pixelRect = Rect{columnX[column], rowY[row], columnW[column], rowH[row]};
            strip.offset = {xs[column], ys[row]};
            strip.size = {w, h};
            // Only the middle parts have a direction to keep.
            strip.flipX = column == 1 && flipX_;
            strip.flipY = row == 1 && flipY_;
            renderer.drawQuad(toWindow, strip);
        }
    }
}

// Reads texture_, so callers assign the texture first. Once setBlendFunc() has been called, later
// textures leave the blend alone; without a texture the previous blend stays.
void Sprite::updateBlendFromTexture() {
    if (blendSet_ || !texture_) return;
    blend_ = texture_->hasPremultipliedAlpha() ? BlendFunc::alphaPremultiplied() : BlendFunc::alphaNonPremultiplied();
}

void Sprite::setFrameSlot(SpriteFrame* frame) { assignRetained(frame_, frame); }

}  // namespace engine
