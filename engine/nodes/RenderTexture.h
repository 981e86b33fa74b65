#pragma once
// A picture that nodes are drawn into, shown by a sprite of its own and saved as PNG.

#include <memory>
#include <optional>
#include <string>

#include "engine/assets/Image.h"
#include "engine/base/Types.h"
#include "engine/nodes/Node.h"

namespace engine {

class RenderTarget;
class Renderer;
class Sprite;
class Texture;

/// W x H pixels, one per window point, that nodes are drawn into between begin() and end().
///
/// The node is W x H points, anchored at its centre, and shows the picture through a sprite
/// child covering it, so a render texture of the window's size placed at the window's centre
/// lies exactly over the screen. The picture starts fully transparent and keeps what is drawn
/// into it until cleared. Colours are stored premultiplied by alpha (what "over" blending onto
/// a transparent picture leaves), and the sprite blends them that way. The picture lives in
/// memory, so it survives a lost drawing surface. Main thread only.
class RenderTexture : public Node {
public:
    /// Null (logged) when the size is not positive or too large.
    static RenderTexture* create(int widthPixels, int heightPixels);

    RenderTexture();
    ~RenderTexture() override;
    bool initWithSize(int widthPixels, int heightPixels);
    const char* kind() const override { return "RenderTexture"; }

    int pixelsWide() const { return width_; }
    int pixelsHigh() const { return height_; }
    /// The sprite showing the picture (a child of this node).
    Sprite* sprite() const { return sprite_; }
    /// The picture as the sprite draws it (premultiplied alpha).
    Texture* texture() const;

    // Drawing --------------------------------------------------------------------------------------
    /// Starts drawing into the picture; what is already there stays.
    void begin();
    /// Clears the picture to the colour (straight alpha), then begins.
    void beginWithClear(Color4B color);
    /// Ends drawing: the sprite shows the new picture from then on.
    void end();
    bool isDrawing() const { return drawing_; }
    /// Draws the node and its subtree into the picture, placed by the node's own transform only
    /// (its parents' are not applied, as if it were the top of a scene), in window points one
    /// to one onto pixels, origin bottom left. Only between begin() and end() (else logged and
    /// ignored).
    void visitNode(Node* node);
    /// What to visit nodes through between begin() and end() with transforms of one's own;
    /// null outside them.
    Renderer* drawingRenderer();
    /// Fills the whole picture with the colour (straight alpha), inside begin/end or outside.
    void clear(Color4B color);

    // The picture ------------------------------------------------------------------------------------
    /// The picture with straight alpha. Flipped upright: rows top to bottom, as it shows; else
    /// rows bottom to top, the order a GPU reads them in. Nothing when the node has no picture.
    std::optional<Image> image(bool flipUpright = true) const;
    /// Saves the picture as a PNG file of that name in the writable directory (atomically).
    /// With alpha it keeps its transparency; without, it is stored as RGB as it would show
    /// over black. False (logged) when the name leaves the writable directory or the file
    /// cannot be written.
    bool saveToFile(const std::string& fileName, bool withAlpha = true) const;

private:
    void publish();

    int width_ = 0, height_ = 0;
    std::unique_ptr<RenderTarget> target_;
    Sprite* sprite_ = nullptr;  // a child; the tree keeps it alive
    bool drawing_ = false;
};

}  // namespace engine
