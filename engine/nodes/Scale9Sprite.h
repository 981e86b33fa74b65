#pragma once
// A picture stretched to any size by its nine slices: corners keep their size, edges stretch
// along one axis, the centre along both.

#include <string>

#include "engine/nodes/Node.h"

namespace engine {

class SpriteFrame;
class Texture;

/// A 9-slice sprite; anchored at its centre, its content size is the size it is stretched to.
///
/// The cap insets are the centre slice as a rectangle of the picture in its pixels (origin top
/// left); an empty rectangle means the middle third on each axis. When the size is smaller than
/// the two caps together, the caps shrink in proportion. Colour and opacity tint the picture.
class Scale9Sprite : public Node {
public:
    /// The whole picture of a file; null (logged) when it does not load.
    static Scale9Sprite* create(const std::string& fileName, const Rect& capInsets = {});
    static Scale9Sprite* createWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets = {});
    static Scale9Sprite* createWithSpriteFrameName(const std::string& frameName, const Rect& capInsets = {});

    Scale9Sprite();
    ~Scale9Sprite() override;
    bool initWithTexture(Texture* texture, const Rect& pixelRect, bool rotated, const Rect& capInsets,
                         const std::string& name);

    const char* kind() const override { return "Scale9Sprite"; }
    std::string pictureName() const override { return name_; }

    /// The size the picture is stretched to (the content size).
    void setPreferredSize(const Size& size) { setContentSize(size); }
    const Size& preferredSize() const { return contentSize_; }
    /// The picture's own size in pixels.
    const Size& originalSize() const { return rect_.size; }
    const Rect& capInsets() const { return capInsets_; }
    void setCapInsets(const Rect& insets) { capInsets_ = insets; }
    Texture* texture() const { return texture_; }

    /// Up to nine quads covering the content area.
    void draw(Renderer& renderer, const AffineTransform& toWindow) override;

private:
    Texture* texture_ = nullptr;  // retained
    Rect rect_;                   // the picture inside the texture, in its pixels
    bool rotated_ = false;
    Rect capInsets_;
    std::string name_;
};

}  // namespace engine
