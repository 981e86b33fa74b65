#pragma once
// A rectangle of a texture shown as one picture: one frame of a sprite sheet, or a whole file.

#include <string>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"

namespace engine {

class Texture;

/// A picture inside a texture: where it is, whether it is stored turned, and how it was trimmed.
///
/// rect is in texture pixels with its origin at the top left; its size is the picture's upright
/// size, so a rotated frame covers rect.height x rect.width pixels of the texture (turned 90
/// degrees clockwise). offset is how far the trimmed picture's centre sits from the centre of
/// the original picture (y up); originalSize is the untrimmed size, the sprite's content size.
class SpriteFrame : public Ref {
public:
    /// The whole rectangle, not rotated, untrimmed. Null when the texture is null.
    static SpriteFrame* createWithTexture(Texture* texture, const Rect& rect);
    static SpriteFrame* createWithTexture(Texture* texture, const Rect& rect, bool rotated,
                                          const Vec2& offset, const Size& originalSize);
    /// A frame of a whole picture loaded through the texture cache; null when it does not load.
    static SpriteFrame* createWithFile(const std::string& fileName);

    SpriteFrame() = default;
    ~SpriteFrame() override;
    bool init(Texture* texture, const Rect& rect, bool rotated, const Vec2& offset,
              const Size& originalSize);

    Texture* texture() const { return texture_; }
    void setTexture(Texture* texture);
    const Rect& rect() const { return rect_; }
    void setRect(const Rect& r) { rect_ = r; }
    bool isRotated() const { return rotated_; }
    void setRotated(bool r) { rotated_ = r; }
    const Vec2& offset() const { return offset_; }
    void setOffset(const Vec2& o) { offset_ = o; }
    const Size& originalSize() const { return originalSize_; }
    void setOriginalSize(const Size& s) { originalSize_ = s; }

    /// The name it was first cached under ("" when never cached); shown in diagnostics.
    const std::string& name() const { return name_; }
    void setName(const std::string& name) { name_ = name; }

    /// A new autoreleased frame with the same values (and name).
    SpriteFrame* clone() const;

private:
    Texture* texture_ = nullptr;  // retained
    Rect rect_;
    bool rotated_ = false;
    Vec2 offset_;
    Size originalSize_;
    std::string name_;
};

}  // namespace engine
