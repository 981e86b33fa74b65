#pragma once
// A node that shows a picture: a whole file, a rectangle of a texture or a sprite-sheet frame.

#include <string>

#include "engine/base/Ref.h"
#include "engine/nodes/Node.h"

namespace engine {

class SpriteFrame;
struct TexturedQuad;
class Texture;

/// A node drawing one rectangle of a texture; anchored at its centre.
///
/// Its content size is the untrimmed size of what it shows, so a trimmed sheet frame takes the
/// same room as the original picture. Colour and opacity tint only its own picture.
class Sprite : public Node {
public:
    /// A sprite with no picture (draws nothing until given one).
    static Sprite* create();
    /// The whole picture of a file, through the texture cache; null (logged) when it does not load.
    static Sprite* create(const std::string& fileName);
    static Sprite* createWithTexture(Texture* texture);
    /// A rectangle of the texture in its pixels, origin top left.
    static Sprite* createWithTexture(Texture* texture, const Rect& rect, bool rotated = false);
    /// Null when the frame is null.
    static Sprite* createWithSpriteFrame(SpriteFrame* frame);
    /// The cached frame of that name; null (logged) when the cache has none.
    static Sprite* createWithSpriteFrameName(const std::string& frameName);

    Sprite();
    ~Sprite() override;
    bool init() override;
    bool initWithFile(const std::string& fileName);
    bool initWithTexture(Texture* texture);
    bool initWithTexture(Texture* texture, const Rect& rect, bool rotated);
    bool initWithSpriteFrame(SpriteFrame* frame);
    bool initWithSpriteFrameName(const std::string& frameName);

    const char* kind() const override { return "Sprite"; }
    /// The name of the cached frame shown, else the texture's file name.
    std::string pictureName() const override;

    Texture* texture() const { return texture_; }
    /// Shows another texture through the same texture rectangle (a sprite that had no texture
    /// takes the whole new one).
    void setTexture(Texture* texture);
    /// The rectangle of the texture shown, in its pixels (origin top left, upright size).
    const Rect& textureRect() const { return rect_; }
    bool isTextureRectRotated() const { return rectRotated_; }
    /// Shows that rectangle untrimmed: the content size becomes its size.
    void setTextureRect(const Rect& rect);
    void setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize);
    /// Where the picture's rectangle starts inside the content area (trimmed frames, y up).
    Vec2 offsetPosition() const;

    /// Shows the frame: its texture, rectangle, rotation, offset and original size.
    void setDisplayFrame(SpriteFrame* frame);
    /// The frame shown (a new autoreleased one when the picture was set another way); null
    /// when the sprite has no texture.
    SpriteFrame* displayFrame() const;
    /// True when the sprite shows that frame's texture and rectangle.
    bool isFrameDisplayed(const SpriteFrame* frame) const;
    /// The frame given to setDisplayFrame (or to create), if the picture still comes from it.
    SpriteFrame* shownFrame() const { return frame_; }

    bool isFlipX() const { return flipX_; }
    bool isFlipY() const { return flipY_; }
    void setFlipX(bool flip) { flipX_ = flip; }
    void setFlipY(bool flip) { flipY_ = flip; }

    /// Defaults to the one matching the texture's alpha (premultiplied or straight).
    BlendFunc blendFunc() const { return blend_; }
    void setBlendFunc(const BlendFunc& blend) { blend_ = blend; blendSet_ = true; }

    /// A backdrop on a screen of another shape than its art: where the visible screen reaches
    /// past the picture, its outermost rows and columns are drawn stretched out to the screen's
    /// edges, so the picture's own area stays as drawn. Rotated sheet frames do not stretch.
    void setFillsScreen(bool fills) { fillsScreen_ = fills; }
    bool fillsScreen() const { return fillsScreen_; }

    /// One textured quad: the texture rectangle at offsetPosition() (mirrored inside the
    /// content area when flipped), tinted by colour and opacity; then the stretched edges of
    /// a sprite that fills the screen.
    void draw(Renderer& renderer, const AffineTransform& toWindow) override;

private:
    void updateBlendFromTexture();
    void drawScreenFill(Renderer& renderer, const AffineTransform& toWindow, const TexturedQuad& picture);
    void setFrameSlot(SpriteFrame* frame);

    Texture* texture_ = nullptr;    // retained
    SpriteFrame* frame_ = nullptr;  // retained: a shown frame counts as in use for cache purges
    Rect rect_;
    bool rectRotated_ = false;
    Vec2 frameOffset_;              // the frame's offset (centre displacement, y up)
    bool flipX_ = false, flipY_ = false;
    BlendFunc blend_ = BlendFunc::alphaNonPremultiplied();
    bool blendSet_ = false;
    bool fillsScreen_ = false;
};

}  // namespace engine
